// The forecast of a weight, houses side by side and scales within a house, on small real
// databases with known growth. Expected days and deviations are worked out here by hand.
#include "analysis/analysisdb.h"
#include "core/flocks/flockbook.h"
#include "core/flocks/growthforecast.h"
#include "core/flocks/housecompare.h"
#include "core/flocks/targetbook.h"

#include <QtTest>

namespace {

const QDate kHatch(2024, 3, 1);
// Straight segments, so that the target of any whole day is a multiple of 20 g and 95 % of it a
// whole number: 40 g on day 0, +40 g a day to day 10, +80 to day 20, +100 to day 40.
const QByteArray kCurve = "day,mixed\n0,40\n10,440\n20,1240\n30,2240\n40,3240\n";

double target(int age)
{
    if (age <= 10) return 40 + 40.0 * age;
    if (age <= 20) return 440 + 80.0 * (age - 10);
    return 1240 + 100.0 * (age - 20);
}

enum class Growth { Straight, Curve95, NoisyStraight, NoisyCurve, TwoDays, Flat, Younger };

} // namespace

Q_DECLARE_METATYPE(Growth)
Q_DECLARE_METATYPE(GrowthForecast::Status)
Q_DECLARE_METATYPE(GrowthForecast::Method)

class TestForecast : public QObject
{
    Q_OBJECT

    std::unique_ptr<AnalysisDb> db;

    // Three birds around `mean` (mean - 10, mean, mean + 10), so the day's mean is `mean`.
    void weigh(int house, const QDate& day, int mean, const QString& sn = QStringLiteral("2313-0001"))
    {
        const QString d = day.toString(Qt::ISODate);
        const int id = db->addSeries(house, 1, sn, d + QStringLiteral(" 07:00:00"));
        QList<W> ws;
        for (int v : {mean - 10, mean, mean + 10})
            ws << W{v, 1, 3, d + QStringLiteral(" 08:00:00")};
        db->addWeighings(id, ws);
    }
    // A flock of `house` hatched on `hatch`, checked in that day, named for the curve "Test".
    void checkIn(int house, const QDate& hatch = kHatch)
    {
        QSqlQuery q(db->dm->connection());
        q.prepare(
            QStringLiteral("INSERT INTO flocks (number, description, hatchdate, origin, race, check_in) "
                           "VALUES (:h, :n, :d, 'Nord', 'Test', :d)"));
        q.bindValue(QStringLiteral(":h"), house);
        q.bindValue(QStringLiteral(":n"), QStringLiteral("Durchgang %1").arg(house));
        q.bindValue(QStringLiteral(":d"), hatch.toString(Qt::ISODate));
        QVERIFY(q.exec());
        FlockBook(*db->dm).InsertStats(house, hatch);
    }
    void addCurve()
    {
        QString error;
        QVERIFY2(TargetBook(*db->dm).importCsv(QStringLiteral("Test"), kCurve, error), qPrintable(error));
    }

private Q_SLOTS:
    void init() { db = std::make_unique<AnalysisDb>(); }
    void cleanup() { db.reset(); }

