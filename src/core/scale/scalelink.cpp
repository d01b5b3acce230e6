#include "core/scale/scalelink.h"

#include "core/app/appinfo.h"
#include "core/app/eventlog.h"
#include "core/scale/comports.h"

#include <QFileInfo>
#include <QIODevice>

using namespace Telegram;

ScaleLink::ScaleLink(EventLog& log, QObject* parent) : QObject(parent), m_log(log)
{
    m_com.setBaud(115200);
    m_com.setPort(1);
    m_com.setParity(QLatin1Char('n'));
    m_com.setBit(8);
    m_com.setFlags(0);
    connect(&m_com, &SerialLine::readyRead, this, &ScaleLink::onReadyRead);
    connect(&m_com, &SerialLine::lost, this, [this] {
        // The device vanished (USB unplugged): nothing more can come, so say so now instead of
        // letting a countdown run out.
        m_linkStatus = {};
        const QString why = m_com.lastErrorText();
        writeLog(QStringLiteral("Verbindung zur Waage verloren: ") + why);
        Q_EMIT lost(why);
    });
    connect(&m_com, &SerialLine::opened, this, [this] {
        m_linkStatus = LinkStatus(LinkListed | LinkOpen);
        m_portWatchCountdown = 10;
        PortAttempt a;
        a.listed = a.opened = true;
        a.address = m_com.address();
        a.devicePath = m_com.devicePath();
        Q_EMIT linkChanged();
        Q_EMIT portOpened(a);
        // Whatever came with the connection is read now.
        onReadyRead();
    });
    connect(&m_com, &SerialLine::openFailed, this, [this] {
        PortAttempt a;
        a.address = m_com.address();
        a.failure = m_com.lastFailure();
        a.devicePath = m_com.devicePath();
        a.errorText = m_com.lastErrorText();
        writeLog(QStringLiteral("Keine Verbindung zu ") + a.devicePath + QStringLiteral(": ") + a.errorText);
        Q_EMIT portOpened(a);
    });
    m_timer.setInterval(100);
    connect(&m_timer, &QTimer::timeout, this, &ScaleLink::tick);
}

ScaleLink::~ScaleLink()
{
    m_timer.stop();
    m_com.CloseCom();
}

void ScaleLink::setDevice(QIODevice* dev)
{
    if (m_testDevice) disconnect(m_testDevice, nullptr, this, nullptr);
    m_testDevice = dev;
    if (dev) connect(dev, &QIODevice::readyRead, this, &ScaleLink::onReadyRead);
}

QIODevice* ScaleLink::io()
{
    if (m_testDevice) return m_testDevice;
    return m_com.io();
}

void ScaleLink::writeLog(const QString& text)
{
    m_log.writeIfPossible(text);
}

void ScaleLink::startTimer()
{
    m_timer.start();
}

void ScaleLink::stopTimer()
{
    m_timer.stop();
}

bool ScaleLink::lineQuiet(int quietMs) const
{
    return m_parser.state() == FrameParser::Hunting &&
           (!m_lastByte.isValid() || m_lastByte.elapsed() >= quietMs);
}

void ScaleLink::forgetSerialNumber()
{
    m_serialNumber.clear();
    Q_EMIT serialNumberRead(QString());
}

ScaleLink::PortAttempt ScaleLink::openPort(int number)
{
    return openPort(PortAddress::com(number));
}

ScaleLink::PortAttempt ScaleLink::openPort(const PortAddress& address)
{
    m_com.CloseCom();
    resetFrame();
    m_linkStatus = {};
    m_answerCountdown = 0;
    m_com.setAddress(address);
    m_watchedPort = address.kind() == PortAddress::Kind::Com ? address.comNumber() : 0;
    PortAttempt a;
    a.address = address;
    if (address.isNetwork()) {
        // Listed and open once the connection is there.
        m_com.OpenCom();
        a.pending = m_com.connecting();
        a.devicePath = m_com.devicePath();
        Q_EMIT linkChanged();
        return a;
    }
    const bool listed = address.kind() == PortAddress::Kind::Com ? ComPorts::XComPort(address.comNumber())
                                                                 : QFileInfo::exists(address.devicePath());
    if (listed) {
        m_linkStatus = LinkListed;
        a.listed = true;
    }
    if (m_com.OpenCom()) {
        m_linkStatus |= LinkOpen;
        a.opened = true;
        // The system's list was just read: the port watch looks again in a second.
        m_portWatchCountdown = 10;
    } else {
        a.failure = m_com.lastFailure();
        a.devicePath = m_com.devicePath();
        a.errorText = m_com.lastErrorText();
        if (a.listed && a.failure == SerialLine::OpenFailure::NoRights) a.deviceGroup = m_com.deviceGroup();
    }
    Q_EMIT linkChanged();
    return a;
}

void ScaleLink::closePort()
{
    m_com.CloseCom();
    stopTimer();
    m_linkStatus = {};
    m_answerCountdown = 0;
}

void ScaleLink::resetProtocol()
{
    m_parser.reset();
    m_linkStatus = {};
    m_answerCountdown = 0;
    m_portWatchCountdown = 0;
    m_serialNumber.clear();
    clearMonitors();
}

void ScaleLink::clearMonitors()
{
    m_txCount = 0;
    m_txCounter = 0;
    m_rxTelegrams = 0;
    m_tickCount = 0;
    Q_EMIT countersChanged();
}

// ---------------------------------------------------------------- sending

