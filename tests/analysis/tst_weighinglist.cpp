// The weighing list of a selection on a real database file: the rows and values one query over
// the whole selection gives, read page by page as the list is scrolled, with no read
// transaction left open while it is shown.
#include "analysisdb.h"
#include "core/db/storedweighingsmodel.h"
#include "core/db/gender.h"
#include "core/analysis/evaluation.h"
#include "core/analysis/weighingpass.h"

#include <QApplication>
#include <QFileInfo>
#include <QSqlDriver>
#include <QSqlQueryModel>
#include <QSqlRecord>
#include <QTableView>
#include <QtTest>
#include <sqlite3.h>

namespace {

// The list as one query gave it before it was read page by page.
QString oneQuery(const QString& where)
{
    return QStringLiteral("SELECT m.number ,m.timestamp, m.value/m.mt * :f as value,m.mt, \n"
                          " CASE gender1 WHEN 1 THEN 'f'\n"
                          "  WHEN  2 THEN 'm'\n"
                          "  WHEN  3 THEN 'x'\n"
                          " ELSE 'x' END AS g,\n"
                          "m.gender1,m.testseries_id , m._id from Measurements m \n"
                          "left join testseries t on t._id = m.testseries_id\n") +
           where + QStringLiteral("\norder by m._id asc");
}

sqlite3* handle(QSqlDatabase& db)
{
    return *static_cast<sqlite3* const*>(db.driver()->handle().constData());
}

} // namespace

class TestWeighingList : public QObject
{
    Q_OBJECT

    // Every cell, its type and the column names of the list against the one query.
    static void compareWithOneQuery(AppContext& dm, const StoredWeighingsModel& got, const QString& where,
                                    double factor)
    {
        QSqlQueryModel expected;
        QSqlQuery q(dm.connection());
        QVERIFY(q.prepare(oneQuery(where)));
        q.bindValue(QStringLiteral(":f"), factor);
        QVERIFY2(q.exec(), qPrintable(q.lastError().text()));
        expected.setQuery(std::move(q));
        while (expected.canFetchMore())
            expected.fetchMore();
        QCOMPARE(got.rowCount(), expected.rowCount());
        QCOMPARE(got.columnCount(), expected.columnCount());
        for (int c = 0; c < got.columnCount(); ++c)
            QCOMPARE(got.headerData(c, Qt::Horizontal).toString(),
                     expected.headerData(c, Qt::Horizontal).toString());
        for (int r = 0; r < got.rowCount(); ++r) {
            for (int c = 0; c < got.columnCount(); ++c) {
                const QVariant a = got.index(r, c).data();
                const QVariant b = expected.index(r, c).data();
                QVERIFY2(a.metaType() == b.metaType() && a == b,
                         qPrintable(QStringLiteral("row %1 column %2: %3 (%4) instead of %5 (%6)")
                                        .arg(r)
                                        .arg(c)
                                        .arg(a.toString(), QString::fromLatin1(a.typeName()), b.toString(),
                                             QString::fromLatin1(b.typeName()))));
            }
            QCOMPARE(got.idAt(r), expected.index(r, StoredWeighingsModel::Id).data().toLongLong());
        }
        // The current row as a record, by field name.
        if (got.rowCount() > 0) {
            const QSqlRecord a = got.record(got.rowCount() - 1);
            const QSqlRecord b = expected.record(got.rowCount() - 1);
            QCOMPARE(a.count(), b.count());
            for (int c = 0; c < a.count(); ++c) {
                QCOMPARE(a.fieldName(c), b.fieldName(c));
                QCOMPARE(a.value(a.fieldName(c)), b.value(b.fieldName(c)));
            }
        }
        QVERIFY(got.lastError().isEmpty());
    }

    // Two connections' view of the file: whether the list's connection is inside a read
    // transaction, and whether another program can write and fold the log back completely.
    static void checkNoReaderLeft(AnalysisDb& db, const char* where)
    {
        QVERIFY2(sqlite3_txn_state(handle(db.dm->connection()), nullptr) == SQLITE_TXN_NONE, where);
        QCOMPARE(checkpointBusy(db), 0);
    }

