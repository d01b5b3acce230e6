// The pages for the phone served on a loopback port against a generated farm: every page, its
// figures against floka-cli's, the access code, and what the server refuses.
#include "core/app/datadir.h"
#include "core/app/settings.h"
#include "core/db/appcontext.h"
#include "core/flocks/flockbook.h"
#include "core/web/webaccess.h"
#include "core/web/webserver.h"
#include "core/web/websettings.h"
#include "support/fakedialogs.h"
#include "webfixture.h"

#include <QDirIterator>
#include <QLocale>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QRegularExpression>
#include <QSqlQuery>
#include <QTcpSocket>
#include <QtTest>

namespace {

// The parts of an HTTP answer the cases check. A header the answer lacks stays an empty byte
// array.
struct Reply
{
    // Stays 0 when no HTTP status came back, for example when the connection failed or the wait
    // timed out.
    int status = 0;
    QByteArray body;
    QByteArray location;
    QByteArray setCookie;
    QByteArray contentLength;
};

// Cells of the table row of one day, tags removed.
QStringList rowCells(const QString& page, const QString& date)
{
    // The date goes straight into the pattern; an ISO date holds only digits and hyphens, which
    // match literally. The non-greedy group stops at the row's first </tr>. data-date must be the
    // tag's last attribute, since it is followed directly by the closing quote and bracket.
    const QRegularExpression row(QStringLiteral("<tr[^>]*data-date=\"%1\">(.*?)</tr>").arg(date));
    const QRegularExpressionMatch m = row.match(page);
    // A day the page lacks gives an empty list, so the caller's size comparison fails instead of
    // indexing past the end.
    if (!m.hasMatch()) return {};
    QStringList cells;
    // Tags inside a cell become spaces and are then collapsed. For example,
    // "<td><b>12</b><span>*</span></td>" yields "12 *", the form of a count flagged as a small
    // sample.
    static const QRegularExpression cell(QStringLiteral("<td[^>]*>(.*?)</td>"));
    static const QRegularExpression tag(QStringLiteral("<[^>]+>"));
    for (auto it = cell.globalMatch(m.captured(1)); it.hasNext();)
        cells << it.next().captured(1).replace(tag, QStringLiteral(" ")).simplified();
    return cells;
}

// "title = value" of every figure of a page.
QStringList figures(const QString& page)
{
    QStringList out;
    // Only this exact markup matches: no attributes and no whitespace between the tags. Texts stay
    // as HTML, entities included, so callers must escape what they compare against.
    static const QRegularExpression item(QStringLiteral("<div><dt>(.*?)</dt><dd>(.*?)</dd></div>"));
    for (auto it = item.globalMatch(page); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        out << m.captured(1) + QStringLiteral(" = ") + m.captured(2);
    }
    return out;
}

// Sends raw bytes and returns the status line's code, 0 when none came.
int rawStatus(quint16 port, const QByteArray& request, QByteArray* answer = nullptr)
{
    // A bare socket sends requests exactly as written, including malformed or oversized ones that
    // a network access manager would not produce.
    QTcpSocket s;
    s.connectToHost(QHostAddress::LocalHost, port);
    // 0 marks a failed connection, since no HTTP code is 0.
    if (!s.waitForConnected(5000)) return 0;
    s.write(request);
    QByteArray got;
    // The server is in this thread: turn the loop until it answers and closes.
    QElapsedTimer t;
    t.start();
    // The loop stops once the blank line ending the response head has arrived, or after 20
    // seconds. The body may be only partly read; only the status line matters.
    while (t.elapsed() < 20000 && !got.contains("\r\n\r\n")) {
        // The server runs on this same thread, so waiting on the socket alone would never let it
        // accept or reply. Turning the event loop is what lets the answer arrive.
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        s.waitForReadyRead(20);
        got += s.readAll();
    }
    if (answer) *answer = got;
    // A status line such as "HTTP/1.1 413 Payload Too Large" splits at its spaces into "HTTP/1.1",
    // "413", and so on. An empty answer splits into a single part and yields 0.
    const QList<QByteArray> first = got.left(got.indexOf("\r\n")).split(' ');
    return first.size() > 1 ? first.at(1).toInt() : 0;
}

} // namespace

// Cases that don't start their own server share one farm and the single server started in
// initTestCase. The member token holds the current access code; renewedCodeLocksTheOldOneOut
// replaces it mid-run, so the cases after it depend on that order.
class TestWebServer : public QObject
{
    Q_OBJECT

    WebFarm farm;
    // Owned by the test object and closed in cleanupTestCase.
    std::unique_ptr<WebServer> server;
    // The code the shared server currently accepts; every page() request sends it as the cookie.
    QString token;
    QNetworkAccessManager nam;

