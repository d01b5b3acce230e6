#include "analysisdb.h"
#include "core/analysis/evaluation.h"
#include "core/analysis/histogram.h"
#include "core/analysis/histogramchart.h"
#include "core/db/gender.h"

#include <QtTest>

// The histogram: interval table, class scale, counting through the real query, drawing.
class TestHistogram : public QObject
{
    Q_OBJECT
private:
    static QColor px(const QImage& img, int x, int y) { return QColor(img.pixel(x, y)); }

private Q_SLOTS:
    void intervals_data()
    {
        QTest::addColumn<int>("item");
        QTest::addColumn<QString>("unit");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<int>("lower");
        QTest::addColumn<int>("upper");
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("n");
        QTest::newRow("0 g") << 0 << "g" << "0g-1000g" << 0 << 1000 << 50 << 20;
        QTest::newRow("1 g") << 1 << "g" << "500g-1500g" << 500 << 1500 << 50 << 20;
        QTest::newRow("2 g") << 2 << "g" << "1000g-2000g" << 1000 << 2000 << 50 << 20;
        QTest::newRow("3 g") << 3 << "g" << "1000g-3000g" << 1000 << 3000 << 100 << 20;
        QTest::newRow("4 g") << 4 << "g" << "2000g-6000g" << 2000 << 6000 << 200 << 20;
        QTest::newRow("5 g") << 5 << "g" << "3000g-9000g" << 3000 << 9000 << 300 << 20;
        QTest::newRow("6 g") << 6 << "g" << "10000g-20000g" << 10000 << 20000 << 500 << 20;
        QTest::newRow("7 g") << 7 << "g" << "15000g-30000g" << 15000 << 30000 << 750 << 20;
        QTest::newRow("8 g") << 8 << "g" << "15000g-40000g" << 15000 << 40000 << 1250 << 20;
        QTest::newRow("0 lbs") << 0 << "lbs" << "0lbs-3lbs" << 0 << 30 << 1 << 30;
        QTest::newRow("1 lbs") << 1 << "lbs" << "1lbs-4lbs" << 10 << 40 << 1 << 30;
        QTest::newRow("2 lbs") << 2 << "lbs" << "2lbs-5lbs" << 20 << 50 << 1 << 30;
        QTest::newRow("3 lbs") << 3 << "lbs" << "2lbs-7lbs" << 20 << 70 << 2 << 25;
        QTest::newRow("4 lbs") << 4 << "lbs" << "4lbs-14lbs" << 40 << 140 << 5 << 20;
        QTest::newRow("5 lbs") << 5 << "lbs" << "6lbs-20lbs" << 60 << 200 << 7 << 20;
        QTest::newRow("6 lbs") << 6 << "lbs" << "22lbs-45lbs" << 220 << 450 << 11 << 20;
        QTest::newRow("7 lbs") << 7 << "lbs" << "33lbs-67lbs" << 330 << 670 << 17 << 20;
        QTest::newRow("8 lbs") << 8 << "lbs" << "33lbs-89lbs" << 330 << 890 << 28 << 20;
    }
    void intervals()
    {
        QFETCH(int, item);
        QFETCH(QString, unit);
        const WeightUnit u = WeightUnit::fromName(unit);
        QTEST(Histogram::caption(item, u, unit), "caption");
        Histogram h;
        h.setItem(item);
        h.resetSlots(u);
        QTEST(h.lower, "lower");
        QTEST(h.upper, "upper");
        QTEST(h.classWidth, "width");
        QTEST(h.n, "n");
    }