    static int checkpointBusy(AnalysisDb& db)
    {
        int busy = -1;
        {
            QSqlDatabase other =
                QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("other"));
            other.setDatabaseName(db.dm->databasePath());
            other.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=0"));
            if (other.open()) {
                QSqlQuery q(other);
                if (q.exec(QStringLiteral(
                        "INSERT INTO testseries (testseries_id, dev_sn) VALUES (99, 'other')")) &&
                    q.exec(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)")) && q.next())
                    busy = q.value(0).toInt();
                q.finish();
                if (busy == 0 && QFileInfo(db.dm->databasePath() + QStringLiteral("-wal")).size() != 0)
                    busy = 2;
            }
            other.close();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("other"));
        return busy;
    }

    // n weighings of one series in one statement: number k + 1, weight 1000 + k.
    static void addMany(AnalysisDb& db, int series, int n)
    {
        db.exec(
            QStringLiteral("WITH RECURSIVE r(k) AS (SELECT 0 UNION ALL SELECT k + 1 FROM r WHERE k < %1 - 1) "
                           "INSERT INTO measurements (testseries_id, value, mt, gender1, timestamp, number) "
                           "SELECT %2, 1000 + k, 1, 1 + k % 3, '2024-03-05 08:00:00', k + 1 FROM r")
                .arg(n)
                .arg(series));
    }

    // The rows the view shows are the rows at their place in the list.
    static void checkVisibleRows(QTableView& view, int series)
    {
        QApplication::processEvents();
        const QAbstractItemModel* m = view.model();
        const int top = view.rowAt(0);
        int bottom = view.rowAt(view.viewport()->height() - 1);
        if (bottom < 0) bottom = m->rowCount() - 1;
        QVERIFY(top >= 0 && bottom >= top);
        for (int r = top; r <= bottom; ++r) {
            QCOMPARE(m->index(r, StoredWeighingsModel::Number).data().toInt(), r + 1);
            QCOMPARE(m->index(r, StoredWeighingsModel::Value).data().toDouble(), 1000.0 + r);
            QCOMPARE(m->index(r, StoredWeighingsModel::SeriesId).data().toInt(), series);
        }
    }

private Q_SLOTS:
    void sameRowsAsOneQuery_data()
    {
        QTest::addColumn<QList<int>>("selected"); // 0: long, 1: groups, 2: short
        QTest::addColumn<int>("current");
        QTest::addColumn<int>("gender");
        QTest::addColumn<QString>("unit");
        QTest::addColumn<bool>("single");
        QTest::newRow("one series over two pages") << QList<int>{0} << 0 << 3 << "g" << false;
        QTest::newRow("one series in pounds") << QList<int>{0} << 0 << 3 << "lbs" << false;
        QTest::newRow("group weighings") << QList<int>{1} << 1 << 3 << "g" << false;
        QTest::newRow("two series, keys interleaved, females") << QList<int>{0, 1} << 1 << 1 << "g" << false;
        QTest::newRow("two series, males in pounds") << QList<int>{1, 0} << 0 << 2 << "lbs" << false;
        QTest::newRow("three series, all genders") << QList<int>{2, 0, 1} << 2 << 3 << "g" << false;
        QTest::newRow("nothing selected: the current series") << QList<int>{} << 2 << 3 << "g" << false;
        // The figures cover the current series only, the list the selection.
        QTest::newRow("single-series figures") << QList<int>{0, 1} << 1 << 3 << "lbs" << true;
    }
    void sameRowsAsOneQuery()
    {
        QFETCH(QList<int>, selected);
        QFETCH(int, current);
        QFETCH(int, gender);
        QFETCH(QString, unit);
        QFETCH(bool, single);
        AnalysisDb db;
        const int ids[] = {db.addSeries(), db.addSeries(), db.addSeries()};
        // The long series over two pages, genders 1, 2, 3 and an unknown code, odd weights that
        // the division cuts; a group series stored between two parts of it, so that the series'
        // keys interleave; and a short one.
        db.dm->beginTransaction();
        QList<W> longSeries, later;
        for (int i = 0; i < 300; ++i)
            longSeries << W{701 + (i * 37) % 1900, i % 50 == 7 ? 2 : 1, i % 4 == 3 ? 9 : 1 + i % 3};
        db.addWeighings(ids[0], longSeries);
        db.addWeighings(ids[1], {{4200, 3, 3}, {1501, 1, 1}, {3001, 2, 2}, {2999, 3, 1}, {0, 1, 2}});
        for (int i = 0; i < 20; ++i)
            later << W{1003 + i, 1, 1 + i % 2, QStringLiteral("2024-03-06 09:00:00")};
        db.addWeighings(ids[0], later);
        db.addWeighings(ids[2], {{1250, 1, 3}, {990, 1, 1}});
        db.dm->commit();

        Selection s;
        for (int i : selected)
            s.selectedIds << ids[i];
        s.currentId = ids[current];
        s.gender = GenderFilter(gender);
        s.unit = WeightUnit::fromName(unit);
        s.singleSeries = single;
        // As the window fills it: keys from the pass of the figures (or a scan of their own
        // when the figures cover other rows).
        Evaluation ev(*db.dm, db.dm->translator());
        ev.computeFigures(s, true);
        StoredWeighingsModel list(db.dm->connection());
        QVERIFY(ev.weighingList);
        showWeighingList(list, std::move(*ev.weighingList));
        QVERIFY(list.rowCount() > 0);
        compareWithOneQuery(*db.dm, list, s.whereClause(), s.unit.factor);
        if (QTest::currentTestFailed()) return;
        checkNoReaderLeft(db, "after the evaluation");
        if (QTest::currentTestFailed()) return;
        // As anyone else asks for it.
        StoredWeighingsModel loaded(db.dm->connection());
        loaded.load(s.whereClause(), s.unit.factor);
        compareWithOneQuery(*db.dm, loaded, s.whereClause(), s.unit.factor);
    }

