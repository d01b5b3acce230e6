// The pages as a phone's browser shows them: headless Chromium at 390 x 844 CSS pixels with a
// phone's viewport, driven over its DevTools connection, against the view served on its own
// thread as the window runs it.
#include "core/app/settings.h"
#include "core/db/appcontext.h"
#include "core/flocks/flockbook.h"
#include "core/web/webservice.h"
#include "support/fakedialogs.h"
#include "webfixture.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QWebSocket>
#include <QtTest>

namespace {

// The browser's DevTools connection: commands answered by id, events kept until asked for.
class DevTools
{
public:
    // The message handler is connected before the socket opens, so no early message is lost; every
    // text frame is parsed and queued in m_inbox.
    bool open(const QUrl& url)
    {
        QSignalSpy connected(&m_socket, &QWebSocket::connected);
        QObject::connect(&m_socket, &QWebSocket::textMessageReceived, &m_socket,
                         [this](const QString& m) { m_inbox << QJsonDocument::fromJson(m.toUtf8()).object(); });
        m_socket.open(url);
        return connected.wait(30000);
    }
    // Ids count up from 1. Only the answer carrying this id is taken from the inbox; events that
    // came in while waiting stay for event(). On a 60-second timeout the result is an empty
    // object.
    QJsonObject call(const QString& method, const QJsonObject& params = {}, const QString& session = {})
    {
        const int id = ++m_next;
        QJsonObject msg{{"id", id}, {"method", method}, {"params", params}};
        if (!session.isEmpty()) msg.insert(QStringLiteral("sessionId"), session);
        m_socket.sendTextMessage(QString::fromUtf8(QJsonDocument(msg).toJson(QJsonDocument::Compact)));
        QJsonObject answer;
        waitFor([&] {
            for (int i = 0; i < m_inbox.size(); ++i)
                if (m_inbox.at(i).value(QStringLiteral("id")).toInt() == id) {
                    answer = m_inbox.takeAt(i);
                    return true;
                }
            return false;
        });
        return answer;
    }
    // The first match for method and session is removed together with every message queued before
    // it. A later call therefore cannot match an older load event.
    bool event(const QString& method, const QString& session)
    {
        return waitFor([&] {
            for (int i = 0; i < m_inbox.size(); ++i)
                if (m_inbox.at(i).value(QStringLiteral("method")).toString() == method &&
                    m_inbox.at(i).value(QStringLiteral("sessionId")).toString() == session) {
                    m_inbox.remove(0, i + 1);
                    return true;
                }
            return false;
        });
    }

private:
    // Polls the predicate, letting the event loop run for up to 50 ms between checks so socket
    // signals are delivered; gives up after 60 seconds.
    template<typename F>
    bool waitFor(F found)
    {
        QElapsedTimer t;
        t.start();
        while (!found()) {
            if (t.elapsed() > 60000) return false;
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
        }
        return true;
    }
    QWebSocket m_socket;
    QList<QJsonObject> m_inbox;
    int m_next = 0;
};

} // namespace

class TestWebRender : public QObject
{
    Q_OBJECT

