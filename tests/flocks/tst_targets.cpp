// Target curves and the comparison of a flock's days with them, on a real database file.
#include "analysis/analysisdb.h"
#include "core/flocks/flockbook.h"
#include "core/flocks/flockreport.h"
#include "core/flocks/growthchart.h"
#include "core/flocks/growthcompare.h"
#include "core/flocks/targetbook.h"
#include "core/flocks/targetcurve.h"
#include "core/report/pagestore.h"
#include "core/report/reportrenderer.h"

#include <QFile>
#include <QImage>
#include <QtTest>

namespace {

// Three points: 40 g on day 0, 160 g on day 7, 420 g on day 14. Day 10, for example, interpolates
// to 160 + 260 x 3 / 7 ≈ 271.4 g.
const QByteArray kSmall = "day,mixed\n0,40\n7,160\n14,420\n";

// Builds a curve from the parsed points alone, with no database, leaving every other member at its
// default.
TargetCurve smallCurve()
{
    TargetCurve c;
    c.points = TargetCsv::parse(kSmall).points;
    return c;
}

} // namespace

// init gives each slot a fresh AnalysisDb and cleanup drops it, so no curve, flock or setting is
// carried from one test to the next.
class TestTargets : public QObject
{
    Q_OBJECT

    std::unique_ptr<AnalysisDb> db;

    // Adds one series for the house, with every value weighed at 08:00 of that day; an empty list
    // gives a series without weighings, a day with no figures.
    void series(int house, const QString& day, std::initializer_list<int> values)
    {
        const int id =
            db->addSeries(house, 1, QStringLiteral("2313-0001"), day + QStringLiteral(" 07:00:00"));
        QList<W> ws;
        for (int v : values)
            ws << W{v, 1, 3, day + QStringLiteral(" 08:00:00")};
        db->addWeighings(id, ws);
    }

private Q_SLOTS:
    void init() { db = std::make_unique<AnalysisDb>(); }
    void cleanup() { db.reset(); }

