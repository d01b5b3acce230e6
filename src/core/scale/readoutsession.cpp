#include "core/scale/readoutsession.h"

#include "core/app/appinfo.h"
#include "core/app/clock.h"
#include "core/app/dialogs.h"
#include "core/app/errors.h"
#include "core/app/settings.h"
#include "core/db/datamodule.h"
#include "core/scale/comports.h"
#include "core/scale/readoutquestions.h"
#include "core/scale/scalelink.h"
#include "core/scale/telegram.h"

#include <QLocale>
#include <QTimeZone>

using Telegram::naive;

namespace {

bool g_versionWarning = true;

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

} // namespace

ReadoutSession::ReadoutSession(Tdm& dm, Dialogs& dialogs, ScaleLink& link, QObject* parent)
    : QObject(parent), m_dm(dm), m_dialogs(dialogs), m_link(link),
      m_boxes(std::make_unique<DialogReadoutQuestions>(dm, dialogs)), m_questions(m_boxes.get())
{
    connect(&m_link, &ScaleLink::blockRead, this, [this] {
        const ScaleLink::BlockState& b = m_link.block();
        Q_EMIT progress(m_progressK, m_progressN, b.parsed, b.expected, b.blocks);
    });
    connect(&m_link, &ScaleLink::portWatchLost, this, [this] { enter(ReadoutState::NotFound); });
    m_link.setQuestions(m_questions);
}

ReadoutSession::~ReadoutSession()
{
    m_link.setQuestions(nullptr);
}

void ReadoutSession::setQuestions(ReadoutQuestions* questions)
{
    m_questions = questions ? questions : m_boxes.get();
    m_link.setQuestions(m_questions);
}

void ReadoutSession::enter(ReadoutState next)
{
    m_state = next;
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
    try {
        m_dm.log(s);
    } catch (const FlokaError&) {
    }
}

void ReadoutSession::splittstall(quint32 nr, int& farm, int& house)
{
    farm = int(nr / 10000);
    house = int(nr % 10000);
}

void ReadoutSession::fillPorts()
{
    const QStringList ports = ComPorts::systemPortList();
    m_link.rememberPortCount(int(ports.size()));
    Q_EMIT portsListed(ports);
}

void ReadoutSession::statuszero()
{
    QStringList ht;
    for (const QString& t : HeaderListModel::germanTitles())
        ht << tr(t);
    QStringList wt;
    for (const QString& t : WeighingListModel::germanTitles())
        wt << tr(t);
    m_link.setListTitles(ht, wt);
    m_link.resetProtocol();
    m_link.clearLists();
    Q_EMIT statusText(QString());
    Q_EMIT seriesText(QString());
    Q_EMIT viewReset();
    m_link.startTimer();
}

ReadoutState ReadoutSession::run()
{
    m_closeRequest = false;
    m_outcome = Outcome::None;
    m_storedSeries = 0;
    m_failedSeries = 0;
    m_triedPorts.clear();
    m_link.beginSession();
    m_configuredPort = portOverride.isEmpty() ? Settings().value(Keys::Comport) : portOverride;
    m_running = true;
    statuszero();

    enter(ReadoutState::FindPort);
    Q_EMIT statusText(tr(QStringLiteral("Waage wird ausgelesen...")));
    m_twoWeekStart = naive(Clock::instance().now()).toSecsSinceEpoch() - 1209600;
    // The ports are listed by the first step.
    m_link.watchPort(ComPorts::numberOf(m_configuredPort));
    m_dateAttempts = 0;

    while (!ends(m_state)) {
        if (m_link.cancelled()) {
            m_outcome = Outcome::Cancelled;
            enter(ReadoutState::Close);
            break;
        }
        try {
            step();
        } catch (const FlokaError& e) {
            // A database error reaches here: shown, and the session stops with the window open.
            log(e.text());
            m_dialogs.showError(e.text());
            m_outcome = Outcome::Failed;
            enter(ReadoutState::WindowOpen);
        }
    }
    if (m_state == ReadoutState::Close) m_closeRequest = true;
    m_running = false;
    return m_state;
}

