#include "core/web/webserver.h"

#include "core/app/clock.h"
#include "core/app/dialogs.h"
#include "core/app/errors.h"
#include "core/app/settings.h"
#include "core/db/appcontext.h"
#include "core/i18n/translator.h"
#include "core/web/webpages.h"
#include "core/web/websettings.h"

#include <QHttpServerRequest>
#include <QHttpServerResponder>
#include <QRegularExpression>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <QUrlQuery>

#include <algorithm>

// The pages ask nothing: what the data module would show in a box goes to the log.
class SilentDialogs : public Dialogs
{
public:
    int messageBox(const QString&, MessageKind, Buttons buttons, const QStringList&) override
    {
        return buttons.testFlag(CancelButton) ? AnsweredCancel : buttons.testFlag(NoButton) ? AnsweredNo : AnsweredOk;
    }
    bool askText(const QString&, const QString&, QString&, Reference) override { return false; }
    bool askPassword(const QString&, const QString&, QString&, Reference) override { return false; }
    QString openFileName(const QString&, const QString&, const QString&) override { return {}; }
    QString saveFileName(const QString&, const QString&, const QString&) override { return {}; }
    void showError(const QString&) override {}
    void showMessage(const QString&) override {}
};

namespace {

QByteArray statusText(int status)
{
    switch (status) {
    case 200: return "OK";
    case 303: return "See Other";
    case 403: return "Forbidden";
    case 404: return "Not Found";
    case 405: return "Method Not Allowed";
    case 413: return "Payload Too Large";
    case 429: return "Too Many Requests";
    case 431: return "Request Header Fields Too Large";
    case 500: return "Internal Server Error";
    case 503: return "Service Unavailable";
    default: return "Error";
    }
}

// A complete short answer written straight to the socket, for requests refused before the
// HTTP server has seen them.
QByteArray plainAnswer(int status, const QByteArray& extra = {})
{
    const QByteArray body = QByteArray::number(status) + ' ' + statusText(status) + '\n';
    return "HTTP/1.1 " + QByteArray::number(status) + ' ' + statusText(status) +
           "\r\nContent-Type: text/plain; charset=utf-8\r\nContent-Length: " + QByteArray::number(body.size()) +
           "\r\nConnection: close\r\n" + extra + "\r\n" + body;
}

// Looks at what a client sends before the HTTP server reads it: request heads only, each at
// most maxHeaderBytes, GET or HEAD, no body. A request that breaks this is answered here and the
// connection closed, so that the server never buffers it. A connection that stays silent for
// idleMs is closed too.
class ConnectionGuard : public QObject
{
public:
    ConnectionGuard(QTcpSocket* socket, const WebServer::Limits& limits)
        : QObject(socket), m_socket(socket), m_limits(limits)
    {
        // Connected before the server's own reader, so it sees every byte first.
        connect(socket, &QTcpSocket::readyRead, this, &ConnectionGuard::inspect);
        m_idle.setSingleShot(true);
        m_idle.setInterval(limits.idleMs);
        connect(&m_idle, &QTimer::timeout, socket, &QTcpSocket::abort);
        m_idle.start();
    }

private:
    void inspect()
    {
        m_idle.start();
        if (m_refused) {
            m_socket->readAll();
            return;
        }
        m_head += m_socket->peek(m_socket->bytesAvailable());
        for (;;) {
            const qsizetype end = m_head.indexOf("\r\n\r\n");
            if (end < 0) {
                if (m_head.size() > m_limits.maxHeaderBytes) refuse(431);
                return;
            }
            if (end + 4 > m_limits.maxHeaderBytes) return refuse(431);
            const int status = check(m_head.left(end));
            if (status != 0) return refuse(status);
            m_head.remove(0, end + 4);
        }
    }

    // 0 when the head is a request the server may read.
    static int check(const QByteArray& head)
    {
        const QList<QByteArray> lines = head.split('\n');
        const QByteArray method = lines.value(0).split(' ').value(0);
        if (method != "GET" && method != "HEAD") return 405;
        for (int i = 1; i < lines.size(); ++i) {
            const QByteArray line = lines.at(i).trimmed();
            const qsizetype colon = line.indexOf(':');
            if (colon < 0) continue;
            const QByteArray name = line.left(colon).trimmed().toLower();
            const QByteArray value = line.mid(colon + 1).trimmed();
            if (name == "transfer-encoding") return 413;
            if (name == "content-length" && value != "0") return 413;
        }
        return 0;
    }