    // The pass series by series gives the figures of the one statement over the same rows, bit
    // for bit, and the list's keys in key order, whether a series' keys run without a gap, have
    // holes, interleave with another series' or are filtered by gender; ids may come unsorted
    // and twice.
    void passBySeriesAsOneStatement_data()
    {
        QTest::addColumn<QList<int>>("series"); // 0 gapless, 1 with a hole, 2 and 3 interleaved, 4 empty
        QTest::addColumn<int>("gender");
        QTest::newRow("gapless over pages") << QList<int>{0} << 3;
        QTest::newRow("gapless, females") << QList<int>{0} << 1;
        QTest::newRow("a deleted row") << QList<int>{1} << 3;
        QTest::newRow("interleaved") << QList<int>{3, 2} << 3;
        QTest::newRow("all, males") << QList<int>{4, 3, 2, 1, 0} << 2;
        QTest::newRow("all, twice and unsorted") << QList<int>{1, 0, 4, 1, 3, 2, 0} << 3;
        QTest::newRow("empty series") << QList<int>{4} << 3;
        QTest::newRow("unknown gender code") << QList<int>{0, 2} << 9;
    }
    void passBySeriesAsOneStatement()
    {
        QFETCH(QList<int>, series);
        QFETCH(int, gender);
        AnalysisDb db;
        int ids[5];
        for (int& id : ids)
            id = db.addSeries();
        db.dm->beginTransaction();
        QList<W> gapless, holed;
        for (int i = 0; i < 3 * StoredWeighingsModel::PageRows + 40; ++i)
            gapless << W{900 + (i * 53) % 1700, i % 40 == 3 ? 3 : 1, 1 + i % 3,
                         QStringLiteral("2024-03-%1 0%2:%3:00").arg(5 + i % 3).arg(i % 10).arg(i % 60, 2, 10, QLatin1Char('0'))};
        db.addWeighings(ids[0], gapless);
        for (int i = 0; i < 400; ++i)
            holed << W{1000 + i, 1, 1 + i % 2};
        db.addWeighings(ids[1], holed);
        for (int i = 0; i < 300; ++i) {
            db.addWeighings(ids[2], {{1500 + i, 1, 1 + i % 3}});
            db.addWeighings(ids[3], {{2500 - i, 1 + i % 2, 2}});
        }
        db.dm->commit();
        db.exec(QStringLiteral("DELETE FROM measurements WHERE _id = (SELECT min(_id) + 150 FROM measurements "
                               "WHERE testseries_id = %1)").arg(ids[1]));
        // A stored value that is no whole number takes the other way through the counts.
        db.exec(QStringLiteral("UPDATE measurements SET value = 1234.5 WHERE _id = (SELECT min(_id) + 7 FROM "
                               "measurements WHERE testseries_id = %1)").arg(ids[0]));

        QList<int> chosen;
        for (int i : series)
            chosen << ids[i];
        const QString where = Selection::Filterparameter(
            QStringLiteral("m.testseries_id in %1 and").arg(Selection::idList(chosen)), GenderFilter(gender));
        RowKeys expectedKeys, keys;
        const WeighingPass one = scanWeighings(db.dm->connection(), where, &expectedKeys);
        const WeighingPass each = scanWeighings(db.dm->connection(), chosen, GenderFilter(gender), &keys);
        QCOMPARE(each.rows, one.rows);
        QCOMPARE(each.birds, one.birds);
        QCOMPARE(each.sum, one.sum);
        QCOMPARE(each.minBird, one.minBird);
        QCOMPARE(each.maxBird, one.maxBird);
        QCOMPARE(each.anyGroup, one.anyGroup);
        QCOMPARE(each.minTime, one.minTime);
        QCOMPARE(each.maxTime, one.maxTime);
        QCOMPARE(each.earliestDate, one.earliestDate);
        QCOMPARE(each.earliestTime, one.earliestTime);
        QCOMPARE(each.latestDate, one.latestDate);
        QCOMPARE(each.latestTime, one.latestTime);
        QVERIFY(each.values == one.values);
        QVERIFY(each.perBird == one.perBird);
        QCOMPARE(keys.size(), one.rows);
        QSqlQuery q = db.exec(QStringLiteral("SELECT m._id FROM measurements m ") + where +
                              QStringLiteral(" ORDER BY m._id"));
        for (qint64 i = 0; i < keys.size(); ++i) {
            QVERIFY(q.next());
            QCOMPARE(keys.at(i), q.value(0).toLongLong());
            QCOMPARE(expectedKeys.at(i), keys.at(i));
        }
        QVERIFY(!q.next());
        q.finish();
        checkNoReaderLeft(db, "after the pass");
    }

