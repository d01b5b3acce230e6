/*
 * Turns a flock's statistic rows into one comparison record per day against its target curve, with
 * deviation, days ahead, daily gain and alert flags. It can add a ±15 % uniformity figure read
 * from the raw measurements, and it writes the days as CSV, tooltip text and table cells. forFlock
 * gathers the rows inside the flock's stay, builds the days, and then adds the uniformity on
 * request. chartForFlock builds the chart, attaches the target to its points, switches the x axis
 * to ages and fits the weight axis last, so that the target and its band fit.
 */
#include "core/flocks/growthcompare.h"

#include "core/app/appsettings.h"
#include "core/db/appcontext.h"
#include "core/db/queryrows.h"
#include "core/db/sqldate.h"
#include "core/flocks/flockoverview.h"
#include "core/flocks/targetbook.h"

#include <QMap>
#include <QSqlQuery>
#include <cmath>

GrowthSettings GrowthSettings::load(const AppSettings& st)
{
    GrowthSettings g;
    g.bandPct = st.growthBandPct();
    g.smallSample = st.growthSmallSample();
    g.alertBelowPct = st.growthAlertBelowPct();
    g.alertCvPct = st.growthAlertCvPct();
    g.uniformity15 = st.growthUniformity15();
    g.lagPoints = st.growthLagPoints();
    g.similarAgeDays = st.growthSimilarAgeDays();
    g.scaleDiffPct = st.growthScaleDiffPct();
    return g;
}

// Reads the values through a default-constructed AppSettings.
GrowthSettings GrowthSettings::load()
{
    return load(AppSettings());
}

// Half-width of the 95 % interval of the mean, 1.96·sd/√n: sd 80 with n 16 gives 1.96·80/4 = 39.2.
// There is none below two weighings or without a spread.
std::optional<double> GrowthCompare::ci95(const std::optional<double>& sd, int n)
{
    if (n < 2 || !sd) return std::nullopt;
    return 1.96 * *sd / std::sqrt(double(n));
}

QList<GrowthDay> GrowthCompare::days(const QList<StatisticRow>& rows, const QDate& hatch,
                                     const TargetCurve* curve, const GrowthSettings& s)
{
    // Keyed by date, so the days come out oldest first, and a later row of the same date replaces
    // the earlier one.
    QMap<QDate, StatisticRow> byDay;
    for (const StatisticRow& r : rows)
        if (r.date.isValid()) byDay.insert(r.date, r);

    QList<GrowthDay> out;
    // The previous day with weighings: its date and mean, for the daily gain.
    std::optional<std::pair<QDate, double>> prev;
    for (const StatisticRow& r : byDay) {
        GrowthDay d;
        d.date = r.date;
        if (hatch.isValid()) d.age = int(hatch.daysTo(r.date));
        d.count = r.scount;
        d.mean = r.savg;
        d.sd = r.sdeviation;
        d.cv = r.scv;
        d.uniformity = r.suniformity;
        d.smallSample = d.count < s.smallSample;
        d.ci95 = ci95(d.sd, d.count);
        // The target belongs to the age, whether or not the birds were weighed that day.
        if (curve && d.age) d.target = curve->weightAt(*d.age);
        // A day whose series hold no weighing has no mean to compare.
        if (d.hasWeighings()) {
            if (d.target) {
                // A mean of 1900 g against a target of 2000 g gives −5 %. With alertBelowPct 3
                // that day is flagged.
                d.deviationPct = (d.mean - *d.target) / *d.target * 100;
                d.belowTarget = *d.deviationPct < -s.alertBelowPct;
            }
            if (curve && d.age)
                if (const auto a = curve->ageAt(d.mean)) d.daysAhead = *a - *d.age;
            d.cvHigh = d.cv && *d.cv > s.alertCvPct;
            // The gain is spread over the days since the last weighed day: 1000 g on day 10 and
            // 1150 g on day 13 give 50 g per day.
            if (prev) d.gainPerDay = (d.mean - prev->second) / double(prev->first.daysTo(d.date));
        }
        out << d;
        // Only a day with a count becomes the base for the next gain.
        if (d.count > 0) prev = std::pair{d.date, d.mean};
    }
    return out;
}

