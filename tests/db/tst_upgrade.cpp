/*
 * Builds SQLite files laid out as each older program version left them, fills them with fixed
 * rows, and opens them through Database the way the program does. Each must end with the same
 * schema as a newly created file and with its rows unchanged. oldTables and oldRows write the
 * fixture, build runs it on a short-lived connection, and currentSchema produces the reference by
 * creating a fresh file. schemaOf and rowsOf reduce a file to string lists that can be compared.
 * Named connections are closed and removed before another with the same name is added; a second
 * test makes one upgrade step fail and checks that nothing of the run remains.
 */
#include "core/app/errors.h"
#include "core/db/database.h"
#include "core/db/schema.h"
#include "fakedialogs.h"
#include "testenv.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QtTest>

// Files written by every older version of the program, built here from the tables those
// versions created, opened the way the program opens its file.
class TestUpgrade : public QObject
{
    Q_OBJECT
private:
    // The tables as version `version` created them: each later version only added columns,
    // triggers, indexes and tables to these.
    static QStringList oldTables(int version)
    {
        // The statement is left open so the later columns can be appended; its closing parenthesis
        // is added when the list is put together.
        QString measurements = QStringLiteral(
            "CREATE TABLE measurements (_id INTEGER PRIMARY KEY, testseries_id INTEGER, value INTEGER, "
            "timestamp DATETIME, number INTEGER");
        // Weighing columns arrive one per version: mt in 2, the gender letter in 3 and the gender1
        // code in 4.
        if (version >= 2) measurements += QStringLiteral(", mt INTEGER DEFAULT 1");
        if (version >= 3) measurements += QStringLiteral(", gender CHAR(1) DEFAULT 'f'");
        if (version >= 4) measurements += QStringLiteral(", gender1 Integer(1) DEFAULT 3");
        QString series = QStringLiteral(
            "CREATE TABLE testseries (_id INTEGER PRIMARY KEY, testseries_id INTEGER, dev_sn TEXT, "
            "houses_id INTEGER, farms_id INTEGER, date DATETIME, utc INTEGER, timezone INTEGER, "
            "flocks_id INTEGER, send INTEGER DEFAULT 0, archiv_zaehler INTEGER, comment TEXT");
        // Series got central_server in 5 and central_digest in 6.
        if (version >= 5) series += QStringLiteral(", central_server TEXT");
        if (version >= 6) series += QStringLiteral(", central_digest TEXT");
        QString statistic = QStringLiteral(
            "CREATE TABLE statistic (_id INTEGER PRIMARY KEY, date DATE, houeses_id INTEGER, smin INTEGER, "
            "smax INTEGER, savg REAL, sdeviation REAL, scv REAL, suniformity REAL, scount INTEGER, "
            "sumUp INTEGER");
        // statistic has flocks_id only from version 7.
        if (version >= 7) statistic += QStringLiteral(", flocks_id INTEGER");
        // The entry order matters to the failing-upgrade test, which replaces entry 3, the flocks
        // table.
        QStringList ddl{measurements + QLatin1Char(')'),
                        series + QLatin1Char(')'),
                        statistic + QLatin1Char(')'),
                        QStringLiteral("CREATE TABLE flocks (_id INTEGER PRIMARY KEY, number INTEGER, "
                                       "description TEXT, hatchdate DATE, origin TEXT, race TEXT, "
                                       "check_in DATE, check_out DATE)"),
                        QStringLiteral("CREATE TABLE houseslist (_id INTEGER PRIMARY KEY, number INTEGER, "
                                       "dev_sn TEXT, description TEXT)"),
                        QStringLiteral("CREATE TABLE farms (number INTEGER, description TEXT)")};
        // The four unmarking triggers exist from version 6, together with central_digest; earlier
        // files have none.
        if (version >= 6)
            ddl << QStringLiteral(
                       "CREATE TRIGGER central_unmark_insert AFTER INSERT ON measurements BEGIN UPDATE "
                       "testseries "
                       "SET central_server = NULL, central_digest = NULL WHERE _id = NEW.testseries_id; END")
                << QStringLiteral(
                       "CREATE TRIGGER central_unmark_update AFTER UPDATE ON measurements BEGIN UPDATE "
                       "testseries "
                       "SET central_server = NULL, central_digest = NULL WHERE _id = NEW.testseries_id; END")
                << QStringLiteral(
                       "CREATE TRIGGER central_unmark_delete AFTER DELETE ON measurements BEGIN UPDATE "
                       "testseries "
                       "SET central_server = NULL, central_digest = NULL WHERE _id = OLD.testseries_id; END")
                << QStringLiteral("CREATE TRIGGER central_unmark_series AFTER UPDATE OF comment ON "
                                  "testseries BEGIN UPDATE "
                                  "testseries SET central_server = NULL, central_digest = NULL WHERE _id = "
                                  "NEW._id; END");
        if (version >= 1) ddl << QStringLiteral("PRAGMA user_version = %1").arg(version);
        return ddl;
    }

