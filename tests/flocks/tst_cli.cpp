// floka-cli flock as a farm PC's script runs it: the real program on a data folder with a real
// database, compared with what the program's core computes and draws.
#include "core/db/appcontext.h"
#include "core/flocks/flockbook.h"
#include "core/flocks/flockoverview.h"
#include "core/flocks/growthcompare.h"
#include "core/i18n/translator.h"
#include "support/cliprocess.h"
#include "support/fakedialogs.h"
#include "support/testenv.h"

#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSqlQuery>
#include <QtTest>

namespace {

using Result = CliRun;

} // namespace

// Each test function runs the real command-line program against its own temporary data folder and
// then checks the printed output, the exit code or the written files. Where it can, it compares
// them with what the core classes compute from the same database. The exit codes used here are 0
// for success, 1 for a valid request that fails or finds alerts, 2 for wrong usage, and 3 for
// alerts that could not be checked.
class TestFlockCli : public QObject
{
    Q_OBJECT

    std::unique_ptr<TempDataDir> dir;

    // Every call gets the test's folder as data directory, so the program reads the settings and
    // database this test wrote.
    Result run(const QStringList& args) const
    {
        return runCli(QStringList{QStringLiteral("--data-dir"), dir->path()} + args);
    }
    // For example, flock("stats", {"--house", "3"}) runs "--data-dir <dir> flock stats --house 3".
    Result flock(const QString& sub, const QStringList& args = {}) const
    {
        return run(QStringList{QStringLiteral("flock"), sub} + args);
    }
    // Each value follows its flag, so tests change one with args[indexOf(flag) + 1]. The house
    // value is at index 1. The comma in the origin exercises CSV quoting in the lists.
    QStringList checkinArgs(const QString& name) const
    {
        return {"--house",       "3",       "--name",     name,        "--breed",   "Ross 308", "--origin",
                "Nord, Halle 2", "--hatch", "2024-02-28", "--checkin", "2024-03-01"};
    }

private Q_SLOTS:
    // Qt Test calls this before every test function, so each one starts with an empty folder and
    // no flocks; wrongUse relies on that when it counts zero flocks.
    void init()
    {
        dir = std::make_unique<TempDataDir>();
        // The program speaks the data folder's language: the lines asserted below are German.
        dir->writeSettings(QStringLiteral("[General]\nlang=de\n"));
        // Without the shipped translations the German lines asserted below could not match, so the
        // test stops here if they are not installed.
        QVERIFY(TranslatorFile::installShipped(dir->path(), qEnvironmentVariable("FLOKA_BINARY_DIR")));
    }
    // Qt Test calls this after every test function; the folder object is dropped so the next init
    // builds a new one.
    void cleanup() { dir.reset(); }

    void fiftyDaysOfAFlock()
    {
        // 50 days of weighings of house 3 up to the program's today, checked in before the first.
        const Result g = run({"generate", "gaustest", "--days", "50", "--per-day", "60", "--house", "3",
                              "--sn", "2313-0124", "--mean", "400", "--kind", "M", "--seed", "7"});
        // The generated weighings must exist before check-in, because check-in reports how many
        // day rows it found.
        QCOMPARE(g.exitCode, 0);
        // The check-in is 60 days back, before the first of the 50 generated days up to today, so
        // all 50 days belong to the flock.
        const QDate checkin = QDate::currentDate().addDays(-60);
        QStringList args = checkinArgs(QStringLiteral("Durchgang 12"));
        args[args.indexOf(QStringLiteral("--checkin")) + 1] = checkin.toString(Qt::ISODate);
        Result r = flock(QStringLiteral("checkin"), args);
        QCOMPARE(r.exitCode, 0);
        // Only the start is fixed; the whole output is printed if it differs.
        QVERIFY2(r.out.startsWith(QStringLiteral("Eingestallt: Herde 1 in Stall 3, 50 Zeilen Tagesstatistik")),
                 qPrintable(r.out));

        FakeDialogs dialogs;
        // The core opens the same database only after the check-in, so it sees the flock just
        // created.
        AppContext dm(dialogs);
        FlockBook book(dm);
        const QList<StatisticRow> rows = book.statisticRows(book.newestFlock(3));
        // The core reads one row per weighing day, the same 50 the check-in reported.
        QCOMPARE(rows.size(), 50);

        r = flock(QStringLiteral("stats"), {"--house", "3"});
        QCOMPARE(r.exitCode, 0);
        const QStringList lines = r.out.trimmed().split(QLatin1Char('\n'));
        // One header line plus one line per day: 1 + 50 = 51.
        QCOMPARE(lines.size(), 51);
        QCOMPARE(lines.first(), QStringLiteral("date,house,count,min,max,avg,stda,cv,uniformity,sumUp"));
        const StatisticRow& first = rows.first();
        // The expected line is formatted from the core's first row: min and max as they are, the
        // four measures with two decimals, count 60 from --per-day and sumUp 0.
        QCOMPARE(lines.at(1), QStringLiteral("%1,3,60,%2,%3,%4,%5,%6,%7,0")
                                  .arg(first.date.toString(Qt::ISODate))
                                  .arg(first.smin)
                                  .arg(first.smax)
                                  .arg(first.savg, 0, 'f', 2)
                                  .arg(first.sdeviation.value(), 0, 'f', 2)
                                  .arg(first.scv.value(), 0, 'f', 2)
                                  .arg(first.suniformity.value(), 0, 'f', 2));

        r = flock(QStringLiteral("stats"), {"--house", "3", "--format", "json"});
        QCOMPARE(r.exitCode, 0);
        // The JSON form is an array with one object per day, in the same order as the core's rows.
        const QJsonArray a = QJsonDocument::fromJson(r.out.toUtf8()).array();
        QCOMPARE(a.size(), 50);
        QCOMPARE(a.last().toObject().value(QStringLiteral("date")).toString(),
                 rows.last().date.toString(Qt::ISODate));
        // The average is compared as a double with the core's value, not as text.
        QCOMPARE(a.last().toObject().value(QStringLiteral("avg")).toDouble(), rows.last().savg);
        QCOMPARE(a.last().toObject().value(QStringLiteral("count")).toInt(), 60);

        // The chart file is the core's drawing of the house in the configured language.
        const QString png = dir->file(QStringLiteral("chart.png"));
        // The size option decides the PNG's pixel size, which the comparison below needs to match
        // exactly.
        r = flock(QStringLiteral("chart"), {"--house", "3", "--out", png, "--size", "900x450"});
        QCOMPARE(r.exitCode, 0);
        QImage got(png);
        QCOMPARE(got.size(), QSize(900, 450));
        // startLanguage returns the value that FlockOverview::texts takes; it picks German, as the
        // settings file does.
        const int de = dm.translator().startLanguage(QStringLiteral("de"));
        QImage want(900, 450, QImage::Format_RGB32);
        // The house's flock: its x axis counts the birds' age, as its table of days does.
        const GrowthSettings gs = GrowthSettings::load();
        const GrowthChart chart =
            GrowthCompare::chartForFlock(dm, GrowthCompare::forFlock(dm, book.newestFlock(3), gs), gs);
        // A flock chart is weekly and counts the birds' age along its x axis.
        QCOMPARE(chart.mode, GrowthChart::Mode::Weekly);
        QVERIFY(chart.ages);
        drawGrowthChart(want, chart, FlockOverview::texts(dm, de));
        // The loaded file is converted to RGB32 so that only pixels are compared, not the image
        // format.
        QCOMPARE(got.convertToFormat(QImage::Format_RGB32), want);
    }

