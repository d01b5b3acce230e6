/*
 * Serves a local HTTP endpoint that records each form-encoded POST to /android and answers it the
 * way a Behaviour says. The constructor sends /android to handle() and other paths matched by
 * /<arg> to a 404 that only counts them. handle() decodes password, procedure and json from the
 * body, stores the Request and emits received() before choosing an answer: a queued script entry
 * for the procedure wins over the setAnswer() default, which is Ok when none was set.
 * normalAnswer() builds the usual JSON reply and, only when accepting, updates the stored series,
 * devices and resets; replies held back keep their responder alive in m_held until the sim goes.
 */
#include "cloudsim.h"

#include <QHostAddress>
#include <QHttpServerRequest>
#include <QHttpServerResponder>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <QUrlQuery>

namespace {

// Decodes one application/x-www-form-urlencoded value ("+" is a blank).
QString formValue(const QUrlQuery& q, const QString& name)
{
    // FullyDecoded undoes percent escapes but QUrlQuery leaves "+" as it is, which is why handle()
    // turns "+" into blanks before building the query; a missing item gives an empty string.
    return q.queryItemValue(name, QUrl::FullyDecoded);
}

} // namespace

QByteArray CloudSim::Request::header(const QByteArray& name) const
{
    // Names compare without case, so "cookie" finds "Cookie"; the first match wins and no match
    // gives an empty array.
    for (const auto& [k, v] : headers)
        if (k.compare(name, Qt::CaseInsensitive) == 0)
            return v;
    return {};
}

CloudSim::CloudSim(QObject* parent) : QObject(parent)
{
    // The responder comes by rvalue so handle() can write the reply at once, keep it for later, or
    // drop the socket.
    m_server.route(QStringLiteral("/android"), [this](const QHttpServerRequest& req, QHttpServerResponder&& resp) {
        handle(req, std::move(resp));
    });
    // Counted so a test can see that a client followed the /elsewhere redirect.
    m_server.route(QStringLiteral("/<arg>"), [this](const QString&, const QHttpServerRequest&) {
        ++m_stray;
        return QHttpServerResponse(QByteArrayLiteral("text/plain"), QByteArrayLiteral("not here"),
                                   QHttpServerResponder::StatusCode::NotFound);
    });
}

CloudSim::~CloudSim() = default;

// listen() gives the bound port, or 0 on failure; it is kept for endpoint().
quint16 CloudSim::start(quint16 port)
{
    m_port = m_server.listen(QHostAddress::LocalHost, port);
    return m_port;
}

QString CloudSim::endpoint() const
{
    // Before start() or after a failed start this names port 0.
    return QStringLiteral("http://127.0.0.1:%1/android").arg(m_port);
}

void CloudSim::script(const QString& procedure, const QList<Behaviour>& answers)
{
    // Appends to any queue the procedure already has, so repeated calls extend it; each request
    // takes one entry before the default applies.
    for (const Behaviour& b : answers)
        m_script[procedure].enqueue(b);
}

bool CloudSim::parseBehaviour(const QString& text, Behaviour& b)
{
    // Reset so nothing from an earlier use of b remains, such as a key from a previous "missing:"
    // text.
    b = Behaviour();
    const QString t = text.trimmed();
    if (t == QLatin1String("ok"))
        b.answer = Answer::Ok;
    else if (t == QLatin1String("success-false"))
        b.answer = Answer::SuccessFalse;
    else if (t == QLatin1String("success-false-no-error")) {
        // The same refusal as "success-false", with the "error" key then removed from the answer.
        b.answer = Answer::SuccessFalse;
        b.key = QStringLiteral("error");
    }
    else if (t == QLatin1String("result-0"))
        b.answer = Answer::ResultZero;
    else if (t.startsWith(QLatin1String("missing:")) && t.size() > 8) {
        b.answer = Answer::MissingKey;
        b.key = t.mid(8);
    } else if (t.startsWith(QLatin1String("late:"))) {
        // "late:250" gives 250 ms and true; "late:x" or "late:-5" still set Late but return false.
        bool ok = false;
        b.delayMs = t.mid(5).toInt(&ok);
        b.answer = Answer::Late;
        return ok && b.delayMs >= 0;
    } else if (t == QLatin1String("hang"))
        b.answer = Answer::Hang;
    else if (t == QLatin1String("broken"))
        b.answer = Answer::Broken;
    else if (t == QLatin1String("http-error"))
        b.answer = Answer::HttpError;
    else if (t == QLatin1String("redirect"))
        b.answer = Answer::Redirect;
    else if (t == QLatin1String("not-json"))
        b.answer = Answer::NotJson;
    else if (t == QLatin1String("unsized"))
        b.answer = Answer::Unsized;
    else
        return false;
    return true;
}