    void counting_data()
    {
        QTest::addColumn<int>("item");
        QTest::addColumn<QString>("unit");
        QTest::addColumn<QList<W>>("weighings");
        QTest::addColumn<QList<int>>("bars"); // bar index (1..n) per counted bird, 0 = in no bar
        QTest::addColumn<bool>("left");
        QTest::addColumn<bool>("right");
        QTest::newRow("1000 g is bar 1 and raises the left arrow")
            << 2 << "g" << QList<W>{{1000}, {1500}} << QList<int>{1, 11} << true << false;
        QTest::newRow("1999 g is bar 20") << 2 << "g" << QList<W>{{1999}, {1049}, {1050}} << QList<int>{20, 1, 2}
                                          << false << false;
        QTest::newRow("2000 g is in no bar, right arrow") << 2 << "g" << QList<W>{{2000}, {1500}} << QList<int>{0, 11}
                                                          << false << true;
        QTest::newRow("both sides") << 2 << "g" << QList<W>{{400}, {2600}} << QList<int>{0, 0} << true << true;
        QTest::newRow("6300 g of 3 birds: three birds of 2100 g")
            << 3 << "g" << QList<W>{{6300, 3}} << QList<int>{12, 12, 12} << false << false;
        QTest::newRow("pounds: tenths of a pound") << 2 << "lbs" << QList<W>{{1000}, {1500}, {2267}}
                                                   << QList<int>{3, 14, 30} << false << false;
        QTest::newRow("30 kg bird with the first interval") << 0 << "g" << QList<W>{{30000}, {500}}
                                                            << QList<int>{0, 11} << false << true;
    }
    void counting()
    {
        QFETCH(int, item);
        QFETCH(QString, unit);
        QFETCH(QList<W>, weighings);
        QFETCH(QList<int>, bars);
        AnalysisDb db;
        const int t = db.addSeries();
        db.addWeighings(t, weighings);
        db.addWeighings(db.addSeries(), {{1500}, {1500}}); // not selected
        Evaluation ev(*db.dm, db.dm->translator());
        ev.sel.currentId = t;
        ev.sel.unit = WeightUnit::fromName(unit);
        ev.histo.setItem(item);
        ev.evaluateCurrent(false);
        const Histogram& h = ev.histo;
        QList<int> expected(h.n + 1, 0);
        for (int b : bars)
            ++expected[b];
        int shown = 0;
        for (int i = 1; i <= h.n; ++i) {
            QCOMPARE(h.barCount(i), expected.at(i));
            shown += h.barCount(i);
        }
        QCOMPARE(h.birds(), int(bars.size()));
        QCOMPARE(shown, int(bars.size()) - expected.at(0));
        QTEST(h.leftOverflow(), "left");
        QTEST(h.rightOverflow(), "right");
        const HistogramPictures pic = HistogramChart::draw(h, Histogram::MinChartWidth, ev.chartStyle(false));
        QCOMPARE(pic.smallLeft.isNull(), false);
        // The report's small arrows exist exactly for the flagged sides.
        auto hasRed = [](const QImage& img) {
            for (int y = 0; y < img.height(); ++y)
                for (int x = 0; x < img.width(); ++x)
                    if (QColor(img.pixel(x, y)) == QColor(Qt::red))
                        return true;
            return false;
        };
        QCOMPARE(hasRed(pic.smallLeft), h.leftOverflow());
        QCOMPARE(hasRed(pic.smallRight), h.rightOverflow());
    }

    // "Automatisch": twenty classes of a round width around the selection's weights, every bird
    // in a bar and no arrow.
    void automaticRange_data()
    {
        QTest::addColumn<QList<W>>("weighings");
        QTest::addColumn<int>("lower");
        QTest::addColumn<int>("upper");
        QTest::addColumn<int>("width");
        QTest::newRow("day-old chicks") << QList<W>{{38}, {45}, {52}} << 37 << 57 << 1;
        QTest::newRow("broilers") << QList<W>{{1850}, {2640}, {2200}} << 1800 << 2800 << 50;
        QTest::newRow("a group weighing counts per bird")
            << QList<W>{{6300, 3}, {2200}} << 2090 << 2290 << 10;
        QTest::newRow("one bird: the slots set the width") << QList<W>{{1000}} << 995 << 1095 << 5;
        QTest::newRow("turkeys") << QList<W>{{14800}, {31500}} << 14000 << 34000 << 1000;
        QTest::newRow("nothing selected keeps the range") << QList<W>{} << 1000 << 2000 << 50;
    }
    void automaticRange()
    {
        QFETCH(QList<W>, weighings);
        AnalysisDb db;
        const int t = db.addSeries();
        db.addWeighings(t, weighings);
        db.addWeighings(db.addSeries(), {{90000}, {1}}); // not selected
        Evaluation ev(*db.dm, db.dm->translator());
        ev.sel.currentId = t;
        ev.sel.unit = WeightUnit::fromName(QStringLiteral("g"));
        QCOMPARE(ev.intervalCaptions().size(), Histogram::ItemCount + 1);
        QCOMPARE(ev.intervalCaptions().last(), QStringLiteral("Automatisch"));
        ev.chooseInterval(Histogram::AutoItem);
        QVERIFY(ev.histo.isAuto());
        const Histogram& h = ev.histo;
        QTEST(h.lower, "lower");
        QTEST(h.upper, "upper");
        QTEST(h.classWidth, "width");
        QCOMPARE(h.n, 20);
        int shown = 0;
        for (int i = 1; i <= h.n; ++i)
            shown += h.barCount(i);
        QCOMPARE(shown, h.birds());
        QVERIFY(!h.leftOverflow());
        QVERIFY(!h.rightOverflow());
        // The same range where the figures were computed first and their birds are reused, as
        // the main window does.
        Evaluation counted(*db.dm, db.dm->translator());
        counted.evaluate(ev.sel);
        counted.chooseInterval(Histogram::AutoItem);
        QVERIFY(counted.histo.isAuto());
        QCOMPARE(counted.histo.lower, h.lower);
        QCOMPARE(counted.histo.upper, h.upper);
        QCOMPARE(counted.histo.classWidth, h.classWidth);
        QCOMPARE(counted.histo.birds(), h.birds());
        // The arrows leave the automatic range for the fixed one at its lower end.
        Histogram stepped = h;
        QVERIFY(stepped.stepLeft());
        QVERIFY(!stepped.isAuto());
        QVERIFY(Histogram::interval(stepped.item()).start <= h.rangeStart);
    }

