/*
 * Predicts the day a flock's mean weight reaches a given weight from its newest weighing days.
 * forecast() keeps up to RecentDays weighing days and stops early when there are too few, the
 * weight is already reached, or an unweighted least-squares line through the means does not rise.
 * Otherwise it hands over to byCurve, which fits the log ratio of mean to target as a weighted
 * drift line and walks the curve day by day, or to byLine, which steps along the straight line
 * inside a t-based prediction band. text() turns the resulting Forecast into one sentence, and
 * attach() turns its path from dates into chart ages.
 */
#include "core/flocks/growthforecast.h"

#include "core/flocks/flockoverview.h"

#include <cmath>

namespace {

// Weights within this many grams count as reached: means are stored to two decimals and the
// arithmetic below must not miss a day by a rounding error.
constexpr double kGrams = 1e-6;
// A day's mean deviates from the flock's by about 1 % beyond what its birds explain.
constexpr double DayDeviation = 0.01;
// The spread assumed for a day whose figures give none.
constexpr double AssumedCv = 0.10;

// Result of an ordinary least-squares fit. xMean and sxx are kept for the prediction band. With
// fewer than two points or all x equal, a and b stay 0, so callers check sxx.
struct Line
{
    double a = 0, b = 0; // y = a + b x
    double s = 0;        // residual standard deviation
    double xMean = 0, sxx = 0;
    int n = 0;
};

// The sums are centred on the means. s needs n > 2 (n − 2 degrees of freedom) and stays 0
// otherwise. Example: (0,100), (1,110), (2,120) give xMean 1, sxx 2, sxy 20, b 10, a 100 and s 0.
Line leastSquares(const QList<std::pair<double, double>>& xy)
{
    Line l;
    l.n = int(xy.size());
    if (l.n < 2) return l;
    double sx = 0, sy = 0;
    for (const auto& [x, y] : xy) {
        sx += x;
        sy += y;
    }
    l.xMean = sx / l.n;
    const double yMean = sy / l.n;
    double sxy = 0;
    for (const auto& [x, y] : xy) {
        l.sxx += (x - l.xMean) * (x - l.xMean);
        sxy += (x - l.xMean) * (y - yMean);
    }
    if (l.sxx <= 0) return l;
    l.b = sxy / l.sxx;
    l.a = yMean - l.b * l.xMean;
    if (l.n > 2) {
        double sse = 0;
        for (const auto& [x, y] : xy)
            sse += (y - l.a - l.b * x) * (y - l.a - l.b * x);
        l.s = std::sqrt(sse / (l.n - 2));
    }
    return l;
}

GrowthForecast::Forecast byCurve(GrowthForecast::Forecast f, const QList<GrowthDay>& recent,
                                 const QDate& hatch, const TargetCurve& curve)
{
    using GrowthForecast::Status;
    const GrowthDay& newest = recent.last();
    const int lastAge = *newest.age;
    // The caller has checked MinDays and the newest age. Without a target here, the newest day
    // lies past the curve's last point, so there is no curve day left to walk.
    if (!newest.target) {
        f.status = Status::BeyondCurve;
        return f;
    }
    // A flock drifts away from its breed's curve (it grows in a shape of its own): the log of
    // its ratio to the curve is followed as a line in age, each day weighed by how exactly its
    // mean is known (its birds and spread, and a day's own deviation: feed in the crop, the hour).
    struct Day
    {
        double age, logRatio, weight;
    };
    QList<Day> obs;
    for (const GrowthDay& d : recent) {
        if (!d.target || *d.target <= 0 || !d.age || d.mean <= 0) continue;
        const double cv = d.cv ? *d.cv / 100 : AssumedCv;
        // Variance of the log ratio: the mean's relative standard error squared (cv²/n) plus a 1 %
        // day deviation squared. Example: cv 8 % and 100 birds give 0.000064 + 0.0001 = 0.000164,
        // a weight of about 6098. Fewer birds or a higher cv weigh a day less.
        const double variance = cv * cv / std::max(1, d.count) + DayDeviation * DayDeviation;
        obs.append({double(*d.age), std::log(d.mean / *d.target), 1 / variance});
    }
    const int k = int(obs.size());
    if (k < GrowthForecast::MinDays) {
        f.status = Status::TooFewDays;
        return f;
    }
    double sw = 0, swx = 0, swy = 0;
    for (const Day& o : obs) {
        sw += o.weight;
        swx += o.weight * o.age;
        swy += o.weight * o.logRatio;
    }
    const double xm = swx / sw, ym = swy / sw;
    double sxx = 0, sxy = 0;
    for (const Day& o : obs) {
        sxx += o.weight * (o.age - xm) * (o.age - xm);
        sxy += o.weight * (o.age - xm) * (o.logRatio - ym);
    }
    const double drift = sxx > 0 ? sxy / sxx : 0;
    // The weighted residual sum is expected to be about k − 2 when the days scatter only as their
    // variances say. The scatter factor below divides it by that and never goes under 1.
    double chi2 = 0;
    for (const Day& o : obs) {
        const double r = o.logRatio - ym - drift * (o.age - xm);
        chi2 += o.weight * r * r;
    }
    // Days that scatter more than their birds explain widen the range by as much.
    const double scatter = k > 2 ? std::max(1.0, chi2 / (k - 2)) : 1.0;
    // spreadAt is the fitted log ratio's standard error: 1/sw plus the squared distance from xm
    // over sxx, times scatter. It grows for ages far from the weighed days.
    const auto logRatioAt = [&](double age) { return ym + drift * (age - xm); };
    const auto spreadAt = [&](double age) {
        return std::sqrt(scatter * (1 / sw + (sxx > 0 ? (age - xm) * (age - xm) / sxx : 0)));
    };
    // First age after the newest day, up to the curve's last point, where the target times the
    // ratio shifted by z standard errors reaches the weight. +z gives the early bound, because a
    // higher ratio arrives sooner; −z gives the late bound. Ages without a target are skipped.
    const auto firstAge = [&](double z) -> std::optional<int> {
        for (int a = lastAge + 1; a <= curve.points.last().day; ++a)
            if (const auto t = curve.weightAt(a);
                t && *t * std::exp(logRatioAt(a) + z * spreadAt(a)) >= f.weight - kGrams)
                return a;
        return std::nullopt;
    };
    const double z = GrowthForecast::CurveZ;
    // Example: ratio 0.95 with spread 0.02 gives a half-width of 0.95 × 1.645 × 0.02 ≈ 0.031.
    f.ratio = std::exp(logRatioAt(lastAge));
    f.ratioHalfWidth = *f.ratio * z * spreadAt(lastAge);
    f.daysUsed = k;

    const auto age = firstAge(0);
    if (!age) {
        f.status = Status::BeyondCurve;
        return f;
    }
    f.status = Status::Ok;
    f.age = *age;
    f.date = hatch.addDays(*age);
    // A bound past the curve's end stays empty while date is set.
    if (const auto a = firstAge(z)) f.low = hatch.addDays(*a);
    if (const auto a = firstAge(-z)) f.high = hatch.addDays(*a);
    for (int a = lastAge; a <= *age; ++a)
        if (const auto t = curve.weightAt(a)) f.path.append({hatch.addDays(a), *t * std::exp(logRatioAt(a))});
    return f;
}

GrowthForecast::Forecast byLine(GrowthForecast::Forecast f, const QList<GrowthDay>& recent,
                                const QDate& hatch, const Line& l, const QDate& origin)
{
    using GrowthForecast::Status;
    // x counts days from origin, the oldest recent day. The crossing is rounded up and never falls
    // before the day after the newest weighing. The 1e-9 keeps an exact whole-day crossing on its
    // day. Example: a 1500, b 50 and weight 2000 give cross 10.
    const int lastX = int(origin.daysTo(recent.last().date));
    const double cross = (f.weight - l.a) / l.b;
    const int x = std::max(lastX + 1, int(std::ceil(cross - 1e-9)));
    if (x - lastX > GrowthForecast::MaxLinearDays) {
        f.status = Status::BeyondAxis;
        return f;
    }
    f.status = Status::Ok;
    f.slope = l.b;
    f.daysUsed = l.n;
    f.date = origin.addDays(x);
    if (hatch.isValid()) f.age = int(hatch.daysTo(f.date));
    // The prediction interval of a day's mean around the line.
    const double t = GrowthForecast::tQuantile975(l.n - 2);
    const auto band = [&](int xi) {
        return t * l.s * std::sqrt(1 + 1.0 / l.n + (xi - l.xMean) * (xi - l.xMean) / l.sxx);
    };
    for (int xi = lastX + 1; xi <= x; ++xi)
        if (l.a + l.b * xi + band(xi) >= f.weight - kGrams) {
            f.low = origin.addDays(xi);
            break;
        }
    // The late bound is searched from the central date up to MaxLinearDays; if none is found, high
    // stays empty.
    for (int xi = x; xi <= lastX + GrowthForecast::MaxLinearDays; ++xi)
        if (l.a + l.b * xi - band(xi) >= f.weight - kGrams) {
            f.high = origin.addDays(xi);
            break;
        }
    for (int xi = lastX; xi <= x; ++xi)
        f.path.append({origin.addDays(xi), l.a + l.b * xi});
    return f;
}

} // namespace

