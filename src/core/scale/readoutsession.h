#pragma once

#include "core/app/dialogs.h"
#include "core/scale/bluetoothdevices.h"
#include "core/scale/headerlist.h"
#include "core/scale/readoutquestions.h"
#include "core/scale/scaleanswer.h"
#include "core/scale/scalelink.h"
#include "core/scale/scalelists.h"
#include "core/scale/seriesdownload.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QList>
#include <QObject>
#include <QStringList>
#include <QTimer>

#include <functional>
#include <memory>
#include <optional>

class AppContext;
class Translator;
class FlokaError;
class Dialogs;

// The steps of a readout. Each keeps its fixed number, so that a step named in a support call
// or a log is the same step in every version. WindowOpen and Close end the session.
enum class ReadoutState {
    FindPort = 0,
    NotFound = 1,
    ReadSerial = 2,
    NoSerial = 3,
    DebugTools = 5,
    StoreAll = 6,
    StoreSinceDate = 7,
    ListOldScale = 8,
    ReadVersion = 9,
    CompareVersion = 10,
    ListHeaders = 11,
    Decide = 12,
    ReadClock = 13,
    ReadOffset = 14,
    ParameterMode = 15,
    SearchPorts = 16, // every port is asked for a serial number
    LineFault = 17,   // the scale answered, but a later answer or its series list did not arrive whole
    ShowSeries = 18,  // one listed series is downloaded to be looked at, not stored (debug)
    Idle = 30,        // no session: before the first start and after the window closed
    WindowOpen = 31,  // the session is over, the window stays open for the debug tools
    // Waiting for the person at the scale: the session leaves these on answer().
    AskSearch = 40,        // whether every port is searched
    AskSetClock = 41,      // whether the scale's clock is set
    SetClock = 42,         // the scale's clock is being set
    ConfirmOldScale = 43,  // an old firmware: only two weeks are read
    AskKeepBoth = 44,      // series under a stored number with another start
    AskStoreNew = 45,      // a known scale's new series
    AskNewScale = 46,      // a new scale: all, from a date, or none
    AskStartDate = 47,     // the date from which a new scale's series are stored
    AskRetryDownload = 48, // the download was interrupted
    Telling = 49,          // a message is shown; the session goes on once it is acknowledged
    Close = 99,            // the session is over, the window closes
};

// What moves the session from one state to the next; the labels of the readout's diagram.
enum class ReadoutEvent {
    Start,    // start()
    Done,     // the step's work is done
    Answer,   // the scale answered
    NoAnswer, // the scale did not answer in time
    Lost,     // the port is gone or not ready
    Yes,      // the person said yes / OK / all
    No,       // the person said no / cancel
    Error,    // a database error or a line fault
    Cancel,   // cancel()
    Tool,     // a debug tool of the open window
    Closed,   // the window closed
};

struct ReadoutTransition
{
    // A row whose `from` is AnyState holds for every state of a running session.
    static constexpr ReadoutState AnyState = ReadoutState(-1);
    ReadoutState from;
    ReadoutEvent event;
    ReadoutState to;
};

// One readout of a scale: find and open the port, read serial number, clock, version and
// number offset, list the series the database lacks, ask what to store, download and store
// them. It is driven by the scale's answers and by timers: start() returns at once, every step
// runs from the event loop, and finished() tells the end. The window and floka-cli both drive
// it; it asks its questions through ReadoutQuestions, shows its news through Dialogs and
// reports through signals.
class ReadoutSession : public QObject
{
    Q_OBJECT
public:
    // How a session ended, for floka-cli's exit code and for tests.
    enum class Outcome {
        None,
        Stored,
        NothingNew,
        NoSeries,
        Declined,
        // Everything read was stored, but not everything listed: a series that did not arrive
        // whole, or one listed under a number stored with another start. Named in the end message.
        NotAllStored,
        Interrupted,
        Cancelled,
        Failed,
        Debug,
        Parameter
    };

    struct Options
    {
        // Ends in the "Parameter" window instead of storing.
        bool parameterMode = false;
        // Ask the scale for its whole list instead of the series after the newest stored one.
        bool rescan = false;
        // Use this port instead of [General] comport (not written).
        QString portOverride;
    };

