// Opens the main window offscreen on a data folder, selects every series and prints the
// process's peak memory and CPU time, from start to the shown statistics, and the CPU time the
// start-up alone took (the window shown on its first series, before the selection).
//
//   bench_mainwindow [--data DIR]
//
// DIR holds floka.db; by default the million-weighing folder bench_stats generates
// (run bench_stats first). Compare the CPU time with "floka-cli stats" on all series.
// The start-up is split into its steps: the application object (Qt, its platform, fonts), the
// data module (opening the file), the window built, and the window shown (its first paint,
// with the language loaded and the first series evaluated).
#include "../common/benchdata.h"
#include "core/app/datadir.h"
#include "ui/main/fieldtablemodel.h"
#include "ui/main/mainwindow.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QItemSelectionModel>
#include <QTableView>
#include <cstdio>
#include <sys/resource.h>

namespace {

double cpuSeconds()
{
    rusage ru{};
    getrusage(RUSAGE_SELF, &ru);
    return ru.ru_utime.tv_sec + ru.ru_stime.tv_sec + (ru.ru_utime.tv_usec + ru.ru_stime.tv_usec) / 1e6;
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    const double atStart = cpuSeconds();
    QApplication app(argc, argv);
    const double atApp = cpuSeconds();
    const QStringList args = app.arguments();
    const QString dir = Bench::dataFolder(args, QStringLiteral("stats"));
    if (!QFileInfo::exists(dir + QStringLiteral("/floka.db"))) {
        std::fprintf(stderr, "bench_mainwindow: no floka.db in %s (run bench_stats first)\n",
                     qPrintable(dir));
        return 1;
    }
    DataDir::setPath(dir);
    Bench::QuietDialogs dialogs;
    AppContext dm(dialogs);
    if (!dm.isOpen()) return 1;
    const double atDm = cpuSeconds();
    MainWindow w(dm);
    const double atWindow = cpuSeconds();
    w.show();
    app.processEvents();
    auto* list = w.findChild<QTableView*>(QStringLiteral("dbtestseries"));
    if (!list) return 1;
    const double startup = cpuSeconds();
    list->selectAll();
    app.processEvents();
    const Evaluation& ev = w.evaluation();
    app.processEvents();

    rusage ru{};
    getrusage(RUSAGE_SELF, &ru);
    const double cpu = cpuSeconds();
    std::printf("series selected: %d, birds: %d\n", int(ev.sel.selectedIds.size()), ev.identity.birds);
    // The view keeps some bytes for every row offered to it: what it holds, of the selection.
    if (auto* weighings = w.findChild<QTableView*>(QStringLiteral("dbmeasurements")))
        if (auto* rows = qobject_cast<FieldTableModel*>(weighings->model()))
            std::printf("weighing list:   %d of %d rows offered to its view\n", rows->rowCount(),
                        rows->sourceRows());
    std::printf("peak memory:     %.1f MB\n", ru.ru_maxrss / 1024.0);
    std::printf("cpu (user+sys):  %.3f s\n", cpu);
    std::printf("of it start-up:  %.3f s\n", startup);
    std::printf("  before main:   %.3f s (loading the program and its libraries)\n", atStart);
    std::printf("  application:   %.3f s\n", atApp - atStart);
    std::printf("  data module:   %.3f s (%s)\n", atDm - atApp,
                dm.fullCheckRan() ? "every page of the file checked" : "file found as it was left");
    std::printf("  window built:  %.3f s\n", atWindow - atDm);
    std::printf("  window shown:  %.3f s (language, first series, first paint)\n", startup - atWindow);
    return 0;
}
