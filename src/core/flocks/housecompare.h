#pragma once

#include "core/flocks/growthcompare.h"

#include <QDate>
#include <QList>
#include <QString>
#include <optional>

class AppContext;

// One house with a flock on a chosen date: its newest weighing day up to that date.
struct HouseRow
{
    int house = 0;
    int flockId = 0;
    QString flockName;
    QDate day; // the weighing day shown; invalid when the flock has none up to the date
    std::optional<int> age;
    int count = 0;
    std::optional<double> mean;
    std::optional<double> deviationPct;
    std::optional<double> gainPerDay;
    std::optional<double> cv;
    std::optional<double> uniformity;
    // The median deviation of the other houses of similar age; none without such a house.
    std::optional<double> peerMedian;
    bool lagging = false;
};

// Two scales (serial numbers) that weighed in the same house on the same day: the lighter first.
struct ScalePair
{
    int house = 0;
    QDate day;
    QString scale;
    int count = 0;
    double mean = 0;
    QString otherScale;
    int otherCount = 0;
    double otherMean = 0;
    double differencePct = 0; // (heavier - lighter) / lighter
    bool alert = false;       // beyond the set percentage
};

namespace HouseCompare {

// The newest weighing day of any house; invalid without one.
QDate newestDay(AppContext& dm);

// Every house with a flock in on `date`, sorted by deviation from target (the furthest behind
// first; houses without a deviation last), with the houses lagging behind their peers marked.
QList<HouseRow> compare(AppContext& dm, const QDate& date, const GrowthSettings& s);

// Marks the lagging rows and sorts them; `rows` need not be sorted. Used by compare().
void markAndSort(QList<HouseRow>& rows, const GrowthSettings& s);

// Every pair of scales that weighed in `house` on the same day between from and to (both
// included), with their day means from the same statistics as the daily rows.
QList<ScalePair> scales(AppContext& dm, int house, const QDate& from, const QDate& to,
                        const GrowthSettings& s);

// The pairs of all houses with a flock in on `date`, on that date only.
QList<ScalePair> scalesOn(AppContext& dm, const QDate& date, const GrowthSettings& s);

} // namespace HouseCompare