    WebFarm farm;
    // Held by pointer so it is built only after the Web settings are written, and destroyed in
    // cleanupTestCase.
    std::unique_ptr<WebService> service;
    QProcess browser;
    // Holds the browser's user-data folder and the default screenshot folder; both go when the
    // test ends.
    QTemporaryDir profile;
    DevTools tools;
    // Flattened DevTools session of the page; every page command is sent with it over the one
    // socket.
    QString session;
    QString shots;

private Q_SLOTS:
    void initTestCase()
    {
        QString exe = QStandardPaths::findExecutable(QStringLiteral("chromium"));
        if (exe.isEmpty()) exe = QStandardPaths::findExecutable(QStringLiteral("chromium-headless-shell"));
        if (exe.isEmpty()) QSKIP("chromium is not installed (scripts/deps installs it)");
        QString why;
        QVERIFY2(farm.make(QStringLiteral("de"), why), qPrintable(why));
        // No fixed port is assumed anywhere: pages are reached later through service->link().
        Settings().write(QStringLiteral("Web"), QStringLiteral("enabled"), QStringLiteral("1"));
        Settings().write(QStringLiteral("Web"), QStringLiteral("address"), QStringLiteral("127.0.0.1"));
        Settings().write(QStringLiteral("Web"), QStringLiteral("port"), QStringLiteral("0"));
        service = std::make_unique<WebService>();
        QVERIFY2(service->apply(), qPrintable(service->error()));
        QVERIFY(service->isRunning());
        // Pictures for the README when asked for; else beside the test.
        shots = qEnvironmentVariable("FLOKA_WEB_SHOTS", profile.filePath(QStringLiteral("shots")));
        QDir().mkpath(shots);

        browser.setProgram(exe);
        // With remote-debugging-port=0 the browser picks its own port and prints the address,
        // which is read below. The temporary user-data folder keeps it apart from any other
        // profile.
        browser.setArguments({"--headless=new", "--no-sandbox", "--disable-gpu", "--no-first-run",
                              "--no-default-browser-check", "--hide-scrollbars", "--remote-debugging-port=0",
                              "--user-data-dir=" + profile.filePath(QStringLiteral("profile")), "about:blank"});
        browser.start();
        QVERIFY(browser.waitForStarted(30000));
        // It names its DevTools address on standard error.
        QString err;
        static const QRegularExpression ws(QStringLiteral("DevTools listening on (ws://\\S+)"));
        QElapsedTimer t;
        t.start();
        // Standard error can arrive in pieces, so it is collected until the address line matches,
        // the browser exits or 60 seconds pass.
        while (!ws.match(err).hasMatch() && t.elapsed() < 60000 && browser.state() == QProcess::Running) {
            browser.waitForReadyRead(500);
            err += QString::fromUtf8(browser.readAllStandardError());
        }
        QVERIFY2(ws.match(err).hasMatch(), qPrintable(err));
        QVERIFY(tools.open(QUrl(ws.match(err).captured(1))));
        // createTarget opens a new page. attachToTarget with flatten true returns a session id
        // that later commands carry as sessionId on the same socket.
        const QJsonObject target = tools.call(QStringLiteral("Target.createTarget"), {{"url", "about:blank"}});
        const QString targetId = target[QStringLiteral("result")][QStringLiteral("targetId")].toString();
        QVERIFY(!targetId.isEmpty());
        session = tools.call(QStringLiteral("Target.attachToTarget"), {{"targetId", targetId}, {"flatten", true}})
                      [QStringLiteral("result")][QStringLiteral("sessionId")]
                          .toString();
        QVERIFY(!session.isEmpty());
        // A phone: 390 x 844 CSS pixels, its viewport tag honoured.
        tools.call(QStringLiteral("Emulation.setDeviceMetricsOverride"),
                   {{"width", 390}, {"height", 844}, {"deviceScaleFactor", 2}, {"mobile", true}}, session);
        // Load events, which navigate() waits for, only arrive once the Page domain is enabled.
        tools.call(QStringLiteral("Page.enable"), {}, session);
        tools.call(QStringLiteral("Network.enable"), {}, session);
        // The first visit brings the code along; the browser keeps it as a cookie from then on.
        QVERIFY(navigate(service->link()));
    }
    // The browser gets 20 seconds to exit after terminate before it is killed; the service is then
    // stopped while the farm it serves still exists.
    void cleanupTestCase()
    {
        if (browser.state() == QProcess::Running) {
            browser.terminate();
            if (!browser.waitForFinished(20000)) browser.kill();
        }
        service.reset();
    }

    // True only when the page's load event arrives within 60 seconds of the navigation command's
    // answer.
    bool navigate(const QString& url)
    {
        tools.call(QStringLiteral("Page.navigate"), {{"url", url}}, session);
        return tools.event(QStringLiteral("Page.loadEventFired"), session);
    }

