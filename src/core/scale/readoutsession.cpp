#include "core/scale/readoutsession.h"

#include "core/app/appinfo.h"
#include "core/app/clock.h"
#include "core/app/dialogs.h"
#include "core/app/errors.h"
#include "core/app/settings.h"
#include "core/db/datamodule.h"
#include "core/scale/comports.h"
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
    for (const char* f : {"dd.MM.yyyy", "d.M.yyyy", "yyyy-MM-dd", "dd.MM.yy", "d.M.yy", "dd/MM/yyyy", "MM/dd/yyyy"}) {
        if (d.isValid())
            break;
        d = QDate::fromString(t, QLatin1String(f));
        if (d.isValid() && d.year() < 1970)
            d = d.addYears(100);
    }
    return d;
}

} // namespace

ReadoutSession::ReadoutSession(Tdm& dm, Dialogs& dialogs, ScaleLink& link, QObject* parent)
    : QObject(parent), m_dm(dm), m_dialogs(dialogs), m_link(link)
{
    connect(&m_link, &ScaleLink::blockRead, this, [this] {
        Q_EMIT progress(m_progressK, m_progressN, m_link.block.parsed, m_link.block.expected, m_link.block.blocks);
    });
    connect(&m_link, &ScaleLink::portWatchLost, this, [this] { m_state = 1; });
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
    m_link.listedPorts = int(ports.size());
    Q_EMIT portsListed(ports);
}

void ReadoutSession::statuszero()
{
    QStringList ht;
    for (const QString& t : HeaderListModel::germanTitles())
        ht << tr(t);
    m_link.headers.setTitles(ht);
    QStringList wt;
    for (const QString& t : WeighingListModel::germanTitles())
        wt << tr(t);
    m_link.weighings.setTitles(wt);
    m_link.resetProtocol();
    m_link.headers.clear();
    m_link.weighings.clear();
    Q_EMIT statusText(QString());
    Q_EMIT seriesText(QString());
    Q_EMIT viewReset();
    m_link.startTimer();
}

int ReadoutSession::run()
{
    m_closeRequest = false;
    m_outcome = Outcome::None;
    m_storedSeries = 0;
    m_failedSeries = 0;
    m_link.answerCountdown = 0;
    m_link.portWatchCountdown = 0;
    m_link.linkStatus = 0;
    m_link.newDataCount = 0;
    m_link.offset.clear();
    m_link.version.clear();
    m_configuredPort = portOverride.isEmpty() ? Settings().value(Keys::Comport) : portOverride;
    m_link.clearCancel();
    m_running = true;
    statuszero();

    m_state = 0;
    Q_EMIT statusText(tr(QStringLiteral("Waage wird ausgelesen...")));
    m_twoWeekStart = naive(Clock::instance().now()).toSecsSinceEpoch() - 1209600;
    m_link.referenceVersion = QStringLiteral("V1.8.0");
    fillPorts();
    m_link.watchedPort = ComPorts::numberOf(m_configuredPort);
    m_dateAttempts = 0;

    while (m_state != 31 && m_state != 99) {
        if (m_link.cancelled()) {
            m_outcome = Outcome::Cancelled;
            m_state = 99;
            break;
        }
        try {
            step();
        } catch (const FlokaError& e) {
            // A database error reaches here: shown, and the session stops with the window open.
            log(e.text());
            m_dialogs.showError(e.text());
            m_outcome = Outcome::Failed;
            m_state = 31;
        }
    }
    if (m_state == 99)
        m_closeRequest = true;
    m_running = false;
    return m_state;
}

void ReadoutSession::cancel()
{
    if (!m_running)
        return;
    log(QStringLiteral("Einlesen abgebrochen"));
    m_link.cancelWaits();
}

void ReadoutSession::sessionClosed()
{
    m_link.sb_com1.CloseCom();
    m_link.stopTimer();
    m_link.linkStatus = 0;
    m_state = 0;
    g_versionWarning = false;
}

