#include "core/scale/readoutsession.h"

#include "core/app/appinfo.h"
#include "core/app/clock.h"
#include "core/app/dialogs.h"
#include "core/app/errors.h"
#include "core/app/settings.h"
#include "core/db/appcontext.h"
#include "core/db/readoutledger.h"
#include "core/scale/comports.h"
#include "core/scale/portlist.h"
#include "core/scale/readoutquestions.h"
#include "core/scale/scalelink.h"
#include "core/scale/telegram.h"

#include <QFileInfo>
#include <QLocale>
#include <QTimeZone>

using Telegram::naive;
using Kind = ScaleAnswer::Kind;
using S = ReadoutState;

namespace {

bool g_versionWarning = true;

// How long each answer may take: the serial number and the clock about a second, the version
// ten, the offset 1.6; a list and a series five seconds after their last telegram.
constexpr int SerialMs = 1010;
constexpr int ClockMs = 1010;
constexpr int VersionMs = 10100;
constexpr int OffsetMs = 1600;
constexpr int ListMs = 5000;
constexpr int BlockMs = 5000;
// A block whose answer did not come is asked for again this often before the download counts
// as interrupted: the series goes on from that block, not from its start.
constexpr int BlockResends = 2;
// A series read with another count than listed is read this often in all before it is left
// pending: a block answered wrongly once is read right the second time.
constexpr int SeriesAttempts = 2;
// Real adapters need a moment after opening before they pass bytes on.
constexpr int PortSettleMs = 100;

// A date as a person types it: the locale's short form, or the usual German and ISO forms.
QDate parseDate(const QString& text)
{
    const QString t = text.trimmed();
    QDate d = QLocale().toDate(t, QLocale::ShortFormat);
    if (d.isValid() && d.year() < 1970) // two-digit years
        d = d.addYears(100);
    for (const char* f :
         {"dd.MM.yyyy", "d.M.yyyy", "yyyy-MM-dd", "dd.MM.yy", "d.M.yy", "dd/MM/yyyy", "MM/dd/yyyy"}) {
        if (d.isValid()) break;
        d = QDate::fromString(t, QLatin1String(f));
        if (d.isValid() && d.year() < 1970) d = d.addYears(100);
    }
    return d;
}

QString idList(const QList<qint64>& ids)
{
    QStringList l;
    for (qint64 id : ids)
        l << QString::number(id);
    return l.join(QStringLiteral(", "));
}

} // namespace

ReadoutSession::ReadoutSession(AppContext& dm, Dialogs& dialogs, ScaleLink& link, QObject* parent)
    : QObject(parent), m_dm(dm), m_dialogs(dialogs), m_link(link),
      m_boxes(std::make_unique<DialogReadoutQuestions>(dm, dialogs)), m_questions(m_boxes.get())
{
    m_entryTimer.setSingleShot(true);
    m_entryTimer.setInterval(0);
    connect(&m_entryTimer, &QTimer::timeout, this, &ReadoutSession::runEntry);
    m_timeout.setSingleShot(true);
    // A coarse timer may end the port's settle early, or a few milliseconds late at every step.
    m_timeout.setTimerType(Qt::PreciseTimer);
    connect(&m_timeout, &QTimer::timeout, this, &ReadoutSession::onTimeout);
    m_quietTimer.setTimerType(Qt::PreciseTimer);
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
        if (!m_running || m_state != S::SearchPorts || m_bluetoothDone) return;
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
    m_questions = questions ? questions : m_boxes.get();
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
    return m_dm.tr(s);
}

void ReadoutSession::log(const QString& s)
{
    m_dm.logIfPossible(s);
}

void ReadoutSession::splittstall(quint32 nr, int& farm, int& house)
{
    farm = int(nr / 10000);
    house = int(nr % 10000);
}

void ReadoutSession::setListTitles(const QStringList& headerTitles, const QStringList& weighingTitles)
{
    m_headerView.setTitles(headerTitles);
    m_weighingView.setTitles(weighingTitles);
}

template <typename F> auto ReadoutSession::ask(F&& question)
{
    // The line is held while the person decides: answers wait in the port's queue, and a port
    // lost meanwhile is acted on afterwards.
    m_link.hold();
    ++m_asking;
    struct Release
    {
        ReadoutSession* s;
        ~Release()
        {
            --s->m_asking;
            s->m_link.release();
        }
    } release{this};
    return question(*m_questions);
}

void ReadoutSession::tell(const QString& message, Dialogs::MessageKind type)
{
    m_link.hold();
    ++m_asking;
    m_dialogs.inform(message, type);
    --m_asking;
    m_link.release();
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
    m_storeAfterList = false;
    m_rescanOnce = false;
    m_listAsked = false;
    m_version.clear();
    m_offset = 0;
    m_offsetKnown = false;
    m_scaleTz.reset();
    m_configuredPort =
        m_options.portOverride.isEmpty() ? Settings().value(Keys::Comport) : m_options.portOverride;
    m_twoWeekStart = naive(Clock::instance().now()).toSecsSinceEpoch() - 1209600;
    m_dateAttempts = 0;
    m_searched = false;
    m_bluetoothSaid = false;
    m_running = true;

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
    m_link.watchPort(configured.kind() == PortAddress::Kind::Com ? configured.comNumber() : 0);
    enter(S::FindPort);
}

void ReadoutSession::enter(ReadoutState next)
{
    stopWaiting();
    m_state = next;
    Q_EMIT stateChanged(next);
    if (ends(next)) {
        finish(next);
        return;
    }
    // The entry runs from the event loop: a chain of steps never nests, and the window is
    // painted between them.
    m_entryPending = true;
    m_entryTimer.start();
}

void ReadoutSession::finish(ReadoutState end)
{
    m_bluetooth.stop();
    m_waitingForBluetooth = false;
    m_entryTimer.stop();
    m_entryPending = false;
    const bool wasRunning = m_running;
    m_running = false;
    if (wasRunning) Q_EMIT finished(end);
}

