/*
 * Drives one scale readout as a state machine over ScaleLink. start() resets the run and enters
 * FindPort. enter() records the new state and queues its entry on a zero-interval timer, so each
 * step runs from the event loop. A step sends a command with request(), which names the awaited
 * answer kind and starts a time-out; the link's answers, losses and time-outs are then dispatched
 * by the current state. Questions leave through ask() and come back through answer() and
 * takeAnswer(). A FlokaError in a guarded step ends in an error box and WindowOpen.
 */
#include "core/scale/readoutsession.h"

#include "core/app/appinfo.h"
#include "core/app/clock.h"
#include "core/app/dialogs.h"
#include "core/app/errors.h"
#include "core/app/settings.h"
#include "core/db/appcontext.h"
#include "core/scale/readoutquestions.h"
#include "core/scale/readoutsteps.h"
#include "core/scale/scalelink.h"
#include "core/scale/telegram.h"

#include <QPointer>

using Telegram::naive;
using Kind = ScaleAnswer::Kind;
using S = ReadoutState;

namespace {

// A process-wide flag shared by every session; sessionClosed clears it.
bool g_versionWarning = true;

} // namespace

ReadoutSession::ReadoutSession(AppContext& dm, Dialogs& dialogs, ScaleLink& link, QObject* parent)
    : QObject(parent), m_dm(dm), m_dialogs(dialogs), m_link(link),
      m_boxes(std::make_unique<DialogReadoutQuestions>(dm.translator(), dialogs)),
      m_answers(m_boxes.get(), dialogs)
{
    // A zero-interval single shot. Restarting it keeps at most one pending entry, and that entry
    // runs for whatever state is current when the timer fires.
    m_entryTimer.setSingleShot(true);
    m_entryTimer.setInterval(0);
    connect(&m_entryTimer, &QTimer::timeout, this, &ReadoutSession::runEntry);
    m_timeout.setSingleShot(true);
    // A coarse timer may end the port's settle early, or a few milliseconds late at every step.
    m_timeout.setTimerType(Qt::PreciseTimer);
    connect(&m_timeout, &QTimer::timeout, this, &ReadoutSession::onTimeout);
    m_quietTimer.setTimerType(Qt::PreciseTimer);
    // Polls the line: the first check runs at once and later ones every 5 ms. Polling stops when
    // the line has been quiet for m_quietMs or m_quietMax has passed since afterQuiet. The action
    // is taken out before it runs, so it runs only once. Example: afterQuiet(20, 200, …) waits at
    // most about 200 ms.
    connect(&m_quietTimer, &QTimer::timeout, this, [this] {
        if (!m_link.lineQuiet(m_quietMs) && m_quietSince.elapsed() < m_quietMax) {
            m_quietTimer.setInterval(5);
            return;
        }
        m_quietTimer.stop();
        if (auto action = std::exchange(m_afterQuiet, nullptr)) action();
    });
    connect(&m_link, &ScaleLink::answered, this, &ReadoutSession::onAnswer);
    connect(&m_link, &ScaleLink::lost, this, &ReadoutSession::onLost);
    connect(&m_link, &ScaleLink::portOpened, this,
            [this](const ScaleLink::PortAttempt& a) { guarded([&] { onPortOpened(a); }); });
    connect(&m_bluetooth, &BluetoothDevices::finished, this, [this] {
        // Only the first result during a running port search counts. Addresses already in the list
        // are not added twice.
        if (!running() || m_state != S::SearchPorts || m_bluetoothDone) return;
        m_bluetoothDone = true;
        for (const BluetoothDevices::Device& d : m_bluetooth.devices()) {
            const PortAddress a = PortAddress::parse(d.portText());
            if (a.isValid() && !m_searchPorts.contains(a)) m_searchPorts << a;
        }
        QStringList shown;
        for (const PortAddress& a : m_searchPorts)
            shown << a.toString();
        Q_EMIT portsListed(shown);
        // The search waited at the end of its list for these.
        if (std::exchange(m_waitingForBluetooth, false)) searchNext();
    });
}