    void badFilesImportNothing_data()
    {
        QTest::addColumn<QByteArray>("csv");
        QTest::addColumn<TargetCsv::Problem>("problem");
        QTest::addColumn<int>("line");
        QTest::addColumn<QString>("message");
        using P = TargetCsv::Problem;
        QTest::newRow("no mixed column") << QByteArray("day,female\n0,40\n") << P::MissingColumn << 1
                                         << "Zeile 1: die Spalte \"mixed\" fehlt.";
        QTest::newRow("no day column after a comment")
            << QByteArray("# grams\nmixed\n40\n") << P::MissingColumn << 2
            << "Zeile 2: die Spalte \"day\" fehlt.";
        QTest::newRow("misspelt column") << QByteArray("day,mixed,femal\n0,40,40\n") << P::UnknownColumn << 1
                                         << "Zeile 1: unbekannte oder doppelte Spalte \"femal\".";
        QTest::newRow("decreasing days")
            << QByteArray("day,mixed\n0,40\n7,160\n5,120\n") << P::DayNotIncreasing << 4
            << "Zeile 4: der Tag 5 ist kleiner als der Tag in Zeile 3.";
        QTest::newRow("duplicate day") << QByteArray("day;mixed\n0;40\n\n7;160\n7;170\n") << P::DuplicateDay
                                       << 5 << "Zeile 5: der Tag 7 steht schon in Zeile 4.";
        QTest::newRow("text in a weight") << QByteArray("day,mixed\n0,40\n7,abc\n") << P::NotANumber << 3
                                          << "Zeile 3: \"abc\" in der Spalte \"mixed\" ist keine Zahl.";
        QTest::newRow("text in an optional weight")
            << QByteArray("day,mixed,male\n0,40,\n7,160,1x\n") << P::NotANumber << 3
            << "Zeile 3: \"1x\" in der Spalte \"male\" ist keine Zahl.";
        QTest::newRow("text in a day") << QByteArray("day;mixed\n0;40\nseven;160\n") << P::NotADay << 3
                                       << "Zeile 3: \"seven\" ist kein Lebenstag (ganze Zahl ab 0).";
        // A decimal comma in a comma file splits "40,5" into two fields, so row 2 has 3 fields
        // against a two-column header.
        QTest::newRow("decimal comma in a comma file")
            << QByteArray("day,mixed\n0,40,5\n") << P::FieldCount << 2
            << "Zeile 2: 3 Felder, die Kopfzeile hat eine andere Anzahl.";
        QTest::newRow("zero weight")
            << QByteArray("day,mixed\n0,0\n") << P::NotPositive << 2
            << "Zeile 2: das Gewicht 0 in der Spalte \"mixed\" muss größer als 0 sein.";
        QTest::newRow("a weight beyond any bird")
            << QByteArray("day,mixed\n0,40\n7,1e308\n") << P::TooHeavy << 3
            << "Zeile 3: das Gewicht 1e308 in der Spalte \"mixed\" ist größer als 20000 g.";
        QTest::newRow("just over 20 kg")
            << QByteArray("day,mixed,male\n0,40,\n7,160,20000.5\n") << P::TooHeavy << 3
            << "Zeile 3: das Gewicht 20000.5 in der Spalte \"male\" ist größer als 20000 g.";
        QTest::newRow("a day beyond any age")
            << QByteArray("day,mixed\n0,40\n1001,5000\n") << P::DayTooLate << 3
            << "Zeile 3: der Tag 1001 liegt nach dem höchsten Lebenstag 1000.";
        // A field of megabytes is quoted with its first 40 characters only.
        QTest::newRow("a field of 5 MB")
            << (QByteArray("day,mixed\n0,") + QByteArray(5'000'000, 'x') + "\n") << P::NotANumber << 2
            << QStringLiteral("Zeile 2: \"%1\u2026\" in der Spalte \"mixed\" ist keine Zahl.")
                   .arg(QString(40, QLatin1Char('x')));
        QTest::newRow("empty file") << QByteArray("\n# nothing\n") << P::Empty << 1 << "Die Datei ist leer.";
        // With a header and no rows, the line reported is 0.
        QTest::newRow("header only") << QByteArray("day,mixed\n") << P::NoRows << 0
                                     << "Die Datei enthält keine Tage.";
    }
    void badFilesImportNothing()
    {
        QFETCH(QByteArray, csv);
        QFETCH(TargetCsv::Problem, problem);
        QFETCH(int, line);
        QFETCH(QString, message);
        const TargetCsv::Result r = TargetCsv::parse(csv);
        QCOMPARE(r.problem, problem);
        QCOMPARE(r.line, line);
        // A failed parse may still carry the points read before the problem, but ok() must then be
        // false.
        QVERIFY(r.points.isEmpty() || !r.ok());
        TargetBook book(*db->dm);
        QString error;
        // The import fails with the same message that the parse result describes, and the book
        // stays empty.
        QVERIFY(!book.importCsv(QStringLiteral("Test"), csv, error));
        QCOMPARE(error, message);
        QVERIFY(book.list().isEmpty());
        // Nothing was written, not even the tables.
        QVERIFY(!db->dm->connection().tables().contains(QStringLiteral("target_points")));
    }

    // The plausible limits themselves are accepted: 20 kg, day 1000.
    void plausibleLimitsAreAccepted()
    {
        // Both limits are inclusive: 20000 g and day 1000 pass, while 20000.5 g and day 1001 fail
        // in the rows above.
        const TargetCsv::Result r = TargetCsv::parse("day,mixed,male\n0,40,45\n1000,19000,20000\n");
        QVERIFY(r.ok());
        QCOMPARE(r.points.last().day, 1000);
        QCOMPARE(*r.points.last().male, 20000.0);
    }

