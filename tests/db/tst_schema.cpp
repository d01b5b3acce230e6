#include "core/app/errors.h"
#include "core/db/schema.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <QtTest>

// The one-time repair of older database files, on real files.
class TestSchema : public QObject
{
    Q_OBJECT
private:
    QTemporaryDir m_dir;
    int m_n = 0;

    QSqlDatabase fresh(const QStringList& setup)
    {
        const QString name = QStringLiteral("c%1").arg(++m_n);
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(m_dir.filePath(name + QStringLiteral(".db")));
        [&] { QVERIFY(db.open()); }();
        for (const QString& s : setup) {
            QSqlQuery q(db);
            [&] { QVERIFY2(q.exec(s), qPrintable(s)); }();
        }
        return db;
    }
    static QStringList columns(QSqlDatabase& db)
    {
        QStringList r;
        const QSqlRecord rec = db.record(QStringLiteral("measurements"));
        for (int i = 0; i < rec.count(); ++i)
            r << rec.fieldName(i);
        return r;
    }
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
        // A file of a newer program without the old columns: the repair must neither add
        // them nor write the version down to 4.
        QSqlDatabase db = fresh({"CREATE TABLE measurements (_id INTEGER PRIMARY KEY, value INTEGER)",
                                 "PRAGMA user_version = 7"});
        Schema::UpdateDatabase(db);
        QCOMPARE(Schema::GetDatabaseVersion(db), 7);
        QCOMPARE(columns(db), (QStringList{"_id", "value"}));
    }

    void repairAddsMissingColumns_data()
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
    void repairAddsMissingColumns()
    {
        QFETCH(QStringList, setup);
        QFETCH(QVariantList, gender1);
        QFETCH(QVariantList, mt);
        QSqlDatabase db = fresh(setup);
        Schema::UpdateDatabase(db);
        const QStringList cols = columns(db);
        QVERIFY(cols.contains(QStringLiteral("mt")));
        QVERIFY(cols.contains(QStringLiteral("gender")));
        QVERIFY(cols.contains(QStringLiteral("gender1")));
        QCOMPARE(Schema::GetDatabaseVersion(db), Schema::CurrentVersion);
        QCOMPARE(column(db, QStringLiteral("SELECT gender1 FROM measurements ORDER BY _id")), gender1);
        QCOMPARE(column(db, QStringLiteral("SELECT mt FROM measurements ORDER BY _id")), mt);
        // A second run finds every column and changes nothing.
        Schema::UpdateDatabase(db);
        QCOMPARE(column(db, QStringLiteral("SELECT gender1 FROM measurements ORDER BY _id")), gender1);
    }

    // The versioned upgrade a start runs: from version 4 on, each step adds what it finds
    // missing; older files belong to the repair and newer ones are not touched.
    void upgradeFromVersion4_data()
    {
        QTest::addColumn<QStringList>("setup");
        QTest::addColumn<int>("version");  // after the upgrade
        QTest::addColumn<bool>("column");  // testseries.central_server exists afterwards
        const QString v4 = QStringLiteral("CREATE TABLE testseries (_id INTEGER PRIMARY KEY, testseries_id INTEGER, "
                                          "dev_sn TEXT, send INTEGER DEFAULT 0)");
        const QString row = QStringLiteral("INSERT INTO testseries (testseries_id, dev_sn, send) VALUES (3, 'X', 1)");
        QTest::newRow("version 4") << QStringList{v4, row, "PRAGMA user_version = 4"} << 5 << true;
        QTest::newRow("version 4, column there from a run cut short")
            << QStringList{v4, "ALTER TABLE testseries ADD COLUMN central_server TEXT", row, "PRAGMA user_version = 4"}
            << 5 << true;
        QTest::newRow("version 3: the repair's") << QStringList{v4, row, "PRAGMA user_version = 3"} << 3 << false;
        QTest::newRow("newer: untouched") << QStringList{v4, row, "PRAGMA user_version = 7"} << 7 << false;
    }
    void upgradeFromVersion4()
    {
        QFETCH(QStringList, setup);
        QFETCH(int, version);
        QFETCH(bool, column);
        QSqlDatabase db = fresh(setup);
        Schema::upgrade(db);
        QCOMPARE(Schema::GetDatabaseVersion(db), version);
        QCOMPARE(Schema::FieldExist(db, QStringLiteral("testseries"), QStringLiteral("central_server")), column);
        QCOMPARE(this->column(db, QStringLiteral("SELECT send FROM testseries")), (QVariantList{1}));
        Schema::upgrade(db);
        QCOMPARE(Schema::GetDatabaseVersion(db), version);
    }

    void fieldExistAndScripts()
    {
        QSqlDatabase db = fresh({QStringLiteral("CREATE TABLE measurements (_id INTEGER PRIMARY KEY, value INTEGER)")});
        QVERIFY(Schema::FieldExist(db, QStringLiteral("measurements"), QStringLiteral("value")));
        QVERIFY(!Schema::FieldExist(db, QStringLiteral("measurements"), QStringLiteral("mt")));
        QVERIFY(!Schema::FieldExist(db, QStringLiteral("nosuchtable"), QStringLiteral("value")));
        QVERIFY(Schema::UpgradeScript(5).isEmpty());
        QVERIFY(Schema::UpgradeScript(-1).isEmpty());
        Schema::RunUpgradeScript(db, 0);
        QCOMPARE(Schema::GetDatabaseVersion(db), 1);
    }

    void failingScriptReachesTheCaller()
    {
        // No measurements table at all: the first ALTER fails and the error is not swallowed.
        QSqlDatabase db = fresh({});
        QVERIFY_THROWS_EXCEPTION(DbError, Schema::UpdateDatabase(db));
    }

    void newFileGetsTheFullSchema()
    {
        QSqlDatabase db = fresh({});
        QVERIFY(Schema::isEmpty(db));
        Schema::create(db);
        QCOMPARE(Schema::GetDatabaseVersion(db), Schema::CurrentVersion);
        QVERIFY(Schema::FieldExist(db, QStringLiteral("testseries"), QStringLiteral("central_server")));
        const QVariantList tables = column(db, QStringLiteral("SELECT name FROM sqlite_master WHERE type='table' ORDER BY name"));
        QCOMPARE(tables, (QVariantList{"farms", "flocks", "houseslist", "measurements", "statistic", "testseries"}));
        QCOMPARE(column(db, QStringLiteral("SELECT count(*) FROM sqlite_master WHERE type='index'")).value(0).toInt(), 4);
        QSqlQuery q(db);
        QVERIFY(q.exec(QStringLiteral("INSERT INTO measurements (value) VALUES (5)")));
        QCOMPARE(column(db, QStringLiteral("SELECT mt || gender || gender1 FROM measurements")).value(0).toString(),
                 QStringLiteral("1f3"));
    }
};

QTEST_GUILESS_MAIN(TestSchema)
#include "tst_schema.moc"
