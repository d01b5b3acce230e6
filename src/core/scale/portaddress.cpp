#include "core/scale/portaddress.h"

#include "core/scale/comports.h"

#include <QHostAddress>
#include <QRegularExpression>
#include <QUrl>

namespace {

// Identity translation, used when the caller passes no translator.
QString same(const QString& s)
{
    return s;
}

} // namespace

PortAddress PortAddress::com(int number)
{
    PortAddress a;
    if (number <= 0) return a;
    a.m_kind = Kind::Com;
    a.m_number = number;
    return a;
}

PortAddress PortAddress::tcp(const QString& host, quint16 port)
{
    PortAddress a;
    if (host.isEmpty() || port == 0) return a;
    a.m_kind = Kind::Tcp;
    a.m_host = host;
    a.m_number = port;
    return a;
}

PortAddress PortAddress::parse(const QString& input, QString* why, const Translate& translate)
{
    const Translate tr = translate ? translate : Translate(same);
    auto refuse = [&](const QString& reason, const QString& shown) {
        // A null shown text leaves the reason without an argument, as for empty input.
        if (why) *why = shown.isNull() ? reason : reason.arg(shown);
        return PortAddress();
    };
    const QString text = input.trimmed();
    if (why) why->clear();
    if (text.isEmpty()) return refuse(tr(QStringLiteral("Keine Schnittstelle angegeben.")), QString());

    // "COM12", "com12" and "12" all match. More than four digits falls through to the unknown-port
    // message.
    static const QRegularExpression comRe(QStringLiteral("^(?:COM)?([0-9]{1,4})$"),
                                          QRegularExpression::CaseInsensitiveOption);
    if (const auto m = comRe.match(text); m.hasMatch()) {
        const int n = m.captured(1).toInt();
        if (n <= 0) return refuse(tr(QStringLiteral("Schnittstellennummern beginnen bei 1: %1")), text);
        return com(n);
    }
    // Any absolute path is taken as a device without checking that it exists.
    if (text.startsWith(QLatin1Char('/'))) {
        PortAddress a;
        a.m_kind = Kind::Device;
        a.m_host = text;
        return a;
    }
    const QString lower = text.toLower();
    // lower is used only to test the scheme case-insensitively; the regex runs on the original
    // text.
    if (lower.startsWith(QLatin1String("tcp://"))) {
        // Host names, IPv4 and bracketed IPv6 addresses; nothing after the port.
        static const QRegularExpression tcpRe(
            QStringLiteral("^tcp://(\\[[0-9A-Fa-f:.]+\\]|[A-Za-z0-9][A-Za-z0-9.-]*):([0-9]{1,5})/?$"),
            QRegularExpression::CaseInsensitiveOption);
        const auto m = tcpRe.match(text);
        if (!m.hasMatch())
            return refuse(tr(QStringLiteral("Netzwerkadresse nicht lesbar, erwartet tcp://RECHNER:PORT: %1")),
                          text);
        // The regex allows up to five digits, so this range check is what rejects 0 and 65536 to
        // 99999.
        const int port = m.captured(2).toInt();
        if (port < 1 || port > 65535)
            return refuse(tr(QStringLiteral("Der TCP-Port muss zwischen 1 und 65535 liegen: %1")), text);
        QString host = m.captured(1);
        if (host.startsWith(QLatin1Char('['))) {
            host = host.mid(1, host.size() - 2);
            if (QHostAddress(host).protocol() != QAbstractSocket::IPv6Protocol)
                return refuse(
                    tr(QStringLiteral("Netzwerkadresse nicht lesbar, erwartet tcp://RECHNER:PORT: %1")),
                    text);
        }
        return tcp(host, quint16(port));
    }
    if (lower.startsWith(QLatin1String("bt://"))) {
        static const QRegularExpression btRe(
            QStringLiteral("^bt://((?:[0-9A-Fa-f]{2}:){5}[0-9A-Fa-f]{2})(?:/([0-9]{1,2}))?$"),
            QRegularExpression::CaseInsensitiveOption);
        const auto m = btRe.match(text);
        if (!m.hasMatch())
            return refuse(tr(QStringLiteral("Bluetooth-Adresse nicht lesbar, erwartet "
                                            "bt://AA:BB:CC:DD:EE:FF oder bt://AA:BB:CC:DD:EE:FF/KANAL: %1")),
                          text);
        // Channel 0 stands for "no channel given", which toString then omits.
        const int channel = m.captured(2).isEmpty() ? 0 : m.captured(2).toInt();
        // RFCOMM knows channels 1 to 30.
        if (!m.captured(2).isEmpty() && (channel < 1 || channel > 30))
            return refuse(tr(QStringLiteral("Der Bluetooth-Kanal muss zwischen 1 und 30 liegen: %1")), text);
        PortAddress a;
        a.m_kind = Kind::Bluetooth;
        // Upper case gives one spelling for comparing and printing addresses.
        a.m_host = m.captured(1).toUpper();
        a.m_number = channel;
        return a;
    }
    return refuse(tr(QStringLiteral("Unbekannte Schnittstelle: %1. Möglich sind COM1, /dev/ttyUSB0, "
                                    "tcp://RECHNER:PORT und bt://AA:BB:CC:DD:EE:FF.")),
                  text);
}

QString PortAddress::toString() const
{
    switch (m_kind) {
    case Kind::Com:
        return QStringLiteral("COM") + QString::number(m_number);
    case Kind::Device:
        return m_host;
    case Kind::Tcp:
        return QStringLiteral("tcp://") +
               (m_host.contains(QLatin1Char(':')) ? u'[' + m_host + u']' : m_host) + QLatin1Char(':') +
               QString::number(m_number);
    case Kind::Bluetooth:
        return QStringLiteral("bt://") + m_host +
               (m_number > 0 ? u'/' + QString::number(m_number) : QString());
    case Kind::None:
        break;
    }
    return QString();
}

QString PortAddress::settingText() const
{
    // Example: COM5 is stored as "5"; the other kinds are stored as their full text.
    return m_kind == Kind::Com ? QString::number(m_number) : toString();
}

QString PortAddress::displayName() const
{
    // Example: COM33 shows as "COM33 (ttyUSB0)" when no ports/ entry overrides it.
    return m_kind == Kind::Com ? ComPorts::displayName(toString()) : toString();
}