    // Rows of every table that the upgrade must keep as they were.
    static QStringList oldRows(int version)
    {
        // One series with send 1, one flock of house 3 from 1 March, one daily row of house 3 on
        // 10 March, one house, one farm and two weighings of the series, each statement limited to
        // the columns that version's tables have.
        QStringList rows{
            QStringLiteral(
                "INSERT INTO testseries (_id, testseries_id, dev_sn, houses_id, date, send, comment) "
                "VALUES (1, 17, '1234-5678', 3, '2024-03-10 08:00:00', 1, 'am Morgen')"),
            QStringLiteral("INSERT INTO flocks (_id, number, description, check_in) "
                           "VALUES (1, 3, 'Herde A', '2024-03-01')"),
            version >= 7
                ? QStringLiteral("INSERT INTO statistic (date, houeses_id, smin, smax, savg, scount, "
                                 "flocks_id) VALUES ('2024-03-10', 3, 800, 900, 850.5, 2, 1)")
                : QStringLiteral("INSERT INTO statistic (date, houeses_id, smin, smax, savg, scount) "
                                 "VALUES ('2024-03-10', 3, 800, 900, 850.5, 2)"),
            QStringLiteral(
                "INSERT INTO houseslist (number, dev_sn, description) VALUES (3, '1234-5678', 'Stall 3')"),
            QStringLiteral("INSERT INTO farms (number, description) VALUES (1, 'Hof')")};
        // From version 3 the first weighing is male ('m') and the second carries an unknown letter
        // ('x'), which the upgrade must turn into gender1 2 and 3.
        if (version >= 3)
            rows << QStringLiteral("INSERT INTO measurements (testseries_id, value, number, mt, gender) "
                                   "VALUES (1, 800, 1, 2, 'm'), (1, 900, 2, 1, 'x')");
        else if (version == 2)
            rows << QStringLiteral("INSERT INTO measurements (testseries_id, value, number, mt) "
                                   "VALUES (1, 800, 1, 2), (1, 900, 2, 1)");
        else
            rows << QStringLiteral("INSERT INTO measurements (testseries_id, value, number) "
                                   "VALUES (1, 800, 1), (1, 900, 2)");
        // Version 4 files stored the code along with the letter; the column default 3 stands for
        // the 'x' row.
        if (version >= 4) rows << QStringLiteral("UPDATE measurements SET gender1 = 2 WHERE gender = 'm'");
        return rows;
    }

