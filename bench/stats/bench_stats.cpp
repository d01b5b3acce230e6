// Statistics and histogram of large selections, against the sqlite3 shell computing the least
// the figures need over the same rows: count, min, max, sum(value), sum(value*value),
// min(timestamp), max(timestamp) and the number of weighings per 50 g class.
//
//   bench_stats [--data DIR] [--series N] [--per-series N] [--runs N] [--cli FILE]
//
// The data folder (by default 1,000,000 weighings in 400 series) is generated on the first run
// and reused. Two comparisons per selection:
//   in the program: one figuresFor() with the histogram counted from it, CPU time of the call,
//     against the shell's CPU time minus the CPU time of a shell that runs nothing;
//   whole processes: "floka-cli stats" against "sqlite3", CPU (user+sys) and wall time, each
//     from start to exit.
#include "../common/benchdata.h"
#include "core/analysis/evaluation.h"
#include "core/app/datadir.h"
#include "core/app/dialogs.h"
#include "core/db/appcontext.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QGuiApplication>
#include <QSqlError>
#include <QSqlQuery>
#include <algorithm>
#include <cstdio>
#include <ctime>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using namespace Bench;

// Returns process CPU time in milliseconds, counting every thread of this process but never a
// child's, which is why the shell is timed through wait4 instead.
double cpuNow()
{
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return ts.tv_sec * 1e3 + ts.tv_nsec / 1e6;
}

// Holds one child run: CPU is user plus system time from wait4, and wall time runs from before
// fork until the child is reaped, including feeding its input.
struct Run
{
    double cpuMs = 0;
    double wallMs = 0;
};

// Runs a program with its output thrown away and `input` on its standard input; CPU time is
// what the kernel accounted to the finished child.
Run runProcess(const QStringList& argv, const QByteArray& input, const QByteArray& home)
{
    int in[2];
    // Without the pipe there is nothing to measure, so the whole benchmark stops.
    if (pipe(in) != 0) std::exit(1);
    QElapsedTimer t;
    t.start();
    const pid_t pid = fork();
    if (pid == 0) {
        // In the child, the pipe's read end becomes standard input and both ends are closed. The
        // parent then holds the only write end, and its close gives the child end of input.
        dup2(in[0], 0);
        close(in[0]);
        close(in[1]);
        // Output and errors go to /dev/null, so printing costs no terminal time and nothing mixes
        // with the table.
        const int devnull = open("/dev/null", O_WRONLY);
        dup2(devnull, 1);
        dup2(devnull, 2);
        // FLOKA_HOME points the child at the benchmark's data folder, and the offscreen platform
        // lets floka-cli start without a display.
        setenv("FLOKA_HOME", home.constData(), 1);
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
        // store keeps the encoded arguments alive while args points into them. execvp needs the
        // list to end with nullptr, and it looks the program up on PATH, as for sqlite3.
        std::vector<QByteArray> store;
        std::vector<char*> args;
        for (const QString& a : argv)
            store.push_back(a.toLocal8Bit());
        for (QByteArray& a : store)
            args.push_back(a.data());
        args.push_back(nullptr);
        execvp(args[0], args.data());
        // Reached only if exec fails; status 127 makes the parent report the failure.
        _exit(127);
    }
    close(in[0]);
    // write may take only part of the input, so the loop resumes at off. An error or a zero-byte
    // write stops feeding.
    for (qsizetype off = 0; off < input.size();) {
        const ssize_t w = write(in[1], input.constData() + off, size_t(input.size() - off));
        if (w <= 0) break;
        off += w;
    }
    // Closing the write end ends the shell's script, after which the shell exits.
    close(in[1]);
    int status = 0;
    rusage ru{};
    // wait4 both reaps the child and returns the resource use the kernel charged to it.
    wait4(pid, &status, 0, &ru);
    Run r;
    r.wallMs = t.nsecsElapsed() / 1e6;
    // For example, 0 s 250000 µs of user time plus 0 s 50000 µs of system time gives 300 ms.
    r.cpuMs =
        (ru.ru_utime.tv_sec + ru.ru_stime.tv_sec) * 1e3 + (ru.ru_utime.tv_usec + ru.ru_stime.tv_usec) / 1e3;
    // A child killed by a signal or exiting non-zero ends the benchmark, since its times would
    // mean nothing.
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        std::fprintf(stderr, "%s failed (status %d)\n", qPrintable(argv.first()), status);
        std::exit(1);
    }
    return r;
}

