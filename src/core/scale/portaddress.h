#pragma once

#include <QString>

#include <functional>

// Where a scale or balance is reached: a serial port by COM number ("COM7", or "7" as the
// settings keep it), a serial device by path ("/dev/ttyUSB0"), a network serial server
// ("tcp://HOST:PORT", raw TCP) or a Bluetooth serial port ("bt://AA:BB:CC:DD:EE:FF", optionally
// "/CHANNEL"). Anything else is refused with a reason, so that a typo never opens the wrong line.
class PortAddress
{
public:
    enum class Kind { None, Com, Device, Tcp, Bluetooth };

    PortAddress() = default;
    static PortAddress com(int number);
    static PortAddress tcp(const QString& host, quint16 port);
    using Translate = std::function<QString(const QString&)>;
    // Why text is no address goes to why, in the language tr gives (German without one).
    static PortAddress parse(const QString& text, QString* why = nullptr, const Translate& tr = {});

    Kind kind() const { return m_kind; }
    bool isValid() const { return m_kind != Kind::None; }
    bool isSerial() const { return m_kind == Kind::Com || m_kind == Kind::Device; }
    bool isNetwork() const { return m_kind == Kind::Tcp || m_kind == Kind::Bluetooth; }

    int comNumber() const { return m_number; }    // Com
    QString devicePath() const { return m_host; } // Device
    QString host() const { return m_host; }       // Tcp; the device address for Bluetooth
    quint16 tcpPort() const { return quint16(m_number); }
    // The RFCOMM channel; 0: the one the device offers for the serial port service.
    int channel() const { return m_number; }

    // The canonical text: "COM7", "/dev/ttyUSB0", "tcp://host:4001", "bt://AA:..:FF/1".
    QString toString() const;
    // What settings.ini keeps: a COM port as its number (as before), everything else as text.
    QString settingText() const;
    // For lists shown to people: "COM33 (ttyUSB0)", the rest as toString().
    QString displayName() const;

    bool operator==(const PortAddress& o) const
    {
        return m_kind == o.m_kind && m_number == o.m_number && m_host == o.m_host;
    }
    bool operator!=(const PortAddress& o) const { return !(*this == o); }

private:
    Kind m_kind = Kind::None;
    int m_number = 0;
    QString m_host;
};
