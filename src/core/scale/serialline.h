#pragma once

#include "core/scale/portaddress.h"
#include "core/scale/scaleport.h"

#include <QObject>
#include <QSerialPort>
#include <QString>

// The line to a scale or balance: a serial port opened by COM number or device path, or a
// network serial server or Bluetooth serial port (setAddress). Reading never blocks: callers
// ask how many bytes wait and read them one at a time, or react to readyRead(). A network or
// Bluetooth line connects in the background: OpenCom() starts it and answers false until it
// is there; opened() or openFailed() tells when.
class SerialLine : public QObject
{
    Q_OBJECT
public:
    // Why the last OpenCom failed, so that the farmer can be told what to do.
    enum class OpenFailure { None, Missing, Busy, NoRights, Refused, TimedOut, NoAdapter, Other };

    explicit SerialLine(QObject* parent = nullptr);
    ~SerialLine() override;

    int Baud() const { return m_baud; }
    int Flags() const { return m_flags; }
    int Port() const { return m_port; }
    QChar Parity() const { return m_parity; }
    int Bit() const { return m_bit; }
    // Setters store the value; an open port keeps its settings until it is closed and reopened.
    void setBaud(int v);
    void setFlags(int v) { m_flags = v; }
    void setPort(int v);
    // Any kind of line; setPort(n) is the address COM<n>.
    void setAddress(const PortAddress& a);
    PortAddress address() const { return m_address; }
    // A network or Bluetooth connection is being made.
    bool connecting() const { return m_net.state() == ScalePort::State::Connecting; }
    void setParity(QChar v);
    void setBit(int v);

    // "n" no parity, "e" even, any other letter ("o" included) mark parity.
    static QSerialPort::Parity parityOf(QChar letter);

    bool OpenCom();
    void CloseCom();
    bool isOpen() const { return m_serial.isOpen() || m_net.isConnected(); }
    // The open line's device, nullptr when closed.
    QIODevice* io();
    ScalePort& net() { return m_net; }

    // Writes the low byte of every character; false when the port is closed or short.
    bool write(const QString& sData);
    bool writeBytes(const QByteArray& bytes);
    // Hands what was written to the driver now instead of at the next event-loop turn.
    void flush();
    // Queued input bytes; 0 when closed.
    int GetInCount();
    // One queued byte (0..255); 0 when closed or nothing is queued.
    int ReadChar();
    // Drops every byte that waits, for a reader that wants only what arrives from now on.
    void discardInput();

    // The device the port number opens, and why the last opening failed.
    QString devicePath() const;
    OpenFailure lastFailure() const { return m_failure; }
    QString lastErrorText() const { return m_errorText; }
    // The group whose members may use the device (for "no rights" messages), e.g. "dialout";
    // empty when the device grants its group no access, so that joining it would not help.
    QString deviceGroup() const;

    QSerialPort& serial() { return m_serial; }

Q_SIGNALS:
    void readyRead();
    // The device went away while open (USB unplugged, pty closed, connection closed).
    void lost();
    // A network or Bluetooth connection that OpenCom() started came about, or did not.
    void opened();
    void openFailed();

private:
    QSerialPort m_serial;
    ScalePort m_net;
    PortAddress m_address = PortAddress::com(1);
    int m_baud = 9600;
    int m_flags = 0;
    int m_port = 1;
    QChar m_parity = QLatin1Char('n');
    int m_bit = 8;
    OpenFailure m_failure = OpenFailure::None;
    QString m_errorText;
};