void ReadoutSession::runEntry()
{
    if (!m_entryPending) return;
    m_entryPending = false;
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
        const QDateTime d = naive(QDateTime::fromString(m_dateText, QStringLiteral("yyyy-MM-dd HH:mm:ss")));
        QList<HeaderRow> rows;
        for (const HeaderRow& r : m_listed)
            if (r.zeit >= d && rows.size() < 4000) rows << r;
        beginStoring(rows, true);
        break;
    }
    case S::ShowSeries:
        break; // started by showSeries()
    case S::DebugTools:
        // Listing is all this session does: the scale was read.
        Q_EMIT statusText(tr(QStringLiteral("Waage mit der Seriennummer %1 wurde erfolgreich ausgelesen"))
                              .arg(m_link.serialNumber()));
        Q_EMIT showTestPanel();
        if (newDataCount() != 0) Q_EMIT debugLabel(QStringLiteral("nicht gespeichert"));
        m_outcome = Outcome::Debug;
        enter(S::WindowOpen);
        break;
    case S::ParameterMode:
        // The port stays open for the window's commands; the session ends when it closes.
        m_outcome = Outcome::Parameter;
        Q_EMIT parameterWindowRequested();
        break;
    case S::WindowOpen:
    case S::Close:
        break;
    }
}

template <typename F> void ReadoutSession::guarded(F&& step)
{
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
    m_dialogs.showError(e.text());
    m_outcome = Outcome::Failed;
    enter(S::WindowOpen);
}

void ReadoutSession::cancel()
{
    if (!m_running) return;
    log(QStringLiteral("Einlesen abgebrochen"));
    m_outcome = Outcome::Cancelled;
    enter(S::Close);
}