ReadoutSession::~ReadoutSession() = default;

void ReadoutSession::setQuestions(ReadoutQuestions* questions)
{
    // A null pointer restores the message boxes, so QueuedAnswers is never left without an
    // answerer from here.
    m_answers.setAnswers(questions ? questions : m_boxes.get());
}

bool ReadoutSession::versionWarning()
{
    return g_versionWarning;
}

void ReadoutSession::setVersionWarning(bool on)
{
    g_versionWarning = on;
}

QString ReadoutSession::tr(const QString& s) const
{
    return m_dm.translator().translate(s);
}

void ReadoutSession::log(const QString& s)
{
    m_dm.eventLog().writeIfPossible(s);
}

// Example: 1234567 gives farm 123 and house 4567; any number below 10000 gives farm 0.
void ReadoutSession::splitHouseNumber(quint32 nr, int& farm, int& house)
{
    farm = int(nr / 10000);
    house = int(nr % 10000);
}

void ReadoutSession::setListTitles(const QStringList& headerTitles, const QStringList& weighingTitles)
{
    m_headerView.setTitles(headerTitles);
    m_weighingView.setTitles(weighingTitles);
}

void ReadoutSession::ask(ReadoutState waiting, ScaleQuestion q)
{
    // No protocol time-out runs while the person decides; answers that come meanwhile are not
    // asked for, and a lost link is found by the step after the answer.
    q.fill(m_dm.translator(), m_dialogs);
    // m_question is the filled copy whose yesResult takeAnswer compares against, so it must be set
    // before any reply can arrive.
    m_question = q;
    // A second question in the state already waited in keeps that state instead of entering it
    // again.
    if (m_state != waiting) enter(waiting);
    Q_EMIT asked(m_question);
    // With m_answeredOutside set, whoever receives asked() must call answer(). Otherwise the
    // queued answerer replies, and the QPointer drops the reply if the session is gone.
    if (!m_answeredOutside)
        m_answers.present(m_question,
                          [this, s = QPointer<ReadoutSession>(this)](int result, const QString& text) {
                              if (s) answer(result, text);
                          });
}

void ReadoutSession::ask(ReadoutState waiting, ScaleQuestion::Kind kind)
{
    ScaleQuestion q;
    q.kind = kind;
    ask(waiting, q);
}

void ReadoutSession::tell(const ScaleQuestion& message, std::function<void()> then)
{
    // The continuation runs once from takeAnswer in Telling. A later tell, finish() or start()
    // replaces or clears it.
    m_afterTell = std::move(then);
    ask(S::Telling, message);
}

void ReadoutSession::tell(const QString& message, Dialogs::MessageKind type, std::function<void()> then)
{
    tell(ScaleQuestion::message(message, type), std::move(then));
}

void ReadoutSession::answer(int result, const QString& text)
{
    // A reply is dropped when the state no longer waits or the next entry is still queued, so a
    // reply queued before a cancel cannot move the machine.
    if (!waits(m_state) || m_entryTimer.isActive()) return;
    guarded([&] { takeAnswer(result, text); });
}

