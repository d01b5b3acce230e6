/*
 * Stores a finished chick series in the database and reads summaries back. storeSeries opens a
 * transaction and picks the series number with nextSeriesNumber inside it. insertAll then writes
 * one testseries row and one measurements row per weighing, each keyed by the new row id. A thrown
 * FlokaError rolls the work back and turns into a false result, with the weights written to the
 * event log. summary aggregates the measurements of one stored series row.
 */
#include "core/chick/chickseries.h"

#include "core/app/dialogs.h"
#include "core/app/errors.h"
#include "core/db/appcontext.h"
#include "core/db/queryrows.h"
#include "core/db/sqldate.h"

#include <QSqlError>
#include <QSqlQuery>
#include <cmath>

int ChickSeries::GetTimezoneBias(const QDateTime& at)
{
    if (!at.isValid()) return 0;
    // Whole hours, truncated toward zero by integer division: +19800 s (5:30) gives 5, -12600 s
    // gives -3, and an invalid time gives 0.
    return at.offsetFromUtc() / 3600;
}

double ChickSeries::floatlimit(double x, int i)
{
    // Rounds by formatting to i decimals and parsing back: 41.6271 with i 2 becomes the text
    // "41.63" and then 41.63.
    return QString::number(x, 'f', i).toDouble();
}

int ChickSeries::nextSeriesNumber(Database& dm, int house)
{
    QSqlQuery q(dm.connection());
    q.prepare(QStringLiteral("SELECT COALESCE(MAX(testseries_id), 0) + 1 FROM testseries\n"
                             "WHERE dev_sn = :sn AND houses_id = :h"));
    q.bindValue(QStringLiteral(":sn"), kDevSn);
    q.bindValue(QStringLiteral(":h"), house);
    execOrThrow(q);
    // MAX is NULL for a house with no series yet, so COALESCE makes the result 1; the fallback 1
    // covers a query that yields no row.
    return QueryRows::next(q) ? q.value(0).toInt() : 1;
}

namespace {

void insertAll(Database& dm, const ChickSlot& slot, int seriesNumber)
{
    QSqlQuery q(dm.connection());
    q.prepare(QStringLiteral("INSERT INTO testseries(houses_id, date, dev_sn, testseries_id, UTC, timezone)\n"
                             "VALUES(:houses_id, :date, :dev_sn, :testseries_id, :UTC, :timezone)"));
    q.bindValue(QStringLiteral(":houses_id"), slot.house);
    q.bindValue(QStringLiteral(":date"), SqlDate::toText(slot.last));
    q.bindValue(QStringLiteral(":dev_sn"), ChickSeries::kDevSn);
    q.bindValue(QStringLiteral(":testseries_id"), seriesNumber);
    // The real UTC seconds of the last weighing; the time zone column says how local time lies.
    q.bindValue(QStringLiteral(":UTC"), slot.last.toSecsSinceEpoch());
    q.bindValue(QStringLiteral(":timezone"), ChickSeries::GetTimezoneBias(slot.last));
    execOrThrow(q);
    // Measurement rows refer to this row id, not to the series number; a missing or non-positive
    // id aborts before any weighing is written.
    const qint64 id = q.lastInsertId().toLongLong();
    if (id <= 0) throw DbError(QStringLiteral("no row id for the new series"));

    QSqlQuery m(dm.connection());
    m.prepare(QStringLiteral("INSERT INTO measurements(testseries_id, value, timestamp, number)\n"
                             "VALUES(:testseries_id, :value, :timestamp, :number)"));
    for (qsizetype i = 0; i < slot.weights.size(); ++i) {
        m.bindValue(QStringLiteral(":testseries_id"), id);
        m.bindValue(QStringLiteral(":value"), ChickSeries::floatlimit(slot.weights.at(i), 2));
        // times.value(i) gives a default QDateTime when times is shorter than weights.
        m.bindValue(QStringLiteral(":timestamp"), SqlDate::toText(slot.times.value(i)));
        // Weighings are numbered from 1 in recording order.
        m.bindValue(QStringLiteral(":number"), int(i + 1));
        execOrThrow(m);
    }
}

} // namespace

bool ChickSeries::storeSeries(Database& dm, EventLog& log, const ChickSlot& slot, int seriesNumber,
                               int* storedNumber, QString* error)
{
    try {
        dm.beginTransaction();
        try {
            // Inside the transaction, so that no other writer takes the number in between.
            const int number = qMax(seriesNumber, nextSeriesNumber(dm, slot.house));
            insertAll(dm, slot, number);
            dm.commit();
            if (storedNumber) *storedNumber = number;
        } catch (...) {
            // Any exception undoes the partial inserts before it is rethrown; only a FlokaError is
            // caught below, and any other kind leaves the function.
            dm.rollback();
            throw;
        }
        return true;
    } catch (const FlokaError& e) {
        QStringList weights;
        for (double w : slot.weights)
            weights << QString::number(w, 'f', 2);
        // The caller tells the user; the log keeps the weights.
        log.writeIfPossible(QStringLiteral("Kükenserie %1 nicht gespeichert (%2): %3")
                                .arg(seriesNumber)
                                .arg(e.text(), weights.join(QLatin1Char(' '))));
        if (error) *error = e.text();
        return false;
    }
}

ChickSeries::Summary ChickSeries::summary(Database& dm, int seriesRowId)
{
    QSqlQuery q(dm.connection());
    q.prepare(QStringLiteral("SELECT count(*), avg(value), min(value), max(value) FROM measurements\n"
                             "WHERE testseries_id = :t"));
    q.bindValue(QStringLiteral(":t"), seriesRowId);
    execOrThrow(q);
    Summary r;
    // An aggregate without GROUP BY yields one row; for a row id without measurements the count is
    // 0 and the NULL values convert to 0.
    if (QueryRows::next(q)) {
        r.count = q.value(0).toInt();
        r.average = q.value(1).toDouble();
        r.min = q.value(2).toDouble();
        r.max = q.value(3).toDouble();
    }
    return r;
}