    ReadoutSession(AppContext& dm, Dialogs& dialogs, ScaleLink& link, QObject* parent = nullptr);
    ~ReadoutSession() override;

    // Who answers the session's questions, from the event loop; nullptr: message boxes through
    // the session's Dialogs. The session does not own it.
    void setQuestions(ReadoutQuestions* questions);
    // Questions and messages are answered by whoever listens to asked() and calls answer(); the
    // session presents none itself.
    void setAnsweredOutside(bool outside) { m_answeredOutside = outside; }
    // The answer to the question of the last asked(): a Dialogs::Result, and for the start date
    // the text entered. Ignored when the session waits for no answer.
    void answer(int result, const QString& text = QString());
    // The question waited for; meaningful in the waiting states only.
    const ScaleQuestion& question() const { return m_question; }
    bool waitingForAnswer() const { return waits(m_state); }
    // The states that take answer(); all but the first three do nothing but wait.
    static bool waits(ReadoutState s)
    {
        return s == ReadoutState::NotFound || s == ReadoutState::NoSerial || s == ReadoutState::LineFault ||
               onlyWaits(s);
    }
    static bool onlyWaits(ReadoutState s)
    {
        return int(s) >= int(ReadoutState::AskSearch) && int(s) <= int(ReadoutState::Telling) &&
               s != ReadoutState::SetClock;
    }

    // Every state change the session makes, with what causes it.
    static const QList<ReadoutTransition>& transitions();
    static bool allowed(ReadoutState from, ReadoutState to);
    static QString stateName(ReadoutState s);
    static QString eventName(ReadoutEvent e);
    // The transitions as a Graphviz graph, the source of docs/readout-states.dot.
    static QString diagram();
    void setOptions(const Options& options) { m_options = options; }
    const Options& options() const { return m_options; }

    // Starts a session; returns at once. finished() comes with WindowOpen or Close.
    void start();
    // The farmer cancelled: nothing more is asked or stored, and the session ends in Close
    // with the outcome Cancelled.
    void cancel();
    // The window closed: port closed, timer stopped, the old-firmware warning done for this process.
    void sessionClosed();
    // The "Parameter" window is closed: the session ends.
    void parameterWindowClosed();
    bool running() const { return m_state != ReadoutState::Idle && !ends(m_state); }

    // --- the debug tools, while the window stays open after a session (WindowOpen) ---
    // Stores every listed series; storeFinished() tells how it went.
    bool storeListed();
    // Lists every series of the scale and stores those the database lacks.
    bool storeAllMissing();
    // Downloads the listed series in row `row` into the weighing list, without storing it.
    bool showSeries(int row);

    // The warning for old scales appears at the first readout after program start only.
    static bool versionWarning();
    static void setVersionWarning(bool on);
    static void splitHouseNumber(quint32 nr, int& farm, int& house);
    // Why a listed port did not open, for the farmer; kind gets a word for the log.
    static QString portProblemText(Translator& translator, const ScaleLink::PortAttempt& a,
                                   const QString& shown, QString* kind = nullptr);

    // State.
    ReadoutState state() const { return m_state; }
    Outcome outcome() const { return m_outcome; }
    QString configuredPort() const { return m_configuredPort; }
    QDateTime lastStoredDate() const { return m_lastStoredDate; }
    int storedSeries() const { return m_storedSeries; }
    int failedSeries() const { return int(m_failedIds.size()); }
    // Listed series not stored because they did not arrive whole; pending for the next readout.
    const QList<qint64>& incompleteSeries() const { return m_shortIds; }
    // Listed under a number stored with another start, and not stored.
    const QList<qint64>& otherStartSeries() const { return m_otherStarts; }
    // Why the last port could not be opened, for the farmer; empty when it opened.
    QString portProblem() const { return m_portProblem; }
    // The ports this session has tried so far ("COM33 (ttyUSB0)", "tcp://host:4001"), in the
    // order tried.
    QStringList triedPorts() const { return m_triedPorts; }
    QString version() const { return m_version; }
    // The scale's time zone as its clock answer gave it; nothing before.
    std::optional<int> scaleTimeZone() const { return m_scaleTz; }
    qint64 offset() const { return m_offset; }
    // The series the scale listed that the database lacks, as they came: a value of the
    // session that no later telegram changes.
    const QList<HeaderRow>& listedSeries() const { return m_listed; }
    bool listComplete() const { return m_listComplete; }
    int newDataCount() const { return m_listed.isEmpty() ? 0 : m_listed.last().anzahl; }
    // The download in progress or last finished.
    const SeriesDownload& download() const { return m_download; }

