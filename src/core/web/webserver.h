#pragma once

#include "core/web/webaccess.h"

#include <QAbstractHttpServer>
#include <QHostAddress>
#include <QPointer>
#include <QString>
#include <memory>

class GuardedTcpServer;
class SilentDialogs;
class AppContext;
class WebPages;

// The read-only pages served to phones and tablets on the farm's network. Every request needs
// the access code (in the link once, then in a cookie); only GET and HEAD are answered, a
// request with a body or oversized headers is refused before it is read, each client has a
// request rate, and the number of connections is bounded. Each request is logged (address,
// path, status), never with the code. The pages read the database through a read-only
// connection of their own, beside the window's.
class WebServer : public QAbstractHttpServer
{
    Q_OBJECT
public:
    struct Limits
    {
        int maxHeaderBytes = 8192;
        int maxConnections = 32;
        int requestsPerWindow = 240; // per client address
        int windowSeconds = 60;
        int idleMs = 30000; // a connection that sends nothing this long is closed
    };

    explicit WebServer(QObject* parent = nullptr);
    WebServer(const Limits& limits, QObject* parent = nullptr);
    ~WebServer() override;

    // Listens on `address` (one of the PC's own; the any-address is refused) and `port` (0: a
    // free one). False with error() when it cannot.
    bool start(const QHostAddress& address, quint16 port, const QString& token);
    QString error() const { return m_error; }
    QHostAddress address() const { return m_address; }
    quint16 port() const { return m_port; }
    // The link with the access code that opens the pages.
    QString link() const;
    void setToken(const QString& token) { m_token = token.toUtf8(); }

    // The pages in a language (a UiLanguage position), each with its own read-only connection
    // and translator, made on first use.
    WebPages& pages(int language);

Q_SIGNALS:
    // One line per request answered, as it is logged: address, method, path, status.
    void served(const QString& line);

protected:
    bool handleRequest(const QHttpServerRequest& request, QTcpSocket* socket) override;
    void missingHandler(const QHttpServerRequest& request, QTcpSocket* socket) override;

private:
    struct Answer
    {
        int status = 200;
        QByteArray body;
        QByteArray location;
        QByteArray cookie;
    };
    Answer answer(const QHttpServerRequest& request, int language);
    void send(const QHttpServerRequest& request, QTcpSocket* socket, const Answer& a, int language);
    AppContext& anyData();

    Limits m_limits;
    QByteArray m_token;
    QHostAddress m_address;
    quint16 m_port = 0;
    QString m_error;
    RateLimiter m_rate;
    QPointer<GuardedTcpServer> m_tcp;
    std::unique_ptr<SilentDialogs> m_dialogs;
    struct Language
    {
        std::unique_ptr<AppContext> dm;
        std::unique_ptr<WebPages> pages;
    };
    Language m_languages[5];
};
