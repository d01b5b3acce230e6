#pragma once

#include <QDate>
#include <QDateTime>

class AppContext;

// One day's figures of a flock, as the table statistic keeps them (weights in grams).
struct DailyFlockFigures
{
    int birds = 0;
    int min = 0;
    int max = 0;
    int id = 0;
    double uniformity = 0; // percent
    double deviation = 0;
    double cv = 0; // percent
    double avg = 0;
    QDateTime date;
    // Whether deviation and cv, and uniformity, were computed; what was not is stored as NULL.
    bool deviationComputed = false;
    bool uniformityComputed = false;
};

// The daily figures come from the same statistics code as the main window's selection: the
// day's series of the flock are the selection, all genders, in grams.
namespace DailyStatistics {

// The figures of the series tied to flock `flockId` on `day`. A day whose series hold no
// weighing gives a count of 0 and no figures.
// Database errors throw DbError.
DailyFlockFigures compute(AppContext& dm, int flockId, const QDate& day);

// True when the day combines more than one test series of the flock.
bool severalSeries(AppContext& dm, int flockId, const QDate& day);

// Two decimals, as the figures are stored.
double round2(double v);

} // namespace DailyStatistics
