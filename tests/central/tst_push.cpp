// The push of upload mode "2" against a real PostgreSQL server of the test's own: what arrives,
// what is marked here, and that nothing is lost or stored twice when the push is repeated, cut
// off, refused, or comes from two sites.

#include "centralfixture.h"
#include "core/db/gender.h"
#include "core/analysis/evaluation.h"
#include "core/central/centralpush.h"
#include "core/central/centralschema.h"
#include "core/central/centralstats.h"
#include "core/central/pgconnection.h"
#include "core/flocks/flockbook.h"
#include "core/i18n/translator.h"

#include <QDirIterator>
#include <QFile>
#include <QTcpServer>
#include <cmath>

namespace {

// The fixed start every series is built from; the starts, days and house-day dates expected in the
// tests below are T0 or whole days after it.
const QDateTime T0(QDate(2025, 5, 12), QTime(6, 30, 0));

// Records what the push reports, and can pull the plug at a chosen moment.
class Recorder : public CentralProgress
{
public:
    std::function<void()> onFirstBlockOfSeries; // called once, when series `cutSeries` has sent a block
    // Compared with the index seriesStarted reports; with no callback set nothing happens,
    // whatever its value.
    int cutSeries = 0;
    // Index of the series now being sent, as seriesStarted last gave it.
    int current = 0;
    // Read by the push through cancelRequested(); a callback that sets it makes the run stop.
    bool cancel = false;
    // Whether the last connected() reported an encrypted connection.
    bool tls = false;
    // Progress as text, in order: "connected <site>", "planned <series> <weighings>", "done
    // <index> <outcome>".
    QStringList events;
    // Every note, in order; tests count them to see that a note is said exactly once or not at
    // all.
    QStringList notes;

    // The first event, carrying the site the push connected as.
    void connected(const QString&, const QString& site, bool t) override
    {
        tls = t;
        events << QStringLiteral("connected ") + site;
    }
    void note(const QString& text) override { notes << text; }
    void planned(int series, qint64 weighings) override
    {
        events << QStringLiteral("planned %1 %2").arg(series).arg(weighings);
    }
    // Only the index is kept; weighingsSent uses it to know which series the block belongs to.
    void seriesStarted(int index, int, const QString&, qint64, qint64) override { current = index; }
    void weighingsSent(qint64) override
    {
        if (current == cutSeries && onFirstBlockOfSeries) {
            // Moved out and cleared before the call, so it runs at most once, even when more
            // blocks of the same series follow or the callback itself leads to more blocks.
            auto f = std::move(onFirstBlockOfSeries);
            onFirstBlockOfSeries = nullptr;
            f();
        }
    }
    void seriesDone(int index, int, SeriesOutcome o, const QString&) override
    {
        // The outcome goes in as its integer value.
        events << QStringLiteral("done %1 %2").arg(index).arg(int(o));
    }
    // Polled by the push; the interrupted test sets it from the callback to stop the run as a user
    // would.
    bool cancelRequested() override { return cancel; }
};

bool near(double a, double b)
{
    // Relative tolerance of 1e-9 with a floor of 1 for small expected values: for b = 1450 the
    // difference may be up to 1.45e-6, for b = 0.3 up to 1e-9.
    return std::abs(a - b) <= 1e-9 * std::max(1.0, std::abs(b));
}

// Confirms every question of saving a flock, the check-out date as proposed.
struct YesToAll : FlockQuestions
{
    // Both answers are affirmative, so FlockBook::save never stops at a question in these tests.
    bool confirmUpdate() override { return true; }
    std::optional<QString> checkOutDate(const QString& preset) override { return preset; }
};

// A flock for house 4, hatched the day before T0 and checked in on T0's day.
FlockInput flockInHouse4(const QString& name)
{
    // House 4 is the house the flock tests put their series in, so checking this flock in ties
    // those series to it.
    FlockInput in;
    in.house = 4;
    in.name = name;
    in.breed = QStringLiteral("Ross 308");
    in.origin = QStringLiteral("Brüterei");
    in.hatch = T0.date().addDays(-1);
    in.checkIn = T0.date();
    return in;
}

// A series' weighings as the local file holds them: number, weight, birds, gender, time.
QString localWeighings(Farm& farm, int id)
{
    // One string for the whole series: each weighing as number|weight with two
    // decimals|birds|gender|timestamp, joined by ';' in _id order; '?' when the query fails, which
    // never equals a real string.
    QSqlQuery q(farm.dm->connection());
    if (!q.exec(
            QStringLiteral("SELECT group_concat(v, ';') FROM (SELECT printf('%d|%.2f|%d|%d|%s', number, "
                           "value, mt, gender1, timestamp) AS v FROM measurements WHERE testseries_id = %1 "
                           "ORDER BY _id)")
                .arg(id)) ||
        !q.next())
        return QStringLiteral("?");
    return q.value(0).toString();
}

// The same of the server's copy of the series.
QString serverWeighings(CentralServer& server, const QString& db, int id)
{
    // The server's copy in the same shape: two-decimal weight through to_char, time to the second,
    // ordered by the weighings' local_id, so the two strings match only if every weighing came
    // over with the same values and in the same order.
    return server.pg.value(
        QStringLiteral(
            "SELECT string_agg(format('%s|%s|%s|%s|%s', w.number, to_char(w.value, 'FM999990.00'), "
            "w.mt, w.gender, to_char(w.taken_at, 'YYYY-MM-DD HH24:MI:SS')), ';' ORDER BY w.local_id) "
            "FROM floka.weighings w JOIN floka.series s ON s.id = w.series_id WHERE s.local_id = %1")
            .arg(id),
        db);
}

// Every line of the farm's event log.
QString eventLog(Farm& farm)
{
    // All files under the farm's Protokoll folder, subfolders included, one after another; the
    // order does not matter, as callers only search the text.
    QString all;
    QDirIterator it(farm.dir.file(QStringLiteral("Protokoll")), QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        QFile f(it.next());
        if (f.open(QIODevice::ReadOnly)) all += QString::fromUtf8(f.readAll());
    }
    return all;
}

bool exec(Farm& farm, const QString& sql)
{
    // Raw SQL on the farm's own connection; the statement and its error go to the warning log on
    // failure, so a failed QVERIFY shows why.
    QSqlQuery q(farm.dm->connection());
    if (q.exec(sql)) return true;
    qWarning("%s: %s", qPrintable(sql), qPrintable(q.lastError().text()));
    return false;
}

} // namespace

// The test server without TLS while it lives.
struct SslOff
{
    CentralServer& server;
    // ALTER SYSTEM stores the setting and pg_reload_conf asks the server to read it, which takes
    // effect a moment later.
    explicit SslOff(CentralServer& s) : server(s)
    {
        server.pg.psql(QStringLiteral("ALTER SYSTEM SET ssl = off"));
        server.pg.psql(QStringLiteral("SELECT pg_reload_conf()"));
    }
    ~SslOff()
    {
        // RESET gives ssl back the value the cluster was configured with.
        server.pg.psql(QStringLiteral("ALTER SYSTEM RESET ssl"));
        server.pg.psql(QStringLiteral("SELECT pg_reload_conf()"));
        // The next connection must find TLS again.
        QTRY_COMPARE_WITH_TIMEOUT(server.pg.value(QStringLiteral("SHOW ssl"), QStringLiteral("postgres")),
                                  QStringLiteral("on"), 20000);
    }
};

// The test server takes connections over 127.0.0.1 only encrypted while it lives. `probe` reaches
// it over 127.0.0.1 without TLS: it works again once the rules are back.
struct TlsOnlyOverTcp
{
    CentralServer& server;
    CentralConfig probe;
    QStringList original;
    // The rules in force are read first, so the destructor can write them back.
    TlsOnlyOverTcp(CentralServer& s, CentralConfig p) : server(s), probe(std::move(p))
    {
        QString rules;
        // pg_read_file on the hba_file setting, one row per line, collected as text into rules.
        server.pg.psql(
            QStringLiteral("SELECT regexp_split_to_table(pg_read_file(current_setting('hba_file')), "
                           "E'\\n')"),
            &rules);
        for (const QString& line : rules.split(QLatin1Char('\n'))) {
            // simplified() squeezes the whitespace; blank lines and comments are dropped, so
            // original holds only rule lines.
            const QString rule = line.simplified();
            if (!rule.isEmpty() && !rule.startsWith(QLatin1Char('#'))) original << rule;
        }
        if (original.isEmpty()) // unreadable: the rules the cluster was made with
            original = QStringList{QStringLiteral("local all all scram-sha-256"),
                                   QStringLiteral("host all all 127.0.0.1/32 scram-sha-256")};
        write({QStringLiteral("local all all scram-sha-256"),
               QStringLiteral("hostssl all all 127.0.0.1/32 scram-sha-256")});
    }
    ~TlsOnlyOverTcp()
    {
        // With the old rules back and reloaded, the probe connection without TLS succeeds again;
        // up to 20 s for that.
        write(original);
        QTRY_VERIFY_WITH_TIMEOUT(
            [this] {
                try {
                    // Constructing the connection is the test: it throws CentralError when the
                    // server refuses it.
                    PgConnection c(probe, {});
                    return true;
                } catch (const CentralError&) {
                    return false;
                }
            }(),
            20000);
    }
    void write(const QStringList& rules)
    {
        // Each rule becomes a single-quoted SQL literal for the ARRAY.
        QStringList quoted;
        for (const QString& r : rules)
            quoted << QLatin1Char('\'') + r + QLatin1Char('\'');
        // COPY of the unnested array writes one rule per line to the path SHOW hba_file gives,
        // replacing the file; the reload then makes the server use it.
        server.pg.psql(
            QStringLiteral("COPY (SELECT unnest(ARRAY[%1])) TO '%2'")
                .arg(quoted.join(QLatin1Char(',')),
                     server.pg.value(QStringLiteral("SHOW hba_file"), QStringLiteral("postgres"))));
        server.pg.psql(QStringLiteral("SELECT pg_reload_conf()"));
    }
};

// Each test takes a fresh database of the one server started in initTestCase and a Farm whose file
// and settings point at it.
class TestCentralPush : public QObject
{
    Q_OBJECT
    CentralServer m_server;

    CentralPush::Result push(Farm& farm, Recorder* rec = nullptr)
    {
        // The push reads farm.config(), so a test that changes the connection saves it to Settings
        // before calling this; tests that need no events pass no recorder.
        CentralPush p(*farm.dm, farm.config());
        p.setProgress(rec);
        return p.run();
    }

private Q_SLOTS:
    void initTestCase()
    {
        QString why;
        bool skip = false;
        // The CLI tests pass false here; the reason for a skip or a failure comes back in why.
        if (!m_server.start(true, why, skip)) {
            if (skip) QSKIP(qPrintable(why));
            QFAIL(qPrintable(why));
        }
    }