void ReadoutSession::takeAnswer(int result, const QString& text)
{
    // yes is measured against the filled question's own yes result: AnsweredYes for Yes|No boxes
    // and AnsweredOk for Ok|Cancel boxes.
    const bool yes = result == m_question.yesResult();
    switch (m_state) {
    case S::NotFound:
        notFoundAnswered(yes);
        return;
    case S::AskSearch:
        enter(yes ? S::SearchPorts : S::FindPort);
        return;
    case S::NoSerial:
        if (!yes) {
            m_outcome = Outcome::Cancelled;
            enter(S::Close);
            return;
        }
        // Without a port override the ports are searched; with one, the same port is tried again.
        enter(m_options.portOverride.isEmpty() ? S::SearchPorts : S::FindPort);
        return;
    case S::LineFault:
        if (!yes) m_outcome = Outcome::Cancelled;
        enter(yes ? S::FindPort : S::Close);
        return;
    case S::AskSetClock:
        clockAnswered(yes);
        return;
    case S::ConfirmOldScale:
        if (!yes) m_outcome = Outcome::Cancelled;
        enter(yes ? S::Decide : S::Close);
        return;
    case S::AskKeepBoth:
        keepBothAnswered(yes);
        return;
    case S::AskStoreNew:
        if (!yes) m_outcome = Outcome::Declined;
        enter(yes ? S::StoreAll : S::Close);
        return;
    case S::AskNewScale:
        newScaleAnswered(result);
        return;
    case S::AskStartDate:
        // Only AnsweredOk accepts the date, which arrives in text.
        startDateAnswered(result == Dialogs::AnsweredOk, text);
        return;
    case S::AskRetryDownload:
        // Interrupted is recorded whichever way the person answers.
        m_outcome = Outcome::Interrupted;
        enter(yes ? S::FindPort : S::Close);
        return;
    case S::Telling:
        // Taken out before it runs, so the continuation may itself tell again without its new
        // continuation being cleared.
        if (auto then = std::exchange(m_afterTell, nullptr)) then();
        return;
    default:
        return;
    }
}

// ---------------------------------------------------------------- the machine

void ReadoutSession::start()
{
    m_outcome = Outcome::None;
    m_storedSeries = 0;
    m_failedIds.clear();
    m_unstored.clear();
    m_shortIds.clear();
    m_otherStarts.clear();
    m_otherRows.clear();
    m_gapAsked = false;
    m_triedPorts.clear();
    m_listed.clear();
    m_listComplete = false;
    m_storeEnd = S::Close;
    // The options decide whether to rescan; storing after the list starts off.
    m_run = Run{m_options.rescan, false};
    m_listAsked = false;
    m_version.clear();
    m_offset = 0;
    m_offsetKnown = false;
    m_scaleTz.reset();
    // A port override wins over the stored port setting.
    m_configuredPort =
        m_options.portOverride.isEmpty() ? Settings().value(Keys::Comport) : m_options.portOverride;
    // The last two weeks start 1209600 seconds (14 × 86400) before the clock's current naive time.
    m_twoWeekStart = naive(Clock::instance().now()).toSecsSinceEpoch() - 1209600;
    m_dateAttempts = 0;
    m_searched = false;
    m_bluetoothSaid = false;
    m_afterTell = nullptr;

    QStringList ht;
    for (const QString& t : HeaderListModel::germanTitles())
        ht << tr(t);
    QStringList wt;
    for (const QString& t : WeighingListModel::germanTitles())
        wt << tr(t);
    setListTitles(ht, wt);
    m_link.resetProtocol();
    m_headerView.clear();
    m_weighingView.clear();
    Q_EMIT statusText(QString());
    Q_EMIT seriesText(QString());
    Q_EMIT viewReset();
    m_link.startTimer();
    Q_EMIT statusText(tr(QStringLiteral("Waage wird ausgelesen...")));
    const PortAddress configured = PortAddress::parse(m_configuredPort);
    // Only a COM address gives a port number to watch; any other kind watches 0.
    m_link.watchPort(configured.kind() == PortAddress::Kind::Com ? configured.comNumber() : 0);
    enter(S::FindPort);
}

void ReadoutSession::enter(ReadoutState next, bool withEntry)
{
    // A change the table does not know is a step the diagram would not show.
    if (!allowed(m_state, next))
        qWarning("readout: %s -> %s is not in the transition table", qPrintable(stateName(m_state)),
                 qPrintable(stateName(next)));
    // Stops the time-out, the quiet poll and the awaited kind, so a late answer or time-out from
    // the previous step cannot act in the new state.
    stopWaiting();
    // Read before the state changes, so finish() knows whether a run has ended.
    const bool wasRunning = running();
    m_state = next;
    Q_EMIT stateChanged(next);
    if (ends(next) || next == S::Idle) {
        finish(next, wasRunning);
        return;
    }
    // The entry runs from the event loop: a chain of steps never nests, and the window is
    // painted between them. A waiting state has no entry: it waits for answer().
    if (withEntry && !onlyWaits(next)) m_entryTimer.start();
}

