#include "core/exchange/cloudclient.h"

#include <QEventLoop>
#include <QNetworkCookieJar>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>
#include <QUrl>

CloudClient::CloudClient(QString endpoint, std::function<QString(const QString&)> translate)
    : m_endpoint(std::move(endpoint)), m_tr(std::move(translate))
{
    m_nam.setCookieJar(new QNetworkCookieJar(&m_nam));
    m_nam.setRedirectPolicy(QNetworkRequest::ManualRedirectPolicy);
}

QByteArray CloudClient::formBody(const QString& password, const QString& procedure, const QString& json)
{
    return "password=" + QUrl::toPercentEncoding(password) + "&procedure=" + QUrl::toPercentEncoding(procedure) +
           "&json=" + QUrl::toPercentEncoding(json);
}

CloudClient::Reply CloudClient::post(const QString& password, const QString& procedure, const QString& json)
{
    Reply r;
    const QUrl url(m_endpoint);
    if (!url.isValid() || url.scheme().isEmpty() || url.host().isEmpty()) {
        r.error = tr(QStringLiteral("Ungültige Adresse des Clouddienstes:")) + QLatin1Char(' ') + m_endpoint;
        return r;
    }

    QNetworkRequest req(url);
    req.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/x-www-form-urlencoded"));
    // the service answers these two headers as it always has
    req.setRawHeader("Accept", "text/html,application/xhtml+xml,application/xml;q=0.9,*/*;q=0.8");
    req.setRawHeader("User-Agent", "Mozilla/3.0 (compatible; Indy Library)");
    req.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);

    QNetworkReply* reply = m_nam.post(req, formBody(password, procedure, json));
    QEventLoop loop;
    QTimer timer;
    timer.setSingleShot(true);
    bool timedOut = false;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    QObject::connect(&timer, &QTimer::timeout, &loop, [&] {
        timedOut = true;
        reply->abort();
    });
    timer.start(m_timeoutMs);
    if (!reply->isFinished())
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    timer.stop();

    r.httpStatus = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (timedOut) {
        r.error = tr(QStringLiteral("Der Clouddienst hat nicht rechtzeitig geantwortet (%1 Sekunden).")).arg(m_timeoutMs / 1000.0);
    } else if (reply->error() != QNetworkReply::NoError) {
        r.error = reply->errorString();
    } else {
        r.ok = true;
        r.body = reply->readAll();
    }
    delete reply;
    return r;
}