void ReadoutSession::cancel()
{
    if (!m_running) return;
    log(QStringLiteral("Einlesen abgebrochen"));
    m_link.cancelWaits();
}

void ReadoutSession::sessionClosed()
{
    m_link.closePort();
    enter(ReadoutState::FindPort);
    g_versionWarning = false;
}

void ReadoutSession::step()
{
    using S = ReadoutState;
    const bool debug = AppInfo::debugMode();
    switch (m_state) {
    case S::FindPort:
        Q_EMIT progressReset();
        Q_EMIT statusText(tr(QStringLiteral("Suche Schnittstelle")));
        fillPorts();
        enter(opencomport(m_configuredPort) ? S::ReadSerial : S::NotFound);
        break;
    case S::NotFound:
        m_link.clearLists();
        Q_EMIT seriesText(QString());
        Q_EMIT statusText(tr(QStringLiteral("Kommunikationsfehler!")));
        log(QStringLiteral("Waage nicht gefunden, gesucht an: ") + m_triedPorts.join(QStringLiteral(", ")));
        if (m_questions->retryNotFound(m_portProblem, m_triedPorts)) {
            const QStringList ports = ComPorts::systemPortList();
            if (int(ports.size()) != m_link.listedPorts() ||
                !ComPorts::XComPort(ComPorts::numberOf(m_configuredPort))) {
                if (m_questions->searchPorts()) {
                    Q_EMIT statusText(tr(QStringLiteral("Suche Schnittstelle")));
                    scalesearch();
                }
            }
            enter(S::FindPort);
        } else {
            m_outcome = Outcome::Cancelled;
            enter(S::Close);
        }
        break;
    case S::ReadSerial:
        m_link.settle(20, 100);
        if (m_link.ReadSN()) {
            enter(S::ReadClock);
        } else {
            log(QStringLiteral("Keine Seriennummer von der Waage erhalten ") + m_configuredPort);
            enter(S::NoSerial);
        }
        break;
    case S::NoSerial:
        if (m_questions->retryWithoutSerial()) {
            scalesearch();
            enter(S::FindPort);
        } else {
            m_outcome = Outcome::Cancelled;
            enter(S::Close);
        }
        break;
    case S::ReadClock:
        m_link.readClock();
        enter(S::ReadVersion);
        break;
    case S::ReadVersion:
        if (m_link.GetVersion()) {
            Q_EMIT versionText(tr(QStringLiteral("Versionsnummer Waage: %1")).arg(m_link.version()), debug,
                               true);
            enter(S::CompareVersion);
        } else {
            log(QStringLiteral("Keine Versionsnummer von der Waage erhalten"));
            enter(S::NotFound);
        }
        break;
    case S::CompareVersion:
        enter(m_link.versionsabgleich() ? S::ListOldScale : S::ReadOffset);
        break;
    case S::ReadOffset:
        if (m_link.getoffset1()) {
            Q_EMIT offsetText(QStringLiteral("O:") + m_link.offset());
            enter(S::ListHeaders);
        } else {
            // Without its offset every series would be listed and stored under a wrong number
            // (and later once more under the right one): like any other missing answer.
            log(QStringLiteral("Kein Nummern-Offset von der Waage erhalten"));
            enter(S::NotFound);
        }
        break;
    case S::ListHeaders: {
        const bool ok = headerfound();
        if (!ok || !m_link.scaleHeard()) {
            log(QStringLiteral("Liste der Messreihen nicht vollständig erhalten"));
            enter(S::NotFound);
        } else {
            m_link.settle(20, 50);
            enter(debug ? S::DebugTools : S::Decide);
        }
        break;
    }
    case S::ListOldScale: {
        if (!headerfoundVersion()) {
            log(QStringLiteral("Liste der Messreihen nicht vollständig erhalten"));
            enter(S::NotFound);
            break;
        }
        if (m_link.scaleHeard()) {
            const QString t = tr(QStringLiteral("Versionsnummer Waage: %1")).arg(m_link.version());
            Q_EMIT versionText(t, true, false);
            Q_EMIT versionText(t, false, false);
        }
        enter(S::Decide);
        if (g_versionWarning && !m_questions->readOldScale()) {
            m_outcome = Outcome::Cancelled;
            enter(S::Close);
        }
        break;
    }
    case S::Decide:
        decision();
        break;
    case S::StoreAll:
        afterStoring(safe_and_getdaten());
        break;
    case S::StoreSinceDate:
        afterStoring(safe_and_getdaten_since_date(m_dateText));
        break;
    case S::DebugTools:
        Q_EMIT showTestPanel();
        if (m_link.newDataCount() != 0) Q_EMIT debugLabel(QStringLiteral("nicht gespeichert"));
        m_outcome = Outcome::Debug;
        enter(S::WindowOpen);
        break;
    case S::ParameterMode:
        m_outcome = Outcome::Parameter;
        enter(S::Close);
        Q_EMIT parameterWindowRequested();
        break;
    default:
        enter(S::Close);
        break;
    }
}