void ReadoutSession::finish(ReadoutState end, bool wasRunning)
{
    m_bluetooth.stop();
    m_waitingForBluetooth = false;
    m_entryTimer.stop();
    m_afterTell = nullptr;
    // Entering Idle ends the session without emitting finished.
    if (wasRunning && end != S::Idle) Q_EMIT finished(end);
}

void ReadoutSession::runEntry()
{
    guarded([this] { entry(); });
}

void ReadoutSession::entry()
{
    switch (m_state) {
    case S::FindPort:
        findPort();
        break;
    case S::NotFound:
        notFound();
        break;
    case S::ReadSerial:
        readSerial();
        break;
    case S::NoSerial:
        noSerial();
        break;
    case S::ReadClock:
        readClock();
        break;
    case S::ReadVersion:
        readVersion();
        break;
    case S::CompareVersion:
        // Example: a version older than V1.8.0 takes the old-scale list and skips reading the
        // offset.
        enter(Telegram::versionOlder(m_version, QStringLiteral("V1.8.0")) ? S::ListOldScale : S::ReadOffset);
        break;
    case S::ReadOffset:
        readOffset();
        break;
    case S::ListHeaders:
        listHeaders();
        break;
    case S::ListOldScale:
        listOldScale();
        break;
    case S::Decide:
        decision();
        break;
    case S::LineFault:
        lineFault();
        break;
    case S::SearchPorts:
        searchPorts();
        break;
    case S::StoreAll:
        beginStoring(m_listed, true);
        break;
    case S::StoreSinceDate: {
        // Keeps listed rows that start at or after the entered date, in list order, up to 4000 of
        // them.
        const QDateTime d = naive(QDateTime::fromString(m_dateText, QStringLiteral("yyyy-MM-dd HH:mm:ss")));
        QList<HeaderRow> rows;
        for (const HeaderRow& r : m_listed)
            if (r.zeit >= d && rows.size() < 4000) rows << r;
        beginStoring(rows, true);
        break;
    }
    case S::ShowSeries:
        // The single row chosen by showSeries, which already checked the index, passed with false
        // where the store states pass true.
        beginStoring({m_listed.at(m_showRow)}, false);
        break;
    case S::SetClock: {
        // Only the clock is wrong: the scale keeps its own time zone.
        QByteArray p("U\x01", 2);
        // The command bytes are followed by the scale's reported time zone as one signed byte,
        // then the PC's current seconds since the epoch as 32 bits.
        p.append(char(qint8(m_clockTz)));
        Telegram::putU32(p, quint32(Clock::instance().now().toSecsSinceEpoch()));
        request(p, Kind::Clock, ReadoutSteps::ClockMs);
        break;
    }
    case S::DebugTools:
        // Listing is all this session does: the scale was read.
        Q_EMIT statusText(tr(QStringLiteral("Waage mit der Seriennummer %1 wurde erfolgreich ausgelesen"))
                              .arg(m_link.serialNumber()));
        Q_EMIT showTestPanel();
        // Marks the list as unsaved while there are series not yet stored.
        if (newDataCount() != 0) Q_EMIT debugLabel(QStringLiteral("nicht gespeichert"));
        m_outcome = Outcome::Debug;
        enter(S::WindowOpen);
        break;
    case S::ParameterMode:
        // The port stays open for the window's commands; the session ends when it closes.
        m_outcome = Outcome::Parameter;
        Q_EMIT parameterWindowRequested();
        break;
    // Waiting and end states have no entry work.
    case S::Idle:
    case S::WindowOpen:
    case S::Close:
    case S::AskSearch:
    case S::AskSetClock:
    case S::ConfirmOldScale:
    case S::AskKeepBoth:
    case S::AskStoreNew:
    case S::AskNewScale:
    case S::AskStartDate:
    case S::AskRetryDownload:
    case S::Telling:
        break;
    }
}

