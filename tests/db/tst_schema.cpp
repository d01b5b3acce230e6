/*
 * Tests schema upgrade and creation against SQLite files kept in a temporary directory, each test
 * opening its own connection through fresh() with the setup statements it needs. Every test hands
 * that connection to Schema (upgrade, create, exec, setStoredVersion) and then reads the result
 * back through the table record, plain SELECTs and sqlite_master. The data-driven cases pair a
 * setup script with the version, columns or values the file must have afterwards. Several cases
 * run the upgrade twice to check that a second run changes nothing, and a failing script is
 * expected to surface as a DbError exception.
 */
#include "core/app/errors.h"
#include "core/db/schema.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <QtTest>

// The upgrade of older database files, on real files.
class TestSchema : public QObject
{
    Q_OBJECT
private:
    // One temporary directory for the whole test object; every file opened by fresh() lives in it
    // and is removed with it when the object is destroyed.
    QTemporaryDir m_dir;
    // Counter behind the connection names: each call of fresh() takes the next number, so no two
    // tests share a connection name or a file.
    int m_n = 0;

    // Opens a new SQLite file under a connection of the same name (c1.db under c1 for the first
    // call) and runs each setup statement on it in order. The checks sit in lambdas because
    // QVERIFY returns from the function it is in, and this function must return a database; a
    // failure is recorded, only the lambda returns, and the remaining statements still run.
    QSqlDatabase fresh(const QStringList& setup)
    {
        const QString name = QStringLiteral("c%1").arg(++m_n);
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(m_dir.filePath(name + QStringLiteral(".db")));
        [&] { QVERIFY(db.open()); }();
        for (const QString& s : setup) {
            QSqlQuery q(db);
            // qPrintable(s) puts the statement that failed into the failure message.
            [&] { QVERIFY2(q.exec(s), qPrintable(s)); }();
        }
        return db;
    }
    // Column names of the measurements table in table order, read through the driver's record; a
    // missing table gives an empty list.
    static QStringList columns(QSqlDatabase& db)
    {
        QStringList r;
        const QSqlRecord rec = db.record(QStringLiteral("measurements"));
        for (int i = 0; i < rec.count(); ++i)
            r << rec.fieldName(i);
        return r;
    }
    // Runs one query and collects the first column of every row; the result of exec is not
    // checked, so a query that cannot run simply gives an empty list.
    static QVariantList column(QSqlDatabase& db, const QString& sql)
    {
        QVariantList r;
        QSqlQuery q(db);
        q.exec(sql);
        while (q.next())
            r << q.value(0);
        return r;
    }

private Q_SLOTS:
    void newerFileIsNotSetBack()
    {
        // A file of a newer program without the old columns: the upgrade must neither add
        // them nor write the version down.
        QSqlDatabase db = fresh({"CREATE TABLE measurements (_id INTEGER PRIMARY KEY, value INTEGER)",
                                 "PRAGMA user_version = 9"});
        Schema::upgrade(db);
        QCOMPARE(Schema::storedVersion(db), 9);
        // Only the two columns of the setup may remain, in their order.
        QCOMPARE(columns(db), (QStringList{"_id", "value"}));
    }