void ReadoutSession::step()
{
    const bool debug = AppInfo::debugMode();
    switch (m_state) {
    case 0:
        Q_EMIT progressReset();
        Q_EMIT statusText(tr(QStringLiteral("Suche Schnittstelle")));
        fillPorts();
        m_state = opencomport(m_configuredPort) ? 2 : 1;
        break;
    case 1: {
        m_link.headers.clear();
        m_link.weighings.clear();
        Q_EMIT seriesText(QString());
        Q_EMIT statusText(tr(QStringLiteral("Kommunikationsfehler!")));
        QString msg = tr(
            QStringLiteral("Waage konnte nicht gefunden werden! Gehen Sie sicher das die Waage angeschaltet "
                           "ist, prüfen Sie das Kabel und versuchen sie das nochmal."));
        if (!m_portProblem.isEmpty())
            msg += QLatin1Char('\n') + m_portProblem;
        const int r = m_dialogs.MyMessageDlg(msg, Dialogs::mtWarning, Dialogs::mbOK | Dialogs::mbCancel,
                                             {tr(QStringLiteral("Ok")), tr(QStringLiteral("Abbrechen"))});
        if (r == Dialogs::mrOk) {
            const QStringList ports = ComPorts::systemPortList();
            if (int(ports.size()) == m_link.listedPorts && ComPorts::XComPort(ComPorts::numberOf(m_configuredPort))) {
                m_state = 0;
            } else {
                if (m_dialogs.MyMessageDlgOK(tr(QStringLiteral("Die Waage wird gesucht!")), Dialogs::mtConfirmation)
                    == Dialogs::mrOk) {
                    Q_EMIT statusText(tr(QStringLiteral("Suche Schnittstelle")));
                    scalesearch();
                }
                m_state = 0;
            }
        } else {
            m_outcome = Outcome::Cancelled;
            m_state = 99;
        }
        break;
    }
    case 2:
        m_link.pause(100);
        if (m_link.ReadSN()) {
            m_state = 13;
        } else {
            log(QStringLiteral("Keine Seriennummer von der Waage erhalten ") + m_configuredPort);
            m_state = 3;
        }
        break;
    case 3: {
        const int r = m_dialogs.MyMessageDlg(
            tr(QStringLiteral("Seriennummer nicht gefunden! Überprüfen Sie ob die Waage angeschaltet und richtig "
                              "angeschlossen ist und probieren Sie es nochmal.")),
            Dialogs::mtWarning, Dialogs::mbOK | Dialogs::mbCancel,
            {tr(QStringLiteral("Ok")), tr(QStringLiteral("Abbrechen"))});
        if (r == Dialogs::mrOk) {
            scalesearch();
            m_state = 0;
        } else {
            m_outcome = Outcome::Cancelled;
            m_state = 99;
        }
        break;
    }
    case 13:
        m_link.send_command(QByteArray("U"));
        m_state = 9;
        break;
    case 9:
        if (m_link.GetVersion()) {
            Q_EMIT versionText(tr(QStringLiteral("Versionsnummer Waage: %1")).arg(m_link.version), debug,
                               true);
            m_state = 10;
        } else {
            log(QStringLiteral("Keine Versionsnummer von der Waage erhalten"));
            m_state = 1;
        }
        break;
    case 10:
        m_state = m_link.versionsabgleich() ? 8 : 14;
        break;
    case 14:
        if (m_link.getoffset1()) {
            Q_EMIT offsetText(QStringLiteral("O:") + m_link.offset);
            m_state = 11;
        } else {
            // Without its offset every series would be listed and stored under a wrong number
            // (and later once more under the right one): like any other missing answer.
            log(QStringLiteral("Kein Nummern-Offset von der Waage erhalten"));
            m_state = 1;
        }
        break;
    case 11: {
        const bool ok = headerfound();
        if (!ok || m_link.linkStatus < 4) {
            log(QStringLiteral("Liste der Messreihen nicht vollständig erhalten"));
            m_state = 1;
        } else {
            m_link.pause(50);
            m_state = debug ? 5 : 12;
        }
        break;
    }
    case 8: {
        if (!headerfoundVersion()) {
            log(QStringLiteral("Liste der Messreihen nicht vollständig erhalten"));
            m_state = 1;
            break;
        }
        if (m_link.linkStatus > 3) {
            const QString t = tr(QStringLiteral("Versionsnummer Waage: %1")).arg(m_link.version);
            Q_EMIT versionText(t, true, false);
            Q_EMIT versionText(t, false, false);
        }
        m_state = 12;
        if (g_versionWarning
            && m_dialogs.MyMessageDlgOK(tr(QStringLiteral("Ihre Waagenversion benötigt ein Update für diese Software! Aus "
                                                          "Sicherheitsgründen werden nur die Daten der letzten 2 Wochen "
                                                          "eingelesen.")),
                                        Dialogs::mtConfirmation)
                   != Dialogs::mrOk) {
            m_outcome = Outcome::Cancelled;
            m_state = 99;
        }
        break;
    }
    case 12:
        decision();
        break;
    case 6:
        afterStoring(safe_and_getdaten());
        break;
    case 7:
        afterStoring(safe_and_getdaten_since_date(m_dateText));
        break;
    case 5:
        Q_EMIT showTestPanel();
        if (m_link.newDataCount != 0)
            Q_EMIT debugLabel(QStringLiteral("nicht gespeichert"));
        m_outcome = Outcome::Debug;
        m_state = 31;
        break;
    case 15:
        m_outcome = Outcome::Parameter;
        m_state = 99;
        Q_EMIT parameterWindowRequested();
        break;
    default:
        m_state = 99;
        break;
    }
}