    // The lists for views to show.
    HeaderListModel& headerView() { return m_headerView; }
    WeighingListModel& weighingView() { return m_weighingView; }
    void setListTitles(const QStringList& headerTitles, const QStringList& weighingTitles);

Q_SIGNALS:
    void stateChanged(ReadoutState state);
    // The session waits for answer(): a question, or a message to acknowledge.
    void asked(const ScaleQuestion& question);
    void finished(ReadoutState end);
    void statusText(const QString& text);
    void seriesText(const QString& text);
    void versionText(const QString& text, bool debugLabel, bool makeVisible);
    void offsetText(const QString& text);
    void debugLabel(const QString& text);
    void newDataLabel(const QString& text);
    void protocolMemo(const QString& line);
    void debugMemo(const QString& line);
    void portsListed(const QStringList& ports);
    void portSelected(int index);
    void viewReset();
    void showTestPanel();
    void parameterWindowRequested();
    // Download progress: series k of n, weighings parsed of expected, blocks received.
    void progress(int k, int n, int parsed, int expected, int blocks);
    // The session starts over at the port: an earlier download's progress is over.
    void progressReset();
    void seriesStored(int id);
    // A debug store ended: true when every series it set out to store was stored.
    void storeFinished(bool allStored);

private:
    // The one place the state changes: the state's entry actions run from the event loop.
    // withEntry false: back into a state whose work goes on, as after a message in the middle
    // of storing.
    void enter(ReadoutState next, bool withEntry = true);
    void runEntry();
    void entry();
    // Runs a step; a database error in it stops the session with the window open.
    template <typename F> void guarded(F&& step);
    void finish(ReadoutState end, bool wasRunning);
    static bool ends(ReadoutState s) { return s == ReadoutState::WindowOpen || s == ReadoutState::Close; }

    // Entry actions.
    void findPort();
    void notFound();
    void readSerial();
    void noSerial();
    void readClock();
    void readVersion();
    void readOffset();
    void listHeaders();
    void listOldScale();
    void decision();
    void lineFault();
    void searchPorts();
    void searchNext();
    void beginStoring(const QList<HeaderRow>& rows, bool store);
    void startDownload(const HeaderRow& row);

    // What came, and what did not.
    void onAnswer(const ScaleAnswer& a);
    void onLost();
    void onTimeout();
    void handleAnswer(const ScaleAnswer& a);
    void handleLost();
    void handleTimeout();
    void failWith(const FlokaError& e);
    void onListTelegram(const ScaleAnswer& a);
    void onBlock(const ScaleAnswer& a);
    void listFinished();
    void seriesDownloaded();
    void seriesMismatch();
    void nextSeries();
    // `downloading`: the state the download ran in (a message may have come in between).
    void downloadFailed(const QString& why, ReadoutState downloading);
    void requestBlock();
    void storingFinished();

    // Sends a command and waits up to timeoutMs for the answer of kind `awaits`.
    void request(const QByteArray& command, ScaleAnswer::Kind awaits, int timeoutMs);
    void requestList(qint64 sinceUnix);
    // Runs action once the line is quiet (no telegram half received, nothing for quietMs), at
    // the latest after maxMs: late bytes of an earlier answer are taken before the next request.
    void afterQuiet(int quietMs, int maxMs, std::function<void()> action);
    void stopWaiting();
    // Waits in `waiting` for the answer to a question of this kind; no time-out runs meanwhile.
    void ask(ReadoutState waiting, ScaleQuestion q);
    void ask(ReadoutState waiting, ScaleQuestion::Kind kind);
    // Shows a message and waits in Telling until it is acknowledged; then runs `then`.
    void tell(const ScaleQuestion& message, std::function<void()> then);
    void tell(const QString& message, Dialogs::MessageKind type, std::function<void()> then);
    void takeAnswer(int result, const QString& text);
    // The answers, by the state that waited for them.
    void notFoundAnswered(bool retry);
    void clockAnswered(bool set);
    void keepBothAnswered(bool keep);
    void decideStoring();
    void newScaleAnswered(int result);
    void startDateAnswered(bool given, const QString& value);
    void askStartDate();
    // Numbers after the highest stored one that the scale should have listed and did not.
    QList<qint64> numberGaps();