    void pushAndPushAgain()
    {
        const QString db = m_server.freshDatabase();
        QVERIFY(!db.isEmpty());
        Farm farm(m_server, db, QStringLiteral("Nordhof"));
        // a has 250 weighings; b has 3 with mean 900, one bird each and decimals; empty has none
        // yet still counts as a series: 3 planned, 250 + 3 + 0 = 253 weighings.
        const int a = farm.addSeries(QStringLiteral("2313-0124"), 17, 3, T0, 250);
        const int b = farm.addSeries(QStringLiteral("2313-0124"), 18, 3, T0.addDays(1), 3, 900, 1, true);
        const int empty = farm.addSeries(QStringLiteral("2313-0125"), 4, 5, T0.addDays(1), 0);

        Recorder rec;
        const CentralPush::Result r = push(farm, &rec);
        // On failure the message shows the stop text and every reason.
        QVERIFY2(r.complete(), qPrintable(r.stopText + r.reasons.join(QLatin1Char('\n'))));
        QCOMPARE(r.planned, 3);
        QCOMPARE(r.sent, 3);
        QCOMPARE(r.weighings, 253);
        QCOMPARE(rec.events.first(), QStringLiteral("connected Nordhof"));
        QVERIFY(rec.events.contains(QStringLiteral("planned 3 253")));
        // The server's id from floka.installation is the mark each pushed series gets here, the
        // empty one included.
        const QString server =
            m_server.pg.value(QStringLiteral("SELECT server_id FROM floka.installation"), db);
        QVERIFY(!server.isEmpty());
        for (int id : {a, b, empty})
            QCOMPARE(farm.markOf(id), server);

        ServerContents c = ServerContents::of(m_server, db);
        QCOMPARE(c.series, 3);
        QCOMPARE(c.weighings, 253);
        QCOMPARE(c.halfSeries, 0);
        // Every weighing as it is stored here: weight, birds, gender, number, time to the second.
        for (int id : {a, b})
            QCOMPARE(serverWeighings(m_server, db, id), localWeighings(farm, id));
        // The series row keeps serial number, series number, house, T0's start and the weighing
        // count as the file had them.
        QCOMPARE(m_server.pg.value(
                     QStringLiteral("SELECT format('%s|%s|%s|%s|%s', dev_sn, series_no, house, started_at, "
                                    "weighings) FROM floka.series WHERE local_id = %1")
                         .arg(a),
                     db),
                 QStringLiteral("2313-0124|17|3|2025-05-12 06:30:00|250"));

        // Again: nothing is planned, nothing arrives twice.
        const CentralPush::Result again = push(farm);
        QVERIFY(again.complete());
        QCOMPARE(again.planned, 0);
        QCOMPARE(ServerContents::of(m_server, db).weighings, 253);

        // The marks lost (a copy of an old backup): every series is found on the server, marked
        // again, and still stored once.
        farm.forgetMarks();
        // With the marks gone, all 3 are planned again, each is found on the server (already 3,
        // sent 0) and marked again, and the server's contents stay as they were.
        const CentralPush::Result found = push(farm);
        QVERIFY(found.complete());
        QCOMPARE(found.planned, 3);
        QCOMPARE(found.already, 3);
        QCOMPARE(found.sent, 0);
        QCOMPARE(farm.markedCount(), 3);
        c = ServerContents::of(m_server, db);
        QCOMPARE(c.series, 3);
        QCOMPARE(c.weighings, 253);
    }

    // The connection goes while the second series is half sent: the server keeps no half
    // series, nothing of it is marked here, and the next push sends it whole.
    void interrupted_data()
    {
        // A stopped server and a killed backend both read as Unreachable; a cancel by the user has
        // a kind of its own.
        QTest::addColumn<QString>("how");
        QTest::addColumn<int>("kind");
        QTest::newRow("server stopped") << "stop" << int(CentralError::Kind::Unreachable);
        QTest::newRow("connection killed") << "terminate" << int(CentralError::Kind::Unreachable);
        QTest::newRow("cancelled by the user") << "cancel" << int(CentralError::Kind::Cancelled);
    }
    void interrupted()
    {
        QFETCH(QString, how);
        QFETCH(int, kind);
        const QString db = m_server.freshDatabase();
        Farm farm(m_server, db, QStringLiteral("Suedhof"));
        // The middle series holds 60000 weighings so that it goes out in several blocks and the
        // cut falls after its first block; the outer series hold 500 and 700.
        const int first = farm.addSeries(QStringLiteral("4001-0001"), 1, 1, T0, 500);
        const int cut = farm.addSeries(QStringLiteral("4001-0001"), 2, 1, T0.addDays(1), 60000);
        const int last = farm.addSeries(QStringLiteral("4001-0001"), 3, 1, T0.addDays(2), 700);

        Recorder rec;
        // Series 2 is the middle one, the 60000-weighing series.
        rec.cutSeries = 2;
        rec.onFirstBlockOfSeries = [&] {
            // "stop" shuts the whole server down, "terminate" ends only the push's backends, found
            // by application name floka, and "cancel" asks the push to stop through
            // cancelRequested().
            if (how == QLatin1String("stop"))
                QVERIFY(m_server.pg.stop(true));
            else if (how == QLatin1String("terminate"))
                QVERIFY(
                    m_server.pg.psql(QStringLiteral("SELECT pg_terminate_backend(pid) FROM pg_stat_activity "
                                                    "WHERE datname = '%1' AND application_name = 'floka'")
                                         .arg(db)));
            else
                rec.cancel = true;
        };
        const CentralPush::Result r = push(farm, &rec);
        // Only the first series went: it alone is marked, and the server holds no part of the
        // half-sent one.
        QVERIFY(r.stopped());
        QCOMPARE(int(r.stopKind), kind);
        QCOMPARE(r.sent, 1);
        QVERIFY(!farm.markOf(first).isEmpty());
        QVERIFY(farm.markOf(cut).isEmpty());
        QVERIFY(farm.markOf(last).isEmpty());
        // A stopped server is started again before its contents are read.
        if (!m_server.pg.isRunning()) QVERIFY2(m_server.pg.start(), qPrintable(m_server.pg.errorString()));
        ServerContents c = ServerContents::of(m_server, db);
        QCOMPARE(c.series, 1);
        QCOMPARE(c.weighings, 500);
        QCOMPARE(c.halfSeries, 0);

        // The callback was used up in the first run, so the second push with the same recorder
        // runs through: the two remaining series go whole, 500 + 60000 + 700 = 61200 weighings in
        // all.
        rec.cancel = false;
        const CentralPush::Result again = push(farm, &rec);
        QVERIFY2(again.complete(), qPrintable(again.stopText));
        QCOMPARE(again.sent, 2);
        c = ServerContents::of(m_server, db);
        QCOMPARE(c.series, 3);
        QCOMPARE(c.weighings, 500 + 60000 + 700);
        QCOMPARE(c.halfSeries, 0);
        QCOMPARE(farm.markedCount(), 3);
    }

    // Two farms whose scales happen to give the same serial numbers, series numbers and
    // starts: each keeps its own series on the server.
    void twoSites()
    {
        // Both farms use the same serial number, series numbers and starts; only the mean of the
        // first series differs, 1000 against 2000.
        const QString db = m_server.freshDatabase();
        for (const QString& site : {QStringLiteral("Hof A"), QStringLiteral("Hof B")}) {
            Farm farm(m_server, db, site);
            farm.addSeries(QStringLiteral("2313-0001"), 1, 2, T0, 100,
                           site == QLatin1String("Hof A") ? 1000 : 2000);
            farm.addSeries(QStringLiteral("2313-0001"), 2, 2, T0.addDays(1), 120);
            // Each push sends its farm's 2 series; 100 + 120 weighings per farm make 440 on the
            // server.
            const CentralPush::Result r = push(farm);
            QVERIFY2(r.complete(), qPrintable(r.stopText));
            QCOMPARE(r.sent, 2);
        }
        const ServerContents c = ServerContents::of(m_server, db);
        QCOMPARE(c.series, 4);
        QCOMPARE(c.weighings, 440);
        // The house-day view of the first day lists each site with its own mean, rounded to
        // hundreds, so neither site's series took the other's place.
        QCOMPARE(
            m_server.pg.value(
                QStringLiteral(
                    "SELECT string_agg(format('%s:%s', site, round(mean::numeric, -2)), ',' ORDER BY site) "
                    "FROM floka.house_day WHERE day = '2025-05-12'"),
                db),
            QStringLiteral("Hof A:1000,Hof B:2000"));
    }

    // Refused before a weighing goes out: a clear kind of failure, nothing marked here, nothing
    // on the server, and never a password in the text.
    void refused_data()
    {
        // Each row: the fault refused() sets up, the kind the push must stop with, and text the
        // stop message must contain.
        QTest::addColumn<QString>("fault");
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("says"); // a piece of the message
        using K = CentralError::Kind;
        QTest::newRow("wrong password")
            << "wrong-password" << int(K::Authentication) << "Anmeldung abgelehnt";
        QTest::newRow("no password for the user") << "no-password" << int(K::Authentication) << "Passwort";
        QTest::newRow("password file readable by others")
            << "open-passfile" << int(K::Settings) << "chmod 600";
        QTest::newRow("password file missing") << "missing-passfile" << int(K::Settings) << "gibt es nicht";
        QTest::newRow("unknown sslmode") << "bad-sslmode" << int(K::Settings) << "verify-full";
        QTest::newRow("nobody at the port")
            << "unreachable" << int(K::Unreachable) << "nimmt keine Verbindung an";
        QTest::newRow("certificate of a stranger") << "stranger-cert" << int(K::Certificate) << "Zertifikat";
        QTest::newRow("certificate for another name") << "wrong-name" << int(K::Certificate) << "Zertifikat";
        QTest::newRow("no certificate to check against")
            << "no-root-cert" << int(K::Certificate) << "Zertifikat";
        QTest::newRow("server without TLS")
            << "no-tls" << int(K::NoTls) << "bietet keine verschlüsselte Verbindung (TLS) an";
        QTest::newRow("server schema newer") << "newer-schema" << int(K::SchemaNewer) << "Version 99";
    }
    void refused()
    {
        QFETCH(QString, fault);
        QFETCH(int, kind);
        QFETCH(QString, says);
        const QString db = m_server.freshDatabase();
        Farm farm(m_server, db, QStringLiteral("Westhof"));
        // One series of 40 weighings, the only thing that could go out.
        const int id = farm.addSeries(QStringLiteral("5001-0001"), 1, 1, T0, 40);
        CentralConfig cfg = farm.config();
        // Held to the end of the test, so TLS comes back only after the push has been refused.
        std::unique_ptr<SslOff> sslOff;
        if (fault == QLatin1String("wrong-password")) {
            PrivatePg::writePassfile(farm.passfile, FarmRole, QStringLiteral("not-the-password"));
        } else if (fault == QLatin1String("no-password")) {
            // The file has an entry for another user only, so the farm role finds no password in
            // it.
            PrivatePg::writePassfile(farm.passfile, QStringLiteral("someone-else"), FarmPassword);
        } else if (fault == QLatin1String("open-passfile")) {
            // Mode 0644 makes the file readable by others; the push refuses it with a hint at
            // chmod 600.
            PrivatePg::writePassfile(farm.passfile, FarmRole, FarmPassword, 0644);
        } else if (fault == QLatin1String("missing-passfile")) {
            QFile::remove(farm.passfile);
        } else if (fault == QLatin1String("bad-sslmode")) {
            // A mode libpq does not know; the message names verify-full.
            cfg.sslmode = QStringLiteral("verify-everything");
        } else if (fault == QLatin1String("unreachable")) {
            // No server listens on the next port, so there is nothing to connect to.
            cfg.port = QString::number(m_server.pg.port() + 1);
        } else if (fault == QLatin1String("stranger-cert") || fault == QLatin1String("wrong-name") ||
                   fault == QLatin1String("no-root-cert")) {
            // Over the network with the default mode, verify-full.
            cfg.host = fault == QLatin1String("wrong-name") ? QStringLiteral("127.0.0.1")
                                                            : QStringLiteral("localhost");
            cfg.sslrootcert = fault == QLatin1String("stranger-cert") ? m_server.pg.strangerCaFile()
                              : fault == QLatin1String("wrong-name")
                                  ? m_server.pg.caFile()
                                  : farm.dir.file(QStringLiteral("none.crt"));
        } else if (fault == QLatin1String("no-tls")) {
            // TLS is switched off on the server, and the test waits up to 20 s for the reload to
            // take effect before connecting over TCP with the server's CA.
            sslOff = std::make_unique<SslOff>(m_server);
            QTRY_COMPARE_WITH_TIMEOUT(
                m_server.pg.value(QStringLiteral("SHOW ssl"), QStringLiteral("postgres")),
                QStringLiteral("off"), 20000);
            cfg.host = QStringLiteral("localhost");
            cfg.sslrootcert = m_server.pg.caFile();
        } else if (fault == QLatin1String("newer-schema")) {
            // Tables at the current version first, then a version row 99, newer than the program
            // knows.
            PgConnection c(cfg, {});
            CentralSchema::ensure(c, {});
            c.exec("INSERT INTO floka.schema_version (version, program) VALUES (99, 'floka 9')");
        }
        // Every change to cfg goes to the settings here, since push() reads the configuration from
        // them.
        cfg.save(Settings());

        const CentralPush::Result r = push(farm);
        // Whatever the fault, nothing went: 0 sent, the series unmarked, no series on the server,
        // and the farm password not in the stop text.
        QVERIFY(r.stopped());
        QCOMPARE(int(r.stopKind), kind);
        QVERIFY2(r.stopText.contains(says), qPrintable(r.stopText));
        QVERIFY(!r.stopText.contains(FarmPassword));
        QCOMPARE(r.sent, 0);
        QVERIFY(farm.markOf(id).isEmpty());
        QCOMPARE(ServerContents::of(m_server, db).series, 0);
    }

