/*
 * Opens a raw TCP socket or a Bluetooth RFCOMM socket to a scale and reports the outcome only
 * through signals. connectTo() drops any earlier socket, sets Connecting and starts a single-shot
 * timer; connectTcp() or connectBluetooth() then create the socket, wire its signals and start it.
 * Every failed attempt ends in fail(), which records the reason and text, closes the port and
 * emits failed(). A connection that breaks after it came about ends in onDisconnected(), which
 * emits lost(). m_state guards each delayed callback, so a late timeout or queued lambda does
 * nothing once the port has connected or closed.
 */
#include "core/scale/scaleport.h"

#include "core/scale/bluetoothdevices.h"

#include <QBluetoothAddress>
#include <QBluetoothSocket>
#include <QBluetoothUuid>
#include <QTcpSocket>

ScalePort::ScalePort(QObject* parent) : QObject(parent)
{
    m_connectTimer.setSingleShot(true);
    // The state check keeps a timeout from failing a port that has connected or been closed in the
    // meantime.
    connect(&m_connectTimer, &QTimer::timeout, this, [this] {
        if (m_state == State::Connecting)
            fail(Failure::TimedOut, QStringLiteral("keine Verbindung nach %1 ms").arg(m_connectMs));
    });
}

ScalePort::~ScalePort()
{
    close();
}

void ScalePort::close()
{
    m_connectTimer.stop();
    m_state = State::Closed;
    // The device is disconnected from this object before it is closed, so its own disconnected or
    // error signals cannot re-enter onDisconnected(). deleteLater() is used because close() can
    // run inside one of that socket's signal handlers, via fail() or onDisconnected().
    if (QIODevice* d = m_device) {
        m_device = nullptr;
        disconnect(d, nullptr, this, nullptr);
        d->close();
        d->deleteLater();
    }
}

void ScalePort::fail(Failure f, const QString& text)
{
    // Failure and text are stored before close(), which leaves them alone, so a slot for failed()
    // can read failure() and errorText().
    m_failure = f;
    m_errorText = text;
    close();
    Q_EMIT failed();
}

void ScalePort::onDisconnected()
{
    // Only a connected port reports lost(); a drop while still connecting is left to errorOccurred
    // or the connect timer.
    if (m_state == State::Connected) {
        // The device's error text must be read before close() clears m_device; an empty text
        // becomes the generic message.
        const QString why = m_device ? m_device->errorString() : QString();
        close();
        m_errorText = why.isEmpty() ? QStringLiteral("Verbindung beendet") : why;
        Q_EMIT lost(m_errorText);
    }
}

void ScalePort::connectTo(const PortAddress& address)
{
    // Closing first means a second connectTo() discards the previous socket and its connections
    // before the new one starts.
    close();
    m_address = address;
    m_failure = Failure::None;
    m_errorText.clear();
    m_state = State::Connecting;
    m_connectTimer.start(m_connectMs);
    if (address.kind() == PortAddress::Kind::Tcp) {
        connectTcp();
    } else if (address.kind() == PortAddress::Kind::Bluetooth) {
        connectBluetooth();
    } else {
        // Reported from the event loop like every other outcome.
        QTimer::singleShot(0, this, [this] {
            if (m_state == State::Connecting)
                fail(Failure::Other, QStringLiteral("keine Netzwerk- oder Bluetooth-Adresse"));
        });
    }
}

void ScalePort::connectTcp()
{
    auto* s = new QTcpSocket(this);
    m_device = s;
    connect(s, &QTcpSocket::connected, this, [this, s] {
        m_connectTimer.stop();
        // Telegrams are short: each one should leave at once, not wait for the next.
        s->setSocketOption(QAbstractSocket::LowDelayOption, 1);
        m_state = State::Connected;
        Q_EMIT connected();
    });
    connect(s, &QTcpSocket::readyRead, this, &ScalePort::readyRead);
    connect(s, &QTcpSocket::disconnected, this, &ScalePort::onDisconnected);
    // While connecting, the socket error picks the Failure kind. Once connected, a remote close is
    // skipped here, because the socket's disconnected signal already reports it.
    connect(s, &QTcpSocket::errorOccurred, this, [this, s](QAbstractSocket::SocketError e) {
        if (m_state == State::Connecting) {
            const Failure f = e == QAbstractSocket::ConnectionRefusedError ? Failure::Refused
                              : e == QAbstractSocket::HostNotFoundError    ? Failure::NotFound
                              : e == QAbstractSocket::SocketTimeoutError   ? Failure::TimedOut
                                                                           : Failure::Other;
            fail(f, s->errorString());
        } else if (m_state == State::Connected && e != QAbstractSocket::RemoteHostClosedError) {
            onDisconnected();
        }
    });
    s->connectToHost(m_address.host(), m_address.tcpPort());
}

void ScalePort::connectBluetooth()
{
    QString why;
    // adapterAvailable() fills why with the reason the adapter cannot be used, and that reason
    // becomes the error text.
    if (!BluetoothDevices::adapterAvailable(&why)) {
        // Nothing to wait for: said at once, from the event loop.
        QTimer::singleShot(0, this, [this, why] {
            if (m_state == State::Connecting) fail(Failure::NoAdapter, why);
        });
        return;
    }
    auto* s = new QBluetoothSocket(QBluetoothServiceInfo::RfcommProtocol, this);
    m_device = s;
    connect(s, &QBluetoothSocket::connected, this, [this] {
        m_connectTimer.stop();
        m_state = State::Connected;
        Q_EMIT connected();
    });
    connect(s, &QBluetoothSocket::readyRead, this, &ScalePort::readyRead);
    connect(s, &QBluetoothSocket::disconnected, this, &ScalePort::onDisconnected);
    connect(s, &QBluetoothSocket::errorOccurred, this, [this, s](QBluetoothSocket::SocketError e) {
        if (m_state == State::Connecting) {
            const Failure f = e == QBluetoothSocket::SocketError::HostNotFoundError      ? Failure::NotFound
                              : e == QBluetoothSocket::SocketError::ServiceNotFoundError ? Failure::NotFound
                                                                                         : Failure::Other;
            fail(f, s->errorString());
        } else if (m_state == State::Connected) {
            onDisconnected();
        }
    });
    // A positive channel connects to that RFCOMM channel directly.
    const QBluetoothAddress addr(m_address.host());
    // Without a channel the device's serial port service is looked up first.
    if (m_address.channel() > 0)
        s->connectToService(addr, quint16(m_address.channel()));
    else
        s->connectToService(addr, QBluetoothUuid(QBluetoothUuid::ServiceClassUuid::SerialPort));
}
