// The keys of a weighing list as a pass hands them over: every key comes back in ascending
// order, however they arrived, and runs without a gap cost one number per block.
#include "core/db/rowkeys.h"

#include <QtTest>
#include <algorithm>

using Keys = QList<qint64>;

class TestRowKeys : public QObject
{
    Q_OBJECT

    static Keys run(qint64 first, int n, int step = 1)
    {
        Keys k;
        for (int i = 0; i < n; ++i)
            k << first + qint64(i) * step;
        return k;
    }

private Q_SLOTS:
    void keysComeBackAscending_data()
    {
        QTest::addColumn<Keys>("in");
        QTest::addColumn<qint64>("listedBlocks"); // blocks that are not one run

        QTest::newRow("none") << Keys{} << qint64(0);
        QTest::newRow("one") << Keys{42} << qint64(0);
        QTest::newRow("one full block") << run(1, RowKeys::BlockRows) << qint64(0);
        QTest::newRow("runs over three blocks and a part")
            << run(5, 3 * RowKeys::BlockRows + 17) << qint64(0);
        // One gender of three: every third key, no block is a run.
        QTest::newRow("every third") << run(3, 700, 3) << qint64(3);
        // Two series stored one after the other with a gap between them: only the block with
        // the gap keeps its keys.
        QTest::newRow("gap inside the second block") << run(1, 300) + run(1000, 400) << qint64(1);
        // The pass met the later series first (series in the order of their number).
        QTest::newRow("series out of order") << run(1000, 400) + run(1, 300) << qint64(1);
        QTest::newRow("interleaved") << run(2, 300, 2) + run(1, 300, 2) << qint64(0);
        QTest::newRow("huge keys") << Keys{qint64(1) << 40, (qint64(1) << 40) + 1, 7} << qint64(1);
    }
    void keysComeBackAscending()
    {
        QFETCH(Keys, in);
        QFETCH(qint64, listedBlocks);
        RowKeys keys;
        for (qint64 k : in)
            keys.append(k);
        keys.finish();
        Keys expected = in;
        std::sort(expected.begin(), expected.end());
        Keys got;
        for (qint64 i = 0; i < keys.size(); ++i)
            got << keys.at(i);
        QCOMPARE(got, expected);
        QCOMPARE(keys.listedBlocks(), listedBlocks);
    }

    // Runs handed over whole (a series without gaps) give the same keys as one key at a time,
    // wherever they start in a block and in whatever order the series come.
    void runsAsKeysOneByOne_data()
    {
        QTest::addColumn<QList<QPair<qint64, qint64>>>("runs"); // first, count
        QTest::addColumn<qint64>("listedBlocks");
        using R = QList<QPair<qint64, qint64>>;
        QTest::newRow("empty run") << R{{5, 0}} << qint64(0);
        QTest::newRow("shorter than a block") << R{{5, 17}} << qint64(0);
        QTest::newRow("exactly two blocks") << R{{1, 2 * RowKeys::BlockRows}} << qint64(0);
        QTest::newRow("starts inside a block") << R{{1, 100}, {101, 3 * RowKeys::BlockRows + 5}} << qint64(0);
        QTest::newRow("with a gap") << R{{1, 100}, {500, 3 * RowKeys::BlockRows}} << qint64(1);
        QTest::newRow("later series first") << R{{5000, 2 * RowKeys::BlockRows}, {1, 300}} << qint64(1);
    }
    void runsAsKeysOneByOne()
    {
        using R = QList<QPair<qint64, qint64>>;
        QFETCH(R, runs);
        QFETCH(qint64, listedBlocks);
        RowKeys whole, single;
        for (const auto& [first, n] : runs) {
            whole.appendRun(first, n);
            for (qint64 k : run(first, int(n)))
                single.append(k);
        }
        whole.finish();
        single.finish();
        QCOMPARE(whole.size(), single.size());
        for (qint64 i = 0; i < whole.size(); ++i)
            QCOMPARE(whole.at(i), single.at(i));
        QCOMPARE(whole.listedBlocks(), listedBlocks);
    }

    void clearStartsAgain()
    {
        RowKeys keys;
        for (qint64 k : run(10, 600, 2))
            keys.append(k);
        keys.finish();
        keys.clear();
        QVERIFY(keys.isEmpty());
        for (qint64 k : run(1, 300))
            keys.append(k);
        keys.finish();
        QCOMPARE(keys.size(), qint64(300));
        QCOMPARE(keys.at(0), qint64(1));
        QCOMPARE(keys.at(299), qint64(300));
        QCOMPARE(keys.listedBlocks(), qint64(0));
    }
};

QTEST_GUILESS_MAIN(TestRowKeys)
#include "tst_rowkeys.moc"