void ReadoutSession::sessionClosed()
{
    m_bluetooth.stop();
    m_waitingForBluetooth = false;
    stopWaiting();
    m_entryTimer.stop();
    m_entryPending = false;
    m_running = false;
    m_link.closePort();
    m_state = S::FindPort;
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

// ---------------------------------------------------------------- finding the scale

void ReadoutSession::fillPorts()
{
    const QStringList ports = ComPorts::systemPortList();
    m_link.rememberPortCount(int(ports.size()));
    Q_EMIT portsListed(ports);
}

bool ReadoutSession::opencomport(const PortAddress& address, const QString& s)
{
    m_portProblem.clear();
    const QString shown = address.displayName();
    if (!m_triedPorts.contains(shown)) m_triedPorts << shown;
    const ScaleLink::PortAttempt a = m_link.openPort(address);
    if (a.pending) {
        log(QStringLiteral("Verbinde mit ") + shown);
        return false;
    }
    if (address.isNetwork()) {
        portFailed(a, s);
        return false;
    }
    if (a.listed) log(QStringLiteral("1.Comport existiert ") + s);
    if (a.opened) {
        log(QStringLiteral("Comport kann geöffnet werden ") + s);
    } else if (a.listed) {
        portFailed(a, s);
    }
    if (a.listed && a.opened)
        log(QStringLiteral("3.Comport existiert und geöffnet ") + s);
    else if (a.opened)
        log(QStringLiteral("2.Comport kann geöffnet werden, existiert aber nicht ") + s);
    return m_link.portReady();
}

void ReadoutSession::portFailed(const ScaleLink::PortAttempt& a, const QString& s)
{
    // The port exists but cannot be opened: tell the farmer why, and the technician the details.
    QString kind;
    m_portProblem = portProblemText(m_dm, a, a.address.displayName(), &kind);
    log(QStringLiteral("Comport kann nicht geöffnet werden ") + s + QStringLiteral(" (") + kind +
        QStringLiteral(", ") + a.devicePath + QStringLiteral("): ") + a.errorText);
}

void ReadoutSession::onPortOpened(const ScaleLink::PortAttempt& a)
{
    if (!m_running || m_entryPending) return;
    if (m_state != S::FindPort && m_state != S::SearchPorts) return;
    if (a.address != m_link.portAddress()) return; // an earlier attempt's late word
    const QString shown = a.address.displayName();
    if (a.opened) {
        log(QStringLiteral("Verbunden mit ") + shown);
        m_timeout.start(PortSettleMs); // then the serial-number request, in onTimeout
        return;
    }
    portFailed(a, a.address.toString());
    if (m_state == S::FindPort)
        findPortFailed();
    else
        searchNext();
}

QString ReadoutSession::portProblemText(AppContext& dm, const ScaleLink::PortAttempt& a, const QString& shown,
                                        QString* kind)
{
    QString k = QStringLiteral("Fehler");
    QString text;
    switch (a.failure) {
    case SerialLine::OpenFailure::Busy:
        // The system reports a port held by another program as "Permission denied" too.
        k = QStringLiteral("belegt");
        text =
            dm.tr(QStringLiteral("Die Schnittstelle wird von einem anderen Programm benutzt: %1")).arg(shown);
        break;
    case SerialLine::OpenFailure::Refused:
        k = QStringLiteral("abgelehnt");
        text = dm.tr(QStringLiteral("Der Netzwerk-Server lehnt die Verbindung ab: %1")).arg(shown);
        break;
    case SerialLine::OpenFailure::TimedOut:
        k = QStringLiteral("keine Antwort");
        text = dm.tr(QStringLiteral("Keine Verbindung zu %1: das Gerät antwortet nicht.")).arg(shown);
        break;
    case SerialLine::OpenFailure::NoAdapter:
        k = QStringLiteral("kein Bluetooth");
        text = dm.tr(QStringLiteral("Kein Bluetooth-Adapter oder kein Bluetooth-Dienst gefunden."));
        break;
    case SerialLine::OpenFailure::Missing:
        if (a.address.isNetwork()) {
            k = QStringLiteral("nicht gefunden");
            text = dm.tr(QStringLiteral("Das Gerät wurde nicht gefunden: %1")).arg(shown);
            break;
        }
        text = dm.tr(QStringLiteral("Die Schnittstelle kann nicht geöffnet werden: %1")).arg(shown);
        break;
    case SerialLine::OpenFailure::NoRights:
        k = QStringLiteral("keine Rechte");
        text = dm.tr(QStringLiteral("Keine Berechtigung für die Schnittstelle: %1.")).arg(shown) +
               QLatin1Char('\n') +
               (a.deviceGroup.isEmpty()
                    ? dm.tr(QStringLiteral(
                          "Der Administrator muss den Zugriff auf die Schnittstelle freigeben."))
                    : dm.tr(QStringLiteral("Der Benutzer muss Mitglied dieser Gruppe sein: %1"))
                          .arg(a.deviceGroup));
        break;
    default:
        text = dm.tr(QStringLiteral("Die Schnittstelle kann nicht geöffnet werden: %1")).arg(shown);
        break;
    }
    if (kind) *kind = k;
    return text;
}

void ReadoutSession::findPort()
{
    Q_EMIT progressReset();
    Q_EMIT statusText(tr(QStringLiteral("Suche Schnittstelle")));
    QString why;
    const PortAddress address =
        PortAddress::parse(m_configuredPort, &why, [this](const QString& german) { return tr(german); });
    if (!address.isValid()) {
        fillPorts();
        m_portProblem = why;
        log(QStringLiteral("Schnittstelle nicht lesbar: ") + m_configuredPort);
        findPortFailed();
        return;
    }
    if (opencomport(address, m_configuredPort)) {
        m_timeout.start(PortSettleMs); // ends in onTimeout: on to the serial number
        // The system's ports are listed while the port settles, which it has to anyway.
        fillPorts();
        return;
    }
    fillPorts();
    if (m_link.portConnecting()) return; // onPortOpened goes on
    findPortFailed();
}

void ReadoutSession::findPortFailed()
{
    // A port that is not there (a fresh PC, an adapter in another socket): every port is
    // searched before the farmer is told, so that the message names all that was tried.
    if (m_options.portOverride.isEmpty() && !m_searched) {
        log(QStringLiteral("Schnittstelle nicht verfügbar, alle werden durchsucht: ") + m_configuredPort);
        enter(S::SearchPorts);
        return;
    }
    enter(S::NotFound);
}

void ReadoutSession::notFound()
{
    m_headerView.clear();
    m_weighingView.clear();
    Q_EMIT seriesText(QString());
    Q_EMIT statusText(tr(QStringLiteral("Kommunikationsfehler!")));
    log(QStringLiteral("Waage nicht gefunden, gesucht an: ") + m_triedPorts.join(QStringLiteral(", ")));
    if (!ask([&](ReadoutQuestions& q) { return q.retryNotFound(m_portProblem, m_triedPorts); })) {
        m_outcome = Outcome::Cancelled;
        enter(S::Close);
        return;
    }
    // A port given for this run is tried again as it is; otherwise a port that vanished or a
    // changed port list calls for a search.
    const QStringList ports = ComPorts::systemPortList();
    const PortAddress configured = PortAddress::parse(m_configuredPort);
    // A network server or Bluetooth device is tried again as it is unless the ports changed.
    const bool listed =
        configured.isNetwork() ||
        (configured.kind() == PortAddress::Kind::Com && ComPorts::XComPort(configured.comNumber())) ||
        (configured.kind() == PortAddress::Kind::Device && QFileInfo::exists(configured.devicePath()));
    const bool changed = int(ports.size()) != m_link.listedPorts() || !listed;
    if (m_options.portOverride.isEmpty() && changed &&
        ask([](ReadoutQuestions& q) { return q.searchPorts(); })) {
        enter(S::SearchPorts);
        return;
    }
    enter(S::FindPort);
}

void ReadoutSession::readSerial()
{
    afterQuiet(20, 100, [this] {
        m_link.forgetSerialNumber();
        request(QByteArray("S\x00", 2), Kind::Serial, SerialMs);
    });
}

void ReadoutSession::noSerial()
{
    if (!ask([](ReadoutQuestions& q) { return q.retryWithoutSerial(); })) {
        m_outcome = Outcome::Cancelled;
        enter(S::Close);
        return;
    }
    enter(m_options.portOverride.isEmpty() ? S::SearchPorts : S::FindPort);
}

void ReadoutSession::searchPorts()
{
    m_searched = true;
    m_waitingForBluetooth = false;
    // Serial ports first, then the saved network servers, then the paired Bluetooth devices
    // once their search is done: the status line names each port as it is tried.
    m_searchPorts = PortList::searchOrder();
    QStringList shown;
    for (const PortAddress& a : m_searchPorts)
        shown << a.toString();
    Q_EMIT portsListed(shown);
    Q_EMIT statusText(tr(QStringLiteral("Suche Schnittstelle")));
    log(QStringLiteral("Suche Comport"));
    searchBluetooth();
    m_searchIndex = -1;
    searchNext();
}

void ReadoutSession::searchBluetooth()
{
    m_bluetoothDone = false;
    QString why;
    if (!BluetoothDevices::adapterAvailable(&why)) {
        // Said once per session; the search goes on without Bluetooth at once.
        if (!m_bluetoothSaid) log(QStringLiteral("Bluetooth wird nicht durchsucht: ") + why);
        m_bluetoothSaid = true;
        m_bluetoothDone = true;
        return;
    }
    m_bluetooth.search();
}

void ReadoutSession::searchNext()
{
    // A scale answered without a serial number: the search ends there, as it found a scale.
    if (m_searchIndex >= 0 && m_link.serialAnswered() && m_link.serialNumber().isEmpty()) {
        m_bluetooth.stop();
        enter(S::FindPort);
        return;
    }
    ++m_searchIndex;
    if (m_searchIndex >= m_searchPorts.size()) {
        if (!m_bluetoothDone && m_bluetooth.searching()) {
            // The paired devices are still being listed: they are tried when they are known.
            m_searchIndex = int(m_searchPorts.size()) - 1;
            m_waitingForBluetooth = true;
            Q_EMIT statusText(tr(QStringLiteral("Suche Bluetooth-Geräte")));
            return;
        }
        enter(S::FindPort);
        return;
    }
    const PortAddress port = m_searchPorts.at(m_searchIndex);
    Q_EMIT portSelected(m_searchIndex);
    const QString shown = port.displayName();
    Q_EMIT statusText(tr(QStringLiteral("Suche die Waage an %1")).arg(shown));
    log(QStringLiteral("Suche Waage an ") + shown);
    if (!opencomport(port, port.toString())) {
        if (m_link.portConnecting()) return; // onPortOpened goes on
        QTimer::singleShot(0, this, [this] {
            if (m_state == S::SearchPorts && m_running) searchNext();
        });
        return;
    }
    m_timeout.start(PortSettleMs); // then the serial-number request, in onTimeout
}

// ---------------------------------------------------------------- identification

void ReadoutSession::readClock()
{
    m_clockBeingSet = false;
    request(QByteArray("U"), Kind::Clock, ClockMs);
}

void ReadoutSession::readVersion()
{
    if (!m_link.portReady()) {
        enter(S::NotFound);
        return;
    }
    m_version.clear();
    request(QByteArray("V"), Kind::Version, VersionMs);
}

void ReadoutSession::readOffset()
{
    if (!m_link.portReady()) {
        enter(S::NotFound);
        return;
    }
    m_offsetKnown = false;
    request(QByteArray("o"), Kind::Offset, OffsetMs);
}

void ReadoutSession::lineFault()
{
    log(QStringLiteral("Die Waage hat geantwortet, aber: ") + m_lineFaultDetail);
    m_headerView.clear();
    m_weighingView.clear();
    Q_EMIT seriesText(QString());
    Q_EMIT statusText(tr(QStringLiteral("Kommunikationsfehler!")));
    const ReadoutQuestions::LineFault what = m_lineFault;
    if (ask([&](ReadoutQuestions& q) { return q.retryLineFault(what); })) {
        enter(S::FindPort);
    } else {
        m_outcome = Outcome::Cancelled;
        enter(S::Close);
    }
}

// ---------------------------------------------------------------- the series list

qint64 ReadoutSession::listSince(qint64 since)
{
    // A series set out to store and not stored is asked for again, whatever its start: the
    // scale's clock may have been set back, so that it started before the newest stored one.
    qint64 s = since;
    const QString sn = m_link.serialNumber();
    try {
        if (const auto pending = ReadoutLedger(m_dm).oldestPendingStart(sn)) s = qMin(s, *pending);
    } catch (const FlokaError& e) {
        log(e.text());
    }
    for (const HeaderRow& r : m_listed)
        if (m_unstored.contains(r.id)) s = qMin(s, r.ut);
    return qMax<qint64>(s, 0);
}

void ReadoutSession::requestList(qint64 sinceUnix)
{
    m_lastSince = sinceUnix;
    m_listComplete = false;
    m_weighingView.clear();
    // Telegrams of a list asked for before on this line (a second list, a retry) must not be
    // taken for this one: such a request waits for a quiet line. The first one only waits
    // for a telegram half received, since no other answer is taken for a list.
    const int quietMs = m_listAsked ? 20 : 0;
    m_listAsked = true;
    afterQuiet(quietMs, 100, [this, sinceUnix] {
        m_list.request(m_link.droppedTelegrams());
        log(QStringLiteral("G Anfordern"));
        QByteArray cmd("G");
        Telegram::putU32(cmd, quint32(sinceUnix));
        request(cmd, Kind::ListStart, ListMs);
    });
}

void ReadoutSession::listHeaders()
{
    if (!m_link.portReady()) {
        enter(S::NotFound);
        return;
    }
    const QString sn = m_link.serialNumber();
    m_lastStoredDate = m_dm.get_datum(sn);
    // A new scale has no last series; its placeholder date means nothing to a reader of the log.
    log(QStringLiteral("letzter Header gefunden ") +
        (m_dm.isNewScale() ? QStringLiteral("keiner") : Telegram::timeText(m_lastStoredDate)));
    m_listRequests.clear();
    qint64 since = 1;
    if (m_options.rescan || m_rescanOnce) {
        log(QStringLiteral("Alle Messreihen der Waage angefordert"));
    } else if (m_dm.isNewScale()) {
        log(QStringLiteral("Neue Waage normal"));
    } else {
        since = m_dm.get_UNIXT(sn) + 1;
    }
    requestList(listSince(since));
}

void ReadoutSession::listOldScale()
{
    if (!m_link.portReady()) {
        enter(S::NotFound);
        return;
    }
    const QString sn = m_link.serialNumber();
    // Older scales number their series without an offset: the offset command is not sent.
    m_offset = 0;
    m_offsetKnown = true;
    m_lastStoredDate = m_dm.get_datum(sn);
    log(QStringLiteral("letzter Header gefunden ") +
        (m_dm.isNewScale() ? QStringLiteral("keiner") : Telegram::timeText(m_lastStoredDate)));
    m_listRequests.clear();
    if (m_options.rescan || m_rescanOnce) {
        log(QStringLiteral("Alle Messreihen der Waage angefordert"));
        requestList(listSince(1));
    } else if (m_dm.isNewScale()) {
        log(QStringLiteral("Neue waage since"));
        requestList(m_twoWeekStart);
    } else {
        const qint64 offsetNow = Clock::instance().now().offsetFromUtc();
        // The second list replaces the first.
        m_listRequests << listSince(m_dm.get_UNIXT(sn) + 1);
        requestList(naive(m_lastStoredDate).toSecsSinceEpoch() + offsetNow + 1);
    }
}

void ReadoutSession::onListTelegram(const ScaleAnswer& a)
{
    HeaderListReceiver::Effect e = HeaderListReceiver::Effect::Ignored;
    switch (a.kind) {
    case Kind::ListStart:
        e = m_list.start();
        if (e != HeaderListReceiver::Effect::Ignored) {
            Q_EMIT statusText(tr(QStringLiteral("Waage wird ausgelesen...")));
            Q_EMIT protocolMemo(QStringLiteral("[0]"));
        }
        break;
    case Kind::ListRecords: {
        const QString sn = m_link.serialNumber();
        ReadoutLedger ledger(m_dm);
        e = m_list.records(a, m_offset, HeaderListReceiver::storedIn(ledger, sn));
        if (e != HeaderListReceiver::Effect::Ignored) Q_EMIT protocolMemo(QStringLiteral("[1]"));
        for (qint64 id : m_list.repeatedInLast())
            log(QStringLiteral("Messreihe doppelt gemeldet: ") + QString::number(id));
        break;
    }
    case Kind::ListEnd:
        e = m_list.end(m_link.droppedTelegrams());
        if (e != HeaderListReceiver::Effect::Ignored) Q_EMIT protocolMemo(QStringLiteral("[2]"));
        break;
    default:
        return;
    }
    if (e == HeaderListReceiver::Effect::Ignored) {
        log(QStringLiteral("Listentelegramm außerhalb der angeforderten Liste ignoriert: ") +
            ScaleAnswer::kindName(a.kind));
        return;
    }
    if (e == HeaderListReceiver::Effect::Damaged)
        log(QStringLiteral("Liste der Messreihen unvollständig: ") + m_list.damage());
    if (m_list.finished()) {
        listFinished();
        return;
    }
    m_timeout.start(ListMs); // five seconds after the last list telegram
}

void ReadoutSession::listFinished()
{
    stopWaiting();
    if (!m_list.complete()) {
        log(QStringLiteral("Liste der Messreihen nicht vollständig erhalten"));
        m_lineFault = ReadoutQuestions::LineFault::DamagedList;
        m_lineFaultDetail = QStringLiteral("G: ") + m_list.damage();
        // A scale that said nothing at all is not there; one that answered sent a damaged list.
        enter(m_link.scaleHeard() ? S::LineFault : S::NotFound);
        return;
    }
    if (!m_listRequests.isEmpty()) {
        requestList(m_listRequests.takeFirst());
        return;
    }
    m_listed = m_list.rows();
    if (!m_gapAsked && m_lastSince > 1) {
        // The scale's clock may have been set back: a series that started before the newest
        // stored one is not in a list asked for by time, but its number is missing.
        const QList<qint64> gaps = numberGaps();
        if (!gaps.isEmpty()) {
            m_gapAsked = true;
            log(QStringLiteral("Nummern fehlen in der Liste der Waage: %1; alle Messreihen angefordert")
                    .arg(idList(gaps)));
            requestList(1);
            return;
        }
    }
    m_listComplete = true;
    for (const HeaderRow& r : m_list.otherRows()) {
        bool known = false;
        for (const HeaderRow& o : m_otherRows)
            known = known || (o.id == r.id && o.ut == r.ut);
        if (!known) m_otherRows << r;
    }
    for (qint64 id : m_list.otherStarts())
        if (!m_otherStarts.contains(id)) {
            m_otherStarts << id;
            log(QStringLiteral(
                    "Messreihe %1 mit anderem Beginn als die gespeicherte gemeldet, nicht gespeichert")
                    .arg(id));
        }
    m_headerView.clear();
    for (const HeaderRow& r : m_listed)
        m_headerView.append(r);
    forgetVanishedPending(m_lastSince);
    if (m_gapAsked) {
        const QList<qint64> gaps = numberGaps();
        if (!gaps.isEmpty()) log(QStringLiteral("Nummern nicht auf der Waage: %1").arg(idList(gaps)));
    }

    if (m_storeAfterList) {
        m_storeAfterList = false;
        m_rescanOnce = false;
        if (m_listed.isEmpty()) {
            Q_EMIT storeFinished(true);
            enter(S::WindowOpen);
        } else {
            enter(S::StoreAll);
        }
        return;
    }
    if (m_state == S::ListOldScale) {
        if (m_link.scaleHeard()) {
            const QString t = tr(QStringLiteral("Versionsnummer Waage: %1")).arg(m_version);
            Q_EMIT versionText(t, true, false);
            Q_EMIT versionText(t, false, false);
        }
        if (g_versionWarning && !ask([](ReadoutQuestions& q) { return q.readOldScale(); })) {
            m_outcome = Outcome::Cancelled;
            enter(S::Close);
            return;
        }
        enter(S::Decide);
        return;
    }
    // A telegram half received is taken before the decision; a whole late one is ignored by
    // the list, which is finished, and by the downloads, which take only blocks.
    afterQuiet(0, 50, [this] { enter(AppInfo::debugMode() ? S::DebugTools : S::Decide); });
}

QList<qint64> ReadoutSession::numberGaps()
{
    // Numbers above the highest stored one run without holes on the scale; a hole below the
    // highest listed number is a series the list did not reach.
    QList<qint64> gaps;
    std::optional<qint64> highest;
    try {
        highest = ReadoutLedger(m_dm).highestStored(m_link.serialNumber());
    } catch (const FlokaError& e) {
        log(e.text());
        return gaps;
    }
    if (!highest) return gaps;
    qint64 top = *highest;
    QList<qint64> listed;
    for (const HeaderRow& r : m_listed) {
        listed << r.id;
        top = qMax(top, r.id);
    }
    for (const HeaderRow& r : m_list.otherRows())
        listed << r.id;
    // A scale numbers at most 65535 series; more is no gap but a renumbering.
    if (top - *highest > 65535) return gaps;
    for (qint64 id = *highest + 1; id < top; ++id)
        if (!listed.contains(id)) gaps << id;
    return gaps;
}

void ReadoutSession::forgetVanishedPending(qint64 since)
{
    // A series set out to store that the scale no longer lists, though the request reached
    // back to its start, is gone from the scale: asking for it again would never end.
    const QString sn = m_link.serialNumber();
    try {
        ReadoutLedger ledger(m_dm);
        QList<qint64> listedIds;
        for (const HeaderRow& r : m_listed)
            listedIds << r.id;
        for (const auto& [id, utc] : ledger.pending(sn)) {
            if (listedIds.contains(id) || m_otherStarts.contains(id) || utc < since) continue;
            ledger.clearPending(sn, id);
            log(QStringLiteral("Messreihe %1 ist nicht mehr auf der Waage").arg(id));
        }
    } catch (const FlokaError& e) {
        log(e.text());
    }
}

// ---------------------------------------------------------------- deciding

void ReadoutSession::decision()
{
    const int nd = newDataCount();
    Q_EMIT newDataLabel(QString::number(nd));
    if (m_options.parameterMode) {
        enter(S::ParameterMode);
        return;
    }
    if (!m_otherRows.isEmpty() && m_listComplete && m_link.scaleHeard()) {
        QList<qint64> ids;
        for (const HeaderRow& r : m_otherRows)
            if (!ids.contains(r.id)) ids << r.id;
        if (ask([&](ReadoutQuestions& q) { return q.keepBoth(idList(ids)); })) {
            log(QStringLiteral("Beide behalten: ") + idList(ids));
            for (const HeaderRow& r : m_otherRows) {
                m_listed << r;
                m_headerView.append(r);
            }
            for (qint64 id : ids)
                m_otherStarts.removeAll(id);
        }
        m_otherRows.clear();
    }
    const bool known = !m_dm.isNewScale();
    const bool live = m_link.scaleHeard() && m_link.portWatchCountdown() > 0;
    const bool complete = m_listComplete;
    S next = S::FindPort;
    if (nd != 0) {
        if (complete && known && live) {
            next = ask([](ReadoutQuestions& q) { return q.storeNewSeries(); }) ? S::StoreAll : S::Close;
            if (next == S::Close) m_outcome = Outcome::Declined;
        }
    } else if (live && known && complete) {
        QString msg = tr(QStringLiteral("Keine neuen Messdaten verfügbar! Der letzte Datensatz war am %1."))
                          .arg(QLocale().toString(m_lastStoredDate, QLocale::ShortFormat));
        const QString notes = endNotes();
        if (!notes.isEmpty()) msg += QLatin1Char('\n') + notes;
        m_dialogs.inform(msg, notes.isEmpty() ? Dialogs::ConfirmationMessage : Dialogs::WarningMessage);
        m_outcome = m_otherStarts.isEmpty() ? Outcome::NothingNew : Outcome::NotAllStored;
        if (m_otherStarts.isEmpty())
            Q_EMIT statusText(tr(QStringLiteral("Waage mit der Seriennummer %1 wurde erfolgreich ausgelesen"))
                                  .arg(m_link.serialNumber()));
        next = S::Close;
    }
    if (nd != 0 && complete && !known && live) {
        const ReadoutQuestions::NewScaleChoice choice =
            ask([](ReadoutQuestions& q) { return q.storeFromNewScale(); });
        if (choice == ReadoutQuestions::NewScaleChoice::All && m_link.scaleHeard()) {
            next = S::StoreAll;
        } else if (choice == ReadoutQuestions::NewScaleChoice::FromDate && m_link.scaleHeard()) {
            if (!askStartDate(next)) return; // the entry was no date: the session stops with the window open
        } else {
            next = S::Close;
        }
        if (next == S::Close) m_outcome = Outcome::Declined;
    }
    if (nd == 0 && !known && live && complete) {
        m_dialogs.inform(tr(QStringLiteral("Keine Messreihen Verfügbar!")), Dialogs::ConfirmationMessage);
        m_outcome = Outcome::NoSeries;
        next = S::Close;
    }
    enter(next);
}

bool ReadoutSession::askStartDate(ReadoutState& next)
{
    const QDateTime newest = m_listed.last().zeit;
    const QString preset =
        QLocale().toString(Clock::instance().now().date().addDays(-100), QLocale::ShortFormat);
    next = S::Close;
    while (true) {
        QString value = preset;
        if (!ask([&](ReadoutQuestions& q) { return q.startDate(value); })) {
            next = S::Close;
            return true;
        }
        const QDate d = parseDate(value);
        if (!d.isValid()) {
            // As a conversion error: shown, and the session stops with the window open; in the
            // farmer's language, not the platform's.
            log(QStringLiteral("Kein gültiges Datum: ") + value);
            m_dialogs.showError(tr(QStringLiteral("Kein gültiges Datum: %1")).arg(value));
            m_outcome = Outcome::Failed;
            enter(S::WindowOpen);
            return false;
        }
        m_dateText = Telegram::timeText(QDateTime(d, QTime(0, 0), QTimeZone::utc()));
        ++m_dateAttempts;
        next = S::StoreSinceDate;
        if (QDateTime(d, QTime(0, 0), QTimeZone::utc()) <= newest) return true;
        if (m_dateAttempts >= 3) {
            next = S::Close;
            return true;
        }
    }
}

// ---------------------------------------------------------------- downloading and storing

void ReadoutSession::beginStoring(const QList<HeaderRow>& rows, bool store)
{
    m_toStore = rows;
    m_storeIndex = 0;
    m_storeDownloads = store;
    if (m_toStore.isEmpty()) {
        storingFinished();
        return;
    }
    startDownload(m_toStore.first());
    if (store) {
        QList<std::pair<qint64, qint64>> pending;
        for (const HeaderRow& r : rows) {
            pending << std::make_pair(r.id, r.ut);
            if (!m_unstored.contains(r.id)) m_unstored << r.id;
        }
        // Remembered while the first block is on the line, before any of it is taken: should
        // this run end before they are stored, the next readout asks for them again.
        try {
            ReadoutLedger(m_dm).setPending(m_link.serialNumber(), pending);
        } catch (const FlokaError& e) {
            log(e.text());
        }
    }
}

void ReadoutSession::startDownload(const HeaderRow& row)
{
    m_download = SeriesDownload(row, m_offset);
    m_weighingView.clear();
    // A series looked at belongs to no storing run: no "series k of n".
    Q_EMIT progress(m_storeDownloads ? m_storeIndex + 1 : 0, m_storeDownloads ? int(m_toStore.size()) : 0, 0,
                    row.anzahl, 0);
    // The number as the list shows it, offset included.
    Q_EMIT seriesText(QStringLiteral("%1: %2, %3: %4")
                          .arg(tr(QStringLiteral("Messreihen-ID")))
                          .arg(row.id)
                          .arg(tr(QStringLiteral("Anzahl")))
                          .arg(row.anzahl));
    log(QStringLiteral("i Anfordern"));
    m_blockResends = 0;
    requestBlock();
}

void ReadoutSession::requestBlock()
{
    QByteArray cmd("i");
    Telegram::putU24(cmd, m_download.nextAddress());
    request(cmd, Kind::Block, BlockMs);
}

void ReadoutSession::onBlock(const ScaleAnswer& a)
{
    const SeriesDownload::Taken t = m_download.take(a.address, a.data);
    Q_EMIT debugMemo(QStringLiteral("ORD: ") + QString::number(quint8(a.data.at(0))));
    switch (t) {
    case SeriesDownload::Taken::WrongBlock:
        // Not the block asked for (a repeated or late answer): taken as the next one it would
        // put weighings twice into the series.
        log(QStringLiteral("Block verworfen: Adresse %1 statt %2")
                .arg(QString::number(a.address, 16).toUpper(),
                     QString::number(m_download.nextAddress(), 16).toUpper()));
        return;
    case SeriesDownload::Taken::NoStart:
    case SeriesDownload::Taken::WrongStart: {
        // The box waits for the farmer with the block's wait stopped and the line held: no
        // time-out or late answer acts on the series meanwhile.
        stopWaiting();
        const bool none = t == SeriesDownload::Taken::NoStart;
        tell(tr(none ? QStringLiteral("Fehler: Startblock nicht gefunden")
                     : QStringLiteral("Fehler: Messreihen-ID des Startblocks falsch")),
             Dialogs::ConfirmationMessage);
        if (!m_running) return; // cancelled while the box was open
        downloadFailed(none ? QStringLiteral("Startblock nicht gefunden")
                            : QStringLiteral("Startblock falsch"));
        return;
    }
    case SeriesDownload::Taken::NextBlock:
    case SeriesDownload::Taken::Complete:
    case SeriesDownload::Taken::Mismatch:
        break;
    }
    m_weighingView.append(m_download.lastRows());
    Q_EMIT progress(m_storeDownloads ? m_storeIndex + 1 : 0, m_storeDownloads ? int(m_toStore.size()) : 0,
                    m_download.parsed(), m_download.expected(), m_download.blocks());
    if (t == SeriesDownload::Taken::NextBlock) {
        m_blockResends = 0;
        requestBlock();
        return;
    }
    stopWaiting();
    if (t == SeriesDownload::Taken::Mismatch) {
        seriesMismatch();
        return;
    }
    seriesDownloaded();
}

void ReadoutSession::seriesDownloaded()
{
    if (m_state == S::ShowSeries) {
        enter(S::WindowOpen);
        return;
    }
    if (!Safedaten(m_download)) m_failedIds << m_download.header().id;
    nextSeries();
}

void ReadoutSession::seriesMismatch()
{
    const SeriesDownload& d = m_download;
    log(QStringLiteral("Messreihe %1: %2 statt %3 Wägungen gelesen in %4 Blöcken")
            .arg(d.header().id)
            .arg(d.parsed())
            .arg(d.expected())
            .arg(d.blocks()));
    if (m_state == S::ShowSeries) {
        enter(S::WindowOpen);
        return;
    }
    if (++m_seriesAttempts < SeriesAttempts) {
        log(QStringLiteral("Messreihe %1 wird noch einmal gelesen").arg(d.header().id));
        const HeaderRow row = d.header();
        // Late bytes of the last answer are taken before the series is asked for again.
        afterQuiet(20, 200, [this, row] { startDownload(row); });
        return;
    }
    // Not stored at all: a short series stored as whole would never be read again. It stays
    // pending, so that the next readout asks for it.
    log(QStringLiteral("Messreihe %1 nicht gespeichert (unvollständig)").arg(d.header().id));
    if (!m_shortIds.contains(d.header().id)) m_shortIds << d.header().id;
    nextSeries();
}

void ReadoutSession::nextSeries()
{
    m_seriesAttempts = 0;
    ++m_storeIndex;
    if (m_storeIndex >= m_toStore.size()) {
        storingFinished();
        return;
    }
    startDownload(m_toStore.at(m_storeIndex));
}

bool ReadoutSession::Safedaten(const SeriesDownload& d)
{
    const HeaderRow& h = d.header();
    const QString sn = m_link.serialNumber();
    int farm = 0;
    int house = 0;
    splittstall(h.stall, farm, house);
    // All or nothing: a series is one transaction, and with it the note that it is missing.
    try {
        m_dm.beginTransaction();
    } catch (const FlokaError& e) {
        log(e.text());
        m_dialogs.showMessage(e.text());
        return false;
    }
    auto fail = [&] {
        m_dm.rollback();
        log(QStringLiteral("Messreihe nicht gespeichert ") + QString::number(h.id));
        return false;
    };
    const int id = m_dm.insert_testseries(h.id, house, h.zeit, sn, h.ut, h.tz, farm);
    if (id <= 0) return fail();
    // A weighing without its own letter keeps the gender of the one before.
    Gender gender = Gender::None;
    for (const WeighingRow& w : d.rows()) {
        if (w.geschlecht == QLatin1Char('f'))
            gender = Gender::Female;
        else if (w.geschlecht == QLatin1Char('m'))
            gender = Gender::Male;
        else if (w.geschlecht == QLatin1Char('x'))
            gender = Gender::Undefined;
        if (!m_dm.insert_measure(id, w.gewicht, gender, w.nr, w.multitier, w.stamp)) return fail();
    }
    try {
        ReadoutLedger(m_dm).clearPending(sn, h.id);
        m_dm.commit();
    } catch (const FlokaError& e) {
        m_dm.rollback();
        log(e.text());
        m_dialogs.showMessage(e.text());
        log(QStringLiteral("Messreihe nicht gespeichert ") + QString::number(h.id));
        return false;
    }
    ++m_storedSeries;
    m_unstored.removeAll(h.id);
    m_shortIds.removeAll(h.id);
    log(QStringLiteral("Daten eingespeichert"));
    Q_EMIT seriesStored(id);
    return true;
}

QString ReadoutSession::endNotes() const
{
    QStringList notes;
    if (!m_shortIds.isEmpty())
        notes << tr(QStringLiteral(
                        "Nicht vollständig gelesene Messreihen: %1. Sie wurden nicht gespeichert; die "
                        "nächste Auslesung fragt sie wieder an."))
                     .arg(idList(m_shortIds));
    if (!m_failedIds.isEmpty())
        notes << tr(QStringLiteral(
                        "Nicht gespeicherte Messreihen: %1. Die nächste Auslesung versucht es noch "
                        "einmal."))
                     .arg(idList(m_failedIds));
    if (!m_otherStarts.isEmpty())
        notes << tr(QStringLiteral(
                        "Die Waage meldet Messreihen unter einer Nummer, die schon mit einem anderen "
                        "Beginn gespeichert ist; sie wurden nicht gespeichert: %1"))
                     .arg(idList(m_otherStarts));
    return notes.join(QLatin1Char('\n'));
}

void ReadoutSession::storingFinished()
{
    // Success is said only when every listed series was stored.
    const bool all = m_failedIds.isEmpty() && m_shortIds.isEmpty() && m_otherStarts.isEmpty();
    if (m_storeEnd == S::WindowOpen) {
        Q_EMIT storeFinished(all);
        enter(S::WindowOpen);
        return;
    }
    QString msg;
    if (all) {
        msg = tr(QStringLiteral("Sie haben die Daten erfolgreich eingelesen!"));
        Q_EMIT statusText(tr(QStringLiteral("Waage mit der Seriennummer %1 wurde erfolgreich ausgelesen"))
                              .arg(m_link.serialNumber()));
    } else {
        msg = tr(QStringLiteral("Nicht alle Messreihen konnten gespeichert werden: %1 von %2 gespeichert."))
                  .arg(m_storedSeries)
                  .arg(m_storedSeries + m_failedIds.size() + m_shortIds.size() + m_otherStarts.size());
    }
    const QString notes = endNotes();
    if (!notes.isEmpty()) msg += QLatin1Char('\n') + notes;
    m_dialogs.inform(msg, all ? Dialogs::ConfirmationMessage : Dialogs::WarningMessage);
    m_dateText.clear();
    m_dm.forgetNewScale();
    m_outcome = all ? Outcome::Stored : !m_failedIds.isEmpty() ? Outcome::Failed : Outcome::NotAllStored;
    enter(S::Close);
}

void ReadoutSession::downloadFailed(const QString& why)
{
    stopWaiting();
    const SeriesDownload& d = m_download;
    log(QStringLiteral("Messreihe %1 nicht gespeichert (%2): %3 von %4 Wägungen in %5 Blöcken")
            .arg(d.header().id)
            .arg(why)
            .arg(d.parsed())
            .arg(d.expected())
            .arg(d.blocks()));
    if (m_state == S::ShowSeries || m_storeEnd == S::WindowOpen) {
        if (m_state != S::ShowSeries) Q_EMIT storeFinished(false);
        enter(S::WindowOpen);
        return;
    }
    Q_EMIT seriesText(QString());
    const bool retry = ask([](ReadoutQuestions& q) { return q.retryAfterInterruption(); });
    m_outcome = Outcome::Interrupted;
    enter(retry ? S::FindPort : S::Close);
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
    if (!m_running || m_entryPending) return;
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
        if (!a.text.isEmpty() && m_link.scaleIdentified()) {
            Settings settings;
            m_bluetooth.stop();
            settings.setValue(Keys::Comport, m_link.portAddress().settingText());
            m_configuredPort = settings.value(Keys::Comport);
            m_link.watchPort(
                m_link.portAddress().kind() == PortAddress::Kind::Com ? m_link.portAddress().comNumber() : 0);
            log(QStringLiteral("Comport: ") + m_configuredPort);
            enter(S::FindPort);
        } else {
            searchNext();
        }
        return;
    case S::ReadClock: {
        stopWaiting();
        if (m_clockBeingSet) {
            enter(S::ReadVersion);
            return;
        }
        m_scaleTz = a.tz;
        const qint64 diff = qAbs(Clock::instance().now().toSecsSinceEpoch() - a.seconds);
        if (diff > 300 && ask([&](ReadoutQuestions& q) { return q.setScaleClock(diff); })) {
            // Only the clock is wrong: the scale keeps its own time zone.
            m_clockBeingSet = true;
            QByteArray p("U\x01", 2);
            p.append(char(qint8(a.tz)));
            Telegram::putU32(p, quint32(Clock::instance().now().toSecsSinceEpoch()));
            request(p, Kind::Clock, ClockMs);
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
    if (!m_running) return;
    if (m_asking > 0) {
        // A question is open: its answer decides; the wait starts again afterwards.
        m_timeout.start(100);
        return;
    }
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
            request(QByteArray("S\x00", 2), Kind::Serial, SerialMs);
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
        // Not every scale answers its clock; the readout goes on without.
        log(QStringLiteral("Keine Uhrzeit von der Waage erhalten"));
        enter(S::ReadVersion);
        return;
    case S::ReadVersion:
        log(QStringLiteral("Keine Versionsnummer von der Waage erhalten"));
        m_lineFault = ReadoutQuestions::LineFault::NoVersion;
        m_lineFaultDetail = QStringLiteral("V");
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
        m_list.giveUp();
        listFinished();
        return;
    case S::StoreAll:
    case S::StoreSinceDate:
    case S::ShowSeries:
        if (m_blockResends < BlockResends && m_link.portReady()) {
            // The answer was lost on the line: the same block once more, the series goes on.
            ++m_blockResends;
            log(QStringLiteral("Block %1 noch einmal angefordert")
                    .arg(QString::number(m_download.nextAddress(), 16).toUpper()));
            afterQuiet(20, 200, [this] { requestBlock(); });
            return;
        }
        downloadFailed(QStringLiteral("keine Antwort auf die Blockanforderung"));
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
    if (!m_running) return;
    // During a question the next step decides anew, with what the link knows then.
    if (m_asking > 0) return;
    switch (m_state) {
    case S::FindPort:
        enter(S::NotFound);
        return;
    case S::ReadSerial:
        enter(S::NoSerial);
        return;
    case S::SearchPorts:
        stopWaiting();
        searchNext();
        return;
    case S::ReadClock:
    case S::ReadVersion:
    case S::ReadOffset:
    case S::ListHeaders:
    case S::ListOldScale:
        enter(S::NotFound);
        return;
    case S::StoreAll:
    case S::StoreSinceDate:
    case S::ShowSeries:
        downloadFailed(QStringLiteral("Verbindung verloren"));
        return;
    default:
        return;
    }
}

// ---------------------------------------------------------------- the debug tools

bool ReadoutSession::storeListed()
{
    if (m_running || m_state != S::WindowOpen || !m_link.portReady()) return false;
    m_running = true;
    m_storeEnd = S::WindowOpen;
    enter(S::StoreAll);
    return true;
}

bool ReadoutSession::storeAllMissing()
{
    if (m_running || m_state != S::WindowOpen || !m_link.portReady()) return false;
    m_running = true;
    m_storeEnd = S::WindowOpen;
    m_storeAfterList = true;
    m_rescanOnce = true;
    enter(m_offsetKnown && !Telegram::versionOlder(m_version, QStringLiteral("V1.8.0")) ? S::ListHeaders
                                                                                        : S::ListOldScale);
    return true;
}

bool ReadoutSession::showSeries(int row)
{
    if (m_running || m_state != S::WindowOpen || row < 0 || row >= m_listed.size() || !m_listComplete)
        return false;
    m_running = true;
    stopWaiting();
    m_state = S::ShowSeries;
    Q_EMIT stateChanged(m_state);
    m_storeEnd = S::WindowOpen;
    beginStoring({m_listed.at(row)}, false);
    return true;
}