    // Sends one request with exactly the given cookie and language, waits up to 30 seconds and
    // copies out what the cases need. verb lets the same path send HEAD.
    Reply get(const QString& path, const QByteArray& cookie = {}, const QByteArray& lang = {},
              const QByteArray& verb = "GET")
    {
        // The path is appended as written, query included. A path beginning with "//" therefore
        // reaches this server as its request path, not another host.
        QNetworkRequest rq(QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(server->port()).arg(path)));
        // Redirects are not followed, so a 303 and its Location header reach the case itself.
        rq.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
        // Each request carries exactly the cookie the case names, nothing the manager kept.
        rq.setAttribute(QNetworkRequest::CookieLoadControlAttribute, QNetworkRequest::Manual);
        rq.setAttribute(QNetworkRequest::CookieSaveControlAttribute, QNetworkRequest::Manual);
        // An empty cookie sends no Cookie header at all; this is the "no code" case.
        if (!cookie.isEmpty()) rq.setRawHeader("Cookie", QByteArray(WebAccess::CookieName) + '=' + cookie);
        // A browser always names its languages; one of none of the five gets the folder's.
        rq.setRawHeader("Accept-Language", lang.isEmpty() ? QByteArray("fr-FR,fr;q=0.9") : lang);
        // sendCustomRequest accepts any verb, so GET and HEAD share one path.
        QNetworkReply* r = nam.sendCustomRequest(rq, verb);
        QSignalSpy done(r, &QNetworkReply::finished);
        // The wait's result is not checked. On a timeout, the status read below comes out as 0 and
        // the case's comparison reports it.
        done.wait(30000);
        Reply out;
        out.status = r->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        out.body = r->readAll();
        out.location = r->rawHeader("Location");
        out.setCookie = r->rawHeader("Set-Cookie");
        out.contentLength = r->rawHeader("Content-Length");
        // Deleted later rather than at once; the Reply already holds copies of everything the case
        // reads.
        r->deleteLater();
        return out;
    }
    // A request carrying the current access code, as a phone that has already been let in would
    // send.
    Reply page(const QString& path, const QByteArray& lang = {}) { return get(path, token.toUtf8(), lang); }

    // Opens its own database context to look up the id of a house's newest flock, because page
    // paths name flocks by id.
    int flockOf(int house)
    {
        FakeDialogs d;
        AppContext dm(d);
        return FlockBook(dm).newestFlock(house);
    }