    // Each row gives a measurements table as some older file had it, then the gender1 and mt
    // values expected in _id order. Without any gender column both weighings get gender1 1 and mt
    // 1. With letters, f maps to 1, m to 2 and any other letter ('x', '?') to 3, while mt keeps
    // its stored 2, 1, 1, 1. The last file already has every column but no version set, and its
    // stored gender1 2 and mt 3 must survive the run from version 0.
    void upgradeAddsMissingColumns_data()
    {
        QTest::addColumn<QStringList>("setup");
        QTest::addColumn<QVariantList>("gender1");
        QTest::addColumn<QVariantList>("mt");
        QTest::newRow("no mt, gender, gender1")
            << QStringList{"CREATE TABLE measurements (_id INTEGER PRIMARY KEY, testseries_id INTEGER, value INTEGER, "
                           "timestamp DATETIME, number INTEGER)",
                           "INSERT INTO measurements (value) VALUES (1000), (2000)"}
            << QVariantList{1, 1} << QVariantList{1, 1};
        QTest::newRow("letters but no gender1")
            << QStringList{"CREATE TABLE measurements (_id INTEGER PRIMARY KEY, testseries_id INTEGER, value INTEGER, "
                           "mt INTEGER DEFAULT 1, timestamp DATETIME, number INTEGER, gender CHAR(1))",
                           "INSERT INTO measurements (value, mt, gender) VALUES (1,2,'f'), (2,1,'m'), (3,1,'x'), (4,1,'?')",
                           "PRAGMA user_version = 2"}
            << QVariantList{1, 2, 3, 3} << QVariantList{2, 1, 1, 1};
        QTest::newRow("current file keeps its values")
            << QStringList{"CREATE TABLE measurements (_id INTEGER PRIMARY KEY, value INTEGER, mt INTEGER DEFAULT 1, "
                           "gender CHAR(1) DEFAULT 'f', gender1 Integer(1) DEFAULT 3)",
                           "INSERT INTO measurements (value, mt, gender, gender1) VALUES (1, 3, 'f', 2)"}
            << QVariantList{2} << QVariantList{3};
    }
    // After the upgrade the three columns must exist and the stored version must be
    // CurrentVersion; values are read in _id order so they line up with the expected lists.
    void upgradeAddsMissingColumns()
    {
        QFETCH(QStringList, setup);
        QFETCH(QVariantList, gender1);
        QFETCH(QVariantList, mt);
        QSqlDatabase db = fresh(setup);
        Schema::upgrade(db);
        const QStringList cols = columns(db);
        QVERIFY(cols.contains(QStringLiteral("mt")));
        QVERIFY(cols.contains(QStringLiteral("gender")));
        QVERIFY(cols.contains(QStringLiteral("gender1")));
        QCOMPARE(Schema::storedVersion(db), Schema::CurrentVersion);
        QCOMPARE(column(db, QStringLiteral("SELECT gender1 FROM measurements ORDER BY _id")), gender1);
        QCOMPARE(column(db, QStringLiteral("SELECT mt FROM measurements ORDER BY _id")), mt);
        // A second run finds the file current and changes nothing.
        Schema::upgrade(db);
        QCOMPARE(column(db, QStringLiteral("SELECT gender1 FROM measurements ORDER BY _id")), gender1);
    }

    // Each step of the upgrade adds what it finds missing; newer files are not touched.
    void upgradeSteps_data()
    {
        QTest::addColumn<QStringList>("setup");
        QTest::addColumn<int>("version");  // after the upgrade
        QTest::addColumn<bool>("column");  // testseries.central_server exists afterwards
        // The testseries table as a version 4 file has it, before the central columns; row adds
        // one series with send 1 that every case must keep.
        const QString v4 = QStringLiteral("CREATE TABLE testseries (_id INTEGER PRIMARY KEY, testseries_id INTEGER, "
                                          "dev_sn TEXT, send INTEGER DEFAULT 0)");
        const QString row = QStringLiteral("INSERT INTO testseries (testseries_id, dev_sn, send) VALUES (3, 'X', 1)");
        QTest::newRow("version 4") << QStringList{v4, row, "PRAGMA user_version = 4"} << 8 << true;
        // central_server is already present at version 4. The upgrade must still reach version 8,
        // which an upgrade that simply added the column again could not do, since SQLite rejects a
        // duplicate column name.
        QTest::newRow("version 4, column there from a run cut short")
            << QStringList{v4, "ALTER TABLE testseries ADD COLUMN central_server TEXT", row,
                           "PRAGMA user_version = 4"}
            << 8 << true;
        // The same for version 5 with both central columns already present.
        QTest::newRow("version 5, digest column there from a run cut short")
            << QStringList{v4, "ALTER TABLE testseries ADD COLUMN central_server TEXT",
                           "ALTER TABLE testseries ADD COLUMN central_digest TEXT", row,
                           "PRAGMA user_version = 5"}
            << 8 << true;
        // A version 3 file also carries a measurements table with only the gender letter; the run
        // from there must still end at version 8 with both central columns.
        QTest::newRow("version 3") << QStringList{v4,
                                                  "CREATE TABLE measurements (_id INTEGER PRIMARY KEY, value "
                                                  "INTEGER, gender CHAR(1))",
                                                  row, "PRAGMA user_version = 3"}
                                   << 8 << true;
        // user_version 9 is above what the upgrade writes: the version stays 9 and no central
        // column is added.
        QTest::newRow("newer: untouched") << QStringList{v4, row, "PRAGMA user_version = 9"} << 9 << false;
    }
    // Both central columns are checked against the same flag, so they must appear or stay absent
    // together. The single series' send value must survive, and a second run must keep the
    // version.
    void upgradeSteps()
    {
        QFETCH(QStringList, setup);
        QFETCH(int, version);
        QFETCH(bool, column);
        QSqlDatabase db = fresh(setup);
        Schema::upgrade(db);
        QCOMPARE(Schema::storedVersion(db), version);
        QCOMPARE(Schema::columnExists(db, QStringLiteral("testseries"), QStringLiteral("central_server")),
                 column);
        QCOMPARE(Schema::columnExists(db, QStringLiteral("testseries"), QStringLiteral("central_digest")),
                 column);
        QCOMPARE(this->column(db, QStringLiteral("SELECT send FROM testseries")), (QVariantList{1}));
        Schema::upgrade(db);
        QCOMPARE(Schema::storedVersion(db), version);
    }