    void forecastOfAWeight_data()
    {
        QTest::addColumn<Growth>("growth");
        QTest::addColumn<double>("weight");
        QTest::addColumn<GrowthForecast::Status>("status");
        QTest::addColumn<GrowthForecast::Method>("method");
        QTest::addColumn<int>("age");    // the expected day of age; -1: none
        QTest::addColumn<bool>("exact"); // the range is that day alone
        using S = GrowthForecast::Status;
        using M = GrowthForecast::Method;
        // 40 + 50 g a day, weighed on days 10 to 16: 2040 g on day (2040 - 40) / 50 = 40.
        QTest::newRow("straight line, exact day")
            << Growth::Straight << 2040.0 << S::Ok << M::Linear << 40 << true;
        // 2041 g is passed during day 40, reached on day 41.
        QTest::newRow("straight line, a gram more")
            << Growth::Straight << 2041.0 << S::Ok << M::Linear << 41 << true;
        // 95 % of target on days 14 to 20: 1900 g when the target is 2000 g, day 20 + 760 / 100
        // = 27.6, so day 28.
        QTest::newRow("95 % of the curve") << Growth::Curve95 << 1900.0 << S::Ok << M::Curve << 28 << true;
        // 0.95 x 2240 = 2128 g exactly on day 30.
        QTest::newRow("95 % of the curve, on a table day")
            << Growth::Curve95 << 2128.0 << S::Ok << M::Curve << 30 << true;
        QTest::newRow("noisy straight line")
            << Growth::NoisyStraight << 2040.0 << S::Ok << M::Linear << 40 << false;
        QTest::newRow("noisy 95 % of the curve")
            << Growth::NoisyCurve << 1900.0 << S::Ok << M::Curve << 28 << false;
        QTest::newRow("two weighing days")
            << Growth::TwoDays << 2040.0 << S::TooFewDays << M::Linear << -1 << false;
        QTest::newRow("no growth") << Growth::Flat << 2040.0 << S::NoGrowth << M::Linear << -1 << false;
        // The newest mean (day 20, 0.95 x 1240 = 1178 g) is already past 1000 g.
        QTest::newRow("already reached")
            << Growth::Curve95 << 1000.0 << S::AlreadyReached << M::Curve << 20 << false;
        QTest::newRow("the newest mean itself")
            << Growth::Curve95 << 1178.0 << S::AlreadyReached << M::Curve << 20 << false;
        // 0.95 x 3240 = 3078 g is the most the curve's last day gives.
        QTest::newRow("beyond the curve")
            << Growth::Curve95 << 3100.0 << S::BeyondCurve << M::Curve << -1 << false;
        QTest::newRow("the curve's last day") << Growth::Curve95 << 3078.0 << S::Ok << M::Curve << 40 << true;
        // Weighed on days 3 to 5 of a curve that starts on day 10: a straight line until then,
        // 40 + 50 g a day.
        QTest::newRow("younger than the curve")
            << Growth::Younger << 540.0 << S::Ok << M::Linear << 10 << true;
    }
    void forecastOfAWeight()
    {
        QFETCH(Growth, growth);
        QFETCH(double, weight);
        QFETCH(GrowthForecast::Status, status);
        QFETCH(GrowthForecast::Method, method);
        QFETCH(int, age);
        QFETCH(bool, exact);
        const bool curve =
            growth == Growth::Curve95 || growth == Growth::NoisyCurve || growth == Growth::Younger;
        if (growth == Growth::Younger) {
            QString error;
            QVERIFY(
                TargetBook(*db->dm).importCsv(QStringLiteral("Test"), "day,mixed\n10,440\n40,3240\n", error));
        } else if (curve)
            addCurve();
        const int noise[] = {30, -25, 10, -40, 20, -5, 15};
        QList<int> ages;
        switch (growth) {
        case Growth::TwoDays:
            ages = {15, 16};
            break;
        case Growth::Younger:
            ages = {3, 4, 5};
            break;
        case Growth::Curve95:
        case Growth::NoisyCurve:
            ages = {14, 15, 16, 17, 18, 19, 20};
            break;
        default:
            ages = {8, 9, 10, 11, 12, 13, 14, 15, 16};
        }
        for (int i = 0; i < ages.size(); ++i) {
            const int a = ages.at(i);
            int mean = 40 + 50 * a;
            if (growth == Growth::Curve95) mean = int(0.95 * target(a) + 0.5);
            if (growth == Growth::NoisyCurve) mean = int(0.95 * target(a) + 0.5) + noise[i % 7] / 2;
            if (growth == Growth::NoisyStraight) mean += noise[i % 7];
            if (growth == Growth::Flat) mean = 1000;
            weigh(3, kHatch.addDays(a), mean);
        }
        checkIn(3);
        const auto g = GrowthCompare::forFlock(*db->dm, FlockBook(*db->dm).newestFlock(3), GrowthSettings());
        QCOMPARE(g.curve.has_value(), curve);
        const GrowthForecast::Forecast f = GrowthForecast::forFlock(g, weight);
        QCOMPARE(f.status, status);
        if (status == GrowthForecast::Status::Ok || status == GrowthForecast::Status::AlreadyReached)
            QCOMPARE(f.method, method);
        if (age < 0) {
            QVERIFY(!f.date.isValid());
            return;
        }
        if (growth == Growth::NoisyStraight || growth == Growth::NoisyCurve) {
            // The true day lies in the range, and the range is a real one.
            QVERIFY(f.low && f.high);
            QVERIFY2(*f.low <= kHatch.addDays(age) && kHatch.addDays(age) <= *f.high,
                     qPrintable(QStringLiteral("%1 .. %2")
                                    .arg(f.low->toString(Qt::ISODate), f.high->toString(Qt::ISODate))));
            if (growth == Growth::NoisyStraight) QVERIFY(*f.low < *f.high);
            QVERIFY(*f.low <= f.date && f.date <= *f.high);
            return;
        }
        QCOMPARE(f.date, kHatch.addDays(age));
        QCOMPARE(f.age, std::optional<int>(age));
        if (exact) {
            if (method == GrowthForecast::Method::Linear) {
                QCOMPARE(f.low, std::optional<QDate>(f.date));
                QCOMPARE(f.high, std::optional<QDate>(f.date));
            } else {
                // Three birds a day cannot pin the day down, however steady their ratio: the
                // range is a real one around it.
                QVERIFY(f.low && *f.low <= f.date);
                QVERIFY(!f.high || f.date <= *f.high);
                QVERIFY(f.low < f.high || !f.high);
            }
            // The projection runs from the newest weighing day to the forecast day and ends at
            // the weight or above it.
            QCOMPARE(f.path.first().first, kHatch.addDays(ages.last()));
            QCOMPARE(f.path.last().first, f.date);
            QVERIFY(f.path.last().second >= weight - 1e-6);
            QVERIFY(f.path.at(f.path.size() - 2).second < weight);
        }
    }