    void rowsAppearWhereverTheListIsScrolled()
    {
        AnalysisDb db;
        const int t = db.addSeries();
        const int n = 12 * StoredWeighingsModel::PageRows + 100;
        addMany(db, t, n);
        Evaluation ev(*db.dm, db.dm->translator());
        Selection s;
        s.currentId = t;
        ev.computeFigures(s, true);
        StoredWeighingsModel list(db.dm->connection());
        QVERIFY(ev.weighingList);
        showWeighingList(list, std::move(*ev.weighingList));
        QCOMPARE(list.rowCount(), n);

        QTableView view;
        view.setModel(&list);
        view.resize(420, 300);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        checkVisibleRows(view, t);
        if (QTest::currentTestFailed()) return;
        view.scrollToBottom();
        checkVisibleRows(view, t);
        if (QTest::currentTestFailed()) return;
        QVERIFY(view.viewport()->rect().intersects(view.visualRect(list.index(n - 1, 0))));
        view.scrollTo(list.index(n / 2, 0), QAbstractItemView::PositionAtCenter);
        checkVisibleRows(view, t);
        if (QTest::currentTestFailed()) return;
        // Only what was shown was read: the top, the end and the middle of 13 pages.
        QVERIFY2(list.pagesRead() <= 4, qPrintable(QString::number(list.pagesRead())));
        checkNoReaderLeft(db, "after scrolling");
        // Both sides of page boundaries.
        for (int r : {StoredWeighingsModel::PageRows - 1, StoredWeighingsModel::PageRows,
                      5 * StoredWeighingsModel::PageRows - 1, 5 * StoredWeighingsModel::PageRows})
            QCOMPARE(list.index(r, StoredWeighingsModel::Number).data().toInt(), r + 1);
        checkNoReaderLeft(db, "after reading the boundaries");
    }

    // The check above sees a reader when there is one: a statement read half way holds the
    // log, and the list's reads do not.
    void halfReadStatementHoldsTheLog()
    {
        AnalysisDb db;
        const int t = db.addSeries();
        addMany(db, t, 600);
        {
            QSqlQuery half(db.dm->connection());
            QVERIFY(half.exec(QStringLiteral("SELECT _id FROM measurements")));
            QVERIFY(half.next());
            QCOMPARE(sqlite3_txn_state(handle(db.dm->connection()), nullptr), SQLITE_TXN_READ);
            QCOMPARE(checkpointBusy(db), 1);
        }
        StoredWeighingsModel list(db.dm->connection());
        list.load(QStringLiteral("where m.testseries_id in (%1)").arg(t), 1.0);
        QCOMPARE(list.index(599, StoredWeighingsModel::Number).data().toInt(), 600);
        checkNoReaderLeft(db, "after a page was read");
    }
};

QTEST_MAIN(TestWeighingList)
#include "tst_weighinglist.moc"