bool ReadoutSession::opencomport(const QString& s)
{
    m_link.sb_com1.CloseCom();
    m_link.resetFrame();
    m_link.linkStatus = 0;
    m_portProblem.clear();
    const int n = ComPorts::numberOf(s);
    m_link.sb_com1.setPort(n);
    m_link.watchedPort = n;
    if (ComPorts::XComPort(n)) {
        m_link.linkStatus = ScaleLink::LinkListed;
        log(QStringLiteral("1.Comport existiert ") + s);
    }
    if (m_link.sb_com1.OpenCom()) {
        m_link.linkStatus |= ScaleLink::LinkOpen;
        log(QStringLiteral("Comport kann geöffnet werden ") + s);
    } else if (m_link.linkStatus & ScaleLink::LinkListed) {
        // The port exists but cannot be opened: tell the farmer why, and the technician the details.
        const QString port = ComPorts::displayName(QStringLiteral("COM") + QString::number(n));
        QString kind = QStringLiteral("Fehler");
        switch (m_link.sb_com1.lastFailure()) {
        case Tsb_com::OpenFailure::Busy:
            // The system reports a port held by another program as "Permission denied" too.
            kind = QStringLiteral("belegt");
            m_portProblem =
                tr(QStringLiteral("Die Schnittstelle wird von einem anderen Programm benutzt: %1")).arg(port);
            break;
        case Tsb_com::OpenFailure::NoRights:
        {
            kind = QStringLiteral("keine Rechte");
            const QString group = m_link.sb_com1.deviceGroup();
            m_portProblem =
                tr(QStringLiteral("Keine Berechtigung für die Schnittstelle: %1.")).arg(port) +
                QLatin1Char('\n') +
                (group.isEmpty()
                     ? tr(QStringLiteral(
                           "Der Administrator muss den Zugriff auf die Schnittstelle freigeben."))
                     : tr(QStringLiteral("Der Benutzer muss Mitglied dieser Gruppe sein: %1")).arg(group));
            break;
        }
        default:
            m_portProblem = tr(QStringLiteral("Die Schnittstelle kann nicht geöffnet werden: %1")).arg(port);
            break;
        }
        log(QStringLiteral("Comport kann nicht geöffnet werden ") + s + QStringLiteral(" (") + kind + QStringLiteral(", ")
            + m_link.sb_com1.devicePath() + QStringLiteral("): ") + m_link.sb_com1.lastErrorText());
    }
    if (m_link.linkStatus == 3) {
        m_link.pause(100);
        log(QStringLiteral("3.Comport existiert und geöffnet ") + s);
    } else if (m_link.linkStatus == 2) {
        log(QStringLiteral("2.Comport kann geöffnet werden, existiert aber nicht ") + s);
        m_link.pause(100);
    }
    return m_link.linkStatus == 3;
}