    void outOfRangeGoesToSlotZero()
    {
        Histogram h;
        h.setItem(0);
        h.resetSlots(WeightUnit::fromName("g"));
        h.countBird(30000); // index 601
        QCOMPARE(h.slot(0), 1);
        h.countBird(-100); // index -1
        QCOMPARE(h.slot(0), 2);
        h.countBird(24999); // index 500, the last slot
        QCOMPARE(h.slot(500), 1);
        QCOMPARE(h.minValue, -100);
        QCOMPARE(h.maxValue, 30000);
    }

    void genderFilterAndSelection()
    {
        AnalysisDb db;
        const int a = db.addSeries();
        db.addWeighings(a, {{1010, 1, 1}, {1020, 1, 2}, {1030, 1, 3}});
        const int b = db.addSeries();
        db.addWeighings(b, {{3020, 2, 1}});
        Evaluation ev(*db.dm, db.dm->translator());
        ev.sel.selectedIds = {a, b};
        ev.sel.currentId = a;
        ev.sel.gender = GenderFilter::Female;
        ev.evaluateCurrent(false);
        QCOMPARE(ev.histo.barCount(1), 1);
        QCOMPARE(ev.histo.barCount(11), 2);
        QCOMPARE(ev.histo.birds(), 3);
        ev.sel.gender = GenderFilter::All;
        ev.evaluateCurrent(false);
        QCOMPARE(ev.histo.barCount(1), 3);
        QCOMPARE(ev.histo.birds(), 5);
    }

    void axisLabels_data()
    {
        QTest::addColumn<int>("item");
        QTest::addColumn<QString>("unit");
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QStringList>("labels");
        QTest::newRow("grams") << 2 << "g"
                               << "de_DE" << QStringList{"1000g", "1250g", "1500g", "1750g", "2000g"};
        QTest::newRow("pounds, item 2, German")
            << 2 << "lbs"
            << "de_DE" << QStringList{"2lbs", "2,7lbs", "3,5lbs", "4,2lbs", "5lbs"};
        // The English interface writes its tenths as the rest of its numbers.
        QTest::newRow("pounds, item 2, English")
            << 2 << "lbs"
            << "en_US" << QStringList{"2lbs", "2.7lbs", "3.5lbs", "4.2lbs", "5lbs"};
        QTest::newRow("pounds, whole tenths left out")
            << 4 << "lbs"
            << "ru_RU" << QStringList{"4lbs", "6,5lbs", "9lbs", "11,5lbs", "14lbs"};
    }
    void axisLabels()
    {
        QFETCH(int, item);
        QFETCH(QString, unit);
        QFETCH(QString, locale);
        const WeightUnit u = WeightUnit::fromName(unit);
        Histogram h;
        h.setItem(item);
        h.resetSlots(u);
        QTEST(Histogram::axisLabels(h.lower, h.upper, u.isPounds(), unit, QLocale(locale)), "labels");
    }