template <typename F> void ReadoutSession::guarded(F&& step)
{
    // Only FlokaError is caught; any other exception leaves the step.
    try {
        step();
    } catch (const FlokaError& e) {
        failWith(e);
    }
}

void ReadoutSession::failWith(const FlokaError& e)
{
    // A database error: shown, and the session stops with the window open.
    log(e.text());
    m_outcome = Outcome::Failed;
    // The error goes out through tell, so the session waits in Telling until it is acknowledged
    // and then stays in WindowOpen.
    tell(ScaleQuestion::message(e.text(), Dialogs::ErrorMessage, ScaleQuestion::Kind::Error),
         [this] { enter(S::WindowOpen); });
}

void ReadoutSession::cancel()
{
    // Does nothing when no run is active.
    if (!running()) return;
    log(QStringLiteral("Einlesen abgebrochen"));
    m_outcome = Outcome::Cancelled;
    enter(S::Close);
}

void ReadoutSession::sessionClosed()
{
    m_bluetooth.stop();
    m_waitingForBluetooth = false;
    // The port is closed first, and then Idle is entered without a finished signal.
    m_link.closePort();
    if (m_state != S::Idle) enter(S::Idle);
    // Every later session in the process sees the warning off until setVersionWarning turns it on.
    g_versionWarning = false;
}

void ReadoutSession::parameterWindowClosed()
{
    if (m_state == S::ParameterMode) enter(S::Close);
}

void ReadoutSession::stopWaiting()
{
    m_timeout.stop();
    m_quietTimer.stop();
    m_afterQuiet = nullptr;
    m_awaiting.reset();
}

void ReadoutSession::request(const QByteArray& command, ScaleAnswer::Kind awaits, int timeoutMs)
{
    // The awaited kind is set before sending, so an answer that arrives at once is accepted; the
    // time-out starts only after the send.
    m_awaiting = awaits;
    m_link.send_command(command);
    m_timeout.start(timeoutMs);
}

void ReadoutSession::afterQuiet(int quietMs, int maxMs, std::function<void()> action)
{
    m_quietMs = quietMs;
    m_quietMax = maxMs;
    m_quietSince.start();
    m_afterQuiet = std::move(action);
    // The first look at once: a line that is quiet already costs no wait.
    m_quietTimer.start(0);
}

// ---------------------------------------------------------------- answers, losses, time-outs

void ReadoutSession::onAnswer(const ScaleAnswer& a)
{
    guarded([&] { handleAnswer(a); });
}

