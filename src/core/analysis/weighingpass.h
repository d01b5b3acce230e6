#pragma once

#include "core/analysis/histogram.h"
#include "core/db/gender.h"
#include "core/db/rowkeys.h"

#include <QDate>
#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QTime>
#include <vector>

// Everything the figures and the histogram of a selection need, collected in one pass over its
// weighings (value, mt, timestamp) and nothing kept per row: the stored values are counted by
// distinct value, which keeps the spread and the uniformity band exact for any number of rows.
struct WeighingPass
{
    qint64 rows = 0;
    qint64 birds = 0;                // sum of mt
    double sum = 0;                  // sum of the stored values, in grams
    double minBird = 0, maxBird = 0; // smallest and largest value per bird
    bool anyGroup = false;           // a row with mt > 1
    QTime minTime, maxTime;          // earliest and latest time of day
    QDate earliestDate;              // date of the earliest weighing
    QTime earliestTime;              // and its time
    QDate latestDate;                // date and time of the latest weighing
    QTime latestTime;

    // The stored value of every row, counted by distinct value.
    std::vector<std::pair<double, qint64>> values;
    // Whole grams per bird (value/mt as SQL divides) and the birds of each.
    WeightCounts perBird;

    // Sum of the squared distances of the stored values from m.
    double squaresAround(double m) const;
    // Rows with 9 S <= 10 N v <= 11 S (S the sum, N the rows).
    qint64 withinTenPercent() const;
};

// One pass over "SELECT value, mt, timestamp FROM measurements m <whereClause>". With `keys`, the
// same pass also collects the keys (m._id) of the rows for the weighing list. Throws DbError.
WeighingPass scanWeighings(QSqlDatabase& db, const QString& whereClause, RowKeys* keys = nullptr);
// The same pass over the weighings of the given series (gender 3: all, else that gender1 only),
// with the same figures as the WHERE clause "m.testseries_id in (ids) [and m.gender1 = gender]".
// Collecting the keys costs little for series whose rows follow each other without a gap.
WeighingPass scanWeighings(QSqlDatabase& db, QList<int> seriesIds, GenderFilter gender, RowKeys* keys = nullptr);
