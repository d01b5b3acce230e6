#pragma once

#include "core/scale/scaleanswer.h"
#include "core/scale/telegram.h"
#include "core/scale/serialline.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QObject>
#include <QPointer>
#include <QTimer>

class EventLog;
class QIODevice;

// The line to a scale: the port (or any QIODevice a test gives it), the frame state machine
// that reassembles telegrams, the decoder that turns them into answers, the line monitors and
// what is known of the connection. It decides nothing and waits for nothing: commands go out
// with send_command(), answers come back through answered(), and whoever sent the command
// decides what an answer or its absence means.
class ScaleLink : public QObject
{
    Q_OBJECT
public:
    // What is known of the connection: the port is listed and open, a telegram arrived, the
    // scale answered the serial-number request. Everything is cleared when the link is lost.
    enum LinkBit { LinkListed = 1, LinkOpen = 2, LinkTelegram = 4, LinkSerial = 8, LinkFull = 15 };
    Q_DECLARE_FLAGS(LinkStatus, LinkBit)

    // How the last openPort() went, for the farmer's message and the technician's log.
    struct PortAttempt
    {
        bool listed = false;
        bool opened = false;
        // A network or Bluetooth connection is being made: portOpened() tells how it went.
        bool pending = false;
        PortAddress address;
        SerialLine::OpenFailure failure = SerialLine::OpenFailure::None;
        QString devicePath;
        QString errorText;
        QString deviceGroup;
    };

    // Writes what happens on the line to `log`.
    explicit ScaleLink(EventLog& log, QObject* parent = nullptr);
    ~ScaleLink() override;

    // Tests: talk to this device instead of the serial port (nullptr: the port again).
    void setDevice(QIODevice* dev);

    // --- the connection ---
    // Closes the port and opens port `number` (COM number) again, noting what the system says.
    PortAttempt openPort(int number);
    // Any kind of port; a network or Bluetooth port answers pending and portOpened() follows.
    PortAttempt openPort(const PortAddress& address);
    // Port closed, timer stopped, nothing known of the link.
    void closePort();
    int portNumber() const { return m_com.Port(); }
    PortAddress portAddress() const { return m_com.address(); }
    // A network or Bluetooth connection is being made.
    bool portConnecting() const { return m_com.connecting(); }
    // The port watch: the system's port count at the last check and the COM number watched.
    void rememberPortCount(int count) { m_listedPorts = count; }
    void watchPort(int number) { m_watchedPort = number; }
    int listedPorts() const { return m_listedPorts; }

    LinkStatus linkStatus() const { return m_linkStatus; }
    // The port is listed by the system and open.
    bool portReady() const { return m_linkStatus.testFlags(LinkStatus(LinkListed | LinkOpen)); }
    // Something came back from the scale since the port was opened.
    bool scaleHeard() const { return m_linkStatus.testAnyFlags(LinkStatus(LinkTelegram | LinkSerial)); }
    // Port ready, telegrams arriving, and the scale answered the serial-number request.
    bool scaleIdentified() const { return m_linkStatus == LinkStatus(LinkFull); }
    bool serialAnswered() const { return m_linkStatus.testFlag(LinkSerial); }
    // The serial number of the scale's last "S" 0x00 answer; empty when it has none or none came.
    QString serialNumber() const { return m_serialNumber; }
    void forgetSerialNumber();

    // --- the line ---
    void send_command(const QByteArray& payload);
    // The 100 ms tick: the answer countdown and the port watch.
    void tick();
    // Hands every byte the device holds to the frame state machine.
    void readFrom(QIODevice& dev);
    void startTimer();
    void stopTimer();
    // No telegram is half received and no byte has come for quietMs.
    bool lineQuiet(int quietMs) const;
    // Telegrams dropped for a wrong checksum or length since the frame state machine was reset.
    int droppedTelegrams() const { return m_parser.dropped(); }
    // A new session: frame state, payload buffer and counters from zero, nothing known.
    void resetProtocol();
    // Drops a telegram half received on the previous connection: its rest will never come.
    void resetFrame() { m_parser.reset(); }
    void clearMonitors();
    int answerCountdown() const { return m_answerCountdown; }
    int portWatchCountdown() const { return m_portWatchCountdown; }

    // --- counters ---
    quint64 txCount() const { return m_txCount; }         // bytes sent since the monitors were cleared
    quint64 rxTelegrams() const { return m_rxTelegrams; } // telegram starts counted by the receive monitor
    quint64 tickCount() const { return m_tickCount; }
    quint64 bytesSent() const { return m_bytesSent; } // all bytes written, for the benchmark
    quint64 bytesReceived() const { return m_bytesReceived; }
    const Telegram::FrameReceiver& parser() const { return m_parser; }

Q_SIGNALS:
    void answered(const ScaleAnswer& answer);
    // A pending openPort() came to an end: connected, or why not.
    void portOpened(const ScaleLink::PortAttempt& attempt);
    // The device vanished or the port watch found the port gone: nothing more will come.
    void lost(const QString& why);
    // The link status changed (an answer overdue clears it).
    void linkChanged();
    void rxMonitor(const QString& text); // debug mode only
    void txMonitor(const QString& line); // debug mode only
    void countersChanged();
    void serialNumberRead(const QString& sn); // also with an empty text when it is cleared
    void ticked();

private:
    void onReadyRead();
    void receiveBytes(const QByteArray& bytes);
    void handlePayload(const QByteArray& payload);
    void handlePayloads(const QList<QByteArray>& payloads);
    void writeLog(const QString& text);
    QIODevice* io();

    EventLog& m_log;
    SerialLine m_com;
    QPointer<QIODevice> m_testDevice;
    QTimer m_timer;
    Telegram::FrameReceiver m_parser;
    QElapsedTimer m_lastByte; // since the last byte received

    LinkStatus m_linkStatus;
    QString m_serialNumber;
    int m_answerCountdown = 0;
    int m_portWatchCountdown = 0;
    int m_listedPorts = -1; // system ports at the last check
    int m_watchedPort = 0;  // COM number the port watch checks (0: none)
    quint64 m_txCount = 0;
    quint64 m_txCounter = 0; // the transmit monitor's running counter
    quint64 m_rxTelegrams = 0;
    quint64 m_tickCount = 0;
    quint64 m_bytesSent = 0;
    quint64 m_bytesReceived = 0;
};

Q_DECLARE_OPERATORS_FOR_FLAGS(ScaleLink::LinkStatus)