    void valueUnderMouse()
    {
        Histogram h;
        h.setItem(2);
        h.resetSlots(WeightUnit::fromName("g"));
        QCOMPARE(h.valueAt(0, 644), 1000);
        QCOMPARE(h.valueAt(322, 644), 1500);
        QCOMPARE(h.valueAt(643, 644), 1998);
        h.resetSlots(WeightUnit::fromName("lbs"));
        QCOMPARE(h.valueAt(322, 644), 35);
    }

    void stepping()
    {
        Histogram h;
        QCOMPARE(h.item(), 2);
        QVERIFY(h.stepLeft());
        QVERIFY(h.stepLeft());
        QCOMPARE(h.item(), 0);
        QVERIFY(h.atFirst());
        QCOMPARE(h.rangeStart, 0);
        QVERIFY(!h.stepLeft());
        QCOMPARE(h.lastChosenItem, 0);
        for (int i = 0; i < 8; ++i)
            QVERIFY(h.stepRight());
        QVERIFY(h.atLast());
        QVERIFY(!h.stepRight());
        QCOMPARE(h.rangeEnd, 40000);
        h.setItem(12); // outside the table: unchanged
        QCOMPARE(h.item(), 8);
    }

    void drawing_data()
    {
        QTest::addColumn<int>("gender");
        QTest::addColumn<QString>("distributor");
        QTest::addColumn<QColor>("fill");
        QTest::addColumn<QColor>("outline");
        QTest::newRow("female red") << 1 << "tamsel" << QColor(Qt::red) << QColor(Qt::red);
        QTest::newRow("male blue") << 2 << "tamsel" << QColor(Qt::blue) << QColor(Qt::blue);
        QTest::newRow("all blue, black outline") << 3 << "tamsel" << QColor(Qt::blue) << QColor(Qt::black);
        QTest::newRow("distributor orange") << 2 << "yo" << QColor(255, 165, 0) << QColor(255, 165, 0);
    }
    void drawing()
    {
        QFETCH(int, gender);
        QFETCH(QString, distributor);
        QFETCH(QColor, fill);
        QFETCH(QColor, outline);
        AnalysisDb db;
        const int t = db.addSeries();
        db.addWeighings(t, {{1010, 1, gender}, {1010, 1, gender}, {1010, 1, gender}, {1520, 1, gender},
                            {2100, 1, gender}});
        Evaluation ev(*db.dm, db.dm->translator());
        ev.sel.currentId = t;
        ev.sel.gender = GenderFilter(gender);
        ev.loadFigures(false);
        QCOMPARE(ev.stats.avg, 1330.0); // 6650 / 5
        ev.countHistogram();
        const HistogramPictures pic =
            HistogramChart::draw(ev.histo, 644, ev.chartStyle(distributor == QLatin1String("yo")));
        const QImage& img = pic.chart;
        QCOMPARE(img.size(), QSize(644, 314));
        QCOMPARE(pic.arrows.size(), QSize(644, 52));
        // 20 bars of 32 pixels; base 281; 3 birds at most: 271 / 3 pixels per bird.
        QCOMPARE(ev.histo.pixelsPerBird(), 271.0 / 3);
        QCOMPARE(px(img, 16, 200), fill);       // inside bar 1 (x 1..31, y 11..280)
        QCOMPARE(px(img, 1, 200), outline);     // its left edge
        QCOMPARE(px(img, 31, 200), outline);    // its right edge
        QCOMPARE(px(img, 32, 200), QColor(Qt::white)); // bar 2 is empty
        QCOMPARE(px(img, 29, 5), QColor(Qt::white));   // above bar 1, beside its count
        QCOMPARE(px(img, 336, 250), fill);      // bar 11, one bird: y 191..280
        QCOMPARE(px(img, 345, 150), QColor(Qt::white));
        QCOMPARE(px(img, 300, 283), QColor(Qt::black)); // base line at H - 31
        QCOMPARE(px(img, 300, 2), QColor(Qt::white));   // no top edge
        QCOMPARE(px(img, 300, 313), QColor(Qt::black)); // bottom edge of the frame
        // Uniformity band at y = 292 from 0.9 to 1.1 x mean, ticks at both ends and at the mean.
        const int xm = int((1330.0 - 1000) * 644 / 1000);
        const int xl = int((0.9 * 1330 - 1000) * 644 / 1000);
        const int xr = int((1.1 * 1330 - 1000) * 644 / 1000);
        QCOMPARE(px(img, (xl + xr) / 2, 292), QColor(Qt::black));
        QCOMPARE(px(img, xl + 5, 289), QColor(Qt::white));
        QCOMPARE(px(img, xl - 3, 292), QColor(Qt::white));
        QCOMPARE(px(img, xr + 3, 292), QColor(Qt::white));
        QCOMPARE(px(img, xm, 296), QColor(Qt::black));
        QCOMPARE(px(img, xm + 1, 296), QColor(Qt::white));
        QCOMPARE(px(img, xl, 288), QColor(Qt::black));
        QCOMPARE(px(img, xr, 288), QColor(Qt::black));
        // The right arrow (2100 g is beyond the range): tip at the strip's right edge.
        const QImage& a = pic.arrows;
        QVERIFY(ev.histo.rightOverflow());
        QVERIFY(!ev.histo.leftOverflow());
        QCOMPARE(px(a, 634, 26), QColor(Qt::red));  // head
        QCOMPARE(px(a, 634, 36), QColor(Qt::red));  // head is 10 high at b = 10
        QCOMPARE(px(a, 634, 37), QColor(Qt::white));
        QCOMPARE(px(a, 600, 32), QColor(Qt::red));  // shaft, y0 +- 6
        QCOMPARE(px(a, 600, 33), QColor(Qt::white));
        QCOMPARE(px(a, 10, 26), QColor(Qt::white)); // no left arrow
    }

