#pragma once

#include "core/flocks/growthcompare.h"

#include <QDate>
#include <QList>
#include <QLocale>
#include <QString>
#include <optional>

// When will a flock's mean reach a weight? Along the target curve's shape at the flock's recent
// ratio to it, following the drift of that ratio, or on a straight line through the recent means
// when the flock has no curve.
namespace GrowthForecast {

// The weighing days the forecast looks back on, newest first.
inline constexpr int RecentDays = 7;
// Fewer weighing days give no forecast.
inline constexpr int MinDays = 3;
// The curve method's range holds the true day this often (percent), the z of it for a normal
// error; measured by bench_forecast.
inline constexpr int CurveLevel = 90;
inline constexpr double CurveZ = 1.645;
// A straight line is followed at most this many days beyond the newest weighing day.
inline constexpr int MaxLinearDays = 1000;

enum class Method { Curve, Linear };
// Why there is no date; Ok when there is one.
enum class Status {
    Ok,
    TooFewDays,     // fewer than MinDays weighing days
    NoGrowth,       // the recent means do not rise
    AlreadyReached, // the newest mean is at or above the weight
    BeyondCurve,    // the curve ends before the projection reaches the weight
    BeyondAxis,     // a straight line that would take longer than MaxLinearDays
};

struct Forecast
{
    Status status = Status::TooFewDays;
    Method method = Method::Linear;
    double weight = 0;
    QDate date;
    std::optional<int> age;
    // The range; none where its bound lies beyond the curve's end (or MaxLinearDays).
    std::optional<QDate> low, high;
    int daysUsed = 0;
    // Curve method: the ratio of mean to target on the newest day, as the drift line gives it,
    // and the half-width of its range (CurveLevel).
    std::optional<double> ratio, ratioHalfWidth;
    // Already reached: the newest mean, weighed on `date`.
    std::optional<double> reachedMean;
    // Linear method: grams per day.
    std::optional<double> slope;
    // The projection from the newest weighing day to the forecast day: (date, grams), one a day.
    QList<std::pair<QDate, double>> path;
    bool ok() const { return status == Status::Ok; }
};

// The 0.975 quantile of Student's t distribution with df degrees of freedom.
double tQuantile975(int df);

// days: the flock's days oldest first (as GrowthCompare::days gives them); hatch may be invalid,
// then there are no ages and no curve projection.
Forecast forecast(const QList<GrowthDay>& days, const QDate& hatch, const TargetCurve* curve, double weight);

// The forecast of a flock as GrowthCompare reads it.
Forecast forFlock(const GrowthCompare::FlockGrowth& g, double weight);

// One line for the window and the report: the date, age and range, or why there is none.
QString text(const Forecast& f, const TranslateFn& tr, const QLocale& locale);

// Draws the projected part onto the chart (dashed); nothing when there is no path.
void attach(GrowthChart& chart, const Forecast& f, const QDate& hatch);

} // namespace GrowthForecast