    void exampleCurveImportRenameDelete()
    {
        QFile f(sourcePath(QStringLiteral("resources/targets/example-made-up.csv")));
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray text = f.readAll();
        TargetBook book(*db->dm);
        QString error;
        const auto id = book.importCsv(QStringLiteral("Example (made up)"), text, error);
        QVERIFY2(id, qPrintable(error));
        const auto c = book.curve(*id);
        QVERIFY(c);
        // The example file holds 9 days; its second day, day 7, has mixed, female and male
        // columns.
        QCOMPARE(c->points.size(), 9);
        QCOMPARE(c->points.at(1).day, 7);
        QCOMPARE(c->points.at(1).mixed, 160.0);
        QCOMPARE(c->points.at(1).female, std::optional<double>(155));
        QCOMPARE(c->points.at(1).male, std::optional<double>(165));
        // Written out and read back, the curve is the same.
        const TargetCsv::Result again = TargetCsv::parse(TargetCsv::write(*c));
        // write and parse form a round trip: same days, same mixed and male weights.
        QVERIFY(again.ok());
        QCOMPARE(again.points.size(), c->points.size());
        for (int i = 0; i < again.points.size(); ++i) {
            QCOMPARE(again.points.at(i).day, c->points.at(i).day);
            QCOMPARE(again.points.at(i).mixed, c->points.at(i).mixed);
            QCOMPARE(again.points.at(i).male, c->points.at(i).male);
        }

        // Names are unique without regard to case.
        QVERIFY(!book.importCsv(QStringLiteral(" example (MADE UP) "), kSmall, error));
        // Name uniqueness ignores case and surrounding spaces, so " example (MADE UP) " collides
        // with the stored name and nothing is added.
        QCOMPARE(error, TargetBook::nameTakenText());
        QCOMPARE(book.list().size(), 1);
        const auto small = book.importCsv(QStringLiteral("Small"), kSmall, error);
        QVERIFY(small);
        // Renaming to a name taken in another case is refused as well.
        QVERIFY(!book.rename(*small, QStringLiteral("example (made up)"), error));
        // A name of spaces alone counts as empty.
        QVERIFY(!book.rename(*small, QStringLiteral("  "), error));
        QCOMPARE(error, TargetBook::nameEmptyText());
        QVERIFY(book.rename(*small, QStringLiteral("Ross demo"), error));
        // Lookup by name ignores case, like the uniqueness check.
        QCOMPARE(book.curveNamed(QStringLiteral("ross DEMO"))->id, *small);

        // A flock that chose the curve compares with nothing once it is deleted.
        book.setChoice(5, {TargetBook::ChoiceKind::Curve, *small});
        // The flock's explicit choice is used; the breed passed is empty, so only the choice can
        // yield this curve.
        QCOMPARE(book.curveForFlock(5, QString())->id, *small);
        // The first removal succeeds; the second finds the id gone and returns false.
        QVERIFY(book.remove(*small));
        QVERIFY(!book.remove(*small));
        // Deleting the curve sets the flock's choice back to ByBreed and removes the curve's
        // points.
        QCOMPARE(book.choice(5).kind, TargetBook::ChoiceKind::ByBreed);
        QCOMPARE(
            db->count(QStringLiteral("SELECT count(*) FROM target_points WHERE curve_id = %1").arg(*small)),
            0);
        QCOMPARE(book.list().size(), 1);
    }