GrowthCompare::FlockGrowth GrowthCompare::forFlock(AppContext& dm, int flockId, const GrowthSettings& s)
{
    FlockGrowth g;
    FlockBook book(dm);
    const auto f = book.flock(flockId);
    if (!f) return g;
    g.flock = *f;
    g.curve = TargetBook(dm).curveForFlock(f->id, f->breed);
    QList<StatisticRow> rows;
    // A row is kept only inside the check-in to check-out range, and an invalid bound leaves that
    // side open.
    for (const StatisticRow& r : book.statisticRows(f->id))
        if ((!f->checkIn.isValid() || r.date >= f->checkIn) &&
            (!f->checkOut.isValid() || r.date <= f->checkOut))
            rows << r;
    g.days = days(rows, f->hatch, g.curve ? &*g.curve : nullptr, s);
    if (s.uniformity15) addUniformity15(dm, f->id, g.days);
    return g;
}

GrowthChart GrowthCompare::chartForFlock(AppContext& dm, const FlockGrowth& g, const GrowthSettings& s)
{
    GrowthChart c = FlockOverview::chart(dm, g.flock);
    if (g.curve) attachTarget(c, *g.curve, g.flock.hatch, s.bandPct);
    // Counted as the table of days counts: age since hatch.
    c.useAges(g.flock.hatch);
    c.fitWeightAxis();
    return c;
}

void GrowthCompare::addUniformity15(AppContext& dm, int flockId, QList<GrowthDay>& days)
{
    QSqlQuery q(dm.connection());
    q.setForwardOnly(true);
    // Prepared once and bound again for each day.
    q.prepare(QStringLiteral(
        "SELECT m.value, m.mt FROM measurements m JOIN testseries t ON m.testseries_id = t._id "
        "WHERE t.flocks_id = :f AND date(t.date) = :d"));
    for (GrowthDay& d : days) {
        // The band is relative to the day's mean, so days without weighings or a positive mean are
        // skipped.
        if (d.count <= 0 || d.mean <= 0) continue;
        q.bindValue(QStringLiteral(":f"), flockId);
        q.bindValue(QStringLiteral(":d"), SqlDate::toText(d.date));
        execOrThrow(q);
        int n = 0, in = 0;
        while (QueryRows::next(q)) {
            const int mt = q.value(1).toInt();
            // A value is divided by its mt when mt is positive, and is otherwise taken as it is.
            const double v = q.value(0).toDouble() / (mt > 0 ? mt : 1);
            ++n;
            // Within 15 % of the day's mean: a mean of 2000 accepts 1700 to 2300.
            if (std::abs(v - d.mean) <= 0.15 * d.mean) ++in;
        }
        // Releases the result before the query runs for the next day.
        q.finish();
        if (n > 0) d.uniformity15 = double(in) * 100 / n;
    }
}

void GrowthCompare::attachTarget(GrowthChart& chart, const TargetCurve& curve, const QDate& hatch,
                                 double bandPct)
{
    chart.targetBandPct = bandPct;
    // Without a hatch date the band is set, but no point gets a target.
    if (!hatch.isValid()) return;
    for (GrowthChart::Point& p : chart.points)
        if (p.date.isValid()) p.target = curve.weightAt(double(hatch.daysTo(p.date)));
    chart.fitWeightAxis();
}

