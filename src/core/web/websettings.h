#pragma once

#include <QHostAddress>
#include <QList>
#include <QString>

// Where the pages for the phone are served and the access code every request must carry, as
// settings.ini keeps them (section Web).
struct WebSettings
{
    bool enabled = false;
    QHostAddress address; // null: the PC's first private-network address
    quint16 port = 8087;
    QString token;

    static WebSettings load();
    // Writes enabled, address (empty for a null one) and port; the token has its own calls.
    void save() const;

    // The addresses of this PC a server may listen on: its own IPv4 and IPv6 addresses of
    // interfaces that are up, loopback included, never the any-address.
    static QList<QHostAddress> ownAddresses();
    // The first address in a private network (10/8, 172.16/12, 192.168/16, fc00::/7) among
    // `addresses`; null when there is none.
    static QHostAddress firstPrivate(const QList<QHostAddress>& addresses);
    static bool isPrivate(const QHostAddress& a);
    // The address to listen on: the configured one, else the first private one.
    QHostAddress listenAddress() const;

    // A fresh access code: 32 bytes of the system's random source, base64url without padding.
    static QString newToken();
    // The access code lives in a file of the data folder that only its owner may read.
    static QString tokenFile();
    // The stored code, made and stored on first use.
    static QString ensureToken();
    // Replaces the stored code: links and cookies with the old one stop working.
    static QString renewToken();

    // http://ADDRESS:PORT/?token=CODE (IPv6 addresses in brackets).
    static QString link(const QHostAddress& address, quint16 port, const QString& token);
};

// Reads "ADDR:PORT", "[V6]:PORT" or "ADDR"; false when it is none of these.
bool parseListen(const QString& text, QHostAddress& address, quint16& port);