    void checkInAgainCheckOutAndList()
    {
        // The first check-in into the empty house 3 must succeed so that the next one meets an
        // existing flock.
        QCOMPARE(flock(QStringLiteral("checkin"), checkinArgs(QStringLiteral("Durchgang 12"))).exitCode, 0);
        // An existing flock is overwritten only when asked to.
        Result r = flock(QStringLiteral("checkin"), checkinArgs(QStringLiteral("Durchgang 13")));
        // Exit 1 is a refused request, and the message must point at the option that allows it.
        QCOMPARE(r.exitCode, 1);
        QVERIFY(r.err.contains(QStringLiteral("--update")));
        // With --update the name is replaced; the list below still shows a single flock with id 1,
        // so nothing was added.
        QCOMPARE(flock(QStringLiteral("checkin"), checkinArgs(QStringLiteral("Durchgang 13")) << "--update")
                     .exitCode,
                 0);

        r = flock(QStringLiteral("checkout"), {"--house", "3", "--date", "2024-04-30"});
        QCOMPARE(r.exitCode, 0);
        r = flock(QStringLiteral("list"));
        QCOMPARE(r.exitCode, 0);
        // The origin holds a comma and is quoted; the other fields are printed as they are.
        QCOMPARE(
            r.out,
            QStringLiteral("id,house,name,hatch,origin,breed,checkin,checkout\n"
                           "1,3,Durchgang 13,2024-02-28,\"Nord, Halle 2\",Ross 308,2024-03-01,2024-04-30\n"));
        r = flock(QStringLiteral("list"), {"--format", "json"});
        const QJsonObject f = QJsonDocument::fromJson(r.out.toUtf8()).array().first().toObject();
        // JSON carries the origin as a plain string, without CSV quoting.
        QCOMPARE(f.value(QStringLiteral("origin")).toString(), QStringLiteral("Nord, Halle 2"));
        QCOMPARE(f.value(QStringLiteral("checkout")).toString(), QStringLiteral("2024-04-30"));
    }

    // A series of house 3 with its weighings, written as a readout stores it.
    void addSeries(const QString& start, const QList<int>& values) const
    {
        FakeDialogs dialogs;
        AppContext dm(dialogs);
        QSqlQuery q(dm.connection());
        // The id is count + 1, so series get 1, 2, 3 … in the order this helper is called.
        QVERIFY(
            q.exec(QStringLiteral("INSERT INTO testseries (testseries_id, houses_id, dev_sn, date) VALUES "
                                  "((SELECT count(*) + 1 FROM testseries), 3, '2313-0001', '%1')")
                       .arg(start)));
        // The new series' id ties its measurements to it.
        const int id = q.lastInsertId().toInt();
        int n = 0;
        // Each bird is numbered from 1 and stamped with the series' own start time.
        for (int v : values)
            QVERIFY(q.exec(
                QStringLiteral("INSERT INTO measurements (testseries_id, value, mt, timestamp, number, "
                               "gender1) VALUES (%1, %2, 1, '%3', %4, 3)")
                    .arg(id)
                    .arg(v)
                    .arg(start)
                    .arg(++n)));
    }