    // Runs each statement on a connection named fixture; the inner block ends the QSqlDatabase
    // handle before removeDatabase, so the connection is no longer in use when it is removed.
    static void build(const QString& path, const QStringList& statements)
    {
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("fixture"));
            db.setDatabaseName(path);
            QVERIFY(db.open());
            for (const QString& s : statements) {
                QSqlQuery q(db);
                QVERIFY2(q.exec(s), qPrintable(s));
            }
            db.close();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("fixture"));
    }

    // Every table, column, index and trigger of the file: columns by name, as an upgraded file
    // has its added columns at the end.
    static QStringList schemaOf(QSqlDatabase& db)
    {
        QStringList r;
        QSqlQuery q(db);
        // Tables, indexes and triggers each give one line 'type name on table'; SQLite's own
        // objects are left out.
        q.exec(
            QStringLiteral("SELECT type, name, tbl_name FROM sqlite_master WHERE name NOT LIKE 'sqlite_%'"));
        QStringList tables;
        while (q.next()) {
            r << q.value(0).toString() + QLatin1Char(' ') + q.value(1).toString() + QLatin1String(" on ") +
                     q.value(2).toString();
            if (q.value(0).toString() == QLatin1String("table")) tables << q.value(1).toString();
        }
        // Each column gives 'table.name type default', so a changed type or default shows up as
        // well as a missing column.
        for (const QString& t : std::as_const(tables)) {
            QSqlQuery c(db);
            c.exec(QStringLiteral("SELECT name, type, dflt_value FROM pragma_table_info('%1')").arg(t));
            while (c.next())
                r << t + QLatin1Char('.') + c.value(0).toString() + QLatin1Char(' ') + c.value(1).toString() +
                         QLatin1Char(' ') + c.value(2).toString();
        }
        // Sorting removes the order of columns and objects, which differs between an upgraded file
        // and a created one.
        r.sort();
        return r;
    }

    // One query per table over columns every version has, so a file can be compared before and
    // after the upgrade. Each row becomes its cells joined by '|', and a query that cannot run
    // adds a 'failed:' line instead of failing the test.
    static QStringList rowsOf(QSqlDatabase& db)
    {
        const QString sql[] = {
            QStringLiteral(
                "SELECT _id, testseries_id, dev_sn, houses_id, date, send, comment FROM testseries"),
            QStringLiteral("SELECT _id, number, description, check_in FROM flocks"),
            QStringLiteral("SELECT date, houeses_id, smin, smax, savg, scount FROM statistic"),
            QStringLiteral("SELECT number, dev_sn, description FROM houseslist"),
            QStringLiteral("SELECT number, description FROM farms"),
            QStringLiteral("SELECT testseries_id, value, number FROM measurements ORDER BY _id")};
        QStringList r;
        for (const QString& s : sql) {
            QSqlQuery q(db);
            if (!q.exec(s)) r << QStringLiteral("failed: ") + s;
            while (q.next()) {
                QStringList cells;
                for (int i = 0; i < q.record().count(); ++i)
                    cells << q.value(i).toString();
                r << cells.join(QLatin1Char('|'));
            }
        }
        return r;
    }

    // Reference schema: create on a new file under its own connection, reduced by schemaOf. An
    // empty list means the file did not open, which the caller treats as a failure.
    static QStringList currentSchema(const QString& path)
    {
        QStringList r;
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("current"));
            db.setDatabaseName(path);
            if (!db.open()) return {};
            Schema::create(db);
            r = schemaOf(db);
            db.close();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("current"));
        return r;
    }

