/*
 * Composes a test report of any length into a PageStore, page by page, in the given orientation.
 * Each page gets a border rectangle, a centred title, a page number that keeps the "<max>"
 * placeholder, a logo, a rule line, a table of numbered weights and a closing bar. The weights
 * come from `weight`, so any cell can be recomputed from its page and row. The store's page fields
 * are set as each page is written. The final page count is set once every page is done.
 */
#include "core/report/demoreport.h"

#include "core/report/pagestore.h"
#include "core/report/reportrenderer.h"

namespace DemoReport {

namespace {
const QString Font = QStringLiteral("DejaVu Sans");
}

int weight(int page, int row)
{
    // The result is always between 1500 and 2399. For example, page 1, row 0 gives 1500 + 37 % 900
    // = 1537, and page 2, row 1 gives 1500 + (74 + 53) = 1627.
    return 1500 + ((page * 37 + row * 53) % 900);
}

bool compose(PageStore& store, int pages, const QString& ausrichtung)
{
    // Returns before any store field is touched, so a rejected count leaves the store as it was.
    if (pages < 1 || pages > PageStore::MaxPages)
        return false;
    const QSize size = ReportRenderer::pageSize(ausrichtung);
    const int w = size.width(), h = size.height();
    // Page 1 is emptied up front. Later pages are emptied only when the loop reaches them.
    store.clearPage(1);
    store.ausrichtung = ausrichtung;
    store.max = pages;
    for (int n = 1; n <= pages; ++n) {
        store.seite = n;
        store.seite2 = n;
        if (n > 1)
            store.clearPage(n);
        store.pageCount = n; // as clients keep the page count box while they write
        store.PrintRectangle(n, 30, 30, w - 30, h - 30, Qt::white, Qt::black, 1);
        store.Printtext(n, w / 2, 40, 16, 1, Font, QStringLiteral("Floka"), QStringLiteral("Z"), Qt::blue);
        store.Printtext(n, w - 40, 45, 9, 0, Font, QStringLiteral("%1 / <max>").arg(n), QStringLiteral("R"),
                        Qt::black);
        store.Logo(n, 3, 40, 40, 120, 70);
        store.PrintLine(n, 40, 80, w - 40, 80, 2);
        // A table of weights; a dotted, filled band marks every fifth row.
        const int rowHeight = (h - 160) / RowsPerPage;
        for (int r = 0; r < RowsPerPage; ++r) {
            const int y = 90 + r * rowHeight;
            if (r % 5 == 0)
                store.PrintRectangle(n, 40, y, w - 40, y + rowHeight, QColor(192, 192, 192), QColor(128, 128, 128), 2);
            // Row numbers run on across pages, so page 2, row 0 shows (2 − 1) · 40 + 0 + 1 = 41.
            store.Printtext(n, 50, y + 1, 8, 0, Font, QString::number((n - 1) * RowsPerPage + r + 1),
                            QStringLiteral("L"), Qt::black);
            store.Printtext(n, w / 2, y + 1, 8, r % 7 == 0 ? 2 : 0, Font, QString::number(weight(n, r)) + QStringLiteral(" g"),
                            QStringLiteral("R"), Qt::black);
            store.PrintLine(n, 40, y + rowHeight, w - 40, y + rowHeight, 1);
        }
        // A bar whose length follows the page number: pages differ visibly.
        store.PrintRectangle(n, 40, h - 60, 40 + (n * 23) % (w - 80) + 10, h - 45, Qt::blue, Qt::black, 1);
        store.Printtext(n, w / 2, h - 42, 8, 0, Font, QStringLiteral("<anzahl>"), QStringLiteral("Z"), Qt::black);
    }
    store.pageCount = pages;
    return true;
}

} // namespace DemoReport