    // A refused or failed connection reads as one sentence in the user's language; libpq's own
    // (English) words follow only as the details paragraph, behind a translated label.
    void connectionFailureInTheUsersLanguage_data()
    {
        // Seven faults times three languages make 21 rows, each with the language, the fault, its
        // kind, a piece of the translated sentence, the translated details label and a piece of
        // libpq's own message.
        QTest::addColumn<QString>("lang");
        QTest::addColumn<QString>("fault");
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("says");    // a piece of the translated sentence
        QTest::addColumn<QString>("label");   // the translated details label
        QTest::addColumn<QString>("library"); // a piece of libpq's message
        using K = CentralError::Kind;
        // One fault with the piece of libpq's text it must show and its sentence piece in each
        // language.
        struct Case
        {
            const char* fault;
            K kind;
            const char* library;
            const char* de;
            const char* ru;
            const char* zh;
        };
        const Case cases[] = {
            {"wrong-password", K::Authentication, "password authentication failed", "Anmeldung abgelehnt",
             "отклонил вход", "拒绝登录"},
            {"no-socket", K::Unreachable, "No such file or directory", "nimmt keine Verbindung an",
             "не принимает подключения", "不接受连接"},
            {"port-refused", K::Unreachable, "Connection refused", "nimmt keine Verbindung an",
             "не принимает подключения", "不接受连接"},
            {"silent-server", K::Unreachable, "timeout expired", "nicht innerhalb von 1 Sekunden geantwortet",
             "не ответил в течение 1 с", "在 1 秒内没有响应"},
            {"statement-timeout", K::TimedOut, "statement timeout", "länger als 1 Sekunden", "дольше 1 с",
             "超过 1 秒"},
            {"missing-database", K::Settings, "does not exist", "gibt es die Datenbank nosuchdb nicht",
             "нет базы данных nosuchdb", "没有数据库 nosuchdb"},
            // Not a wrong password: the server takes this login only encrypted.
            {"tls-required", K::TlsRequired, "no encryption", "nur über eine verschlüsselte Verbindung",
             "только по зашифрованному соединению", "只接受经加密连接"},
        };
        const QList<QPair<QString, QString>> langs = {
            {QStringLiteral("de"), QStringLiteral("Einzelheiten: ")},
            {QStringLiteral("ru"), QStringLiteral("Подробности: ")},
            {QStringLiteral("zh"), QStringLiteral("详细信息：")}};
        // Each row is named by fault and language, e.g. "wrong-password de".
        for (const Case& c : cases)
            for (const auto& [lang, label] : langs) {
                const char* says = lang == QLatin1String("de")   ? c.de
                                   : lang == QLatin1String("ru") ? c.ru
                                                                 : c.zh;
                QTest::addRow("%s %s", c.fault, qPrintable(lang))
                    << lang << QString::fromLatin1(c.fault) << int(c.kind) << QString::fromUtf8(says) << label
                    << QString::fromLatin1(c.library);
            }
    }
    void connectionFailureInTheUsersLanguage()
    {
        QFETCH(QString, lang);
        QFETCH(QString, fault);
        QFETCH(int, kind);
        QFETCH(QString, says);
        QFETCH(QString, label);
        QFETCH(QString, library);
        const QString db = m_server.freshDatabase();
        Farm farm(m_server, db, QStringLiteral("Hof S"));
        // The shipped translation files from FLOKA_BINARY_DIR are installed into the farm folder,
        // then both the stored setting and the running translator switch to the row's language.
        QVERIFY(TranslatorFile::installShipped(farm.dir.path(), qEnvironmentVariable("FLOKA_BINARY_DIR")));
        Settings().setValue(Keys::Lang, lang);
        farm.dm->translator().startLanguage(lang);
        CentralConfig cfg = farm.config();
        QTcpServer silent; // takes the connection and never answers
        if (fault == QLatin1String("wrong-password")) {
            PrivatePg::writePassfile(farm.passfile, FarmRole, QStringLiteral("not-the-password"));
        } else if (fault == QLatin1String("no-socket")) {
            // No server on the next port: the socket file does not exist, which libpq reports as
            // "No such file or directory".
            cfg.port = QString::number(m_server.pg.port() + 1);
        } else if (fault == QLatin1String("port-refused") || fault == QLatin1String("silent-server")) {
            QVERIFY(silent.listen(QHostAddress::LocalHost));
            cfg.host = QStringLiteral("127.0.0.1");
            cfg.sslmode = QStringLiteral("disable");
            cfg.port = QString::number(silent.serverPort());
            cfg.connectTimeoutSeconds = 1;
            if (fault == QLatin1String("port-refused")) silent.close();
        } else if (fault == QLatin1String("statement-timeout")) {
            // A 1 s statement time-out; the pg_sleep(30) below outlasts it.
            cfg.statementTimeoutSeconds = 1;
        } else if (fault == QLatin1String("missing-database")) {
            cfg.database = QStringLiteral("nosuchdb");
        }
        std::unique_ptr<TlsOnlyOverTcp> tlsOnly;
        if (fault == QLatin1String("tls-required")) {
            cfg.host = QStringLiteral("127.0.0.1");
            cfg.sslmode = QStringLiteral("disable");
            tlsOnly = std::make_unique<TlsOnlyOverTcp>(m_server, cfg);
            // The server reads its rules again a moment after being told.
            QTRY_VERIFY_WITH_TIMEOUT(
                [&] {
                    // A probe that still connects means the old rules are in force; the wait ends
                    // when libpq reports no pg_hba.conf entry.
                    try {
                        PgConnection probe(cfg, {});
                        return false;
                    } catch (const CentralError& e) {
                        return e.details().contains(QLatin1String("no pg_hba.conf entry"));
                    }
                }(),
                20000);
        }
        // Handed to PgConnection so the error's sentence is built through the farm's translator.
        const auto tr = [&farm](const QString& s) { return farm.dm->tr(s); };
        try {
            // Every case must throw, on connecting or, for the statement time-out, on the sleeping
            // query; reaching QFAIL means no error came.
            PgConnection c(cfg, tr);
            if (fault == QLatin1String("statement-timeout")) c.exec("SELECT pg_sleep(30)");
            QFAIL("no error");
        } catch (const CentralError& e) {
            QCOMPARE(int(e.kind()), kind);
            // The sentence first, in the user's words only; then the library's text, labelled.
            const QString sentence = e.text().section(QStringLiteral("\n\n"), 0, 0);
            QVERIFY2(sentence.contains(says), qPrintable(e.text()));
            QVERIFY2(!sentence.contains(library, Qt::CaseInsensitive), qPrintable(e.text()));
            QVERIFY2(e.details().contains(library, Qt::CaseInsensitive), qPrintable(e.details()));
            // The text ends with the label followed by the details, so libpq's words appear only
            // there.
            QVERIFY2(e.text().endsWith(label + e.details()), qPrintable(e.text()));
            QCOMPARE(e.sentence(), sentence);
            QVERIFY(!e.text().contains(FarmPassword));
        }
    }

    // Without a password file in the settings, libpq's own sources: PGPASSWORD, or the file
    // PGPASSFILE names, which gets the same check of its mode.
    void passwordFromTheEnvironment_data()
    {
        // Mode 0 means the variable holds the password itself; otherwise a password file of that
        // mode is written and the variable names it, 0640 being readable by the group and so
        // refused.
        QTest::addColumn<QString>("variable");
        QTest::addColumn<int>("mode"); // of the file PGPASSFILE names
        QTest::addColumn<bool>("sent");
        QTest::newRow("PGPASSWORD") << "PGPASSWORD" << 0 << true;
        QTest::newRow("PGPASSFILE") << "PGPASSFILE" << 0600 << true;
        QTest::newRow("PGPASSFILE readable by others") << "PGPASSFILE" << 0640 << false;
    }
    void passwordFromTheEnvironment()
    {
        QFETCH(QString, variable);
        QFETCH(int, mode);
        QFETCH(bool, sent);
        const QString db = m_server.freshDatabase();
        Farm farm(m_server, db, QStringLiteral("Hof E"));
        const int id = farm.addSeries(QStringLiteral("5101-0001"), 1, 1, T0, 7);
        CentralConfig cfg = farm.config();
        // With no password file in the settings, only the environment can give the password.
        cfg.passfile.clear();
        cfg.save(Settings());
        const QByteArray name = variable.toLatin1();
        if (mode == 0) {
            qputenv(name, FarmPassword.toUtf8());
        } else {
            PrivatePg::writePassfile(farm.passfile, FarmRole, FarmPassword, mode);
            qputenv(name, QFile::encodeName(farm.passfile));
        }
        const CentralPush::Result r = push(farm);
        // Unset right after the push, before any check can return early and leave the variable set
        // for the next test.
        qunsetenv(name);
        QVERIFY2(r.complete() == sent, qPrintable(r.stopText));
        QCOMPARE(farm.markOf(id).isEmpty(), !sent);
        // A refused file is a Settings stop whose text names the file's path.
        if (!sent) {
            QCOMPARE(int(r.stopKind), int(CentralError::Kind::Settings));
            QVERIFY2(r.stopText.contains(farm.passfile), qPrintable(r.stopText));
        }
        // 7 weighings arrive when the password was taken, none otherwise.
        QCOMPARE(ServerContents::of(m_server, db).weighings, sent ? 7 : 0);
    }