    // Expected pairs on the example curve: 1000 g lies 180 g into the 530 g rise between days 21
    // and 28, so its age is 21 + 7 x 180 / 530 ≈ 23.38.
    void interpolation_data()
    {
        QTest::addColumn<double>("age");
        QTest::addColumn<double>("weight");
        QTest::addColumn<bool>("onCurve");
        // Weight at an age, and the age at that weight, computed by hand from the example curve.
        QTest::newRow("on a table day") << 14.0 << 420.0 << true;
        QTest::newRow("between 7 and 14") << 10.0 << 160 + 260.0 * 3 / 7 << true;
        QTest::newRow("between 21 and 28") << 21 + 7 * 180.0 / 530 << 1000.0 << true;
        QTest::newRow("first day") << 0.0 << 40.0 << true;
        QTest::newRow("last day") << 56.0 << 3600.0 << true;
        // Before day 0 and after day 56, both lookups give nothing: the curve is not extended
        // beyond its table.
        QTest::newRow("before the table") << -1.0 << 30.0 << false;
        QTest::newRow("after the table") << 57.0 << 3700.0 << false;
    }
    void interpolation()
    {
        QFETCH(double, age);
        QFETCH(double, weight);
        QFETCH(bool, onCurve);
        QFile f(sourcePath(QStringLiteral("resources/targets/example-made-up.csv")));
        QVERIFY(f.open(QIODevice::ReadOnly));
        TargetCurve c;
        c.points = TargetCsv::parse(f.readAll()).points;
        // weightAt and ageAt must both be defined or both undefined, and must invert each other on
        // the curve.
        QCOMPARE(c.weightAt(age).has_value(), onCurve);
        QCOMPARE(c.ageAt(weight).has_value(), onCurve);
        if (!onCurve) return;
        QVERIFY(qAbs(*c.weightAt(age) - weight) < 1e-9);
        QVERIFY(qAbs(*c.ageAt(weight) - age) < 1e-9);
        // The sexes have their own columns.
        QCOMPARE(*c.weightAt(7, TargetCurve::Sex::Female), 155.0);
        QCOMPARE(*c.ageAt(165, TargetCurve::Sex::Male), 7.0);
    }

    // The half-width is 1.96 x sd / √n: 1.96 x 100 / 10 = 19.6, 1.96 x 50 / 2 = 49.0 and 1.96 x
    // 12.5 / 7 = 3.5; one bird or none gives none.
    void confidenceHalfWidth_data()
    {
        QTest::addColumn<double>("sd");
        QTest::addColumn<int>("n");
        QTest::addColumn<double>("half"); // -1: none
        QTest::newRow("100 birds") << 100.0 << 100 << 19.6;
        QTest::newRow("4 birds") << 50.0 << 4 << 49.0;
        QTest::newRow("49 birds") << 12.5 << 49 << 3.5;
        QTest::newRow("one bird") << 30.0 << 1 << -1.0;
        QTest::newRow("none") << 0.0 << 0 << -1.0;
    }
    void confidenceHalfWidth()
    {
        QFETCH(double, sd);
        QFETCH(int, n);
        QFETCH(double, half);
        const auto h = GrowthCompare::ci95(sd, n);
        QCOMPARE(h.has_value(), half >= 0);
        if (h) QVERIFY(qAbs(*h - half) < 1e-9);
    }

