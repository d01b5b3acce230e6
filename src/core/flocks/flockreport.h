#pragma once

#include "core/flocks/growthcompare.h"
#include "core/flocks/growthforecast.h"
#include "core/flocks/housecompare.h"

#include <QLocale>

class PageStore;
class AppContext;

// The flock's growth as report pages: a heading, the growth chart with its target, and the
// table of the weighing days, continued on further pages as needed.
namespace FlockReport {

// The chart's picture number in the report.
inline constexpr int ChartPicture = 3;
// Day rows on the first page and on each further page.
inline constexpr int FirstPageRows = 30;
inline constexpr int RowsPerPage = 56;

// Rows of the houses and of the scales on the comparison page.
inline constexpr int CompareRows = 50;

// What the report shows beside the flock's own days: the forecast line under the chart and,
// on a page of its own, the houses side by side with the scales that weighed in one house.
struct Extras
{
    QString forecast;
    QDate compareDate;
    QList<HouseRow> houses;
    QList<ScalePair> scales;
};

// The forecast's line and the comparison on the flock's newest weighing day.
Extras extrasFor(AppContext& dm, const GrowthCompare::FlockGrowth& g, const GrowthSettings& s,
                 const GrowthForecast::Forecast& f, const TranslateFn& tr, const QLocale& locale);

// Writes the pages into `store` (page 1 is cleared first) and returns how many there are.
int compose(PageStore& store, const GrowthCompare::FlockGrowth& g, const GrowthChart& chart,
            const GrowthChartTexts& texts, const TranslateFn& tr, const QLocale& locale,
            const Extras& extras = {});

} // namespace FlockReport