    // A mode below verify-full sends, and each push says what the connection really checks.
    void weakerTlsIsSaid_data()
    {
        // Each mode below verify-full, whether the connection reports TLS, and a piece of the one
        // note that says what is checked.
        QTest::addColumn<QString>("sslmode");
        QTest::addColumn<bool>("tls");
        QTest::addColumn<QString>("says");
        QTest::newRow("verify-ca") << "verify-ca" << true << "aber nicht, dass es auf seinen Namen lautet";
        QTest::newRow("require") << "require" << true
                                 << "verschlüsselt, aber sein Zertifikat wird nicht geprüft";
        QTest::newRow("disable") << "disable" << false << "ist nicht verschlüsselt";
    }
    void weakerTlsIsSaid()
    {
        QFETCH(QString, sslmode);
        QFETCH(bool, tls);
        QFETCH(QString, says);
        const QString db = m_server.freshDatabase();
        Farm farm(m_server, db, QStringLiteral("Hof W"));
        farm.addSeries(QStringLiteral("6101-0001"), 1, 1, T0, 3);
        CentralConfig cfg = farm.config();
        // Over TCP to localhost with the server's CA, so verify-ca and require run encrypted while
        // disable does not.
        cfg.host = QStringLiteral("localhost");
        cfg.sslrootcert = m_server.pg.caFile();
        cfg.sslmode = sslmode;
        cfg.save(Settings());
        Recorder rec;
        const CentralPush::Result r = push(farm, &rec);
        QVERIFY2(r.complete(), qPrintable(r.stopText));
        QCOMPARE(rec.tls, tls);
        // Exactly one note per push, naming what the connection checks.
        QCOMPARE(rec.notes.size(), 1);
        QVERIFY2(rec.notes.first().contains(says), qPrintable(rec.notes.first()));
    }

    // A password file named with "~/", as the window's placeholder shows it: the home folder.
    void passfileInTheHomeFolder()
    {
        const QString db = m_server.freshDatabase();
        Farm farm(m_server, db, QStringLiteral("Hof H"));
        farm.addSeries(QStringLiteral("6201-0001"), 1, 1, T0, 4);
        // HOME points at the farm folder for the push only and is set back right after, before any
        // check; "~/" in the password file is expected to resolve through it.
        const QByteArray home = qgetenv("HOME");
        qputenv("HOME", QFile::encodeName(farm.dir.path()));
        CentralConfig cfg = farm.config();
        cfg.passfile = QStringLiteral("~/central.pgpass");
        cfg.save(Settings());
        const CentralPush::Result r = push(farm);
        qputenv("HOME", home);
        QVERIFY2(r.complete(), qPrintable(r.stopText));
        QCOMPARE(ServerContents::of(m_server, db).weighings, 4);
    }

    // Over the network with verify-full and the server's own certificate: encrypted, and sent.
    void tlsVerified()
    {
        const QString db = m_server.freshDatabase();
        Farm farm(m_server, db, QStringLiteral("Osthof"));
        farm.addSeries(QStringLiteral("6001-0001"), 1, 1, T0, 30);
        CentralConfig cfg = farm.config();
        cfg.host = QStringLiteral("localhost");
        cfg.sslrootcert = m_server.pg.caFile();
        // With a host name and no sslmode set, the effective mode is verify-full.
        QCOMPARE(cfg.effectiveSslmode(), QStringLiteral("verify-full"));
        cfg.save(Settings());
        Recorder rec;
        const CentralPush::Result r = push(farm, &rec);
        QVERIFY2(r.complete(), qPrintable(r.stopText));
        // connected() reported an encrypted connection, and all 30 weighings arrived.
        QVERIFY(rec.tls);
        QCOMPARE(ServerContents::of(m_server, db).weighings, 30);
    }

    // A new file pushed under a site name that another file's series hold (a PC set up again,
    // a second PC given the same name): its series share their local ids with the server's, so
    // nothing is sent and nothing there changes; under a name of its own the file goes through.
    void anotherFileUnderTheSiteIsRefused()
    {
        const QString db = m_server.freshDatabase();
        // Count and sum of a site's weights as "count|sum", enough to see whether anything of that
        // site changed.
        const auto weighingsOf = [&](const char* site) {
            return m_server.pg.value(
                QStringLiteral(
                    "SELECT count(*) || '|' || coalesce(sum(w.value), 0) FROM floka.weighings w "
                    "JOIN floka.series s ON s.id = w.series_id JOIN floka.sites t ON t.id = s.site_id "
                    "WHERE t.name = '%1'")
                    .arg(QLatin1String(site)),
                db);
        };
        int first = 0;
        {
            // The earlier farm pushes one series of 10 weighings and is destroyed before the new
            // one is made.
            Farm earlier(m_server, db, QStringLiteral("Hof K"));
            first = earlier.addSeries(QStringLiteral("7001-0001"), 1, 1, T0, 10);
            QVERIFY(push(earlier).complete());
        }
        const QString before = weighingsOf("Hof K");
        QVERIFY(before.startsWith(QLatin1String("10|")));
        // A new file under the same site name; its first series gets the same local id as the
        // earlier one, as clash == first checks, though serial number, start, 12 weighings and
        // mean 1700 differ.
        Farm farm(m_server, db, QStringLiteral("Hof K"));
        const int clash = farm.addSeries(QStringLiteral("7001-0002"), 1, 1, T0.addDays(3), 12, 1700);
        QCOMPARE(clash, first);
        const CentralPush::Result r = push(farm);
        // Refused as a Settings problem that names the site: nothing sent or marked, and the
        // site's weighings exactly as before.
        QVERIFY(!r.complete());
        QCOMPARE(r.stopKind, CentralError::Kind::Settings);
        QVERIFY2(r.stopText.contains(QLatin1String("Hof K")), qPrintable(r.stopText));
        QCOMPARE(r.sent, 0);
        QVERIFY(farm.markOf(clash).isEmpty());
        QCOMPARE(weighingsOf("Hof K"), before);

        // With a new site name in the settings the same file goes through: its one series arrives
        // under Hof K2 with 12 weighings, and Hof K stays untouched.
        Settings().setValue(Keys::CentralSite, QStringLiteral("Hof K2"));
        const CentralPush::Result own = push(farm);
        QVERIFY2(own.complete(), qPrintable(own.stopText));
        QCOMPARE(own.sent, 1);
        QCOMPARE(weighingsOf("Hof K"), before);
        QVERIFY(weighingsOf("Hof K2").startsWith(QLatin1String("12|")));
    }

    // The local file changed after the push, by whatever program: the next push finds every
    // difference by content (not by count, not by a mark) and makes the server's series equal,
    // in one transaction; weighings that did not change are not sent again.
    void editsAfterThePush_data()
    {
        QTest::addColumn<QString>("edit"); // on the local file; %1 is the edited series
        QTest::addColumn<bool>("weighingsChange");
        QTest::addColumn<bool>("checkIn"); // a flock is checked in before the next push as well
        // weighingsChange says whether the edit touches weighings, so that the series must be
        // replaced; edits to house or comment change only the series row.
        QTest::newRow("gender corrected")
            << "UPDATE measurements SET gender1 = 2 WHERE testseries_id = %1" << true << false;
        QTest::newRow("weighings deleted")
            << "DELETE FROM measurements WHERE testseries_id = %1 AND number > 45" << true << false;
        QTest::newRow("weighings deleted, then a flock checked in")
            << "DELETE FROM measurements WHERE testseries_id = %1 AND number > 45" << true << true;
        QTest::newRow("one weight corrected")
            << "UPDATE measurements SET value = value + 1 WHERE testseries_id = %1 AND number = 7" << true
            << false;
        QTest::newRow("birds of a weighing corrected")
            << "UPDATE measurements SET mt = 2 WHERE testseries_id = %1 AND number = 9" << true << false;
        QTest::newRow("weighing added")
            << "INSERT INTO measurements (testseries_id, value, mt, timestamp, number, gender1) "
               "VALUES (%1, 1234, 1, '2025-05-12 08:00:00', 51, 1)"
            << true << false;
        QTest::newRow("house changed")
            << "UPDATE testseries SET houses_id = 9 WHERE _id = %1" << false << false;
        QTest::newRow("comment written")
            << "UPDATE testseries SET comment = 'nachgewogen' WHERE _id = %1" << false << false;
    }
    void editsAfterThePush()
    {
        QFETCH(QString, edit);
        QFETCH(bool, weighingsChange);
        QFETCH(bool, checkIn);
        const QString db = m_server.freshDatabase();
        Farm farm(m_server, db, QStringLiteral("Hof X"));
        // Both series in house 4, where the check-in rows tie both to the new flock.
        const int edited = farm.addSeries(QStringLiteral("7101-0001"), 3, 4, T0, 50);
        const int kept = farm.addSeries(QStringLiteral("7101-0001"), 4, 4, T0.addDays(1), 20);
        QVERIFY(push(farm).complete());
        // The untouched series' server copy, kept to show later that it was not rewritten.
        const QString keptBefore = serverWeighings(m_server, db, kept);

        QVERIFY(exec(farm, edit.arg(edited)));
        if (checkIn) {
            YesToAll yes;
            FlockBook book(*farm.dm);
            QCOMPARE(book.save(flockInHouse4(QStringLiteral("Durchgang 3")), yes),
                     FlockBook::SaveResult::CheckedIn);
        }
        const CentralPush::Result r = push(farm);
        QVERIFY2(r.complete(), qPrintable(r.stopText + r.reasons.join(QLatin1Char('\n'))));
        // A check-in changes both series, so 2 are planned, otherwise only the edited one; a
        // weighing edit replaces and sends that series once, and the rest are taken as held:
        // deleting weighings then checking in gives planned 2, sent 1, already 1.
        QCOMPARE(r.planned, checkIn ? 2 : 1);
        QCOMPARE(r.replaced, weighingsChange ? 1 : 0);
        QCOMPARE(r.sent, weighingsChange ? 1 : 0);
        QCOMPARE(r.already, r.planned - r.sent);
        // The edited series' weighings now match the file; the untouched one's are as before.
        QCOMPARE(serverWeighings(m_server, db, edited), localWeighings(farm, edited));
        QCOMPARE(serverWeighings(m_server, db, kept), keptBefore);
        // House, comment and flock of the edited series must read the same in the file and on the
        // server.
        QSqlQuery q(farm.dm->connection());
        QVERIFY(q.exec(QStringLiteral("SELECT printf('%s|%s|%s', houses_id, coalesce(comment, ''), "
                                      "coalesce(flocks_id, '')) FROM testseries WHERE _id = %1")
                           .arg(edited)));
        QVERIFY(q.next());
        QCOMPARE(m_server.pg.value(QStringLiteral("SELECT format('%s|%s|%s', house, coalesce(comment, ''), "
                                                  "coalesce(flock_local_id::text, '')) FROM floka.series "
                                                  "WHERE local_id = %1")
                                       .arg(edited),
                                   db),
                 q.value(0).toString());
        // Still 2 series, none half stored, both marked here.
        const ServerContents c = ServerContents::of(m_server, db);
        QCOMPARE(c.series, 2);
        QCOMPARE(c.halfSeries, 0);
        QCOMPARE(farm.markedCount(), 2);

        // Equal now: nothing more to send.
        const CentralPush::Result again = push(farm);
        QVERIFY(again.complete());
        QCOMPARE(again.planned, 0);
    }