    // Daily rows written before they named their flock: the upgrade gives each the flock of its
    // house that was in on its day, keeping every row and value.
    void upgradeGivesDailyRowsTheirFlock_data()
    {
        QTest::addColumn<QString>("day");
        QTest::addColumn<int>("house");
        QTest::addColumn<QVariant>("flock"); // null: no flock of the house
        // House 3: flock 1 from 1 March to 20 April, flock 2 from 20 April, still in.
        // House 5: flock 3 from 1 May. House 8 never had one.
        QTest::newRow("during the first flock") << "2024-03-10" << 3 << QVariant(1);
        // Flock 1 checks out on 20 April, so the 19th still lies inside it.
        QTest::newRow("the day before its check-out") << "2024-04-19" << 3 << QVariant(1);
        // On the 20th flock 1 checks out and flock 2 checks in; the expected flock is 2, so a day
        // equal to a check_out no longer belongs to the leaving flock.
        QTest::newRow("the day one left and the next came") << "2024-04-20" << 3 << QVariant(2);
        QTest::newRow("the flock still in") << "2024-06-01" << 3 << QVariant(2);
        // 5 January lies before flock 1's check-in on 1 March, yet the expected flock is 1: a day
        // before all flocks of its house goes to the earliest of them.
        QTest::newRow("before any flock of the house") << "2024-01-05" << 3 << QVariant(1);
        QTest::newRow("another house's flock") << "2024-05-02" << 5 << QVariant(3);
        // A day stored with a time of day must match like the bare date.
        QTest::newRow("a day written with its time") << "2024-05-02 00:00:00" << 5 << QVariant(3);
        // 5 July is after flock 3's check-out on 30 June and house 5 has no later flock, so the
        // row still gets flock 3.
        QTest::newRow("the empty house after the check-out") << "2024-07-05" << 5 << QVariant(3);
        // House 8 has no flocks, so flocks_id must stay null.
        QTest::newRow("a house without flocks") << "2024-03-10" << 8 << QVariant();
    }
    // Builds a current file, then removes what the flock step adds: first the index, because
    // SQLite will not drop a column an index uses, then statistic.flocks_id. Setting version 6
    // makes the upgrade run that step again on a single daily row.
    void upgradeGivesDailyRowsTheirFlock()
    {
        QFETCH(QString, day);
        QFETCH(int, house);
        QFETCH(QVariant, flock);
        QSqlDatabase db = fresh({});
        Schema::create(db);
        Schema::exec(db, QStringLiteral("DROP INDEX idx_statistic_flock_date"));
        Schema::exec(db, QStringLiteral("ALTER TABLE statistic DROP COLUMN flocks_id"));
        Schema::exec(db, QStringLiteral("INSERT INTO flocks (_id, number, check_in, check_out) VALUES (1, 3, "
                                        "'2024-03-01', '2024-04-20'), "
                                        "(2, 3, '2024-04-20', NULL), (3, 5, '2024-05-01', '2024-06-30')"));
        Schema::exec(db,
                     QStringLiteral(
                         "INSERT INTO statistic (date, houeses_id, scount, savg) VALUES ('%1', %2, 7, 812.5)")
                         .arg(day)
                         .arg(house));
        Schema::setStoredVersion(db, 6);
        Schema::upgrade(db);
        QCOMPARE(Schema::storedVersion(db), Schema::CurrentVersion);
        const QVariantList got = column(db, QStringLiteral("SELECT flocks_id FROM statistic"));
        QCOMPARE(got.size(), 1);
        // Nullness is compared on its own because an expected null QVariant has no number to
        // compare.
        QCOMPARE(got.first().isNull(), flock.isNull());
        if (!flock.isNull()) QCOMPARE(got.first().toInt(), flock.toInt());
        // printf joins scount and savg into one string, so the real 812.5 is compared as text
        // rather than as a floating value.
        QCOMPARE(column(db, QStringLiteral("SELECT printf('%d|%.1f', scount, savg) FROM statistic")),
                 (QVariantList{QStringLiteral("7|812.5")}));
        // The index dropped at the start must exist again after the upgrade.
        QVERIFY(
            !column(db, QStringLiteral("SELECT 1 FROM sqlite_master WHERE name = 'idx_statistic_flock_date'"))
                 .isEmpty());
    }