QList<CloudSim::Request> CloudSim::requests(const QString& procedure) const
{
    QList<Request> r;
    for (const Request& q : m_requests)
        if (q.procedure == procedure)
            r << q;
    return r;
}

// Ids start at 1001 and each insert_testseries request takes one even when not accepted, so a
// refused insert still answers a fresh lastId that no series holds.
QJsonObject CloudSim::normalAnswer(const Request& r, bool accept)
{
    QJsonObject a;
    if (r.procedure == QLatin1String("insert_testseries")) {
        const int id = m_nextId++;
        if (accept) {
            Series s;
            s.lastId = id;
            s.header = r.object();
            m_series.insert(id, s);
        }
        a.insert(QStringLiteral("Result"), 1);
        a.insert(QStringLiteral("lastId"), id);
        a.insert(QStringLiteral("success"), true);
    } else if (r.procedure == QLatin1String("insert_measurements_array")) {
        // Weighings join the series named by testseries_id; an id never handed out or belonging to
        // a refused insert is skipped.
        if (accept) {
            for (const QJsonValue& v : r.array()) {
                const QJsonObject w = v.toObject();
                const int id = w.value(QStringLiteral("testseries_id")).toInt();
                if (m_series.contains(id))
                    m_series[id].weighings << w;
            }
        }
        a.insert(QStringLiteral("success"), true);
        a.insert(QStringLiteral("Result"), 1);
    } else if (r.procedure == QLatin1String("insert_device")) {
        if (accept)
            m_devices << r.object();
        a.insert(QStringLiteral("success"), true);
    } else if (r.procedure == QLatin1String("reset_scale")) {
        if (accept)
            m_resets << r.object().value(QStringLiteral("sn")).toString();
        a.insert(QStringLiteral("success"), true);
    } else {
        a.insert(QStringLiteral("success"), false);
        a.insert(QStringLiteral("Result"), 0);
        a.insert(QStringLiteral("error"), QStringLiteral("unknown procedure"));
    }
    return a;
}

