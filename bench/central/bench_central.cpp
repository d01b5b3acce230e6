// The push of upload mode "2" against psql's \copy of the same rows, on one private PostgreSQL
// server with its default durability (fsync on):
//
//   bench_central [--data DIR] [--series N] [--per-series N] [--runs N]
//
// The data folder (by default 1,000,000 weighings in 400 series) is generated on the first run
// and reused. Each run pushes the whole folder into a fresh database (its tables made before the
// clock starts), then times "psql -c '\copy ...'" of the same weighings, as the server holds
// them, into a table made like floka.weighings (same columns, key and reference to the series).
// Both are wall-clock times of the whole work: the push reads the local file, sends every series
// in its own transaction and marks it; psql reads a prepared file. Goal: the push at most 3x.
#include "../common/benchdata.h"
#include "core/app/datadir.h"
#include "core/app/dialogs.h"
#include "core/app/settings.h"
#include "core/central/centralpush.h"
#include "core/central/centralschema.h"
#include "core/central/pgconnection.h"
#include "core/db/datamodule.h"
#include "support/privatepg.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QGuiApplication>
#include <QProcess>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>

namespace {

using namespace Bench;

[[noreturn]] void die(const QString& what)
{
    std::fprintf(stderr, "bench_central: %s\n", qPrintable(what));
    std::exit(1);
}

double runPsql(PrivatePg& pg, const QString& database, const QString& command)
{
    QProcess p;
    QProcessEnvironment env = pg.adminEnvironment();
    env.insert(QStringLiteral("PGDATABASE"), database);
    p.setProcessEnvironment(env);
    QElapsedTimer t;
    t.start();
    p.start(pg.psqlProgram(), {QStringLiteral("-X"), QStringLiteral("-q"), QStringLiteral("-v"),
                               QStringLiteral("ON_ERROR_STOP=1"), QStringLiteral("-c"), command});
    if (!p.waitForFinished(600000) || p.exitCode() != 0)
        die(QStringLiteral("psql %1: %2").arg(command, QString::fromUtf8(p.readAllStandardError())));
    return double(t.nsecsElapsed()) / 1e6;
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
    const int runs = Bench::count(args, QStringLiteral("--runs"), 3);
    const qint64 total = qint64(series) * perSeries;

    if (PrivatePg::binDir().isEmpty())
        die(QStringLiteral("the PostgreSQL server programs are not installed"));
    PrivatePg pg;
    PrivatePg::Options o;
    o.durable = true;
    if (!pg.start(o)) die(pg.errorString());
    if (!pg.psql(QStringLiteral("CREATE ROLE farm LOGIN PASSWORD 'farm'"))) die(pg.errorString());

    QDir().mkpath(dataDir);
    DataDir::setPath(dataDir);
    QTemporaryDir work;
    const QString passfile = work.filePath(QStringLiteral("pgpass"));
    PrivatePg::writePassfile(passfile, QStringLiteral("farm"), QStringLiteral("farm"));
    QuietDialogs dialogs;
    Tdm dm(dialogs);
    if (!dm.isOpen()) return 1;
    if (scalar(dm, QStringLiteral("SELECT count(*) FROM measurements")) != total ||
        scalar(dm, QStringLiteral("SELECT count(*) FROM testseries")) != series)
        generate(dm, series, perSeries);

    std::printf("data: %s (%lld weighings, %d series); PostgreSQL in %s (fsync on)\n", qPrintable(dataDir),
                total, series, qPrintable(PrivatePg::binDir()));
    std::printf("%-4s %12s %14s %8s %14s\n", "run", "push ms", "psql \\copy ms", "ratio", "push rows/s");
    QList<double> pushMs, copyMs;
    for (int r = 1; r <= runs; ++r) {
        const QString db = QStringLiteral("bench%1").arg(r);
        if (!pg.psql(QStringLiteral("CREATE DATABASE %1 OWNER farm").arg(db))) die(pg.errorString());
        CentralConfig cfg;
        cfg.host = pg.socketDir();
        cfg.port = QString::number(pg.port());
        cfg.database = db;
        cfg.user = QStringLiteral("farm");
        cfg.passfile = passfile;
        cfg.site = QStringLiteral("bench");
        {
            PgConnection c(cfg, {});
            CentralSchema::ensure(c, {});
        }
        QSqlQuery q(dm.connection());
        exec(q, QStringLiteral("UPDATE testseries SET central_server = NULL"));
        exec(q, QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"));
        pg.psql(QStringLiteral("CHECKPOINT"));

        QElapsedTimer t;
        t.start();
        CentralPush push(dm, cfg);
        const CentralPush::Result res = push.run();
        const double ms = double(t.nsecsElapsed()) / 1e6;
        if (!res.complete() || res.weighings != total)
            die(QStringLiteral("push incomplete: %1 weighings; %2").arg(res.weighings).arg(res.stopText));

        // The same rows as the server holds them, into a table made like floka.weighings.
        const QString file = work.filePath(QStringLiteral("weighings.txt"));
        runPsql(pg, db, QStringLiteral("\\copy (SELECT * FROM floka.weighings) TO '%1'").arg(file));
        runPsql(pg, db,
                QStringLiteral("CREATE TABLE bench_weighings (LIKE floka.weighings INCLUDING ALL, "
                               "FOREIGN KEY (series_id) REFERENCES floka.series(id))"));
        pg.psql(QStringLiteral("CHECKPOINT"));
        const double copy = runPsql(pg, db, QStringLiteral("\\copy bench_weighings FROM '%1'").arg(file));
        if (pg.value(QStringLiteral("SELECT count(*) FROM bench_weighings"), db).toLongLong() != total)
            die(QStringLiteral("psql did not copy every row"));
        pushMs << ms;
        copyMs << copy;
        std::printf("%-4d %12.0f %14.0f %8.2f %14.0f\n", r, ms, copy, ms / copy, double(total) / ms * 1000);
        std::fflush(stdout);
        pg.psql(QStringLiteral("DROP DATABASE %1").arg(db));
    }
    const double ratio = median(pushMs) / median(copyMs);
    std::printf("median: push %.0f ms, psql \\copy %.0f ms, ratio %.2f (goal: at most 3.00) %s\n",
                median(pushMs), median(copyMs), ratio, ratio <= 3.0 ? "met" : "MISSED");
    return 0;
}