void ReadoutSession::handleAnswer(const ScaleAnswer& a)
{
    // Between a step and its entry nothing is asked for yet; in parameter mode the window's
    // maintenance takes the answers.
    if (!running() || m_entryTimer.isActive()) return;
    // List telegrams bypass m_awaiting. They are taken only in the two list states while the
    // receiver has started and not yet finished.
    const bool listKind = a.kind == Kind::ListStart || a.kind == Kind::ListRecords || a.kind == Kind::ListEnd;
    if (listKind) {
        if ((m_state == S::ListHeaders || m_state == S::ListOldScale) &&
            m_list.phase() != HeaderListReceiver::Phase::Idle && !m_list.finished())
            onListTelegram(a);
        else
            log(QStringLiteral("Listentelegramm außerhalb der angeforderten Liste ignoriert: ") +
                ScaleAnswer::kindName(a.kind));
        return;
    }
    if (!m_awaiting || a.kind != *m_awaiting) return; // a late or unasked answer changes nothing
    switch (m_state) {
    case S::ReadSerial:
        stopWaiting();
        if (a.text.isEmpty()) {
            log(QStringLiteral("Lese Seriennummer "));
            log(QStringLiteral("Keine Seriennummer von der Waage erhalten ") + m_configuredPort);
            enter(S::NoSerial);
        } else {
            log(QStringLiteral("Lese Seriennummer ") + a.text);
            enter(S::ReadClock);
        }
        return;
    case S::SearchPorts:
        stopWaiting();
        log(QStringLiteral("Lese Seriennummer ") + a.text);
        // A port counts only when it answered a serial number and the link identified the scale;
        // otherwise the search moves on to the next port.
        if (!a.text.isEmpty() && m_link.scaleIdentified()) {
            Settings settings;
            m_bluetooth.stop();
            settings.setValue(Keys::Comport, m_link.portAddress().settingText());
            // Read back from the settings so m_configuredPort holds the stored form of the
            // address.
            m_configuredPort = settings.value(Keys::Comport);
            m_link.watchPort(
                m_link.portAddress().kind() == PortAddress::Kind::Com ? m_link.portAddress().comNumber() : 0);
            log(QStringLiteral("Comport: ") + m_configuredPort);
            enter(S::FindPort);
        } else {
            searchNext();
        }
        return;
    case S::SetClock:
        stopWaiting();
        enter(S::ReadVersion);
        return;
    case S::ReadClock: {
        stopWaiting();
        m_scaleTz = a.tz;
        const qint64 diff = qAbs(Clock::instance().now().toSecsSinceEpoch() - a.seconds);
        // A gap of more than 300 s in either direction asks. Example: 400 s apart asks, while 200
        // s goes on to the version.
        if (diff > 300) {
            // The scale's own zone is kept for SetClock, which corrects only the time.
            m_clockTz = a.tz;
            ScaleQuestion q;
            q.kind = ScaleQuestion::Kind::SetScaleClock;
            q.clockDiff = diff;
            ask(S::AskSetClock, q);
            return;
        }
        enter(S::ReadVersion);
        return;
    }
    case S::ReadVersion:
        stopWaiting();
        m_version = a.text;
        Q_EMIT versionText(tr(QStringLiteral("Versionsnummer Waage: %1")).arg(m_version),
                           AppInfo::debugMode(), true);
        enter(S::CompareVersion);
        return;
    case S::ReadOffset:
        stopWaiting();
        m_offset = a.offset;
        // Marks the offset as read; storeAllMissing chooses the header list only when it is.
        m_offsetKnown = true;
        Q_EMIT offsetText(QStringLiteral("O:") + QString::number(m_offset));
        enter(S::ListHeaders);
        return;
    case S::StoreAll:
    case S::StoreSinceDate:
    case S::ShowSeries:
        onBlock(a);
        return;
    default:
        return;
    }
}

void ReadoutSession::onTimeout()
{
    guarded([&] { handleTimeout(); });
}