    // A flock behind its curve on some days and ahead on others gets a wider range around the
    // day than a steady one at the same ratio; a flock drifting away from its curve is followed
    // along its drift; a lower weight is reached earlier.
    void rangeWidensWithScatter()
    {
        addCurve();
        const double ratios[] = {0.90, 1.00, 0.92, 0.98, 0.93, 0.97, 0.95};
        for (int i = 0; i < 7; ++i) {
            weigh(3, kHatch.addDays(14 + i), int(ratios[i] * target(14 + i) + 0.5));
            weigh(4, kHatch.addDays(14 + i), int(0.95 * target(14 + i) + 0.5));
            // From 1.00 of the curve to 0.94, a point a day.
            weigh(5, kHatch.addDays(14 + i), int((1.00 - 0.01 * i) * target(14 + i) + 0.5));
        }
        checkIn(3);
        checkIn(4);
        checkIn(5);
        const auto forHouse = [&](int house, double weight) {
            const auto g =
                GrowthCompare::forFlock(*db->dm, FlockBook(*db->dm).newestFlock(house), GrowthSettings());
            return GrowthForecast::forFlock(g, weight);
        };
        const auto f = forHouse(3, 1900);
        const auto steady = forHouse(4, 1900);
        QCOMPARE(f.status, GrowthForecast::Status::Ok);
        QCOMPARE(steady.status, GrowthForecast::Status::Ok);
        QVERIFY(f.ratio && f.ratioHalfWidth && steady.ratioHalfWidth);
        QVERIFY2(qAbs(*f.ratio - 0.95) < 0.02, qPrintable(QString::number(*f.ratio)));
        QVERIFY(*f.ratioHalfWidth > 2 * *steady.ratioHalfWidth);
        QVERIFY(*f.low < f.date && f.date < *f.high);
        QVERIFY(*f.low <= *steady.low && *steady.high <= *f.high);
        // Drifting: 0.94 on day 20 and losing a point a day, so later than a flock staying at 0.94.
        const auto drifting = forHouse(5, 1900);
        QVERIFY2(drifting.ratio && qAbs(*drifting.ratio - 0.94) < 0.005,
                 qPrintable(QString::number(*drifting.ratio)));
        QVERIFY(drifting.date > steady.date);
        const auto earlier = forHouse(3, 1500);
        QVERIFY(earlier.date < f.date);
    }