void CloudSim::handle(const QHttpServerRequest& req, QHttpServerResponder&& responder)
{
    QTcpSocket* socket = responder.socket();
    // The first request on a socket marks it; a later one on the same socket is counted, aborted
    // without a reply and neither stored nor signalled.
    if (m_closeAfterReply && socket) {
        // This connection was given up after its last reply: what comes on it is lost.
        if (socket->property("floka_replied").toBool()) {
            ++m_stale;
            socket->abort();
            return;
        }
        socket->setProperty("floka_replied", true);
    }
    Request r;
    r.path = req.url().path();
    r.headers = req.headers();
    r.body = req.body();
    // form values: "+" stands for a blank, everything else is percent-encoded
    QByteArray formText = r.body;
    formText.replace('+', ' ');
    const QUrlQuery form(QString::fromUtf8(formText));
    r.password = formValue(form, QStringLiteral("password"));
    r.procedure = formValue(form, QStringLiteral("procedure"));
    r.json = formValue(form, QStringLiteral("json"));
    // Stored and signalled before the behaviour is chosen, so requests that hang, break or get an
    // error still show in requests().
    m_requests << r;
    Q_EMIT received(r);

    // value() gives a default Behaviour, which is Ok, for a procedure without setAnswer(); a
    // non-empty script queue overrides it and loses its head.
    Behaviour b = m_default.value(r.procedure);
    if (!m_script.value(r.procedure).isEmpty())
        b = m_script[r.procedure].dequeue();

    QHttpServerResponder::HeaderList headers{{"Content-Type", "application/json"}};
    const QByteArray cookie = r.header("Cookie");
    QByteArray setCookie;
    // Only a request without any Cookie header gets a new session, numbered 1, 2, 3 in order of
    // arrival.
    if (cookie.isEmpty())
        setCookie = "floka_session=" + QByteArray::number(m_nextSession++) + "; Path=/";

    // setCookie is captured by value so the Late timer can still use it after handle() returns;
    // every reply made here states its Content-Length.
    auto send = [setCookie](QHttpServerResponder& resp, const QByteArray& body, const QByteArray& type,
                            QHttpServerResponder::StatusCode status, QByteArray location = {}) {
        resp.writeStatusLine(status);
        resp.writeHeader("Content-Type", type);
        resp.writeHeader("Content-Length", QByteArray::number(body.size()));
        if (!setCookie.isEmpty())
            resp.writeHeader("Set-Cookie", setCookie);
        if (!location.isEmpty())
            resp.writeHeader("Location", location);
        resp.writeBody(body);
    };

    switch (b.answer) {
    case Answer::Ok:
    case Answer::MissingKey: {
        // Stored as usual, then the key is removed: "missing:lastId" on insert_testseries answers
        // success true and Result 1 with no lastId.
        QJsonObject a = normalAnswer(r, true);
        if (b.answer == Answer::MissingKey)
            a.remove(b.key);
        send(responder, QJsonDocument(a).toJson(QJsonDocument::Compact), "application/json",
             QHttpServerResponder::StatusCode::Ok);
        return;
    }
    case Answer::SuccessFalse: {
        // Nothing is stored, yet insert_testseries still uses up an id; success, Result and error
        // then overwrite what normalAnswer() gave, and "success-false-no-error" removes the error
        // again.
        QJsonObject a = normalAnswer(r, false);
        a.insert(QStringLiteral("success"), false);
        a.insert(QStringLiteral("Result"), 1);
        a.insert(QStringLiteral("error"), QStringLiteral("simulated refusal"));
        if (!b.key.isEmpty())
            a.remove(b.key);
        send(responder, QJsonDocument(a).toJson(QJsonDocument::Compact), "application/json",
             QHttpServerResponder::StatusCode::Ok);
        return;
    }
    case Answer::ResultZero: {
        // Nothing is stored; success stays as normalAnswer() set it, true for the four known
        // procedures.
        QJsonObject a = normalAnswer(r, false);
        a.insert(QStringLiteral("Result"), 0);
        if (!b.key.isEmpty())
            a.remove(b.key);
        send(responder, QJsonDocument(a).toJson(QJsonDocument::Compact), "application/json",
             QHttpServerResponder::StatusCode::Ok);
        return;
    }
    case Answer::Late: {
        // The answer and the stored data are made now, at arrival; only the writing waits.
        const QByteArray body = QJsonDocument(normalAnswer(r, true)).toJson(QJsonDocument::Compact);
        // Moved into a shared_ptr kept in m_held so the responder outlives handle(); the timer
        // lambda holds a second reference.
        auto held = std::make_shared<QHttpServerResponder>(std::move(responder));
        m_held << held;
        QPointer<QTcpSocket> heldSocket = held->socket();
        // The timer belongs to this, so it cannot fire after the sim is gone; the QPointer turns
        // null if the socket is deleted meanwhile.
        QTimer::singleShot(b.delayMs, this, [held, heldSocket, body, send] {
            // the client may have given up meanwhile
            if (heldSocket && heldSocket->state() == QAbstractSocket::ConnectedState)
                send(*held, body, "application/json", QHttpServerResponder::StatusCode::Ok);
        });
        return;
    }
    case Answer::Hang:
        // Kept but never written, so the client waits until it gives up.
        m_held << std::make_shared<QHttpServerResponder>(std::move(responder));
        return;
    case Answer::Broken:
        // No byte is written; the responder is dropped unused.
        if (QTcpSocket* s = responder.socket())
            s->abort();
        return;
    case Answer::HttpError:
        send(responder, "internal error", "text/plain", QHttpServerResponder::StatusCode::InternalServerError);
        return;
    case Answer::Redirect:
        // An empty body with Location /elsewhere; a client that follows it lands in the stray
        // route.
        send(responder, {}, "text/html", QHttpServerResponder::StatusCode::Found, "/elsewhere");
        return;
    case Answer::NotJson:
        send(responder, "<html><body>maintenance</body></html>", "text/html", QHttpServerResponder::StatusCode::Ok);
        return;
    // A raw HTTP/1.0 reply with no Content-Length, its end marked only by disconnectFromHost(),
    // which closes after the pending bytes are written.
    case Answer::Unsized:
        // Written past the responder: it would always give the body a length.
        if (QTcpSocket* s = responder.socket()) {
            QByteArray reply = "HTTP/1.0 200 OK\r\nContent-Type: application/json\r\n";
            if (!setCookie.isEmpty()) reply += "Set-Cookie: " + setCookie + "\r\n";
            reply += "\r\n" + QJsonDocument(normalAnswer(r, true)).toJson(QJsonDocument::Compact);
            s->write(reply);
            s->disconnectFromHost();
        }
        return;
    }
}
