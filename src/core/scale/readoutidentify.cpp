// Finding the scale and learning who it is: the port, the search, serial number, clock,
// version and number offset.
#include "core/scale/readoutsession.h"

#include "core/app/settings.h"
#include "core/db/appcontext.h"
#include "core/i18n/translator.h"
#include "core/scale/comports.h"
#include "core/scale/portlist.h"
#include "core/scale/readoutsteps.h"

#include <QFileInfo>
#include <QTimer>

using Kind = ScaleAnswer::Kind;
using S = ReadoutState;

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
    m_portProblem = portProblemText(m_dm.translator(), a, a.address.displayName(), &kind);
    log(QStringLiteral("Comport kann nicht geöffnet werden ") + s + QStringLiteral(" (") + kind +
        QStringLiteral(", ") + a.devicePath + QStringLiteral("): ") + a.errorText);
}

void ReadoutSession::onPortOpened(const ScaleLink::PortAttempt& a)
{
    if (!running() || m_entryTimer.isActive()) return;
    if (m_state != S::FindPort && m_state != S::SearchPorts) return;
    if (a.address != m_link.portAddress()) return; // an earlier attempt's late word
    const QString shown = a.address.displayName();
    if (a.opened) {
        log(QStringLiteral("Verbunden mit ") + shown);
        m_timeout.start(ReadoutSteps::PortSettleMs); // then the serial-number request, in onTimeout
        return;
    }
    portFailed(a, a.address.toString());
    if (m_state == S::FindPort)
        findPortFailed();
    else
        searchNext();
}

QString ReadoutSession::portProblemText(Translator& translator, const ScaleLink::PortAttempt& a,
                                        const QString& shown, QString* kind)
{
    QString k = QStringLiteral("Fehler");
    QString text;
    switch (a.failure) {
    case SerialLine::OpenFailure::Busy:
        // The system reports a port held by another program as "Permission denied" too.
        k = QStringLiteral("belegt");
        text = translator
                   .translate(QStringLiteral("Die Schnittstelle wird von einem anderen Programm benutzt: %1"))
                   .arg(shown);
        break;
    case SerialLine::OpenFailure::Refused:
        k = QStringLiteral("abgelehnt");
        text = translator.translate(QStringLiteral("Der Netzwerk-Server lehnt die Verbindung ab: %1"))
                   .arg(shown);
        break;
    case SerialLine::OpenFailure::TimedOut:
        k = QStringLiteral("keine Antwort");
        text = translator.translate(QStringLiteral("Keine Verbindung zu %1: das Gerät antwortet nicht."))
                   .arg(shown);
        break;
    case SerialLine::OpenFailure::NoAdapter:
        k = QStringLiteral("kein Bluetooth");
        text = translator.translate(
            QStringLiteral("Kein Bluetooth-Adapter oder kein Bluetooth-Dienst gefunden."));
        break;
    case SerialLine::OpenFailure::Missing:
        if (a.address.isNetwork()) {
            k = QStringLiteral("nicht gefunden");
            text = translator.translate(QStringLiteral("Das Gerät wurde nicht gefunden: %1")).arg(shown);
            break;
        }
        text = translator.translate(QStringLiteral("Die Schnittstelle kann nicht geöffnet werden: %1"))
                   .arg(shown);
        break;
    case SerialLine::OpenFailure::NoRights:
        k = QStringLiteral("keine Rechte");
        text =
            translator.translate(QStringLiteral("Keine Berechtigung für die Schnittstelle: %1.")).arg(shown) +
            QLatin1Char('\n') +
            (a.deviceGroup.isEmpty()
                 ? translator.translate(
                       QStringLiteral("Der Administrator muss den Zugriff auf die Schnittstelle freigeben."))
                 : translator.translate(QStringLiteral("Der Benutzer muss Mitglied dieser Gruppe sein: %1"))
                       .arg(a.deviceGroup));
        break;
    default:
        text = translator.translate(QStringLiteral("Die Schnittstelle kann nicht geöffnet werden: %1"))
                   .arg(shown);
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
        m_timeout.start(ReadoutSteps::PortSettleMs); // ends in onTimeout: on to the serial number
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
    ScaleQuestion q;
    q.kind = ScaleQuestion::Kind::RetryNotFound;
    q.portProblem = m_portProblem;
    q.triedPorts = m_triedPorts;
    ask(S::NotFound, q); // NotFound waits for the answer: notFoundAnswered()
}

void ReadoutSession::notFoundAnswered(bool retry)
{
    if (!retry) {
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
    if (m_options.portOverride.isEmpty() && changed) {
        ask(S::AskSearch, ScaleQuestion::Kind::SearchPorts);
        return;
    }
    enter(S::FindPort);
}

void ReadoutSession::readSerial()
{
    afterQuiet(20, 100, [this] {
        m_link.forgetSerialNumber();
        request(QByteArray("S\x00", 2), Kind::Serial, ReadoutSteps::SerialMs);
    });
}

void ReadoutSession::noSerial()
{
    // NoSerial waits for the answer: on to the search, or the end.
    ask(S::NoSerial, ScaleQuestion::Kind::RetryWithoutSerial);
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
            if (m_state == S::SearchPorts) searchNext();
        });
        return;
    }
    m_timeout.start(ReadoutSteps::PortSettleMs); // then the serial-number request, in onTimeout
}

// ---------------------------------------------------------------- identification

void ReadoutSession::readClock()
{
    request(QByteArray("U"), Kind::Clock, ReadoutSteps::ClockMs);
}

void ReadoutSession::clockAnswered(bool set)
{
    enter(set ? S::SetClock : S::ReadVersion);
}

void ReadoutSession::readVersion()
{
    if (!m_link.portReady()) {
        enter(S::NotFound);
        return;
    }
    m_version.clear();
    request(QByteArray("V"), Kind::Version, ReadoutSteps::VersionMs);
}

void ReadoutSession::readOffset()
{
    if (!m_link.portReady()) {
        enter(S::NotFound);
        return;
    }
    m_offsetKnown = false;
    request(QByteArray("o"), Kind::Offset, ReadoutSteps::OffsetMs);
}

void ReadoutSession::lineFault()
{
    log(QStringLiteral("Die Waage hat geantwortet, aber: ") + m_lineFaultDetail);
    m_headerView.clear();
    m_weighingView.clear();
    Q_EMIT seriesText(QString());
    Q_EMIT statusText(tr(QStringLiteral("Kommunikationsfehler!")));
    ScaleQuestion q;
    q.kind = ScaleQuestion::Kind::RetryLineFault;
    q.lineFault = m_lineFault;
    ask(S::LineFault, q); // LineFault waits for the answer: try again, or the end
}
