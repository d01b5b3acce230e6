/*
 * Compares the houses that have a flock in on a date, and the scales that weighed in one house on
 * the same day. compare() takes one flock per house from flocksIn and reads its days through
 * GrowthCompare::forFlock. It keeps the newest weighing day up to the date, and markAndSort() sets
 * each house against the median deviation of houses of similar age. scales() groups the house's
 * test series by day and scale serial, gets each scale's mean from figuresFor and pairs the scales
 * of each day.
 */
#include "core/flocks/housecompare.h"

#include "core/analysis/evaluation.h"
#include "core/app/errors.h"
#include "core/db/appcontext.h"
#include "core/db/queryrows.h"
#include "core/db/sqldate.h"
#include "core/db/sqllines.h"

#include <QMap>
#include <QSqlQuery>
#include <algorithm>

namespace {

// Taking the list by value lets it be sorted in place. An even count averages the two middle
// values: {1, 4, 2, 8} gives (2 + 4) / 2 = 3.
std::optional<double> median(QList<double> v)
{
    if (v.isEmpty()) return std::nullopt;
    std::sort(v.begin(), v.end());
    const qsizetype n = v.size();
    return n % 2 ? v.at(n / 2) : (v.at(n / 2 - 1) + v.at(n / 2)) / 2;
}

// The flocks in their house on that day; of a house with two, the newer.
QList<FlockRow> flocksIn(AppContext& dm, const QDate& date)
{
    // An invalid check-in or check-out leaves that side open. The higher flock id wins a house, so
    // values() returns one flock per house in house order.
    QMap<int, FlockRow> byHouse;
    for (const FlockRow& f : FlockBook(dm).flocks()) {
        if (f.checkIn.isValid() && f.checkIn > date) continue;
        if (f.checkOut.isValid() && f.checkOut < date) continue;
        if (!byHouse.contains(f.house) || byHouse.value(f.house).id < f.id) byHouse.insert(f.house, f);
    }
    return byHouse.values();
}

} // namespace

QDate HouseCompare::newestDay(AppContext& dm)
{
    QSqlQuery q(dm.connection());
    q.setForwardOnly(true);
    // Only rows with birds count. A table without such rows gives NULL, which is returned as an
    // invalid date.
    q.prepare(SqlText::lines({"SELECT max(date(date)) FROM statistic", "WHERE scount > 0"}));
    execOrThrow(q);
    return QueryRows::next(q) && !q.value(0).isNull() ? SqlDate::dateFromVariant(q.value(0)) : QDate();
}

void HouseCompare::markAndSort(QList<HouseRow>& rows, const GrowthSettings& s)
{
    // Peers are the other rows with a deviation and an age within similarAgeDays. Example:
    // deviations −8, −2 and 0 with lagPoints 5 give the −8 row a peer median of −1, and −8 < −6
    // marks it lagging.
    for (HouseRow& r : rows) {
        r.peerMedian.reset();
        r.lagging = false;
        if (!r.deviationPct || !r.age) continue;
        QList<double> peers;
        for (const HouseRow& o : rows)
            if (&o != &r && o.deviationPct && o.age && std::abs(*o.age - *r.age) <= s.similarAgeDays)
                peers << *o.deviationPct;
        r.peerMedian = median(peers);
        r.lagging = r.peerMedian && *r.deviationPct < *r.peerMedian - s.lagPoints;
    }
    // Rows with a deviation come first, lowest first, and ties go by house number. stable_sort
    // keeps the input order of full ties.
    std::stable_sort(rows.begin(), rows.end(), [](const HouseRow& a, const HouseRow& b) {
        if (a.deviationPct.has_value() != b.deviationPct.has_value()) return a.deviationPct.has_value();
        if (a.deviationPct && *a.deviationPct != *b.deviationPct) return *a.deviationPct < *b.deviationPct;
        return a.house < b.house;
    });
}