bool ReadoutSession::scalesearch()
{
    const QStringList ports = ComPorts::systemPortList();
    Q_EMIT portsListed(ports);
    log(QStringLiteral("Suche Comport"));
    bool found = false;
    for (int i = 0; i < ports.size(); ++i) {
        m_link.linkStatus = 0;
        Q_EMIT portSelected(i);
        if (opencomport(ports.at(i)))
            m_link.ReadSN();
        if (m_link.linkStatus == ScaleLink::LinkFull) {
            found = true;
            break;
        }
        if (m_link.linkStatus & ScaleLink::LinkSerial)
            break;
    }
    if (!found)
        return false;
    Settings settings;
    settings.setValue(Keys::Comport, QString::number(m_link.sb_com1.Port()));
    m_configuredPort = settings.value(Keys::Comport);
    m_link.watchedPort = ComPorts::numberOf(m_configuredPort);
    log(QStringLiteral("Comport: ") + m_configuredPort);
    return true;
}

bool ReadoutSession::headerfound()
{
    if ((m_link.linkStatus & 3) != 3)
        return false;
    const QString sn = m_link.serialNumber;
    m_lastStoredDate = m_dm.get_datum(sn);
    log(QStringLiteral("letzter Header gefunden ") + Telegram::timeText(m_lastStoredDate));
    if (rescan) {
        log(QStringLiteral("Alle Messreihen der Waage angefordert"));
        m_link.requestHeaders(1);
    } else if (m_dm.WaageNeu) {
        log(QStringLiteral("Neue Waage normal"));
        m_link.requestHeaders(1);
    } else {
        m_link.pause(50);
        m_link.requestHeaders(m_dm.get_UNIXT(sn) + 1);
    }
    m_link.headerWait();
    return m_link.headerComplete;
}

bool ReadoutSession::headerfoundVersion()
{
    if ((m_link.linkStatus & 3) != 3)
        return false;
    const QString sn = m_link.serialNumber;
    m_link.offset = QStringLiteral("0"); // older scales have no number offset
    m_lastStoredDate = m_dm.get_datum(sn);
    log(QStringLiteral("letzter Header gefunden ") + Telegram::timeText(m_lastStoredDate));
    if (rescan) {
        log(QStringLiteral("Alle Messreihen der Waage angefordert"));
        m_link.requestHeaders(1);
    } else if (m_dm.WaageNeu) {
        m_link.requestHeaders(m_twoWeekStart);
        log(QStringLiteral("Neue waage since"));
    } else {
        m_link.pause(50);
        const qint64 offsetNow = Clock::instance().now().offsetFromUtc();
        m_link.requestHeaders(naive(m_lastStoredDate).toSecsSinceEpoch() + offsetNow + 1);
        // The first list must be complete before the second replaces it, or its end would
        // mark the second one complete.
        m_link.headerWait();
        m_link.requestHeaders(m_dm.get_UNIXT(sn) + 1);
    }
    m_link.headerWait();
    return m_link.headerComplete;
}

