/*
 * Checks how Evaluation and the functions around it turn a selection of series into figures. The
 * tests cover the SQL where clauses built from a Selection, the bird count, minimum, maximum,
 * mean, standard deviation, coefficient of variation and uniformity. They also cover the time and
 * date labels, the histogram, the text block made by statBlock and makeStatBlock, weight
 * formatting, and the stored weight unit. Most tests store weighings through AnalysisDb, point the
 * Selection at a series, call loadFigures, evaluateCurrent or readValues, and then read the
 * results from identity and stats. A W item gives a weighing's total weight, its bird count, its
 * gender code and optionally its time, and gender filter 3 takes every gender.
 */
#include "analysisdb.h"
#include "core/db/storedweighingsmodel.h"
#include "core/db/gender.h"
#include "core/analysis/evaluation.h"
#include "core/analysis/statblock.h"

#include <QtTest>

// The statistics of a selection, computed through the real SQL on a real database file.
class TestStatistics : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void whereClause_data()
    {
        // whereFor gives the clause of the statistics and whereClause the clause of the weighing
        // list, and both are compared as exact strings. Ids keep the order in which they were
        // selected. An empty selection falls back to the current id. Gender 3 adds no gender
        // condition.
        QTest::addColumn<QList<int>>("selected");
        QTest::addColumn<int>("current");
        QTest::addColumn<int>("gender");
        QTest::addColumn<bool>("single");
        QTest::addColumn<QString>("statistics");
        QTest::addColumn<QString>("list");
        QTest::newRow("two selected, female")
            << QList<int>{5, 7} << 9 << 1 << false << "where m.testseries_id in (5,7) and m.gender1= 1"
            << "where m.testseries_id in (5,7) and m.gender1= 1";
        QTest::newRow("two selected, all")
            << QList<int>{5, 7} << 9 << 3 << false << "where m.testseries_id in (5,7)"
            << "where m.testseries_id in (5,7)";
        QTest::newRow("selection order kept")
            << QList<int>{7, 5, 12} << 9 << 2 << false << "where m.testseries_id in (7,5,12) and m.gender1= 2"
            << "where m.testseries_id in (7,5,12) and m.gender1= 2";
        QTest::newRow("nothing selected: current row")
            << QList<int>{} << 9 << 3 << false << "where m.testseries_id in (9)"
            << "where m.testseries_id in (9)";
        // The single-series flag narrows only the statistics to the current id: (9) for the
        // statistics against (5,7) for the list.
        QTest::newRow("single-series flag: statistics only")
            << QList<int>{5, 7} << 9 << 2 << true << "where m.testseries_id in (9) and m.gender1= 2"
            << "where m.testseries_id in (5,7) and m.gender1= 2";
    }
    void whereClause()
    {
        QFETCH(QList<int>, selected);
        QFETCH(int, current);
        QFETCH(int, gender);
        QFETCH(bool, single);
        QFETCH(QString, statistics);
        QFETCH(QString, list);
        Selection s;
        s.selectedIds = selected;
        s.currentId = current;
        s.gender = GenderFilter(gender);
        s.singleSeries = single;
        QCOMPARE(s.whereFor(current), statistics);
        QCOMPARE(s.whereClause(), list);
        // buildWhereString looks at the explicit selection only. It is empty exactly when
        // selectedIds is empty, even though whereClause then falls back to the current id.
        QCOMPARE(s.buildWhereString().isEmpty(), selected.isEmpty());
    }

    void statistics_data()
    {
        QTest::addColumn<QList<W>>("weighings");
        QTest::addColumn<int>("gender");
        QTest::addColumn<QString>("unit");
        QTest::addColumn<int>("anzahl");
        QTest::addColumn<double>("min");
        QTest::addColumn<double>("max");
        QTest::addColumn<double>("avg");
        QTest::addColumn<double>("stda");
        QTest::addColumn<double>("cv");
        QTest::addColumn<double>("unif");
        // This is the grams-to-pounds factor. Minimum, maximum, mean and deviation scale by it,
        // while CV and uniformity are ratios and stay the same in either unit.
        const double f = 0.00220462;
        // Sample standard deviation of 900, 1000, 1100 and 1200. The deviations from 1050 are ±150
        // and ±50, their squares sum to 50000, and 50000 divided by n − 1 = 3 has the root
        // 129.099….
        const double sd = 129.09944487358058;
        const QList<W> four{{900}, {1000}, {1100}, {1200}};
        // 1800 g for one bird and 6300 g for three birds give bird weights 1800 and 2100, 4 birds,
        // and a mean of (1800 + 6300) / 4 = 2025. With a group weighing present, spread, CV and
        // uniformity stay 0.
        QTest::newRow("multi-weighing: no dispersion") << QList<W>{{1800, 1}, {6300, 3}} << 3 << "g" << 4
                                                       << 1800.0 << 2100.0 << 2025.0 << 0.0 << 0.0 << 0.0;
        // The uniformity band is ±10 % of 1050, which is 945 to 1155. It holds 1000 and 1100: 2 of
        // 4 birds, or 50 %.
        QTest::newRow("four birds in grams")
            << four << 3 << "g" << 4 << 900.0 << 1200.0 << 1050.0 << sd << sd / 1050 << 50.0;
        QTest::newRow("four birds in pounds")
            << four << 3 << "lbs" << 4 << 900 * f << 1200 * f << 1050 * f << sd * f << sd / 1050 << 50.0;
        // "kg" is not a known unit and falls back to factor 1, so the figures are those in grams.
        QTest::newRow("unknown unit counts as grams")
            << four << 3 << "kg" << 4 << 900.0 << 1200.0 << 1050.0 << sd << sd / 1050 << 50.0;
        // Genders 1, 1, 2 and 3 let one list serve the female, male and all rows.
        const QList<W> mixed{{1000, 1, 1}, {2000, 1, 1}, {3000, 1, 2}, {5000, 1, 3}};
        // Female gives 1000 and 2000 with mean 1500. The band 1350 to 1650 holds neither value, so
        // uniformity is 0.
        QTest::newRow("female only") << mixed << 1 << "g" << 2 << 1000.0 << 2000.0 << 1500.0
                                     << std::sqrt(2 * 500.0 * 500.0) << std::sqrt(2 * 500.0 * 500.0) / 1500
                                     << 0.0;
        QTest::newRow("male only") << mixed << 2 << "g" << 1 << 3000.0 << 3000.0 << 3000.0 << 0.0 << 0.0
                                   << 100.0;
        // All four give a mean of 11000 / 4 = 2750. The band 2475 to 3025 holds only 3000, so
        // uniformity is 25 %.
        QTest::newRow("all includes undetermined")
            << mixed << 3 << "g" << 4 << 1000.0 << 5000.0 << 2750.0
            << std::sqrt((1750.0 * 1750 + 750 * 750 + 250 * 250 + 2250 * 2250) / 3)
            << std::sqrt((1750.0 * 1750 + 750 * 750 + 250 * 250 + 2250 * 2250) / 3) / 2750 << 25.0;
        // 900 and 1100 have mean 1000, and the band is 900 to 1100. Both values lie on its limits
        // and count, so uniformity is 100 %.
        QTest::newRow("band limits inclusive")
            << QList<W>{{900}, {1100}} << 3 << "g" << 2 << 900.0 << 1100.0 << 1000.0
            << std::sqrt(2 * 100.0 * 100.0) << std::sqrt(2 * 100.0 * 100.0) / 1000 << 100.0;
        // 899 and 1101 still have mean 1000 but lie just outside 900 to 1100, so uniformity is 0.
        QTest::newRow("just outside the band")
            << QList<W>{{899}, {1101}} << 3 << "g" << 2 << 899.0 << 1101.0 << 1000.0
            << std::sqrt(2 * 101.0 * 101.0) << std::sqrt(2 * 101.0 * 101.0) / 1000 << 0.0;
        // Whole grams divide as real numbers: (1001 + 1000) / 2 is 1000.5, not 1000.
        QTest::newRow("real mean") << QList<W>{{1001}, {1000}} << 3 << "g" << 2 << 1000.0 << 1001.0 << 1000.5
                                   << std::sqrt(0.5) << std::sqrt(0.5) / 1000.5 << 100.0;
        // A group's bird weight is not cut to whole grams either: 6301 / 3 = 2100.33.
        QTest::newRow("real bird weight of a group") << QList<W>{{6301, 3}} << 3 << "g" << 3 << 6301.0 / 3
                                                     << 6301.0 / 3 << 6301.0 / 3 << 0.0 << 0.0 << 0.0;
        // One bird has deviation 0 and lies within its own band, so uniformity is 100 %.
        QTest::newRow("single bird: no deviation")
            << QList<W>{{1234}} << 3 << "g" << 1 << 1234.0 << 1234.0 << 1234.0 << 0.0 << 0.0 << 100.0;
        // A mean of 0 would make the CV a division by zero. The expected result is 0, and the
        // isfinite check below also rules out NaN and infinity.
        QTest::newRow("all zero: CV 0")
            << QList<W>{{0}, {0}, {0}} << 3 << "g" << 3 << 0.0 << 0.0 << 0.0 << 0.0 << 0.0 << 100.0;
        // The only weighing is undetermined and the filter is female, so nothing is counted and
        // every figure is 0.
        QTest::newRow("gender filter removes all")
            << QList<W>{{1000, 1, 3}} << 1 << "g" << 0 << 0.0 << 0.0 << 0.0 << 0.0 << 0.0 << 0.0;
        QTest::newRow("no weighings")
            << QList<W>{} << 3 << "g" << 0 << 0.0 << 0.0 << 0.0 << 0.0 << 0.0 << 0.0;
    }
    void statistics()
    {
        QFETCH(QList<W>, weighings);
        QFETCH(int, gender);
        QFETCH(QString, unit);
        AnalysisDb db;
        const int t = db.addSeries();
        db.addWeighings(t, weighings);
        // Another series that must not leak into the selection.
        db.addWeighings(db.addSeries(), {{50000}, {1}});
        Evaluation ev(*db.dm, db.dm->translator());
        ev.sel.currentId = t;
        ev.sel.gender = GenderFilter(gender);
        ev.sel.unit = WeightUnit::fromName(unit);
        // The selection values are reset before loading, as a row click would do.
        ev.resetSelectionValues();
        ev.loadFigures();

        QTEST(ev.identity.birds, "anzahl");
        // The comparison is relative, at 1e-9 of the expected value, with an absolute floor of
        // 1e-9 below magnitude 1. An expected 0 therefore demands |value| ≤ 1e-9.
        auto near = [](double a, double b) { return std::abs(a - b) <= 1e-9 * std::max(1.0, std::abs(b)); };
        QFETCH(double, min);
        QFETCH(double, max);
        QFETCH(double, avg);
        QFETCH(double, stda);
        QFETCH(double, cv);
        QFETCH(double, unif);
        QVERIFY2(near(ev.stats.min, min), qPrintable(QString::number(ev.stats.min, 'g', 17)));
        QVERIFY2(near(ev.stats.max, max), qPrintable(QString::number(ev.stats.max, 'g', 17)));
        QVERIFY2(near(ev.stats.avg, avg), qPrintable(QString::number(ev.stats.avg, 'g', 17)));
        QVERIFY2(near(ev.stats.stda, stda), qPrintable(QString::number(ev.stats.stda, 'g', 17)));
        // varianz holds the coefficient of variation as a fraction, for example 129.099 / 1050 =
        // 0.12295 for the four-bird rows.
        QVERIFY2(near(ev.stats.varianz, cv), qPrintable(QString::number(ev.stats.varianz, 'g', 17)));
        QVERIFY2(near(ev.stats.unif, unif), qPrintable(QString::number(ev.stats.unif, 'g', 17)));
        QVERIFY(std::isfinite(ev.stats.varianz));
        // The weighing list shows exactly the weighings of the statistics.
        int weighingsShown = 0;
        // The list shows every weighing under filter 3, otherwise only those whose gender matches.
        for (const W& w : weighings)
            weighingsShown += gender == 3 || w.gender == gender;
        StoredWeighingsModel list(db.dm->connection());
        QVERIFY(ev.weighingList);
        // The prepared list's content is moved into the model, so ev.weighingList must not be read
        // again until the next load.
        showWeighingList(list, std::move(*ev.weighingList));
        QCOMPARE(list.rowCount(), weighingsShown);
        // hasData is true exactly when at least one bird was counted.
        QCOMPARE(ev.hasData(), ev.identity.birds > 0);
    }

    // Whether spread and uniformity are computed is decided by every selected series, whichever
    // row is current (and so whatever order the rows were clicked in); the values cover them all.
    void multiGateLooksAtWholeSelection_data()
    {
        QTest::addColumn<bool>("withMulti");
        QTest::addColumn<bool>("currentIsMulti");
        QTest::addColumn<bool>("computed");
        QTest::newRow("group weighing selected, plain series current") << true << false << false;
        QTest::newRow("group weighing selected and current") << true << true << false;
        QTest::newRow("no group weighing selected") << false << false << true;
    }
    void multiGateLooksAtWholeSelection()
    {
        QFETCH(bool, withMulti);
        QFETCH(bool, currentIsMulti);
        QFETCH(bool, computed);
        AnalysisDb db;
        // plain holds 2 birds weighing 1900 g in total. multi holds 2200 g for two birds plus 1200
        // g for one, which is 3 birds and 3400 g. plain2 holds 3 birds and 3600 g.
        const int plain = db.addSeries();
        db.addWeighings(plain, {{900}, {1000}});
        const int multi = db.addSeries();
        db.addWeighings(multi, {{2200, 2}, {1200}});
        const int plain2 = db.addSeries();
        db.addWeighings(plain2, {{1100}, {1200}, {1300}});
        Evaluation ev(*db.dm, db.dm->translator());
        ev.sel.selectedIds = {plain, withMulti ? multi : plain2};
        ev.sel.currentId = currentIsMulti ? multi : plain;
        ev.loadFigures(false);
        QCOMPARE(ev.identity.birds, withMulti ? 5 : 5);
        // The values cover the whole selection: (1900 + 3400) / 5 = 1060 with the group series,
        // and (1900 + 3600) / 5 = 1100 without it.
        QCOMPARE(ev.stats.avg, withMulti ? 1060.0 : 1100.0); // 5300 / 5 or 5500 / 5
        // onlySingleBirds is decided per series, by whether every weighing of that series holds a
        // single bird.
        QCOMPARE(ev.onlySingleBirds(multi), false);
        QCOMPARE(ev.onlySingleBirds(plain), true);
        QCOMPARE(ev.stats.stdaComputed, computed);
        QCOMPARE(ev.stats.unifComputed, computed);
        // When computed, the spread of the selected weighings is positive, so a 0 here means the
        // spread was skipped.
        QCOMPARE(ev.stats.stda > 0, computed);
        // What was not computed reads "–" in the block, never a 0 that passes for a figure.
        const StatBlock b = ev.statBlock(UiLanguage::English);
        // In the 4×5 block, cell (2,1) is the deviation, (2,4) the CV and (3,1) the uniformity.
        QCOMPARE(b.cell(2, 1) == NotComputed, !computed);
        QCOMPARE(b.cell(2, 4) == NotComputed, !computed);
        QCOMPARE(b.cell(3, 1) == NotComputed, !computed);
    }

    // The figures on a real database with weighings on the limits of the uniformity band, in
    // grams and in pounds, as the window's block shows them.
    void figuresOnBandLimits_data()
    {
        QTest::addColumn<QList<W>>("weighings");
        QTest::addColumn<QString>("unit");
        QTest::addColumn<QString>("avg");
        QTest::addColumn<QString>("unif");
        QTest::addColumn<QString>("stda");
        QTest::addColumn<QString>("cv");
        // Mean 1000: 900 lies on the lower limit, 1150 outside; sd sqrt(35000 / 2).
        const QList<W> lowerLimit{{900}, {950}, {1150}};
        QTest::newRow("lower limit, grams") << lowerLimit << "g"
                                            << "1000.00g \u00f8"
                                            << "66.67%"
                                            << "132.29g"
                                            << "13.23%";
        // In pounds the mean is 1000 × 0.00220462 = 2.20462, shown with three decimals, and the
        // deviation is 132.29 × 0.00220462 ≈ 0.2917, shown with two. Uniformity and CV do not
        // change.
        QTest::newRow("lower limit, pounds") << lowerLimit << "lbs"
                                             << "2.205lbs \u00f8"
                                             << "66.67%"
                                             << "0.29lbs"
                                             << "13.23%";
        // Mean 1000: 1100 lies on the upper limit, 850 outside.
        const QList<W> upperLimit{{1100}, {1050}, {850}};
        // The deviations 100, 50 and −150 mirror the lower-limit case, so the figures are the
        // same.
        QTest::newRow("upper limit, grams") << upperLimit << "g"
                                            << "1000.00g \u00f8"
                                            << "66.67%"
                                            << "132.29g"
                                            << "13.23%";
        QTest::newRow("upper limit, pounds") << upperLimit << "lbs"
                                             << "2.205lbs \u00f8"
                                             << "66.67%"
                                             << "0.29lbs"
                                             << "13.23%";
        // Both limits at once with a mean that pounds cannot hold exactly.
        const QList<W> both{{1800}, {2000}, {2200}};
        // The mean of 2000 puts the band at 1800 to 2200, which holds all three birds. The
        // deviation is the root of (200² + 0 + 200²) / 2 = 200, a CV of 10 %. In pounds this gives
        // 4.40924 → 4.409 and 0.44.
        QTest::newRow("both limits, pounds") << both << "lbs"
                                             << "4.409lbs \u00f8"
                                             << "100.00%"
                                             << "0.44lbs"
                                             << "10.00%";
        // 10589 g in 6 birds: the mean keeps its decimals.
        QTest::newRow("mean with decimals") << QList<W>{{1764}, {1765}, {1765}, {1766}, {1765}, {1764}} << "g"
                                            << "1764.83g \u00f8"
                                            << "100.00%"
                                            << "0.75g"
                                            << "0.04%";
        // One bird has no spread; its uniformity is computed.
        QTest::newRow("one bird") << QList<W>{{1234}} << "g"
                                  << "1234.00g \u00f8"
                                  << "100.00%" << NotComputed << NotComputed;
        // A group weighing: neither spread nor uniformity.
        QTest::newRow("group weighing") << QList<W>{{1800}, {6300, 3}} << "g"
                                        << "2025.00g \u00f8" << NotComputed << NotComputed << NotComputed;
    }
    void figuresOnBandLimits()
    {
        QFETCH(QList<W>, weighings);
        QFETCH(QString, unit);
        AnalysisDb db;
        const int t = db.addSeries();
        db.addWeighings(t, weighings);
        Selection sel;
        sel.currentId = t;
        sel.unit = WeightUnit::fromName(unit);
        // The figures are a value of the selection; the evaluation shows the same.
        const Figures f = figuresFor(*db.dm, sel);
        Evaluation ev(*db.dm, db.dm->translator());
        ev.sel = sel;
        ev.loadFigures(false);
        QCOMPARE(ev.stats.avg, f.stats.avg);
        QCOMPARE(ev.identity.birds, f.birds);
        const StatBlock b = ev.statBlock(UiLanguage::English);
        // The mean sits in cell (1,1), next to its label in column 0.
        QTEST(b.cell(1, 1), "avg");
        QTEST(b.cell(3, 1), "unif");
        QTEST(b.cell(2, 1), "stda");
        QTEST(b.cell(2, 4), "cv");
    }

    void labels()
    {
        AnalysisDb db;
        const int t = db.addSeries();
        // The male weighing at 07:00 is the earliest of all. The female filter drops it, so the
        // earliest label is 08:00:05, which shows that the gender filter applies to the times too.
        db.addWeighings(t, {{1000, 1, 1, "2024-03-05 09:10:00"},
                            {1000, 1, 1, "2024-03-05 08:00:05"},
                            {1000, 1, 2, "2024-03-05 07:00:00"}});
        Evaluation ev(*db.dm, db.dm->translator());
        ev.sel.currentId = t;
        ev.sel.gender = GenderFilter::Female;
        // The date is written the way the UI language's locale writes it.
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
        ev.loadFigures(false);
        QCOMPARE(ev.earliestText(), QStringLiteral("08:00:05"));
        QCOMPARE(ev.latestText(), QStringLiteral("-09:10:00"));
        QCOMPARE(ev.dateText(), QStringLiteral("Datum 05.03.2024"));
        // Without data the first two labels keep their texts; the range end becomes "-".
        ev.sel.currentId = t + 100;
        ev.loadFigures(false);
        QCOMPARE(ev.identity.birds, 0);
        QCOMPARE(ev.earliestText(), QStringLiteral("08:00:05"));
        QCOMPARE(ev.dateText(), QStringLiteral("Datum 05.03.2024"));
        QCOMPARE(ev.latestText(), QStringLiteral("-"));
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        ev.sel.currentId = t;
        ev.loadFigures(false);
        QCOMPARE(ev.dateText(), QStringLiteral("Datum 3/5/2024"));
        // Over midnight: the first weighing's date and time, then the last one's.
        const int night = db.addSeries();
        // The first weighing, at 22:15 on the 5th, gives the date and the earliest time. The last
        // one, on the 6th, falls on another day, so the latest label carries its own date.
        db.addWeighings(night, {{1000, 1, 1, "2024-03-06 02:32:30"},
                                {1000, 1, 1, "2024-03-05 22:15:00"},
                                {1000, 1, 1, "2024-03-06 04:32:00"}});
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
        ev.sel.currentId = night;
        ev.loadFigures(false);
        QCOMPARE(ev.dateText(), QStringLiteral("Datum 05.03.2024"));
        QCOMPARE(ev.earliestText(), QStringLiteral("22:15:00"));
        QCOMPARE(ev.latestText(), QStringLiteral("-06.03.2024 04:32:00"));
        // Resetting the default locale keeps the German and US settings of this test from reaching
        // the tests that follow.
        QLocale::setDefault(QLocale::c());
    }

    // Stored times in every form the date converter reads, and texts it rejects: the labels
    // take the accepted ones only. Decimal grams keep their fractions in the figures and are
    // cut to whole grams in the chart.
    void storedForms_data()
    {
        // With the C locale, dates appear in ISO form, and a latest time on a later day is shown
        // with its date.
        QTest::addColumn<QStringList>("times");
        QTest::addColumn<QString>("minTime");
        QTest::addColumn<QString>("maxTime");
        QTest::addColumn<QString>("date");
        // Over several days the labels hold the first and the last weighing, the last with its date.
        QTest::newRow("stored form") << QStringList{"2024-03-05 09:15:00", "2024-03-04 10:00:00"}
                                     << "10:00:00"
                                     << "-2024-03-05 09:15:00"
                                     << "Datum 2024-03-04";
        // A T separator and a fractional second are both accepted. The .250 weighing is the
        // earliest and is shown without its milliseconds.
        QTest::newRow("T, milliseconds")
            << QStringList{"2024-03-05T09:15:00", "2024-03-04 10:00:00.250"} << "10:00:00"
            << "-2024-03-05 09:15:00"
            << "Datum 2024-03-04";
        // A bare date is read as midnight, so 2024-03-06 becomes the latest weighing at 00:00:00.
        QTest::newRow("date alone is midnight")
            << QStringList{"2024-03-06", "2024-03-05 10:00:00"} << "10:00:00"
            << "-2024-03-06 00:00:00"
            << "Datum 2024-03-05";
        // February 30, free text and hour 25 are rejected. The entry padded with spaces is
        // accepted and becomes the earliest weighing and the date.
        QTest::newRow("no dates among them")
            << QStringList{"2024-02-30 05:00:00", "not a date", "2024-03-07 25:00:00", "2024-03-08 07:30:00",
                           " 2024-03-01 04:00:00 "}
            << "04:00:00"
            << "-2024-03-08 07:30:00"
            << "Datum 2024-03-01";
        // Rows of one day are read with the day checked once: a day out of range stays out,
        // before and after a valid one.
        QTest::newRow("month out of range beside a valid day")
            << QStringList{"2024-14-05 05:00:00", "2025-01-05 06:00:00", "2024-14-05 04:00:00",
                           "2025-01-05 06:30:00", "2025-01-05 24:00:00"}
            << "06:00:00"
            << "-06:30:00"
            << "Datum 2025-01-05";
        // All times fall on one day, so the latest has no date. The earliest is the smallest time,
        // not the first row inserted.
        QTest::newRow("earliest by time on its day")
            << QStringList{"2024-03-05 11:00:00", "2024-03-05 06:00:01", "2024-03-05 23:59:59"} << "06:00:01"
            << "-23:59:59"
            << "Datum 2024-03-05";
    }
    void storedForms()
    {
        QFETCH(QStringList, times);
        AnalysisDb db;
        const int t = db.addSeries();
        QList<W> ws;
        for (const QString& time : times)
            ws << W{1000, 1, 3, time};
        db.addWeighings(t, ws);
        // Rows with a NULL or empty time count in the figures (n + 2 birds) but give the labels
        // nothing. Their decimal weights set the minimum and maximum.
        db.exec(QStringLiteral("INSERT INTO measurements (testseries_id, value, mt, timestamp) "
                               "VALUES (%1, 999.4, 1, NULL), (%1, 1050.75, 1, '')")
                    .arg(t));
        Evaluation ev(*db.dm, db.dm->translator());
        ev.sel.currentId = t;
        QLocale::setDefault(QLocale::c());
        // Each class index below is whole grams divided by 50, plus 1.
        ev.histo.setItem(1); // 500 g to 1500 g in classes of 50 g
        ev.evaluateCurrent(false);
        QTEST(ev.earliestText(), "minTime");
        QTEST(ev.latestText(), "maxTime");
        QTEST(ev.dateText(), "date");
        const int n = int(times.size());
        QCOMPARE(ev.identity.birds, n + 2);
        QCOMPARE(ev.stats.min, 999.4);
        QCOMPARE(ev.stats.max, 1050.75);
        QCOMPARE(ev.stats.avg, (1000.0 * n + 999.4 + 1050.75) / (n + 2));
        // The chart cuts 999.4 to 999, class 20, and 1050.75 to 1050, class 22. The figures keep
        // the fractions.
        QCOMPARE(ev.histo.slot(999 / 50 + 1), 1);
        QCOMPARE(ev.histo.slot(1000 / 50 + 1), n);
        QCOMPARE(ev.histo.slot(1050 / 50 + 1), 1);
        // Every value lies within 10 % of the mean.
        QCOMPARE(ev.stats.unif, 100.0);
    }
    void singleSeriesFlag()
    {
        AnalysisDb db;
        const int a = db.addSeries();
        db.addWeighings(a, {{1000}, {1200}});
        const int b = db.addSeries();
        db.addWeighings(b, {{3000}});
        Evaluation ev(*db.dm, db.dm->translator());
        ev.sel.selectedIds = {a, b};
        ev.sel.currentId = a;
        ev.sel.singleSeries = true;
        // With the flag set, readValues takes only series b: 1 bird averaging 3000. Without the
        // flag it takes the whole selection, 2 + 1 = 3 birds.
        ev.readValues(b);
        QCOMPARE(ev.identity.birds, 1);
        QCOMPARE(ev.stats.avg, 3000.0);
        ev.sel.singleSeries = false;
        ev.readValues(b);
        QCOMPARE(ev.identity.birds, 3);
    }

    void countAndIdentity()
    {
        AnalysisDb db;
        const int t =
            db.addSeries(1234, 56, QStringLiteral("2313-0124"), QStringLiteral("2024-02-01 06:30:00"));
        db.addWeighings(t, {{1000, 2}, {1000, 3}});
        Evaluation ev(*db.dm, db.dm->translator());
        // readBirdCount adds up the bird counts of the series' weighings: 2 + 3 = 5.
        ev.readBirdCount(t);
        QCOMPARE(ev.identity.birds, 5);
        ev.lookUpSeries(t);
        QCOMPARE(ev.identity.house, 1234);
        QCOMPARE(ev.identity.farm, 56);
        QCOMPARE(ev.identity.sn, QStringLiteral("2313-0124"));
        QCOMPARE(ev.identity.date, QDateTime(QDate(2024, 2, 1), QTime(6, 30)));
        // A reset clears what a row click resets and nothing else.
        ev.stats = {5, 6, 7, 8, 9, 10};
        ev.resetSelectionValues();
        QCOMPARE(ev.identity.birds, 0);
        QCOMPARE(ev.identity.house, 0);
        QVERIFY(ev.identity.sn.isEmpty());
        // The farm survives the reset, while the bird count, house and serial are cleared.
        QCOMPARE(ev.identity.farm, 56);
        QCOMPARE(ev.stats.min, 6.0);
        QCOMPARE(ev.stats.max, 7.0);
        QCOMPARE(ev.stats.avg + ev.stats.stda + ev.stats.varianz + ev.stats.unif, 0.0);
    }

    void block_data()
    {
        QTest::addColumn<QList<W>>("weighings");
        QTest::addColumn<QString>("unit");
        // The block has 4 rows of 5 columns. Column 2 stays empty, and the last row holds only the
        // uniformity.
        QTest::addColumn<QStringList>("expected"); // the 20 cells row by row
        const QList<W> four{{900}, {1000}, {1100}, {1200}};
        // In grams, min and max are shown whole, the mean and deviation with two decimals, and the
        // CV is 129.10 / 1050 = 12.30 %.
        QTest::newRow("grams") << four << "g"
                               << QStringList{"Min",
                                              "900g",
                                              "",
                                              "Max",
                                              "1200g",
                                              "Durchschnitt",
                                              "1050.00g \u00f8",
                                              "",
                                              "Anzahl",
                                              "4",
                                              "Standardabweichung",
                                              "129.10g",
                                              "",
                                              "Variationskoeffizient",
                                              "12.30%",
                                              "Uniformit\u00e4t",
                                              "50.00%",
                                              "",
                                              "",
                                              ""};
        // 900, 1200 and 1050 times 0.00220462 give 1.984, 2.646 and 2.315 with three decimals. The
        // deviation 129.10 × 0.00220462 ≈ 0.2846 is shown as 0.28.
        QTest::newRow("pounds") << four << "lbs"
                                << QStringList{"Min",
                                               "1.984lbs",
                                               "",
                                               "Max",
                                               "2.646lbs",
                                               "Durchschnitt",
                                               "2.315lbs \u00f8",
                                               "",
                                               "Anzahl",
                                               "4",
                                               "Standardabweichung",
                                               "0.28lbs",
                                               "",
                                               "Variationskoeffizient",
                                               "12.30%",
                                               "Uniformit\u00e4t",
                                               "50.00%",
                                               "",
                                               "",
                                               ""};
        // With no birds, deviation and CV read NotComputed, and uniformity is a bare 0% without
        // decimals.
        QTest::newRow("empty selection") << QList<W>{} << "g"
                                         << QStringList{"Min",
                                                        "0g",
                                                        "",
                                                        "Max",
                                                        "0g",
                                                        "Durchschnitt",
                                                        "0.00g \u00f8",
                                                        "",
                                                        "Anzahl",
                                                        "0",
                                                        "Standardabweichung",
                                                        NotComputed,
                                                        "",
                                                        "Variationskoeffizient",
                                                        NotComputed,
                                                        "Uniformit\u00e4t",
                                                        "0%",
                                                        "",
                                                        "",
                                                        ""};
        // A group weighing leaves deviation, CV and uniformity all NotComputed, while min, max,
        // mean and count are still shown.
        QTest::newRow("multi-weighing") << QList<W>{{1800, 1}, {6300, 3}} << "g"
                                        << QStringList{"Min",
                                                       "1800g",
                                                       "",
                                                       "Max",
                                                       "2100g",
                                                       "Durchschnitt",
                                                       "2025.00g \u00f8",
                                                       "",
                                                       "Anzahl",
                                                       "4",
                                                       "Standardabweichung",
                                                       NotComputed,
                                                       "",
                                                       "Variationskoeffizient",
                                                       NotComputed,
                                                       "Uniformit\u00e4t",
                                                       NotComputed,
                                                       "",
                                                       "",
                                                       ""};
    }
    void block()
    {
        QFETCH(QList<W>, weighings);
        QFETCH(QString, unit);
        QFETCH(QStringList, expected);
        AnalysisDb db;
        const int t = db.addSeries();
        db.addWeighings(t, weighings);
        Evaluation ev(*db.dm, db.dm->translator());
        ev.sel.currentId = t;
        ev.sel.unit = WeightUnit::fromName(unit);
        ev.loadFigures(false);
        const StatBlock b = ev.statBlock(UiLanguage::English);
        QCOMPARE(b.rows, 4);
        QCOMPARE(b.cols, 5);
        QStringList cells;
        for (int r = 0; r < b.rows; ++r)
            for (int c = 0; c < b.cols; ++c)
                cells << b.cell(r, c);
        QCOMPARE(cells, expected);
        const QList<int> widths = b.columnWidths(QFont());
        QCOMPARE(widths.size(), 5);
        // The empty column has the fixed width 13, narrower than the label column, whatever the
        // font.
        QCOMPARE(widths.at(2), 13); // the empty column
        QVERIFY(widths.at(0) > widths.at(2));
    }

    void flockBlock()
    {
        // The identity translator keeps the labels as their untranslated source texts.
        const auto tr = [](const QString& s) { return s; };
        StatBlockInput in;
        in.layout = StatBlockInput::Layout::Flock;
        in.birds = 250;
        in.min = 1200;
        in.max = 2400;
        in.standardDeviation = 150.5;
        in.variation = 8.25;
        in.uniformity = 78.4;
        in.mean = 1800.256;
        in.unit = WeightUnit::fromName("g");
        in.language = UiLanguage::English;
        in.locale = QLocale::c();
        const StatBlock b = makeStatBlock(tr, in);
        // The flock layout is one label column and one value column over 7 rows, in the order
        // listed below.
        QCOMPARE(b.rows, 7);
        QCOMPARE(b.cols, 2);
        const QStringList labels{"Min",
                                 "Max",
                                 "Durchschnitt",
                                 "Anzahl",
                                 "Uniformit\u00e4t",
                                 "Standardabweichung",
                                 "Variationskoeffizient"};
        // The mean 1800.256 is rounded to 1800.26. Min and max are shown whole, and the rest with
        // two decimals.
        const QStringList values{"1200g", "2400g", "1800.26g \u00f8", "250", "78.40%", "150.50g", "8.25%"};
        for (int r = 0; r < 7; ++r) {
            QCOMPARE(b.cell(r, 0), labels.at(r));
            QCOMPARE(b.cell(r, 1), values.at(r));
        }
        StatBlockInput empty;
        empty.layout = StatBlockInput::Layout::Flock;
        // A block without birds shows uniformity as 0% even when a value of 55 is given.
        empty.uniformity = 55;
        empty.unit = WeightUnit::fromName("g");
        empty.language = UiLanguage::English;
        empty.locale = QLocale::c();
        const StatBlock none = makeStatBlock(tr, empty);
        QCOMPARE(none.cell(4, 1), QStringLiteral("0%"));
    }

    void fontSize_data()
    {
        // The base size is 15. Russian gets 13 in either unit, German gets 14 with pounds and 15
        // with grams, and English and Chinese keep 15.
        QTest::addColumn<int>("language");
        QTest::addColumn<QString>("unit");
        QTest::addColumn<int>("size");
        QTest::newRow("Russian") << 3 << "g" << 13;
        QTest::newRow("Russian, pounds") << 3 << "lbs" << 13;
        QTest::newRow("German, pounds") << 1 << "lbs" << 14;
        QTest::newRow("German, grams") << 1 << "g" << 15;
        QTest::newRow("English, pounds") << 2 << "lbs" << 15;
        QTest::newRow("Chinese") << 0 << "g" << 15;
    }
    void fontSize()
    {
        QFETCH(int, language);
        QFETCH(QString, unit);
        const auto tr = [](const QString& s) { return s; };
        StatBlockInput in;
        in.birds = 1;
        in.min = in.max = in.mean = 1;
        in.unit = WeightUnit::fromName(unit);
        in.language = UiLanguage::Position(language);
        in.fontSize = 15;
        QTEST(makeStatBlock(tr, in).fontSize, "size");
    }

    void floatformatierung_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<int>("komma");
        QTest::addColumn<QString>("unit");
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("expected");
        // With 0 decimals, 1049.6 rounds up to 1050; it is not truncated to 1049.
        QTest::newRow("grams, no decimals, rounds") << 1049.6 << 0 << "g"
                                                    << "C"
                                                    << "1050";
        QTest::newRow("grams, 2 decimals") << 1050.0 << 2 << "g"
                                           << "C"
                                           << "1050.00";
        // The Cyrillic gram unit is formatted like grams, with the requested 1 decimal.
        QTest::newRow("Cyrillic gram") << 12.345 << 1 << "\u0433"
                                       << "C"
                                       << "12.3";
        // Pounds always get three decimals, whatever komma asks: 2.3148510 → 2.315.
        QTest::newRow("pounds ignore komma") << 2.3148510 << 0 << "lbs"
                                             << "C"
                                             << "2.315";
        // A unit that is neither grams nor pounds gives an empty text.
        QTest::newRow("unknown unit") << 1050.0 << 0 << "kg"
                                      << "C"
                                      << "";
        // The German locale supplies the comma but no thousands grouping: 12345.678 at 2 decimals
        // gives 12345,68.
        QTest::newRow("German separator, no grouping") << 12345.678 << 2 << "g"
                                                       << "de_DE"
                                                       << "12345,68";
        QTest::newRow("German pounds") << 2.0 << 0 << "lbs"
                                       << "de_DE"
                                       << "2,000";
    }
    void floatformatierung()
    {
        QFETCH(double, value);
        QFETCH(int, komma);
        QFETCH(QString, unit);
        QFETCH(QString, locale);
        QTEST(formatWeight(value, komma, WeightUnit::fromName(unit), QLocale(locale)), "expected");
    }

    void unitSetting_data()
    {
        // "ini" is the settings text before the call. "switchTo" empty means only load; otherwise
        // save that unit name.
        QTest::addColumn<QString>("ini");
        QTest::addColumn<QString>("switchTo");
        QTest::addColumn<QString>("name");
        QTest::addColumn<double>("factor");
        QTest::newRow("default grams") << ""
                                       << ""
                                       << "g" << 1.0;
        QTest::newRow("pounds") << "[General]\nunit=lbs\n"
                                << ""
                                << "lbs" << 0.00220462;
        // An unknown name is kept as written, but its factor stays 1.
        QTest::newRow("unknown keeps factor 1") << "[General]\nunit=oz\n"
                                                << ""
                                                << "oz" << 1.0;
        QTest::newRow("grams to pounds") << "[General]\nunit=g\n"
                                         << "lbs"
                                         << "lbs" << 0.00220462;
        QTest::newRow("pounds to grams") << "[General]\nunit=lbs\n"
                                         << "g"
                                         << "g" << 1.0;
        // Saving unrecognised text keeps the stored pounds setting and returns it.
        QTest::newRow("other text changes nothing") << "[General]\nunit=lbs\n"
                                                    << "kg"
                                                    << "lbs" << 0.00220462;
    }
    void unitSetting()
    {
        QFETCH(QString, ini);
        QFETCH(QString, switchTo);
        TempDataDir dir;
        dir.writeSettings(ini);
        const WeightUnit u = switchTo.isEmpty() ? WeightUnit::load() : WeightUnit::save(switchTo);
        QTEST(u.name, "name");
        QTEST(u.factor, "factor");
        // Loading after the call must return the unit that save or load just produced.
        QCOMPARE(WeightUnit::load().name, u.name); // what was saved is read back
    }
};

QTEST_MAIN(TestStatistics)
#include "tst_statistics.moc"
