/*
 * Implements "report-demo". It checks --pages (default 3, from 1 to PageStore::MaxPages) and
 * --out, whose extension chooses the format regardless of case. It then composes a demo report
 * into a PageStore, which reports through the command-line dialogs. A .qdx target is saved as a
 * layout file; a .pdf target goes through Cli::writePdf. Bad options exit with 2, an unwritable
 * PDF with 1.
 */
#include "cli/cli.h"
#include "core/app/errors.h"
#include "core/report/demoreport.h"
#include "core/report/layoutfile.h"
#include "core/report/pagestore.h"
#include "core/report/reportrenderer.h"

#include <QFileInfo>
#include <QPdfWriter>

// "report-demo": a multi-page test report, written as a layout file (.qdx) for the preview or
// rendered to PDF by the same renderer the preview prints with.
namespace {

int runReportDemo(const QStringList& args)
{
    bool ok = false;
    // A non-number clears ok, so "--pages x" is refused together with 0 and values above the
    // maximum.
    const int pages = Cli::option(args, QStringLiteral("--pages"), QStringLiteral("3")).toInt(&ok);
    if (!ok || pages < 1 || pages > PageStore::MaxPages) {
        Cli::err() << "report-demo: "
                   << Cli::tr(QStringLiteral("--pages ist 1 bis %1")).arg(PageStore::MaxPages) << Qt::endl;
        return 2;
    }
    const QString out = Cli::option(args, QStringLiteral("--out"));
    const bool pdf = out.endsWith(QLatin1String(".pdf"), Qt::CaseInsensitive);
    // "report.PDF" counts as PDF. A missing --out or any other extension, such as ".txt", is
    // refused.
    if (out.isEmpty() || (!pdf && !out.endsWith(QLatin1String(".qdx"), Qt::CaseInsensitive))) {
        Cli::err() << "report-demo: " << Cli::tr(QStringLiteral("--out FILE.qdx oder FILE.pdf fehlt"))
                   << Qt::endl;
        return 2;
    }
    // Only two orientation texts are used: "Quer" for landscape and "Hoch" otherwise; the layout
    // file gets the choice as a flag.
    const QString orientation = Cli::flag(args, QStringLiteral("--landscape")) ? QStringLiteral("Quer")
                                                                                : QStringLiteral("Hoch");
    CliDialogs dialogs;
    PageStore store;
    store.setDialogs(&dialogs);
    // The same page count and orientation are passed to the writer below, so the file holds
    // exactly the pages composed.
    DemoReport::compose(store, pages, orientation);

    if (!pdf) {
        // No error check follows: a failed save leaves this function as an exception.
        LayoutFile::save(store, out, orientation == QLatin1String("Quer"), pages); // IoError reaches main
        Cli::out() << Cli::tr(QStringLiteral("Seiten geschrieben: %1 in %2")).arg(QString::number(pages), out)
                   << Qt::endl;
        return 0;
    }
    // A false return is reported as exit 1, the code for a target that could not be written.
    if (!Cli::writePdf(out, store, pages, 600)) {
        Cli::err() << "report-demo: " << Cli::tr(QStringLiteral("%1 kann nicht geschrieben werden")).arg(out)
                   << Qt::endl;
        return 1;
    }
    Cli::out() << Cli::tr(QStringLiteral("Seiten geschrieben: %1 in %2")).arg(QString::number(pages), out)
               << Qt::endl;
    return 0;
}

CliRegistrar reg({QStringLiteral("report-demo"), QStringLiteral("a multi-page test report as layout file or PDF"),
                  QStringLiteral("--pages N --out FILE.qdx|FILE.pdf [--landscape]"), runReportDemo});

} // namespace
