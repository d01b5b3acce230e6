/*
 * Tests createTestData and createGaussTest of Generators by scripting the FakeDialogs answers,
 * fixing the seed and the clock, and reading back the rows written to testseries and measurements.
 * The answers are queued before the generator runs and are used in the order the prompts come.
 * dialogs.asked records each prompt, so the tests also check the prompt texts and how many prompts
 * were asked. Each test uses its own fresh AnalysisDb.
 */
#include "analysisdb.h"
#include "core/analysis/generators.h"

#include <QtTest>
#include <cmath>

// The test-data generators with a fixed seed and clock, writing into a real database file.
class TestGenerators : public QObject
{
    Q_OBJECT
private:
    struct Row
    {
        int value, mt, number, gender;
        QDateTime ts;
    };
    // Ordered by _id, so entry i is the i-th weighing written.
    static QList<Row> weighings(AnalysisDb& db, int series)
    {
        QList<Row> r;
        QSqlQuery q = db.exec(QStringLiteral("SELECT value, mt, number, gender1, timestamp FROM measurements "
                                             "WHERE testseries_id = %1 ORDER BY _id").arg(series));
        while (q.next())
            r.append({q.value(0).toInt(), q.value(1).toInt(), q.value(2).toInt(), q.value(3).toInt(),
                      SqlDate::fromVariant(q.value(4))});
        return r;
    }

private Q_SLOTS:
    void typedParameters()
    {
        AnalysisDb db;
        FakeClock clock;
        // No picks own input, and the seven text answers are used in the order listed.
        db.dialogs.answer(Dialogs::AnsweredNo);
        // Read back below as 100 weighings, series id 17, farm 12 and house 34 from 120034, the
        // serial, the 1000 and 3 on which the weight check is built, and 2 stored as mt.
        for (const char* a : {"100", "17", "120034", "2313-9999", "1000", "3", "2"})
            db.dialogs.answerText(QString::fromLatin1(a));
        Generators g(*db.dm, db.dm->translator(), db.dialogs);
        g.seed = 42;
        QVERIFY(g.createTestData());
        // Index 0 is the yes/no question and the text prompts follow from index 1, so index 7 is
        // the seventh prompt.
        const auto& first = db.dialogs.asked.at(0);
        QCOMPARE(first.text, QStringLiteral("Zufallsdaten oder eigene Eingabe?"));
        QCOMPARE(first.type, int(Dialogs::WarningMessage));
        QCOMPARE(first.captions, (QStringList{"Random", "Eingabe"}));
        QCOMPARE(db.dialogs.asked.at(1).text, QStringLiteral("Daten|Anzahl ID Eingeben"));
        QCOMPARE(db.dialogs.asked.at(7).text, QStringLiteral("Daten|Multitier"));

        QSqlQuery s = db.exec(QStringLiteral("SELECT _id, testseries_id, farms_id, houses_id, dev_sn, date, utc, timezone "
                                             "FROM testseries"));
        QVERIFY(s.next());
        QCOMPARE(s.value(1).toInt(), 17);
        QCOMPARE(s.value(2).toInt(), 12);
        QCOMPARE(s.value(3).toInt(), 34);
        QCOMPARE(s.value(4).toString(), QStringLiteral("2313-9999"));
        // The series date is the fake clock's time, and utc is that same time read as UTC, with no
        // time zone shift subtracted.
        QCOMPARE(SqlDate::fromVariant(s.value(5)), clock.t);
        QCOMPARE(s.value(6).toLongLong(), QDateTime(clock.t.date(), clock.t.time(), QTimeZone::utc()).toSecsSinceEpoch());
        QVERIFY(std::abs(s.value(7).toInt()) <= 5);
        const QList<Row> rows = weighings(db, s.value(0).toInt());
        QVERIFY(!s.next());
        QCOMPARE(rows.size(), 100);
        QSet<int> distinct;
        for (int i = 0; i < rows.size(); ++i) {
            const Row& r = rows.at(i);
            // Weights lie on a grid of 3 from 1000, up to 1000 + 99 × 3 = 1297.
            QVERIFY2(r.value >= 1000 && r.value <= 1297 && (r.value - 1000) % 3 == 0, qPrintable(QString::number(r.value)));
            distinct.insert(r.value);
            QCOMPARE(r.mt, 2);
            QCOMPARE(r.number, i + 1);
            // Weighings 0, 4, 8 … get gender 2 and the rest gender 1; each comes one second after
            // the one before.
            QCOMPARE(r.gender, i % 4 == 0 ? 2 : 1);
            QCOMPARE(r.ts, clock.t.addSecs(i));
        }
        QVERIFY(distinct.size() > 20); // spread, not one value
    }

