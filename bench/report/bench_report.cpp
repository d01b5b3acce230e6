// Composes dense report pages (text, lines, rectangles) and renders them to PDF and to the
// screen page image; prints pages per second and milliseconds per screen page, and the time
// the preview window takes to turn a page (page image and rulers).
#include "core/app/dialogs.h"
#include "core/report/pagestore.h"
#include "core/report/reportrenderer.h"
#include "ui/report/printpreview.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QPdfWriter>
#include <QTemporaryDir>
#include <QTextStream>

namespace {

// Fills page n with 435 drawing calls: a title, a frame, 60 ruled rows of six numbers each, a grey
// box on every fifth row and a footer. Clearing the page first lets the same page number be
// composed again without keeping its old records.
void composeDensePage(PageStore& s, int n)
{
    s.clearPage(n);
    s.Printtext(n, 347, 20, 14, 1, QStringLiteral("DejaVu Sans"), QStringLiteral("Auswertung Seite %1").arg(n),
                QStringLiteral("Z"), Qt::black);
    s.PrintRectangle(n, 30, 50, 665, 950, Qt::white, Qt::black, 1);
    for (int row = 0; row < 60; ++row) {
        // Rows are 14 units apart starting at y = 60, so the last row is at 886. Each rule sits 13
        // units below the top of its row.
        const int y = 60 + row * 14;
        s.PrintLine(n, 35, y + 13, 660, y + 13, 1);
        // Columns start at x = 40 and are 100 apart. The text is 1000 + 7·row + 13·col, so row 2,
        // column 3 reads 1053 g. The first column is blue.
        for (int col = 0; col < 6; ++col)
            s.Printtext(n, 40 + col * 100, y, 8, 0, QStringLiteral("DejaVu Sans"),
                        QString::number(1000 + row * 7 + col * 13) + QStringLiteral(" g"), QStringLiteral("L"),
                        col == 0 ? QColor(Qt::blue) : QColor(Qt::black));
        // Rows 0, 5, …, 55 give twelve boxes at x 600–655, each 12 units tall.
        if (row % 5 == 0)
            s.PrintRectangle(n, 600, y, 655, y + 12, QColor(192, 192, 192), QColor(128, 128, 128), 2);
    }
    s.Printtext(n, 660, 960, 8, 0, QStringLiteral("DejaVu Sans"), QStringLiteral("Seite <anzahl>"),
                QStringLiteral("R"), Qt::black);
}

// Nobody answers: the benchmark asks nothing.
struct SilentDialogs : Dialogs
{
    int messageBox(const QString&, MessageKind, Buttons, const QStringList&) override { return AnsweredCancel; }
    bool askText(const QString&, const QString&, QString&, Reference) override { return false; }
    bool askPassword(const QString&, const QString&, QString&, Reference) override { return false; }
    QString openFileName(const QString&, const QString&, const QString&) override { return QString(); }
    QString saveFileName(const QString&, const QString&, const QString&) override { return QString(); }
    void showError(const QString&) override {}
    void showMessage(const QString&) override {}
};

} // namespace

int main(int argc, char** argv)
{
    // Without a display the widgets render offscreen; a platform already set in the environment is
    // kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTextStream out(stdout);
    const int pages = 100;

    // The compose time covers only building the records of all 100 pages, with no rendering.
    PageStore store;
    QElapsedTimer t;
    t.start();
    for (int n = 1; n <= pages; ++n)
        composeDensePage(store, n);
    store.pageCount = pages;
    store.max = pages;
    const qint64 composeNs = t.nsecsElapsed();

    QTemporaryDir dir;
    QPdfWriter pdf(dir.filePath(QStringLiteral("bench.pdf")));
    // The timed print goes to A4 at 600 dots per inch with no margins. Pages per second uses the
    // page count print reports, not the 100 asked for.
    pdf.setResolution(600);
    pdf.setPageSize(QPageSize(QPageSize::A4));
    pdf.setPageMargins(QMarginsF(0, 0, 0, 0));
    t.restart();
    const auto outcome = ReportRenderer::print(pdf, store, 1, pages);
    const qint64 printNs = t.nsecsElapsed();

    // Screen pages: a few warm-up renders, then the measured ones.
    for (int i = 0; i < 3; ++i)
        ReportRenderer::screenPage(store, 1 + i, 96);
    // Only the 100 renders after the restart count, at 96 dpi, and the total is averaged per page.
    t.restart();
    for (int n = 1; n <= pages; ++n)
        ReportRenderer::screenPage(store, n, 96);
    const qint64 screenNs = t.nsecsElapsed();

    // The preview window turning pages: page image, rulers and the page view.
    SilentDialogs dialogs;
    // The preview has its own PageStore, so the pages are composed again into it rather than
    // shared with store.
    PrintPreview preview(dialogs);
    preview.store().clearPage(1);
    preview.setUpPage(QStringLiteral("Hoch"), false);
    for (int n = 1; n <= pages; ++n)
        composeDensePage(preview.store(), n);
    preview.store().max = pages;
    preview.setPageCountBox(pages);
    preview.ersteSeiteZeigen();
    preview.show();
    // The first page is shown and its events processed before the clock starts, so its first paint
    // stays out of the page-turn time.
    QCoreApplication::processEvents();
    t.restart();
    // Turning from page 1 to page 100 takes 99 turns, which is why the total is divided by pages -
    // 1. repaint draws each turn at once instead of waiting for the event loop.
    for (int n = 2; n <= pages; ++n) {
        preview.naechsteSeite();
        preview.repaint(); // draw it now, as the screen would
    }
    const qint64 previewNs = t.nsecsElapsed();

    // The records-per-page line parses page 1 of store back into its records. The other lines turn
    // nanosecond totals into milliseconds or pages per second.
    out << "records per page:        " << ReportCodec::parse(store.page(1)).size() << '\n'
        << "compose " << pages << " pages:       " << QString::number(composeNs / 1e6, 'f', 1) << " ms\n"
        << "PDF pages printed:       " << outcome.pages << '\n'
        << "PDF pages per second:    " << QString::number(outcome.pages / (printNs / 1e9), 'f', 1) << '\n'
        << "ms per screen page:      " << QString::number(screenNs / 1e6 / pages, 'f', 2) << '\n'
        << "ms per page turn in the preview window: " << QString::number(previewNs / 1e6 / (pages - 1), 'f', 2)
        << '\n';
    return 0;
}