bool ReadoutSession::opencomport(const QString& s)
{
    m_portProblem.clear();
    const int n = ComPorts::numberOf(s);
    const QString shown = ComPorts::displayName(QStringLiteral("COM") + QString::number(n));
    if (!m_triedPorts.contains(shown)) m_triedPorts << shown;
    const ScaleLink::PortAttempt a = m_link.openPort(n);
    if (a.listed) log(QStringLiteral("1.Comport existiert ") + s);
    if (a.opened) {
        log(QStringLiteral("Comport kann geöffnet werden ") + s);
    } else if (a.listed) {
        // The port exists but cannot be opened: tell the farmer why, and the technician the details.
        const QString port = ComPorts::displayName(QStringLiteral("COM") + QString::number(n));
        QString kind = QStringLiteral("Fehler");
        switch (a.failure) {
        case Tsb_com::OpenFailure::Busy:
            // The system reports a port held by another program as "Permission denied" too.
            kind = QStringLiteral("belegt");
            m_portProblem =
                tr(QStringLiteral("Die Schnittstelle wird von einem anderen Programm benutzt: %1")).arg(port);
            break;
        case Tsb_com::OpenFailure::NoRights:
            kind = QStringLiteral("keine Rechte");
            m_portProblem =
                tr(QStringLiteral("Keine Berechtigung für die Schnittstelle: %1.")).arg(port) +
                QLatin1Char('\n') +
                (a.deviceGroup.isEmpty()
                     ? tr(QStringLiteral(
                           "Der Administrator muss den Zugriff auf die Schnittstelle freigeben."))
                     : tr(QStringLiteral("Der Benutzer muss Mitglied dieser Gruppe sein: %1")).arg(a.deviceGroup));
            break;
        default:
            m_portProblem = tr(QStringLiteral("Die Schnittstelle kann nicht geöffnet werden: %1")).arg(port);
            break;
        }
        log(QStringLiteral("Comport kann nicht geöffnet werden ") + s + QStringLiteral(" (") + kind +
            QStringLiteral(", ") + a.devicePath + QStringLiteral("): ") + a.errorText);
    }
    if (a.listed && a.opened) {
        m_link.pause(100);
        log(QStringLiteral("3.Comport existiert und geöffnet ") + s);
    } else if (a.opened) {
        log(QStringLiteral("2.Comport kann geöffnet werden, existiert aber nicht ") + s);
        m_link.pause(100);
    }
    return m_link.portReady();
}

