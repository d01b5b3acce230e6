// floka-cli against a PostgreSQL server of the test's own, as an integrator schedules it on
// each farm PC: "central init", "upload --destination own", "central stats", and two pushes of
// one folder at the same moment.

#include "centralfixture.h"
#include "core/db/gender.h"
#include "core/analysis/evaluation.h"
#include "core/central/centralschema.h"
#include "core/central/pgconnection.h"
#include "support/cliprocess.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

namespace {

// A run as these tests see it: its output and error together.
struct Run : CliRun
{
    // Output and error joined, so one check for the password covers both streams at once.
    QString all() const { return out + err; }
};

// Every run of the program shares these options: the environment environmentWithoutPg() gives, and
// a time-out of 240000 ms, four minutes, which leaves room for the up to 120 s that
// twoProcessesAtOnce lets its pushes wait on a lock before they finish.
CliOptions centralOptions()
{
    CliOptions o;
    o.environment = environmentWithoutPg();
    o.timeoutMs = 240000;
    return o;
}

// The folder goes first as --data-dir, so each process reads the settings.ini and database of its
// own farm folder. The support function is called as ::startCli because this function of the same
// name hides it inside the namespace.
void startCli(QProcess& p, const QString& dataDir, const QStringList& args)
{
    ::startCli(p, QStringList{QStringLiteral("--data-dir"), dataDir} + args, centralOptions());
}

// Waits with the same options the start used and wraps the plain CliRun in Run, so all() is at
// hand for the checks.
Run finish(QProcess& p)
{
    return Run{finishCli(p, centralOptions())};
}

// Start and wait in one step, for runs that need not overlap with any other.
Run cli(const QString& dataDir, const QStringList& args)
{
    QProcess p;
    startCli(p, dataDir, args);
    return finish(p);
}

// Failure text for QVERIFY2: the exit code, then standard output and standard error under their
// own headers, so a failed check shows everything the program said.
QString report(const Run& r)
{
    return QStringLiteral("exit %1\n--- out\n%2--- err\n%3").arg(r.exitCode).arg(r.out, r.err);
}

} // namespace

// All tests share one server started once in initTestCase; each asks it for a fresh database, so
// no test sees another test's series.
class TestCentralCli : public QObject
{
    Q_OBJECT
    CentralServer m_server;

    // A farm folder as an installation has it: settings.ini pointing at the server, and a
    // database filled by "floka-cli generate".
    QString farmFolder(QTemporaryDir& dir, const QString& database, const QString& site, int house, int days,
                       const QString& mode = QStringLiteral("0"))
    {
        // The password file holds the farm role's real password; refused() later writes a wrong
        // one to the same path.
        const QString passfile = dir.filePath(QStringLiteral("pgpass"));
        PrivatePg::writePassfile(passfile, FarmRole, FarmPassword);
        QFile f(dir.filePath(QStringLiteral("settings.ini")));
        // An empty path is the failure signal every caller checks with isEmpty().
        if (!f.open(QIODevice::WriteOnly)) return {};
        // host is the server's socket directory, so libpq connects over the Unix socket rather
        // than TCP; mode lands in [Cloud] as the upload mode the CLI starts with, "0" unless a
        // test passes "2".
        f.write(
            QStringLiteral("[General]\nlang=de\n[Cloud]\nmode=%1\n[Central]\nhost=%2\nport=%3\ndatabase=%4\n"
                           "user=%5\npassfile=%6\nsite=%7\n")
                .arg(mode, m_server.pg.socketDir())
                .arg(m_server.pg.port())
                .arg(database, FarmRole, passfile, site)
                .toUtf8());
        f.close();
        // With --per-day 400 and a fixed seed, `days` series of 400 weighings each are made in the
        // given house; four days give the 4 series and 1600 weighings that initPushAndStats counts
        // on.
        const Run g =
            cli(dir.path(), {QStringLiteral("generate"), QStringLiteral("gaustest"), QStringLiteral("--days"),
                             QString::number(days), QStringLiteral("--per-day"), QStringLiteral("400"),
                             QStringLiteral("--house"), QString::number(house), QStringLiteral("--sn"),
                             QStringLiteral("2313-0124"), QStringLiteral("--mean"), QStringLiteral("1450"),
                             QStringLiteral("--kind"), QStringLiteral("M"), QStringLiteral("--seed"),
                             QStringLiteral("7")});
        // The folder counts as made only if generate exited with 0.
        return g.exitCode == 0 ? dir.path() : QString();
    }

