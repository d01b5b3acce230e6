// The push of upload mode "2" against psql's \copy of the same rows, on one private PostgreSQL
// server with its default durability (fsync on):
//
//   bench_central [--data DIR] [--series N] [--per-series N] [--runs N]
//
// The data folder (by default 1,000,000 weighings in 400 series) is generated on the first run
// and reused. Each run pushes the whole folder into a fresh database (its tables made before the
// clock starts), then runs "psql -c '\copy ...'" of the same weighings, as the server holds
// them, into a table made like floka.weighings (same columns, key and reference to the series):
// push and psql in turn, and the ratio taken run by run. For each side: wall-clock time, the
// client's CPU time (the push: this process; psql: the child) and the server's CPU time (every
// process of the server, those that ended included). The push reads the local file, sends every
// series in its own transaction and marks it; psql reads a prepared file.
//
// Then the newest day: one more day of series (as many as the folder adds per day) is added to
// the file and pushed onto the server that holds everything else; its time and the bytes this
// process read meanwhile (the local file, through read calls) show whether the push reads only
// what is new. The added series are removed again afterwards.
#include "../common/benchdata.h"
#include "core/app/datadir.h"
#include "core/app/dialogs.h"
#include "core/app/settings.h"
#include "core/central/centralpush.h"
#include "core/central/centralschema.h"
#include "core/central/pgconnection.h"
#include "core/db/appcontext.h"
#include "support/privatepg.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QProcess>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <sys/resource.h>
#include <unistd.h>

namespace {

using namespace Bench;

[[noreturn]] void die(const QString& what)
{
    std::fprintf(stderr, "bench_central: %s\n", qPrintable(what));
    std::exit(1);
}

double ms(const timeval& t)
{
    return t.tv_sec * 1e3 + t.tv_usec / 1e3;
}

double selfCpuMs()
{
    rusage ru{};
    getrusage(RUSAGE_SELF, &ru);
    return ms(ru.ru_utime) + ms(ru.ru_stime);
}

double childrenCpuMs()
{
    rusage ru{};
    getrusage(RUSAGE_CHILDREN, &ru);
    return ms(ru.ru_utime) + ms(ru.ru_stime);
}

// Fields of /proc/PID/stat after the command name: [0] state, [1] ppid, [11..14] utime, stime,
// cutime, cstime in clock ticks.
QList<QByteArray> statFields(const QString& pid)
{
    QFile f(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!f.open(QIODevice::ReadOnly)) return {};
    const QByteArray s = f.readAll();
    const qsizetype close = s.lastIndexOf(')');
    return close < 0 ? QList<QByteArray>{} : s.mid(close + 2).split(' ');
}

// The CPU time of the server: the postmaster with every child that ended (its cutime and
// cstime) and every child still running.
double serverCpuMs(const QString& postmaster)
{
    const double tick = 1000.0 / double(sysconf(_SC_CLK_TCK));
    double total = 0;
    const QList<QByteArray> own = statFields(postmaster);
    if (own.size() < 15) die(QStringLiteral("cannot read the server's process %1").arg(postmaster));
    for (int i = 11; i <= 14; ++i)
        total += own.at(i).toDouble() * tick;
    const QStringList procs = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString& p : procs) {
        if (!p.at(0).isDigit()) continue;
        const QList<QByteArray> f = statFields(p);
        if (f.size() >= 15 && f.at(1) == postmaster.toLatin1())
            total += (f.at(11).toDouble() + f.at(12).toDouble()) * tick;
    }
    return total;
}

// Bytes this process has read through read calls (files; not the server's socket).
qint64 bytesRead()
{
    QFile f(QStringLiteral("/proc/self/io"));
    if (!f.open(QIODevice::ReadOnly)) return -1;
    for (const QByteArray& line : f.readAll().split('\n'))
        if (line.startsWith("rchar:")) return line.mid(6).trimmed().toLongLong();
    return -1;
}

struct Cost
{
    double wallMs = 0;
    double clientMs = 0;
    double serverMs = 0;
};