bool ReadoutSession::scalesearch()
{
    const QStringList ports = ComPorts::systemPortList();
    Q_EMIT portsListed(ports);
    log(QStringLiteral("Suche Comport"));
    bool found = false;
    for (int i = 0; i < ports.size(); ++i) {
        Q_EMIT portSelected(i);
        const QString shown = ComPorts::displayName(ports.at(i));
        Q_EMIT statusText(tr(QStringLiteral("Suche die Waage an %1")).arg(shown));
        log(QStringLiteral("Suche Waage an ") + shown);
        if (opencomport(ports.at(i))) m_link.ReadSN();
        if (m_link.scaleIdentified()) {
            found = true;
            break;
        }
        if (m_link.serialAnswered()) break;
    }
    if (!found) return false;
    Settings settings;
    settings.setValue(Keys::Comport, QString::number(m_link.portNumber()));
    m_configuredPort = settings.value(Keys::Comport);
    m_link.watchPort(ComPorts::numberOf(m_configuredPort));
    log(QStringLiteral("Comport: ") + m_configuredPort);
    return true;
}

bool ReadoutSession::headerfound()
{
    if (!m_link.portReady()) return false;
    const QString sn = m_link.serialNumber();
    m_lastStoredDate = m_dm.get_datum(sn);
    log(QStringLiteral("letzter Header gefunden ") + Telegram::timeText(m_lastStoredDate));
    if (rescan) {
        log(QStringLiteral("Alle Messreihen der Waage angefordert"));
        m_link.requestHeaders(1);
    } else if (m_dm.WaageNeu) {
        log(QStringLiteral("Neue Waage normal"));
        m_link.requestHeaders(1);
    } else {
        m_link.requestHeaders(m_dm.get_UNIXT(sn) + 1);
    }
    m_link.headerWait();
    return m_link.headerComplete();
}

bool ReadoutSession::headerfoundVersion()
{
    if (!m_link.portReady()) return false;
    const QString sn = m_link.serialNumber();
    m_link.useNoOffset();
    m_lastStoredDate = m_dm.get_datum(sn);
    log(QStringLiteral("letzter Header gefunden ") + Telegram::timeText(m_lastStoredDate));
    if (rescan) {
        log(QStringLiteral("Alle Messreihen der Waage angefordert"));
        m_link.requestHeaders(1);
    } else if (m_dm.WaageNeu) {
        m_link.requestHeaders(m_twoWeekStart);
        log(QStringLiteral("Neue waage since"));
    } else {
        const qint64 offsetNow = Clock::instance().now().offsetFromUtc();
        m_link.requestHeaders(naive(m_lastStoredDate).toSecsSinceEpoch() + offsetNow + 1);
        // The first list must be complete before the second replaces it, or its end would
        // mark the second one complete.
        m_link.headerWait();
        m_link.requestHeaders(m_dm.get_UNIXT(sn) + 1);
    }
    m_link.headerWait();
    return m_link.headerComplete();
}

void ReadoutSession::decision()
{
    using S = ReadoutState;
    const int nd = m_link.newDataCount();
    Q_EMIT newDataLabel(QString::number(nd));
    if (parameterMode) {
        enter(S::ParameterMode);
        return;
    }
    const bool known = !m_dm.WaageNeu;
    const bool live = m_link.scaleHeard() && m_link.portWatchCountdown() > 0;
    const bool complete = m_link.headerComplete();
    S next = S::FindPort;
    if (nd != 0) {
        if (complete && known && live) {
            next = m_questions->storeNewSeries() ? S::StoreAll : S::Close;
            if (next == S::Close) m_outcome = Outcome::Declined;
        }
    } else if (live && known && complete) {
        m_dialogs.MyMessageDlgOK(
            tr(QStringLiteral("Keine neuen Messdaten verfügbar! Der letzte Datensatz war am %1."))
                .arg(QLocale().toString(m_lastStoredDate, QLocale::ShortFormat)),
            Dialogs::mtConfirmation);
        m_outcome = Outcome::NothingNew;
        next = S::Close;
    }
    if (nd != 0 && complete && !known && live) {
        const ReadoutQuestions::NewScaleChoice choice = m_questions->storeFromNewScale();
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
        m_dialogs.MyMessageDlgOK(tr(QStringLiteral("Keine Messreihen Verfügbar!")), Dialogs::mtConfirmation);
        m_outcome = Outcome::NoSeries;
        next = S::Close;
    }
    enter(next);
}