// Entry df − 1 holds df up to 30. df below 1 takes the first entry, and larger df take the normal
// 1.96.
double GrowthForecast::tQuantile975(int df)
{
    static const double table[] = {12.706, 4.303, 3.182, 2.776, 2.571, 2.447, 2.365, 2.306, 2.262, 2.228,
                                   2.201,  2.179, 2.160, 2.145, 2.131, 2.120, 2.110, 2.101, 2.093, 2.086,
                                   2.080,  2.074, 2.069, 2.064, 2.060, 2.056, 2.052, 2.048, 2.045, 2.042};
    if (df < 1) return table[0];
    if (df <= 30) return table[df - 1];
    return 1.96;
}

GrowthForecast::Forecast GrowthForecast::forecast(const QList<GrowthDay>& days, const QDate& hatch,
                                                  const TargetCurve* curve, double weight)
{
    Forecast f;
    f.weight = weight;
    f.method = curve && hatch.isValid() && !curve->points.isEmpty() ? Method::Curve : Method::Linear;
    QList<GrowthDay> recent;
    // Walks back from the newest day, keeping days with weighings and a valid date. Prepending
    // keeps them oldest first.
    for (auto it = days.crbegin(); it != days.crend() && recent.size() < RecentDays; ++it)
        if (it->hasWeighings() && it->date.isValid()) recent.prepend(*it);
    f.daysUsed = int(recent.size());
    if (recent.size() < MinDays) {
        f.status = Status::TooFewDays;
        return f;
    }
    // kGrams makes a stored mean equal to the weight count as reached.
    if (recent.last().mean >= weight - kGrams) {
        f.status = Status::AlreadyReached;
        f.date = recent.last().date;
        f.reachedMean = recent.last().mean;
        f.age = recent.last().age;
        return f;
    }
    const QDate origin = recent.first().date;
    QList<std::pair<double, double>> xy;
    for (const GrowthDay& d : recent)
        xy.append({double(origin.daysTo(d.date)), d.mean});
    // The line is fitted for both methods, so means that do not rise stop the curve method too.
    const Line line = leastSquares(xy);
    if (line.sxx <= 0 || line.b <= 0) {
        f.status = Status::NoGrowth;
        return f;
    }
    // A flock younger than the curve's first day is followed on a straight line until it has targets.
    const GrowthDay& newest = recent.last();
    // A newest age beyond the curve's end also goes to byCurve, which then reports BeyondCurve.
    if (f.method == Method::Curve && newest.age && (newest.target || *newest.age > curve->points.last().day))
        return byCurve(f, recent, hatch, *curve);
    f.method = Method::Linear;
    return byLine(f, recent, hatch, line, origin);
}