    void refuse(int status)
    {
        m_refused = true;
        // The server's reader never sees this connection again; what still comes is dropped.
        disconnect(m_socket, &QTcpSocket::readyRead, nullptr, nullptr);
        connect(m_socket, &QTcpSocket::readyRead, this, &ConnectionGuard::inspect);
        m_socket->readAll();
        m_socket->write(plainAnswer(status, status == 405 ? QByteArray("Allow: GET, HEAD\r\n") : QByteArray()));
        m_socket->disconnectFromHost();
        m_idle.setInterval(5000);
        m_idle.start();
    }

    QTcpSocket* m_socket;
    WebServer::Limits m_limits;
    QByteArray m_head;
    bool m_refused = false;
    QTimer m_idle;
};

} // namespace

// Hands the HTTP server only connections within the bound; one beyond it is answered "busy"
// and closed. Each connection gets its guard before the server sees it.
class GuardedTcpServer : public QTcpServer
{
public:
    GuardedTcpServer(const WebServer::Limits& limits, QObject* parent) : QTcpServer(parent), m_limits(limits) {}

protected:
    void incomingConnection(qintptr descriptor) override
    {
        auto* socket = new QTcpSocket(this);
        if (!socket->setSocketDescriptor(descriptor)) {
            delete socket;
            return;
        }
        if (m_open >= m_limits.maxConnections) {
            connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            socket->write(plainAnswer(503, "Retry-After: 5\r\n"));
            socket->disconnectFromHost();
            QTimer::singleShot(5000, socket, &QTcpSocket::abort);
            return;
        }
        ++m_open;
        connect(socket, &QObject::destroyed, this, [this] { --m_open; });
        new ConnectionGuard(socket, m_limits);
        // QTcpServer announces it as a new connection once this returns.
        addPendingConnection(socket);
    }

private:
    WebServer::Limits m_limits;
    int m_open = 0;
};

WebServer::WebServer(QObject* parent) : WebServer(Limits(), parent) {}

WebServer::WebServer(const Limits& limits, QObject* parent)
    : QAbstractHttpServer(parent), m_limits(limits), m_rate(limits.requestsPerWindow, limits.windowSeconds)
{
}

WebServer::~WebServer()
{
    if (m_tcp) m_tcp->close();
    for (Language& l : m_languages) {
        l.pages.reset();
        l.dm.reset();
    }
}

bool WebServer::start(const QHostAddress& address, quint16 port, const QString& token)
{
    m_error.clear();
    if (address.isNull() || address == QHostAddress::AnyIPv4 || address == QHostAddress::AnyIPv6 ||
        address == QHostAddress::Any) {
        // Listening on every address would show the flocks to every network the PC is in.
        m_error = QStringLiteral("no single address of this PC to listen on");
        return false;
    }
    setToken(token);
    if (m_token.size() < 16) {
        m_error = QStringLiteral("no access code");
        return false;
    }
    auto* tcp = new GuardedTcpServer(m_limits, this);
    tcp->setMaxPendingConnections(m_limits.maxConnections);
    if (!tcp->listen(address, port)) {
        m_error = tcp->errorString();
        delete tcp;
        return false;
    }
    m_tcp = tcp;
    m_address = address;
    m_port = tcp->serverPort();
    bind(tcp);
    return true;
}

QString WebServer::link() const
{
    return WebSettings::link(m_address, m_port, QString::fromUtf8(m_token));
}

WebPages& WebServer::pages(int language)
{
    Language& l = m_languages[std::clamp(language, 0, 4)];
    if (!l.pages) {
        if (!m_dialogs) m_dialogs = std::make_unique<SilentDialogs>();
        static QAtomicInt counter;
        l.dm = std::make_unique<AppContext>(
            *m_dialogs,
            AppContext::ReadOnlyView{QStringLiteral("floka-web-%1").arg(counter.fetchAndAddRelaxed(1))});
        l.pages = std::make_unique<WebPages>(*l.dm, std::clamp(language, 0, 4));
    }
    return *l.pages;
}

AppContext& WebServer::anyData()
{
    for (Language& l : m_languages)
        if (l.dm) return *l.dm;
    pages(UiLanguage::English);
    return *m_languages[UiLanguage::English].dm;
}