bool ReadoutSession::askStartDate(ReadoutState& next)
{
    const QDateTime newest = m_link.headers().rows().last().zeit;
    const QString preset =
        QLocale().toString(Clock::instance().now().date().addDays(-100), QLocale::ShortFormat);
    next = ReadoutState::Close;
    while (true) {
        QString value = preset;
        if (!m_questions->startDate(value)) {
            next = ReadoutState::Close;
            return true;
        }
        const QDate d = parseDate(value);
        if (!d.isValid()) {
            // As a conversion error: shown, and the session stops with the window open;
            // in the farmer's language, not the platform's.
            log(QStringLiteral("Kein gültiges Datum: ") + value);
            m_dialogs.showError(tr(QStringLiteral("Kein gültiges Datum: %1")).arg(value));
            m_outcome = Outcome::Failed;
            enter(ReadoutState::WindowOpen);
            return false;
        }
        m_dateText = Telegram::timeText(QDateTime(d, QTime(0, 0), QTimeZone::utc()));
        ++m_dateAttempts;
        next = ReadoutState::StoreSinceDate;
        if (QDateTime(d, QTime(0, 0), QTimeZone::utc()) <= newest) return true;
        if (m_dateAttempts >= 3) {
            next = ReadoutState::Close;
            return true;
        }
    }
}

bool ReadoutSession::storeRows(const QList<int>& rows)
{
    bool allStored = false;
    m_progressN = int(rows.size());
    for (int k = 0; k < rows.size(); ++k) {
        m_progressK = k + 1;
        const int row = rows.at(k);
        Q_EMIT progress(m_progressK, m_progressN, 0, m_link.headers().row(row).anzahl, 0);
        m_link.GetMessdaten(row);
        m_link.blockWait();
        // A series is stored only when it arrived whole over a live link; a series that was
        // complete but could not be stored counts as not stored.
        allStored = m_link.seriesComplete() && m_link.scaleIdentified() && !m_link.cancelled();
        if (allStored) {
            if (!Safedaten(row)) ++m_failedSeries;
        } else {
            // Why the series was dropped, for the technician: nothing of it is stored.
            const ScaleLink::BlockState& b = m_link.block();
            QString why = m_link.cancelled()            ? QStringLiteral("abgebrochen")
                          : !m_link.portReady()         ? QStringLiteral("Verbindung verloren")
                          : b.mode == 0 && b.blocks > 0 ? QStringLiteral("Startblock falsch")
                          : m_link.seriesComplete()
                              ? QStringLiteral("Verbindung unvollständig")
                              : QStringLiteral("keine Antwort auf die Blockanforderung");
            log(QStringLiteral("Messreihe %1 nicht gespeichert (%2): %3 von %4 Wägungen in %5 Blöcken")
                    .arg(m_link.headers().row(row).id)
                    .arg(why)
                    .arg(b.parsed)
                    .arg(b.expected)
                    .arg(b.blocks));
            enter(ReadoutState::NotFound);
        }
        if (!m_link.seriesComplete() || !m_link.portReady() || m_link.cancelled()) break;
    }
    // A series downloaded later by a double click belongs to no storing run.
    m_progressK = m_progressN = 0;
    return allStored;
}

