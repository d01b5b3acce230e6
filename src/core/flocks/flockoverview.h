#pragma once

#include "core/analysis/statblock.h"
#include "core/flocks/flockbook.h"
#include "core/flocks/growthchart.h"

#include <QLocale>

class AppContext;

// What the flock overview shows of a flock: the statistics block of its newest row and its
// growth chart, for the window and for floka-cli alike.
namespace FlockOverview {

inline constexpr int GridFontSize = 15;

// The block of the newest row (2 x 7). Weights are stored in grams and shown in `unit`; a flock
// without rows shows zeros.
StatBlock statBlock(const TranslateFn& tr, const std::optional<StatisticRow>& row, const WeightUnit& unit,
                     int language, const QLocale& locale = QLocale());

// The chart of one flock's days, titled with its house.
GrowthChart chart(AppContext& dm, const FlockRow& flock);

// The chart's words in the current UI language (`language` as in UiLanguage).
GrowthChartTexts texts(AppContext& dm, int language, const QLocale& locale = QLocale());

// A date as the user's locale writes it in short, with the year in four digits.
QString shortDate(const QDate& d, const QLocale& locale = QLocale());
// Reads a date typed in that form (also yyyy-MM-dd and dd.MM.yyyy); invalid when it is none.
QDate readDate(const QString& text, const QLocale& locale = QLocale());

} // namespace FlockOverview