private Q_SLOTS:
    void everyOldVersionOpensAsTheCurrentOne_data()
    {
        QTest::addColumn<int>("version");
        QTest::addColumn<QVariantList>("mt");      // of the two weighings afterwards
        QTest::addColumn<QVariantList>("gender1"); // of the two weighings afterwards
        // Weighings stored before the gender columns count as the letter's default, female.
        QTest::newRow("never versioned") << 0 << QVariantList{1, 1} << QVariantList{1, 1};
        QTest::newRow("1") << 1 << QVariantList{1, 1} << QVariantList{1, 1};
        // Version 2 keeps the stored mt values 2 and 1 but has no gender, so both weighings come
        // out female (1).
        QTest::newRow("2: multitier") << 2 << QVariantList{2, 1} << QVariantList{1, 1};
        // From version 3 the letters 'm' and 'x' give the codes 2 and 3.
        QTest::newRow("3: gender letters") << 3 << QVariantList{2, 1} << QVariantList{2, 3};
        QTest::newRow("4: gender codes") << 4 << QVariantList{2, 1} << QVariantList{2, 3};
        // Every later version below CurrentVersion gets its own row with the same expectations, so
        // raising CurrentVersion adds a case.
        for (int v = 5; v < Schema::CurrentVersion; ++v)
            QTest::newRow(qPrintable(QString::number(v))) << v << QVariantList{2, 1} << QVariantList{2, 3};
    }
    void everyOldVersionOpensAsTheCurrentOne()
    {
        QFETCH(int, version);
        QFETCH(QVariantList, mt);
        QFETCH(QVariantList, gender1);
        TempDataDir dir;
        const QString path = dir.file(QStringLiteral("old.db"));
        build(path, oldTables(version) + oldRows(version));
        const QStringList expected = currentSchema(dir.file(QStringLiteral("current.db")));
        QVERIFY(!expected.isEmpty());
        QStringList rowsBefore;
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("before"));
            db.setDatabaseName(path);
            QVERIFY(db.open());
            rowsBefore = rowsOf(db);
            db.close();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("before"));
        // Seven rows: one each for series, flock, daily row, house and farm, plus two weighings.
        QCOMPARE(rowsBefore.size(), 7);

        // The settings point the program at the old file, which Database then opens and upgrades.
        dir.writeSettings(QStringLiteral("[DB]\npath=") + path + QLatin1Char('\n'));
        FakeDialogs dlg;
        Database db(dlg);
        QVERIFY2(db.isOpen(), qPrintable(db.openError()));
        QVERIFY(!db.isReadOnly());
        QCOMPARE(db.upgradeError(), QString());
        // No dialog may have been shown: an old file is upgraded without asking.
        QVERIFY(dlg.asked.isEmpty());
        QSqlDatabase& con = db.connection();
        QCOMPARE(Schema::storedVersion(con), Schema::CurrentVersion);
        // Compared with the created file: the same objects, columns, types and defaults.
        QCOMPARE(schemaOf(con), expected);
        QCOMPARE(rowsOf(con), rowsBefore);
        auto column = [&con](const char* sql) {
            QVariantList r;
            QSqlQuery q(con);
            q.exec(QString::fromLatin1(sql));
            while (q.next())
                r << q.value(0);
            return r;
        };
        QCOMPARE(column("SELECT mt FROM measurements ORDER BY _id"), mt);
        QCOMPARE(column("SELECT gender1 FROM measurements ORDER BY _id"), gender1);
        // The daily row has its flock; the series' later columns start empty.
        QCOMPARE(column("SELECT flocks_id FROM statistic"), (QVariantList{1}));
        // The only series must come out with both central columns null, whether the upgrade added
        // them or they were already there.
        QCOMPARE(
            column("SELECT count(*) FROM testseries WHERE central_server IS NULL AND central_digest IS NULL"),
            (QVariantList{1}));
        // Exactly one file identity after opening.
        QCOMPARE(column("SELECT count(*) FROM central_file"), (QVariantList{1}));
    }

    // A step that fails after earlier ones went through leaves the whole file as it was: its
    // version, its columns and its rows.
    void failedUpgradeLeavesTheOldFile()
    {
        TempDataDir dir;
        const QString path = dir.file(QStringLiteral("old.db"));
        // Version 1, but a flocks table without the check-in date that giving the daily rows their
        // flock reads: the weighings' columns are added before that step fails.
        QStringList ddl = oldTables(1);
        ddl.replace(3, QStringLiteral("CREATE TABLE flocks (_id INTEGER PRIMARY KEY, number INTEGER)"));
        // From oldRows only the series and the two weighings, plus a flock and a daily row of
        // house 3, so the flock step has a row to work on and fails on it.
        build(path,
              ddl + QStringList{
                        oldRows(1).constFirst(), oldRows(1).constLast(),
                        QStringLiteral("INSERT INTO flocks VALUES (1, 3)"),
                        QStringLiteral("INSERT INTO statistic (date, houeses_id) VALUES ('2024-03-10', 3)")});
        QStringList schemaBefore, rowsBefore;
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("before"));
            db.setDatabaseName(path);
            QVERIFY(db.open());
            schemaBefore = schemaOf(db);
            rowsBefore = rowsOf(db);
            // Straight through the schema: the failing step reaches the caller.
            QVERIFY_THROWS_EXCEPTION(DbError, Schema::upgrade(db));
            // Version 1 and the unchanged schema show that the earlier steps were undone as well.
            QCOMPARE(Schema::storedVersion(db), 1);
            QCOMPARE(schemaOf(db), schemaBefore);
            db.close();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("before"));
        // Confirms the reference is the reduced flocks table, its column listed with an empty
        // default.
        QVERIFY(schemaBefore.contains(QStringLiteral("flocks.number INTEGER ")));

        // Through the program's opening: the file is still read, and says why it is not current.
        dir.writeSettings(QStringLiteral("[DB]\npath=") + path + QLatin1Char('\n'));
        FakeDialogs dlg;
        Database db(dlg);
        // The file still opens despite the failed upgrade.
        QVERIFY(db.isOpen());
        // upgradeError carries the SQL failure, which names the missing check_in column.
        QVERIFY2(db.upgradeError().contains(QLatin1String("check_in")), qPrintable(db.upgradeError()));
        QCOMPARE(Schema::storedVersion(db.connection()), 1);
        QCOMPARE(schemaOf(db.connection()), schemaBefore);
        QCOMPARE(rowsOf(db.connection()), rowsBefore);
        // mt, added by an earlier step of the failed run, is still absent.
        QVERIFY(!Schema::columnExists(db.connection(), QStringLiteral("measurements"), QStringLiteral("mt")));
    }
};

QTEST_GUILESS_MAIN(TestUpgrade)
#include "tst_upgrade.moc"
