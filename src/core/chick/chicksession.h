#pragma once

#include "core/chick/balanceline.h"
#include "core/chick/chickmode.h"
#include "core/chick/chickseries.h"
#include "core/chick/stabilityring.h"
#include "core/scale/serialline.h"

#include <QLocale>
#include <QObject>
#include <QTimer>
#include <vector>

class Beeper;
class Dialogs;
class AppContext;

// The steps of the weighing procedure.
enum class ChickState : int {
    Start = 0,           // resets the countdown and the animal count
    CheckTare = 1,       // waits for a stable empty pan
    PlaceAnimals = 2,    // waits for the fields and for a stable load
    Weighing = 3,        // records when placing or removing chicks
    Recorded = 4,        // an animal was recorded: waits before the next one may count
    SeriesStored = 5,    // the series was stored: waits for a stable empty pan
    SeriesComplete = 10, // removal has its animals: waits for the load to settle, then stores
    Halted = 11,         // no step handles it: the window is closed or the session is full
};

// The live chick weighing: reads the balance's lines every 100 ms, decides stability, guides
// through the procedure with status texts and tones, records single animals and stores each
// finished series as a test series of the scale "Dari440".
class ChickSession : public QObject
{
    Q_OBJECT
public:
    static constexpr int kTickMs = 100;
    static constexpr int kWatchdog = 50;    // ticks without a character until "not found"
    static constexpr int kMaxSeries = 1000; // series numbers of one session: 1 to 1000
    static constexpr int kBacklog = 2000;   // more waiting bytes than this are stale
    // Every weight the window shows has this many decimals: the balance reads to 0.01 g.
    static constexpr int kWeightDecimals = 2;

    ChickSession(AppContext& dm, Dialogs& dialogs, Beeper& beeper, QObject* parent = nullptr);
    ~ChickSession() override;

    // The window was opened: settings read, language selected, series listed, port set, timer on.
    void FormActivate();
    // The window was closed: port closed, timer off, no step runs until the next activation.
    void windowClosed();

    // --- the procedure; public for the window's buttons and for tests ---
    void tick();
    void evaluateLine(const QByteArray& kept);
    bool isStable(double& ge) { return m_ring.isStable(ge); }
    void evaluateWeight(double weight, bool stabil);
    bool fieldsValid() const;
    void readFields();
    void showStandardLines();
    void followProcedure(double gewicht);
    void weighInMode(double weight, ChickMode modus);
    // Ends the current series; false when it could not be stored (its weighings are kept).
    bool endSeries();
    bool storeSeries();
    // Weighings recorded in the current series and not stored yet: closing would lose them.
    bool hasUnstoredWeighings() const;
    // Drops the current series on the user's word; its weights still go to the event log.
    void discardSeries();
    // The mode after `current`, stored in the settings and announced.
    ChickMode nextMode(ChickMode current);
    bool sendTare();
    QString timeZoneMessage() const;
    // The debug generator: stores `count` series from the store with random averages.
    void generateTestData(int count);

    // --- the window's fields ---
    void setTareText(const QString& t) { m_tareText = t; }
    void setHouseText(const QString& t) { m_houseText = t; }

    // --- what the configuration window uses ---
    SerialLine& balancePort() { return m_port; }
    int watchdog() const { return m_watchdog; }
    void setWatchdog(int ticks) { m_watchdog = ticks; }
    bool dataReceived() const { return m_dataReceived; }
    // Closes and opens the port: only what the balance sends from now on counts.
    void reopenPort();
    int stabilityConstant() const { return m_konst; }
    // New constant and port; the ring starts anew at the next accepted line when asked.
    void applyConfiguration(int konst, int port, bool restartStability);
    void applyConfiguration(int konst, const PortAddress& port, bool restartStability);

    // --- state, for the window and tests ---
    ChickState state() const { return m_state; }
    ChickMode mode() const { return m_mode; }
    int seriesNumber() const { return m_seriesNumber; }
    // The number the last stored series carries in the database (0: none stored yet).
    int lastStoredNumber() const { return m_lastStored; }
    bool sessionFull() const { return m_sessionFull; }
    void setSeriesNumber(int n);
    int animalCount() const { return m_count; }
    const ChickSlot& currentSlot() const { return m_slots[std::size_t(m_seriesNumber)]; }
    bool timerActive() const { return m_timer.isActive(); }
    QString status() const { return m_status; }
    // Grams as the window's language writes numbers.
    QString weightText(double grams, int decimals) const;
    // "41,62 g" with the unit as the user's language writes it.
    QString gramsText(double grams) const;
    // The locale of the window's language, for numbers and dates.
    QLocale uiLocale() const;

Q_SIGNALS:
    void statusChanged(const QString& text);
    void liveWeight(const QString& text);
    void stateShown(ChickState state);
    void brutto(const QString& text);
    void results(const QString& average, const QString& net);
    void logLine(const QString& line);
    void modeChanged(ChickMode mode);
    void versionLine(const QString& text);
    // The series list must be read again (and the window translated).
    void seriesListChanged();

private:
    void setState(ChickState s);
    void setStatus(const QString& text);
    void beep(int hz, int ms);
    void markStart(bool setSlotStart);
    void record(double weight);
    void seriesFull();
    QString sessionFullText() const;
    void checkWatchdogs();
    // The port is there: a listed COM port, an existing device, a connected server.
    bool portListed() const;
    void readPort(int waiting);
    ChickSlot& slot() { return m_slots[std::size_t(m_seriesNumber)]; }
    QString tr(const QString& german) const;

    AppContext& m_dm;
    Dialogs& m_dialogs;
    Beeper& m_beeper;
    SerialLine m_port;
    QTimer m_timer;
    StabilityRing m_ring;
    // The balance's kind of line; none when the settings name a kind the program does not know.
    const BalanceLine::Format* m_format = BalanceLine::formatNamed(QStringLiteral("ds8"));
    std::vector<ChickSlot> m_slots;

    ChickState m_state = ChickState::Start;
    ChickMode m_mode = ChickMode::Removal;
    int m_konst = 10;
    int m_countdown = 0;
    int m_watchdog = kWatchdog;
    double m_reference = 0;
    double m_tolerance = 5.0;
    double m_maxAnimal = 60.0;
    double m_tare = 0;
    int m_count = 0;
    int m_seriesNumber = 1;
    int m_lastStored = 0;
    int m_langPos = 1;
    bool m_stable = false;
    bool m_started = false;
    bool m_promptBeeped = false;
    bool m_startSet = false;
    bool m_removalSeen = false;
    bool m_placedBeep = false;
    bool m_dataReceived = false;
    bool m_restartRequested = false;
    bool m_active = false;
    bool m_sessionFull = false; // the last series number was stored: nothing more is stored
    QByteArray m_line;
    QString m_tareText;
    QString m_houseText;
    QString m_status;
};