    // Each row gives the start answer and the smallest and largest weight allowed among the 400
    // generated.
    void randomHouse_data()
    {
        QTest::addColumn<QString>("start");
        QTest::addColumn<int>("lowest");
        QTest::addColumn<int>("highest");
        QTest::newRow("start 50") << "50" << 50 << 74;
        QTest::newRow("start below 10") << "7" << 7 << 7;
        QTest::newRow("start 1000") << "1000" << 1000 << 1594;
    }
    void randomHouse()
    {
        QFETCH(QString, start);
        QFETCH(int, lowest);
        QFETCH(int, highest);
        AnalysisDb db;
        FakeClock clock;
        // Yes picks random data, which asks only for the count and the start.
        db.dialogs.answer(Dialogs::AnsweredYes);
        db.dialogs.answerText(QStringLiteral("400"));
        db.dialogs.answerText(start);
        Generators g(*db.dm, db.dm->translator(), db.dialogs);
        g.seed = 7;
        QVERIFY(g.createTestData());
        QCOMPARE(db.dialogs.asked.at(1).text, QStringLiteral("Messdaten|Messdaten Anzahl angeben"));
        QCOMPARE(db.dialogs.asked.at(2).text, QStringLiteral("Startwert|Startwert eingeben"));
        QSqlQuery s = db.exec(QStringLiteral("SELECT _id, testseries_id, dev_sn, farms_id, houses_id, timezone FROM testseries"));
        QVERIFY(s.next());
        QCOMPARE(s.value(1).toInt(), 1);
        // With the seed fixed at 7, the drawn serial is the same in every run.
        QCOMPARE(s.value(2).toString(), QStringLiteral("2313-0124"));
        QVERIFY(s.value(3).toInt() >= 0 && s.value(3).toInt() <= 99);
        QVERIFY(s.value(4).toInt() >= 0 && s.value(4).toInt() <= 9999);
        QVERIFY(std::abs(s.value(5).toInt()) <= 5);
        const QList<Row> rows = weighings(db, s.value(0).toInt());
        QCOMPARE(rows.size(), 400);
        int lo = INT_MAX, hi = INT_MIN;
        for (int i = 0; i < rows.size(); ++i) {
            lo = std::min(lo, rows.at(i).value);
            hi = std::max(hi, rows.at(i).value);
            // Random data reverses the typed pattern: gender 1 for every fourth weighing from the
            // first, 2 for the rest.
            QCOMPARE(rows.at(i).gender, i % 4 == 0 ? 1 : 2);
            QCOMPARE(rows.at(i).mt, 1);
        }
        QVERIFY2(lo >= lowest && hi <= highest, qPrintable(QStringLiteral("%1..%2").arg(lo).arg(hi)));
        // A single allowed value must be reached as well as respected.
        if (lowest == highest)
            QCOMPARE(lo, lowest);
    }

    // A true cancelCount cancels the count prompt; false answers it and cancels the start prompt.
    // Either way createTestData reports success.
    void cancelledAnswers_data()
    {
        QTest::addColumn<bool>("cancelCount");
        QTest::addColumn<int>("series");
        QTest::newRow("count cancelled: nothing written") << true << 0;
        QTest::newRow("start cancelled: series without weighings") << false << 1;
    }
    void cancelledAnswers()
    {
        QFETCH(bool, cancelCount);
        AnalysisDb db;
        db.dialogs.answer(Dialogs::AnsweredYes);
        if (cancelCount) {
            db.dialogs.cancelInput();
        } else {
            db.dialogs.answerText(QStringLiteral("10"));
            db.dialogs.cancelInput();
        }
        Generators g(*db.dm, db.dm->translator(), db.dialogs);
        g.seed = 1;
        QVERIFY(g.createTestData());
        QTEST(int(db.count("SELECT count(*) FROM testseries")), "series");
        QCOMPARE(db.count("SELECT count(*) FROM measurements"), qint64(0));
        // Nothing was asked beyond the scripted answers.
        QVERIFY(!db.dialogs.unansweredQuestion);
    }