QList<HouseRow> HouseCompare::compare(AppContext& dm, const QDate& date, const GrowthSettings& s)
{
    QList<HouseRow> rows;
    if (!date.isValid()) return rows;
    for (const FlockRow& f : flocksIn(dm, date)) {
        HouseRow r;
        r.house = f.house;
        r.flockId = f.id;
        r.flockName = f.name;
        const GrowthCompare::FlockGrowth g = GrowthCompare::forFlock(dm, f.id, s);
        // The days are oldest first, so the last match is the newest on or before the date.
        // Without one, the row keeps only house and flock and sorts last.
        const GrowthDay* day = nullptr;
        for (const GrowthDay& d : g.days)
            if (d.date <= date && d.hasWeighings()) day = &d;
        if (day) {
            r.day = day->date;
            r.age = day->age;
            r.count = day->count;
            r.mean = day->mean;
            r.deviationPct = day->deviationPct;
            r.gainPerDay = day->gainPerDay;
            r.cv = day->cv;
            r.uniformity = day->uniformity;
        }
        rows << r;
    }
    markAndSort(rows, s);
    return rows;
}

QList<ScalePair> HouseCompare::scales(AppContext& dm, int house, const QDate& from, const QDate& to,
                                      const GrowthSettings& s)
{
    QSqlQuery q(dm.connection());
    q.setForwardOnly(true);
    // The ifnull puts series without a serial together as one scale.
    q.prepare(SqlText::lines({"SELECT _id, date(date) AS day, ifnull(dev_sn, '') FROM testseries",
                              "WHERE houses_id = :h AND date(date) >= :f AND date(date) <= :t",
                              "ORDER BY day, dev_sn, _id"}));
    q.bindValue(QStringLiteral(":h"), house);
    q.bindValue(QStringLiteral(":f"), SqlDate::toText(from));
    q.bindValue(QStringLiteral(":t"), SqlDate::toText(to));
    execOrThrow(q);
    // day -> scale -> its series
    QMap<QDate, QMap<QString, QList<int>>> series;
    while (QueryRows::next(q))
        series[SqlDate::dateFromVariant(q.value(1))][q.value(2).toString()] << q.value(0).toInt();
    q.finish();

    QList<ScalePair> out;
    for (auto day = series.cbegin(); day != series.cend(); ++day) {
        if (day->size() < 2) continue;
        struct Scale
        {
            QString sn;
            int count;
            double mean;
        };
        QList<Scale> means;
        for (auto sc = day->cbegin(); sc != day->cend(); ++sc) {
            Selection sel;
            sel.selectedIds = sc.value();
            sel.currentId = sc.value().first();
            sel.gender = GenderFilter::All;
            sel.unit = WeightUnit::fromName(QStringLiteral("g"));
            const Figures fig = figuresFor(dm, sel);
            // A scale without a weighing that day has no mean to compare.
            if (fig.birds > 0 && fig.stats.avg > 0) means << Scale{sc.key(), fig.birds, fig.stats.avg};
        }
        // Each unordered pair appears once; three scales give three pairs. The lighter mean is the
        // base, so differencePct is never negative. Example: 1900 and 2000 give ≈ 5.26 %, an alert
        // at 5.
        for (qsizetype i = 0; i < means.size(); ++i)
            for (qsizetype j = i + 1; j < means.size(); ++j) {
                const Scale& light = means.at(i).mean <= means.at(j).mean ? means.at(i) : means.at(j);
                const Scale& heavy = &light == &means.at(i) ? means.at(j) : means.at(i);
                ScalePair p;
                p.house = house;
                p.day = day.key();
                p.scale = light.sn;
                p.count = light.count;
                p.mean = light.mean;
                p.otherScale = heavy.sn;
                p.otherCount = heavy.count;
                p.otherMean = heavy.mean;
                p.differencePct = (heavy.mean - light.mean) / light.mean * 100;
                p.alert = p.differencePct > s.scaleDiffPct;
                out << p;
            }
    }
    return out;
}

QList<ScalePair> HouseCompare::scalesOn(AppContext& dm, const QDate& date, const GrowthSettings& s)
{
    QList<ScalePair> out;
    if (!date.isValid()) return out;
    for (const FlockRow& f : flocksIn(dm, date))
        out << scales(dm, f.house, date, date, s);
    return out;
}