// Each command runs on its own, in its own transaction, in one psql session.
Cost runPsql(PrivatePg& pg, const QString& postmaster, const QString& database, const QStringList& commands)
{
    QStringList args{QStringLiteral("-X"), QStringLiteral("-q"), QStringLiteral("-v"), QStringLiteral("ON_ERROR_STOP=1")};
    for (const QString& c : commands)
        args << QStringLiteral("-c") << c;
    QProcess p;
    QProcessEnvironment env = pg.adminEnvironment();
    env.insert(QStringLiteral("PGDATABASE"), database);
    p.setProcessEnvironment(env);
    const double c0 = childrenCpuMs(), s0 = serverCpuMs(postmaster);
    QElapsedTimer t;
    t.start();
    p.start(pg.psqlProgram(), args);
    if (!p.waitForFinished(3600000) || p.exitCode() != 0)
        die(QStringLiteral("psql %1: %2").arg(commands.value(0), QString::fromUtf8(p.readAllStandardError())));
    Cost c;
    c.wallMs = double(t.nsecsElapsed()) / 1e6;
    c.clientMs = childrenCpuMs() - c0;
    c.serverMs = serverCpuMs(postmaster) - s0;
    return c;
}

CentralConfig configFor(PrivatePg& pg, const QString& db, const QString& passfile)
{
    CentralConfig cfg;
    cfg.host = pg.socketDir();
    cfg.port = QString::number(pg.port());
    cfg.database = db;
    cfg.user = QStringLiteral("farm");
    cfg.passfile = passfile;
    cfg.site = QStringLiteral("bench");
    return cfg;
}