    // A house restocked from the command line: flock 1 checked in, weighed and checked out, flock 2
    // checked in and weighed. Both keep their own record and days, and each can be looked at.
    void aRestockedHouse()
    {
        // Four birds on 2 March and two on 9 March, both after the first flock's check-in on 1
        // March.
        addSeries(QStringLiteral("2024-03-02 07:00:00"), {900, 1000, 1100, 1200});
        addSeries(QStringLiteral("2024-03-09 07:00:00"), {1500, 1600});
        Result r = flock(QStringLiteral("checkin"), checkinArgs(QStringLiteral("Durchgang 12")));
        QCOMPARE(r.exitCode, 0);
        // Two series on two different days give two rows of day statistics.
        QCOMPARE(r.out.trimmed(), QStringLiteral("Eingestallt: Herde 1 in Stall 3, 2 Zeilen Tagesstatistik"));
        // Checking out on 10 April closes flock 1, so the April series below belong to the next
        // flock.
        QCOMPARE(flock(QStringLiteral("checkout"), {"--house", "3", "--date", "2024-04-10"}).exitCode, 0);

        addSeries(QStringLiteral("2024-04-16 07:00:00"), {60, 70});
        addSeries(QStringLiteral("2024-04-23 07:00:00"), {180, 190});
        QStringList b = checkinArgs(QStringLiteral("Durchgang 13"));
        b[b.indexOf(QStringLiteral("--hatch")) + 1] = QStringLiteral("2024-04-14");
        // The new flock hatches on 14 April and is checked in on 15 April, before its weighings on
        // 16 and 23 April.
        b[b.indexOf(QStringLiteral("--checkin")) + 1] = QStringLiteral("2024-04-15");
        // --update changes only a flock still in the house: the checked-out one is left alone.
        r = flock(QStringLiteral("checkin"), QStringList(b) << "--update");
        // Flock 1 is checked out, so --update finds no flock in the house and a new flock 2 is
        // created.
        QCOMPARE(r.exitCode, 0);
        QCOMPARE(r.out.trimmed(), QStringLiteral("Eingestallt: Herde 2 in Stall 3, 2 Zeilen Tagesstatistik"));
        // A third flock while the second is in: refused, saying which flock is in and what to do.
        r = flock(QStringLiteral("checkin"), checkinArgs(QStringLiteral("Durchgang 14")));
        // Exit 1 while flock 2 is still in the house. The message names the flock and tells the
        // user to check it out.
        QCOMPARE(r.exitCode, 1);
        QVERIFY2(r.err.contains(QStringLiteral("Herde 2 \"Durchgang 13\" (Check-In 2024-04-15)")),
                 qPrintable(r.err));
        QVERIFY2(r.err.contains(QStringLiteral("flock checkout")), qPrintable(r.err));

        r = flock(QStringLiteral("list"));
        // Flock 1 keeps its check-out date; flock 2 has an empty check-out field.
        QCOMPARE(r.out, QStringLiteral(
                            "id,house,name,hatch,origin,breed,checkin,checkout\n"
                            "1,3,Durchgang 12,2024-02-28,\"Nord, Halle 2\",Ross 308,2024-03-01,2024-04-10\n"
                            "2,3,Durchgang 13,2024-04-14,\"Nord, Halle 2\",Ross 308,2024-04-15,\n"));
        const QString header = QStringLiteral("date,house,count,min,max,avg,stda,cv,uniformity,sumUp\n");
        r = flock(QStringLiteral("stats"), {"--flock", "1"});
        QCOMPARE(r.exitCode, 0);
        // Worked for 900, 1000, 1100 and 1200: mean 1050. The sample deviation is sqrt((150² + 50²
        // + 50² + 150²) / 3) = 129.10, and the CV is 129.10 / 1050 = 12.30 %. Only 1000 and 1100
        // lie within 10 % of the mean, giving a uniformity of 2 / 4 = 50.00. For 1500 and 1600 the
        // deviation is 70.71, the CV 4.56 % and both birds lie within range.
        QCOMPARE(r.out, header + QStringLiteral("2024-03-02,3,4,900,1200,1050.00,129.10,12.30,50.00,0\n"
                                                "2024-03-09,3,2,1500,1600,1550.00,70.71,4.56,100.00,0\n"));
        // The house's newest flock, also by its id.
        const QString second = header + QStringLiteral("2024-04-16,3,2,60,70,65.00,7.07,10.88,100.00,0\n"
                                                       "2024-04-23,3,2,180,190,185.00,7.07,3.82,100.00,0\n");
        // Asking by house gives the house's newest flock, so it matches flock 2 asked by id.
        QCOMPARE(flock(QStringLiteral("stats"), {"--house", "3"}).out, second);
        QCOMPARE(flock(QStringLiteral("stats"), {"--flock", "2"}).out, second);
        // Ages from each flock's own hatch.
        r = flock(QStringLiteral("days"), {"--flock", "1"});
        QCOMPARE(r.exitCode, 0);
        // The second field is the age from flock 1's hatch: 28 February to 2 March 2024 is 3 days,
        // because 2024 has 29 February.
        QVERIFY2(
            r.out.split(QLatin1Char('\n')).value(1).startsWith(QStringLiteral("2024-03-02,3,4,1050.00,")),
            qPrintable(r.out));
        // A header plus flock 1's two days; flock 2's days are not included.
        QCOMPARE(r.out.trimmed().split(QLatin1Char('\n')).size(), 3);
        r = flock(QStringLiteral("days"), {"--house", "3"});
        // Flock 2 counts from its own hatch: 14 to 16 April is age 2.
        QVERIFY2(r.out.split(QLatin1Char('\n')).value(1).startsWith(QStringLiteral("2024-04-16,2,2,65.00,")),
                 qPrintable(r.out));

        // The earlier flock's chart is its own days, drawn as the core draws them.
        const QString png = dir->file(QStringLiteral("first.png"));
        QCOMPARE(flock(QStringLiteral("chart"), {"--flock", "1", "--out", png, "--size", "600x300"}).exitCode,
                 0);
        FakeDialogs dialogs;
        AppContext dm(dialogs);
        const int de = dm.translator().startLanguage(QStringLiteral("de"));
        const GrowthSettings gs = GrowthSettings::load();
        const GrowthChart chart = GrowthCompare::chartForFlock(dm, GrowthCompare::forFlock(dm, 1, gs), gs);
        // Flock 1's chart holds only its own two weighing days.
        QCOMPARE(chart.rowCount, 2);
        QImage want(600, 300, QImage::Format_RGB32);
        drawGrowthChart(want, chart, FlockOverview::texts(dm, de));
        // The program's PNG must equal, pixel for pixel, the core's drawing of the same chart in
        // German.
        QCOMPARE(QImage(png).convertToFormat(QImage::Format_RGB32), want);
        const QString pdf = dir->file(QStringLiteral("first.pdf"));
        QCOMPARE(flock(QStringLiteral("report"), {"--flock", "1", "--out", pdf, "--weight", "2000"}).exitCode,
                 0);
        // Only a non-empty file is checked for this report.
        QVERIFY(QFileInfo(pdf).size() > 0);
    }