    // Four houses on 1 April; house 3 is 12 % behind where houses 1 and 2 (same age) are on or
    // near their target. House 4 is as far behind, but 20 days older than any other: it has no
    // peers and is not marked.
    void housesSideBySide()
    {
        addCurve();
        const QDate day(2024, 3, 21); // day 20 of the flocks hatched on 1 March
        weigh(1, day.addDays(-1), 1140);
        weigh(1, day, 1240);            // on target
        weigh(2, day, 1215);            // (1215 - 1240) / 1240 = -2.02 %
        weigh(3, day, 1091);            // -12.02 %
        weigh(4, day, 2851);            // day 40: (2851 - 3240) / 3240 = -12.01 %
        weigh(5, day.addDays(1), 1300); // a day after the date: not shown
        for (int h = 1; h <= 3; ++h)
            checkIn(h);
        checkIn(4, kHatch.addDays(-20));
        checkIn(5);

        QCOMPARE(HouseCompare::newestDay(*db->dm), day.addDays(1));
        const QList<HouseRow> rows = HouseCompare::compare(*db->dm, day, GrowthSettings());
        QList<int> order;
        for (const HouseRow& r : rows)
            order << r.house;
        // By deviation, the furthest behind first; house 5 has no day yet and comes last.
        QCOMPARE(order, (QList<int>{3, 4, 2, 1, 5}));
        const auto dev = [](double mean, double target) { return (mean - target) / target * 100; };
        QVERIFY(qAbs(*rows.at(0).deviationPct - dev(1091, 1240)) < 1e-9);
        QVERIFY(qAbs(*rows.at(1).deviationPct - dev(2851, 3240)) < 1e-9);
        // House 3's peers are houses 1 and 2: median (0 - 2.02) / 2.
        QVERIFY(qAbs(*rows.at(0).peerMedian - dev(1215, 1240) / 2) < 1e-9);
        QVERIFY(rows.at(0).lagging);
        QVERIFY(!rows.at(1).peerMedian);
        QVERIFY(!rows.at(1).lagging);
        QVERIFY(!rows.at(2).lagging);
        QVERIFY(!rows.at(3).lagging);
        QCOMPARE(rows.at(3).gainPerDay, std::optional<double>(100));
        QCOMPARE(rows.at(3).age, std::optional<int>(20));
        QCOMPARE(rows.at(3).count, 3);
        QCOMPARE(rows.at(3).mean, std::optional<double>(1240));
        // "–" where the house has no weighing day up to the date.
        QVERIFY(!rows.at(4).day.isValid());
        QVERIFY(!rows.at(4).mean && !rows.at(4).deviationPct && !rows.at(4).cv && !rows.at(4).age);

        // A wider limit leaves house 3 unmarked; peers counted over 25 days take in house 4.
        GrowthSettings wide;
        wide.lagPoints = 12;
        QVERIFY(!HouseCompare::compare(*db->dm, day, wide).first().lagging);
        GrowthSettings older;
        older.similarAgeDays = 25;
        const QList<HouseRow> all = HouseCompare::compare(*db->dm, day, older);
        QVERIFY(all.at(1).peerMedian);
        // House 4 against houses 3, 2 and 1: median -2.02, and -12.01 lies 10 points below it.
        QVERIFY(qAbs(*all.at(1).peerMedian - dev(1215, 1240)) < 1e-9);
        QVERIFY(all.at(1).lagging);
    }

    void scalesWithinAHouse_data()
    {
        QTest::addColumn<int>("light");
        QTest::addColumn<int>("heavy");
        QTest::addColumn<double>("limit");
        QTest::addColumn<bool>("alert");
        QTest::newRow("7 % apart, 5 % allowed") << 1000 << 1070 << 5.0 << true;
        QTest::newRow("7 % apart, 8 % allowed") << 1000 << 1070 << 8.0 << false;
        QTest::newRow("3 % apart") << 1000 << 1030 << 5.0 << false;
        QTest::newRow("the heavier scale first") << 1070 << 1000 << 5.0 << true;
    }
    void scalesWithinAHouse()
    {
        QFETCH(int, light);
        QFETCH(int, heavy);
        QFETCH(double, limit);
        QFETCH(bool, alert);
        const QDate day(2024, 3, 21);
        weigh(6, day, light, QStringLiteral("2313-0001"));
        weigh(6, day, heavy, QStringLiteral("2313-0002"));
        weigh(6, day.addDays(1), 1100, QStringLiteral("2313-0001")); // one scale alone: no pair
        checkIn(6);
        GrowthSettings s;
        s.scaleDiffPct = limit;
        const QList<ScalePair> pairs = HouseCompare::scales(*db->dm, 6, kHatch, day.addDays(7), s);
        QCOMPARE(pairs.size(), 1);
        const ScalePair& p = pairs.first();
        QCOMPARE(p.day, day);
        const int lo = std::min(light, heavy), hi = std::max(light, heavy);
        QCOMPARE(p.mean, double(lo));
        QCOMPARE(p.otherMean, double(hi));
        QCOMPARE(p.scale, QString::fromLatin1(light < heavy ? "2313-0001" : "2313-0002"));
        QCOMPARE(p.count, 3);
        QVERIFY(qAbs(p.differencePct - (hi - lo) * 100.0 / lo) < 1e-9);
        QCOMPARE(p.alert, alert);
        QCOMPARE(HouseCompare::scalesOn(*db->dm, day, s).size(), 1);
        QVERIFY(HouseCompare::scalesOn(*db->dm, day.addDays(1), s).isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestForecast)
#include "tst_forecast.moc"
