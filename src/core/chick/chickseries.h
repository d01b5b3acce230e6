#pragma once

#include <QDateTime>
#include <QList>
#include <QString>

class Database;
class EventLog;

// One series of the live chick weighing as it is recorded.
struct ChickSlot
{
    static constexpr int kMaxWeighings = 1001;

    int house = 0;
    QDateTime start;
    QDateTime last; // time of the last weighing
    QList<double> weights;
    QList<QDateTime> times;
    int recordedCount = 0;
    double average = 0;
    double net = 0;
    double tare = 0;
    int recorded = 0; // 1 once an animal was recorded

    void clear() { *this = ChickSlot(); }
    bool full() const { return weights.size() >= kMaxWeighings; }
};

namespace ChickSeries {

// The serial number the chick series are stored under.
inline const QString kDevSn = QStringLiteral("Dari440");

// The local offset from UTC at `at` in whole hours.
int GetTimezoneBias(const QDateTime& at);
// `x` rounded to `i` decimals.
double floatlimit(double x, int i);

// The lowest series number that no chick series of `house` carries yet.
int nextSeriesNumber(Database& dm, int house);

// Stores a slot as test series `seriesNumber`, or as the next free number of its house when
// that one is taken already (a window opened again starts counting at 1): the series row and
// every weighing in one transaction. The number used goes to `storedNumber`. On failure
// nothing is stored, the driver's text goes to `error`, the weights go to the event log so
// that they are not lost, and the result is false.
bool storeSeries(Database& db, EventLog& log, const ChickSlot& slot, int seriesNumber, int* storedNumber = nullptr,
                 QString* error = nullptr);

struct Summary
{
    int count = 0;
    double average = 0;
    double min = 0;
    double max = 0;
};
// Count, average, lightest and heaviest weighing of a stored series (by its row id).
Summary summary(Database& dm, int seriesRowId);

} // namespace ChickSeries