    // Exit 2 is for unparsable or contradictory arguments: no subcommand, no house, a non-ISO
    // date, a missing output file, or dates in the wrong order. Exit 1 is for well-formed requests
    // that fail: a missing origin, or no flock to act on. Alerts for a house without a flock give
    // 3.
    void wrongUse_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<int>("exitCode");
        QTest::newRow("no subcommand") << QStringList{} << 2;
        QTest::newRow("checkin without house") << QStringList{"checkin", "--name", "x"} << 2;
        QTest::newRow("checkin with a bad date")
            << QStringList{"checkin",  "--house", "3",       "--name",     "x",         "--breed",   "y",
                           "--origin", "z",       "--hatch", "28.02.2024", "--checkin", "2024-03-01"}
            << 2;
        QTest::newRow("checkin with an empty field")
            << QStringList{"checkin", "--house", "3",          "--name",    "x",         "--breed",
                           "y",       "--hatch", "2024-02-28", "--checkin", "2024-03-01"}
            << 1;
        QTest::newRow("checkout of no flock")
            << QStringList{"checkout", "--flock", "9", "--date", "2024-04-30"} << 1;
        QTest::newRow("chart without file") << QStringList{"chart", "--house", "3"} << 2;
        QTest::newRow("chart of a house without a flock")
            << QStringList{"chart", "--house", "3", "--out", "x.png"} << 1;
        QTest::newRow("stats of a house without a flock") << QStringList{"stats", "--house", "3"} << 1;
        QTest::newRow("checkin hatched after the check-in")
            << QStringList{"checkin",  "--house", "3",       "--name",     "x",         "--breed",   "y",
                           "--origin", "z",       "--hatch", "2024-03-02", "--checkin", "2024-03-01"}
            << 2;
        QTest::newRow("checkin checked out before the check-in")
            << QStringList{"checkin",    "--house",   "3",          "--name",     "x",
                           "--breed",    "y",         "--origin",   "z",          "--hatch",
                           "2024-02-28", "--checkin", "2024-03-01", "--checkout", "2024-02-29"}
            << 2;
        // A scheduled check of a house that has no flock is no "all clear".
        QTest::newRow("alerts of a house without a flock") << QStringList{"alerts", "--house", "99"} << 3;
    }
    void wrongUse()
    {
        QFETCH(QStringList, args);
        // Each case runs from an empty folder, as init leaves it.
        const Result r = run(QStringList{QStringLiteral("flock")} + args);
        QTEST(r.exitCode, "exitCode");
        // No failure may be silent: every case writes a reason to standard error.
        QVERIFY(!r.err.isEmpty());
        FakeDialogs dialogs;
        AppContext dm(dialogs);
        // No refused command leaves a flock in the database.
        QCOMPARE(FlockBook(dm).flocks().size(), 0);
    }

    // Names a spreadsheet would run as formulas get the export's apostrophe in the lists, and a
    // curve named like a number is found by its name before the curve with that id.
    void namesInTheLists()
    {
        // Name, breed and origin each begin with a character that spreadsheets treat as the start
        // of a formula.
        QCOMPARE(flock(QStringLiteral("checkin"),
                       {"--house", "3", "--name", "=SUM(A1:A9)", "--breed", "@Ross", "--origin", "+49 Nord",
                        "--hatch", "2024-02-28", "--checkin", "2024-03-01"})
                     .exitCode,
                 0);
        Result r = flock(QStringLiteral("list"));
        QCOMPARE(r.exitCode, 0);
        // Each of the three gets an apostrophe in front. Note the column order hatch, origin,
        // breed. "+49 Nord" has no comma, so it stays unquoted.
        QCOMPARE(r.out.split(QLatin1Char('\n')).value(1),
                 QStringLiteral("1,3,'=SUM(A1:A9),2024-02-28,'+49 Nord,'@Ross,2024-03-01,"));

        const QString curve = dir->file(QStringLiteral("curve.csv"));
        QFile f(curve);
        QVERIFY(f.open(QIODevice::WriteOnly));
        // A two-day curve, days 0 and 7. The same file is imported three times under different
        // names, which gives ids 1, 2 and 3.
        f.write("day,mixed\n0,40\n7,160\n");
        f.close();
        QCOMPARE(run({"target", "import", curve, "--name", "Erste"}).exitCode, 0);
        QCOMPARE(run({"target", "import", curve, "--name", "1"}).exitCode, 0);
        QCOMPARE(run({"target", "import", curve, "--name", "-Vorlage, alt"}).exitCode, 0);
        r = run({"target", "list"});
        // Curve 3's name gets the apostrophe for its leading minus and is quoted for its comma; it
        // has 2 days, from day 0 to day 7.
        QVERIFY2(r.out.contains(QStringLiteral("3,\"'-Vorlage, alt\",2,0,7\n")), qPrintable(r.out));
        // "1" matches the name of curve 2, so curve 2 is deleted, not curve 1.
        r = run({"target", "delete", "1"});
        QCOMPARE(r.exitCode, 0);
        r = run({"target", "list"});
        QVERIFY2(r.out.contains(QStringLiteral("1,Erste,")), qPrintable(r.out));
        // The line "2,1,…" of the curve named "1" is gone, while "Erste" with id 1 is still there.
        QVERIFY2(!r.out.contains(QStringLiteral("2,1,")), qPrintable(r.out));
        // With no curve of that name left, the number is an id.
        QCOMPARE(run({"target", "delete", "1"}).exitCode, 0);
        QVERIFY(!run({"target", "list"}).out.contains(QStringLiteral("Erste")));
    }

    // Three birds around `mean` in `house` on `day`, weighed by scale `sn`.
    void weigh(AppContext& dm, int house, const QDate& day, int mean,
               const QString& sn = QStringLiteral("2313-0001"))
    {
        // The series starts at 07:00 of that day, and its birds are stamped 08:00 of the same day.
        const QString d = day.toString(Qt::ISODate);
        QSqlQuery ts(dm.connection()), m(dm.connection());
        ts.prepare(QStringLiteral("INSERT INTO testseries (testseries_id, houses_id, farms_id, dev_sn, date) "
                                  "VALUES (1, :h, 1, :sn, :d)"));
        ts.bindValue(QStringLiteral(":h"), house);
        ts.bindValue(QStringLiteral(":sn"), sn);
        ts.bindValue(QStringLiteral(":d"), QString(d + QStringLiteral(" 07:00:00")));
        QVERIFY(ts.exec());
        // The measurements are tied to the id the database returns for the inserted series.
        const QVariant series = ts.lastInsertId();
        m.prepare(
            QStringLiteral("INSERT INTO measurements (testseries_id, value, mt, gender1, timestamp, number) "
                           "VALUES (:t, :v, 1, 3, :ts, :n)"));
        int n = 0;
        // The birds weigh mean − 10, mean and mean + 10. Their mean is `mean` and their sample
        // deviation is 10 g.
        for (int v : {mean - 10, mean, mean + 10}) {
            m.bindValue(QStringLiteral(":t"), series);
            m.bindValue(QStringLiteral(":v"), v);
            m.bindValue(QStringLiteral(":ts"), QString(d + QStringLiteral(" 08:00:00")));
            m.bindValue(QStringLiteral(":n"), ++n);
            QVERIFY(m.exec());
        }
    }

    // House 3 grows by 50 g a day from 540 g on day 10 to 840 g on day 16, house 4 was weighed
    // twice, house 5 once by two scales 7 % apart.
    void forecastCompareAndScaleAlerts()
    {
        // Ages below count from this date; age 16 is 17 March 2024.
        const QDate hatch(2024, 3, 1);
        {
            FakeDialogs dialogs;
            // The weighings are written through this context, which ends with the block before the
            // program runs.
            AppContext dm(dialogs);
            for (int age = 10; age <= 16; ++age)
                weigh(dm, 3, hatch.addDays(age), 40 + 50 * age);
            weigh(dm, 4, hatch.addDays(15), 700);
            weigh(dm, 4, hatch.addDays(16), 750);
            weigh(dm, 5, hatch.addDays(16), 1000);
            // The same day is weighed by a second scale 70 g heavier: 70 / 1000 = 7 %.
            weigh(dm, 5, hatch.addDays(16), 1070, QStringLiteral("2313-0002"));
        }
        // The houses are checked in in the order 3, 4, 5, so they get flocks 1, 2 and 3.
        for (const QString house : {"3", "4", "5"}) {
            QStringList args = checkinArgs(QStringLiteral("Durchgang ") + house);
            // The value at index 1 is the value of --house.
            args[1] = house;
            args[args.indexOf(QStringLiteral("--hatch")) + 1] = hatch.toString(Qt::ISODate);
            args[args.indexOf(QStringLiteral("--checkin")) + 1] = hatch.toString(Qt::ISODate);
            QCOMPARE(flock(QStringLiteral("checkin"), args).exitCode, 0);
        }

        // (2040 - 40) / 50 = day 40, 10 April; a straight line has no scatter, so no range.
        Result r = flock(QStringLiteral("forecast"), {"--house", "3", "--weight", "2040"});
        QCOMPARE(r.exitCode, 0);
        QCOMPARE(r.out,
                 QStringLiteral("date,age,low,high,method\n2024-04-10,40,2024-04-10,2024-04-10,linear\n"));
        // Flock 1 is house 3. (2041 − 40) / 50 = 40.02, which reaches the weight on day 41, 11
        // April.
        r = flock(QStringLiteral("forecast"), {"--flock", "1", "--weight", "2041", "--format", "json"});
        QCOMPARE(r.exitCode, 0);
        const QJsonObject o = QJsonDocument::fromJson(r.out.toUtf8()).object();
        QCOMPARE(o.value(QStringLiteral("date")).toString(), QStringLiteral("2024-04-11"));
        QCOMPARE(o.value(QStringLiteral("age")).toInt(), 41);
        QCOMPARE(o.value(QStringLiteral("method")).toString(), QStringLiteral("linear"));
        // The JSON form also carries the house, which the CSV line does not.
        QCOMPARE(o.value(QStringLiteral("house")).toInt(), 3);

        // No date: the reason, nothing on standard output, exit 1.
        const struct
        {
            QStringList args;
            QString reason;
        } none[] = {
            {{"--house", "3", "--weight", "800"},
             QStringLiteral("800 g ist schon erreicht: 840 g am 17.03.2024.")},
            {{"--house", "4", "--weight", "2000"},
             QStringLiteral("Keine Vorhersage für 2000 g: weniger als 3 Wiegetage.")},
            {{"--house", "99", "--weight", "2000"}, QStringLiteral("Stall 99 hat keine Herde")},
        };
        for (const auto& c : none) {
            r = flock(QStringLiteral("forecast"), c.args);
            QCOMPARE(r.exitCode, 1);
            QCOMPARE(r.out, QString());
            QVERIFY2(r.err.contains(c.reason), qPrintable(r.err));
        }
        // Exit 2 for a missing weight, a weight that is not a number, a negative weight, no house
        // or flock, an unknown format and a misspelled option.
        for (const QStringList& bad :
             {QStringList{"--house", "3"}, QStringList{"--house", "3", "--weight", "viel"},
              QStringList{"--house", "3", "--weight", "-5"}, QStringList{"--weight", "2000"},
              QStringList{"--house", "3", "--weight", "2000", "--format", "xml"},
              QStringList{"--house", "3", "--wieght", "2000"}})
            QCOMPARE(flock(QStringLiteral("forecast"), bad).exitCode, 2);
        // The help text documents exit code 1.
        QVERIFY(run({"help", "flock"}).out.contains(QStringLiteral("1: no forecast")));

        // The houses on the newest weighing day; without a target curve no deviation, so by house.
        r = flock(QStringLiteral("compare"));
        QCOMPARE(r.exitCode, 0);
        QStringList lines = r.out.trimmed().split(QLatin1Char('\n'));
        // A header plus one line per checked-in house: 1 + 3.
        QCOMPARE(lines.size(), 4);
        QCOMPARE(lines.first(), QStringLiteral("house,flock,name,day,age,mean,deviation_pct,gain_per_day,cv,"
                                               "uniformity,count,peer_median,lagging"));
        // House 3: 840 g, 50 g a day, the three birds within 10 % of the mean; CV 10 / 840.
        QCOMPARE(lines.at(1), QStringLiteral("3,1,Durchgang 3,2024-03-17,16,840.00,,50.00,%1,100.00,3,,0")
                                  .arg(QString::number(10.0 / 840 * 100, 'f', 2)));
        // House 4 gains 750 − 700 = 50 g in one day.
        QVERIFY(lines.at(2).startsWith(QStringLiteral("4,2,Durchgang 4,2024-03-17,16,750.00,,50.00,")));
        // House 5's six birds from both scales average (990 + 1000 + 1010 + 1060 + 1070 + 1080) /
        // 6 = 1035. With one weighing day it has no gain.
        QVERIFY(lines.at(3).startsWith(QStringLiteral("5,3,Durchgang 5,2024-03-17,16,1035.00,,,")));
        // A day before the first weighing: every house with "–" figures, null in JSON.
        r = flock(QStringLiteral("compare"), {"--date", "2024-03-05", "--format", "json"});
        QCOMPARE(r.exitCode, 0);
        const QJsonArray houses = QJsonDocument::fromJson(r.out.toUtf8()).array();
        QCOMPARE(houses.size(), 3);
        // All three houses are listed even with nothing weighed; their figures are null.
        QVERIFY(houses.at(0).toObject().value(QStringLiteral("mean")).isNull());
        QVERIFY(houses.at(0).toObject().value(QStringLiteral("day")).isNull());
        QCOMPARE(houses.at(0).toObject().value(QStringLiteral("lagging")).toBool(), false);
        // --date takes ISO dates only; the German form is wrong usage.
        QCOMPARE(flock(QStringLiteral("compare"), {"--date", "17.3.2024"}).exitCode, 2);

        // The two scales of house 5: an alert of its own kind, the lighter scale first.
        r = flock(QStringLiteral("alerts"), {"--house", "5"});
        // Exit 1 means at least one alert was found.
        QCOMPARE(r.exitCode, 1);
        lines = r.out.trimmed().split(QLatin1Char('\n'));
        QCOMPARE(lines.size(), 2);
        // House 5, flock 3, age 16, 3 birds on the lighter scale at 1000 g. The target columns are
        // empty. Its alert is "scale", against the other scale's 1070 g: (1070 − 1000) / 1000 =
        // 7.00 %.
        QCOMPARE(lines.at(1),
                 QStringLiteral("5,3,2024-03-17,16,3,1000.00,,,,scale,2313-0001,2313-0002,1070.00,7.00"));
        // A scale limit of 8 % lies above the 7 % difference, so no alert is raised and the exit
        // code is 0.
        QCOMPARE(flock(QStringLiteral("alerts"), {"--house", "5", "--scale", "8"}).exitCode, 0);
    }

    void targetCurvesAndAlerts()
    {
        Result r = run({"target", "list"});
        QCOMPARE(r.exitCode, 0);
        // Only the header is printed when no curve exists.
        QCOMPARE(r.out, QStringLiteral("id,name,days,first_day,last_day\n"));
        // A broken file names its line and leaves nothing behind.
        const QString bad = dir->file(QStringLiteral("bad.csv"));
        QFile f(bad);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("day,mixed\n0,40\n7,viel\n");
        f.close();
        r = run({"target", "import", bad, "--name", "Kaputt"});
        QCOMPARE(r.exitCode, 1);
        QVERIFY2(r.err.contains(QStringLiteral("Zeile 3: \"viel\" in der Spalte \"mixed\" ist keine Zahl.")),
                 qPrintable(r.err));
        // Only the header line remains: the failed import left no curve.
        QCOMPARE(run({"target", "list"}).out.count(QLatin1Char('\n')), 1);

        const QString example = sourcePath(QStringLiteral("resources/targets/example-made-up.csv"));
        r = run({"target", "import", example, "--name", "Example (made up)"});
        QCOMPARE(r.exitCode, 0);
        QCOMPARE(r.out, QStringLiteral("Importiert: Sollkurve 1 \"Example (made up)\", 9 Tage\n"));
        // A name that differs only in case counts as taken, so the import is refused.
        QCOMPARE(run({"target", "import", example, "--name", "EXAMPLE (made up)"}).exitCode, 1);
        r = run({"target", "list"});
        QCOMPARE(r.out, QStringLiteral("id,name,days,first_day,last_day\n1,Example (made up),9,0,56\n"));
        r = run({"target", "show", "1"});
        QCOMPARE(r.exitCode, 0);
        // The curve holds mixed, female and male columns, each day on its own line.
        QVERIFY(r.out.startsWith(QStringLiteral("day,mixed,female,male\n0,40,40,40\n7,160,155,165\n")));

        // No flock yet: nothing to report.
        r = flock(QStringLiteral("alerts"));
        // Without flocks there is nothing to check, and the exit code is 0.
        QCOMPARE(r.exitCode, 0);

        // A flock named for the curve's breed, behind its target from the first weeks on.
        QCOMPARE(run({"generate", "gaustest", "--days", "20", "--per-day", "30", "--house", "3", "--sn",
                      "2313-0124", "--mean", "400", "--kind", "M", "--seed", "7"})
                     .exitCode,
                 0);
        const QDate today = QDate::currentDate();
        QStringList args = checkinArgs(QStringLiteral("Durchgang 12"));
        // The breed is the curve's name in lower case. The below_target alerts further on show
        // that the flock is still compared with that curve.
        args[args.indexOf(QStringLiteral("--breed")) + 1] = QStringLiteral("example (made up)");
        args[args.indexOf(QStringLiteral("--hatch")) + 1] = today.addDays(-25).toString(Qt::ISODate);
        // Checked in on its hatch day: a check-in before the hatch is refused.
        args[args.indexOf(QStringLiteral("--checkin")) + 1] = today.addDays(-25).toString(Qt::ISODate);
        QCOMPARE(flock(QStringLiteral("checkin"), args).exitCode, 0);

        r = flock(QStringLiteral("alerts"));
        // The generated birds lie behind the curve, so alerts are found and the exit code is 1.
        QCOMPARE(r.exitCode, 1);
        QStringList lines = r.out.trimmed().split(QLatin1Char('\n'));
        QCOMPARE(lines.first(),
                 QStringLiteral("house,flock,date,age,count,mean,target,deviation_pct,cv,alert,"
                                "scale,other_scale,other_mean,difference_pct"));
        QVERIFY(lines.size() > 2);
        // The day's age counts from the hatch date.
        const QStringList last = lines.last().split(QLatin1Char(','));
        QCOMPARE(last.mid(0, 2), (QStringList{"3", "1"}));
        const QDate day = QDate::fromString(last.at(2), Qt::ISODate);
        // The age is the number of days from the hatch, 25 days ago, to the row's date.
        QCOMPARE(last.at(3).toLongLong(), today.addDays(-25).daysTo(day));
        // 30 birds a day, as --per-day asked.
        QCOMPARE(last.at(4), QStringLiteral("30"));
        // The alert names both causes; the four scale columns stay empty.
        QVERIFY(lines.last().endsWith(QStringLiteral(",below_target+cv,,,,")));
        r = flock(QStringLiteral("alerts"), {"--latest", "--house", "3"});
        QCOMPARE(r.exitCode, 1);
        // --latest keeps one alert row for the house: header + 1.
        QCOMPARE(r.out.trimmed().split(QLatin1Char('\n')).size(), 2);
        // Limits wide enough leave nothing to report.
        QCOMPARE(flock(QStringLiteral("alerts"), {"--below", "95", "--cv", "50"}).exitCode, 0);
        // Without a curve only the CV can raise an alert.
        QCOMPARE(flock(QStringLiteral("target"), {"--house", "3", "--none"}).exitCode, 0);
        // With the curve detached, even a 0 % limit below the target finds nothing, yet the CV
        // still raises alerts.
        r = flock(QStringLiteral("alerts"), {"--below", "0"});
        QCOMPARE(r.exitCode, 1);
        QVERIFY(!r.out.contains(QStringLiteral("below_target")));
        QCOMPARE(flock(QStringLiteral("alerts"), {"--cv", "50"}).exitCode, 0);
        QCOMPARE(flock(QStringLiteral("alerts"), {"--house", "x"}).exitCode, 2);
        QCOMPARE(flock(QStringLiteral("alerts"), {"--cv", "much"}).exitCode, 2);
        // The curve is assigned again by name, and the message names the flock and the curve.
        r = flock(QStringLiteral("target"), {"--house", "3", "--curve", "Example (made up)"});
        QCOMPARE(r.exitCode, 0);
        QCOMPARE(r.out, QStringLiteral("Herde 1 verglichen mit \"Example (made up)\"\n"));

        // The day table and the chart are the core's, with the target.
        FakeDialogs dialogs;
        {
            AppContext dm(dialogs);
            const GrowthSettings gs = GrowthSettings::load();
            const auto g = GrowthCompare::forFlock(dm, 1, gs);
            // The core finds the 20 generated days for flock 1.
            QCOMPARE(g.days.size(), 20);
            r = flock(QStringLiteral("days"), {"--house", "3"});
            QCOMPARE(r.exitCode, 0);
            // The program's day table is byte for byte the core's CSV of those days.
            QCOMPARE(r.out.toUtf8(), GrowthCompare::csv(g.days));
            const QString png = dir->file(QStringLiteral("target.png"));
            QCOMPARE(
                flock(QStringLiteral("chart"), {"--house", "3", "--out", png, "--size", "900x450"}).exitCode,
                0);
            QImage want(900, 450, QImage::Format_RGB32);
            const GrowthChart chart = GrowthCompare::chartForFlock(dm, g, gs);
            // With the curve assigned again, the chart must include the target.
            QVERIFY(chart.hasTarget());
            drawGrowthChart(want, chart,
                            FlockOverview::texts(dm, dm.translator().startLanguage(QStringLiteral("de"))));
            QCOMPARE(QImage(png).convertToFormat(QImage::Format_RGB32), want);
            // The printed pages: the chart and the 20 days fit on one, the houses side by side
            // take the second.
            const QString pdf = dir->file(QStringLiteral("flock.pdf"));
            r = flock(QStringLiteral("report"), {"--house", "3", "--out", pdf});
            QCOMPARE(r.exitCode, 0);
            // Two pages: the chart with the days, and the houses side by side.
            QCOMPARE(r.out, QStringLiteral("Seiten geschrieben: 2 in %1\n").arg(pdf));
            // A weight that is not a number is wrong usage.
            QCOMPARE(flock(QStringLiteral("report"), {"--house", "3", "--out", pdf, "--weight", "viel"}).exitCode,
                     2);
            QFile file(pdf);
            QVERIFY(file.open(QIODevice::ReadOnly));
            // Every PDF file begins with "%PDF-".
            QVERIFY(file.read(5) == "%PDF-");
            // An output name that is not a PDF is refused as wrong usage.
            QCOMPARE(flock(QStringLiteral("report"), {"--house", "3", "--out", dir->file("x.png")}).exitCode,
                     2);
        }

        // The lower-case name finds the curve, as the case-insensitive name check at import
        // suggests.
        r = run({"target", "rename", "example (made up)", "Beispiel"});
        QCOMPARE(r.exitCode, 0);
        r = run({"target", "delete", "Beispiel"});
        QCOMPARE(r.exitCode, 0);
        // Deleting a curve that no longer exists fails with exit code 1.
        QCOMPARE(run({"target", "delete", "Beispiel"}).exitCode, 1);
        // With its curve gone the flock falls back to the breed's curve, which is gone too.
        QCOMPARE(flock(QStringLiteral("alerts"), {"--cv", "50"}).exitCode, 0);

        // A database that cannot be opened is no "all well".
        QFile junk(dir->file(QStringLiteral("junk.db")));
        QVERIFY(junk.open(QIODevice::WriteOnly));
        // 4096 bytes of 'x' are not a database the program can open.
        junk.write(QByteArray(4096, 'x'));
        junk.close();
        dir->writeSettings(QStringLiteral("[DB]\npath=") + junk.fileName() + QStringLiteral("\n"));
        // Exit 3, as for a house without a flock, is kept apart from 0 ("nothing to report") and 1
        // ("alerts").
        QCOMPARE(flock(QStringLiteral("alerts")).exitCode, 3);
    }
};

// QTEST_MAIN provides main(). The moc include is needed because the Q_OBJECT class is defined in
// this .cpp file.
QTEST_MAIN(TestFlockCli)
#include "tst_cli.moc"