    // columnExists answers false for an unknown table as well as for an unknown column.
    void columnExistsAndUnversionedFile()
    {
        QSqlDatabase db = fresh({QStringLiteral("CREATE TABLE measurements (_id INTEGER PRIMARY KEY, value INTEGER)")});
        QVERIFY(Schema::columnExists(db, QStringLiteral("measurements"), QStringLiteral("value")));
        QVERIFY(!Schema::columnExists(db, QStringLiteral("measurements"), QStringLiteral("mt")));
        QVERIFY(!Schema::columnExists(db, QStringLiteral("nosuchtable"), QStringLiteral("value")));
        // A file that never carried a version gets the weighings' later columns.
        Schema::upgrade(db);
        QCOMPARE(Schema::storedVersion(db), Schema::CurrentVersion);
        QVERIFY(Schema::columnExists(db, QStringLiteral("measurements"), QStringLiteral("mt")));
        QVERIFY(Schema::columnExists(db, QStringLiteral("measurements"), QStringLiteral("gender1")));
    }

    void failingScriptReachesTheCaller()
    {
        // No measurements table at all: the first ALTER fails, the error is not swallowed and
        // the file keeps its version.
        QSqlDatabase db = fresh({});
        QVERIFY_THROWS_EXCEPTION(DbError, Schema::upgrade(db));
        // The file never carried a version, and 0 is what it must still read after the failure.
        QCOMPARE(Schema::storedVersion(db), 0);
    }

    // create on an empty file must write CurrentVersion, exactly these eight tables, five indexes
    // and one 32-character file_id. Its column defaults must give a bare weighing mt 1, gender 'f'
    // and gender1 3.
    void newFileGetsTheFullSchema()
    {
        QSqlDatabase db = fresh({});
        QVERIFY(Schema::isEmpty(db));
        Schema::create(db);
        QCOMPARE(Schema::storedVersion(db), Schema::CurrentVersion);
        QVERIFY(Schema::columnExists(db, QStringLiteral("testseries"), QStringLiteral("central_server")));
        const QVariantList tables = column(db, QStringLiteral("SELECT name FROM sqlite_master WHERE type='table' ORDER BY name"));
        QCOMPARE(tables, (QVariantList{"central_deleted", "central_file", "farms", "flocks", "houseslist",
                                       "measurements", "statistic", "testseries"}));
        // The file's identity is made once; a deleted series leaves its note.
        const QVariantList id = column(db, QStringLiteral("SELECT file_id FROM central_file"));
        QCOMPARE(id.size(), 1);
        QCOMPARE(id.first().toString().size(), 32);
        // Running addDeletionNotes on a file that already has its identity must leave that
        // identity unchanged.
        Schema::addDeletionNotes(db);
        QCOMPARE(column(db, QStringLiteral("SELECT file_id FROM central_file")), id);
        Schema::exec(db, QStringLiteral("INSERT INTO testseries (_id, dev_sn) VALUES (4, 'X'), (5, 'X')"));
        // Deleting series 4 must leave a note with local_id 4; series 5 stays and leaves none.
        Schema::exec(db, QStringLiteral("DELETE FROM testseries WHERE _id = 4"));
        QCOMPARE(column(db, QStringLiteral("SELECT local_id FROM central_deleted")), (QVariantList{4}));
        QCOMPARE(column(db, QStringLiteral("SELECT count(*) FROM sqlite_master WHERE type='index'"))
                     .value(0)
                     .toInt(),
                 5);
        QSqlQuery q(db);
        QVERIFY(q.exec(QStringLiteral("INSERT INTO measurements (value) VALUES (5)")));
        // The three defaults concatenated: '1', 'f' and '3'.
        QCOMPARE(column(db, QStringLiteral("SELECT mt || gender || gender1 FROM measurements")).value(0).toString(),
                 QStringLiteral("1f3"));
    }