    // A day without a figure shows none and raises nothing on it; its target belongs to the age
    // whether or not the birds were weighed.
    void daysWithoutFigures_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<bool>("deviation");
        QTest::addColumn<bool>("ci");
        QTest::addColumn<bool>("cvAlert");
        // Export columns 3 to 10: mean, ci95, target, deviation_pct, days_ahead, gain_per_day, cv,
        // uniformity. For the weighed row: 1.96 x 36 / √50 ≈ 9.98; (300 - 271.4) / 271.4 ≈ +10.53
        // %; 300 g is reached at 7 + 7 x 140 / 260 ≈ 10.77, so 0.77 days ahead.
        QTest::addColumn<QByteArray>("csv"); // from mean to uniformity
        QTest::newRow("weighed, CV 12 %")
            << "weighed" << true << true << true << QByteArray("300.00,9.98,271.4,10.53,0.77,,12.00,80.00");
        QTest::newRow("group weighing")
            << "group" << true << false << false << QByteArray("300.00,,271.4,10.53,0.77,,,");
        QTest::newRow("no weighing") << "empty" << false << false << false << QByteArray(",,271.4,,,,,");
    }
    void daysWithoutFigures()
    {
        QFETCH(QString, kind);
        QFETCH(bool, deviation);
        QFETCH(bool, ci);
        QFETCH(bool, cvAlert);
        QFETCH(QByteArray, csv);
        const QDate hatch(2024, 2, 28);
        StatisticRow r;
        r.date = hatch.addDays(10);
        r.scount = 50;
        r.savg = 300;
        r.smin = 250;
        r.smax = 350;
        r.sdeviation = 36;
        r.scv = 12;
        r.suniformity = 80;
        // A group weighing keeps a count and a mean but no spread, CV or uniformity; the empty
        // case also zeroes the count and the weights.
        if (kind != QLatin1String("weighed")) {
            r.sdeviation.reset();
            r.scv.reset();
            r.suniformity.reset();
        }
        if (kind == QLatin1String("empty")) {
            r.scount = 0;
            r.savg = r.smin = r.smax = 0;
        }
        const TargetCurve curve = smallCurve();
        // The row lies ten days after the hatch, so age 10 and its target of about 271.4 g appear
        // even when nothing was weighed.
        const QList<GrowthDay> days = GrowthCompare::days({r}, hatch, &curve, GrowthSettings());
        QCOMPARE(days.size(), 1);
        const GrowthDay& d = days.first();
        QCOMPARE(d.age, std::optional<int>(10));
        QVERIFY(d.target);
        QVERIFY(qAbs(*d.target - (160 + 260.0 * 3 / 7)) < 1e-9);
        QCOMPARE(d.deviationPct.has_value(), deviation);
        QCOMPARE(d.ci95.has_value(), ci);
        QCOMPARE(d.cvHigh, cvAlert);
        const QList<QByteArray> fields = GrowthCompare::csv(days).split('\n').at(1).split(',');
        QCOMPARE(fields.mid(3, 8).join(','), csv);
    }

    void flockDaysAgainstTarget()
    {
        // Hatched 28 February: 6 March is day 7, 10 March day 11, 13 March day 14.
        db->dir.writeSettings(QStringLiteral("[Growth]\nsmall_sample=3\n"));
        // With small_sample=3, three birds are not a small sample; only the empty day below is.
        series(3, QStringLiteral("2024-03-06"), {140, 150, 160});
        series(3, QStringLiteral("2024-03-10"), {300, 310, 320});
        series(3, QStringLiteral("2024-03-13"), {300, 400, 500});
        // A series without weighings gives a day with count 0.
        series(3, QStringLiteral("2024-03-14"), {});
        series(3, QStringLiteral("2024-03-15"), {450, 460, 470});
        db->exec(QStringLiteral(
            "INSERT INTO flocks (number, description, hatchdate, origin, race, check_in) VALUES "
            "(3, 'Durchgang 12', '2024-02-28', 'Nord', 'Demo', '2024-03-01')"));
        // Builds the flock's daily figures from the series above; five days are expected, one of
        // them empty.
        FlockBook(*db->dm).InsertStats(3, QDate(2024, 3, 1));
        TargetBook book(*db->dm);
        QString error;
        // Stored as "demo" while the flock's breed is 'Demo', so the default match by breed
        // ignores case.
        const auto id = book.importCsv(QStringLiteral("demo"), kSmall, error);
        QVERIFY(id);

        // The curve named like the breed is taken by default.
        const GrowthSettings s = GrowthSettings::load();
        QCOMPARE(s.smallSample, 3);
        // alertBelowPct is not in the settings written, so it keeps its default of 5.
        QCOMPARE(s.alertBelowPct, 5.0);
        // Flock id 1 is the flock inserted above.
        const auto g = GrowthCompare::forFlock(*db->dm, 1, s);
        QVERIFY(g.curve);
        QCOMPARE(g.days.size(), 5);
        const GrowthDay& a = g.days.at(0);
        QCOMPARE(a.age, std::optional<int>(7));
        QCOMPARE(a.mean, 150.0);
        QCOMPARE(*a.target, 160.0);
        // (150 - 160) / 160 = -6.25 %, below the 5 % limit, so belowTarget is set.
        QVERIFY(qAbs(*a.deviationPct - -6.25) < 1e-9);
        // 150 g is 110 g into the 120 g rise from day 0 to day 7, reached at 7 x 110 / 120 ≈ 6.42,
        // which is 0.58 days behind age 7.
        QVERIFY(qAbs(*a.daysAhead - (7.0 * 110 / 120 - 7)) < 1e-9);
        // The sample sd of 140, 150 and 160 is 10: 1.96 x 10 / √3 ≈ 11.32.
        QVERIFY(qAbs(*a.ci95 - 1.96 * 10 / std::sqrt(3.0)) < 1e-9);
        // The first day has no earlier day to gain from.
        QVERIFY(!a.gainPerDay);
        QVERIFY(a.belowTarget && !a.cvHigh && !a.smallSample);

        const GrowthDay& b = g.days.at(1);
        QCOMPARE(b.age, std::optional<int>(11));
        QVERIFY(qAbs(*b.target - (160 + 260.0 * 4 / 7)) < 1e-9);
        // 310 g is 150 g into the 260 g rise after day 7: 7 + 7 x 150 / 260 ≈ 11.04, so 0.04 days
        // ahead of age 11.
        QVERIFY(qAbs(*b.daysAhead - (7 + 7 * 150.0 / 260 - 11)) < 1e-9);
        // (310 - 150) / 4 days = 40 g a day.
        QCOMPARE(*b.gainPerDay, 40.0);
        QVERIFY(!b.alert());

        const GrowthDay& c = g.days.at(2);
        // (400 - 420) / 420 ≈ -4.76 %, within the 5 %; the spread of 300, 400 and 500 gives sd
        // 100, a CV of 25 %.
        QVERIFY(qAbs(*c.deviationPct - (400 - 420) * 100.0 / 420) < 1e-9);
        QCOMPARE(*c.gainPerDay, 30.0);
        QVERIFY(!c.belowTarget && c.cvHigh);

        // A day without weighings has no mean to compare and raises nothing.
        const GrowthDay& d = g.days.at(3);
        QCOMPARE(d.count, 0);
        // 14 March is age 15, past the curve's last day 14, so this day has no target; its count
        // of 0 is below 3, a small sample.
        QVERIFY(!d.target && !d.gainPerDay && !d.alert() && d.smallSample);
        // The gain after it spans back to the last day with weighings: (460 - 400) / 2.
        QCOMPARE(*g.days.at(4).gainPerDay, 30.0);

        // The exported table carries the same figures.
        const QList<QByteArray> lines = GrowthCompare::csv(g.days).split('\n');
        QCOMPARE(lines.at(0),
                 QByteArray("date,age,count,mean,ci95,target,deviation_pct,days_ahead,gain_per_day,cv,"
                            "uniformity,small_sample,alert"));
        // cv 6.67 is 10 / 150; uniformity is 100.00, small_sample is 0 and the alert names
        // below_target.
        QCOMPARE(lines.at(1),
                 QByteArray("2024-03-06,7,3,150.00,11.32,160.0,-6.25,-0.58,,6.67,100.00,0,below_target"));
        // 13 March, the CV 25 % day, is flagged as cv.
        QCOMPARE(lines.at(3).split(',').last(), QByteArray("cv"));

        // Chosen "none": the days stay, the comparison goes.
        book.setChoice(1, {TargetBook::ChoiceKind::None, 0});
        // The days are still built while the comparison with a curve is dropped.
        const auto none = GrowthCompare::forFlock(*db->dm, 1, s);
        QVERIFY(!none.curve);
        QVERIFY(!none.days.at(0).target && !none.days.at(0).belowTarget);
        // The daily gain does not depend on a curve.
        QCOMPARE(*none.days.at(1).gainPerDay, 40.0);

        // The +-15 % share comes from the weighings: 300 and 500 lie outside 340..460.
        GrowthSettings wide = s;
        wide.uniformity15 = true;
        const auto u = GrowthCompare::forFlock(*db->dm, 1, wide);
        QVERIFY(qAbs(*u.days.at(2).uniformity15 - 100.0 / 3) < 1e-9);
        // Day 7: 150 ± 22.5 g takes in 140 and 160 g, so all three birds count.
        QCOMPARE(*u.days.at(0).uniformity15, 100.0);
    }

    void chartWithTargetAtFixedPixels()
    {
        // Three daily points at x = 1, 2, 3 on a 400 x 260 image: x scale 100.
        // Days 7 and 14 have a target of 500 g, day 21 one of 5000 g, far above the means.
        QList<StatisticRow> rows(3);
        // Days 7, 14 and 21 after the 28 February hatch, with means of 400, 500 and 600 g.
        for (int i = 0; i < 3; ++i) {
            rows[i].date = QDate(2024, 3, 6).addDays(7 * i);
            rows[i].savg = 400 + 100 * i;
            rows[i].smax = 1000;
            rows[i].scount = 50;
        }
        const GrowthChart plain = GrowthChart::build(3, rows, 1000);
        GrowthChart chart = plain;
        TargetCurve c;
        c.points = {{7, 500, {}, {}}, {14, 500, {}, {}}, {21, 5000, {}, {}}};
        GrowthCompare::attachTarget(chart, c, QDate(2024, 2, 28), 5);
        QCOMPARE(chart.points.at(0).target, std::optional<double>(500));
        QCOMPARE(chart.points.at(2).target, std::optional<double>(5000));
        QVERIFY(chart.hasTarget() && !plain.hasTarget());
        // The weight axis reaches the top of the band: 5000 g + 5 %.
        QCOMPARE(plain.ymax, 1000.0);
        // 5000 x 1.05 = 5250; the plain chart keeps its 1000.
        QCOMPARE(chart.ymax, 5250.0);

        QImage with(400, 260, QImage::Format_RGB32);
        drawGrowthChart(with, chart, GrowthChartTexts());
        // 200 px of height for 5250 g with the bottom at y 230: 500 g is y 230 - 19 = 211.
        const auto y = [](double v) { return 230 - int(v * 200 / 5250 + 1e-9); };
        // The target line at 500 g between px 150 and 250.
        QCOMPARE(QColor(with.pixel(200, y(500))), GrowthChart::targetColor());
        // The rise to 5000 g and its band stay inside the frame: the upper band ends at its top
        // (y 30), nothing is drawn above it.
        bool reachesTop = false;
        // The columns of the rise between the second and the third point, px 250 to 350, plus a
        // few pixels.
        for (int x = 250; x < 355; ++x) {
            reachesTop = reachesTop || QColor(with.pixel(x, 30)) == GrowthChart::bandColor() ||
                         QColor(with.pixel(x, 31)) == GrowthChart::bandColor();
            for (int yy = 0; yy < 30; ++yy)
                QVERIFY(QColor(with.pixel(x, yy)) != GrowthChart::targetColor() &&
                        QColor(with.pixel(x, yy)) != GrowthChart::bandColor());
        }
        QVERIFY(reachesTop);
        // The target line runs unbroken from the first point to the last (beside the points).
        for (int x = 153; x < 347; ++x) {
            // Within 3 px of the middle point, its marker can cover the line.
            if (std::abs(x - 250) <= 3) continue;
            bool found = false;
            for (int yy = 30; yy <= 230 && !found; ++yy)
                found = QColor(with.pixel(x, yy)) == GrowthChart::targetColor();
            QVERIFY2(found, qPrintable(QStringLiteral("no target at x %1").arg(x)));
        }

        // The tooltip finds the point under the mouse.
        QCOMPARE(chart.pointNear(400, 153), 0);
        QCOMPARE(chart.pointNear(400, 347), 2);
        QCOMPARE(chart.pointNear(400, 200), -1);
    }

    void reportPagesWithChartAndDays()
    {
        // 40 weighing days: 30 rows on the first page under the chart, 10 on the second.
        QList<StatisticRow> rows;
        // Means 50 + 40 x i over 40 days; only day 35 has a CV of 14 % instead of 10.
        for (int i = 0; i < 40; ++i) {
            StatisticRow r;
            r.date = QDate(2024, 3, 1).addDays(i);
            r.scount = 120;
            r.savg = 50 + 40 * i;
            r.smax = int(r.savg * 1.2);
            r.sdeviation = r.savg / 10;
            r.scv = i == 35 ? 14 : 10;
            rows << r;
        }
        TargetCurve curve;
        curve.name = QStringLiteral("Demo");
        // A straight curve from 40 g on day 0 to 2450 g on day 60, so every day has a target.
        curve.points = {{0, 40, {}, {}}, {60, 2450, {}, {}}};
        GrowthCompare::FlockGrowth g;
        g.flock.name = QStringLiteral("Durchgang 12");
        g.flock.house = 3;
        g.flock.breed = QStringLiteral("Demo");
        g.flock.hatch = QDate(2024, 3, 1);
        g.curve = curve;
        g.days = GrowthCompare::days(rows, g.flock.hatch, &curve, GrowthSettings());
        GrowthChart chart = GrowthChart::build(3, rows, 2500);
        GrowthCompare::attachTarget(chart, curve, g.flock.hatch, 5);

        PageStore store;
        const auto tr = [](const QString& s) { return s; };
        // compose returns the number of pages written: 2.
        QCOMPARE(FlockReport::compose(store, g, chart, GrowthChartTexts(), tr, QLocale::c()), 2);
        QCOMPARE(store.max, 2);
        QVERIFY(store.page(1).contains(QStringLiteral("Wachstumskurve: Durchgang 12")));
        QVERIFY(store.page(1).contains(QStringLiteral("Sollgewicht nach: Demo")));
        // Day 29 closes page 1, day 30 opens page 2, day 39 (age 39) is the last row.
        QVERIFY(store.page(1).contains(QStringLiteral("2024-03-30")));
        QVERIFY(!store.page(1).contains(QStringLiteral("2024-03-31")));
        QVERIFY(store.page(2).contains(QStringLiteral("2024-03-31")));
        QVERIFY(store.page(2).contains(QStringLiteral("2024-04-09")));
        // Nothing is written beyond page 2.
        QVERIFY(store.page(3).isEmpty());

        // The chart with its target stands in its frame on page 1, nowhere else.
        const QImage page = ReportRenderer::screenPage(store, 1, 96);
        // Strong blue pixels stand for the chart's drawing; none may fall outside the chart
        // frame's rectangle.
        const auto blue = [](QRgb c) { return qBlue(c) > 150 && qRed(c) < 90 && qGreen(c) < 90; };
        int inside = 0, outside = 0;
        for (int y = 0; y < page.height(); ++y)
            for (int x = 0; x < page.width(); ++x)
                if (blue(page.pixel(x, y))) {
                    const bool in = x >= 40 && x <= 655 && y >= 95 && y <= 405;
                    (in ? inside : outside) += 1;
                }
        QVERIFY2(inside > 100, qPrintable(QString::number(inside)));
        QCOMPARE(outside, 0);
        // The alert day (CV 14 %) is shaded and framed in red on page 2, the only red there.
        const QImage page2 = ReportRenderer::screenPage(store, 2, 96);
        // Counts pale grey shaded pixels and the pixel rows with pure red across the table's
        // width; the one alert row gives between 14 and 17 red rows.
        int shaded = 0, redRows = 0;
        for (int y = 60; y < page2.height(); ++y) {
            bool red = false;
            for (int x = 40; x < 656; ++x) {
                shaded += page2.pixel(x, y) == qRgb(240, 240, 240);
                red = red || page2.pixel(x, y) == qRgb(255, 0, 0);
            }
            redRows += red;
        }
        QVERIFY2(shaded > 3000, qPrintable(QString::number(shaded)));
        QVERIFY2(redRows >= 14 && redRows <= 17, qPrintable(QString::number(redRows)));
    }
};

// QTEST_MAIN is used because rendering and images need the application object.
QTEST_MAIN(TestTargets)
#include "tst_targets.moc"