    // A window narrower than the chart's own width draws it narrower, down to a smallest width at
    // which the five axis labels still stand apart, also with the longest labels of any interval.
    void narrowChartKeepsItsAxisLabelsApart_data()
    {
        QTest::addColumn<int>("item");
        QTest::addColumn<QString>("unit");
        QTest::addColumn<QString>("locale");
        QTest::newRow("grams, 1000-2000") << 2 << "g"
                                          << "de_DE";
        QTest::newRow("grams, 15000-40000") << 8 << "g"
                                            << "de_DE";
        QTest::newRow("pounds with tenths") << 4 << "lbs"
                                            << "ru_RU";
        QTest::newRow("pounds, 33-89") << 8 << "lbs"
                                       << "en_US";
    }
    void narrowChartKeepsItsAxisLabelsApart()
    {
        QFETCH(int, item);
        QFETCH(QString, unit);
        QFETCH(QString, locale);
        const WeightUnit u = WeightUnit::fromName(unit);
        Histogram h;
        h.setItem(item);
        h.resetSlots(u);
        const int W = Histogram::SmallestChartWidth;
        const int H = Histogram::ChartHeight;
        HistogramChart::Style st;
        st.unitText = unit;
        st.pounds = u.isPounds();
        st.locale = QLocale(locale);
        const QImage chart = HistogramChart::draw(h, W, st).chart;
        QCOMPARE(chart.size(), QSize(W, H));
        // Columns with ink in the label line, between the frame's edges: five groups, each
        // separated from the next by a gap wider than the one between two characters.
        const int gap = 8;
        int groups = 0;
        int blank = gap;
        for (int x = 1; x < W - 1; ++x) {
            bool ink = false;
            for (int y = H - 15; y < H - 1 && !ink; ++y)
                ink = qGray(chart.pixel(x, y)) < 160;
            if (ink && blank >= gap) ++groups;
            blank = ink ? 0 : blank + 1;
        }
        QCOMPARE(groups, 5);
    }

    // Below its smallest width the chart is not drawn narrower.
    void chartWidthHasAFloor()
    {
        AnalysisDb db;
        const int t = db.addSeries();
        db.addWeighings(t, {{1500, 1, 1}});
        Evaluation ev(*db.dm, db.dm->translator());
        ev.sel.currentId = t;
        ev.loadFigures(false);
        ev.countHistogram();
        const HistogramChart::Style st = ev.chartStyle(false);
        QCOMPARE(HistogramChart::draw(ev.histo, Histogram::SmallestChartWidth + 10, st).chart.width(),
                 Histogram::SmallestChartWidth + 10);
        const HistogramPictures narrow =
            HistogramChart::draw(ev.histo, Histogram::SmallestChartWidth / 2, st);
        QCOMPARE(narrow.chart.size(), QSize(Histogram::SmallestChartWidth, Histogram::ChartHeight));
        QCOMPARE(narrow.arrows.width(), Histogram::SmallestChartWidth);
    }

