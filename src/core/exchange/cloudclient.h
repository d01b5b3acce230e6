#pragma once

#include "core/exchange/asynctask.h"

#include <QByteArray>
#include <QNetworkAccessManager>
#include <QString>
#include <functional>

// The HTTP side of the cloud service: every procedure is a form post of password, procedure and
// json to one endpoint, answered by a JSON object. A post is a task: the caller goes on when the
// answer is there, and the event loop runs meanwhile. Cookies are kept between the
// posts of one client; redirects are not followed; TLS certificates are verified.
class CloudClient
{
public:
    static constexpr int DefaultTimeoutMs = 30000;

    struct Reply
    {
        bool ok = false;     // false: no answer (connection, TLS, timeout) or an HTTP error
        QString error;       // the message to show when !ok
        int httpStatus = 0;
        QByteArray body;     // empty when !ok
    };

    // translate: the translator for the few messages of our own (identity when empty).
    explicit CloudClient(QString endpoint, std::function<QString(const QString&)> translate = {});

    QString endpoint() const { return m_endpoint; }
    // A plain http:// endpoint carries the password and every weighing in the clear: such a
    // post is refused with a message unless this is set.
    void setAllowInsecure(bool on) { m_allowInsecure = on; }
    bool allowInsecure() const { return m_allowInsecure; }
    // How long a post may take before it is ended with a message.
    void setTimeoutMs(int ms) { m_timeoutMs = ms; }
    int timeoutMs() const { return m_timeoutMs; }

    // Why a post to the endpoint would be refused before anything is sent (an invalid address,
    // plain http without allowInsecure); empty when it may go out.
    QString refusal() const;
    // Keep the client until the task has ended.
    Task<Reply> post(QString password, QString procedure, QString json);

    // The form body: the three fields in this order, values percent-encoded as UTF-8.
    static QByteArray formBody(const QString& password, const QString& procedure, const QString& json);

    QNetworkAccessManager& network() { return m_nam; }

private:
    QString tr(const QString& german) const { return m_tr ? m_tr(german) : german; }

    QString m_endpoint;
    std::function<QString(const QString&)> m_tr;
    int m_timeoutMs = DefaultTimeoutMs;
    bool m_allowInsecure = false;
    QNetworkAccessManager m_nam;
};