void ScaleLink::send_command(const QByteArray& s)
{
    const QByteArray t = frame(s);
    if (m_testDevice) {
        if (m_testDevice->isOpen()) m_testDevice->write(t);
    } else {
        m_com.writeBytes(t);
        m_com.flush();
    }
    m_txCount += quint64(t.size());
    m_bytesSent += quint64(t.size());
    m_answerCountdown = 50;
    writeLog(QStringLiteral("Sende Kommando ") + hex(t));
    if (AppInfo::debugMode()) {
        QString monitor;
        for (const char c : t)
            monitor += QStringLiteral("%1 ").arg(quint8(c), 2, 16, QLatin1Char('0')).toUpper();
        m_txCounter += quint64(t.size()) + 1;
        Q_EMIT txMonitor(QString::number(m_txCounter) + QStringLiteral(": ") + monitor.trimmed());
    }
    Q_EMIT countersChanged();
}

// ---------------------------------------------------------------- receiving

void ScaleLink::onReadyRead()
{
    if (!portReady() && !m_testDevice) return; // the receiver reads only on a listed, open port
    if (QIODevice* d = io()) readFrom(*d);
}

void ScaleLink::readFrom(QIODevice& dev)
{
    while (dev.bytesAvailable() > 0 && (portReady() || m_testDevice)) {
        const QByteArray chunk = dev.read(4096);
        if (chunk.isEmpty()) break;
        receiveBytes(chunk);
    }
}

void ScaleLink::receiveBytes(const QByteArray& bytes)
{
    const bool debug = AppInfo::debugMode();
    QString monitor;
    m_bytesReceived += quint64(bytes.size());
    if (!bytes.isEmpty()) m_lastByte.start();
    int stray = 0;
    for (const char ch : bytes) {
        const quint8 b = quint8(ch);
        m_portWatchCountdown = 30;
        m_answerCountdown = 0;
        if (m_parser.state() == FrameParser::Hunting) {
            if (b == STX) {
                ++m_rxTelegrams;
                if (debug)
                    monitor += QString::asprintf("%llu: ", static_cast<unsigned long long>(m_rxTelegrams));
            } else {
                ++stray;
            }
        }
        const int droppedBefore = m_parser.dropped();
        const QList<QByteArray> complete = m_parser.step(b);
        // Garbage on the line is no error for the farmer, but the technician wants to see it.
        if (m_parser.dropped() != droppedBefore)
            writeLog(QStringLiteral("Telegramm verworfen: Prüfsumme oder Länge falsch"));
        if (debug) monitor += QStringLiteral("%1 ").arg(b, 2, 16, QLatin1Char('0')).toUpper();
        if (!complete.isEmpty()) {
            if (debug) {
                monitor += QLatin1Char('\n');
                Q_EMIT rxMonitor(monitor);
                monitor.clear();
            }
            handlePayloads(complete);
        }
    }
    if (stray > 0) writeLog(QStringLiteral("%1 Bytes außerhalb eines Telegramms verworfen").arg(stray));
    if (debug && !monitor.isEmpty()) Q_EMIT rxMonitor(monitor);
}

void ScaleLink::handlePayloads(const QList<QByteArray>& payloads)
{
    for (const QByteArray& p : payloads)
        handlePayload(p);
}

void ScaleLink::handlePayload(const QByteArray& payload)
{
    writeLog(QStringLiteral("Telegramm gelesen"));
    m_answerCountdown = 0;
    m_linkStatus |= LinkTelegram;
    const std::optional<ScaleAnswer> a = ScaleAnswer::decode(payload);
    if (!a) {
        writeLog(QStringLiteral("Unbekanntes Telegramm ignoriert: ") + hex(payload.left(8)));
        return;
    }
    if (a->kind == ScaleAnswer::Kind::Serial) {
        m_serialNumber = a->text;
        // The scale answered; without a serial number of more than 3 characters it has none.
        m_linkStatus |= LinkSerial;
        Q_EMIT serialNumberRead(m_serialNumber);
    }
    Q_EMIT answered(*a);
}

void ScaleLink::tick()
{
    QIODevice* d = io();
    const qint64 n = d ? d->bytesAvailable() : 0;
    Q_EMIT ticked();

    if (m_answerCountdown > 0) {
        --m_answerCountdown;
        // An answer 4.9 s overdue is noted, but the link is kept: how long an answer may take is
        // for whoever waits for it (a version answer may take ten seconds), and a link cleared
        // here would drop the late answer's bytes and forget the serial number already read.
        if (m_answerCountdown == 1) writeLog(QStringLiteral("Keine Antwort der Waage"));
    }

    if (m_portWatchCountdown > 0) --m_portWatchCountdown;
    // Only a COM port is in the system's list; a connection that breaks says so itself.
    if (m_portWatchCountdown == 0 && !m_testDevice && m_com.isOpen() &&
        m_com.address().kind() == PortAddress::Kind::Com) {
        m_portWatchCountdown = 10;
        const QStringList ports = ComPorts::systemPortList();
        const bool gone =
            m_watchedPort > 0 && !ports.contains(QStringLiteral("COM") + QString::number(m_watchedPort));
        if (int(ports.size()) != m_listedPorts || n > 2000 || gone) {
            m_linkStatus = {};
            m_listedPorts = int(ports.size());
            writeLog(gone ? QStringLiteral("Schnittstelle nicht mehr vorhanden")
                          : QStringLiteral("Liste der Schnittstellen geändert"));
            Q_EMIT lost(QString());
        }
    }

    if (d && n > 0 && n < 2000 && portReady()) readFrom(*d);
    // A telegram begun and not continued for a while began with a start byte in the noise, or
    // broke off: the bytes after its start are read again for the real one.
    if (m_parser.state() != FrameParser::Hunting && m_lastByte.isValid() && m_lastByte.elapsed() >= 300) {
        writeLog(QStringLiteral("Telegramm unvollständig, Empfang neu synchronisiert"));
        handlePayloads(m_parser.resync());
    }

    ++m_tickCount;
    Q_EMIT countersChanged();
}