    // Another program changes a series while it is being pushed (the window stores a weighing,
    // corrects a gender, writes a comment): the push does not mark it as held, and the next
    // push makes the server equal to the file; a series left alone is not read again.
    void changedDuringThePush_data()
    {
        QTest::addColumn<QString>("edit"); // %1 is the series being sent
        QTest::addColumn<bool>("weighingsChange");
        // Weighing number 30001 follows the 30000 the series has; only the comment row leaves the
        // weighings alone.
        QTest::newRow("weighing added")
            << "INSERT INTO measurements (testseries_id, value, mt, timestamp, number, gender1) "
               "VALUES (%1, 1234, 1, '2025-05-13 08:00:00', 30001, 1)"
            << true;
        QTest::newRow("gender corrected")
            << "UPDATE measurements SET gender1 = 2 WHERE testseries_id = %1 AND number = 5" << true;
        QTest::newRow("comment written")
            << "UPDATE testseries SET comment = 'nachgewogen' WHERE _id = %1" << false;
    }
    void changedDuringThePush()
    {
        QFETCH(QString, edit);
        QFETCH(bool, weighingsChange);
        const QString db = m_server.freshDatabase();
        Farm farm(m_server, db, QStringLiteral("Hof W"));
        const int kept = farm.addSeries(QStringLiteral("7301-0001"), 1, 2, T0, 40);
        // 30000 weighings make the edited series go out in several blocks, so the edit lands after
        // its first block and before its end.
        const int edited = farm.addSeries(QStringLiteral("7301-0001"), 2, 2, T0.addDays(1), 30000);

        Recorder rec;
        rec.cutSeries = 2;
        rec.onFirstBlockOfSeries = [&] {
            // A second SQLite connection on the same file plays the other program: it opens, runs
            // the edit, and closes before the push reads on.
            QSqlDatabase other =
                QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("window"));
            other.setDatabaseName(farm.dm->databasePath());
            QVERIFY(other.open());
            QSqlQuery q(other);
            QVERIFY2(q.exec(edit.arg(edited)), qPrintable(q.lastError().text()));
            q.finish();
            other.close();
        };
        // A "window" connection left by an earlier data row is removed before the push, and this
        // row's after it, once the callback's QSqlDatabase is gone.
        QSqlDatabase::removeDatabase(QStringLiteral("window"));
        const CentralPush::Result r = push(farm, &rec);
        QSqlDatabase::removeDatabase(QStringLiteral("window"));
        QVERIFY2(r.complete(), qPrintable(r.stopText + r.reasons.join(QLatin1Char('\n'))));
        // Both series went, but only the untouched one is marked.
        QCOMPARE(r.sent, 2);
        QVERIFY(!farm.markOf(kept).isEmpty());
        QVERIFY(farm.markOf(edited).isEmpty());