Cost push(AppContext& dm, const CentralConfig& cfg, const QString& postmaster, qint64 expected,
          qint64* read = nullptr)
{
    const double c0 = selfCpuMs(), s0 = serverCpuMs(postmaster);
    const qint64 r0 = bytesRead();
    QElapsedTimer t;
    t.start();
    CentralPush p(dm, dm.translator(), dm.eventLog(), cfg);
    // The push runs on the application's event loop, as floka-cli runs it.
    QObject::connect(&p, &CentralPush::finished, qApp, [] { QCoreApplication::exit(0); });
    p.start();
    if (p.isRunning()) QCoreApplication::exec();
    const CentralPush::Result res = p.result();
    Cost c;
    c.wallMs = double(t.nsecsElapsed()) / 1e6;
    c.clientMs = selfCpuMs() - c0;
    c.serverMs = serverCpuMs(postmaster) - s0;
    if (read) *read = bytesRead() - r0;
    if (!res.complete() || res.weighings != expected)
        die(QStringLiteral("push incomplete: %1 weighings of %2; %3")
                .arg(res.weighings)
                .arg(expected)
                .arg(res.stopText));
    return c;
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const QStringList args = app.arguments();
    const QString dataDir = Bench::dataFolder(args, QStringLiteral("central"));
    const int series = Bench::count(args, QStringLiteral("--series"), 400);
    const int perSeries = Bench::count(args, QStringLiteral("--per-series"), 2500);
    const int runs = Bench::count(args, QStringLiteral("--runs"), 5);
    const qint64 total = qint64(series) * perSeries;

    if (PrivatePg::binDir().isEmpty())
        die(QStringLiteral("the PostgreSQL server programs are not installed"));
    PrivatePg pg;
    PrivatePg::Options o;
    o.durable = true;
    if (!pg.start(o)) die(pg.errorString());
    if (!pg.psql(QStringLiteral("CREATE ROLE farm LOGIN PASSWORD 'farm'"))) die(pg.errorString());
    // The postmaster's process id heads the pid file in the server's data folder.
    QFile pidFile(pg.socketDir() + QStringLiteral("/data/postmaster.pid"));
    if (!pidFile.open(QIODevice::ReadOnly)) die(QStringLiteral("cannot find the server's processes"));
    const QString postmaster = QString::fromLatin1(pidFile.readLine().trimmed());
    if (statFields(postmaster).size() < 15) die(QStringLiteral("cannot read the server's process"));

    QDir().mkpath(dataDir);
    DataDir::setPath(dataDir);
    QTemporaryDir work;
    const QString passfile = work.filePath(QStringLiteral("pgpass"));
    PrivatePg::writePassfile(passfile, QStringLiteral("farm"), QStringLiteral("farm"));
    QuietDialogs dialogs;
    AppContext dm(dialogs);
    if (!dm.isOpen()) return 1;
    if (scalar(dm, QStringLiteral("SELECT count(*) FROM measurements")) != total ||
        scalar(dm, QStringLiteral("SELECT count(*) FROM testseries")) != series)
        generate(dm, series, perSeries);

    std::printf(
        "data: %s (%lld weighings, %d series); PostgreSQL in %s (fsync on); %d runs, push and psql in "
        "turn\n",
        qPrintable(dataDir), total, series, qPrintable(PrivatePg::binDir()), runs);
    std::printf("%-4s %9s %9s %9s | %9s %9s %9s | %7s %7s | %9s %7s\n", "run", "push wall", "client", "server",
                "copy wall", "psql", "server", "wall", "cpu", "per series", "cpu");
    QList<double> pw, pc, ps, cw, cc, cs, rw, rc, tc, rt;
    QString lastDb;
    for (int r = 1; r <= runs; ++r) {
        const QString db = QStringLiteral("bench%1").arg(r);
        if (!pg.psql(QStringLiteral("CREATE DATABASE %1 OWNER farm").arg(db))) die(pg.errorString());
        const CentralConfig cfg = configFor(pg, db, passfile);
        {
            PgConnection c(cfg, {});
            CentralSchema::ensure(c, {});
        }
        QSqlQuery q(dm.connection());
        exec(q, QStringLiteral("UPDATE testseries SET central_server = NULL"));
        exec(q, QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"));
        q.finish();
        pg.psql(QStringLiteral("CHECKPOINT"));
        const Cost a = push(dm, cfg, postmaster, total);

        // The same rows as the server holds them, into a table made like floka.weighings.
        const QString file = work.filePath(QStringLiteral("weighings.txt"));
        runPsql(pg, postmaster, db, {QStringLiteral("\\copy (SELECT * FROM floka.weighings) TO '%1'").arg(file)});
        runPsql(pg, postmaster, db,
                {QStringLiteral("CREATE TABLE bench_weighings (LIKE floka.weighings INCLUDING ALL, "
                                "FOREIGN KEY (series_id) REFERENCES floka.series(id))")});
        pg.psql(QStringLiteral("CHECKPOINT"));
        const Cost b =
            runPsql(pg, postmaster, db, {QStringLiteral("\\copy bench_weighings FROM '%1'").arg(file)});
        if (pg.value(QStringLiteral("SELECT count(*) FROM bench_weighings"), db).toLongLong() != total)
            die(QStringLiteral("psql did not copy every row"));
        QFile::remove(file);

        // Once more one series per transaction, as the push keeps them: what the server pays
        // for a commit per series beside the one of a single copy.
        const QStringList ids =
            pg.value(QStringLiteral("SELECT string_agg(id::text, ',' ORDER BY id) FROM floka.series"), db)
                .split(QLatin1Char(','), Qt::SkipEmptyParts);
        QStringList exports, imports;
        for (const QString& id : ids) {
            const QString part = work.filePath(QStringLiteral("series-%1.txt").arg(id));
            exports << QStringLiteral("\\copy (SELECT * FROM floka.weighings WHERE series_id = %1) TO '%2'")
                           .arg(id, part);
            imports << QStringLiteral("\\copy bench_series_weighings FROM '%1'").arg(part);
        }
        runPsql(pg, postmaster, db, exports);
        runPsql(pg, postmaster, db,
                {QStringLiteral("CREATE TABLE bench_series_weighings (LIKE floka.weighings INCLUDING ALL, "
                                "FOREIGN KEY (series_id) REFERENCES floka.series(id))")});
        pg.psql(QStringLiteral("CHECKPOINT"));
        const Cost t = runPsql(pg, postmaster, db, imports);
        if (pg.value(QStringLiteral("SELECT count(*) FROM bench_series_weighings"), db).toLongLong() != total)
            die(QStringLiteral("psql did not copy every row series by series"));
        for (const QString& id : ids)
            QFile::remove(work.filePath(QStringLiteral("series-%1.txt").arg(id)));
        tc << t.clientMs + t.serverMs;
        rt << (a.clientMs + a.serverMs) / (t.clientMs + t.serverMs);
        pw << a.wallMs;
        pc << a.clientMs;
        ps << a.serverMs;
        cw << b.wallMs;
        cc << b.clientMs;
        cs << b.serverMs;
        rw << a.wallMs / b.wallMs;
        rc << (a.clientMs + a.serverMs) / (b.clientMs + b.serverMs);
        std::printf("%-4d %9.0f %9.0f %9.0f | %9.0f %9.0f %9.0f | %7.2f %7.2f | %9.0f %7.2f\n", r, a.wallMs,
                    a.clientMs, a.serverMs, b.wallMs, b.clientMs, b.serverMs, rw.last(), rc.last(), tc.last(), rt.last());
        std::fflush(stdout);
        if (!lastDb.isEmpty()) pg.psql(QStringLiteral("DROP DATABASE %1").arg(lastDb));
        lastDb = db;
    }
    std::printf("%-4s %9.0f %9.0f %9.0f | %9.0f %9.0f %9.0f | %7.2f %7.2f | %9.0f %7.2f\n", "med", median(pw),
                median(pc), median(ps), median(cw), median(cc), median(cs), median(rw), median(rc), median(tc),
                median(rt));
    std::printf("ratio = push / psql \\copy, run by run (cpu: client + server); goal: wall at most 1.10\n"
                "per series: psql \\copy of the same rows one series per transaction, CPU of client and server,\n"
                "and the push's CPU against it\n\n");

    // The newest day onto the server of the last run, which holds everything else.
    const int perDay = 4;
    QSqlQuery q(dm.connection());
    exec(q, QStringLiteral("BEGIN"));
    exec(q, QStringLiteral(
                "INSERT INTO testseries (_id, testseries_id, houses_id, farms_id, dev_sn, date, utc, "
                "timezone) SELECT _id + %1, testseries_id + %1, houses_id, farms_id, dev_sn, "
                "datetime(date, '+%2 days'), utc + %2 * 86400, timezone FROM testseries WHERE _id > %3")
                .arg(series)
                .arg(series / perDay)
                .arg(series - perDay));
    exec(q, QStringLiteral(
                "INSERT INTO measurements (testseries_id, value, mt, gender1, timestamp, number) "
                "SELECT testseries_id + %1, value, mt, gender1, datetime(timestamp, '+%2 days'), number "
                "FROM measurements WHERE testseries_id > %3")
                .arg(series)
                .arg(series / perDay)
                .arg(series - perDay));
    exec(q, QStringLiteral("COMMIT"));
    exec(q, QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"));
    q.finish();
    qint64 read = 0;
    const Cost d = push(dm, configFor(pg, lastDb, passfile), postmaster, qint64(perDay) * perSeries, &read);
    std::printf(
        "newest day (%d series, %lld weighings) onto a server holding the other %d: wall %.0f ms, client "
        "cpu %.0f ms, server cpu %.0f ms, read %.1f MB of a %.1f MB file\n",
        perDay, qint64(perDay) * perSeries, series, d.wallMs, d.clientMs, d.serverMs, double(read) / 1e6,
        double(QFileInfo(dm.databasePath()).size()) / 1e6);
    exec(q, QStringLiteral("BEGIN"));
    exec(q, QStringLiteral("DELETE FROM measurements WHERE testseries_id > %1").arg(series));
    exec(q, QStringLiteral("DELETE FROM testseries WHERE _id > %1").arg(series));
    exec(q, QStringLiteral("COMMIT"));
    exec(q, QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"));
    return 0;
}