private Q_SLOTS:
    void initTestCase()
    {
        QString why;
        // The farm is made with "de", which is why pages requested without a usable language come
        // back in German.
        QVERIFY2(farm.make(QStringLiteral("de"), why), qPrintable(why));
        // The server checks the code that WebSettings holds, so the code in links printed by the
        // CLI matches the one it accepts.
        token = WebSettings::ensureToken();
        server = std::make_unique<WebServer>();
        // Port 0 lets the system choose a free port; server->port() reports the one chosen.
        QVERIFY2(server->start(QHostAddress::LocalHost, 0, token), qPrintable(server->error()));
    }
    void cleanupTestCase() { server.reset(); }

    // Each row: the path, the Accept-Language header (empty means the French default from get),
    // the expected status, and fragments the body must contain.
    void pages_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QByteArray>("lang");
        QTest::addColumn<int>("status");
        QTest::addColumn<QStringList>("texts");
        // Names from the database are escaped, never markup.
        QTest::newRow("houses, browser in none of the five") << "/" << QByteArray() << 200
            << QStringList{"<h1>Herden</h1>", "Stall 3 · Durchgang &lt;12&gt;", "Stall 5 · Durchgang 4",
                           "Noch keine Wägung.", "href=\"/house/3/series\"", "Ross 308"};
        // Russian is one of the five languages, so it wins over the English listed after it.
        QTest::newRow("houses, browser in Russian") << "/" << QByteArray("ru-RU,ru;q=0.9,en;q=0.8") << 200
            << QStringList{"<html lang=\"ru\"", "<h1>Стада</h1>", "Птичник 3"};
        // French is not among the five, so the next language named, Spanish, is chosen.
        QTest::newRow("houses, first of the five the browser names") << "/" << QByteArray("fr-FR, es;q=0.7, en;q=0.5")
            << 200 << QStringList{"<html lang=\"es\"", "<h1>Lotes</h1>", "Nave 3"};
        // "%1" is replaced with house 3's newest flock id in pages().
        QTest::newRow("flock in Chinese") << "/flock/%1" << QByteArray("zh-CN") << 200
            << QStringList{"<html lang=\"zh\"", "<svg", "id=\"growth-chart\"", "<table id=\"days\"", "3 号鸡舍"};
        QTest::newRow("newest series in English") << "/house/3/series" << QByteArray("en-GB") << 200
            << QStringList{"<html lang=\"en\"", "id=\"histogram\"", "class=\"bar\"", "2313-0124", "Latest weighing series"};
        // A house with no weighing series still answers 200, with a message instead of a
        // histogram.
        QTest::newRow("house without series") << "/house/5/series" << QByteArray() << 200
            << QStringList{"Noch keine Wägung."};
        QTest::newRow("unknown flock") << "/flock/999" << QByteArray() << 404 << QStringList{"Seite nicht gefunden"};
        // A path outside the pages gets the same 404 page as an unknown flock.
        QTest::newRow("unknown path") << "/etc/passwd" << QByteArray() << 404 << QStringList{"Seite nicht gefunden"};
    }
    void pages()
    {
        QFETCH(QString, path);
        QFETCH(QByteArray, lang);
        QFETCH(int, status);
        QFETCH(QStringList, texts);
        // Only rows naming a flock carry "%1"; the other paths are used as they stand.
        if (path.contains(QLatin1String("%1"))) path = path.arg(flockOf(3));
        const Reply r = page(path, lang);
        QCOMPARE(r.status, status);
        const QString html = QString::fromUtf8(r.body);
        for (const QString& t : texts)
            QVERIFY2(html.contains(t), qPrintable(t + QStringLiteral("\n") + html.right(1500)));
        // Nothing is loaded from elsewhere and nothing runs.
        QVERIFY(!html.contains(QLatin1String("<script")));
        // No absolute http link in src or href, so the page pulls nothing from another host.
        QVERIFY(!html.contains(QLatin1String("src=\"http")) && !html.contains(QLatin1String("href=\"http")));
    }

    // Rebuilds each day row of house 3's flock page from the CLI's CSV, formatted the German way,
    // and compares it cell by cell.
    void flockFiguresEqualTheCli()
    {
        const CliRun days = farm.cli({"flock", "days", "--house", "3"});
        QCOMPARE(days.exitCode, 0);
        const QStringList lines = days.out.trimmed().split(QLatin1Char('\n'));
        // The header line plus one line per day; the farm is expected to give this house 20 days.
        QCOMPARE(lines.size(), 21);
        // Columns are found by header name, so the CSV's column order does not matter.
        const QStringList head = lines.first().split(QLatin1Char(','));
        const QString html = QString::fromUtf8(page(QStringLiteral("/flock/%1").arg(flockOf(3))).body);
        QLocale de(QLocale::German, QLocale::Germany);
        // No group separator: 1234.5 becomes "1234,5", not "1.234,5".
        de.setNumberOptions(QLocale::OmitGroupSeparator);
        // An empty CSV field gives the page's placeholder `none`. Otherwise the value is rounded
        // and given a unit: "12.36" with 1 decimal becomes "12,4".
        const auto num = [&](const QString& v, int decimals, const QString& unit, const QString& none) {
            return v.isEmpty() ? none : QString(de.toString(v.toDouble(), 'f', decimals) + unit);
        };
        // "+" only for positive values that do not round to zero. "0.04" gives "0,0" with no sign,
        // "2.36" gives "+2,4", and a negative keeps the minus from toString.
        const auto signedNum = [&](const QString& v, int decimals, const QString& unit) -> QString {
            if (v.isEmpty()) return QString();
            const QString s = de.toString(v.toDouble(), 'f', decimals);
            return (v.toDouble() > 0 && s != de.toString(0.0, 'f', decimals) ? QStringLiteral("+") : QString()) + s + unit;
        };
        // Guards against a farm without targets, where every target cell would match trivially as
        // empty.
        bool anyTarget = false;
        for (int i = 1; i < lines.size(); ++i) {
            const QStringList f = lines.at(i).split(QLatin1Char(','));
            // A column missing from the header gives index -1, and value() then returns an empty
            // string.
            const auto v = [&](const char* name) { return f.value(head.indexOf(QLatin1String(name))); };
            anyTarget = anyTarget || !v("target").isEmpty();
            // Listed in the page's column order: date, count, mean, ci95, target, deviation, days
            // ahead, gain, CV, uniformity.
            const QStringList want = {
                v("age") + QLatin1Char(' ') + de.toString(QDate::fromString(v("date"), Qt::ISODate), QStringLiteral("dd.MM.yyyy")),
                v("count") + (v("small_sample") == QLatin1String("1") ? QStringLiteral(" *") : QString()),
                num(v("mean"), 1, QString(), QStringLiteral("–")),
                v("ci95").isEmpty() ? QStringLiteral("–") : QStringLiteral("±") + num(v("ci95"), 1, QString(), QString()),
                num(v("target"), 0, QString(), QString()),
                signedNum(v("deviation_pct"), 1, QStringLiteral(" %")),
                signedNum(v("days_ahead"), 1, QString()),
                num(v("gain_per_day"), 1, QString(), QString()),
                num(v("cv"), 1, QStringLiteral(" %"), QStringLiteral("–")),
                num(v("uniformity"), 1, QStringLiteral(" %"), QStringLiteral("–"))};
            // The CLI writes two decimals, the page one: each figure is the CLI's within the
            // rounding of both.
            const QStringList got = rowCells(html, v("date"));
            QCOMPARE(got.size(), want.size());
            for (int c = 0; c < want.size(); ++c) {
                // Identical cells pass. Otherwise both must be numbers with one decimal that
                // differ only by rounding.
                if (got.at(c) == want.at(c)) continue;
                // An optional "+" or "±", a German one-decimal number and an optional " %". For
                // example, "+2,4 %" gives "+", "2,4" and " %".
                static const QRegularExpression number(QStringLiteral("^([+±]?)(-?\\d+,\\d)( %)?$"));
                const auto g = number.match(got.at(c));
                const auto w = number.match(want.at(c));
                // The sign prefix and the unit must agree; only the digits may differ.
                QVERIFY2(g.hasMatch() && w.hasMatch() && g.captured(1) + g.captured(3) == w.captured(1) + w.captured(3),
                         qPrintable(got.at(c) + QStringLiteral(" / ") + want.at(c)));
                // At most one step of the last decimal, with a tiny epsilon for double error. For
                // example, an exact 12.349 shows as "12,3" on the page, while the CLI writes
                // "12.35", which rounds again to "12,4": a difference of 0.1, accepted.
                QVERIFY2(std::abs(de.toDouble(g.captured(2)) - de.toDouble(w.captured(2))) < 0.1 + 1e-9,
                         qPrintable(got.at(c) + QStringLiteral(" / ") + want.at(c)));
            }
            // A row carries the alert marker exactly when the CLI's alert column is non-empty.
            QCOMPARE(html.contains(QStringLiteral("class=\"alert\" data-date=\"%1\"").arg(v("date"))),
                     !v("alert").isEmpty());
        }
        QVERIFY(anyTarget);

        // The house's card shows the newest day of the same table.
        const QStringList last = lines.last().split(QLatin1Char(','));
        const auto lv = [&](const char* name) { return last.value(head.indexOf(QLatin1String(name))); };
        // The home page holds every house's card; contains() picks house 3's figures out of all of
        // them.
        const QStringList card = figures(QString::fromUtf8(page(QStringLiteral("/")).body));
        // On the card, the mean and the gain carry " g", which the table cells lack.
        QVERIFY2(card.contains(QStringLiteral("Durchschnitt = ") + num(lv("mean"), 1, QStringLiteral(" g"), QString())), qPrintable(card.join('\n')));
        QVERIFY(card.contains(QStringLiteral("Abweichung = ") + signedNum(lv("deviation_pct"), 1, QStringLiteral(" %"))));
        QVERIFY(card.contains(QStringLiteral("VK = ") + num(lv("cv"), 1, QStringLiteral(" %"), QStringLiteral("–"))));
        QVERIFY(card.contains(QStringLiteral("Uniformität = ") + num(lv("uniformity"), 1, QStringLiteral(" %"), QStringLiteral("–"))));
        QVERIFY(card.contains(QStringLiteral("Zunahme/Tag = ") + num(lv("gain_per_day"), 1, QStringLiteral(" g"), QString())));
    }

    void seriesFiguresEqualTheCli()
    {
        FakeDialogs d;
        int id = 0;
        {
            AppContext dm(d);
            QSqlQuery q(dm.connection());
            // House 3's newest series, with ties on date broken by the higher id; this is the
            // series the /house/3/series page is expected to show.
            q.exec(QStringLiteral("SELECT _id FROM testseries WHERE houses_id = 3 ORDER BY date DESC, _id DESC LIMIT 1"));
            QVERIFY(q.next());
            id = q.value(0).toInt();
        }
        // In English: the CLI writes the block's numbers as English does.
        const CliRun stats = farm.cli({"--lang", "en", "stats", "--series", QString::number(id), "--interval", "9"});
        QCOMPARE(stats.exitCode, 0);
        // The page is asked for in English, to match the CLI's English number format.
        const QString html = QString::fromUtf8(page(QStringLiteral("/house/3/series"), "en").body);
        const QStringList shown = figures(html);
        const QStringList lines = stats.out.split(QLatin1Char('\n'));
        int blockCells = 0;
        // The statistics block: title and value in turn, as the CLI prints them per row; the
        // line after it (the series' date and times) is not part of it.
        QStringList block = lines.mid(0, lines.indexOf(QString()));
        QVERIFY(block.size() > 1);
        // Drops the block's last line, the series' date and times.
        block.removeLast();
        for (const QString& line : block) {
            // Repeated tabs used for alignment produce empty fields, which are skipped. What
            // remains alternates title and value.
            const QStringList cells = line.split(QLatin1Char('\t'), Qt::SkipEmptyParts);
            QVERIFY2(cells.size() % 2 == 0, qPrintable(line));
            for (int c = 0; c + 1 < cells.size(); c += 2) {
                // Escaped because figures() returns page text as HTML.
                QVERIFY2(shown.contains(cells.at(c).toHtmlEscaped() + QStringLiteral(" = ") + cells.at(c + 1).toHtmlEscaped()),
                         qPrintable(cells.at(c) + QStringLiteral(" = ") + cells.at(c + 1) + "\n" + shown.join('\n')));
                ++blockCells;
            }
        }
        // At least five pairs, so an empty or mis-split block cannot pass.
        QVERIFY(blockCells >= 5);
        // The histogram's bars hold the CLI's counts class by class.
        static const QRegularExpression bar(QStringLiteral("<rect class=\"bar\"[^>]*><title>(\\d+)–(\\d+): (\\d+)</title>"));
        QStringList pageBars;
        for (auto it = bar.globalMatch(html); it.hasNext();) {
            const auto m = it.next();
            pageBars << m.captured(1) + QLatin1Char('-') + m.captured(2) + QLatin1Char('\t') + m.captured(3);
        }
        static const QRegularExpression cliBar(QStringLiteral("^\\d+-\\d+\\t\\d+$"));
        // Only lines of exactly that form count as histogram classes; the comparison checks their
        // order as well as their counts.
        const QStringList cliBars = lines.filter(cliBar);
        QVERIFY(!cliBars.isEmpty());
        QCOMPARE(pageBars, cliBars);
    }

    // House 7 restocked from the command line: its card shows the flock now in and links the
    // earlier one; each flock's page holds exactly its own days, those the CLI lists for it.
    void aRestockedHouseShowsBothFlocks()
    {
        // Dates are relative to today, so the check-in and check-out fall inside the days just
        // generated for house 7.
        const QDate today = QDate::currentDate();
        const auto iso = [](const QDate& d) { return d.toString(Qt::ISODate); };
        // Generates 12 days of series for house 7, checks in flock A, checks it out 6 days ago,
        // and checks in flock B 5 days ago.
        const QList<QStringList> steps = {
            {"generate", "gaustest", "--days", "12", "--per-day", "20", "--house", "7", "--sn", "2313-0777",
             "--mean", "300", "--kind", "M", "--seed", "5"},
            {"flock", "checkin", "--house", "7", "--name", "Durchgang A", "--breed", "Ross 308", "--origin",
             "Nord", "--hatch", iso(today.addDays(-21)), "--checkin", iso(today.addDays(-20))},
            {"flock", "checkout", "--house", "7", "--date", iso(today.addDays(-6))},
            {"flock", "checkin", "--house", "7", "--name", "Durchgang B", "--breed", "Cobb", "--origin",
             "Nord", "--hatch", iso(today.addDays(-6)), "--checkin", iso(today.addDays(-5))},
        };
        for (const QStringList& step : steps) {
            const CliRun r = farm.cli(step);
            // A failing step reports its command line and the CLI's error output.
            QVERIFY2(r.exitCode == 0, qPrintable(step.join(QLatin1Char(' ')) + r.err));
        }
        int a = 0, b = 0;
        // The days the house was weighed, split at the restock: up to A's check-out, from B's check-in.
        QStringList wantA, wantB;
        {
            FakeDialogs d;
            AppContext dm(d);
            // Entry 0 is taken as B and entry 1 as A, which relies on the list putting the newest
            // flock first.
            const QList<FlockRow> flocks = FlockBook(dm).flocksOfHouse(7);
            QCOMPARE(flocks.size(), 2);
            b = flocks.at(0).id;
            a = flocks.at(1).id;
            QSqlQuery q(dm.connection());
            QVERIFY(q.exec(
                QStringLiteral("SELECT DISTINCT date(date) FROM testseries WHERE houses_id = 7 ORDER BY 1")));
            while (q.next()) {
                const QDate day = QDate::fromString(q.value(0).toString(), Qt::ISODate);
                // The check-out day belongs to A and the next day, B's check-in, to B. Whole days
                // leave no day unassigned.
                if (day <= today.addDays(-6)) wantA << iso(day);
                if (day >= today.addDays(-5)) wantB << iso(day);
            }
        }
        // At least five days on each side, so the split is really tested.
        QVERIFY(wantA.size() >= 5 && wantB.size() >= 5);
        static const QRegularExpression dayRow(QStringLiteral("data-date=\"([0-9-]+)\""));
        const auto pageDays = [&](int flock) {
            QStringList out;
            const QString html = QString::fromUtf8(page(QStringLiteral("/flock/%1").arg(flock)).body);
            for (auto it = dayRow.globalMatch(html); it.hasNext();)
                out << it.next().captured(1);
            // ISO dates sort chronologically as strings, which matches the query's order.
            std::sort(out.begin(), out.end());
            return out;
        };
        const auto cliDays = [&](int flock) {
            QStringList lines = farm.cli({"flock", "days", "--flock", QString::number(flock)})
                                    .out.trimmed()
                                    .split(QLatin1Char('\n'));
            // Drops the CSV header; the first column of each remaining line is taken as the date.
            lines.removeFirst();
            for (QString& l : lines)
                l = l.section(QLatin1Char(','), 0, 0);
            return lines;
        };
        QCOMPARE(cliDays(a), wantA);
        QCOMPARE(pageDays(a), wantA);
        QCOMPARE(cliDays(b), wantB);
        QCOMPARE(pageDays(b), wantB);

        const QString home = QString::fromUtf8(page(QStringLiteral("/")).body);
        // Greater than 0, since the card cannot start at the very beginning of the document.
        const qsizetype card = home.indexOf(QStringLiteral("id=\"house-7\""));
        QVERIFY(card > 0);
        // The card runs from its id to the next </section>, so texts from other houses' cards
        // cannot satisfy the checks below.
        const QString house7 = home.mid(card, home.indexOf(QStringLiteral("</section>"), card) - card);
        const QLocale de(QLocale::German, QLocale::Germany);
        const auto shortDe = [&](int daysAgo) {
            return de.toString(today.addDays(-daysAgo), QStringLiteral("dd.MM.yyyy"));
        };
        // B is current, and A is listed under earlier flocks with its check-in and check-out
        // dates, 20 and 6 days ago.
        for (const QString& t : {QStringLiteral("Stall 7 · Durchgang B"), QStringLiteral("Frühere Herden"),
                                 QStringLiteral("<a href=\"/flock/%1\">Durchgang A: %2 – %3</a>")
                                     .arg(a)
                                     .arg(shortDe(20), shortDe(6))})
            QVERIFY2(house7.contains(t), qPrintable(t + QStringLiteral("\n") + house7));
        // A must not also appear as the house's current flock.
        QVERIFY(!house7.contains(QStringLiteral("Stall 7 · Durchgang A")));
        // The earlier flock's page says when it was in the house.
        QVERIFY(QString::fromUtf8(page(QStringLiteral("/flock/%1").arg(a)).body)
                    .contains(QStringLiteral("Durchgang A: %1 – %2").arg(shortDe(20), shortDe(6))));
    }

    void access_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("cookie"); // none, wrong, off (the code with its last character changed), right
        QTest::addColumn<int>("status");
        QTest::newRow("no code") << "/" << "none" << 403;
        QTest::newRow("wrong cookie") << "/" << "wrong" << 403;
        QTest::newRow("cookie one character off") << "/" << "off" << 403;
        // A wrong code in the query is refused outright, with no redirect.
        QTest::newRow("wrong code in the link") << "/?token=abc" << "none" << 403;
        // A correct code in the query is answered with 303, which sets the cookie.
        QTest::newRow("code in the link") << "/flock/1?token=CODE" << "none" << 303;
        // The path begins with "//"; the case checks that Location stays on this server.
        QTest::newRow("code in a link to another host") << "//evil.example/?token=CODE" << "none" << 303;
        QTest::newRow("right cookie") << "/" << "right" << 200;
    }
    void access()
    {
        QFETCH(QString, path);
        QFETCH(QString, cookie);
        QFETCH(int, status);
        // "CODE" in a row's path stands for the current access code.
        path.replace(QLatin1String("CODE"), token);
        QByteArray c;
        if (cookie == QLatin1String("wrong")) c = "x";
        // Replaces the last character with 'A', or with 'B' if it already was 'A', so the cookie
        // differs from the code in exactly one place.
        if (cookie == QLatin1String("off")) c = token.left(token.size() - 1).toUtf8() + (token.endsWith('A') ? 'B' : 'A');
        if (cookie == QLatin1String("right")) c = token.toUtf8();
        const Reply r = get(path, c);
        QCOMPARE(r.status, status);
        if (status == 403)
            QVERIFY(QString::fromUtf8(r.body).contains(QStringLiteral("Einstellungen &gt; Ansicht für das Telefon")));
        if (status == 303) {
            // The code leaves the address for a cookie that scripts cannot read and other sites
            // cannot send.
            // Always a page of this server, never another host ("//host/...").
            if (path.startsWith(QLatin1String("//")))
                QVERIFY2(r.location.startsWith('/') && !r.location.startsWith("//"), r.location.constData());
            else
                QCOMPARE(r.location, QByteArray("/flock/1"));
            // The cookie holds the full code, ended by ';' before its attributes.
            QVERIFY(r.setCookie.startsWith(QByteArray(QByteArray(WebAccess::CookieName) + '=' + token.toUtf8() + ';')));
            QVERIFY(r.setCookie.contains("HttpOnly"));
            QVERIFY(r.setCookie.contains("SameSite=Strict"));
        }
    }

    void renewedCodeLocksTheOldOneOut()
    {
        const QString old = token;
        // The same server takes the fresh code at once.
        const QString fresh = WebSettings::renewToken();
        QVERIFY(fresh != old);
        server->setToken(fresh);
        QCOMPARE(get(QStringLiteral("/"), old.toUtf8()).status, 403);
        QCOMPARE(get(QStringLiteral("/"), fresh.toUtf8()).status, 200);
        // The stored code is the fresh one, so later cases and CLI runs see it.
        QCOMPARE(WebSettings::load().token, fresh);
        // The code is a secret: in a file only its owner may read, never in settings.ini.
        const QFileDevice::Permissions p = QFile::permissions(WebSettings::tokenFile());
        QVERIFY(p.testFlag(QFileDevice::ReadOwner));
        QVERIFY(!(p & (QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ReadOther |
                       QFileDevice::WriteOther)));
        QFile ini(DataDir::file(QStringLiteral("settings.ini")));
        QVERIFY(ini.open(QIODevice::ReadOnly));
        // settings.ini must not contain the code.
        QVERIFY(!ini.readAll().contains(fresh.toLatin1()));
        // Later cases send the fresh code; they would get 403 with the old one.
        token = fresh;
    }

    void headAnswersWithoutBody()
    {
        const Reply full = page(QStringLiteral("/"));
        // The same path, code and default language as the GET above, so the two bodies would be
        // equal.
        const Reply head = get(QStringLiteral("/"), token.toUtf8(), {}, "HEAD");
        QCOMPARE(head.status, 200);
        QVERIFY(head.body.isEmpty());
        // HEAD reports the length the GET body actually had.
        QCOMPARE(head.contentLength, QByteArray::number(full.body.size()));
    }

    void refused_data()
    {
        // Raw requests, sent through rawStatus, because several are not well-formed HTTP.
        QTest::addColumn<QByteArray>("request");
        QTest::addColumn<int>("status");
        const QByteArray host = "Host: 127.0.0.1\r\n";
        QTest::newRow("POST") << QByteArray("POST / HTTP/1.1\r\n" + host + "Content-Length: 3\r\n\r\na=b") << 405;
        QTest::newRow("DELETE") << QByteArray("DELETE /flock/1 HTTP/1.1\r\n" + host + "\r\n") << 405;
        // Only 4 body bytes follow a claimed gigabyte; the refusal must come from the announced
        // length alone.
        QTest::newRow("GET with a huge body announced")
            << QByteArray("GET / HTTP/1.1\r\n" + host + "Content-Length: 1000000000\r\n\r\nxxxx") << 413;
        // A chunked body on a GET is refused with the same 413 code.
        QTest::newRow("chunked body") << QByteArray("GET / HTTP/1.1\r\n" + host + "Transfer-Encoding: chunked\r\n\r\n5\r\nhello\r\n") << 413;
        // A single 20000-byte header line is refused with 431.
        QTest::newRow("huge headers")
            << QByteArray("GET / HTTP/1.1\r\n" + host + "X-Pad: " + QByteArray(20000, 'a') + "\r\n\r\n") << 431;
        // The head never ends with a blank line; 100000 bytes without an end must still draw a
        // 431.
        QTest::newRow("endless head without an end")
            << QByteArray("GET / HTTP/1.1\r\n" + host + "X-Pad: " + QByteArray(100000, 'b')) << 431;
    }
    void refused()
    {
        QFETCH(QByteArray, request);
        QFETCH(int, status);
        // Each refusal must arrive as a status line.
        QCOMPARE(rawStatus(server->port(), request), status);
        // The server goes on answering others.
        QCOMPARE(page(QStringLiteral("/")).status, 200);
    }

    // Even with a valid code in both the query and the cookie, POST gets 405 and an Allow header
    // naming GET and HEAD.
    void postRefusedAlsoWithTheCode()
    {
        QByteArray answer;
        const QByteArray rq = "POST /?token=" + token.toUtf8() + " HTTP/1.1\r\nHost: x\r\nCookie: " +
                              QByteArray(WebAccess::CookieName) + '=' + token.toUtf8() + "\r\nContent-Length: 0\r\n\r\n";
        QCOMPARE(rawStatus(server->port(), rq, &answer), 405);
        QVERIFY(answer.contains("Allow: GET, HEAD"));
    }

    void rateLimitPerClient()
    {
        // The case moves the time forward through clock.t instead of waiting.
        FakeClock clock;
        WebServer::Limits l;
        l.requestsPerWindow = 3;
        l.windowSeconds = 60;
        // A server of its own, so the shared server's limits and counts are untouched.
        WebServer limited(l);
        QVERIFY(limited.start(QHostAddress::LocalHost, 0, token));
        const auto status = [&] {
            QByteArray a;
            return rawStatus(limited.port(),
                             "GET / HTTP/1.1\r\nHost: x\r\nConnection: close\r\nCookie: " + QByteArray(WebAccess::CookieName) +
                                 '=' + token.toUtf8() + "\r\n\r\n",
                             &a);
        };
        // Three requests fit in the window; the fourth gets 429.
        QCOMPARE(status(), 200);
        QCOMPARE(status(), 200);
        QCOMPARE(status(), 200);
        QCOMPARE(status(), 429);
        clock.t = clock.t.addSecs(30);
        // 30 seconds later the first requests are still inside the 60-second window.
        QCOMPARE(status(), 429);
        clock.t = clock.t.addSecs(31);
        // 61 seconds after the start the earlier requests have left the window, and a request is
        // served again.
        QCOMPARE(status(), 200);
    }

    void connectionsAreBounded()
    {
        WebServer::Limits l;
        l.maxConnections = 2;
        WebServer small(l);
        QVERIFY(small.start(QHostAddress::LocalHost, 0, token));
        // Two idle connections fill both slots of this server.
        QTcpSocket a, b;
        a.connectToHost(QHostAddress::LocalHost, small.port());
        b.connectToHost(QHostAddress::LocalHost, small.port());
        QVERIFY(a.waitForConnected(5000) && b.waitForConnected(5000));
        QByteArray answer;
        // A third client gets 503.
        QCOMPARE(rawStatus(small.port(), "GET / HTTP/1.1\r\nHost: x\r\n\r\n", &answer), 503);
        // Once one closes, a new client is served.
        a.disconnectFromHost();
        // The reply is 403 because this request carries no code, which shows it was handled past
        // the limit. The retry waits up to 20 seconds for the server to notice the closed
        // connection.
        QTRY_COMPARE_WITH_TIMEOUT(rawStatus(small.port(), "GET / HTTP/1.1\r\nHost: x\r\n\r\n"), 403, 20000);
    }

    void anyAddressIsRefused_data()
    {
        QTest::addColumn<QString>("address");
        QTest::newRow("0.0.0.0") << "0.0.0.0";
        QTest::newRow("::") << "::";
    }
    void anyAddressIsRefused()
    {
        QFETCH(QString, address);
        WebServer s;
        // Listening on any address fails at start, with an error message.
        QVERIFY(!s.start(QHostAddress(address), 0, token));
        QVERIFY(!s.error().isEmpty());
    }

    void logHasRequestsButNoCode()
    {
        // The code travels in the query here, and the log must still not contain it.
        QCOMPARE(get(QStringLiteral("/house/3/series?token=") + token).status, 303);
        QString log;
        // Log files are found anywhere under the data folder, by "Protokoll" in their path.
        QDirIterator it(farm.dir->path(), QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString f = it.next();
            if (!f.contains(QLatin1String("Protokoll"))) continue;
            QFile file(f);
            QVERIFY(file.open(QIODevice::ReadOnly));
            log += QString::fromUtf8(file.readAll());
        }
        // The line gives the client, the method, the path without its query, and the status.
        QVERIFY2(log.contains(QLatin1String("Web: 127.0.0.1 GET /house/3/series 303")), qPrintable(log.right(2000)));
        // Written by earlier cases' refused requests, so this case relies on them having run
        // first.
        QVERIFY(log.contains(QLatin1String("GET / 403")));
        QVERIFY(!log.contains(token));
    }

    void pagesReadBesideAWriter()
    {
        // The window holds a write transaction (a readout storing its series): the pages still
        // answer from their own connection.
        FakeDialogs d;
        AppContext dm(d);
        // In WAL mode another connection can read while a write transaction is open.
        QCOMPARE(dm.journalMode(), QStringLiteral("wal"));
        dm.beginTransaction();
        QSqlQuery q(dm.connection());
        // A write left uncommitted while the page is requested.
        QVERIFY(q.exec(QStringLiteral("UPDATE flocks SET description = 'Neu' WHERE number = 3")));
        const Reply r = page(QStringLiteral("/"));
        // Rolled back only after the answer has arrived, so the page was served during the write.
        dm.rollback();
        QCOMPARE(r.status, 200);
        // The page shows the committed description, not the uncommitted "Neu".
        QVERIFY(QString::fromUtf8(r.body).contains(QLatin1String("Durchgang &lt;12&gt;")));
    }

    void serveCommand()
    {
        QProcess p;
        startCli(p, {"--data-dir", farm.dir->path(), "serve", "--listen", "127.0.0.1:0"});
        // The first output line is the link to open: this host's address, the port chosen and the
        // current code.
        QVERIFY(p.waitForReadyRead(30000));
        const QString first = QString::fromUtf8(p.readLine()).trimmed();
        QVERIFY2(first.startsWith(QLatin1String("http://127.0.0.1:")) && first.endsWith(QStringLiteral("/?token=") + token),
                 qPrintable(first));
        const QUrl url(first);
        QNetworkRequest rq(url);
        rq.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
        QNetworkReply* r = nam.get(rq);
        QSignalSpy done(r, &QNetworkReply::finished);
        QVERIFY(done.wait(30000));
        // The link's code is taken: 303, and redirects are not followed.
        QCOMPARE(r->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), 303);
        r->deleteLater();
        p.terminate();
        QVERIFY(p.waitForFinished(30000));
        // After terminate() the process must end normally with exit code 0.
        QCOMPARE(p.exitStatus(), QProcess::NormalExit);
        QCOMPARE(p.exitCode(), 0);
    }

    void serveRefusesForeignAndAnyAddresses_data()
    {
        QTest::addColumn<QString>("listen");
        QTest::newRow("any address") << "0.0.0.0:8087";
        // An address this machine does not have, and a host name instead of an address.
        QTest::newRow("not this PC's") << "192.0.2.7:8087";
        QTest::newRow("no address") << "barn:80";
    }
    void serveRefusesForeignAndAnyAddresses()
    {
        QFETCH(QString, listen);
        const CliRun r = farm.cli({"serve", "--listen", listen});
        // Exit code 2, nothing on standard output, and a message on standard error.
        QCOMPARE(r.exitCode, 2);
        QVERIFY(r.out.isEmpty());
        QVERIFY(!r.err.isEmpty());
    }
};

QTEST_MAIN(TestWebServer)
#include "tst_server.moc"
