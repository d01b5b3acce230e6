#pragma once

#include "core/flocks/flockbook.h"
#include "core/flocks/growthchart.h"
#include "core/flocks/targetcurve.h"

#include <QByteArray>
#include <QDate>
#include <QList>
#include <QLocale>
#include <optional>

class AppContext;
class AppSettings;

// The limits of the comparison with a target curve (settings.ini, section Growth).
struct GrowthSettings
{
    double bandPct = 5;        // the band drawn around the target line
    int smallSample = 100;     // fewer birds than this make a small sample
    double alertBelowPct = 5;  // a mean more than this far below target is an alert
    double alertCvPct = 10;    // a CV above this is an alert
    bool uniformity15 = false; // also show the share within +-15 % of the mean
    double lagPoints = 5;      // percentage points below the peers' median that mark a house
    int similarAgeDays = 3;    // houses this many days apart in age are peers
    double scaleDiffPct = 5;   // two scales of a house further apart give a scale alert

    static GrowthSettings load(const AppSettings& settings);
    // The same from settings.ini read just for this.
    static GrowthSettings load();
};

// One weighing day of a flock, compared with its target.
struct GrowthDay
{
    QDate date;
    std::optional<int> age; // days since hatch; none without a hatch date
    int count = 0;
    double mean = 0; // meaningful only on a day with weighings (count > 0)
    // None where the day's figures give none (a single bird, group weighings, no weighing).
    std::optional<double> sd;
    std::optional<double> cv;         // percent
    std::optional<double> uniformity; // percent within +-10 %, as stored
    std::optional<double> uniformity15;
    std::optional<double> ci95; // half-width of the 95 % confidence interval of the mean
    bool smallSample = false;
    std::optional<double> target;
    std::optional<double> deviationPct; // (mean - target) / target
    std::optional<double> daysAhead;    // positive: ahead of the curve
    std::optional<double> gainPerDay;   // since the previous weighing day
    bool belowTarget = false;
    bool cvHigh = false;

    bool alert() const { return belowTarget || cvHigh; }
    bool hasWeighings() const { return count > 0; }
};

// A day as the tables of days write it, in this order.
enum class DayColumn { Date, Age, Count, Mean, Ci95, Target, Deviation, DaysAhead, Gain, Cv, Uniformity, Uniformity15 };
inline constexpr int DayColumnCount = int(DayColumn::Uniformity15) + 1;

// On a screen (the window, the phone) the cells carry their signs and units; the printed table
// stays bare to fit its narrow columns. A figure of the day's own that it does not have reads
// "–", never 0; a comparison without a target stays empty.
enum class DayCellStyle { Screen, Print };
QStringList dayCells(const GrowthDay& d, const QLocale& l, DayCellStyle style);

// "+1,5" above zero, as the locale writes the number otherwise ("0,0" stays unsigned).
QString signedNumber(const QLocale& l, double v, int decimals);

namespace GrowthCompare {

// 1.96 s / sqrt(n); none below two birds or without a standard deviation.
std::optional<double> ci95(const std::optional<double>& sd, int n);

// The days of `rows` (oldest first; of a day written twice the later row counts) compared with
// `curve` when one is given.
QList<GrowthDay> days(const QList<StatisticRow>& rows, const QDate& hatch, const TargetCurve* curve,
                      const GrowthSettings& s);

// A flock, its target curve and its days from check-in to check-out.
struct FlockGrowth
{
    FlockRow flock;
    std::optional<TargetCurve> curve;
    QList<GrowthDay> days;
};
// Throws DbError; an unknown flock gives an empty FlockGrowth (flock.id 0).
FlockGrowth forFlock(AppContext& dm, int flockId, const GrowthSettings& s);

// The growth chart of the flock's days with its target, when it has one.
GrowthChart chartForFlock(AppContext& dm, const FlockGrowth& g, const GrowthSettings& s);

// The text under the mouse on a chart point: date, age, mean and target.
QString pointText(const TranslateFn& tr, const GrowthChart::Point& p, const QDate& hatch,
                  const QLocale& locale);

// The share of the day's weighings of the flock within +-15 % of the day's mean.
void addUniformity15(AppContext& dm, int flockId, QList<GrowthDay>& days);

// Puts the target of each chart point's day on the chart.
void attachTarget(GrowthChart& chart, const TargetCurve& curve, const QDate& hatch, double bandPct);

// The day table as CSV: date, age, count, mean, ci95, target, deviation, days ahead, gain, CV,
// uniformity (and uniformity15 when computed), alert. A figure the day does not have stays empty.
QByteArray csv(const QList<GrowthDay>& days);

} // namespace GrowthCompare