QByteArray GrowthCompare::csv(const QList<GrowthDay>& days)
{
    // The uniformity15 column is written only when at least one day has that value. Then every row
    // has the cell, left empty where the day has none.
    bool u15 = false;
    for (const GrowthDay& d : days)
        u15 = u15 || d.uniformity15.has_value();
    const auto opt = [](const std::optional<double>& v, int decimals) {
        return v ? QString::number(*v, 'f', decimals) : QString();
    };
    QString out =
        QStringLiteral("date,age,count,mean,ci95,target,deviation_pct,days_ahead,gain_per_day,cv,uniformity");
    if (u15) out += QStringLiteral(",uniformity15");
    out += QStringLiteral(",small_sample,alert\n");
    for (const GrowthDay& d : days) {
        QStringList f;
        f << d.date.toString(Qt::ISODate) << (d.age ? QString::number(*d.age) : QString())
          << QString::number(d.count) << (d.hasWeighings() ? QString::number(d.mean, 'f', 2) : QString())
          << opt(d.ci95, 2) << opt(d.target, 1) << opt(d.deviationPct, 2) << opt(d.daysAhead, 2)
          << opt(d.gainPerDay, 2) << opt(d.cv, 2) << opt(d.uniformity, 2);
        if (u15) f << opt(d.uniformity15, 2);
        QStringList why;
        if (d.belowTarget) why << QStringLiteral("below_target");
        if (d.cvHigh) why << QStringLiteral("cv");
        // The alert reasons are joined with '+', for example "below_target+cv", and the cell is
        // empty when there are none.
        f << (d.smallSample ? QStringLiteral("1") : QStringLiteral("0")) << why.join(QLatin1Char('+'));
        out += f.join(QLatin1Char(',')) + QLatin1Char('\n');
    }
    return out.toUtf8();
}

QString GrowthCompare::pointText(const TranslateFn& tr, const GrowthChart::Point& p, const QDate& hatch,
                                 const QLocale& uiLocale)
{
    QLocale locale = uiLocale;
    locale.setNumberOptions(QLocale::OmitGroupSeparator);
    QStringList lines;
    lines << FlockOverview::shortDate(p.date, locale);
    if (hatch.isValid() && p.date.isValid())
        lines << tr(QStringLiteral("Alter: %1")).arg(locale.toString(hatch.daysTo(p.date)));
    lines << tr(QStringLiteral("Durchschnitt: %1 g")).arg(locale.toString(p.mean, 'f', 1));
    if (p.target) lines << tr(QStringLiteral("Sollgewicht: %1 g")).arg(locale.toString(*p.target, 'f', 0));
    return lines.join(QLatin1Char('\n'));
}

QString signedNumber(const QLocale& l, double v, int decimals)
{
    const QString s = l.toString(v, 'f', decimals);
    // The plus sign goes only on positive values that do not round to zero: 0.04 with one decimal
    // stays "0.0".
    return v > 0 && s != l.toString(0.0, 'f', decimals) ? QStringLiteral("+") + s : s;
}

// Screen style adds " %" to the percentage figures, "±" to the interval and signs to the
// comparisons, while other styles leave them plain. A missing measured figure shows NotComputed,
// and a missing target or comparison stays empty.
QStringList dayCells(const GrowthDay& d, const QLocale& l, DayCellStyle style)
{
    const bool screen = style == DayCellStyle::Screen;
    const QString pct = screen ? QStringLiteral(" %") : QString();
    const auto opt = [&l](const std::optional<double>& v, int decimals) {
        return v ? l.toString(*v, 'f', decimals) : QString();
    };
    const auto figure = [&l, &pct](const std::optional<double>& v, int decimals) {
        return v ? l.toString(*v, 'f', decimals) + pct : NotComputed;
    };
    const auto compared = [&](const std::optional<double>& v, const QString& unit) {
        return v ? (screen ? signedNumber(l, *v, 1) : l.toString(*v, 'f', 1)) + unit : QString();
    };
    // The cells run in this order: date, age, count with " *" for a small sample, mean, interval,
    // target, deviation, days ahead, gain, cv, uniformity and uniformity15.
    return {FlockOverview::shortDate(d.date, l),
            d.age ? l.toString(*d.age) : QString(),
            l.toString(d.count) + (d.smallSample ? QStringLiteral(" *") : QString()),
            d.hasWeighings() ? l.toString(d.mean, 'f', 1) : NotComputed,
            d.ci95 ? (screen ? QStringLiteral("±") : QString()) + l.toString(*d.ci95, 'f', 1) : NotComputed,
            opt(d.target, 0),
            compared(d.deviationPct, pct),
            compared(d.daysAhead, QString()),
            opt(d.gainPerDay, 1),
            figure(d.cv, 1),
            figure(d.uniformity, 1),
            figure(d.uniformity15, 1)};
}
