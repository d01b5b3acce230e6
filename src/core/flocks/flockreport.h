#pragma once

#include "core/flocks/growthcompare.h"

#include <QLocale>

class PageStore;

// The flock's growth as report pages: a heading, the growth chart with its target, and the
// table of the weighing days, continued on further pages as needed.
namespace FlockReport {

// The chart's picture number in the report.
inline constexpr int ChartPicture = 3;
// Day rows on the first page and on each further page.
inline constexpr int FirstPageRows = 30;
inline constexpr int RowsPerPage = 56;

// Writes the pages into `store` (page 1 is cleared first) and returns how many there are.
int compose(PageStore& store, const GrowthCompare::FlockGrowth& g, const GrowthChart& chart,
            const GrowthChartTexts& texts, const TranslateFn& tr, const QLocale& locale);

} // namespace FlockReport
