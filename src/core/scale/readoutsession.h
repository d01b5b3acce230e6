#pragma once

#include <QDateTime>
#include <QList>
#include <QObject>
#include <QStringList>

#include <memory>

class Tdm;
class Dialogs;
class ScaleLink;
class ReadoutQuestions;

// The steps of a readout. Each keeps its fixed number, so that a step named in a support call
// or a test is the same step in every version. WindowOpen and Close end the session.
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
    WindowOpen = 31, // the session is over, the window stays open for the debug tools
    Close = 99,      // the session is over, the window closes
};

// One readout of a scale: find and open the port, read serial number, clock, version and
// number offset, list the series the database lacks, ask what to store, download and store
// them. The window and floka-cli both drive it; it asks its questions through ReadoutQuestions,
// shows its news through Dialogs and reports through signals.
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
        Interrupted,
        Cancelled,
        Failed,
        Debug,
        Parameter
    };

    ReadoutSession(Tdm& dm, Dialogs& dialogs, ScaleLink& link, QObject* parent = nullptr);
    ~ReadoutSession() override;

    // Who answers the session's questions (and the link's); nullptr: message boxes through the
    // session's Dialogs. The session does not own it.
    void setQuestions(ReadoutQuestions* questions);

    // Runs the session; returns its end state: WindowOpen or Close.
    ReadoutState run();
    // The window closed: port closed, timer stopped, the old-firmware warning done for this process.
    void sessionClosed();
    // The farmer cancelled while the session runs: every wait ends, nothing more is asked or
    // stored, and run() returns 99 with the outcome Cancelled.
    void cancel();
    bool running() const { return m_running; }

    // --- the steps, public for the window's debug tools and for tests ---
    bool opencomport(const QString& s);
    bool scalesearch();
    void statuszero();
    bool safe_and_getdaten();
    bool safe_and_getdaten_since_date(const QString& s);
    bool Safedaten(int row);
    // The debug bar's recovery: lists every series of the connected scale and stores those the
    // database lacks; true when the list arrived whole and every listed series was stored.
    bool storeAllMissing();
    static void splittstall(quint32 nr, int& farm, int& house);

    // Options.
    bool parameterMode = false;
    // Ask the scale for its whole list instead of the series after the newest stored one, so
    // that series skipped by an earlier readout are listed (and stored) too.
    bool rescan = false;
    QString portOverride; // use this port instead of [General] comport (not written)

    // The warning for old scales appears at the first readout after program start only.
    static bool versionWarning();
    static void setVersionWarning(bool on);

    // State.
    ReadoutState state() const { return m_state; }
    bool closeRequest() const { return m_closeRequest; }
    Outcome outcome() const { return m_outcome; }
    QString configuredPort() const { return m_configuredPort; }
    QDateTime lastStoredDate() const { return m_lastStoredDate; }
    int storedSeries() const { return m_storedSeries; }
    int failedSeries() const { return m_failedSeries; }
    // Why the last port could not be opened, for the farmer; empty when it opened.
    QString portProblem() const { return m_portProblem; }
    // The ports this session has tried so far ("COM33 (ttyUSB0)"), in the order tried.
    QStringList triedPorts() const { return m_triedPorts; }

Q_SIGNALS:
    void statusText(const QString& text);
    void seriesText(const QString& text);
    void versionText(const QString& text, bool debugLabel, bool makeVisible);
    void offsetText(const QString& text);
    void debugLabel(const QString& text);
    void newDataLabel(const QString& text);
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

private:
    // The one place the session changes state.
    void enter(ReadoutState next);
    static bool ends(ReadoutState s) { return s == ReadoutState::WindowOpen || s == ReadoutState::Close; }
    void step();
    void decision();
    // "Ja ab Datum": asks for the date and sets next; false when the entry was no date.
    bool askStartDate(ReadoutState& next);
    bool headerfound();
    bool headerfoundVersion();
    bool storeRows(const QList<int>& rows);
    void afterStoring(bool result);
    void fillPorts();
    QString tr(const QString& s) const;
    void log(const QString& s);

    Tdm& m_dm;
    Dialogs& m_dialogs;
    ScaleLink& m_link;
    std::unique_ptr<ReadoutQuestions> m_boxes; // the questions as message boxes
    ReadoutQuestions* m_questions = nullptr;
    ReadoutState m_state = ReadoutState::FindPort;
    bool m_closeRequest = false;
    Outcome m_outcome = Outcome::None;
    QString m_configuredPort;
    QDateTime m_lastStoredDate;
    qint64 m_twoWeekStart = 0;
    int m_dateAttempts = 0;
    QString m_dateText;
    QString m_portProblem;
    QStringList m_triedPorts;
    int m_storedSeries = 0;
    int m_failedSeries = 0;
    int m_progressK = 0;
    int m_progressN = 0;
    bool m_running = false;
};