    void notANumber_data()
    {
        QTest::addColumn<QStringList>("answers");
        QTest::addColumn<QString>("bad");
        QTest::newRow("start weight") << QStringList{"10", "1", "7", "SN", "abc", "3", "1"} << "abc";
        // A null answer to the last prompt appears in the error as an empty value.
        QTest::newRow("multitier cancelled") << QStringList{"10", "1", "7", "SN", "1000", "3", QString()} << "";
        QTest::newRow("house") << QStringList{"10", "1", "x7", "SN", "1000", "3", "1"} << "x7";
    }
    void notANumber()
    {
        QFETCH(QStringList, answers);
        QFETCH(QString, bad);
        AnalysisDb db;
        db.dialogs.answer(Dialogs::AnsweredNo);
        for (const QString& a : answers)
            db.dialogs.answerText(a);
        Generators g(*db.dm, db.dm->translator(), db.dialogs);
        // An answer that is not a whole number fails the run with one error and no rows, even when
        // it is the third of the seven answers.
        QVERIFY(!g.createTestData());
        QCOMPARE(db.dialogs.errors(), QStringList{QStringLiteral("'%1' ist kein gültiger Ganzzahlwert").arg(bad)});
        QCOMPARE(db.count("SELECT count(*) FROM testseries"), qint64(0));
        QCOMPARE(db.count("SELECT count(*) FROM measurements"), qint64(0));
        QCOMPARE(db.dialogs.asked.size(), 1 + 7 + 1); // all seven prompts were asked
    }

    // Two separate databases with seed 99 must get the same 50 weights in the same order.
    void sameSeedSameData()
    {
        QList<int> runs[2];
        for (auto& run : runs) {
            AnalysisDb db;
            db.dialogs.answer(Dialogs::AnsweredYes);
            db.dialogs.answerText(QStringLiteral("50"));
            db.dialogs.answerText(QStringLiteral("1000"));
            Generators g(*db.dm, db.dm->translator(), db.dialogs);
            g.seed = 99;
            QVERIFY(g.createTestData());
            for (const Row& r : weighings(db, 1))
                run << r.value;
        }
        QCOMPARE(runs[0].size(), 50);
        QCOMPARE(runs[0], runs[1]);
    }

    void timezoneRange()
    {
        AnalysisDb db;
        Generators g(*db.dm, db.dm->translator(), db.dialogs);
        QMap<int, int> seen;
        // 3000 unseeded draws are enough to see all eleven values from -5 to 5.
        for (int i = 0; i < 3000; ++i)
            ++seen[g.randomTimezone()];
        QCOMPARE(seen.firstKey(), -5);
        QCOMPARE(seen.lastKey(), 5);
        QCOMPARE(seen.size(), 11);
        QVERIFY(seen.value(0) > seen.value(5)); // a difference of draws, not even
        QCOMPARE(g.random(0), 0);
    }

