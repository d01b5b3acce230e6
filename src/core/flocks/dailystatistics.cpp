/*
 * Builds one day's figures for a flock by finding that day's test series, passing them to
 * figuresFor as a selection in grams, and rounding the statistics to their stored form.
 * severalSeries reuses the same series lookup.
 */
#include "core/flocks/dailystatistics.h"

#include "core/analysis/evaluation.h"
#include "core/app/errors.h"
#include "core/db/appcontext.h"
#include "core/db/queryrows.h"
#include "core/db/sqldate.h"

#include <QSqlError>
#include <QSqlQuery>
#include <cmath>

namespace {

QList<int> seriesOfDay(AppContext& dm, int flockId, const QDate& day)
{
    QSqlQuery q(dm.connection());
    q.setForwardOnly(true);
    // Only the date part of each series timestamp is compared. Ordering by date, then id, puts the
    // earliest series first, and compute makes that one the current series.
    q.prepare(QStringLiteral("SELECT t._id from testseries t\nWHERE t.flocks_id = :f AND date(t.date) = :d\n"
                             "order by t.date ASC, t._id ASC"));
    q.bindValue(QStringLiteral(":f"), flockId);
    q.bindValue(QStringLiteral(":d"), SqlDate::toText(day));
    execOrThrow(q);
    QList<int> ids;
    while (QueryRows::next(q))
        ids << q.value(0).toInt();
    return ids;
}

} // namespace

double DailyStatistics::round2(double v)
{
    // Rounds through two-decimal text, so 3.14159 becomes "3.14" and then 3.14.
    return QString::number(v, 'f', 2).toDouble();
}

bool DailyStatistics::severalSeries(AppContext& dm, int flockId, const QDate& day)
{
    return seriesOfDay(dm, flockId, day).size() > 1;
}

DailyFlockFigures DailyStatistics::compute(AppContext& dm, int flockId, const QDate& day)
{
    DailyFlockFigures h;
    h.date = QDateTime(day, QTime(0, 0));
    const QList<int> ids = seriesOfDay(dm, flockId, day);
    if (ids.isEmpty()) return h;

    Selection sel;
    sel.selectedIds = ids;
    sel.currentId = ids.first();
    sel.gender = GenderFilter::All;
    sel.unit = WeightUnit::fromName(QStringLiteral("g"));
    const Figures f = figuresFor(dm, sel);

    const SummaryStatistics& a = f.stats;
    h.birds = f.birds;
    if (h.birds <= 0) {
        // Series without weighings: nothing to divide by, the day has no figures.
        h.birds = 0;
        return h;
    }
    // lround rounds halves away from zero, so a minimum of 1234.5 g is stored as 1235.
    h.min = int(std::lround(a.min));
    h.max = int(std::lround(a.max));
    h.avg = round2(a.avg);
    h.deviationComputed = a.stdaComputed;
    h.deviation = a.stdaComputed ? round2(a.stda) : 0;
    h.cv = a.stdaComputed ? round2(a.varianz * 100) : 0;
    // A day mean of 1 g or less is no flock worth a uniformity.
    h.uniformityComputed = a.unifComputed;
    h.uniformity = a.unifComputed && a.avg > 1 ? round2(a.unif) : 0;
    return h;
}
