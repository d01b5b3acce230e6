#include "core/flocks/growthchart.h"

#include <QImage>
#include <QtTest>
#include <optional>

// The growth chart drawn on an image and looked at where its pixels are fixed.
namespace {

constexpr int W = 800;
constexpr int H = 400;

StatisticRow row(const QDate& date, double avg, int min, int max, double s, double uni)
{
    StatisticRow r;
    r.date = date;
    r.house = 3;
    r.savg = avg;
    r.smin = min;
    r.smax = max;
    r.sdeviation = s;
    r.suniformity = uni;
    r.scount = 100;
    return r;
}

// n consecutive days from 1 March, mean 100 g a day more each day.
QList<StatisticRow> days(int n)
{
    QList<StatisticRow> l;
    for (int i = 0; i < n; ++i)
        l << row(QDate(2024, 3, 1).addDays(i), 100 + 100 * i, 80 + 100 * i, 120 + 100 * i, 10, 80);
    return l;
}

QImage draw(const GrowthChart& c)
{
    QImage img(W, H, QImage::Format_RGB32);
    img.fill(Qt::magenta); // every pixel the chart leaves alone would show
    drawGrowthChart(img, c, GrowthChartTexts());
    return img;
}

QRgb at(const QImage& img, int x, int y)
{
    return img.pixel(x, y) & 0xffffff;
}

constexpr QRgb kBlack = 0x000000;
constexpr QRgb kWhite = 0xffffff;
constexpr QRgb kRed = 0xff0000;
constexpr QRgb kGreen = 0x00ff00;
constexpr QRgb kSilver = 0xc0c0c0;

} // namespace

