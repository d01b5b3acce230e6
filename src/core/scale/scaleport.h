#pragma once

#include "core/scale/portaddress.h"

#include <QObject>
#include <QPointer>
#include <QTimer>

class QIODevice;

// The socket behind a network serial server (raw TCP) or a Bluetooth serial port (RFCOMM).
// Connecting is asynchronous: connectTo() returns at once, and connected() or failed() follows
// from the event loop, failed() at the latest after the connect time-out. The line's bit
// settings mean nothing here: the far end keeps its own.
class ScalePort : public QObject
{
    Q_OBJECT
public:
    enum class State { Closed, Connecting, Connected };
    // Why a connection did not come about, in the words the farmer's message picks.
    enum class Failure { None, Refused, NotFound, TimedOut, NoAdapter, Other };

    explicit ScalePort(QObject* parent = nullptr);
    ~ScalePort() override;

    // How long a connection may take before it counts as failed.
    static constexpr int kConnectMs = 5000;
    void setConnectTimeout(int ms) { m_connectMs = ms; }

    // Starts connecting to a Tcp or Bluetooth address; anything else fails at once (queued).
    void connectTo(const PortAddress& address);
    void close();

    State state() const { return m_state; }
    bool isConnected() const { return m_state == State::Connected; }
    PortAddress address() const { return m_address; }
    QIODevice* device() const { return m_device; }
    Failure failure() const { return m_failure; }
    QString errorText() const { return m_errorText; }

Q_SIGNALS:
    void connected();
    void failed();
    void readyRead();
    // The far end closed the connection or it broke while connected.
    void lost(const QString& why);

private:
    void fail(Failure f, const QString& text);
    void onDisconnected();
    void connectTcp();
    void connectBluetooth();

    PortAddress m_address;
    QPointer<QIODevice> m_device;
    QTimer m_connectTimer;
    int m_connectMs = kConnectMs;
    State m_state = State::Closed;
    Failure m_failure = Failure::None;
    QString m_errorText;
};
