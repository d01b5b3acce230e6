#pragma once

#include "core/scale/scalelists.h"
#include "core/scale/telegram.h"
#include "core/scale/tsb_com.h"

#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <functional>

class Tdm;
class Dialogs;
class QIODevice;

// The PC side of the scale protocol: the serial port, the receiver that reassembles telegrams,
// the answer handling, the header and weighing lists it fills, and the waits the readout
// session and the maintenance windows use.
//
// Received bytes reach the frame state machine as soon as the port reports them (readyRead),
// so a block request follows its answer without waiting for a tick; the 100 ms tick keeps the
// countdowns and the port watch.
class ScaleLink : public QObject
{
    Q_OBJECT
public:
    enum LinkBit { LinkListed = 1, LinkOpen = 2, LinkTelegram = 4, LinkSerial = 8, LinkFull = 15 };

    // State of the series being downloaded.
    struct BlockState
    {
        int mode = 0;          // 0 waiting for the start block, 1 reading, 255 finished
        quint16 expectedId = 0;
        quint32 nextAddr = 0;
        qint64 dayStart = 0;
        int tz = 0;
        int expected = 0;      // Anzahl of the header
        int parsed = 0;
        int m = 1;             // carried multi-weighing count
        int g = 3;             // carried gender code
        int blocks = 0;        // blocks received for this series
    };

    ScaleLink(Tdm& dm, Dialogs& dialogs, QObject* parent = nullptr);
    ~ScaleLink() override;

    Tsb_com sb_com1;

    // Tests: talk to this device instead of the serial port (nullptr: the port again).
    void setDevice(QIODevice* dev);

    // --- protocol ---
    void send_command(const QByteArray& s);
    void check_com_data(const QByteArray& payload);
    void Timer1Timer();
    // Hands every byte the device holds to the frame state machine.
    void readFrom(QIODevice& dev);

    bool ReadSN();
    bool GetVersion();
    bool getoffset1();
    void requestHeaders(qint64 sinceUnix);
    bool headerWait();
    void GetMessdaten(int row);
    bool blockWait();
    void AktivateBluetooth(const QByteArray& eingabe);
    bool versionsabgleich() const { return Telegram::versionOlder(version, referenceVersion); }
    // "U" 0x01 with the PC's current UTC and the given time zone.
    void setClock(int tz);

    // Session reset of the receiver: frame state, payload buffer, counters, series mode.
    void resetProtocol();
    // Drops a telegram half received on the previous connection: its rest will never come,
    // and the first answer on the new port must not be taken for it.
    void resetFrame() { m_parser.reset(); }
    void clearMonitors();
    void startTimer();
    void stopTimer();

    // Lets the GUI process messages for ms milliseconds.
    void pause(int ms);
    // Ends every wait at once and keeps new ones from waiting (the farmer cancelled); the
    // next session starts with it cleared.
    void cancelWaits();
    void clearCancel() { m_cancelled = false; }
    bool cancelled() const { return m_cancelled; }
    // Polls every pollMs (maxPolls < 0: no limit) until done() holds; perPoll runs after each
    // full poll and ends the wait when it returns false. Wakes early for every telegram.
    bool waitUntil(const std::function<bool()>& done, int pollMs, int maxPolls,
                   const std::function<bool()>& perPoll = {});

    // --- state ---
    int linkStatus = 0;
    QString version;
    QString offset; // decimal text, empty until read
    qint64 offsetValue() const { return offset.toLongLong(); }
    QString serialNumber;
    QString referenceVersion = QStringLiteral("V1.8.0");
    qint64 clockDiff = 0;
    QByteArray params;
    bool paramsReceived = false;
    bool snAccepted = false;
    bool headerComplete = false;
    // Where the header list last asked for stands. Lost: a telegram of it was dropped or cut
    // short, so the list cannot be trusted, however it ends; Incomplete: such a list has ended.
    enum class HeaderList { Idle, Requested, Receiving, Complete, Lost, Incomplete };
    HeaderList headerList = HeaderList::Idle;
    bool seriesComplete = false;
    BlockState block;
    int answerCountdown = 0;
    int headerCountdown = 0;
    int blockCountdown = 0;
    int portWatchCountdown = 0;
    int newDataCount = 0;     // Anzahl of the last header row listed
    int listedPorts = -1;     // system ports at the last check
    int watchedPort = 0;      // COM number the port watch checks (0: none)
    quint64 txCount = 0;      // bytes sent since the monitors were cleared
    quint64 txCounter = 0;    // the transmit monitor's running counter
    quint64 rxTelegrams = 0;  // telegram starts counted by the receive monitor
    quint64 tickCount = 0;
    quint64 bytesSent = 0;    // all bytes written, for the benchmark
    quint64 bytesReceived = 0;

    HeaderListModel headers;
    WeighingListModel weighings;
    const Telegram::FrameParser& parser() const { return m_parser; }

Q_SIGNALS:
    void statusText(const QString& text);       // the readout status text
    void seriesText(const QString& text);       // the text above the weighing list
    void protocolMemo(const QString& line);
    void debugMemo(const QString& line);
    void rxMonitor(const QString& text);        // debug mode only
    void txMonitor(const QString& line);        // debug mode only
    void countersChanged();
    void wake();                                // a telegram was handled or the link changed
    void blockRead();                           // one "i" answer was parsed
    void seriesFinished();
    void portWatchLost();
    void serialNumberRead(const QString& sn);   // also with an empty text when it is cleared
    void timeZoneRead(int tz);
    void moduleAnswer(const QString& text);
    void ticked();

private:
    void onReadyRead();
    void receiveBytes(const QByteArray& bytes);
    void handleBlock(const QByteArray& p);
    void writeLog(const QString& text);
    QIODevice* io();

    Tdm& m_dm;
    Dialogs& m_dialogs;
    QPointer<QIODevice> m_testDevice;
    QTimer m_timer;
    Telegram::FrameParser m_parser;
    bool m_inReceive = false;
    bool m_cancelled = false;
    int m_listDropBase = 0; // telegrams the parser had dropped when the header list was asked for
};