    // The kind answer picks the daily growth factors; an answer other than the two tested kinds
    // keeps every day at the day 1 weights.
    void createGaussTest_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QList<double>>("factors"); // growth of day 2 and 3 over the day before
        QTest::newRow("fattening") << "M" << QList<double>{1.001, 1.002};
        QTest::newRow("laying hens") << "l" << QList<double>{1.00001, 1.00002};
        QTest::newRow("other answer repeats day 1") << "x" << QList<double>{1.0, 1.0};
    }
    void createGaussTest()
    {
        QFETCH(QString, kind);
        QFETCH(QList<double>, factors);
        AnalysisDb db;
        FakeClock clock;
        // Answers in prompt order: 3 days, 200 birds, house 12, the serial, a mean of 1500 and the
        // kind.
        for (const QString& a : {QStringLiteral("3"), QStringLiteral("200"), QStringLiteral("12"),
                                 QStringLiteral("2313-0007"), QStringLiteral("1500"), kind})
            db.dialogs.answerText(a);
        Generators g(*db.dm, db.dm->translator(), db.dialogs);
        g.seed = 5;
        QVERIFY(g.createGaussTest());
        // createGaussTest asks no yes/no question first, only the six text prompts.
        QCOMPARE(db.dialogs.asked.size(), 6);
        QCOMPARE(db.dialogs.asked.at(3).text, QStringLiteral("Daten|Seriennummer der Waage eingeben(XXXX-XXXX)"));
        QSqlQuery s = db.exec(QStringLiteral("SELECT _id, testseries_id, houses_id, farms_id, dev_sn, date, utc, timezone, send "
                                             "FROM testseries ORDER BY _id"));
        QList<QList<Row>> days;
        int tz = 99;
        for (int r = 0; r < 3; ++r) {
            QVERIFY(s.next());
            // Series ids count the days from 0.
            QCOMPARE(s.value(1).toInt(), r);
            QCOMPARE(s.value(2).toInt(), 12);
            QVERIFY(s.value(3).isNull());
            QCOMPARE(s.value(4).toString(), QStringLiteral("2313-0007"));
            const QDateTime date = SqlDate::fromVariant(s.value(5));
            // The days lie 3, 2 and 1 days before the clock's time.
            QCOMPARE(date, clock.t.addSecs(-(3 - r) * 24 * 3600));
            if (r == 0)
                tz = s.value(7).toInt();
            QCOMPARE(s.value(7).toInt(), tz); // one time zone for the run
            // utc is the local date read as UTC minus the zone, so with tz 2 it lies 7200 seconds
            // earlier.
            QCOMPARE(s.value(6).toLongLong(), QDateTime(date.date(), date.time(), QTimeZone::utc()).toSecsSinceEpoch() - tz * 3600);
            QCOMPARE(s.value(8).toInt(), 0);
            days << weighings(db, s.value(0).toInt());
            QCOMPARE(days.last().size(), 200);
            for (int b = 0; b < 200; ++b) {
                // Weighings come 30 seconds apart, the first 30 seconds after the series date.
                QCOMPARE(days.last().at(b).ts, date.addSecs(30 * (b + 1)));
                QCOMPARE(days.last().at(b).mt, 1);
                QCOMPARE(days.last().at(b).gender, 3);
                QCOMPARE(days.last().at(b).number, b + 1);
            }
        }
        QVERIFY(!s.next());
        QVERIFY(std::abs(tz) <= 5);
        // Day 1 is normal around the mean with a spread of a fifth of it.
        double sum = 0, sq = 0;
        for (const Row& r : days.at(0))
            sum += r.value;
        const double mean = sum / 200;
        for (const Row& r : days.at(0))
            sq += (r.value - mean) * (r.value - mean);
        // Sample deviation, dividing by 199 for 200 weights.
        const double sd = std::sqrt(sq / 199);
        QVERIFY2(std::abs(mean - 1500) < 80, qPrintable(QString::number(mean)));
        // A fifth of 1500 is 300, and the bounds leave room for 200 random draws.
        QVERIFY2(sd > 220 && sd < 380, qPrintable(QString::number(sd)));
        // Later days grow from the unrounded weights of the day before.
        for (int b = 0; b < 200; ++b) {
            const double w1 = days.at(0).at(b).value;
            // For a day-1 weight of 1500 in fattening, 1500 × 1.001 = 1501.5 gives 1501, and 1500
            // × 1.001 × 1.002 = 1504.503 gives 1504.
            QCOMPARE(days.at(1).at(b).value, int(std::trunc(w1 * factors.at(0))));
            QCOMPARE(days.at(2).at(b).value, int(std::trunc(w1 * factors.at(0) * factors.at(1))));
        }
    }

    // An empty bird count fails the run with one error before any series is written.
    void gaustestBadNumberWritesNothing()
    {
        AnalysisDb db;
        for (const char* a : {"3", "", "12", "SN", "1500", "M"})
            db.dialogs.answerText(QString::fromLatin1(a));
        Generators g(*db.dm, db.dm->translator(), db.dialogs);
        QVERIFY(!g.createGaussTest());
        QCOMPARE(db.dialogs.errors().size(), 1);
        QCOMPARE(db.count("SELECT count(*) FROM testseries"), qint64(0));
    }
};

QTEST_MAIN(TestGenerators)
#include "tst_generators.moc"