    // Opens the port; false when it cannot be used. A connection still being made is neither
    // ready nor failed: portOpened() continues the step.
    bool opencomport(const PortAddress& a, const QString& s);
    void onPortOpened(const ScaleLink::PortAttempt& a);
    void portFailed(const ScaleLink::PortAttempt& a, const QString& s);
    void findPortFailed();
    void searchBluetooth();
    void fillPorts();
    qint64 listSince(qint64 since);
    void forgetVanishedPending(qint64 since);
    // Stores a downloaded series; false with `problem` set when the database would not take it.
    bool storeSeries(const SeriesDownload& d, QString& problem);
    QString endNotes() const;
    QString tr(const QString& s) const;
    void log(const QString& s);

    AppContext& m_dm;
    Dialogs& m_dialogs;
    ScaleLink& m_link;
    std::unique_ptr<ReadoutQuestions> m_boxes; // the questions as message boxes
    QueuedAnswers m_answers;
    bool m_answeredOutside = false;
    ScaleQuestion m_question;
    std::function<void()> m_afterTell;
    Options m_options;
    // What this run does beyond its options: the debug tool "store all missing" lists every
    // series and stores those the database lacks.
    struct Run
    {
        bool rescan = false;
        bool storeAfterList = false;
    } m_run;

    ReadoutState m_state = ReadoutState::Idle;
    Outcome m_outcome = Outcome::None;
    QTimer m_entryTimer;
    QTimer m_timeout;
    QTimer m_quietTimer;
    QElapsedTimer m_quietSince;
    int m_quietMs = 0;
    int m_quietMax = 0;
    std::function<void()> m_afterQuiet;
    std::optional<ScaleAnswer::Kind> m_awaiting;

    QString m_configuredPort;
    QString m_portProblem;
    QStringList m_triedPorts;
    QList<PortAddress> m_searchPorts;
    BluetoothDevices m_bluetooth;
    bool m_bluetoothDone = false; // this search's Bluetooth devices are in m_searchPorts
    bool m_bluetoothSaid = false; // the missing adapter was logged in this session
    bool m_waitingForBluetooth = false; // the search is at its list's end until they are known
    int m_searchIndex = -1;
    bool m_searched = false; // every port was searched in this session
    QString m_version;
    qint64 m_offset = 0;
    bool m_offsetKnown = false;
    qint64 m_clockTz = 0; // the time zone the clock is set with
    int m_showRow = -1;   // ShowSeries: the listed row looked at
    std::optional<int> m_scaleTz;
    QDateTime m_lastStoredDate;
    qint64 m_twoWeekStart = 0;
    int m_dateAttempts = 0;
    QString m_dateText;
    ReadoutQuestions::LineFault m_lineFault = ReadoutQuestions::LineFault::DamagedList;
    QString m_lineFaultDetail; // what did not arrive whole, for the log

    HeaderListReceiver m_list;
    QList<qint64> m_listRequests; // further requests whose list replaces this one
    qint64 m_lastSince = 0;
    bool m_listAsked = false; // a list was asked for in this session
    QList<HeaderRow> m_listed;
    bool m_listComplete = false;
    QList<qint64> m_otherStarts;
    QList<HeaderRow> m_otherRows;  // their rows, should the farmer keep both
    bool m_gapAsked = false;       // the whole list was asked for because of a gap in the numbers

    QList<HeaderRow> m_toStore;
    int m_storeIndex = 0;
    bool m_storeDownloads = true;
    ReadoutState m_storeEnd = ReadoutState::Close;
    SeriesDownload m_download;
    int m_storedSeries = 0;
    QList<qint64> m_failedIds; // downloaded whole, but the database would not take them
    QList<qint64> m_unstored;  // set out to store in this session and not stored (yet)
    QList<qint64> m_shortIds;  // read, but not with the listed count: not stored, still pending
    int m_seriesAttempts = 0;  // downloads of the current series
    int m_blockResends = 0;    // requests of the current block after its answer did not come

    HeaderListModel m_headerView;
    WeighingListModel m_weighingView;
};