// Runs two statements over the same WHERE, with %1 filled into both: the figures and the 50 g
// class counts. With integer values SQLite divides whole numbers, so 1234 counts in class 24.
QString shellAggregate(const QString& where)
{
    return QStringLiteral(
               "SELECT count(*), min(m.value), max(m.value), sum(m.value), sum(m.value * m.value), "
               "min(m.timestamp), max(m.timestamp) FROM measurements m %1;\n"
               "SELECT m.value / 50, count(*) FROM measurements m %1 GROUP BY m.value / 50;\n")
        .arg(where);
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const QStringList args = app.arguments();
    const QString dataDir = Bench::dataFolder(args, QStringLiteral("stats"));
    const int series = Bench::count(args, QStringLiteral("--series"), 400);
    const int perSeries = Bench::count(args, QStringLiteral("--per-series"), 2500);
    const int runs = Bench::count(args, QStringLiteral("--runs"), 5);
    const QString cli = Bench::option(args, QStringLiteral("--cli"), QStringLiteral(FLOKA_CLI));
    QDir().mkpath(dataDir);
    DataDir::setPath(dataDir);
    const QString dbPath = dataDir + QStringLiteral("/floka.db");

    QuietDialogs dialogs;
    AppContext dm(dialogs);
    if (!dm.isOpen()) return 1;
    // The data are generated again unless both counts match exactly, 400 × 2500 = 1,000,000 by
    // default. The product is taken in qint64 so that large arguments do not overflow int.
    if (scalar(dm, QStringLiteral("SELECT count(*) FROM measurements")) != qint64(series) * perSeries ||
        scalar(dm, QStringLiteral("SELECT count(*) FROM testseries")) != series)
        generate(dm, series, perSeries);
    // Everything folded back into the file, so that neither side reads a write-ahead log.
    QSqlQuery(dm.connection()).exec(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"));

    struct Case
    {
        QString name;
        QList<int> ids;
    };
    QList<int> hundred, all;
    // Picks up to 100 series spread evenly. With 400 series, id = 1 + 4i gives 1, 5, …, 397; with
    // 100 or fewer, every series is picked.
    for (int i = 0; i < std::min(100, series); ++i)
        hundred << 1 + (i * series) / std::min(100, series);
    for (int i = 1; i <= series; ++i)
        all << i;
    // The single case takes the middle series, 201 of 400.
    const QList<Case> cases = {{QStringLiteral("1 series"), {1 + series / 2}},
                               {QStringLiteral("%1 series").arg(hundred.size()), hundred},
                               {QStringLiteral("all %1 series").arg(series), all}};

    const QByteArray home = QFile::encodeName(dataDir);
    const QStringList shell{QStringLiteral("sqlite3"), QStringLiteral("-batch"), dbPath};
    QList<double> idleCpu;
    // The idle shell runs only SELECT 1. Its median over all runs + 1 passes, the first included,
    // is what the later shell times subtract.
    for (int r = 0; r <= runs; ++r)
        idleCpu << runProcess(shell, "SELECT 1;\n", home).cpuMs;
    const double shellIdle = median(idleCpu);

    std::printf("data: %s (%lld weighings, %d series); medians of %d runs after one warm-up\n",
                qPrintable(dataDir), scalar(dm, QStringLiteral("SELECT count(*) FROM measurements")), series,
                runs);
    std::printf("shell reference: count, min, max, sum(value), sum(value*value), min/max(timestamp), "
                "and a value/50 class count, same WHERE\n\n");
    std::printf(
        "in the program: figuresFor() and the histogram from it, CPU ms; shell CPU ms minus an idle shell "
        "(%.1f ms)\n",
        shellIdle);
    std::printf("%-16s %9s %11s %11s %8s\n", "selection", "birds", "floka cpu", "shell cpu", "ratio");
    for (const Case& c : cases) {
        Selection sel;
        // A one-series case leaves selectedIds empty and selects by currentId only. whereClause
        // then gives the shell the same rows the program reads.
        sel.selectedIds = c.ids.size() > 1 ? c.ids : QList<int>{};
        sel.currentId = c.ids.first();
        QList<double> inProgram, shellCpu;
        int birds = 0;
        const QByteArray script = shellAggregate(sel.whereClause()).toUtf8();
        for (int r = 0; r <= runs; ++r) {
            // Only figuresFor and the histogram fall between t0 and t1; the shell run after them
            // is timed by the kernel.
            const double t0 = cpuNow();
            const Figures f = figuresFor(dm, sel);
            Histogram h;
            h.resetSlots(sel.unit);
            h.count(f.perBird, sel.unit);
            const double t1 = cpuNow();
            birds = f.birds;
            const Run s = runProcess(shell, script, home);
            if (r == 0) continue; // warm-up
            inProgram << t1 - t0;
            // Subtracting the idle shell can go below zero through noise, so the result is clamped
            // at 0. A zero shell time prints a ratio of 0 instead of dividing.
            shellCpu << std::max(0.0, s.cpuMs - shellIdle);
        }
        const double a = median(inProgram), b = median(shellCpu);
        std::printf("%-16s %9d %11.1f %11.1f %8.2f\n", qPrintable(c.name), birds, a, b, b > 0 ? a / b : 0.0);
    }

    std::printf(
        "\nwhole processes: \"floka-cli stats --series ...\" against \"sqlite3 -batch\", start to exit\n");
    std::printf("%-16s %10s %10s %10s %10s %9s %9s\n", "selection", "cli cpu", "sh cpu", "cli wall",
                "sh wall", "cpu ratio", "wall ratio");
    for (const Case& c : cases) {
        Selection sel;
        sel.selectedIds = c.ids.size() > 1 ? c.ids : QList<int>{};
        sel.currentId = c.ids.first();
        // The CLI receives the same ids as a comma list, for example 1,5,9.
        QStringList ids;
        for (int id : c.ids)
            ids << QString::number(id);
        const QStringList cliArgs{cli, QStringLiteral("stats"), QStringLiteral("--series"),
                                  ids.join(QLatin1Char(','))};
        const QByteArray script = shellAggregate(sel.whereClause()).toUtf8();
        QList<double> cc, sc, cw, sw, rc, rw;
        for (int r = 0; r <= runs; ++r) {
            // floka-cli gets empty input, so its pipe closes at once. Each pass runs both programs
            // back to back.
            const Run a = runProcess(cliArgs, QByteArray(), home);
            const Run b = runProcess(shell, script, home);
            if (r == 0) continue;
            cc << a.cpuMs;
            sc << b.cpuMs;
            cw << a.wallMs;
            sw << b.wallMs;
            // Ratios are taken run by run and then their median is used, which can differ from the
            // ratio of the two medians. A zero shell time gives 0.
            rc << (b.cpuMs > 0 ? a.cpuMs / b.cpuMs : 0);
            rw << (b.wallMs > 0 ? a.wallMs / b.wallMs : 0);
        }
        std::printf("%-16s %10.1f %10.1f %10.1f %10.1f %9.2f %9.2f\n", qPrintable(c.name), median(cc),
                    median(sc), median(cw), median(sw), median(rc), median(rw));
    }
    std::printf(
        "\nratio = floka / shell, the median of the run-by-run ratios (below 1: less than the shell)\n");
    return 0;
}