class TestGrowthChart : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Every weight tick is labelled with its own weight, whatever the birds weigh: the labels
    // rise and differ, and each tick mark is where its label says.
    void weightLabelsDiffer_data()
    {
        QTest::addColumn<double>("mean");
        QTest::addColumn<int>("maxi");
        QTest::newRow("day-old chicks") << 42.0 << 48;
        QTest::newRow("a week old") << 160.0 << 190;
        QTest::newRow("growers") << 1450.0 << 1800;
        QTest::newRow("heavy") << 3100.0 << 4200;
    }
    void weightLabelsDiffer()
    {
        QFETCH(double, mean);
        QFETCH(int, maxi);
        QList<StatisticRow> rows;
        for (int i = 0; i < 8; ++i)
            rows << row(QDate(2024, 3, 1).addDays(i), mean, int(mean * 0.8), maxi, mean / 20, 80);
        const GrowthChart c = GrowthChart::build(3, rows, maxi);
        const QList<GrowthChart::Tick> ticks = c.weightTicks();
        QVERIFY(ticks.size() >= 4);
        for (int i = 0; i < ticks.size(); ++i) {
            QCOMPARE(ticks.at(i).label, int(ticks.at(i).value));
            if (i > 0) QVERIFY(ticks.at(i).label > ticks.at(i - 1).label);
        }
        QVERIFY(ticks.last().value <= c.ymax);
        const QImage img = draw(c);
        for (const GrowthChart::Tick& t : ticks)
            QCOMPARE(at(img, 47, H - 30 - int(t.value * (H - 60) / c.ymax + 1e-9)), kBlack);
    }

    // With a hatch date the x axis counts the birds' age in days, as the table of days does:
    // eight weighing days at 34 to 41 days of age are drawn there and labelled so.
    void xAxisCountsTheAge()
    {
        const QDate hatch(2024, 1, 27);
        QList<StatisticRow> rows;
        for (int i = 0; i < 8; ++i)
            rows << row(hatch.addDays(34 + i), 2000 + 60 * i, 1800, 2600, 150, 80);
        GrowthChart c = GrowthChart::build(3, rows, 2600);
        QVERIFY(!c.ages);
        c.useAges(hatch);
        QVERIFY(c.ages);
        for (int i = 0; i < 8; ++i)
            QCOMPARE(c.points.at(i).x, double(34 + i));
        QList<int> labels;
        for (const GrowthChart::Tick& t : c.xTicks()) {
            QCOMPARE(double(t.label), t.value);
            labels << t.label;
        }
        QCOMPARE(labels, (QList<int>{33, 34, 35, 36, 37, 38, 39, 40, 41}));
        // The first point sits one day right of the axis, the last at the right end.
        const QImage img = draw(c);
        const double xs = double(W - 100) / 8;
        // (one pixel right of the centre, beside the grey range line)
        QCOMPARE(at(img, 50 + int(xs) + 1, H - 30 - int(2000.0 * (H - 60) / c.ymax)), kRed);
        QCOMPARE(at(img, W - 50 + 1, H - 30 - int(2420.0 * (H - 60) / c.ymax)), kRed);
        // Without a hatch date nothing moves.
        GrowthChart plain = GrowthChart::build(3, rows, 2600);
        plain.useAges(QDate());
        QCOMPARE(plain.points.first().x, 1.0);
    }

    void frameAndBackground()
    {
        const QImage img = draw(GrowthChart::build(3, {}, 0));
        QCOMPARE(at(img, 0, H - 1), kWhite);
        QCOMPARE(at(img, W - 1, H / 2), kWhite);
        // x axis, weight axis, uniformity axis
        QCOMPARE(at(img, 400, H - 30), kBlack);
        QCOMPARE(at(img, W - 45, H - 30), kBlack);
        QCOMPARE(at(img, 50, 200), kBlack);
        QCOMPARE(at(img, 50, 30), kBlack);
        QCOMPARE(at(img, W - 45, 200), kBlack);
        QCOMPARE(at(img, W - 45, 30), kBlack);
        QCOMPARE(at(img, 400, H - 31), kWhite);
        QCOMPARE(at(img, 400, 29), kWhite);
        // the uniformity ticks at 25 % steps of the frame's height
        const int q = (H - 60) / 4;
        for (int i = 1; i <= 4; ++i) {
            QCOMPARE(at(img, W - 42, H - 30 - q * i), kBlack);
            QCOMPARE(at(img, W - 42, H - 30 - q * i + 2), kWhite);
        }
    }

    void onePointWithItsRangeSpreadAndUniformity()
    {
        // One day: x runs 0..1, so the point is at the right end; y runs 0..600.
        const GrowthChart c = GrowthChart::build(3, {row(QDate(2024, 3, 2), 500, 400, 600, 50, 100)}, 600);
        QCOMPARE(c.mode, GrowthChart::Mode::Daily);
        const QImage img = draw(c);
        const int px = 50 + (W - 100);
        const double ys = (H - 60) / 600.0;
        const int pm = H - 30 - int(500 * ys);
        QCOMPARE(at(img, px - 1, pm), kRed);
        QCOMPARE(at(img, px + 1, pm), kRed);
        // the range from minimum to maximum
        QCOMPARE(at(img, px, 50), kSilver);
        QCOMPARE(at(img, px, H - 30 - int(400 * ys) - 1), kSilver);
        QCOMPARE(at(img, px, H - 30 - int(400 * ys) + 2), kWhite);
        // the standard deviation's strokes
        const int d = int(50 * ys);
        QCOMPARE(at(img, px - 2, pm - d), kBlack);
        QCOMPARE(at(img, px + 2, pm + d), kBlack);
        // 100 % uniformity sits on the top of the frame
        QCOMPARE(at(img, px - 1, 30), kGreen);
        QCOMPARE(at(img, px + 1, 30), kGreen);
    }

    void ticksOfTheXAxis_data()
    {
        QTest::addColumn<int>("rows");
        QTest::addColumn<int>("mode");
        QTest::addColumn<int>("unit");
        QTest::addColumn<int>("points");
        QTest::addColumn<int>("tickStep"); // in x units (days)
        QTest::newRow("40 rows: daily") << 40 << int(GrowthChart::Mode::Daily) << 1 << 40 << 5;
        QTest::newRow("41 rows: weekly, day ticks") << 41 << int(GrowthChart::Mode::Weekly) << 1 << 5 << 5;
        QTest::newRow("59 rows: still day ticks") << 59 << int(GrowthChart::Mode::Weekly) << 1 << 8 << 10;
        QTest::newRow("60 rows: week ticks") << 60 << int(GrowthChart::Mode::Weekly) << 7 << 8 << 7;
    }
    void ticksOfTheXAxis()
    {
        QFETCH(int, rows);
        QFETCH(int, tickStep);
        const QList<StatisticRow> r = days(rows);
        const GrowthChart c = GrowthChart::build(3, r, r.last().smax);
        QTEST(int(c.mode), "mode");
        QTEST(int(GrowthChart::xUnit(c.xmin, c.xmax)), "unit");
        QTEST(int(c.points.size()), "points");
        QCOMPARE(c.xmax, double(rows));
        const QImage img = draw(c);
        const double xs = double(W - 100) / rows;
        for (int x = 0; x <= rows; x += tickStep) {
            const int px = 50 + int(x * xs + 1e-9);
            QVERIFY2(at(img, px, H - 27) == kBlack, qPrintable(QStringLiteral("tick at %1").arg(x)));
        }
        // between two ticks, the axis has none
        QCOMPARE(at(img, 50 + int(tickStep * xs / 2), H - 27), kWhite);
        if (c.mode == GrowthChart::Mode::Daily)
            for (int k = 0; k < c.points.size(); ++k)
                QCOMPARE(c.points.at(k).x, double(k + 1));
        else
            for (int k = 0; k < c.points.size(); ++k)
                QCOMPARE(c.points.at(k).x, double(7 * (k + 1)));
    }

    void weeklyMeansAndTheirWeightAxis()
    {
        const GrowthChart c = GrowthChart::build(3, days(50), 2345);
        QCOMPARE(c.ymax, 3500.0);
        // Week 1 holds days 0 to 7 (100..800 g, mean 450), week 2 days 8 to 14 (900..1500, mean 1200).
        QCOMPARE(c.points.at(0).mean, 450.0);
        QCOMPARE(c.points.at(0).min, 430.0);
        QCOMPARE(c.points.at(0).max, 470.0);
        QCOMPARE(c.points.at(1).mean, 1200.0);
        QCOMPARE(c.points.at(0).uni, std::optional<double>(80.0));
        QCOMPARE(c.points.size(), 7); // day 49 closes week 7
    }

    void weightAxisTop_data()
    {
        QTest::addColumn<int>("maxi");
        QTest::addColumn<double>("weekly");
        QTest::newRow("999") << 999 << 1500.0;
        QTest::newRow("1000") << 1000 << 2500.0;
        QTest::newRow("2345") << 2345 << 3500.0;
        QTest::newRow("9999") << 9999 << 10500.0;
        QTest::newRow("10000") << 10000 << 10000.0;
    }
    void weightAxisTop()
    {
        QFETCH(int, maxi);
        QTEST(GrowthChart::weeklyYmax(maxi), "weekly");
        QCOMPARE(GrowthChart::build(3, days(40), maxi).ymax, double(maxi));
        QTEST(GrowthChart::build(3, days(41), maxi).ymax, "weekly");
    }

    void aMissingDayDoesNotHoldUpTheWeeks()
    {
        // 49 days without the 7th and 14th: every week is still drawn, from the rows it has.
        QList<StatisticRow> r = days(50);
        r.removeAt(14);
        r.removeAt(7);
        const GrowthChart c = GrowthChart::build(3, r, r.last().smax);
        QCOMPARE(c.points.size(), 7);
        QCOMPARE(c.points.at(0).mean, 400.0);  // days 0..6: 100..700
        QCOMPARE(c.points.at(1).mean, 1150.0); // days 8..13: 900..1400
        QCOMPARE(c.points.last().x, 49.0);
    }

    void aGapOfOverAWeekSkipsThatWeekAndTheAxisReachesTheLastPoint()
    {
        QList<StatisticRow> r = days(30);
        const QList<StatisticRow> more = days(70).mid(50);
        r << more; // days 0..29 and 50..69: 50 rows over 70 days
        const GrowthChart c = GrowthChart::build(3, r, r.last().smax);
        QCOMPARE(c.rowCount, 50);
        QList<double> xs;
        for (const auto& p : c.points)
            xs << p.x;
        QCOMPARE(xs, (QList<double>{7, 14, 21, 28, 35, 56, 63}));
        QCOMPARE(c.xmax, 63.0);
        const QImage img = draw(c);
        const int px = 50 + int(63 * (W - 100) / 63.0);
        const int pm = H - 30 - int(c.points.last().mean * (H - 60) / c.ymax);
        // The spread is under a pixel here, so its strokes cover the dot's middle row.
        QCOMPARE(at(img, px - 1, pm - 1), kRed);
        QCOMPARE(at(img, px - 1, pm), kBlack);
    }

    // A week's point averages only what its days have: a day without weighings takes no part,
    // and a group-weighing day has no spread or uniformity to add.
    void weekMeansLeaveOutWhatADayDoesNotHave_data()
    {
        QTest::addColumn<QString>("day3");
        QTest::addColumn<double>("mean");
        QTest::addColumn<double>("min");
        QTest::addColumn<double>("max");
        // Week 1 holds days 0 to 7; day 3 weighs 400 g (380..420) when weighed.
        QTest::newRow("weighed") << "weighed" << 450.0 << 430.0 << 470.0;
        QTest::newRow("no weighing") << "empty" << 457.0 << 437.0 << 477.0;
        QTest::newRow("group weighing") << "group" << 450.0 << 430.0 << 470.0;
    }
    void weekMeansLeaveOutWhatADayDoesNotHave()
    {
        QFETCH(QString, day3);
        QFETCH(double, mean);
        QFETCH(double, min);
        QFETCH(double, max);
        QList<StatisticRow> r = days(50);
        StatisticRow& d = r[3];
        if (day3 != QLatin1String("weighed")) {
            d.sdeviation.reset();
            d.suniformity.reset();
        }
        if (day3 == QLatin1String("empty")) {
            d.scount = 0;
            d.savg = 0;
            d.smin = 0;
            d.smax = 0;
        }
        const GrowthChart c = GrowthChart::build(3, r, r.last().smax);
        QCOMPARE(c.mode, GrowthChart::Mode::Weekly);
        const GrowthChart::Point& w1 = c.points.at(0);
        QCOMPARE(w1.mean, mean);
        QCOMPARE(w1.min, min);
        QCOMPARE(w1.max, max);
        QCOMPARE(w1.s, std::optional<double>(10.0));
        QCOMPARE(w1.uni, std::optional<double>(80.0));
    }

    // In the daily chart a day without weighings keeps its place but has no point (not one at
    // 0 g), and a figure a day does not have is not drawn (not as 0).
    void dailyChartDrawsNoFigureADayDoesNotHave()
    {
        QList<StatisticRow> r{row(QDate(2024, 3, 1), 500, 400, 600, 50, 100),
                              row(QDate(2024, 3, 2), 0, 0, 0, 0, 0),
                              row(QDate(2024, 3, 3), 500, 400, 600, 50, 100)};
        r[1].scount = 0;
        r[1].sdeviation.reset();
        r[1].suniformity.reset();
        r[2].sdeviation.reset();
        r[2].suniformity.reset();
        const GrowthChart c = GrowthChart::build(3, r, 600);
        QCOMPARE(c.points.size(), 2);
        QCOMPARE(c.points.at(0).x, 1.0);
        QCOMPARE(c.points.at(1).x, 3.0);
        const QImage img = draw(c);
        const double xs = (W - 100) / 3.0;
        const double ys = (H - 60) / 600.0;
        // No dot of 0 g over the axis at day 2.
        const int p2 = 50 + int(2 * xs);
        for (int y = H - 33; y < H - 30; ++y)
            QCOMPARE(at(img, p2 + 1, y), kWhite);
        // Day 3: its mean, range, but no spread strokes and no uniformity dot.
        const int p3 = 50 + int(3 * xs);
        const int pm = H - 30 - int(500 * ys);
        QCOMPARE(at(img, p3 - 1, pm), kRed);
        QCOMPARE(at(img, p3 - 2, pm - int(50 * ys)), kWhite);
        for (int y = 28; y < H - 28; ++y)
            QVERIFY2(at(img, p3 + 1, y) != kGreen, qPrintable(QString::number(y)));
        // Day 1 has all of them.
        const int p1 = 50 + int(xs);
        QCOMPARE(at(img, p1 - 2, pm - int(50 * ys)), kBlack);
        QCOMPARE(at(img, p1 + 1, 30), kGreen);
    }

    void emptyHouseShowsEmptyAxes()
    {
        const GrowthChart c = GrowthChart::build(3, {}, 0);
        QVERIFY(c.points.isEmpty());
        QCOMPARE(c.xmax, 0.0);
        QCOMPARE(c.ymax, 0.0);
        const QImage img = draw(c);
        // Scales of 1: the x tick at 0 and the weight tick at 0 sit at the frame's corner.
        QCOMPARE(at(img, 50, H - 26), kBlack);
        QCOMPARE(at(img, 46, H - 30), kBlack);
        QCOMPARE(img.pixel(60, 200) & 0xffffff, kWhite);
    }

    void uniformityTitlePlace_data()
    {
        QTest::addColumn<bool>("russian");
        QTest::addColumn<int>("left");
        QTest::newRow("other languages") << false << W - 85;
        QTest::newRow("Russian") << true << W - 122;
    }
    void uniformityTitlePlace()
    {
        // A short title starts where the language puts it.
        QFETCH(bool, russian);
        QFETCH(int, left);
        GrowthChartTexts t;
        t.uniformity = QStringLiteral("U");
        t.russian = russian;
        QImage img(W, H, QImage::Format_RGB32);
        drawGrowthChart(img, GrowthChart::build(3, {}, 0), t);
        int first = -1;
        for (int x = W - 130; x < W && first < 0; ++x)
            for (int y = 0; y < 15 && first < 0; ++y)
                if ((img.pixel(x, y) & 0xffffff) != kWhite) first = x;
        QVERIFY2(first >= left && first <= left + 3, qPrintable(QString::number(first)));
    }

    void drawsOnAnyPaintDevice()
    {
        // A small image gets the same frame, placed by its own size.
        QImage img(300, 200, QImage::Format_ARGB32);
        img.fill(Qt::transparent);
        drawGrowthChart(img, GrowthChart::build(3, days(3), 320), GrowthChartTexts());
        QCOMPARE(img.pixel(50, 170) & 0xffffff, kBlack);
        QCOMPARE(img.pixel(255, 30) & 0xffffff, kBlack);
        QCOMPARE(qAlpha(img.pixel(5, 195)), 255);
    }
};

QTEST_MAIN(TestGrowthChart)
#include "tst_chart.moc"