void ReadoutSession::handleTimeout()
{
    if (!running()) return;
    // With nothing awaited, the time-out was a settle wait rather than a missing answer.
    const bool awaited = m_awaiting.has_value();
    m_awaiting.reset();
    switch (m_state) {
    case S::FindPort:
        if (!awaited) enter(S::ReadSerial); // the port has settled
        return;
    case S::SearchPorts:
        if (!awaited) {
            // The port has settled: ask it for a serial number.
            m_link.forgetSerialNumber();
            request(QByteArray("S\x00", 2), Kind::Serial, ReadoutSteps::SerialMs);
        } else {
            log(QStringLiteral("Lese Seriennummer "));
            searchNext();
        }
        return;
    case S::ReadSerial:
        log(QStringLiteral("Lese Seriennummer "));
        log(QStringLiteral("Keine Seriennummer von der Waage erhalten ") + m_configuredPort);
        enter(S::NoSerial);
        return;
    case S::ReadClock:
    case S::SetClock:
        // Not every scale answers its clock; the readout goes on without.
        log(QStringLiteral("Keine Uhrzeit von der Waage erhalten"));
        enter(S::ReadVersion);
        return;
    case S::ReadVersion:
        log(QStringLiteral("Keine Versionsnummer von der Waage erhalten"));
        m_lineFault = ReadoutQuestions::LineFault::NoVersion;
        m_lineFaultDetail = QStringLiteral("V");
        // If the link heard the scale at all, the fault is on the line and the same port is
        // retried; otherwise the scale counts as not found.
        enter(m_link.serialAnswered() || m_link.scaleHeard() ? S::LineFault : S::NotFound);
        return;
    case S::ReadOffset:
        // Without its offset every series would be listed and stored under a wrong number
        // (and later once more under the right one).
        log(QStringLiteral("Kein Nummern-Offset von der Waage erhalten"));
        m_lineFault = ReadoutQuestions::LineFault::NoOffset;
        m_lineFaultDetail = QStringLiteral("o");
        enter(m_link.serialAnswered() || m_link.scaleHeard() ? S::LineFault : S::NotFound);
        return;
    case S::ListHeaders:
    case S::ListOldScale:
        // The list ends with whatever arrived.
        m_list.giveUp();
        listFinished();
        return;
    case S::StoreAll:
    case S::StoreSinceDate:
    case S::ShowSeries:
        // Each block gets up to ReadoutSteps::BlockResends more requests while the port is ready.
        // Each request waits until the line is quiet for 20 ms or 200 ms have passed. After that
        // the download fails with the current state.
        if (m_blockResends < ReadoutSteps::BlockResends && m_link.portReady()) {
            // The answer was lost on the line: the same block once more, the series goes on.
            ++m_blockResends;
            log(QStringLiteral("Block %1 noch einmal angefordert")
                    .arg(QString::number(m_download.nextAddress(), 16).toUpper()));
            afterQuiet(20, 200, [this] { requestBlock(); });
            return;
        }
        downloadFailed(QStringLiteral("keine Antwort auf die Blockanforderung"), m_state);
        return;
    default:
        return;
    }
}

void ReadoutSession::onLost()
{
    guarded([&] { handleLost(); });
}

void ReadoutSession::handleLost()
{
    // While a question waits, the step after its answer decides with what the link knows then.
    if (!running() || waits(m_state)) return;
    switch (m_state) {
    case S::FindPort:
        enter(S::NotFound);
        return;
    case S::ReadSerial:
        enter(S::NoSerial);
        return;
    case S::SearchPorts:
        // Stops the settle or serial wait before trying the next port.
        stopWaiting();
        searchNext();
        return;
    case S::ReadClock:
    case S::SetClock:
    case S::ReadVersion:
    case S::ReadOffset:
    case S::ListHeaders:
    case S::ListOldScale:
        enter(S::NotFound);
        return;
    case S::StoreAll:
    case S::StoreSinceDate:
    case S::ShowSeries:
        downloadFailed(QStringLiteral("Verbindung verloren"), m_state);
        return;
    default:
        return;
    }
}

// ---------------------------------------------------------------- the debug tools

bool ReadoutSession::storeListed()
{
    // Allowed only from WindowOpen with a ready port. Storing then returns to WindowOpen instead
    // of the Close that start() sets.
    if (m_state != S::WindowOpen || !m_link.portReady()) return false;
    m_storeEnd = S::WindowOpen;
    enter(S::StoreAll);
    return true;
}

bool ReadoutSession::storeAllMissing()
{
    if (m_state != S::WindowOpen || !m_link.portReady()) return false;
    m_storeEnd = S::WindowOpen;
    // The list is read again and stored when it ends.
    m_run.storeAfterList = true;
    m_run.rescan = true;
    // The header list needs a known offset and a version not older than V1.8.0; otherwise the
    // old-scale list is read.
    enter(m_offsetKnown && !Telegram::versionOlder(m_version, QStringLiteral("V1.8.0")) ? S::ListHeaders
                                                                                        : S::ListOldScale);
    return true;
}

bool ReadoutSession::showSeries(int row)
{
    // Needs a complete list and a row index inside it.
    if (m_state != S::WindowOpen || row < 0 || row >= m_listed.size() || !m_listComplete) return false;
    m_storeEnd = S::WindowOpen;
    m_showRow = row;
    enter(S::ShowSeries);
    return true;
}