WebServer::Answer WebServer::answer(const QHttpServerRequest& request, int language)
{
    const QString path = request.url().path();
    if (!m_rate.allow(request.remoteAddress(), Clock::instance().now())) {
        const WebPages::Page p = pages(language).tooManyRequests();
        return {p.status, p.html, {}, {}};
    }
    const QUrlQuery query(request.url());
    const QByteArray given = query.queryItemValue(QStringLiteral("token"), QUrl::FullyDecoded).toUtf8();
    if (!given.isEmpty() && WebAccess::tokensEqual(given, m_token)) {
        // The code goes into the cookie and out of the address, so that it stays out of the
        // browser's history and of what the page links to.
        // Back to the same page on this server, never to another host ("//host/...").
        QByteArray back = request.url().path(QUrl::FullyEncoded).toUtf8();
        if (!back.startsWith('/') || back.startsWith("//")) back = "/";
        return {303, {}, back, WebAccess::accessCookie(m_token)};
    }
    const QByteArray cookie = WebAccess::cookieValue(request.value(QByteArrayLiteral("Cookie")), WebAccess::CookieName);
    if (!WebAccess::tokensEqual(cookie, m_token)) {
        const WebPages::Page p = pages(language).forbidden();
        return {p.status, p.html, {}, {}};
    }
    static const QRegularExpression flockPath(QStringLiteral("^/flock/([1-9][0-9]{0,8})$"));
    static const QRegularExpression seriesPath(QStringLiteral("^/house/([1-9][0-9]{0,8})/series$"));
    WebPages::Page p;
    QRegularExpressionMatch m;
    if (path == QLatin1String("/"))
        p = pages(language).houses();
    else if ((m = flockPath.match(path)).hasMatch())
        p = pages(language).flock(m.captured(1).toInt());
    else if ((m = seriesPath.match(path)).hasMatch())
        p = pages(language).series(m.captured(1).toInt());
    else
        p = pages(language).notFound();
    return {p.status, p.html, {}, {}};
}

bool WebServer::handleRequest(const QHttpServerRequest& request, QTcpSocket* socket)
{
    const int fallback = UiLanguage::positionOfCode(Settings().value(Keys::Lang));
    const int language = WebAccess::languageOf(request.value(QByteArrayLiteral("Accept-Language")), fallback);
    Answer a;
    const auto method = request.method();
    if (method != QHttpServerRequest::Method::Get && method != QHttpServerRequest::Method::Head) {
        a.status = 405;
        a.body = "405 Method Not Allowed\n";
    } else {
        try {
            a = answer(request, language);
        } catch (const FlokaError& e) {
            // The log has the reason; the phone gets no details of the PC.
            anyData().logIfPossible(QStringLiteral("Web: %1").arg(e.text()));
            a = Answer{500, "<!DOCTYPE html><title>500</title><p>500</p>", {}, {}};
        }
    }
    send(request, socket, a, language);
    return true;
}

void WebServer::missingHandler(const QHttpServerRequest& request, QTcpSocket* socket)
{
    send(request, socket, Answer{404, {}, {}, {}}, UiLanguage::English);
}

void WebServer::send(const QHttpServerRequest& request, QTcpSocket* socket, const Answer& a, int language)
{
    QHttpServerResponder r = makeResponder(request, socket);
    r.writeStatusLine(QHttpServerResponder::StatusCode(a.status));
    r.writeHeader("Content-Type", a.status == 405 ? "text/plain; charset=utf-8" : "text/html; charset=utf-8");
    r.writeHeader("Content-Length", QByteArray::number(a.body.size()));
    r.writeHeader("Content-Language", UiLanguage::codeOfPosition(language) == QLatin1String("cn")
                                          ? QByteArray("zh")
                                          : UiLanguage::codeOfPosition(language).toLatin1());
    r.writeHeader("Cache-Control", "no-store");
    r.writeHeader("Referrer-Policy", "no-referrer");
    r.writeHeader("X-Content-Type-Options", "nosniff");
    r.writeHeader("X-Frame-Options", "DENY");
    // Nothing is loaded from anywhere and no script runs.
    r.writeHeader("Content-Security-Policy", "default-src 'none'; style-src 'unsafe-inline'; img-src 'self' data:");
    if (a.status == 405) r.writeHeader("Allow", "GET, HEAD");
    if (!a.location.isEmpty()) r.writeHeader("Location", a.location);
    if (!a.cookie.isEmpty()) r.writeHeader("Set-Cookie", a.cookie);
    r.writeBody(request.method() == QHttpServerRequest::Method::Head ? QByteArray() : a.body);
    // The path only: the access code in a query never reaches the log.
    const QString line = QStringLiteral("Web: %1 %2 %3 %4")
                             .arg(request.remoteAddress().toString(),
                                  request.method() == QHttpServerRequest::Method::Head ? QStringLiteral("HEAD")
                                                                                       : QStringLiteral("GET"),
                                  request.url().path(QUrl::FullyEncoded))
                             .arg(a.status);
    anyData().logIfPossible(line);
    Q_EMIT served(line);
}
