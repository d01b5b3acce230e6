#pragma once

#include "balancescript.h"
#include "tcpline.h"

#include <QByteArray>
#include <QString>
#include <atomic>
#include <mutex>
#include <random>
#include <thread>

// A laboratory balance on a pseudo-terminal: about ten lines a second at 9600 baud, each the
// displayed weight with the balance's own stability mark. A new load settles with noise before
// the display is steady. What lies on the pan follows a script; the tare command "t" zeroes
// the display. Runs on a thread of its own.
class BalanceSimulator
{
public:
    enum class Format { Ewj, Ds8 };

    explicit BalanceSimulator(BalanceScript script, Format format = Format::Ds8);
    ~BalanceSimulator();
    BalanceSimulator(const BalanceSimulator&) = delete;
    BalanceSimulator& operator=(const BalanceSimulator&) = delete;

    // Opens the pty, registers it as COM<comNumber> in dataDir/ports/ and starts sending.
    bool start(const QString& dataDir, int comNumber, QString* error = nullptr);
    // Serves the line on a TCP port of the loopback interface instead (port 0: a free one).
    // Lines sent while no one is connected are lost, as on an unplugged cable.
    bool startTcp(quint16 port, QString* error = nullptr);
    quint16 tcpPort() const { return m_tcp.port(); }
    void stop();

    // Appends steps while running (typed by a person, or given by a test).
    void append(const QList<PanStep>& steps);

    // The line the balance sends for a displayed weight.
    static QByteArray line(double grams, bool stable, Format format);

    QString devicePath() const { return m_slaveName; }
    QString portEntry() const { return m_entry; }
    // Every step of the script has been played (a looping script never ends).
    bool finished() const { return m_finished; }
    int linesSent() const { return m_lines; }
    int taresReceived() const { return m_tares; }
    // What lies on the pan now, in grams.
    double load() const { return m_loadNow; }

private:
    void loop();
    void advance(double now);
    double display(double now, bool* stable);
    void send(const QByteArray& bytes);
    double now() const;

    Format m_format;
    int m_master = -1; // the pty's master side, or the TCP client while one is connected
    bool m_isTcp = false;
    TcpLine m_tcp;
    int m_slave = -1;
    QString m_slaveName;
    QString m_entry;
    std::thread m_thread;
    std::atomic<bool> m_stop{false};
    std::atomic<bool> m_finished{false};
    std::atomic<int> m_lines{0};
    std::atomic<int> m_tares{0};
    std::atomic<double> m_loadNow{0};

    mutable std::mutex m_mutex; // guards m_steps
    QList<PanStep> m_steps;
    int m_next = 0;       // the next step to play
    double m_stepEnd = 0; // when the current step's keeping time is over
    double m_load = 0;    // grams on the pan
    double m_offset = 0;  // the tare
    double m_from = 0;    // the display when the load last changed
    double m_shown = 0;   // the last displayed weight
    double m_changedAt = -1e9;
    double m_settle = 0.6;
    double m_noise = 0.01;
    std::mt19937 m_rng{20261213};
};