        const CentralPush::Result again = push(farm);
        QVERIFY2(again.complete(), qPrintable(again.stopText));
        // The next push plans only the edited series: replaced when its weighings changed,
        // otherwise taken as held with only its row updated; the server's comment follows the
        // edit.
        QCOMPARE(again.planned, 1);
        QCOMPARE(again.replaced, weighingsChange ? 1 : 0);
        QCOMPARE(again.already, weighingsChange ? 0 : 1);
        QCOMPARE(serverWeighings(m_server, db, edited), localWeighings(farm, edited));
        QCOMPARE(m_server.pg.value(
                     QStringLiteral("SELECT coalesce(comment, '') FROM floka.series WHERE local_id = %1")
                         .arg(edited),
                     db),
                 edit.contains(QLatin1String("comment")) ? QStringLiteral("nachgewogen") : QString());
        // Both marked now, and a third push finds nothing to plan.
        QCOMPARE(farm.markedCount(), 2);
        QCOMPARE(push(farm).planned, 0);
    }

    // Series the server lost (restored from an older backup) are sent again, though they are
    // marked here; what the server still holds is not.
    void seriesLostOnTheServer()
    {
        const QString db = m_server.freshDatabase();
        Farm farm(m_server, db, QStringLiteral("Hof L"));
        // Series 1 to 3 of 10, 20 and 30 weighings, one day apart.
        for (int i = 1; i <= 3; ++i)
            farm.addSeries(QStringLiteral("7201-0001"), i, 2, T0.addDays(i), 10 * i);
        QVERIFY(push(farm).complete());
        // Series 1 and 3 go from the server, the 20-weighing series 2 stays, and all three stay
        // marked here.
        QVERIFY(m_server.pg.psql(QStringLiteral("DELETE FROM floka.series WHERE series_no IN (1, 3)"),
                                 nullptr, db));
        QCOMPARE(ServerContents::of(m_server, db).series, 1);
        QCOMPARE(farm.markedCount(), 3);

        const CentralPush::Result r = push(farm);
        QVERIFY2(r.complete(), qPrintable(r.stopText));
        // The two lost ones are sent again, not counted as replacements: 20 + 10 + 30 = 60
        // weighings.
        QCOMPARE(r.planned, 2);
        QCOMPARE(r.sent, 2);
        QCOMPARE(r.replaced, 0);
        const ServerContents c = ServerContents::of(m_server, db);
        QCOMPARE(c.series, 3);
        QCOMPARE(c.weighings, 60);
        QCOMPARE(c.halfSeries, 0);
        QCOMPARE(push(farm).planned, 0);
    }

    // A value the server cannot take holds up neither its series nor the others, nor the
    // flocks, at any push: a NUL is dropped (and logged), a number beyond the server's column
    // is sent empty and said once, naming the series.
    void rowsTheServerCannotTake_data()
    {
        QTest::addColumn<QString>("edit");     // on the local file; %1 is the series with the bad value
        QTest::addColumn<QString>("onServer"); // what the server holds of it afterwards
        QTest::addColumn<QString>("expected");
        QTest::addColumn<QString>("note"); // a piece of the one note said, or empty: no note
        // A piece the event log must hold, or empty for no check.
        QTest::addColumn<QString>("logged");
        // Edits without %1 act on the file as a whole, here by adding a flock with a NUL in its
        // name.
        QTest::newRow("NUL in a flock's name") << "INSERT INTO flocks (number, description, hatchdate, "
                                                  "check_in) VALUES (2, 'Durch' || char(0) || "
                                                  "'gang', '2025-05-10', '2025-05-11')"
                                               << "SELECT name FROM floka.flocks"
                                               << "Durchgang"
                                               << ""
                                               << "NUL-Zeichen";
        QTest::newRow("NUL in a comment")
            << "UPDATE testseries SET comment = 'vor' || char(0) || 'nach' WHERE _id = %1"
            << "SELECT comment FROM floka.series WHERE series_no = 1"
            << "vornach"
            << ""
            << "NUL-Zeichen";
        QTest::newRow("no serial number")
            << "UPDATE testseries SET dev_sn = NULL WHERE _id = %1"
            << "SELECT format('[%s]', dev_sn) FROM floka.series WHERE series_no = 1"
            << "[]"
            << ""
            << "";
        QTest::newRow("farm number beyond the server's integers")
            << "UPDATE testseries SET farms_id = 99999999999 WHERE _id = %1"
            << "SELECT coalesce(farm::text, 'empty') FROM floka.series WHERE series_no = 1"
            << "empty"
            << "farms_id 99999999999"
            << "farms_id 99999999999";
        QTest::newRow("gender beyond the server's range")
            << "UPDATE measurements SET gender1 = 70000 WHERE testseries_id = %1 AND number = 3"
            << "SELECT count(*) FROM floka.weighings w JOIN floka.series s ON s.id = w.series_id "
               "WHERE s.series_no = 1 AND w.gender IS NULL"
            << "1"
            << "gender1 70000"
            << "gender1 70000";
        QTest::newRow("flock's house beyond the server's integers")
            << "INSERT INTO flocks (number, description, hatchdate, check_in) VALUES (3000000000, 'Weit', "
               "'2025-05-10', '2025-05-11')"
            << "SELECT coalesce(house::text, 'empty') FROM floka.flocks"
            << "empty"
            << "number 3000000000"
            << "";
    }
    void rowsTheServerCannotTake()
    {
        QFETCH(QString, edit);
        QFETCH(QString, onServer);
        QFETCH(QString, expected);
        QFETCH(QString, note);
        QFETCH(QString, logged);
        const QString db = m_server.freshDatabase();
        Farm farm(m_server, db, QStringLiteral("Hof N"));
        // Two series of 10 weighings; the first takes the bad value.
        const int bad = farm.addSeries(QStringLiteral("7301-0001"), 1, 2, T0, 10);
        farm.addSeries(QStringLiteral("7301-0001"), 2, 2, T0.addDays(1), 10);
        // Edits without %1 run as written.
        QVERIFY(exec(farm, edit.contains(QLatin1String("%1")) ? edit.arg(bad) : edit));

        Recorder rec;
        const CentralPush::Result r = push(farm, &rec);
        // Despite the bad value both series go and all 20 weighings arrive.
        QVERIFY2(r.complete(), qPrintable(r.stopText + r.reasons.join(QLatin1Char('\n'))));
        QCOMPARE(r.sent, 2);
        QCOMPARE(ServerContents::of(m_server, db).weighings, 20);
        QCOMPARE(m_server.pg.value(onServer, db), expected);
        // At most one note; for a value in a series or weighing row it names the series' serial
        // number.
        QCOMPARE(rec.notes.size(), note.isEmpty() ? 0 : 1);
        if (!note.isEmpty()) {
            QVERIFY2(rec.notes.first().contains(note), qPrintable(rec.notes.first()));
            if (edit.contains(QLatin1String("testseries")) || edit.contains(QLatin1String("measurements")))
                QVERIFY2(rec.notes.first().contains(QLatin1String("7301-0001")),
                         qPrintable(rec.notes.first()));
        }
        if (!logged.isEmpty()) QVERIFY2(eventLog(farm).contains(logged), qPrintable(eventLog(farm)));

        // Stored as far as it can be: the next push has nothing to send and nothing to say.
        Recorder next;
        // The recorder of the second push must stay without notes.
        const CentralPush::Result again = push(farm, &next);
        QVERIFY(again.complete());
        QCOMPARE(again.planned, 0);
        QVERIFY2(next.notes.isEmpty(), qPrintable(next.notes.join(QLatin1Char('\n'))));
    }

    // A table another connection keeps locked stops the push after the lock time-out with a
    // message naming that table (also where the statement that waited names several), instead of
    // waiting for ever; the next push sends everything.
    void lockedTable_data()
    {
        QTest::addColumn<QString>("table");
        QTest::addColumn<bool>("seriesMarked"); // the series went before the push met the lock
        // With daily statistics locked, the series has gone before the push meets the lock and is
        // marked; a lock on series or sites stops it earlier.
        QTest::newRow("series") << "floka.series" << false;
        QTest::newRow("daily statistics") << "floka.daily_statistics" << true;
        QTest::newRow("sites") << "floka.sites" << false;
    }
    void lockedTable()
    {
        QFETCH(QString, table);
        QFETCH(bool, seriesMarked);
        const QString db = m_server.freshDatabase();
        Farm farm(m_server, db, QStringLiteral("Hof T"));
        const int id = farm.addSeries(QStringLiteral("7401-0001"), 1, 1, T0, 10);
        // Settings written anew with lock_timeout=1, which config() reads as lockTimeoutSeconds 1.
        farm.dir.writeSettings(QStringLiteral("[General]\nlang=de\n[Central]\nhost=%1\nport=%2\ndatabase=%3\n"
                                              "user=%4\npassfile=%5\nsite=Hof T\nlock_timeout=1\n")
                                   .arg(m_server.pg.socketDir())
                                   .arg(m_server.pg.port())
                                   .arg(db, FarmRole, farm.passfile));
        QCOMPARE(farm.config().lockTimeoutSeconds, 1);
        {
            // Connected with the farm's own configuration, this connection creates the tables,
            // adds the site and holds the lock in an open transaction while the push runs.
            PgConnection admin(farm.config(), {});
            CentralSchema::ensure(admin, {});
            // The site exists, so that only the lock stops the push.
            admin.exec("INSERT INTO floka.sites (name) VALUES ('Hof T')");
            admin.begin();
            admin.exec(
                QStringLiteral("LOCK TABLE %1 IN ACCESS EXCLUSIVE MODE").arg(table).toUtf8().constData());
            // The push stops with TimedOut after the 1 s lock time-out, naming the locked table
            // followed by a space and the time-out.
            const CentralPush::Result r = push(farm);
            QVERIFY(r.stopped());
            QCOMPARE(int(r.stopKind), int(CentralError::Kind::TimedOut));
            QVERIFY2(r.stopText.contains(QStringLiteral("Tabelle %1 ").arg(table)) &&
                         r.stopText.contains(QLatin1String("1 Sekunden")),
                     qPrintable(r.stopText));
            QCOMPARE(farm.markOf(id).isEmpty(), !seriesMarked);
            // Rolling back ends the lock; the next push then sends everything and marks the
            // series.
            admin.rollbackQuietly();
        }
        QVERIFY(push(farm).complete());
        QVERIFY(!farm.markOf(id).isEmpty());
    }

    // The local file fails part-way through a series' weighings (a damaged page): the push ends
    // with the file's message, the server keeps nothing of that series, nothing of it or after
    // it is marked, and a push of the mended file sends it whole.
    void readErrorPartWay()
    {
        const QString db = m_server.freshDatabase();
        Farm farm(m_server, db, QStringLiteral("Hof F"));
        const int before = farm.addSeries(QStringLiteral("7601-0001"), 1, 1, T0, 20);
        const int damaged = farm.addSeries(QStringLiteral("7601-0001"), 2, 1, T0.addDays(1), 300);
        const int after = farm.addSeries(QStringLiteral("7601-0001"), 3, 1, T0.addDays(2), 5);
        QSqlQuery q(farm.dm->connection());
        // The _id 120 past the series' first: the weighings before it read well, the ones from it
        // on fail.
        QVERIFY(q.exec(QStringLiteral("SELECT min(_id) + 120 FROM measurements WHERE testseries_id = %1")
                           .arg(damaged)) &&
                q.next());
        const int firstBad = q.value(0).toInt();
        q.finish();
        // A view in the table's place whose weight turns into an integer overflow from there on.
        QVERIFY(exec(farm, QStringLiteral("ALTER TABLE measurements RENAME TO measurements_kept")));
        // abs() of the smallest 64-bit integer is an integer overflow in SQLite, so reading value
        // for any row from firstBad on raises that error.
        QVERIFY(exec(
            farm, QStringLiteral("CREATE VIEW measurements AS SELECT _id, testseries_id, CASE WHEN _id >= %1 "
                                 "THEN abs(-9223372036854775807 - 1) ELSE value END AS value, mt, timestamp, "
                                 "number, gender1, gender FROM measurements_kept")
                      .arg(firstBad)));

        const CentralPush::Result r = push(farm);
        // A Local stop with SQLite's message; the series before is marked, the damaged one and the
        // one after are not, and the server holds no row of the damaged one.
        QVERIFY(r.stopped());
        QCOMPARE(int(r.stopKind), int(CentralError::Kind::Local));
        QVERIFY2(r.stopText.contains(QLatin1String("integer overflow")), qPrintable(r.stopText));
        QVERIFY(!r.complete());
        QVERIFY(!farm.markOf(before).isEmpty());
        QVERIFY(farm.markOf(damaged).isEmpty());
        QVERIFY(farm.markOf(after).isEmpty());
        QCOMPARE(
            m_server.count(
                db, QStringLiteral("SELECT count(*) FROM floka.series WHERE local_id = %1").arg(damaged)),
            0);
        QCOMPARE(ServerContents::of(m_server, db).halfSeries, 0);
        QVERIFY(eventLog(farm).contains(QLatin1String("integer overflow")));

        // Dropping the view and renaming the table back mends the file; 20 + 300 + 5 = 325
        // weighings afterwards.
        QVERIFY(exec(farm, QStringLiteral("DROP VIEW measurements")));
        QVERIFY(exec(farm, QStringLiteral("ALTER TABLE measurements_kept RENAME TO measurements")));
        const CentralPush::Result mended = push(farm);
        QVERIFY2(mended.complete(), qPrintable(mended.stopText));
        QCOMPARE(serverWeighings(m_server, db, damaged), localWeighings(farm, damaged));
        QCOMPARE(ServerContents::of(m_server, db).weighings, 325);
    }

    // A series deleted here goes on the server too, with its weighings and its day, each in a
    // transaction of its own; another site's series with the same local ids stay.
    void deletedHereGoesThere()
    {
        const QString db = m_server.freshDatabase();
        {
            // A neighbour with the same local ids, 3 series of 10 weighings, pushed first under
            // its own site.
            Farm neighbour(m_server, db, QStringLiteral("Nachbarhof"));
            for (int i = 1; i <= 3; ++i)
                neighbour.addSeries(QStringLiteral("7701-0001"), i, 2, T0.addDays(i), 10);
            QVERIFY(push(neighbour).complete());
        }
        Farm farm(m_server, db, QStringLiteral("Hof E"));
        QList<int> ids;
        // This farm's series have 10, 20 and 30 weighings, one per day from the day after T0.
        for (int i = 1; i <= 3; ++i)
            ids << farm.addSeries(QStringLiteral("7702-0001"), i, 2, T0.addDays(i), 10 * i);
        QVERIFY(push(farm).complete());
        // Hof E's house days as a comma list, to see which day goes.
        const QString houseDays = QStringLiteral(
            "SELECT string_agg(day::text, ',' ORDER BY day) FROM floka.house_day WHERE site = 'Hof E'");
        QCOMPARE(m_server.pg.value(houseDays, db), QStringLiteral("2025-05-13,2025-05-14,2025-05-15"));

        // The middle series' weighings, then its row, are deleted in the file.
        QVERIFY(exec(farm, QStringLiteral("DELETE FROM measurements WHERE testseries_id = %1").arg(ids[1])));
        QVERIFY(exec(farm, QStringLiteral("DELETE FROM testseries WHERE _id = %1").arg(ids[1])));
        const CentralPush::Result r = push(farm);
        QVERIFY2(r.complete(), qPrintable(r.stopText + r.reasons.join(QLatin1Char('\n'))));
        // One series removed and none planned; the middle day leaves the house days, Hof E keeps
        // 10 + 30 of its 60 weighings and the neighbour its 30.
        QCOMPARE(r.deleted, 1);
        QCOMPARE(r.planned, 0);
        QCOMPARE(m_server.pg.value(houseDays, db), QStringLiteral("2025-05-13,2025-05-15"));
        QCOMPARE(m_server.count(
                     db, QStringLiteral("SELECT count(*) FROM floka.series s JOIN floka.sites t ON t.id = "
                                        "s.site_id WHERE t.name = 'Hof E'")),
                 2);
        const ServerContents c = ServerContents::of(m_server, db);
        QCOMPARE(c.series, 5);
        QCOMPARE(c.weighings, 30 + 10 + 30);
        QCOMPARE(c.halfSeries, 0);
        // The event log says how many series were removed on the server.
        QVERIFY(eventLog(farm).contains(QLatin1String("1 Messreihen auf dem Server entfernt")));

        // A second push finds nothing more to remove.
        const CentralPush::Result again = push(farm);
        QVERIFY(again.complete());
        QCOMPARE(again.deleted, 0);
        QCOMPARE(again.planned, 0);
    }

    // A series' start, serial number or number corrected here (by a script, by the maintenance
    // window): the server's series follows it, still once, with its weighings once.
    void correctedIdentity_data()
    {
        QTest::addColumn<QString>("edit");     // %1: the series
        QTest::addColumn<QString>("onServer"); // dev_sn|series_no|started_at afterwards
        // Each row changes one of start, serial number or series number, and gives the server's
        // identity expected afterwards; the other parts stay as addSeries made them.
        QTest::newRow("start") << "UPDATE testseries SET date = '2025-05-12 07:45:00' WHERE _id = %1"
                               << "7801-0001|5|2025-05-12 07:45:00";
        QTest::newRow("serial number") << "UPDATE testseries SET dev_sn = '7801-0002' WHERE _id = %1"
                                       << "7801-0002|5|2025-05-12 06:30:00";
        QTest::newRow("series number") << "UPDATE testseries SET testseries_id = 6 WHERE _id = %1"
                                       << "7801-0001|6|2025-05-12 06:30:00";
    }
    void correctedIdentity()
    {
        QFETCH(QString, edit);
        QFETCH(QString, onServer);
        const QString db = m_server.freshDatabase();
        Farm farm(m_server, db, QStringLiteral("Hof I"));
        const int id = farm.addSeries(QStringLiteral("7801-0001"), 5, 2, T0, 100);
        QVERIFY(push(farm).complete());
        QVERIFY(exec(farm, edit.arg(id)));
        // One planned and still one series on the server with its 100 weighings, its identity as
        // the file now has it.
        const CentralPush::Result r = push(farm);
        QVERIFY2(r.complete(), qPrintable(r.stopText + r.reasons.join(QLatin1Char('\n'))));
        QCOMPARE(r.planned, 1);
        const ServerContents c = ServerContents::of(m_server, db);
        QCOMPARE(c.series, 1);
        QCOMPARE(c.weighings, 100);
        QCOMPARE(
            m_server.pg.value(QStringLiteral("SELECT format('%s|%s|%s', dev_sn, series_no, started_at) FROM "
                                             "floka.series WHERE local_id = %1")
                                  .arg(id),
                              db),
            onServer);
        QCOMPARE(push(farm).planned, 0);
    }

    // The server's daily figures are the program's: figuresFor() over the same series gives the
    // same count, mean, extremes, SD, CV and uniformity, and leaves out the same ones.
    void viewsMatchFigures()
    {
        const QString db = m_server.freshDatabase();
        Farm farm(m_server, db, QStringLiteral("Hof V"));
        // Keyed by house and day, listing the series ids of that house-day, as the server's daily
        // rows group them.
        QMap<QPair<int, QDate>, QList<int>> days;
        // The serial number carries the house; the series number is built from the map's size and
        // the count.
        auto add = [&](int house, const QDateTime& start, int count, int mean, int mt, bool decimals) {
            days[{house, start.date()}]
                << farm.addSeries(QStringLiteral("8001-%1").arg(house), days.size() * 10 + count, house,
                                  start, count, mean, mt, decimals);
        };
        // 5 series on 4 house-days; house 1 on T0's day holds two series.
        add(1, T0, 400, 1200, 1, false);
        add(1, T0.addSecs(3600), 350, 1260, 1, false); // a second series on the same day
        add(1, T0.addDays(1), 300, 1400, 1, true);     // chick weighing: two decimals
        add(2, T0, 50, 2600, 3, false);                // group weighings: no SD, no uniformity
        add(3, T0, 1, 800, 1, false);                  // a single bird: no SD
        QVERIFY(push(farm).complete());

        PgConnection c(farm.config(), {});
        CentralStats::Filter f;
        f.site = QStringLiteral("Hof V");
        // The server's house-day rows of this site, read through CentralStats.
        const QList<HouseDay> rows = CentralStats::houseDays(c, f, {});
        QCOMPARE(rows.size(), days.size());
        // For each row the same series are evaluated here with figuresFor over all genders in
        // grams, and each figure compared with near().
        for (const HouseDay& d : rows) {
            const QList<int> ids = days.value({d.house.value_or(-1), d.day});
            QVERIFY(!ids.isEmpty());
            Selection sel;
            sel.selectedIds = ids;
            sel.currentId = ids.first();
            sel.gender = GenderFilter::All;
            sel.unit = WeightUnit::fromName(QStringLiteral("g"));
            const Figures fig = figuresFor(*farm.dm, sel);
            const SummaryStatistics& a = fig.stats;
            const QString where =
                QStringLiteral("house %1 on %2").arg(*d.house).arg(d.day.toString(Qt::ISODate));
            QVERIFY2(d.series == ids.size(), qPrintable(where));
            QVERIFY2(d.birds == fig.birds && d.weighings == fig.weighings, qPrintable(where));
            QVERIFY2(near(*d.mean, a.avg) && near(*d.minWeight, a.min) && near(*d.maxWeight, a.max),
                     qPrintable(where));
            // sd and cv exist on the server exactly when the program computed an SD; uniformity
            // likewise.
            QVERIFY2(d.sd.has_value() == a.stdaComputed, qPrintable(where));
            if (a.stdaComputed) {
                QVERIFY2(near(*d.sd, a.stda),
                         qPrintable(where + QStringLiteral(" sd %1 / %2").arg(*d.sd).arg(a.stda)));
                QVERIFY2(near(*d.cvPercent, a.varianz * 100), qPrintable(where));
            }
            QVERIFY2(d.uniformityPercent.has_value() == a.unifComputed, qPrintable(where));
            if (a.unifComputed) QVERIFY2(near(*d.uniformityPercent, a.unif), qPrintable(where));
        }
        // The cases the table is made of are all there.
        QVERIFY(std::any_of(rows.begin(), rows.end(), [](const HouseDay& d) { return d.series == 2; }));
        QVERIFY(
            std::any_of(rows.begin(), rows.end(), [](const HouseDay& d) { return !d.uniformityPercent; }));
        QVERIFY(std::any_of(rows.begin(), rows.end(),
                            [](const HouseDay& d) { return d.uniformityPercent && !d.sd; }));
    }

    // Flocks and the stored daily statistics follow the farm: a second push replaces them.
    void flocksAndDailyStatistics()
    {
        const QString db = m_server.freshDatabase();
        Farm farm(m_server, db, QStringLiteral("Hof F"));
        // Three series of 100 weighings in house 4 on consecutive days, means 300, 340 and 380.
        for (int day = 0; day < 3; ++day)
            farm.addSeries(QStringLiteral("9001-0001"), day + 1, 4, T0.addDays(day), 100, 300 + 40 * day);
        YesToAll yes;
        FlockBook book(*farm.dm);
        FlockInput in = flockInHouse4(QStringLiteral("Durchgang 1"));
        // The check-in ties the series to the flock and computes its daily statistics here.
        QCOMPARE(book.save(in, yes), FlockBook::SaveResult::CheckedIn);
        QVERIFY(push(farm).complete());
        QCOMPARE(m_server.count(db, QStringLiteral("SELECT count(*) FROM floka.flocks")), 1);
        QCOMPARE(
            m_server.pg.value(
                QStringLiteral("SELECT format('%s|%s|%s', name, breed, check_in) FROM floka.flocks"), db),
            QStringLiteral("Durchgang 1|Ross 308|2025-05-12"));
        // One daily row per day, 3 in all, each day's count and mean as the local statistic table
        // has them.
        QCOMPARE(m_server.count(db, QStringLiteral("SELECT count(*) FROM floka.daily_statistics")), 3);
        QSqlQuery q(farm.dm->connection());
        QVERIFY(
            q.exec(QStringLiteral("SELECT group_concat(printf('%s:%d:%.2f', date, scount, savg), ',') FROM "
                                  "(SELECT * FROM statistic ORDER BY date)")));
        QVERIFY(q.next());
        QCOMPARE(
            m_server.pg.value(
                QStringLiteral("SELECT string_agg(format('%s:%s:%s', day, birds, "
                               "to_char(mean, 'FM99990.00')), ',' ORDER BY day) FROM floka.daily_statistics"),
                db),
            q.value(0).toString());

        // A fourth day, the flock saved again (its days computed again) and checked out: the
        // server's copy is replaced, not added to.
        farm.addSeries(QStringLiteral("9001-0001"), 4, 4, T0.addDays(3), 100, 420);
        // Check-out four days after T0's day; saving again counts as an update.
        in.checkOut = T0.date().addDays(4);
        QCOMPARE(book.save(in, yes), FlockBook::SaveResult::Updated);
        QVERIFY(push(farm).complete());
        // Still one flock, now with its check-out, and as many daily rows as the local book holds
        // for the newest flock of house 4: 4.
        QCOMPARE(m_server.count(db, QStringLiteral("SELECT count(*) FROM floka.flocks")), 1);
        QCOMPARE(m_server.pg.value(QStringLiteral("SELECT check_out FROM floka.flocks"), db),
                 QStringLiteral("2025-05-16"));
        QCOMPARE(m_server.count(db, QStringLiteral("SELECT count(*) FROM floka.daily_statistics")),
                 qint64(book.statisticRows(book.newestFlock(4)).size()));
        QCOMPARE(m_server.count(db, QStringLiteral("SELECT count(*) FROM floka.daily_statistics")), 4);
    }

    // Series pushed before their flock was checked in: the check-in ties them to the flock here,
    // and the next push gives the server's series the flock too, without sending a weighing
    // twice. Series of another house keep their mark.
    void flockCheckedInAfterThePush()
    {
        const QString db = m_server.freshDatabase();
        Farm farm(m_server, db, QStringLiteral("Hof G"));
        // a and b in house 4, other in house 5, 30 weighings each.
        const int a = farm.addSeries(QStringLiteral("9001-0002"), 1, 4, T0, 30);
        const int b = farm.addSeries(QStringLiteral("9001-0002"), 2, 4, T0.addDays(1), 30);
        const int other = farm.addSeries(QStringLiteral("9001-0002"), 3, 5, T0.addDays(1), 30);
        QVERIFY(push(farm).complete());
        // None of the three has a flock on the server after the first push.
        QCOMPARE(m_server.count(db, QStringLiteral("SELECT count(*) FROM floka.series WHERE flock_local_id IS NULL")), 3);

        YesToAll yes;
        FlockBook book(*farm.dm);
        FlockInput in = flockInHouse4(QStringLiteral("Durchgang 2"));
        // The check-in ties a and b to the flock and takes their marks away; other, in house 5,
        // keeps its mark.
        QCOMPARE(book.save(in, yes), FlockBook::SaveResult::CheckedIn);
        QVERIFY(farm.markOf(a).isEmpty() && farm.markOf(b).isEmpty());
        QVERIFY(!farm.markOf(other).isEmpty());

        const CentralPush::Result r = push(farm);
        QVERIFY2(r.complete(), qPrintable(r.stopText + r.reasons.join(QLatin1Char('\n'))));
        // Both are planned and taken as held: nothing sent, only their flock given to the server's
        // rows.
        QCOMPARE(r.planned, 2);
        QCOMPARE(r.already, 2);
        QCOMPARE(r.sent, 0);
        QCOMPARE(farm.markedCount(), 3);
        QSqlQuery q(farm.dm->connection());
        // The flock id of house 4's series, which must be a single one.
        QVERIFY(q.exec(QStringLiteral("SELECT DISTINCT flocks_id FROM testseries WHERE houses_id = 4")));
        QVERIFY(q.next());
        const QString flock = q.value(0).toString();
        QVERIFY(!flock.isEmpty() && !q.next());
        // Ordered by series number: a and b carry the flock, other none; still 90 weighings.
        QCOMPARE(m_server.pg.value(QStringLiteral("SELECT string_agg(coalesce(flock_local_id::text, '-'), ',' "
                                                  "ORDER BY series_no) FROM floka.series"),
                                   db),
                 QStringLiteral("%1,%1,-").arg(flock));
        QCOMPARE(ServerContents::of(m_server, db).weighings, 90);
        // Saving the flock again changes no series: nothing to push.
        QCOMPARE(book.save(in, yes), FlockBook::SaveResult::Updated);
        QCOMPARE(farm.markedCount(), 3);
    }

    // A restocked house: flock A pushed while it was the only one, then checked out, flock B
    // checked in and weighed. The server keeps A's record and days beside B's, each daily row
    // naming its flock, and every series its own flock.
    void aRestockedHouseSendsBothFlocks()
    {
        const QString db = m_server.freshDatabase();
        Farm farm(m_server, db, QStringLiteral("Hof R"));
        // Flock A's three series, 30 weighings each, means 300 to 380.
        for (int day = 0; day < 3; ++day)
            farm.addSeries(QStringLiteral("9001-0003"), day + 1, 4, T0.addDays(day), 30, 300 + 40 * day);
        YesToAll yes;
        FlockBook book(*farm.dm);
        FlockInput a = flockInHouse4(QStringLiteral("Durchgang A"));
        QCOMPARE(book.save(a, yes), FlockBook::SaveResult::CheckedIn);
        QVERIFY(push(farm).complete());
        // A's local id, taken while it is still the newest flock of house 4.
        const int aId = book.newestFlock(4);
        QCOMPARE(book.checkOut(aId, T0.date().addDays(5)), FlockBook::CheckOutResult::Done);

        // Two days for B, ten and eleven days after T0, in the same house.
        for (int day = 10; day < 12; ++day)
            farm.addSeries(QStringLiteral("9001-0003"), day + 1, 4, T0.addDays(day), 30,
                           60 + 40 * (day - 10));
        FlockInput b = flockInHouse4(QStringLiteral("Durchgang B"));
        // B hatched the day before its check-in, ten days after T0.
        b.hatch = T0.date().addDays(9);
        b.checkIn = T0.date().addDays(10);
        QCOMPARE(book.save(b, yes), FlockBook::SaveResult::CheckedIn);
        const int bId = book.newestFlock(4);
        const CentralPush::Result r = push(farm);
        QVERIFY2(r.complete(), qPrintable(r.stopText + r.reasons.join(QLatin1Char('\n'))));

        // Both flock records by local id: A with its check-out, B still in the house.
        QCOMPARE(m_server.pg.value(
                     QStringLiteral("SELECT string_agg(format('%s|%s|%s|%s|%s', local_id, house, name, "
                                    "check_in, coalesce(check_out::text, '-')), ',' ORDER BY local_id) "
                                    "FROM floka.flocks"),
                     db),
                 QStringLiteral("%1|4|Durchgang A|2025-05-12|2025-05-17,%2|4|Durchgang B|2025-05-22|-")
                     .arg(aId)
                     .arg(bId));
        QSqlQuery q(farm.dm->connection());
        QVERIFY(q.exec(
            QStringLiteral("SELECT group_concat(printf('%d:%s:%d:%.2f', flocks_id, date, scount, savg), ',') "
                           "FROM (SELECT * FROM statistic ORDER BY flocks_id, date)")));
        QVERIFY(q.next());
        const QString local = q.value(0).toString();
        // Five local daily rows, A's three and B's two; the server's rows, ordered by flock and
        // day, must read the same.
        QCOMPARE(local.count(QLatin1Char(',')), 4);
        QCOMPARE(m_server.pg.value(
                     QStringLiteral("SELECT string_agg(format('%s:%s:%s:%s', flock_local_id, day, birds, "
                                    "to_char(mean, 'FM99990.00')), ',' ORDER BY flock_local_id, day) "
                                    "FROM floka.daily_statistics"),
                     db),
                 local);
        // By series number: A's three series, then B's two.
        QCOMPARE(
            m_server.pg.value(QStringLiteral("SELECT string_agg(coalesce(flock_local_id::text, '-'), ',' "
                                             "ORDER BY series_no) FROM floka.series"),
                              db),
            QStringLiteral("%1,%1,%1,%2,%2").arg(aId).arg(bId));
    }

    // Creating and upgrading the server's tables: once, by whoever comes first; a second run
    // changes nothing and keeps the server's id.
    void schemaIsCreatedOnce()
    {
        const QString db = m_server.freshDatabase();
        Farm farm(m_server, db, QStringLiteral("Hof S"));
        PgConnection c(farm.config(), {});
        // A fresh database reports version 0.
        QCOMPARE(CentralSchema::version(c), 0);
        const CentralSchema::Ensured first = CentralSchema::ensure(c, {});
        QCOMPARE(first.before, 0);
        QCOMPARE(first.after, CentralSchema::CurrentVersion);
        const CentralSchema::Ensured second = CentralSchema::ensure(c, {});
        QCOMPARE(second.before, CentralSchema::CurrentVersion);
        QCOMPARE(second.serverId, first.serverId);
        // One schema_version row per version, so the rows count up to CurrentVersion.
        QCOMPARE(m_server.count(db, QStringLiteral("SELECT count(*) FROM floka.schema_version")),
                 CentralSchema::CurrentVersion);
        // A row for a version beyond the program's makes ensure throw.
        c.exec(QStringLiteral("INSERT INTO floka.schema_version (version, program) VALUES (%1, 'floka 9')")
                   .arg(CentralSchema::CurrentVersion + 1)
                   .toUtf8()
                   .constData());
        QVERIFY_THROWS_EXCEPTION(CentralError, CentralSchema::ensure(c, {}));
    }

    // Tables of version 1, with series pushed by a program of that version: they are upgraded,
    // and their series, which carry no digest, are replaced once and are equal from then on.
    void schemaOfVersion1IsUpgraded()
    {
        const QString db = m_server.freshDatabase();
        Farm farm(m_server, db, QStringLiteral("Hof U"));
        const int id = farm.addSeries(QStringLiteral("7501-0001"), 1, 1, T0, 25);
        {
            // Version-1 tables built by their script in one transaction, with one site and a
            // series row without weighings or digest, as a program of that version left it.
            PgConnection c(farm.config(), {});
            c.begin();
            for (const QString& sql : CentralSchema::script(1))
                c.exec(sql.toUtf8().constData());
            c.exec("INSERT INTO floka.schema_version (version, program) VALUES (1, 'floka 1')");
            c.exec("INSERT INTO floka.sites (name) VALUES ('Hof U')");
            c.exec("INSERT INTO floka.series (site_id, local_id, dev_sn, series_no, started_at, weighings, "
                   "birds, "
                   "program) SELECT id, 1, '7501-0001', 1, '2025-05-12 06:30:00', 25, 25, 'floka 1' FROM "
                   "floka.sites");
            c.commit();
        }
        const CentralPush::Result r = push(farm);
        QVERIFY2(r.complete(), qPrintable(r.stopText + r.reasons.join(QLatin1Char('\n'))));
        // The upgrade to the current version happens within the push; the old series is replaced
        // once and then equals the file.
        QCOMPARE(r.replaced, 1);
        QCOMPARE(m_server.count(db, QStringLiteral("SELECT max(version) FROM floka.schema_version")),
                 CentralSchema::CurrentVersion);
        QCOMPARE(serverWeighings(m_server, db, id), localWeighings(farm, id));
        const ServerContents c = ServerContents::of(m_server, db);
        QCOMPARE(c.series, 1);
        QCOMPARE(c.halfSeries, 0);
        QCOMPARE(push(farm).planned, 0);
    }

    // Tables of version 2 holding a second copy of a series (its start corrected here after a
    // push): upgraded keeping every series, the copy stored last stays and follows the file,
    // the older copy goes with its weighings; another site's series stays as it was.
    void schemaOfVersion2IsUpgraded()
    {
        const QString db = m_server.freshDatabase();
        Farm farm(m_server, db, QStringLiteral("Hof V"));
        // The local series starts an hour after T0 with 3 weighings.
        const int id = farm.addSeries(QStringLiteral("7901-0001"), 1, 1, T0.addSecs(3600), 3);
        {
            PgConnection c(farm.config(), {});
            c.begin();
            // Scripts 1 and 2 in order, each followed by its version row, the version passed as
            // parameter $1.
            for (int v = 1; v <= 2; ++v) {
                for (const QString& sql : CentralSchema::script(v))
                    c.exec(sql.toUtf8().constData());
                c.exec("INSERT INTO floka.schema_version (version, program) VALUES ($1, 'floka 2')",
                       {QByteArray::number(v)});
            }
            c.exec("INSERT INTO floka.sites (name) VALUES ('Hof V'), ('Hof Z')");
            // Inserts a series row for the named site and returns its id; $4 fills both weighings
            // and birds.
            const char* insert = "INSERT INTO floka.series (site_id, local_id, dev_sn, series_no, "
                                 "started_at, weighings, birds, "
                                 "program) SELECT id, $2::integer, '7901-0001', 1, $3::timestamp, "
                                 "$4::integer, $4::integer, 'floka 2' "
                                 "FROM floka.sites WHERE name = $1 "
                                 "RETURNING id";
            // Makes one series and n weighings valued 1000 + i, a minute apart from its start.
            auto series = [&](const char* site, int local, const char* start, int n) {
                const QByteArray sid =
                    c.exec(insert, {site, QByteArray::number(local), start, QByteArray::number(n)})
                        .text(0, 0)
                        .toLatin1();
                c.exec(
                    "INSERT INTO floka.weighings (series_id, local_id, number, value, mt, gender, taken_at)"
                    " SELECT $1::bigint, i, i, 1000 + i, 1, 1, $2::timestamp + i * interval '1 minute'"
                    " FROM generate_series(1, $3::integer) i",
                    {sid, start, QByteArray::number(n)});
            };
            series("Hof V", id, "2025-05-12 06:30:00", 2); // before the start was corrected
            // This copy starts as the file's series does.
            series("Hof V", id, "2025-05-12 07:30:00", 3);
            // Another site's series with the same local id.
            series("Hof Z", id, "2025-05-12 06:30:00", 4);
            c.commit();
        }
        const CentralPush::Result r = push(farm);
        QVERIFY2(r.complete(), qPrintable(r.stopText + r.reasons.join(QLatin1Char('\n'))));
        QCOMPARE(m_server.count(db, QStringLiteral("SELECT max(version) FROM floka.schema_version")),
                 CentralSchema::CurrentVersion);
        // Hof V keeps only the copy that starts as the file does, with 3 weighings, and Hof Z its
        // 4: 7 in all, one series replaced.
        QCOMPARE(
            m_server.pg.value(QStringLiteral("SELECT string_agg(format('%s:%s:%s', t.name, s.started_at, "
                                             "s.weighings), ',' ORDER BY t.name) FROM floka.series s JOIN "
                                             "floka.sites t ON t.id = s.site_id"),
                              db),
            QStringLiteral("Hof V:2025-05-12 07:30:00:3,Hof Z:2025-05-12 06:30:00:4"));
        QCOMPARE(ServerContents::of(m_server, db).weighings, 7);
        QCOMPARE(ServerContents::of(m_server, db).halfSeries, 0);
        QCOMPARE(r.replaced, 1);
        // Hof Z's weighings keep their values 1001 to 1004.
        QCOMPARE(
            m_server.pg.value(QStringLiteral("SELECT string_agg(w.value::text, ',' ORDER BY w.local_id) FROM "
                                             "floka.weighings w JOIN floka.series s ON s.id = w.series_id "
                                             "JOIN floka.sites t ON t.id = s.site_id WHERE t.name = 'Hof Z'"),
                              db),
            QStringLiteral("1001,1002,1003,1004"));
        // The copy that stays was stored before digests were kept: it now holds the file's weighings.
        QSqlQuery q(farm.dm->connection());
        QVERIFY(q.exec(QStringLiteral(
                           "SELECT group_concat(value, ',') FROM (SELECT value FROM measurements WHERE "
                           "testseries_id = %1 ORDER BY _id)")
                           .arg(id)) &&
                q.next());
        QCOMPARE(
            m_server.pg.value(QStringLiteral("SELECT string_agg(w.value::text, ',' ORDER BY w.local_id) FROM "
                                             "floka.weighings w JOIN floka.series s ON s.id = w.series_id "
                                             "JOIN floka.sites t ON t.id = s.site_id WHERE t.name = 'Hof V'"),
                              db),
            q.value(0).toString());
        QCOMPARE(push(farm).planned, 0);
    }

    // A local file that cannot be written takes no part: nothing could be marked.
    void readOnlyLocalFile()
    {
        const QString db = m_server.freshDatabase();
        Farm farm(m_server, db, QStringLiteral("Hof R"));
        farm.addSeries(QStringLiteral("9101-0001"), 1, 1, T0, 5);
        QSqlQuery q(farm.dm->connection());
        // A user_version of 9 makes the program open the file read-only, as isReadOnly() confirms
        // once it is opened again.
        QVERIFY(q.exec(QStringLiteral("PRAGMA user_version = 9")));
        q.finish();
        // The old context is destroyed before the new one opens the file.
        farm.dm.reset();
        farm.dm = std::make_unique<AppContext>(farm.dialogs);
        QVERIFY(farm.dm->isReadOnly());
        // The push stops with a Local error and nothing reaches the server.
        const CentralPush::Result r = push(farm);
        QCOMPARE(int(r.stopKind), int(CentralError::Kind::Local));
        QCOMPARE(ServerContents::of(m_server, db).series, 0);
    }
};

// The tests need no GUI.
QTEST_GUILESS_MAIN(TestCentralPush)
#include "tst_push.moc"