    // Example: the first row asks for fr-FR, which is not among the five languages, so the page
    // must say de, the language the farm was made with.
    void phoneSize_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("lang");     // what the browser asks for
        QTest::addColumn<QString>("htmlLang"); // what the page says it is
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("chart");
        QTest::addColumn<QString>("shot");
        // A browser in none of the five languages gets the data folder's.
        QTest::newRow("houses") << "/" << "fr-FR" << "de" << "Herden" << "" << "web-houses.png";
        QTest::newRow("houses in Russian") << "/" << "ru" << "ru" << "Птичник 3" << "" << "web-houses-ru.png";
        QTest::newRow("flock") << "/flock/FLOCK" << "en" << "en" << "Gain/day" << "growth-chart" << "web-flock.png";
        QTest::newRow("flock in Chinese") << "/flock/FLOCK" << "zh-CN" << "zh" << "日增重" << "growth-chart" << "web-flock-zh.png";
        QTest::newRow("series in Spanish") << "/house/3/series" << "es" << "es" << "Última serie de pesajes" << "histogram" << "web-series-es.png";
    }
    void phoneSize()
    {
        QFETCH(QString, path);
        QFETCH(QString, lang);
        QFETCH(QString, htmlLang);
        QFETCH(QString, text);
        QFETCH(QString, chart);
        QFETCH(QString, shot);
        // FLOCK in the path is replaced by newestFlock(3) from a FlockBook read through its own
        // AppContext with FakeDialogs.
        if (path.contains(QLatin1String("FLOCK"))) {
            FakeDialogs d;
            AppContext dm(d);
            path.replace(QLatin1String("FLOCK"), QString::number(FlockBook(dm).newestFlock(3)));
        }
        QJsonObject headers;
        // Headers are sent for every row, so each row's language replaces the previous row's; an
        // empty lang sends an empty set.
        if (!lang.isEmpty()) headers.insert(QStringLiteral("Accept-Language"), lang);
        tools.call(QStringLiteral("Network.setExtraHTTPHeaders"), {{"headers", headers}}, session);
        const QString base = service->link().section(QLatin1Char('/'), 0, 2);
        QVERIFY(navigate(base + path));
        // Everything is measured in one expression that returns a JSON string, so one
        // returnByValue call brings it all back. chart is 0 when no element has that id; widest is
        // the largest right edge among all elements in the body.
        const QString probe = QStringLiteral(
            "JSON.stringify({scroll: document.documentElement.scrollWidth, width: window.innerWidth,"
            " lang: document.documentElement.lang, text: document.body.innerText,"
            " chart: (function(){ var e = document.getElementById('%1'); return e ? e.getBoundingClientRect().width : 0; })(),"
            " widest: Math.max.apply(null, Array.prototype.map.call(document.querySelectorAll('body *'),"
            "   function(e){ return e.getBoundingClientRect().right; }))})")
                                  .arg(chart);
        const QJsonObject r = tools.call(QStringLiteral("Runtime.evaluate"), {{"expression", probe}, {"returnByValue", true}}, session);
        // The outer result belongs to the DevTools answer; the inner one is the evaluated object,
        // whose value is the JSON string.
        const QJsonObject v =
            QJsonDocument::fromJson(r[QStringLiteral("result")][QStringLiteral("result")][QStringLiteral("value")].toString().toUtf8())
                .object();
        QCOMPARE(v[QStringLiteral("width")].toInt(), 390);
        // Nothing reaches past the screen's right edge: no sideways scrolling.
        QVERIFY2(v[QStringLiteral("scroll")].toInt() <= 390, qPrintable(QString::number(v[QStringLiteral("scroll")].toInt())));
        // Right edges may be fractional, so half a pixel past 390 is still accepted.
        QVERIFY2(v[QStringLiteral("widest")].toDouble() <= 390.5, qPrintable(QString::number(v[QStringLiteral("widest")].toDouble())));
        QCOMPARE(v[QStringLiteral("lang")].toString(), htmlLang);
        QVERIFY2(v[QStringLiteral("text")].toString().contains(text), qPrintable(v[QStringLiteral("text")].toString().left(400)));
        if (!chart.isEmpty()) {
            // The chart fills the width of its card.
            QVERIFY2(v[QStringLiteral("chart")].toDouble() > 300, qPrintable(QString::number(v[QStringLiteral("chart")].toDouble())));
        }
        const QJsonObject png = tools.call(QStringLiteral("Page.captureScreenshot"), {{"format", "png"}}, session);
        const QByteArray data = QByteArray::fromBase64(png[QStringLiteral("result")][QStringLiteral("data")].toString().toLatin1());
        QImage img;
        QVERIFY(img.loadFromData(data, "PNG"));
        // 390 x 844 CSS pixels at scale factor 2 give 780 x 1688 image pixels.
        QCOMPARE(img.size(), QSize(780, 1688));
        // The PNG is written into shots under the row's file name, replacing any earlier picture
        // there.
        QFile f(QDir(shots).filePath(shot));
        QVERIFY(f.open(QIODevice::WriteOnly) && f.write(data) == data.size());
    }
};

QTEST_MAIN(TestWebRender)
#include "tst_render.moc"
