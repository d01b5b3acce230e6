/*
 * Reads and writes the Web section of the settings, lists the PC's reachable addresses, and picks
 * the private one to listen on when none is set. It also makes and stores the access code, builds
 * the link with that code, and parses an "address:port" text. The address list is used both by
 * listenAddress() and by the service's check that a configured address belongs to this PC.
 */
#include "core/web/websettings.h"

#include "core/app/datadir.h"
#include "core/app/settings.h"

#include <QNetworkInterface>
#include <QRandomGenerator>
#include <QUrl>

WebSettings WebSettings::load()
{
    const Settings s;
    WebSettings w;
    // Only "1" switches the pages on; a missing or any other value leaves them off.
    w.enabled = s.value(Keys::WebEnabled) == QLatin1String("1");
    const QString a = s.value(Keys::WebAddress).trimmed();
    // A text that does not parse gives a null address, which listenAddress() treats as unset.
    if (!a.isEmpty()) w.address = QHostAddress(a);
    bool ok = false;
    const uint p = s.value(Keys::WebPort).toUInt(&ok);
    // 0 takes a free port, for trying it out and for tests.
    if (ok && p <= 65535) w.port = quint16(p);
    w.token = DataDir::readSecret(tokenFile());
    return w;
}

void WebSettings::save() const
{
    const Settings s;
    s.setValue(Keys::WebEnabled, enabled ? QStringLiteral("1") : QStringLiteral("0"));
    s.setValue(Keys::WebAddress, address.isNull() ? QString() : address.toString());
    s.setValue(Keys::WebPort, QString::number(port));
}

QList<QHostAddress> WebSettings::ownAddresses()
{
    QList<QHostAddress> out;
    QList<QHostAddress> loopback;
    for (const QNetworkInterface& i : QNetworkInterface::allInterfaces()) {
        if (!i.flags().testFlag(QNetworkInterface::IsUp)) continue;
        for (const QNetworkAddressEntry& e : i.addressEntries()) {
            QHostAddress a = e.ip();
            if (a.isNull() || a == QHostAddress::AnyIPv4 || a == QHostAddress::AnyIPv6) continue;
            // A link-local IPv6 address needs its interface to be reached; phones type none.
            if (a.protocol() == QAbstractSocket::IPv6Protocol && a.isLinkLocal()) continue;
            // Kept without its interface, so it compares equal to an address typed without one.
            a.setScopeId(QString());
            (a.isLoopback() ? loopback : out) << a;
        }
    }
    // The addresses a phone can reach come first; IPv4 before IPv6, as people type them.
    std::stable_sort(out.begin(), out.end(), [](const QHostAddress& x, const QHostAddress& y) {
        // True only for IPv4 before non-IPv4, so the stable sort keeps the interfaces' order
        // within each family; loopback addresses follow all others.
        return x.protocol() == QAbstractSocket::IPv4Protocol && y.protocol() != QAbstractSocket::IPv4Protocol;
    });
    return out + loopback;
}

bool WebSettings::isPrivate(const QHostAddress& a)
{
    return a.isInSubnet(QHostAddress(QStringLiteral("10.0.0.0")), 8) ||
           a.isInSubnet(QHostAddress(QStringLiteral("172.16.0.0")), 12) ||
           a.isInSubnet(QHostAddress(QStringLiteral("192.168.0.0")), 16) ||
           a.isInSubnet(QHostAddress(QStringLiteral("fc00::")), 7);
}

QHostAddress WebSettings::firstPrivate(const QList<QHostAddress>& addresses)
{
    for (const QHostAddress& a : addresses)
        if (isPrivate(a)) return a;
    return {};
}

QHostAddress WebSettings::listenAddress() const
{
    return address.isNull() ? firstPrivate(ownAddresses()) : address;
}

QString WebSettings::newToken()
{
    // 32 random bytes give 43 base64url characters without padding, filled as 8 32-bit words.
    QByteArray bytes(32, Qt::Uninitialized);
    QRandomGenerator::system()->fillRange(reinterpret_cast<quint32*>(bytes.data()), bytes.size() / 4);
    return QString::fromLatin1(bytes.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
}

QString WebSettings::tokenFile()
{
    return DataDir::file(QStringLiteral("web.token"));
}

QString WebSettings::ensureToken()
{
    const QString t = DataDir::readSecret(tokenFile());
    // A missing, empty or shorter stored code is replaced by a new one.
    return t.size() >= 32 ? t : renewToken();
}

QString WebSettings::renewToken()
{
    const QString t = newToken();
    // Not stored (a folder that cannot be written): the code holds while the program runs, and
    // the next start makes another.
    DataDir::writeSecret(tokenFile(), t.toLatin1());
    return t;
}

QString WebSettings::link(const QHostAddress& address, quint16 port, const QString& token)
{
    QUrl u;
    u.setScheme(QStringLiteral("http"));
    // An IPv6 address is put in brackets by QUrl in the link.
    u.setHost(address.toString());
    u.setPort(port);
    u.setPath(QStringLiteral("/"));
    u.setQuery(QStringLiteral("token=") + token);
    return u.toString(QUrl::FullyEncoded);
}

bool parseListen(const QString& text, QHostAddress& address, quint16& port)
{
    const QString t = text.trimmed();
    QString host = t;
    QString portText;
    if (t.startsWith(QLatin1Char('['))) {
        const int close = int(t.indexOf(QLatin1Char(']')));
        if (close < 0) return false;
        host = t.mid(1, close - 1);
        const QString rest = t.mid(close + 1);
        if (!rest.isEmpty()) {
            if (!rest.startsWith(QLatin1Char(':'))) return false;
            portText = rest.mid(1);
        }
    } else if (t.count(QLatin1Char(':')) == 1) {
        host = t.section(QLatin1Char(':'), 0, 0);
        portText = t.section(QLatin1Char(':'), 1);
    }
    const QHostAddress a(host);
    // An empty host, as from "[]" or ":80", does not parse and fails here.
    if (a.isNull()) return false;
    if (!portText.isEmpty()) {
        bool ok = false;
        const uint p = portText.toUInt(&ok);
        if (!ok || p > 65535) return false;
        port = quint16(p);
    }
    address = a;
    return true;
}