void ReadoutSession::decision()
{
    const int nd = m_link.newDataCount;
    Q_EMIT newDataLabel(QString::number(nd));
    if (parameterMode) {
        m_state = 15;
        return;
    }
    const bool known = !m_dm.WaageNeu;
    const bool live = m_link.linkStatus > 3 && m_link.portWatchCountdown > 0;
    const bool complete = m_link.headerComplete;
    int next = 0;
    if (nd != 0) {
        if (complete && known && live) {
            next = m_dialogs.MyMessageDlgYN(tr(QStringLiteral("Neue Messdaten! Wollen Sie diese speichern?")))
                    == Dialogs::mrYes
                ? 6
                : 99;
            if (next == 99)
                m_outcome = Outcome::Declined;
        }
    } else if (live && known && complete) {
        m_dialogs.MyMessageDlgOK(
            tr(QStringLiteral("Keine neuen Messdaten verfügbar! Der letzte Datensatz war am %1."))
                .arg(QLocale().toString(m_lastStoredDate, QLocale::ShortFormat)),
            Dialogs::mtConfirmation);
        m_outcome = Outcome::NothingNew;
        next = 99;
    }
    if (nd != 0 && complete && !known && live) {
        const int r = m_dialogs.MyMessageDlg(
            tr(QStringLiteral(
                "Neue Waage! Wollen sie ALLE Daten speichern oder ab einem bestimmten Datum?")) +
                QLatin1Char('\n') + tr(QStringLiteral("Dies könnte ein wenig Zeit in Anspruch nehmen.")),
            Dialogs::mtConfirmation, Dialogs::mbYes | Dialogs::mbCancel | Dialogs::mbAll,
            {tr(QStringLiteral("Ja ab Datum")), tr(QStringLiteral("Abbrechen")),
             tr(QStringLiteral("Ja alle"))});
        if (r == Dialogs::mrAll && m_link.linkStatus > 3) {
            next = 6;
        } else if (r == Dialogs::mrYes && m_link.linkStatus > 3) {
            const QDateTime newest = m_link.headers.rows().last().zeit;
            const QString preset =
                QLocale().toString(Clock::instance().now().date().addDays(-100), QLocale::ShortFormat);
            next = 99;
            while (true) {
                QString value = preset;
                if (!m_dialogs.InputQuery(tr(QStringLiteral("Messreihen ab Datum")),
                                          tr(QStringLiteral("Geben Sie das Datum ein, abdem Sie ihre Messdaten "
                                                            "einspeichern wollen: zB.")),
                                          value, Dialogs::Reference::Scale)) {
                    next = 99;
                    break;
                }
                const QDate d = parseDate(value);
                if (!d.isValid()) {
                    // As a conversion error: shown, and the session stops with the window open;
                    // in the farmer's language, not the platform's.
                    log(QStringLiteral("Kein gültiges Datum: ") + value);
                    m_dialogs.showError(tr(QStringLiteral("Kein gültiges Datum: %1")).arg(value));
                    m_outcome = Outcome::Failed;
                    m_state = 31;
                    return;
                }
                m_dateText = Telegram::timeText(QDateTime(d, QTime(0, 0), QTimeZone::utc()));
                ++m_dateAttempts;
                next = 7;
                if (QDateTime(d, QTime(0, 0), QTimeZone::utc()) <= newest)
                    break;
                if (m_dateAttempts >= 3) {
                    next = 99;
                    break;
                }
            }
        } else {
            next = 99;
        }
        if (next == 99)
            m_outcome = Outcome::Declined;
    }
    if (nd == 0 && !known && live && complete) {
        m_dialogs.MyMessageDlgOK(tr(QStringLiteral("Keine Messreihen Verfügbar!")), Dialogs::mtConfirmation);
        m_outcome = Outcome::NoSeries;
        next = 99;
    }
    m_state = next;
}

