/*
 * Tests how AppContext opens the program's SQLite file and what it says about it. The files are of
 * the kinds a farm PC may hold: missing, of an older or newer schema version, empty, not a
 * database, damaged, or in use by another program at the same time. Each test builds its file with
 * a plain QSqlDatabase connection or with Schema, points the settings at it through TempDataDir,
 * and opens it with an AppContext whose FakeDialogs record every question and error. It then
 * checks what opened, what was said and, through SHA-256 digests, whether the bytes stayed as they
 * were. The later tests store and query on an open database: the last series of a scale, weighings
 * as the list model shows them, failing inserts, rollback and the series list. Each fixture
 * connection is kept in its own scope, closed and removed by name before the AppContext opens the
 * same file.
 */
#include "core/db/storedweighingsmodel.h"
#include "core/app/errors.h"
#include "core/analysis/maingridmodels.h"
#include "core/db/appcontext.h"
#include "core/db/gender.h"
#include "core/db/intactstamp.h"
#include "core/db/queryrows.h"
#include "core/db/rowscan.h"
#include "core/db/schema.h"
#include "fakedialogs.h"
#include "testenv.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>
#include <QtTest>
#include <fcntl.h>
#include <sys/stat.h>

class TestDataModule : public QObject
{
    Q_OBJECT
private:
    // Hashes the whole file, or returns an empty array when the file cannot be opened; two such
    // empty results compare equal.
    static QByteArray digest(const QString& path)
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256)
                                           : QByteArray();
    }
    // Parses times in the same form the database stores them in; a string of another form gives an
    // invalid QDateTime.
    static QDateTime dt(const char* s)
    {
        return QDateTime::fromString(QString::fromLatin1(s), QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    }

private Q_SLOTS:
    // With no file in the data folder, opening makes floka.db there at the current schema version
    // without asking anything, and isNewScale is false before any scale has been looked up.
    void missingFileIsCreated()
    {
        TempDataDir dir;
        FakeDialogs dlg;
        AppContext dm(dlg);
        QVERIFY(dm.isOpen());
        QCOMPARE(dm.databasePath(), dir.file(QStringLiteral("floka.db")));
        QCOMPARE(Schema::storedVersion(dm.connection()), Schema::CurrentVersion);
        QVERIFY(dlg.asked.isEmpty());
        QVERIFY(!dm.isNewScale());
    }

    void version4FileIsUpgradedOnOpening()
    {
        // A file of the previous version, with a series that was uploaded to the cloud: opening
        // adds the column for the central server and keeps every value.
        TempDataDir dir;
        {
            // A plain connection under its own name builds the version-4 tables, whose testseries
            // has no central_server or central_digest column, and one series that was sent.
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("v4"));
            db.setDatabaseName(dir.file(QStringLiteral("floka.db")));
            QVERIFY(db.open());
            QSqlQuery q(db);
            QVERIFY(q.exec(QStringLiteral(
                "CREATE TABLE testseries (_id INTEGER PRIMARY KEY, testseries_id INTEGER, "
                "dev_sn TEXT, houses_id INTEGER, farms_id INTEGER, date DATETIME, utc INTEGER, "
                "timezone INTEGER, flocks_id INTEGER, send INTEGER DEFAULT 0, "
                "archiv_zaehler INTEGER, comment TEXT)")));
            QVERIFY(q.exec(
                QStringLiteral("CREATE TABLE measurements (_id INTEGER PRIMARY KEY, testseries_id INTEGER, "
                               "value INTEGER, mt INTEGER DEFAULT 1, timestamp DATETIME, number INTEGER, "
                               "gender1 Integer(1) DEFAULT 3, gender CHAR(1) DEFAULT 'f')")));
            QVERIFY(q.exec(
                QStringLiteral("INSERT INTO testseries (testseries_id, dev_sn, send) VALUES (8, 'A-1', 1)")));
            // The fixture's schema version is set through SQLite's user_version to 4, one of the
            // versions the opening must upgrade.
            QVERIFY(q.exec(QStringLiteral("PRAGMA user_version = 4")));
            q.finish();
            db.close();
        }
        // The connection left scope with the block above, so removing it by name does not warn
        // about a connection still in use.
        QSqlDatabase::removeDatabase(QStringLiteral("v4"));
        FakeDialogs dlg;
        AppContext dm(dlg);
        QVERIFY(dm.isOpen());
        QVERIFY(!dm.isReadOnly());
        QVERIFY(dm.upgradeError().isEmpty());
        QCOMPARE(Schema::storedVersion(dm.connection()), Schema::CurrentVersion);
        QSqlQuery q(dm.connection());
        // The third value is 1 only when both new columns exist and are NULL for the old row;
        // testseries_id and send must keep 8 and 1.
        QVERIFY2(q.exec(QStringLiteral(
                     "SELECT testseries_id, send, central_server IS NULL AND central_digest IS NULL "
                     "FROM testseries")),
                 qPrintable(q.lastError().text()));
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toInt(), 8);
        QCOMPARE(q.value(1).toInt(), 1);
        QCOMPARE(q.value(2).toInt(), 1);
        // The upgrade runs without any question or error.
        QVERIFY(dlg.asked.isEmpty());
    }

    // A database file that is there but holds no table is made a new database only when the
    // person says so; floka-cli, with nobody to ask, refuses. Either way nothing is written
    // into it until then. A missing file is still made without a word.
    void emptyFileIsNotTakenForANewOne_data()
    {
        QTest::addColumn<QString>("file"); // zero: 0 bytes; tableless: a database without a table
        QTest::addColumn<bool>("ask");     // the window asks, floka-cli refuses
        QTest::addColumn<int>("answer");   // to the question, when asked
        QTest::addColumn<bool>("opens");
        // Each of the two file kinds gets three rows: asked and answered Yes, asked and answered
        // No, and refused without asking; only the Yes row opens.
        for (const char* file : {"zero", "tableless"}) {
            QTest::addRow("%s, asked, Yes", file) << file << true << int(Dialogs::AnsweredYes) << true;
            QTest::addRow("%s, asked, No", file) << file << true << int(Dialogs::AnsweredNo) << false;
            // The answer is only handed to the dialogs when ask is true, so -1 is never used.
            QTest::addRow("%s, refused", file) << file << false << -1 << false;
        }
    }
    void emptyFileIsNotTakenForANewOne()
    {
        QFETCH(QString, file);
        QFETCH(bool, ask);
        QFETCH(int, answer);
        QFETCH(bool, opens);
        TempDataDir dir;
        const QString path = dir.file(QStringLiteral("floka.db"));
        // Opening for writing and closing at once leaves a file of 0 bytes.
        if (file == QLatin1String("zero")) {
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
        } else {
            {
                QSqlDatabase db =
                    QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("fixture"));
                db.setDatabaseName(path);
                QVERIFY(db.open());
                QSqlQuery q(db);
                // Setting user_version writes a database header with no table, so this file has
                // bytes but holds nothing.
                QVERIFY(q.exec(QStringLiteral("PRAGMA user_version = 2")));
                q.finish();
                db.close();
            }
            QSqlDatabase::removeDatabase(QStringLiteral("fixture"));
            // The tableless file must differ from the zero-byte one, or both rows would test the
            // same thing.
            QVERIFY(QFileInfo(path).size() > 0);
        }
        // Taken before AppContext runs, to show below that a declined or refused file keeps every
        // byte.
        const QByteArray before = digest(path);
        // Sets AppContext's static handling of empty files for this row and puts Ask back when
        // leaving the scope, also when a failed check returns early, so later tests start from
        // Ask.
        struct Handling
        {
            explicit Handling(AppContext::EmptyFile h) { AppContext::setEmptyFileHandling(h); }
            ~Handling() { AppContext::setEmptyFileHandling(AppContext::EmptyFile::Ask); }
        } handling(ask ? AppContext::EmptyFile::Ask : AppContext::EmptyFile::Refuse);
        FakeDialogs dlg;
        // The next question the fake dialogs are asked returns this answer.
        if (ask) dlg.answer(answer);
        {
            // Inner scope: the AppContext is gone, and its file closed, before the bytes and the
            // stamp are checked.
            AppContext dm(dlg);
            QCOMPARE(dm.isOpen(), opens);
            // Every row shows exactly one dialog: the question when asking, an error when
            // refusing; both name the path and say the file is empty.
            QCOMPARE(dlg.asked.size(), 1);
            const FakeDialogs::Asked& said = dlg.asked.first();
            QVERIFY2(said.text.contains(path) && said.text.contains(QLatin1String("ist leer")),
                     qPrintable(said.text));
            if (ask) {
                // A question whose hasty Yes would hide a backup that was not restored.
                QCOMPARE(said.kind, QStringLiteral("message"));
                QVERIFY(said.safeDefault);
                QCOMPARE(said.buttons, Dialogs::Buttons(Dialogs::YesButton) | Dialogs::NoButton);
            } else {
                QCOMPARE(said.kind, QStringLiteral("error"));
            }
            if (opens) {
                // After a Yes the file is a current-version database that takes a series; a
                // positive id means it was stored.
                QCOMPARE(Schema::storedVersion(dm.connection()), Schema::CurrentVersion);
                QVERIFY(dm.insert_testseries(1, 1, dt("2024-03-05 10:00:00"), QStringLiteral("SN"), 1, 1, 0) >
                        0);
            } else {
                // When not opened, the reason is kept in openError and whyNothingCanBeStored gives
                // a non-empty text.
                QVERIFY2(dm.openError().contains(QLatin1String("ist leer")), qPrintable(dm.openError()));
                QVERIFY(!dm.whyNothingCanBeStored().isEmpty());
            }
        }
        if (!opens) {
            QCOMPARE(digest(path), before);
            // IntactStamp derives the stamp's path from the database path; no stamp may be left
            // beside a file that was not opened.
            QVERIFY(!QFile::exists(IntactStamp(path).stampPath()));
        }
    }

    // A new database appears whole: made under a name of its own and put in place in one step,
    // so that no other program ever meets it empty; nothing of the making is left beside it.
    void newFileAppearsWhole()
    {
        TempDataDir dir;
        FakeDialogs dlg;
        {
            AppContext dm(dlg);
            QVERIFY(dm.isOpen());
            QVERIFY(dm.whyNothingCanBeStored().isEmpty());
        }
        QVERIFY(dlg.asked.isEmpty());
        // After one session only the database and its intact stamp remain: no -wal, -shm, journal
        // or file under a temporary name.
        const QStringList left = QDir(dir.path()).entryList({QStringLiteral("floka.db*")}, QDir::Files);
        QCOMPARE(left, (QStringList{QStringLiteral("floka.db"), QStringLiteral("floka.db-intact")}));
        // A folder that is not there takes no new file: one message, and no folder made.
        dir.writeSettings(QStringLiteral("[DB]\npath=missing/floka.db\n"));
        FakeDialogs dlg2;
        // A relative path in the settings lies inside the data folder, so "missing" would be a
        // subfolder of it that must not be made.
        AppContext dm(dlg2);
        QVERIFY(!dm.isOpen());
        QCOMPARE(dlg2.errors().size(), 1);
        QVERIFY(!QDir(dir.file(QStringLiteral("missing"))).exists());
    }

    void sharedWithAnotherProgram()
    {
        // The window and a scheduled floka-cli run use the same file: a write-ahead log, and
        // a list that holds no read transaction open once it is shown.
        TempDataDir dir;
        FakeDialogs dlg;
        AppContext dm(dlg);
        QCOMPARE(dm.journalMode(), QStringLiteral("wal"));
        // One transaction for 400 series; the dates cycle over 50 days, so several series share a
        // date.
        dm.beginTransaction();
        for (int i = 0; i < 400; ++i)
            QVERIFY(dm.insert_testseries(i + 1, 1, dt("2024-03-01 08:00:00").addDays(i % 50),
                                         QStringLiteral("SN"), 1, 1, 0) > 0);
        dm.commit();
        // listAll reads every series into the model at once; the row count of 400 shows all were
        // read.
        MainGridModels grids(dm);
        grids.listAll();
        QCOMPARE(grids.series()->rowCount(), 400);

        {
            QSqlDatabase other =
                QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("other"));
            other.setDatabaseName(dm.databasePath());
            // A busy timeout of 0 makes this connection fail at once instead of waiting, so a lock
            // held by AppContext shows as an error here.
            other.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=0"));
            QVERIFY(other.open());
            QSqlQuery q(other);
            QVERIFY2(
                q.exec(QStringLiteral("INSERT INTO testseries (testseries_id, dev_sn) VALUES (401, 'SN')")),
                qPrintable(q.lastError().text()));
            // Folding the log back into the file needs every reader gone: a list that kept its
            // statement open would hold it up (busy = 1).
            QVERIFY(q.exec(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)")));
            // wal_checkpoint answers with one row: the busy flag, the frames in the log and the
            // frames folded back.
            QVERIFY(q.next());
            QCOMPARE(q.value(0).toInt(), 0);
            q.finish();
            other.close();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("other"));
        // The shown list is what was read; a rebuild shows the other program's series.
        QCOMPARE(grids.series()->rowCount(), 400);
        // Rebuilding the list reads the file again and now finds the 401st series.
        grids.listAll();
        QCOMPARE(grids.series()->rowCount(), 401);
    }

    // A folder where the file should be, and 4096 bytes of 'x' that are not SQLite.
    void unopenableDatabase_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("folder") << "folder";
        QTest::newRow("not sqlite") << "garbage";
    }
    void unopenableDatabase()
    {
        QFETCH(QString, kind);
        TempDataDir dir;
        const QString path = dir.file(QStringLiteral("bad.db"));
        if (kind == QLatin1String("folder")) {
            QDir().mkpath(path);
        } else {
            QFile f(path);
            f.open(QIODevice::WriteOnly);
            f.write(QByteArray(4096, 'x'));
        }
        // The settings point the database at the bad path, given absolute.
        dir.writeSettings(QStringLiteral("[DB]\npath=") + path + QLatin1Char('\n'));
        FakeDialogs dlg;
        AppContext dm(dlg);
        QVERIFY(!dm.isOpen());
        // Exactly one error is shown for the failed opening.
        QCOMPARE(dlg.errors().size(), 1);
        QVERIFY(!dm.openError().isEmpty());
        // Every later query fails with its own error instead of crashing.
        MainGridModels grids(dm);
        // On an unopened database, listing and the serial lookup throw DbError, while
        // insert_testseries returns 0 and shows a second error instead of throwing.
        QVERIFY_THROWS_EXCEPTION(DbError, grids.listAll());
        QVERIFY_THROWS_EXCEPTION(DbError, dm.get_UNIXT(QStringLiteral("1234-5678")));
        QCOMPARE(dm.insert_testseries(1, 1, dt("2024-03-05 10:00:00"), QStringLiteral("x"), 1, 1, 0), 0);
        QCOMPARE(dlg.errors().size(), 2);
    }

    // Databases a farm PC may hold: each gives its message (or none) and none is changed for the
    // worse by opening it and running the start-up repair.
    void foreignDatabases_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<bool>("opens");
        QTest::addColumn<bool>("readOnly");
        QTest::addColumn<QString>("message"); // a part of the one message; empty: no message
        QTest::addColumn<bool>("unchanged");  // the file's bytes after opening and the repair
        // A newer version opens read-only, with the unknown version number in its message, and
        // keeps its bytes.
        QTest::newRow("newer version")
            << "newer" << true << true << QStringLiteral("Version %1").arg(Schema::CurrentVersion + 1)
            << true;
        QTest::newRow("not a database") << "garbage" << false << false << "file is not a database" << true;
        // Pages of the weighings overwritten: neither read (the counts would be wrong) nor written.
        QTest::newRow("damaged pages") << "damaged" << false << false << "beschädigt" << true;
        // The folder row does not compare bytes.
        QTest::newRow("folder") << "folder" << false << false << "is a folder" << false;
        // A file that is there was meant to hold data: asked, and left alone on No (the default).
        QTest::newRow("empty file") << "empty" << false << false << "ist leer" << true;
        // The current version opens writable and shows nothing; its bytes are not compared.
        QTest::newRow("current version") << "current" << true << false << "" << false;
    }
    void foreignDatabases()
    {
        QFETCH(QString, kind);
        QFETCH(bool, opens);
        QFETCH(bool, readOnly);
        QFETCH(QString, message);
        QFETCH(bool, unchanged);
        TempDataDir dir;
        const QString path = dir.file(QStringLiteral("their.db"));
        if (kind == QLatin1String("folder")) {
            QVERIFY(QDir().mkpath(path));
        } else if (kind == QLatin1String("garbage") || kind == QLatin1String("empty")) {
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            if (kind == QLatin1String("garbage")) f.write(QByteArray(4096, 'x'));
        } else {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("fixture"));
            db.setDatabaseName(path);
            QVERIFY(db.open());
            // Schema::create gives the current tables; series 5 of scale 1234-5678 is the row
            // TestseriesExists must find below.
            Schema::create(db);
            QSqlQuery q(db);
            QVERIFY(q.exec(
                QStringLiteral("INSERT INTO testseries (testseries_id, dev_sn) VALUES (5, '1234-5678')")));
            if (kind == QLatin1String("newer")) {
                QVERIFY(q.exec(QStringLiteral("CREATE TABLE later_things (x INTEGER)")));
                // An extra table and a version one above CurrentVersion make a database from a
                // later program.
                Schema::setStoredVersion(db, Schema::CurrentVersion + 1);
            }
            // 20000 weighings make the file many pages long, so the middle pages hold measurement
            // rows.
            if (kind == QLatin1String("damaged"))
                QVERIFY(q.exec(QStringLiteral(
                    "WITH RECURSIVE s(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM s WHERE i < 20000) "
                    "INSERT INTO measurements (testseries_id, value, mt, number, gender1) "
                    "SELECT 1, 1000 + i % 700, 1, i, 1 FROM s")));
            q.finish();
            db.close();
            // The handle is dropped before removeDatabase, so the connection is no longer in use
            // when it is removed.
            db = QSqlDatabase();
            QSqlDatabase::removeDatabase(QStringLiteral("fixture"));
            if (kind == QLatin1String("damaged")) {
                // Two pages in the middle of the file, where the weighings are, get garbage headers.
                QFile f(path);
                QVERIFY(f.open(QIODevice::ReadWrite));
                // With 4096-byte pages, middle is the page index at half the file: a file of 100
                // pages gets pages 50 and 51 damaged.
                const qint64 page = 4096, middle = f.size() / page / 2;
                for (qint64 p : {middle, middle + 1}) {
                    QVERIFY(f.seek(p * page));
                    // 64 bytes of 0xa5 replace the start of each of the two pages.
                    QCOMPARE(f.write(QByteArray(64, '\xa5')), 64);
                }
            }
        }
        // The same as digest: an empty array when the path cannot be opened as a file.
        auto bytes = [&path] {
            QFile f(path);
            return f.open(QIODevice::ReadOnly)
                       ? QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256)
                       : QByteArray();
        };
        // Taken before the settings are written, so only what the opening and the repair do can
        // change the bytes.
        const QByteArray before = bytes();
        dir.writeSettings(QStringLiteral("[DB]\npath=") + path + QLatin1Char('\n'));
        FakeDialogs dlg;
        {
            AppContext dm(dlg);
            // isDamaged is true only in the damaged-pages row.
            QCOMPARE(dm.isOpen(), opens);
            QCOMPARE(dm.isReadOnly(), readOnly);
            QCOMPARE(dm.isDamaged(), kind == QLatin1String("damaged"));
            if (message.isEmpty()) {
                QVERIFY(dlg.asked.isEmpty());
            } else {
                QCOMPARE(dlg.asked.size(), 1);
                QVERIFY2(dlg.asked.first().text.contains(path), qPrintable(dlg.asked.first().text));
                QVERIFY2(dlg.asked.first().text.contains(message), qPrintable(dlg.asked.first().text));
            }
            if (opens) {
                // A newer file opened read-only keeps its own version; a current file stays at
                // CurrentVersion.
                QCOMPARE(Schema::storedVersion(dm.connection()),
                         readOnly ? Schema::CurrentVersion + 1 : Schema::CurrentVersion);
                // Reading works on every database that opened.
                QCOMPARE(dm.TestseriesExists(5, QStringLiteral("1234-5678")), kind != QLatin1String("empty"));
            }
            if (readOnly) {
                // On a read-only database an insert returns 0 and SendCheck throws DbError;
                // neither may change the file.
                QCOMPARE(dm.insert_testseries(6, 1, dt("2024-03-05 10:00:00"), QStringLiteral("x"), 1, 1, 0),
                         0);
                QVERIFY_THROWS_EXCEPTION(DbError, dm.SendCheck(1));
            }
        }
        // Compared only after the AppContext is gone, so anything written while closing is caught
        // too.
        if (unchanged) QCOMPARE(bytes(), before);
    }

    // Opening reads every page only when the file may have changed since this program last
    // found it intact; damage is found and said whichever way it came.
    void openingChecksPagesWhenNeeded_data()
    {
        QTest::addColumn<QString>("between"); // what happens between the first session and the next
        QTest::addColumn<bool>("fullCheck");  // the next opening reads every page
        QTest::addColumn<bool>("damaged");    // ... and finds the file damaged
        // Only nothing and ownCheckpoints expect the stamp to still vouch for the file, so the
        // next opening skips the full check.
        QTest::newRow("nothing") << "nothing" << false << false;
        QTest::newRow("written by another program") << "other" << true << false;
        QTest::newRow("pages overwritten, times set back") << "timesBack" << true << true;
        QTest::newRow("stamp older than its limit") << "old" << true << false;
        QTest::newRow("log left by a program still writing") << "wal" << true << false;
        QTest::newRow("damage met by a scan") << "scan" << true << true;
        QTest::newRow("damage met by a query") << "query" << true << true;
        QTest::newRow("damaged while open, nothing read") << "openDamage" << true << true;
        QTest::newRow("damaged while open, times set back") << "openDamageTimesBack" << true << true;
        QTest::newRow("damaged while open, then written") << "openDamageWritten" << true << true;
        QTest::newRow("own writes past checkpoints") << "ownCheckpoints" << false << false;
    }
    void openingChecksPagesWhenNeeded()
    {
        QFETCH(QString, between);
        QFETCH(bool, fullCheck);
        QFETCH(bool, damaged);
        TempDataDir dir;
        // FakeClock fixes the time the program reads, so the old row can move the stamp's age
        // forward without waiting.
        FakeClock clock(dt("2025-06-02 08:00:00"));
        const QString path = dir.file(QStringLiteral("floka.db"));
        {
            FakeDialogs dlg;
            AppContext dm(dlg);
            // The first opening of a new file reads every page.
            QVERIFY(dm.fullCheckRan());
            QVERIFY(dm.insert_testseries(1, 1, dt("2025-06-01 06:00:00"), QStringLiteral("SN"), 1, 1, 0) > 0);
            QSqlQuery q(dm.connection());
            // 20000 weighings give the file many pages for the damage below to hit.
            QVERIFY(q.exec(QStringLiteral(
                "WITH RECURSIVE s(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM s WHERE i < 20000) "
                "INSERT INTO measurements (testseries_id, value, mt, number, gender1) "
                "SELECT 1, 1000 + i % 700, 1, i, 1 FROM s")));
        }
        // Closing a session that found the file whole leaves the intact stamp beside it.
        QVERIFY(QFile::exists(IntactStamp(path).stampPath()));
        {
            // A second session that changes nothing still finds the file as it was left.
            FakeDialogs dlg;
            AppContext dm(dlg);
            // The second opening trusts the stamp and skips the full check.
            QVERIFY(!dm.fullCheckRan());
            QVERIFY(dlg.asked.isEmpty());
        }
        std::unique_ptr<QSqlDatabase> holder; // keeps a log open beside the file
        if (between == QLatin1String("other") || between == QLatin1String("wal")) {
            // A second connection writes a series. In the other row it is closed at once, so the
            // file was changed by another program. In the wal row it stays open until the end, so
            // its log still lies beside the file at the next opening.
            holder = std::make_unique<QSqlDatabase>(
                QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("other")));
            holder->setDatabaseName(path);
            QVERIFY(holder->open());
            QSqlQuery q(*holder);
            QVERIFY(
                q.exec(QStringLiteral("INSERT INTO testseries (testseries_id, dev_sn) VALUES (2, 'SN')")));
            if (between == QLatin1String("other")) {
                q.finish();
                holder->close();
                holder.reset();
                QSqlDatabase::removeDatabase(QStringLiteral("other"));
            }
        } else if (between == QLatin1String("timesBack")) {
            struct stat before
            {
            };
            // The file's access and change times are saved before the damage and put back with
            // utimensat after it. The times then show nothing, yet the next opening must still
            // read every page and find the damage.
            QCOMPARE(::stat(QFile::encodeName(path).constData(), &before), 0);
            QVERIFY(damageDatabasePages(path));
            const timespec times[2] = {before.st_atim, before.st_mtim};
            QCOMPARE(::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0), 0);
        } else if (between == QLatin1String("old")) {
            // Moves the clock a minute past IntactStamp::MaxAgeSeconds, so the stamp is too old to
            // be trusted.
            clock.t = clock.t.addSecs(IntactStamp::MaxAgeSeconds + 60);
        } else if (between.startsWith(QLatin1String("openDamage")) ||
                   between == QLatin1String("ownCheckpoints")) {
            // Another program overwrites pages while a session that trusted the file has it open
            // and meets none of them; the session must not vouch for the file when it closes.
            FakeDialogs dlg;
            AppContext dm(dlg);
            // This session trusts the stamp, so it does not read the pages that are about to be
            // damaged.
            QVERIFY(!dm.fullCheckRan());
            struct stat before
            {
            };
            QCOMPARE(::stat(QFile::encodeName(path).constData(), &before), 0);
            // ownCheckpoints damages nothing; it only tests that the session's own writes do not
            // cost the stamp.
            if (between != QLatin1String("ownCheckpoints")) QVERIFY(damageDatabasePages(path));
            if (between == QLatin1String("openDamageTimesBack")) {
                const timespec times[2] = {before.st_atim, before.st_mtim};
                QCOMPARE(::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0), 0);
            }
            QSqlQuery q(dm.connection());
            // Even after this session writes into the damaged file, the next opening must read
            // every page and find the damage.
            if (between == QLatin1String("openDamageWritten"))
                QVERIFY(q.exec(
                    QStringLiteral("INSERT INTO testseries (testseries_id, dev_sn) VALUES (2, 'SN')")));
            if (between == QLatin1String("ownCheckpoints")) {
                // Enough rows for the log to be folded into the file while the session is open.
                QVERIFY(q.exec(QStringLiteral(
                    "WITH RECURSIVE s(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM s WHERE i < 20000) "
                    "INSERT INTO testseries (testseries_id, dev_sn, comment) "
                    "SELECT 100 + i, 'SN', printf('%.300c', 'x') FROM s")));
                // printf('%.300c', 'x') gives a comment of 300 x, so 20000 rows grow the file past
                // 6,000,000 bytes, which this check confirms.
                QVERIFY(QFileInfo(path).size() > 20000 * 300);
            }
        } else if (between == QLatin1String("scan") || between == QLatin1String("query")) {
            // The file is damaged while a session that trusted it is open; the statement that
            // meets the damage keeps that session from vouching for the file when it closes.
            FakeDialogs dlg;
            AppContext dm(dlg);
            QVERIFY(!dm.fullCheckRan());
            QVERIFY(damageDatabasePages(path));
            const QString sql = QStringLiteral("SELECT sum(value) FROM measurements");
            if (between == QLatin1String("scan")) {
                // RowScan::next and execOrThrow throw DbError on the damaged pages instead of
                // returning a wrong sum.
                RowScan scan(dm.connection(), sql);
                QVERIFY_THROWS_EXCEPTION(DbError, scan.next());
            } else {
                QSqlQuery q(dm.connection());
                q.prepare(sql);
                QVERIFY_THROWS_EXCEPTION(DbError, execOrThrow(q));
            }
        }
        {
            FakeDialogs dlg;
            // The next opening: full check and damage as the row says; a damaged file is not
            // opened and gives one message calling it damaged.
            AppContext dm(dlg);
            QCOMPARE(dm.fullCheckRan(), fullCheck);
            QCOMPARE(dm.isDamaged(), damaged);
            QCOMPARE(dm.isOpen(), !damaged);
            QCOMPARE(dlg.asked.size(), damaged ? 1 : 0);
            if (damaged)
                QVERIFY2(dlg.asked.first().text.contains(QStringLiteral("beschädigt")),
                         qPrintable(dlg.asked.first().text));
        }
        // The wal row's connection is closed only here, after the opening that met its log.
        if (holder) {
            holder->close();
            holder.reset();
            QSqlDatabase::removeDatabase(QStringLiteral("other"));
        }
    }

    // A page damaged under an open connection: the rows stop early, and the reader says why
    // instead of passing the rows read so far for all of them.
    void damagedPageEndsTheRowsWithAnError()
    {
        TempDataDir dir;
        const QString path = dir.file(QStringLiteral("floka.db"));
        {
            FakeDialogs dlg;
            AppContext dm(dlg);
            QSqlQuery q(dm.connection());
            QVERIFY(q.exec(QStringLiteral(
                "WITH RECURSIVE s(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM s WHERE i < 20000) "
                "INSERT INTO measurements (testseries_id, value, mt, number, gender1) "
                "SELECT 1, 1000 + i % 700, 1, i, 1 FROM s")));
        }
        // The session above has closed the file before its pages are damaged.
        QVERIFY(damageDatabasePages(path));
        int rows = 0;
        {
            // A plain connection without AppContext, so only QueryRows decides how the damage is
            // reported.
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("damaged"));
            db.setDatabaseName(path);
            QVERIFY(db.open());
            QSqlQuery q(db);
            QVERIFY(q.exec(QStringLiteral("SELECT value FROM measurements ORDER BY _id")));
            // QueryRows::next must throw DbError at the damaged page instead of returning false as
            // it does at the true end of the rows.
            QVERIFY_THROWS_EXCEPTION(DbError, [&] {
                while (QueryRows::next(q))
                    ++rows;
            }());
        }
        QSqlDatabase::removeDatabase(QStringLiteral("damaged"));
        // Fewer than all 20000 rows came out before the error; the count is printed when the check
        // fails.
        QVERIFY2(rows < 20000, qPrintable(QString::number(rows)));
    }

    void relativeDbPathIsInTheDataFolder()
    {
        TempDataDir dir;
        // Spelled [db] and PATH, the setting still gives the path, and the relative sub.db is made
        // in the data folder.
        dir.writeSettings(QStringLiteral("[db]\nPATH=sub.db\n"));
        FakeDialogs dlg;
        AppContext dm(dlg);
        QVERIFY(dm.isOpen());
        QVERIFY(QFile::exists(dir.file(QStringLiteral("sub.db"))));
    }

    void lastSeriesOfAScale()
    {
        TempDataDir dir;
        FakeDialogs dlg;
        FakeClock clock(dt("2024-03-05 12:00:00"));
        AppContext dm(dlg);
        const QString sn = QStringLiteral("1234-5678");
        // The highest testseries_id is the last series, whatever its date or _id.
        QVERIFY(dm.insert_testseries(7, 1, dt("2024-03-01 08:00:00"), sn, 1709280000, 1, 0) > 0);
        QVERIFY(dm.insert_testseries(9, 1, dt("2024-02-01 08:00:00"), sn, 1706774400, 1, 0) > 0);
        QVERIFY(dm.insert_testseries(8, 1, dt("2024-03-04 08:00:00"), sn, 1709539200, 1, 0) > 0);
        // Another scale, with UTC 0 and time zone -3.
        QVERIFY(dm.insert_testseries(50, 1, dt("2024-03-04 09:00:00"), QStringLiteral("9999-0000"), 0, -3,
                                     0) > 0);

        // The UTC value of series 9, the highest testseries_id of sn, although its date is the
        // earliest and it is not the latest insert.
        QCOMPARE(dm.get_UNIXT(sn), qint64(1706774400));
        QVERIFY(!dm.isNewScale());
        // get_datum picks the same series and gives its date.
        QCOMPARE(dm.get_datum(sn), dt("2024-02-01 08:00:00"));
        QVERIFY(!dm.isNewScale());

        // An unknown serial gives 1 and marks a new scale.
        QCOMPARE(dm.get_UNIXT(QStringLiteral("0000-0000")), qint64(1));
        QVERIFY(dm.isNewScale());
        const QDateTime far = dm.get_datum(QStringLiteral("0000-0000"));
        QVERIFY(dm.isNewScale());
        // For an unknown scale the date is 80000 days before the fake clock's time.
        QCOMPARE(far, clock.t.addDays(-80000));

        // A known scale whose last series has no UTC value.
        QCOMPARE(dm.get_UNIXT(QStringLiteral("9999-0000")), qint64(0));
        // A known scale whose last series has UTC 0 gives 0 and is not a new scale.
        QVERIFY(!dm.isNewScale());

        // TestseriesExists matches testseries_id and serial together: id 9 of another scale and id
        // 10 of sn are not found.
        QVERIFY(dm.TestseriesExists(9, sn));
        QVERIFY(!dm.TestseriesExists(9, QStringLiteral("9999-0000")));
        QVERIFY(!dm.TestseriesExists(10, sn));

        // The negative time zone survives as a signed value.
        QSqlQuery q(dm.connection());
        q.exec(QStringLiteral("SELECT timezone, date FROM testseries WHERE testseries_id = 50"));
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toInt(), -3);
        // The date is stored as text in the yyyy-MM-dd HH:mm:ss form.
        QCOMPARE(q.value(1).toString(), QStringLiteral("2024-03-04 09:00:00"));
    }

    void weighingListShowsPerBirdWeights()
    {
        TempDataDir dir;
        FakeDialogs dlg;
        AppContext dm(dlg);
        const int id =
            dm.insert_testseries(1, 3, dt("2024-03-05 10:00:00"), QStringLiteral("1234-5678"), 1, 1, 0);
        const int other =
            dm.insert_testseries(2, 3, dt("2024-03-05 11:00:00"), QStringLiteral("1234-5678"), 2, 1, 0);
        QVERIFY(id > 0 && other > 0);
        struct W
        {
            int value, gender, mt;
        };
        // Value, gender code and mt of each weighing; the code 9 row tests a code outside the
        // known genders.
        const QList<W> ws{{1000, 1, 1}, {2500, 2, 2}, {3001, 3, 3}, {1200, 9, 1}};
        int n = 0;
        for (const W& w : ws) {
            QVERIFY(dm.insert_measure(id, w.value, genderOfCode(w.gender), n + 1, w.mt,
                                      dt("2024-03-05 10:00:00").addSecs(n)));
            ++n;
        }
        // A weighing of the other series must not show in the list loaded for id.
        QVERIFY(dm.insert_measure(other, 5000, Gender::Female, 1, 1, dt("2024-03-05 11:00:00")));

        StoredWeighingsModel weighings(dm.connection());
        // load takes the WHERE clause and a factor for the shown weight; 1.0 leaves grams.
        weighings.load(QStringLiteral("where m.testseries_id in (%1)").arg(id), 1.0);
        QCOMPARE(weighings.rowCount(), 4);
        QStringList letters;
        QList<double> values;
        for (int r = 0; r < 4; ++r) {
            // Column 2 holds the per-bird weight, column 4 the gender letter.
            values << weighings.index(r, 2).data().toDouble();
            letters << weighings.index(r, 4).data().toString();
        }
        // value/mt in integer arithmetic, as stored weights are whole grams.
        QCOMPARE(values, (QList<double>{1000, 1250, 1000, 1200}));
        // For example, 3001 / 3 gives 1000 and not 1000.33, and 2500 / 2 gives 1250; codes 3 and 9
        // both show x.
        QCOMPARE(letters, (QStringList{"f", "m", "x", "x"}));

        // The factor 0.00220462 turns grams into pounds; only the male weighing, 1250 g per bird,
        // is left.
        weighings.load(QStringLiteral("where m.testseries_id in (%1) and m.gender1= 2").arg(id), 0.00220462);
        QCOMPARE(weighings.rowCount(), 1);
        QVERIFY(qAbs(weighings.index(0, 2).data().toDouble() - 1250 * 0.00220462) < 1e-9);
    }

    void failingInsertShowsTheErrorAndReturnsZero()
    {
        TempDataDir dir;
        FakeDialogs dlg;
        AppContext dm(dlg);
        QSqlQuery q(dm.connection());
        // A trigger makes every insert into testseries fail with a known message.
        QVERIFY(q.exec(QStringLiteral("CREATE TRIGGER nope BEFORE INSERT ON testseries BEGIN SELECT "
                                      "RAISE(ABORT, 'disk says no'); END")));
        // The failed insert returns 0, shows one error carrying SQLite's message, and leaves the
        // table empty.
        QCOMPARE(dm.insert_testseries(1, 1, dt("2024-03-05 10:00:00"), QStringLiteral("x"), 1, 1, 0), 0);
        QCOMPARE(dlg.errors().size(), 1);
        QVERIFY(dlg.errors().first().contains(QStringLiteral("disk says no")));
        q.exec(QStringLiteral("SELECT count(*) FROM testseries"));
        q.next();
        QCOMPARE(q.value(0).toInt(), 0);
    }

    // A weighing is stored with every value as given and its time in the stored form, whatever
    // the year; one the database refuses is reported and ends nothing else; a rolled-back
    // series leaves no row.
    void storedWeighingRows_data()
    {
        QTest::addColumn<QDateTime>("stamp");
        QTest::addColumn<QVariant>("text");
        QTest::newRow("ordinary") << dt("2024-03-05 07:08:09")
                                  << QVariant(QStringLiteral("2024-03-05 07:08:09"));
        QTest::newRow("end of year") << dt("1999-12-31 23:59:59")
                                     << QVariant(QStringLiteral("1999-12-31 23:59:59"));
        QTest::newRow("midnight") << dt("2030-01-01 00:00:00")
                                  << QVariant(QStringLiteral("2030-01-01 00:00:00"));
        // Years below 1000 and above 9999 must read back as the same text toString gives for them.
        const QDateTime early(QDate(999, 2, 3), QTime(4, 5, 6));
        QTest::newRow("three-digit year")
            << early << QVariant(early.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
        const QDateTime late(QDate(12345, 6, 7), QTime(8, 9, 10));
        QTest::newRow("five-digit year")
            << late << QVariant(late.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
        // An invalid time is stored as NULL.
        QTest::newRow("no time") << QDateTime() << QVariant();
    }
    void storedWeighingRows()
    {
        QFETCH(QDateTime, stamp);
        QFETCH(QVariant, text);
        TempDataDir dir;
        FakeDialogs dlg;
        AppContext dm(dlg);
        const int id =
            dm.insert_testseries(1, 3, dt("2024-03-05 10:00:00"), QStringLiteral("1234-5678"), 1, 1, 0);
        QVERIFY(id > 0);
        // Edge values: the largest 32-bit int as the weight and 65535 as the number.
        QVERIFY(dm.insert_measure(id, 2147483647, Gender::Male, 65535, 7, stamp));
        QSqlQuery q(dm.connection());
        QVERIFY(q.exec(
            QStringLiteral("SELECT testseries_id, value, gender1, number, mt, timestamp FROM measurements")));
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toInt(), id);
        QCOMPARE(q.value(1).toLongLong(), 2147483647LL);
        // Gender::Male is stored as code 2.
        QCOMPARE(q.value(2).toInt(), 2);
        QCOMPARE(q.value(3).toInt(), 65535);
        QCOMPARE(q.value(4).toInt(), 7);
        QCOMPARE(q.value(5).isNull(), text.isNull());
        if (!text.isNull()) QCOMPARE(q.value(5).toString(), text.toString());
        QVERIFY(!q.next());
        q.finish();

        // From here on a trigger refuses a negative value.
        QVERIFY(q.exec(QStringLiteral("CREATE TRIGGER nope BEFORE INSERT ON measurements WHEN NEW.value < 0 "
                                      "BEGIN SELECT RAISE(ABORT, 'no negative weights'); END")));
        dm.beginTransaction();
        QVERIFY(dm.insert_measure(id, 1500, Gender::Female, 2, 1, stamp));
        // The refused weighing returns false and shows one error; the next insert in the same
        // transaction still succeeds.
        QVERIFY(!dm.insert_measure(id, -1, Gender::Female, 3, 1, stamp));
        QCOMPARE(dlg.errors().size(), 1);
        QVERIFY(dlg.errors().first().contains(QStringLiteral("no negative weights")));
        QVERIFY(dm.insert_measure(id, 1600, Gender::Female, 4, 1, stamp));
        // The rollback drops both weighings stored in this transaction, so only the first one is
        // left.
        dm.rollback();
        QVERIFY(q.exec(QStringLiteral("SELECT count(*) FROM measurements")));
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toInt(), 1);
    }

    void seriesListAndFlags()
    {
        TempDataDir dir;
        FakeDialogs dlg;
        AppContext dm(dlg);
        QSqlQuery q(dm.connection());
        // Flock 4 gets a name, so the list can show it for series b.
        QVERIFY(
            q.exec(QStringLiteral("INSERT INTO flocks (_id, number, description) VALUES (4, 3, 'Herde A')")));
        const int a = dm.insert_testseries(1, 3, dt("2024-03-01 10:00:00"), QStringLiteral("S1"), 1, 1, 0);
        const int b = dm.insert_testseries(2, 3, dt("2024-03-05 10:00:00"), QStringLiteral("S1"), 2, 1, 0);
        QVERIFY(q.exec(QStringLiteral("UPDATE testseries SET flocks_id = 4 WHERE _id = %1").arg(b)));
        MainGridModels grids(dm);
        grids.listAll();
        QCOMPARE(grids.series()->rowCount(), 2);
        // Newest first, with the date alone and the flock's name.
        QCOMPARE(grids.series()->index(0, 0).data().toInt(), b);
        QCOMPARE(grids.series()->index(0, 1).data().toString(), QStringLiteral("2024-03-05"));
        QCOMPARE(grids.series()->index(0, 2).data().toString(), QStringLiteral("Herde A"));
        // A series without a flock shows a null name.
        QVERIFY(grids.series()->index(1, 2).data().isNull());

        // SendCheck sets send to 1 for series a only; UpdateCheckOut stores the flock's check-out
        // date as yyyy-MM-dd.
        dm.SendCheck(a);
        dm.UpdateCheckOut(4, QDate(2024, 4, 1));
        q.exec(QStringLiteral("SELECT send FROM testseries ORDER BY _id"));
        q.next();
        QCOMPARE(q.value(0).toInt(), 1);
        q.next();
        QCOMPARE(q.value(0).toInt(), 0);
        q.exec(QStringLiteral("SELECT check_out FROM flocks"));
        q.next();
        QCOMPARE(q.value(0).toString(), QStringLiteral("2024-04-01"));
    }
};

// Runs the tests with a QCoreApplication, without a GUI.
QTEST_GUILESS_MAIN(TestDataModule)
#include "tst_database.moc"
