/*
 * Runs the phone pages' server on a thread of its own, controlled from the caller's thread.
 * apply() first stops any running server, checks the listen address from the settings, then
 * creates and starts the server through a blocking queued call to an anchor object living on that
 * thread. stop() and renewToken() reach the server the same way, so it is created, given its code
 * and deleted only on the worker thread.
 */
#include "core/web/webservice.h"

#include "core/web/websettings.h"
#include "core/web/webserver.h"

WebService::WebService(QObject* parent) : QObject(parent)
{
    m_thread.setObjectName(QStringLiteral("floka-web"));
}

WebService::~WebService()
{
    // The server is deleted on its thread while the thread still runs; the anchor can be deleted
    // here only once wait() has returned.
    stop();
    m_thread.quit();
    m_thread.wait();
    delete m_anchor;
}

bool WebService::apply()
{
    stop();
    m_error.clear();
    const WebSettings ws = WebSettings::load();
    if (!ws.enabled) return true;
    const QHostAddress address = ws.listenAddress();
    if (address.isNull()) {
        m_error = QStringLiteral("no private-network address");
        return false;
    }
    if (!WebSettings::ownAddresses().contains(address)) {
        m_error = QStringLiteral("%1 is not an address of this PC").arg(address.toString());
        return false;
    }
    const QString token = WebSettings::ensureToken();
    // The thread and its anchor are made on the first successful check and reused by every later
    // apply().
    if (!m_thread.isRunning()) {
        m_thread.start();
        m_anchor = new QObject;
        m_anchor->moveToThread(&m_thread);
    }
    // The server and its database connection are made on the thread that uses them.
    WebServer* server = nullptr;
    QString error;
    // The blocking call waits until the lambda has run, which is what lets it write `server` and
    // `error` through references to these locals.
    QMetaObject::invokeMethod(
        m_anchor,
        [&] {
            auto* s = new WebServer;
            if (s->start(address, ws.port, token))
                server = s;
            else {
                error = s->error();
                delete s;
            }
        },
        Qt::BlockingQueuedConnection);
    if (!server) {
        m_error = error;
        return false;
    }
    m_server = server;
    m_link = server->link();
    return true;
}

void WebService::stop()
{
    if (!m_server) return;
    WebServer* s = m_server;
    // Cleared before the call, so isRunning() is already false while the server is being deleted.
    m_server = nullptr;
    m_link.clear();
    QMetaObject::invokeMethod(m_anchor, [s] { delete s; }, Qt::BlockingQueuedConnection);
}

void WebService::renewToken()
{
    const QString token = WebSettings::renewToken();
    if (!m_server) return;
    WebServer* s = m_server;
    QMetaObject::invokeMethod(m_anchor, [s, token] { s->setToken(token); }, Qt::BlockingQueuedConnection);
    // Read after the blocking call returns, so the link carries the new code.
    m_link = s->link();
}