    // The series of a farm folder not marked as held by a central server.
    static int unmarked(const QString& folder)
    {
        // A connection of its own name keeps away from any default connection in the process.
        const QString name = QStringLiteral("peek");
        // -1 stays when the file does not open or the query fails, so a comparison with a real
        // count fails instead of passing by chance.
        int n = -1;
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
            db.setDatabaseName(folder + QStringLiteral("/floka.db"));
            if (db.open()) {
                QSqlQuery q(db);
                if (q.exec(QStringLiteral("SELECT count(*) FROM testseries WHERE central_server IS NULL")) &&
                    q.next())
                    n = q.value(0).toInt();
            }
        }
        // Only after the inner block has destroyed db can the named connection be removed without
        // Qt warning that it is still in use.
        QSqlDatabase::removeDatabase(name);
        return n;
    }

private Q_SLOTS:
    void initTestCase()
    {
        QString why;
        bool skip = false;
        // When the server cannot be set up, start() says in skip whether to skip or fail, and
        // gives the reason in why.
        if (!m_server.start(false, why, skip)) {
            if (skip) QSKIP(qPrintable(why));
            QFAIL(qPrintable(why));
        }
    }

    void initPushAndStats()
    {
        const QString db = m_server.freshDatabase();
        QTemporaryDir dir;
        const QString farm = farmFolder(dir, db, QStringLiteral("Nordhof"), 3, 4);
        QVERIFY(!farm.isEmpty());

        // The first init creates the tables and reports the site from settings.ini; the second
        // must find them at the current version and leave them as they are.
        Run r = cli(farm, {QStringLiteral("central"), QStringLiteral("init")});
        QVERIFY2(r.exitCode == 0 && r.out.contains(QStringLiteral("Tabellen: angelegt (Version %1)")
                                                       .arg(CentralSchema::CurrentVersion)),
                 qPrintable(report(r)));
        QVERIFY2(r.out.contains(QLatin1String("Standort dieses PCs: Nordhof")), qPrintable(report(r)));
        r = cli(farm, {QStringLiteral("central"), QStringLiteral("init")});
        QVERIFY2(r.exitCode == 0 &&
                     r.out.contains(
                         QStringLiteral("Tabellen: aktuell (Version %1)").arg(CentralSchema::CurrentVersion)),
                 qPrintable(report(r)));

        // Without --yes the upload refuses with exit code 3, names the option on standard error,
        // and sends nothing: all 4 series stay unmarked.
        r = cli(farm, {QStringLiteral("upload"), QStringLiteral("--destination"), QStringLiteral("own")});
        QVERIFY2(r.exitCode == 3 && r.err.contains(QLatin1String("--yes")), qPrintable(report(r)));
        QCOMPARE(unmarked(farm), 4);

        // With --yes: 4 series of 400 weighings, 1600 announced, a progress line for the fourth of
        // four, and none found on the server or left unsent.
        r = cli(farm, {QStringLiteral("upload"), QStringLiteral("--yes"), QStringLiteral("--destination"),
                       QStringLiteral("own")});
        QVERIFY2(r.exitCode == 0, qPrintable(report(r)));
        QVERIFY2(r.out.contains(QStringLiteral("Zu senden: 4 Messreihen mit 1600 Wägungen")),
                 qPrintable(report(r)));
        QVERIFY2(r.out.contains(QLatin1String("Messreihe 4 von 4 (2313-0124 Nr. ")), qPrintable(report(r)));
        QVERIFY2(r.out.contains(QStringLiteral("Übertragen: 4 gesendet, 0 schon auf dem Server, 0 nicht gesendet")),
                 qPrintable(report(r)));
        // After the push every series carries the server's mark and the server holds exactly the
        // 1600 weighings.
        QCOMPARE(unmarked(farm), 0);
        QCOMPARE(ServerContents::of(m_server, db).weighings, 1600);

        // The schedule's next run: the mode is kept, nothing goes twice.
        r = cli(farm, {QStringLiteral("upload"), QStringLiteral("--yes")});
        // "Zu senden: 0 Messreihen" means every series was taken as held; 1600 on the server
        // afterwards shows that none went a second time.
        QVERIFY2(r.exitCode == 0 && r.out.contains(QLatin1String("Zu senden: 0 Messreihen")),
                 qPrintable(report(r)));
        QCOMPARE(ServerContents::of(m_server, db).weighings, 1600);

        // The daily figures, read back: the program's own figures for the same day's series.
        r = cli(farm, {QStringLiteral("central"), QStringLiteral("stats"), QStringLiteral("--house"),
                       QStringLiteral("3")});
        QVERIFY2(r.exitCode == 0, qPrintable(report(r)));
        // A CSV header plus one line per day of house 3: four generated days give 5 lines.
        const QStringList lines = r.out.trimmed().split(QLatin1Char('\n'));
        QCOMPARE(lines.first(),
                 QStringLiteral("date,site,house,series,weighings,count,min,max,avg,stda,cv,uniformity"));
        QCOMPARE(lines.size(), 5);
        {
            // A copy of the farm's file in a data directory of its own lets AppContext compute the
            // program's figures without opening the farm folder; the file there is removed first
            // because QFile::copy does not overwrite.
            TempDataDir local;
            QFile::remove(local.file(QStringLiteral("floka.db")));
            QVERIFY(QFile::copy(farm + QStringLiteral("/floka.db"), local.file(QStringLiteral("floka.db"))));
            FakeDialogs dialogs;
            AppContext dm(dialogs);
            // Each line's date finds the house-3 series of that day; figuresFor over that series,
            // all genders, in grams, must give the line's count in column 5.
            for (const QString& line : lines.mid(1)) {
                const QStringList c = line.split(QLatin1Char(','));
                QCOMPARE(c.size(), 12);
                QCOMPARE(c.at(1), QStringLiteral("Nordhof"));
                QSqlQuery q(dm.connection());
                QVERIFY(q.exec(
                    QStringLiteral("SELECT _id FROM testseries WHERE houses_id = 3 AND date(date) = '%1'")
                        .arg(c.at(0))));
                QVERIFY(q.next());
                Selection sel;
                sel.currentId = q.value(0).toInt();
                sel.selectedIds = {sel.currentId};
                sel.gender = GenderFilter::All;
                sel.unit = WeightUnit::fromName(QStringLiteral("g"));
                const Figures f = figuresFor(dm, sel);
                QCOMPARE(c.at(5).toInt(), f.birds);
                // Columns 6 to 11 in header order; cv is compared with varianz times 100, and the
                // tolerance of 0.0051 leaves room for values written rounded to two decimals, e.g.
                // 1450.004 written as 1450.00 is 0.004 off.
                const double expected[] = {f.stats.min,  f.stats.max,           f.stats.avg,
                                           f.stats.stda, f.stats.varianz * 100, f.stats.unif};
                for (int i = 0; i < 6; ++i)
                    QVERIFY2(std::abs(c.at(6 + i).toDouble() - expected[i]) <= 0.0051,
                             qPrintable(line + QStringLiteral(" column %1: %2").arg(6 + i).arg(expected[i])));
            }
        }
        // Since the date of the third data line, over all sites, as JSON: the third and fourth
        // day, so 2 objects, the first counting 400 for Nordhof.
        r = cli(farm, {QStringLiteral("central"), QStringLiteral("stats"), QStringLiteral("--all-sites"),
                       QStringLiteral("--since"), lines.at(3).section(QLatin1Char(','), 0, 0),
                       QStringLiteral("--format"), QStringLiteral("json")});
        QVERIFY2(r.exitCode == 0, qPrintable(report(r)));
        const QJsonArray a = QJsonDocument::fromJson(r.out.toUtf8()).array();
        QCOMPARE(a.size(), 2);
        QCOMPARE(a.at(0).toObject().value(QStringLiteral("count")).toInt(), 400);
        QCOMPARE(a.at(0).toObject().value(QStringLiteral("site")).toString(), QStringLiteral("Nordhof"));

        // A date written in a form the CLI does not take ends with exit code 2, apart from the 1
        // of a refusal.
        r = cli(farm, {QStringLiteral("central"), QStringLiteral("stats"), QStringLiteral("--since"),
                       QStringLiteral("5.1.")});
        QVERIFY2(r.exitCode == 2, qPrintable(report(r)));
    }

    // One folder pushed by two processes at the same moment, and another farm beside them:
    // every series once on the server, every one marked, both runs content.
    void twoProcessesAtOnce()
    {
        // Both folders write to one database: A with 12 series, B with 5, 400 weighings each, both
        // in upload mode "2".
        const QString db = m_server.freshDatabase();
        QTemporaryDir dirA, dirB;
        const QString a = farmFolder(dirA, db, QStringLiteral("Hof A"), 1, 12, QStringLiteral("2"));
        const QString b = farmFolder(dirB, db, QStringLiteral("Hof B"), 1, 5, QStringLiteral("2"));
        QVERIFY(!a.isEmpty() && !b.isEmpty());
        // One init from A creates the tables both farms push into.
        QCOMPARE(cli(a, {QStringLiteral("central"), QStringLiteral("init")}).exitCode, 0);

        // Every push waits at its first series until all three are waiting there.
        const QString adminPass = dirA.filePath(QStringLiteral("admin.pgpass"));
        // The gate logs in as the admin user through a password file of its own, apart from the
        // farm role the pushes use.
        QVERIFY(PrivatePg::writePassfile(adminPass, PrivatePg::AdminUser, PrivatePg::AdminPassword));
        CentralConfig admin;
        admin.host = m_server.pg.socketDir();
        admin.port = QString::number(m_server.pg.port());
        admin.database = db;
        admin.user = PrivatePg::AdminUser;
        admin.passfile = adminPass;
        PgConnection gate(admin, {});
        // Inside the open transaction the EXCLUSIVE lock holds until commit; it lets others read
        // floka.series but blocks their writes, so each push stops at its first write there.
        gate.begin();
        gate.exec("LOCK TABLE floka.series IN EXCLUSIVE MODE");

        QProcess p1, p2, p3;
        startCli(p1, a, {QStringLiteral("upload"), QStringLiteral("--yes")});
        startCli(p2, a, {QStringLiteral("upload"), QStringLiteral("--yes")});
        startCli(p3, b, {QStringLiteral("upload"), QStringLiteral("--yes")});
        // Backends of this database named floka that wait on a lock: 3 means every process has
        // reached the gate; up to 120 s for the three to start and get there.
        const QString waiting =
            QStringLiteral("SELECT count(*) FROM pg_stat_activity WHERE datname = '%1' AND "
                           "application_name = 'floka' AND wait_event_type = 'Lock'")
                .arg(db);
        QTRY_VERIFY_WITH_TIMEOUT(m_server.count(QStringLiteral("postgres"), waiting) == 3, 120000);
        // Releasing the lock lets all three pushes go at the same moment.
        gate.commit();

        // Of the two runs on one folder, each series was sent by one and found by the other.
        int sent = 0, found = 0;
        // Each run must end with 0 and report its counts; only the two runs on folder A are
        // summed, since B pushes its 5 series alone.
        for (QProcess* p : {&p1, &p2, &p3}) {
            const Run r = finish(*p);
            QVERIFY2(r.exitCode == 0, qPrintable(report(r)));
            static const QRegularExpression pushed(QStringLiteral("Übertragen: (\\d+) gesendet, (\\d+) schon"));
            const QRegularExpressionMatch m = pushed.match(r.out);
            QVERIFY2(m.hasMatch(), qPrintable(report(r)));
            if (p != &p3) {
                sent += m.captured(1).toInt();
                found += m.captured(2).toInt();
            }
        }
        // 12 sent and 12 found over the two runs on A: each of A's 12 series was sent by one run
        // and found by the other.
        QCOMPARE(sent, 12);
        QCOMPARE(found, 12);
        const ServerContents c = ServerContents::of(m_server, db);
        // 12 + 5 series of 400 weighings each, none stored half, and 17 distinct identities, so no
        // series is stored twice.
        QCOMPARE(c.series, 17);
        QCOMPARE(c.weighings, 17 * 400);
        QCOMPARE(c.halfSeries, 0);
        QCOMPARE(m_server.count(
                     db, QStringLiteral("SELECT count(*) FROM (SELECT DISTINCT site_id, dev_sn, series_no, "
                                        "started_at FROM floka.series) k")),
                 17);
        QCOMPARE(unmarked(a), 0);
        QCOMPARE(unmarked(b), 0);
    }

    // Refusals reach standard error with the reason, and the exit code says that nothing went.
    void refused_data()
    {
        // Each row names a fault that refused() sets up and a piece of the message standard error
        // must hold.
        QTest::addColumn<QString>("fault");
        QTest::addColumn<QString>("says");
        QTest::newRow("wrong password") << "wrong-password"
                                        << "Anmeldung abgelehnt";
        QTest::newRow("newer server schema") << "newer"
                                             << "Version 7";
        QTest::newRow("no tables for stats") << "no-tables"
                                             << "floka-cli central init";
    }
    void refused()
    {
        QFETCH(QString, fault);
        QFETCH(QString, says);
        const QString db = m_server.freshDatabase();
        QTemporaryDir dir;
        // Two series in house 2, upload mode "2".
        const QString farm = farmFolder(dir, db, QStringLiteral("Hof X"), 2, 2, QStringLiteral("2"));
        QVERIFY(!farm.isEmpty());
        QStringList args{QStringLiteral("upload"), QStringLiteral("--yes")};
        if (fault == QLatin1String("wrong-password")) {
            // The farm role keeps its name but gets a password the server does not take.
            PrivatePg::writePassfile(dir.filePath(QStringLiteral("pgpass")), FarmRole,
                                     QStringLiteral("guess"));
        } else if (fault == QLatin1String("newer")) {
            // Tables made by init, then a version row 7, which the test expects to be newer than
            // the program's own version.
            QCOMPARE(cli(farm, {QStringLiteral("central"), QStringLiteral("init")}).exitCode, 0);
            QVERIFY(m_server.pg.psql(
                QStringLiteral("INSERT INTO floka.schema_version (version, program) VALUES (7, 'x')"),
                nullptr, db));
        } else {
            // No init beforehand: stats finds no tables and is expected to point at "floka-cli
            // central init".
            args = QStringList{QStringLiteral("central"), QStringLiteral("stats")};
        }
        const Run r = cli(farm, args);
        // Every fault ends with exit code 1, the password is in neither stream, both series stay
        // unmarked, and the server holds none.
        QVERIFY2(r.exitCode == 1, qPrintable(report(r)));
        QVERIFY2(r.err.contains(says), qPrintable(report(r)));
        QVERIFY(!r.all().contains(FarmPassword));
        QCOMPARE(unmarked(farm), 2);
        QCOMPARE(ServerContents::of(m_server, db).series, 0);
    }
};

QTEST_GUILESS_MAIN(TestCentralCli)
#include "tst_cli.moc"
