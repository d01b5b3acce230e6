#pragma once

#include <QByteArray>
#include <QHash>
#include <QHttpServer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QPair>
#include <QQueue>
#include <QString>
#include <memory>

// A local stand-in for the cloud service, on 127.0.0.1 and a free port. It implements the four
// procedures posted to /android (insert_testseries, insert_measurements_array, insert_device,
// reset_scale), keeps what it was sent, sets a session cookie, and can misbehave on request:
// answer success false, Result 0, leave a key out, answer late or never, drop the connection,
// answer with an HTTP error, a redirect or a page that is not JSON.
class CloudSim : public QObject
{
    Q_OBJECT
public:
    enum class Answer {
        Ok,
        SuccessFalse, // success false (with Result 1, lastId and error)
        ResultZero,   // success true but Result 0
        MissingKey,   // the normal answer without the key named in Behaviour::key
        Late,         // the normal answer after Behaviour::delayMs
        Hang,         // never answers
        Broken,       // closes the connection without an answer
        HttpError,    // 500 with a text body
        Redirect,     // 302 to /elsewhere
        NotJson,      // 200 with an HTML page
        Unsized,      // the normal answer as an HTTP/1.0 server gives it: no length, ended by closing
    };
    struct Behaviour
    {
        Answer answer = Answer::Ok;
        QString key;     // a key left out of the answer (MissingKey, SuccessFalse, ResultZero)
        int delayMs = 0; // for Late
    };

    struct Request
    {
        QString path;
        QList<QPair<QByteArray, QByteArray>> headers;
        QByteArray body;
        QString password;
        QString procedure;
        QString json;

        QByteArray header(const QByteArray& name) const; // first header of that name, any case
        QJsonObject object() const { return QJsonDocument::fromJson(json.toUtf8()).object(); }
        QJsonArray array() const { return QJsonDocument::fromJson(json.toUtf8()).array(); }
    };

    // What the service holds after the requests it accepted.
    struct Series
    {
        int lastId = 0;
        QJsonObject header;
        QList<QJsonObject> weighings;
    };

    explicit CloudSim(QObject* parent = nullptr);
    ~CloudSim() override;

    // Listens on 127.0.0.1; port 0 takes a free one. Returns the port, 0 on failure.
    quint16 start(quint16 port = 0);
    quint16 port() const { return m_port; }
    QString endpoint() const; // http://127.0.0.1:<port>/android

    // Closes every connection after its reply without saying so (no "Connection: close"), as
    // services behind some proxies do: a client that sends its next request on that connection
    // gets no answer, and the request never arrives here (counted in staleRequests()).
    void setCloseAfterReply(bool on) { m_closeAfterReply = on; }
    int staleRequests() const { return m_stale; }

    // The answer for every request of a procedure, and answers used first, in order.
    void setAnswer(const QString& procedure, Behaviour b) { m_default[procedure] = b; }
    void script(const QString& procedure, const QList<Behaviour>& answers);
    // Parses "ok", "success-false", "success-false-no-error", "result-0", "missing:KEY", "late:MS", "hang",
    // "broken", "http-error", "redirect", "not-json", "unsized"; false for anything else.
    static bool parseBehaviour(const QString& text, Behaviour& b);

    QList<Request> requests() const { return m_requests; }
    QList<Request> requests(const QString& procedure) const;
    // Requests that reached any path other than /android (a followed redirect would show here).
    int strayRequests() const { return m_stray; }
    QList<Series> series() const { return m_series.values(); }
    Series seriesById(int lastId) const { return m_series.value(lastId); }
    QList<QJsonObject> devices() const { return m_devices; }
    QStringList resets() const { return m_resets; }

Q_SIGNALS:
    void received(const CloudSim::Request& r);

private:
    void handle(const QHttpServerRequest& req, QHttpServerResponder&& responder);
    QJsonObject normalAnswer(const Request& r, bool accept);

    QHttpServer m_server;
    quint16 m_port = 0;
    QHash<QString, Behaviour> m_default;
    QHash<QString, QQueue<Behaviour>> m_script;
    QList<Request> m_requests;
    QMap<int, Series> m_series;
    QList<QJsonObject> m_devices;
    QStringList m_resets;
    int m_nextId = 1001;
    int m_nextSession = 1;
    int m_stray = 0;
    bool m_closeAfterReply = false;
    int m_stale = 0;
    // answers held back (late or never), released with the sim
    QList<std::shared_ptr<QHttpServerResponder>> m_held;
};