    // More birds in a class than the chart has pixels: every class with birds keeps a visible
    // bar, and each count stays readable above its own bar, not covered by the one beside it.
    void largeSelectionsKeepBarsAndCounts()
    {
        AnalysisDb db;
        const int t = db.addSeries();
        // Bar 1 (1000-1049 g) 1000 birds, bar 2 120, bar 11 a single bird, bar 12 five.
        db.addWeighings(t, {{1010 * 1000, 1000, 1}, {1060 * 120, 120, 1}, {1520, 1, 1}, {1560 * 5, 5, 1}});
        Evaluation ev(*db.dm, db.dm->translator());
        ev.sel.currentId = t;
        ev.sel.gender = GenderFilter::Female; // red bars with a red outline: black is only text
        ev.loadFigures(false);
        QCOMPARE(ev.identity.birds, 1126);
        ev.countHistogram();
        const QImage img = HistogramChart::draw(ev.histo, 644, ev.chartStyle(false)).chart;
        const QColor fill(Qt::red);
        QCOMPARE(ev.histo.barCount(1), 1000);
        QCOMPARE(ev.histo.barCount(11), 1);
        QCOMPARE(ev.histo.barCount(12), 5);
        // Base at y 281: the smallest bars are at least one pixel high.
        QCOMPARE(px(img, 336, 280), fill);
        QCOMPARE(px(img, 368, 280), fill);
        QCOMPARE(px(img, 16, 20), fill);
        // The height is proportional: 120 of 1000 birds fill 271 * 0.12 = 33 pixels.
        QCOMPARE(px(img, 48, 281 - 32), fill);
        QCOMPARE(px(img, 48, 281 - 34), QColor(Qt::white));
        auto blackIn = [&](int x1, int x2, int y1, int y2) {
            for (int y = std::max(0, y1); y < y2; ++y)
                for (int x = x1; x < x2; ++x)
                    if (px(img, x, y) == QColor(Qt::black)) return true;
            return false;
        };
        // Each count is written in its own bar's column, just above the bar.
        QVERIFY(blackIn(33, 64, 281 - 33 - 16, 281 - 33)); // "120" over bar 2
        QVERIFY(blackIn(321, 352, 281 - 1 - 16, 281 - 1)); // "1" over bar 11
        QVERIFY(blackIn(1, 32, 0, 14));                    // "1000" over bar 1
        // Bar 1, taller than bar 2, stays whole beside the count of bar 2: nothing spills over.
        for (int y = 281 - 33 - 16; y < 281 - 33; ++y)
            QCOMPARE(px(img, 16, y), fill);
        // Bar 2's count is not covered by bar 1, nor bar 1's by anything.
        QVERIFY(!blackIn(1, 32, 30, 281));
    }

    void arrowShape_data()
    {
        QTest::addColumn<int>("r");
        QTest::newRow("points left") << 1;
        QTest::newRow("points right") << -1;
    }
    void arrowShape()
    {
        QFETCH(int, r);
        QImage img(120, 60, QImage::Format_RGB32);
        img.fill(Qt::white);
        const int x0 = r == 1 ? 10 : 110;
        QVERIFY(HistogramChart::drawArrow(img, x0, 30, 25, r));
        const QColor red(Qt::red);
        QCOMPARE(px(img, x0, 30), red);
        QCOMPARE(px(img, x0, 31), QColor(Qt::white)); // the tip is one pixel
        QCOMPARE(px(img, x0 + r * 25, 5), red);        // the head is widest at b = s
        QCOMPARE(px(img, x0 + r * 25, 55), red);
        QCOMPARE(px(img, x0 + r * 50, 36), red);       // end of the shaft, s div 4 = 6
        QCOMPARE(px(img, x0 + r * 50, 37), QColor(Qt::white));
        QCOMPARE(px(img, x0 + r * 51, 30), QColor(Qt::white));
        QCOMPARE(px(img, x0 - r * 1, 30), QColor(Qt::white));
    }
};

QTEST_MAIN(TestHistogram)
#include "tst_histogram.moc"
