#pragma once

#include "core/scale/scalelists.h"
#include "core/scale/telegram.h"
#include "core/scale/tsb_com.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <functional>

class Tdm;
class Dialogs;
class QAbstractItemModel;
class ReadoutQuestions;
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
    // What is known of the connection: the port is listed and open, a telegram arrived, the
    // scale answered the serial-number request. Everything is cleared when the link is lost.
    enum LinkBit { LinkListed = 1, LinkOpen = 2, LinkTelegram = 4, LinkSerial = 8, LinkFull = 15 };
    Q_DECLARE_FLAGS(LinkStatus, LinkBit)

    // State of the series being downloaded.
    struct BlockState
    {
        int mode = 0; // 0 waiting for the start block, 1 reading, 255 finished
        quint16 expectedId = 0;
        quint32 nextAddr = 0;
        qint64 dayStart = 0;
        int tz = 0;
        int expected = 0; // Anzahl of the header
        int parsed = 0;
        int m = 1;      // carried multi-weighing count
        int g = 3;      // carried gender code
        int blocks = 0; // blocks received for this series
    };

    // How the last openPort() went, for the farmer's message and the technician's log.
    struct PortAttempt
    {
        bool listed = false;
        bool opened = false;
        Tsb_com::OpenFailure failure = Tsb_com::OpenFailure::None;
        QString devicePath;
        QString errorText;
        QString deviceGroup;
    };

    // Where the header list last asked for stands. Lost: a telegram of it was dropped or cut
    // short, so the list cannot be trusted, however it ends; Incomplete: such a list has ended.
    enum class HeaderList { Idle, Requested, Receiving, Complete, Lost, Incomplete };

    ScaleLink(Tdm& dm, Dialogs& dialogs, QObject* parent = nullptr);
    ~ScaleLink() override;

    // Tests: talk to this device instead of the serial port (nullptr: the port again).
    void setDevice(QIODevice* dev);
    // Who is asked whether the scale's clock is set when it is off; nullptr: a Yes/No box.
    void setQuestions(ReadoutQuestions* questions);

    // --- the connection ---
    // A new readout starts: nothing is known of the scale yet, no answer is awaited.
    void beginSession();
    // Closes the port and opens port `number` again (COM number), noting what the system says.
    PortAttempt openPort(int number);
    // The window closed: port closed, timer stopped, nothing known of the link.
    void closePort();
    // The COM number of the port last opened.
    int portNumber() const { return sb_com1.Port(); }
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
    // The scale answered the serial-number request (with or without a number).
    bool serialAnswered() const { return m_linkStatus.testFlag(LinkSerial); }

    // --- protocol ---
    void send_command(const QByteArray& s);
    void check_com_data(const QByteArray& payload);
    void Timer1Timer();
    // Hands every byte the device holds to the frame state machine.
    void readFrom(QIODevice& dev);

    bool ReadSN();
    bool GetVersion();
    bool getoffset1();
    // Older scales number their series without an offset: the offset command is not sent.
    void useNoOffset() { m_offset = QStringLiteral("0"); }
    void requestHeaders(qint64 sinceUnix);
    bool headerWait();
    void GetMessdaten(int row);
    bool blockWait();
    void AktivateBluetooth(const QByteArray& eingabe);
    bool versionsabgleich() const { return Telegram::versionOlder(m_version, m_referenceVersion); }
    // "U" 0x01 with the PC's current UTC and the given time zone; clockAnswered() once confirmed.
    void setClock(int tz);
    // The maintenance commands. Each clears what its answer will set, so that a wait for the
    // answer cannot be ended by an earlier one.
    void readClock(bool withZero = false);         // "U" (or "U" 0x00): clockAnswered() and the clock difference
    void requestParams();                          // "P" 0x00: params() once paramsReceived()
    void writeParams(const QByteArray& record);    // "P" 0x01 and the 8 parameter bytes
    void writeSerialNumber(const QString& serial); // "S" 0x01: snAccepted() once taken over
    void initBluetooth();                          // "B": btInitDone() once the module answered
    void switchBluetooth(bool on);                 // "A" 0x01 0x00 (on) or 0x01 (off)

    // Session reset of the receiver: frame state, payload buffer, counters, series mode.
    void resetProtocol();
    // Drops a telegram half received on the previous connection: its rest will never come,
    // and the first answer on the new port must not be taken for it.
    void resetFrame() { m_parser.reset(); }
    void clearMonitors();
    void startTimer();
    void stopTimer();
    // Both lists empty, each with its titles.
    void clearLists();
    void setListTitles(const QStringList& headerTitles, const QStringList& weighingTitles);
    // The listed series are stored: none counts as new any more.
    void markListStored() { m_newDataCount = 0; }

    // Lets the GUI process messages for ms milliseconds.
    void pause(int ms);
    // Lets the line fall quiet before a new request: returns once no telegram is half received
    // and no byte has come for quietMs, at the latest after maxMs. Late bytes of an earlier
    // answer (or what a device says when its port opens) are then taken before the next answer.
    void settle(int quietMs, int maxMs);
    // Ends every wait at once and keeps new ones from waiting (the farmer cancelled); the
    // next session starts with it cleared.
    void cancelWaits();
    void clearCancel() { m_cancelled = false; }
    bool cancelled() const { return m_cancelled; }
    // Polls every pollMs (maxPolls < 0: no limit) until done() holds; perPoll runs after each
    // full poll and ends the wait when it returns false. Wakes early for every telegram.
    bool waitUntil(const std::function<bool()>& done, int pollMs, int maxPolls,
                   const std::function<bool()>& perPoll = {});

    // --- what the scale said ---
    QString version() const { return m_version; }
    QString offset() const { return m_offset; } // decimal text, empty until read
    qint64 offsetValue() const { return m_offset.toLongLong(); }
    QString serialNumber() const { return m_serialNumber; }
    QString referenceVersion() const { return m_referenceVersion; }
    qint64 clockDiff() const { return m_clockDiff; }
    QByteArray params() const { return m_params; }
    bool paramsReceived() const { return m_paramsReceived; }
    bool snAccepted() const { return m_snAccepted; }
    bool snRefused() const { return m_snRefused; }
    bool paramsWritten() const { return m_paramsWritten; } // "P" 0x01 answered
    bool btInitDone() const { return m_btInitDone; }
    bool clockAnswered() const { return m_clockAnswered; }
    qint64 scaleClock() const { return m_scaleClock; } // the scale's UNIX seconds at its last "U" answer
    int scaleTimeZone() const { return m_scaleTz; }
    QString lastModuleAnswer() const { return m_moduleAnswer; }
    bool headerComplete() const { return m_headerComplete; }
    HeaderList headerList() const { return m_headerList; }
    bool seriesComplete() const { return m_seriesComplete; }
    const BlockState& block() const { return m_block; }
    int answerCountdown() const { return m_answerCountdown; }
    int portWatchCountdown() const { return m_portWatchCountdown; }
    int newDataCount() const { return m_newDataCount; } // Anzahl of the last header row listed

    // --- counters ---
    quint64 txCount() const { return m_txCount; }         // bytes sent since the monitors were cleared
    quint64 rxTelegrams() const { return m_rxTelegrams; } // telegram starts counted by the receive monitor
    quint64 tickCount() const { return m_tickCount; }
    quint64 bytesSent() const { return m_bytesSent; } // all bytes written, for the benchmark
    quint64 bytesReceived() const { return m_bytesReceived; }

    const HeaderListModel& headers() const { return m_headers; }
    const WeighingListModel& weighings() const { return m_weighings; }
    // The lists for views to show.
    QAbstractItemModel* headerItemModel() { return &m_headers; }
    QAbstractItemModel* weighingItemModel() { return &m_weighings; }
    const Telegram::FrameParser& parser() const { return m_parser; }