    // Whatever program changes a series or its weighings drops its central mark, in new files
    // and in upgraded ones; what the push and the cloud upload write themselves does not.
    void changeDropsTheCentralMark_data()
    {
        QTest::addColumn<bool>("upgraded");
        QTest::addColumn<QString>("change"); // on series 1 (weighings 1 and 2) beside series 2
        QTest::addColumn<bool>("dropped");   // series 1 lost its mark; series 2 never does
        // Every change runs once on a created file and once on an upgraded one, giving sixteen
        // rows.
        for (bool upgraded : {false, true}) {
            const char* how = upgraded ? "upgraded, " : "new, ";
            // row() starts a row named after the kind of file and the change, and fills in the
            // upgraded flag.
            auto row = [&](const char* name) -> QTestData& {
                return QTest::newRow(qPrintable(QLatin1String(how) + QLatin1String(name))) << upgraded;
            };
            row("weighing added") << "INSERT INTO measurements (testseries_id, value) VALUES (1, 5)" << true;
            row("weighing deleted") << "DELETE FROM measurements WHERE _id = 2" << true;
            row("weight corrected") << "UPDATE measurements SET value = 7 WHERE _id = 1" << true;
            row("weighing moved from it")
                << "UPDATE measurements SET testseries_id = 3 WHERE _id = 1" << true;
            row("flock tied") << "UPDATE testseries SET flocks_id = 4 WHERE _id = 1" << true;
            row("comment written") << "UPDATE testseries SET comment = 'x' WHERE _id = 1" << true;
            // send and the two central columns are what the upload and the push write, so changing
            // them must keep the mark.
            row("uploaded to the cloud") << "UPDATE testseries SET send = 1 WHERE _id = 1" << false;
            row("pushed again")
                << "UPDATE testseries SET central_server = 's2', central_digest = 'e' WHERE _id = 1" << false;
        }
    }
    // For the upgraded case a created file is taken back to version 5, with every trigger and the
    // central_digest column removed, so the upgrade has to add both again.
    void changeDropsTheCentralMark()
    {
        QFETCH(bool, upgraded);
        QFETCH(QString, change);
        QFETCH(bool, dropped);
        QSqlDatabase db = fresh({});
        if (upgraded) {
            Schema::create(db);
            for (const QVariant& t :
                 column(db, QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'trigger'")))
                Schema::exec(db, QStringLiteral("DROP TRIGGER %1").arg(t.toString()));
            Schema::exec(db, QStringLiteral("ALTER TABLE testseries DROP COLUMN central_digest"));
            Schema::setStoredVersion(db, 5);
            Schema::upgrade(db);
            QCOMPARE(Schema::storedVersion(db), Schema::CurrentVersion);
        } else {
            Schema::create(db);
        }
        Schema::exec(db, QStringLiteral("INSERT INTO testseries (_id, central_server, central_digest) VALUES "
                                        "(1, 's', 'd'), (2, 's', 'd'), (3, NULL, NULL)"));
        Schema::exec(db,
                     QStringLiteral(
                         "INSERT INTO measurements (_id, testseries_id, value) VALUES (1, 1, 3), (2, 1, 4), "
                         "(3, 2, 5)"));
        // The marks are set again after the weighings go in, because inserting weighings is itself
        // a change that drops them.
        Schema::exec(
            db,
            QStringLiteral("UPDATE testseries SET central_server = 's', central_digest = 'd' WHERE _id < 3"));
        Schema::exec(db, change);
        const QVariantList marks = column(
            db, QStringLiteral(
                    "SELECT coalesce(central_server, '-') || coalesce(central_digest, '-') FROM testseries "
                    "WHERE _id < 3 ORDER BY _id"));
        // A dropped mark reads '--'; otherwise series 1 shows what the change wrote, 's2e' after a
        // push, or the 'sd' set before.
        QCOMPARE(marks.value(0).toString(), dropped                                ? QStringLiteral("--")
                                            : change.contains(QLatin1String("s2")) ? QStringLiteral("s2e")
                                                                                   : QStringLiteral("sd"));
        // Series 2 has no weighing touched by any change and must keep 'sd' in every case.
        QCOMPARE(marks.value(1).toString(), QStringLiteral("sd"));
    }
};

QTEST_GUILESS_MAIN(TestSchema)
#include "tst_schema.moc"
