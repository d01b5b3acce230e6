#include "core/exchange/cloudclient.h"

#include <QIODevice>
#include <QNetworkCookieJar>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>
#include <QUrl>

namespace {

// A request body that can be read only once. When the service drops the connection after the
// request went out, the network layer would send the same post again on a new connection: a
// test series header or a chunk of weighings would then reach the service twice. A body that
// cannot be rewound turns that resend into an error of this post instead.
class OneShotBody : public QIODevice
{
public:
    OneShotBody(QByteArray data, QObject* parent) : QIODevice(parent), m_data(std::move(data))
    {
        open(QIODevice::ReadOnly);
    }
    bool isSequential() const override { return true; }
    bool reset() override { return false; }
    qint64 bytesAvailable() const override { return m_data.size() - m_pos + QIODevice::bytesAvailable(); }

protected:
    qint64 readData(char* data, qint64 maxSize) override
    {
        const qint64 n = qMin(maxSize, qint64(m_data.size()) - m_pos);
        if (n <= 0) return m_pos >= m_data.size() ? -1 : 0;
        memcpy(data, m_data.constData() + m_pos, size_t(n));
        m_pos += n;
        return n;
    }
    qint64 writeData(const char*, qint64) override { return -1; }

private:
    QByteArray m_data;
    qint64 m_pos = 0;
};

} // namespace

CloudClient::CloudClient(QString endpoint, std::function<QString(const QString&)> translate)
    : m_endpoint(std::move(endpoint)), m_tr(std::move(translate))
{
    m_nam.setCookieJar(new QNetworkCookieJar(&m_nam));
    m_nam.setRedirectPolicy(QNetworkRequest::ManualRedirectPolicy);
}

QByteArray CloudClient::formBody(const QString& password, const QString& procedure, const QString& json)
{
    return "password=" + QUrl::toPercentEncoding(password) +
           "&procedure=" + QUrl::toPercentEncoding(procedure) + "&json=" + QUrl::toPercentEncoding(json);
}

QString CloudClient::refusal() const
{
    if (m_endpoint.trimmed().isEmpty())
        return tr(QStringLiteral("Die Adresse des Clouddienstes ist nicht eingestellt. Tragen Sie sie unter "
                                 "Einstellungen → Upload → Upload-Einstellungen ein; es wurde nichts gesendet."));
    const QUrl url(m_endpoint);
    if (!url.isValid() || url.scheme().isEmpty() || url.host().isEmpty())
        return tr(QStringLiteral("Ungültige Adresse des Clouddienstes: %1")).arg(m_endpoint);
    if (url.scheme().compare(QLatin1String("http"), Qt::CaseInsensitive) == 0 && !m_allowInsecure)
        return tr(QStringLiteral("Die Adresse des Clouddienstes ist unverschlüsselt (http://); Passwort und "
                                 "Daten würden "
                                 "lesbar übertragen. Nichts wurde gesendet: %1"))
            .arg(m_endpoint);
    return QString();
}

Task<CloudClient::Reply> CloudClient::post(QString password, QString procedure, QString json)
{
    Reply r;
    r.error = refusal();
    if (!r.error.isEmpty()) co_return r;
    const QUrl url(m_endpoint);

    QNetworkRequest req(url);
    req.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/x-www-form-urlencoded"));
    // the service answers these two headers as it always has
    req.setRawHeader("Accept", "text/html,application/xhtml+xml,application/xml;q=0.9,*/*;q=0.8");
    req.setRawHeader("User-Agent", "Mozilla/3.0 (compatible; Indy Library)");
    req.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    // Every post on a connection of its own: a kept-alive connection that the service has
    // meanwhile closed would make the next post fail, since a post is never sent twice (see
    // OneShotBody). The header asks the service to close; the cache is emptied below, because
    // the network layer keeps the connection for reuse all the same.
    req.setRawHeader("Connection", "close");
    // plain HTTP/1.1 as the service has always been spoken to (HTTP/2 has no such header)
    req.setAttribute(QNetworkRequest::Http2AllowedAttribute, false);
    req.setAttribute(QNetworkRequest::DoNotBufferUploadDataAttribute, true);

    const QByteArray body = formBody(password, procedure, json);
    req.setHeader(QNetworkRequest::ContentLengthHeader, body.size());
    auto* device = new OneShotBody(body, nullptr);
    // Dropped with the task when nobody waits for the answer any more.
    std::unique_ptr<QNetworkReply> reply(m_nam.post(req, device));
    device->setParent(reply.get());
    QTimer timer;
    timer.setSingleShot(true);
    bool timedOut = false;
    QObject::connect(&timer, &QTimer::timeout, reply.get(), [&timedOut, &reply] {
        timedOut = true;
        reply->abort();
    });
    timer.start(m_timeoutMs);
    co_await replyFinished(reply.get());
    timer.stop();

    r.httpStatus = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (timedOut) {
        r.error = tr(QStringLiteral("Der Clouddienst hat nicht rechtzeitig geantwortet (%1 Sekunden)."))
                      .arg(m_timeoutMs / 1000.0);
    } else if ((reply->error() == QNetworkReply::RemoteHostClosedError ||
                reply->error() == QNetworkReply::ContentReSendError) &&
               r.httpStatus == 200 && !reply->hasRawHeader("Content-Length") &&
               !reply->rawHeader("Transfer-Encoding").toLower().contains("chunked")) {
        // An answer without length (an HTTP/1.0 service) ends where the connection ends: the
        // service answered, and took the request; posting it again would store it twice. The
        // network layer may call that close a failed resend when it had the connection in use
        // for the next request: the answer is there all the same.
        r.ok = true;
        r.body = reply->readAll();
    } else if (reply->error() == QNetworkReply::RemoteHostClosedError ||
               reply->error() == QNetworkReply::ContentReSendError) {
        // the network layer's own text for a refused resend says nothing useful
        r.error = tr(QStringLiteral("Der Clouddienst hat die Verbindung ohne Antwort beendet."));
    } else if (reply->error() != QNetworkReply::NoError) {
        // The network layer's words (English) under a sentence of our own.
        r.error =
            tr(QStringLiteral("Die Anfrage an den Clouddienst %1 ist fehlgeschlagen:")).arg(m_endpoint) +
            QLatin1Char('\n') + reply->errorString();
    } else {
        r.ok = true;
        r.body = reply->readAll();
    }
    reply.reset();
    m_nam.clearConnectionCache();
    co_return r;
}