bool ReadoutSession::storeRows(const QList<int>& rows)
{
    bool allStored = false;
    m_progressN = int(rows.size());
    for (int k = 0; k < rows.size(); ++k) {
        m_progressK = k + 1;
        const int row = rows.at(k);
        m_link.seriesComplete = false;
        Q_EMIT progress(m_progressK, m_progressN, 0, m_link.headers.row(row).anzahl, 0);
        m_link.GetMessdaten(row);
        m_link.blockWait();
        // A series is stored only when it arrived whole over a live link; a series that was
        // complete but could not be stored counts as not stored.
        allStored = m_link.seriesComplete && m_link.linkStatus == ScaleLink::LinkFull && !m_link.cancelled();
        if (allStored) {
            if (!Safedaten(row))
                ++m_failedSeries;
        } else {
            // Why the series was dropped, for the technician: nothing of it is stored.
            const ScaleLink::BlockState& b = m_link.block;
            QString why = m_link.cancelled()            ? QStringLiteral("abgebrochen")
                : m_link.linkStatus <= 2                ? QStringLiteral("Verbindung verloren")
                : b.mode == 0 && b.blocks > 0           ? QStringLiteral("Startblock falsch")
                : m_link.seriesComplete                 ? QStringLiteral("Verbindung unvollständig")
                                                        : QStringLiteral("keine Antwort auf die Blockanforderung");
            log(QStringLiteral("Messreihe %1 nicht gespeichert (%2): %3 von %4 Wägungen in %5 Blöcken")
                    .arg(m_link.headers.row(row).id)
                    .arg(why)
                    .arg(b.parsed)
                    .arg(b.expected)
                    .arg(b.blocks));
            m_state = 1;
        }
        if (!m_link.seriesComplete || m_link.linkStatus <= 2 || m_link.cancelled())
            break;
    }
    // A series downloaded later by a double click belongs to no storing run.
    m_progressK = m_progressN = 0;
    return allStored;
}

bool ReadoutSession::storeAllMissing()
{
    if ((m_link.linkStatus & 3) != 3) return false;
    log(QStringLiteral("Alle Messreihen der Waage angefordert"));
    m_link.requestHeaders(1);
    if (!m_link.headerWait()) {
        log(QStringLiteral("Liste der Messreihen nicht vollständig erhalten"));
        return false;
    }
    return m_link.headers.size() == 0 || safe_and_getdaten();
}

bool ReadoutSession::safe_and_getdaten()
{
    QList<int> rows;
    for (int i = 0; i < m_link.headers.size(); ++i)
        rows << i;
    return storeRows(rows);
}

bool ReadoutSession::safe_and_getdaten_since_date(const QString& s)
{
    const QDateTime d = naive(QDateTime::fromString(s, QStringLiteral("yyyy-MM-dd HH:mm:ss")));
    QList<int> rows;
    for (int i = 0; i < m_link.headers.size() && rows.size() < 4000; ++i)
        if (m_link.headers.row(i).zeit >= d)
            rows << i;
    return storeRows(rows);
}

bool ReadoutSession::Safedaten(int row)
{
    const HeaderRow h = m_link.headers.row(row);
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
    const int id = m_dm.insert_testseries(h.id, house, h.zeit, m_link.serialNumber, h.ut, h.tz, farm);
    if (id <= 0) {
        m_dm.rollback();
        log(QStringLiteral("Messreihe nicht gespeichert ") + QString::number(h.id));
        return false;
    }
    int gender = 0;
    for (const WeighingRow& w : m_link.weighings.rows()) {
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
        m_state = 99;
        return;
    }
    if (result && m_link.linkStatus > 3) {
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
        m_link.newDataCount = 0;
        m_dateText.clear();
        m_dm.WaageNeu = false;
        m_outcome = m_failedSeries > 0 ? Outcome::Failed : Outcome::Stored;
        m_state = 99;
        return;
    }
    Q_EMIT seriesText(QString());
    const int r = m_dialogs.MyMessageDlg(
        tr(QStringLiteral("Die Waage wurde beim Einspeichern der Messreihen unterbrochen. Überprüfen Sie ob die Waage "
                          "korrekt angeschlossen ist und probieren Sie es nochmal.")),
        Dialogs::mtWarning, Dialogs::mbOK | Dialogs::mbCancel, {tr(QStringLiteral("Ok")), tr(QStringLiteral("Abbrechen"))});
    m_outcome = Outcome::Interrupted;
    m_state = r == Dialogs::mrOk ? 0 : 99;
}
