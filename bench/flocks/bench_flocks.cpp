// The daily statistics of one flock computed again, as a check-in or a check-out does it: every
// day of weighing of one house since the check-in, each day's figures over its series, written
// into the statistic table in one transaction.
//
//   bench_flocks [--data DIR] [--days N] [--house N] [--runs N]
//
// DIR holds floka.db; by default the folder bench_stats generates (run it first). The flock is
// the house's newest N days (default 60). Prints the days, series and weighings it covers and
// the median CPU and wall time of the runs after one warm-up; run it on the 1M and the 10M
// folder to see whether it depends on the folder's size.
#include "../common/benchdata.h"
#include "core/app/datadir.h"
#include "core/db/sqldate.h"
#include "core/flocks/flockbook.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <cstdio>
#include <ctime>

namespace {

double cpuMs()
{
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return ts.tv_sec * 1e3 + ts.tv_nsec / 1e6;
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const QStringList args = app.arguments();
    const QString dir = Bench::dataFolder(args, QStringLiteral("stats"));
    const int days = Bench::count(args, QStringLiteral("--days"), 60);
    const int house = Bench::count(args, QStringLiteral("--house"), 1);
    const int runs = Bench::count(args, QStringLiteral("--runs"), 5);
    if (!QFileInfo::exists(dir + QStringLiteral("/floka.db"))) {
        std::fprintf(stderr, "bench_flocks: no floka.db in %s (run bench_stats first)\n", qPrintable(dir));
        return 1;
    }
    DataDir::setPath(dir);
    Bench::QuietDialogs dialogs;
    AppContext dm(dialogs);
    if (!dm.isOpen()) return 1;
    QSqlQuery q(dm.connection());
    Bench::exec(q, QStringLiteral("SELECT date(max(date)) FROM testseries WHERE houses_id = %1").arg(house));
    if (!q.next() || q.value(0).isNull()) {
        std::fprintf(stderr, "bench_flocks: house %d has no series\n", house);
        return 1;
    }
    const QDate checkIn = q.value(0).toDate().addDays(1 - days);
    q.finish();
    const QString since = SqlDate::toText(checkIn);
    const qint64 series = Bench::scalar(
        dm, QStringLiteral("SELECT count(*) FROM testseries WHERE houses_id = %1 AND date >= '%2'")
                .arg(house)
                .arg(since));
    const qint64 weighings = Bench::scalar(
        dm, QStringLiteral("SELECT count(*) FROM measurements WHERE testseries_id IN (SELECT _id FROM "
                           "testseries WHERE houses_id = %1 AND date >= '%2')")
                .arg(house)
                .arg(since));
    const qint64 all = Bench::scalar(dm, QStringLiteral("SELECT count(*) FROM measurements"));

    // Daily rows belong to a flock: a generated folder's house gets one when it has none.
    FlockBook book(dm);
    if (book.newestFlock(house) == 0)
        Bench::exec(
            q, QStringLiteral("INSERT INTO flocks (number, description, check_in) VALUES (%1, 'bench', '%2')")
                   .arg(house)
                   .arg(since));
    q.finish();
    QList<double> cpu, wall;
    for (int r = 0; r <= runs; ++r) {
        QElapsedTimer t;
        t.start();
        const double c0 = cpuMs();
        book.InsertStats(house, checkIn);
        const double c = cpuMs() - c0;
        if (r == 0) continue; // warm-up
        cpu << c;
        wall << double(t.nsecsElapsed()) / 1e6;
    }
    const qint64 rows = Bench::scalar(
        dm,
        QStringLiteral("SELECT count(*) FROM statistic WHERE flocks_id = %1").arg(book.newestFlock(house)));
    std::printf("folder: %s (%lld weighings)\n", qPrintable(dir), all);
    std::printf("flock: house %d, %d days from %s: %lld series, %lld weighings, %lld daily rows\n", house,
                days, qPrintable(checkIn.toString(Qt::ISODate)), series, weighings, rows);
    std::printf(
        "daily statistics recomputed: cpu %.1f ms, wall %.1f ms (medians of %d runs after one warm-up)\n",
        Bench::median(cpu), Bench::median(wall), runs);
    return 0;
}