GrowthForecast::Forecast GrowthForecast::forFlock(const GrowthCompare::FlockGrowth& g, double weight)
{
    return forecast(g.days, g.flock.hatch, g.curve ? &*g.curve : nullptr, weight);
}

QString GrowthForecast::text(const Forecast& f, const TranslateFn& tr, const QLocale& uiLocale)
{
    QLocale l = uiLocale;
    l.setNumberOptions(QLocale::OmitGroupSeparator);
    const QString w = l.toString(f.weight, 'f', 0);
    const auto date = [&l](const std::optional<QDate>& d) {
        return d && d->isValid() ? FlockOverview::shortDate(*d, l) : NotComputed;
    };
    switch (f.status) {
    case Status::Ok:
        return (f.method == Method::Curve
                    ? tr(QStringLiteral(
                          "%1 g voraussichtlich am %2, Alter %3 (Bereich %4 bis %5; entlang der Sollkurve)"))
                    : tr(QStringLiteral("%1 g voraussichtlich am %2, Alter %3 (Bereich %4 bis %5; Gerade "
                                        "durch die letzten Tage)")))
            .arg(w, date(f.date), f.age ? l.toString(*f.age) : NotComputed, date(f.low), date(f.high));
    case Status::TooFewDays:
        return tr(QStringLiteral("Keine Vorhersage für %1 g: weniger als %2 Wiegetage."))
            .arg(w, l.toString(MinDays));
    case Status::NoGrowth:
        return tr(QStringLiteral("Keine Vorhersage für %1 g: die Herde nimmt nicht zu.")).arg(w);
    case Status::AlreadyReached:
        return tr(QStringLiteral("%1 g ist schon erreicht: %2 g am %3."))
            .arg(w, l.toString(f.reachedMean.value_or(0), 'f', 0), date(f.date));
    case Status::BeyondCurve:
        return tr(QStringLiteral("Keine Vorhersage für %1 g: die Sollkurve endet vorher.")).arg(w);
    case Status::BeyondAxis:
        return tr(QStringLiteral("Keine Vorhersage für %1 g: mehr als %2 Tage entfernt."))
            .arg(w, l.toString(MaxLinearDays));
    }
    return QString();
}

// Clearing first means a failed forecast removes an earlier projection. Without an age axis or a
// hatch date nothing is drawn, because the path's dates become ages. xmax and the weight axis are
// widened to take in the path.
void GrowthForecast::attach(GrowthChart& chart, const Forecast& f, const QDate& hatch)
{
    chart.projection.clear();
    if (!f.ok() || f.path.isEmpty() || !chart.ages || !hatch.isValid()) return;
    for (const auto& [d, grams] : f.path)
        chart.projection.append({double(hatch.daysTo(d)), grams});
    chart.xmax = std::max(chart.xmax, chart.projection.last().first);
    chart.fitWeightAxis();
}
