#pragma once

#include "scalescenario.h"
#include "tcpline.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <atomic>
#include <functional>
#include <mutex>
#include <thread>

// A weighing scale on a pseudo-terminal. The program opens the pty's other end as COM<n>
// through an entry in the data folder's ports/. Answers leave at the pace of the baud rate
// (10 bits per byte), so the program meets real line timing. Runs on a thread of its own.
class ScaleSimulator
{
public:
    explicit ScaleSimulator(ScaleScenario scenario);
    ~ScaleSimulator();
    ScaleSimulator(const ScaleSimulator&) = delete;
    ScaleSimulator& operator=(const ScaleSimulator&) = delete;

    // Opens the pty, registers it as COM<comNumber> in dataDir/ports/ and starts answering.
    bool start(const QString& dataDir, int comNumber, QString* error = nullptr);
    // Serves the line on a TCP port of the loopback interface instead, as a network serial
    // server does (port 0: a free one, see tcpPort()). A vanishing scale closes the connection
    // and the port.
    bool startTcp(quint16 port, QString* error = nullptr);
    quint16 tcpPort() const { return m_tcp.port(); }
    // Stops, removes the ports/ entry and closes the pty.
    void stop();
    bool running() const { return m_running; }

    void setBaud(int baud) { m_baud = baud; }
    // Faults may be changed while running.
    void setFaults(const SimFaults& f);

    QString devicePath() const { return m_slaveName; }
    QString portEntry() const { return m_entry; }
    quint64 bytesSent() const { return m_sent; }
    quint64 bytesReceived() const { return m_received; }
    int blocksSent() const { return m_blocks; }
    // Payloads of the commands received so far.
    QList<QByteArray> commands() const;
    // True once the simulated USB unplug happened.
    bool vanished() const { return m_vanished; }

    // What the PC can change: serial number, time zone, parameters (the 25 bytes of a "P"
    // answer), and the scale's clock now (UNIX seconds).
    QString serial() const;
    int timeZone() const;
    QByteArray params() const;
    qint64 clock() const;
    // The scenario as it stands now, with the changes the PC made.
    ScaleScenario scenario() const;
    // Called on the simulator's thread with a line for the person watching whenever the PC
    // changed the scale's state. Set before start().
    void onChange(std::function<void(const QString&)> f) { m_onChange = std::move(f); }

private:
    void begin();
    void loop();
    ssize_t put(const char* data, size_t size);
    void handle(const QByteArray& cmd, double arrival);
    void answer(const QByteArray& payload, double notBefore);
    // The header list of the series that started at or after since.
    void sendList(qint64 since, double arrival);
    void writePaced(const QByteArray& bytes, double notBefore);
    void vanish();
    void changed(const QString& what);
    qint64 clockNow() const;
    double now() const;

    ScaleScenario m_sc;
    QByteArray m_memory;
    QList<Telegram::HeaderRecord> m_headers;
    std::atomic<int> m_baud{115200};
    int m_master = -1; // the pty's master side, or the TCP client while one is connected
    bool m_isTcp = false;
    TcpLine m_tcp;
    int m_slave = -1;
    QString m_slaveName;
    QString m_entry;
    std::thread m_thread;
    std::atomic<bool> m_stop{false};
    std::atomic<bool> m_running{false};
    std::atomic<bool> m_vanished{false};
    std::atomic<quint64> m_sent{0};
    std::atomic<quint64> m_received{0};
    std::atomic<int> m_blocks{0};
    int m_answers = 0;
    bool m_hung = false;        // hanging after hangAfterBlocks, until a serial-number request
    bool m_hangDone = false;    // it hung once
    qint64 m_lastListSince = 0; // of the last list asked for
    double m_lineFree = 0;      // when the scale's transmitter is free again (seconds, monotonic)
    qint64 m_clockBase = 0;     // scale clock at m_clockStart
    double m_clockStart = 0;
    std::function<void(const QString&)> m_onChange;
    mutable std::mutex
        m_mutex; // guards m_faults, m_commands and what the PC can change in m_sc and the clock
    SimFaults m_faults;
    QList<QByteArray> m_commands;
};
