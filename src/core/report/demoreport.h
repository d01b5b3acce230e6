#pragma once

#include <QString>

class PageStore;

// A report of any length built the way the evaluation report is built (page 1 emptied, pages
// appended, page count and "<max>" set), with every record kind on every page. It serves the
// command that produces test reports and the benchmark; each page differs from the others, so
// a viewer showing the wrong page is seen.
namespace DemoReport {

inline constexpr int RowsPerPage = 40;

// Composes pages 1..pages (1..PageStore::MaxPages) in the orientation ("Hoch" or "Quer"),
// sets pageCount, max and seite to the last page. Returns false for a page count outside the
// store's range (the store is left untouched).
bool compose(PageStore& store, int pages, const QString& ausrichtung = QStringLiteral("Hoch"));

// The weight shown in row `row` of page `page`: a stable function, so readers can check cells.
int weight(int page, int row);

} // namespace DemoReport