Q_SIGNALS:
    void statusText(const QString& text); // the readout status text
    void seriesText(const QString& text); // the text above the weighing list
    void protocolMemo(const QString& line);
    void debugMemo(const QString& line);
    void rxMonitor(const QString& text); // debug mode only
    void txMonitor(const QString& line); // debug mode only
    void countersChanged();
    void wake();      // a telegram was handled or the link changed
    void blockRead(); // one "i" answer was parsed
    void seriesFinished();
    void portWatchLost();
    void serialNumberRead(const QString& sn); // also with an empty text when it is cleared
    void timeZoneRead(int tz);
    void moduleAnswer(const QString& text);
    void ticked();

private:
    friend class ScaleLinkTestAccess; // tests put the link into a state without a scale

    void onReadyRead();
    void receiveBytes(const QByteArray& bytes);
    void handleBlock(const QByteArray& p);
    void writeLog(const QString& text);
    bool askSetClock(qint64 diff);
    QIODevice* io();

    Tdm& m_dm;
    Dialogs& m_dialogs;
    ReadoutQuestions* m_questions = nullptr;
    Tsb_com sb_com1;
    QPointer<QIODevice> m_testDevice;
    QTimer m_timer;
    Telegram::FrameParser m_parser;
    bool m_inReceive = false;
    QElapsedTimer m_lastByte; // since the last byte received
    bool m_cancelled = false;
    int m_listDropBase = 0; // telegrams the parser had dropped when the header list was asked for

    LinkStatus m_linkStatus;
    QString m_version;
    QString m_offset;
    QString m_serialNumber;
    QString m_referenceVersion = QStringLiteral("V1.8.0");
    qint64 m_clockDiff = 0;
    QByteArray m_params;
    bool m_paramsReceived = false;
    bool m_snAccepted = false;
    bool m_snRefused = false;
    bool m_paramsWritten = false;
    bool m_btInitDone = false;
    bool m_clockAnswered = false;
    qint64 m_scaleClock = 0;
    int m_scaleTz = 0;
    QString m_moduleAnswer;
    bool m_headerComplete = false;
    HeaderList m_headerList = HeaderList::Idle;
    bool m_seriesComplete = false;
    BlockState m_block;
    int m_answerCountdown = 0;
    int m_headerCountdown = 0;
    int m_blockCountdown = 0;
    int m_portWatchCountdown = 0;
    int m_newDataCount = 0;
    int m_listedPorts = -1; // system ports at the last check
    int m_watchedPort = 0;  // COM number the port watch checks (0: none)
    quint64 m_txCount = 0;
    quint64 m_txCounter = 0; // the transmit monitor's running counter
    quint64 m_rxTelegrams = 0;
    quint64 m_tickCount = 0;
    quint64 m_bytesSent = 0;
    quint64 m_bytesReceived = 0;

    HeaderListModel m_headers;
    WeighingListModel m_weighings;
};

Q_DECLARE_OPERATORS_FOR_FLAGS(ScaleLink::LinkStatus)