bool ReadoutSession::storeAllMissing()
{
    if (!m_link.portReady()) return false;
    log(QStringLiteral("Alle Messreihen der Waage angefordert"));
    m_link.requestHeaders(1);
    if (!m_link.headerWait()) {
        log(QStringLiteral("Liste der Messreihen nicht vollständig erhalten"));
        return false;
    }
    return m_link.headers().size() == 0 || safe_and_getdaten();
}

bool ReadoutSession::safe_and_getdaten()
{
    QList<int> rows;
    for (int i = 0; i < m_link.headers().size(); ++i)
        rows << i;
    return storeRows(rows);
}

bool ReadoutSession::safe_and_getdaten_since_date(const QString& s)
{
    const QDateTime d = naive(QDateTime::fromString(s, QStringLiteral("yyyy-MM-dd HH:mm:ss")));
    QList<int> rows;
    for (int i = 0; i < m_link.headers().size() && rows.size() < 4000; ++i)
        if (m_link.headers().row(i).zeit >= d) rows << i;
    return storeRows(rows);
}

bool ReadoutSession::Safedaten(int row)
{
    const HeaderRow h = m_link.headers().row(row);
    int farm = 0;
    int house = 0;
    splittstall(h.stall, farm, house);
    // All or nothing: a series is one transaction.
    try {
        m_dm.beginTransaction();
    } catch (const FlokaError& e) {
        log(e.text());
        m_dialogs.showMessage(e.text());
        return false;
    }
    const int id = m_dm.insert_testseries(h.id, house, h.zeit, m_link.serialNumber(), h.ut, h.tz, farm);
    if (id <= 0) {
        m_dm.rollback();
        log(QStringLiteral("Messreihe nicht gespeichert ") + QString::number(h.id));
        return false;
    }
    int gender = 0;
    for (const WeighingRow& w : m_link.weighings().rows()) {
        if (w.geschlecht == QLatin1Char('f'))
            gender = 1;
        else if (w.geschlecht == QLatin1Char('m'))
            gender = 2;
        else if (w.geschlecht == QLatin1Char('x'))
            gender = 3;
        if (!m_dm.insert_measure(id, w.gewicht, gender, w.nr, w.multitier, w.stamp)) {
            m_dm.rollback();
            log(QStringLiteral("Messreihe nicht gespeichert ") + QString::number(h.id));
            return false;
        }
    }
    try {
        m_dm.commit();
    } catch (const FlokaError& e) {
        m_dm.rollback();
        log(e.text());
        m_dialogs.showMessage(e.text());
        return false;
    }
    ++m_storedSeries;
    log(QStringLiteral("Daten eingespeichert"));
    Q_EMIT seriesStored(id);
    return true;
}

void ReadoutSession::afterStoring(bool result)
{
    if (m_link.cancelled()) {
        m_outcome = Outcome::Cancelled;
        enter(ReadoutState::Close);
        return;
    }
    if (result && m_link.scaleHeard()) {
        if (m_failedSeries > 0) {
            // The database refused some series (their errors were shown): no word of success.
            m_dialogs.MyMessageDlgOK(
                tr(QStringLiteral("Nicht alle Messreihen konnten gespeichert werden: %1 von %2 gespeichert."))
                    .arg(m_storedSeries)
                    .arg(m_storedSeries + m_failedSeries),
                Dialogs::mtWarning);
        } else {
            m_dialogs.MyMessageDlgOK(tr(QStringLiteral("Sie haben die Daten erfolgreich eingelesen!")),
                                     Dialogs::mtConfirmation);
        }
        m_link.markListStored();
        m_dateText.clear();
        m_dm.WaageNeu = false;
        m_outcome = m_failedSeries > 0 ? Outcome::Failed : Outcome::Stored;
        enter(ReadoutState::Close);
        return;
    }
    Q_EMIT seriesText(QString());
    const bool retry = m_questions->retryAfterInterruption();
    m_outcome = Outcome::Interrupted;
    enter(retry ? ReadoutState::FindPort : ReadoutState::Close);
}
