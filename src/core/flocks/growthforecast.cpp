#include "core/flocks/growthforecast.h"

#include "core/flocks/flockoverview.h"

#include <cmath>

namespace {

// Weights within this many grams count as reached: means are stored to two decimals and the
// arithmetic below must not miss a day by a rounding error.
constexpr double kGrams = 1e-6;

struct Line
{
    double a = 0, b = 0; // y = a + b x
    double s = 0;        // residual standard deviation
    double xMean = 0, sxx = 0;
    int n = 0;
};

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

// The first whole age from `from` to the curve's last day at which ratio x target reaches the
// weight.
std::optional<int> firstAge(const TargetCurve& c, double ratio, double weight, int from)
{
    if (ratio <= 0 || c.points.isEmpty()) return std::nullopt;
    for (int a = from; a <= c.points.last().day; ++a)
        if (const auto t = c.weightAt(a); t && ratio * *t >= weight - kGrams) return a;
    return std::nullopt;
}

GrowthForecast::Forecast byCurve(GrowthForecast::Forecast f, const QList<GrowthDay>& recent,
                                 const QDate& hatch, const TargetCurve& curve)
{
    using GrowthForecast::Status;
    const GrowthDay& newest = recent.last();
    const int lastAge = *newest.age;
    if (!newest.target) {
        f.status = Status::BeyondCurve;
        return f;
    }
    // Newer days weigh more: the oldest of the days 1, the newest k.
    QList<std::pair<double, double>> ratios; // (weight, ratio)
    for (const GrowthDay& d : recent)
        if (d.target && *d.target > 0) ratios.append({double(ratios.size() + 1), d.mean / *d.target});
    if (ratios.size() < GrowthForecast::MinDays) {
        f.status = Status::TooFewDays;
        return f;
    }
    double sw = 0, sw2 = 0, swr = 0;
    for (const auto& [w, r] : ratios) {
        sw += w;
        sw2 += w * w;
        swr += w * r;
    }
    const double ratio = swr / sw;
    double ss = 0;
    for (const auto& [w, r] : ratios)
        ss += (r - ratio) * (r - ratio);
    const int k = int(ratios.size());
    // The standard error of a weighted mean of days that scatter alike.
    const double se = std::sqrt(ss / (k - 1)) * std::sqrt(sw2) / sw;
    const double half = GrowthForecast::tQuantile975(k - 1) * se;
    f.ratio = ratio;
    f.ratioHalfWidth = half;
    f.daysUsed = k;

    const auto age = firstAge(curve, ratio, f.weight, lastAge + 1);
    if (!age) {
        f.status = Status::BeyondCurve;
        return f;
    }
    f.status = Status::Ok;
    f.age = *age;
    f.date = hatch.addDays(*age);
    if (const auto a = firstAge(curve, ratio + half, f.weight, lastAge + 1)) f.low = hatch.addDays(*a);
    if (const auto a = firstAge(curve, ratio - half, f.weight, lastAge + 1)) f.high = hatch.addDays(*a);
    for (int a = lastAge; a <= *age; ++a)
        if (const auto t = curve.weightAt(a)) f.path.append({hatch.addDays(a), ratio * *t});
    return f;
}

GrowthForecast::Forecast byLine(GrowthForecast::Forecast f, const QList<GrowthDay>& recent,
                                const QDate& hatch, const Line& l, const QDate& origin)
{
    using GrowthForecast::Status;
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
    for (auto it = days.crbegin(); it != days.crend() && recent.size() < RecentDays; ++it)
        if (it->hasWeighings() && it->date.isValid()) recent.prepend(*it);
    f.daysUsed = int(recent.size());
    if (recent.size() < MinDays) {
        f.status = Status::TooFewDays;
        return f;
    }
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
    const Line line = leastSquares(xy);
    if (line.sxx <= 0 || line.b <= 0) {
        f.status = Status::NoGrowth;
        return f;
    }
    // A flock younger than the curve's first day is followed on a straight line until it has targets.
    const GrowthDay& newest = recent.last();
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

void GrowthForecast::attach(GrowthChart& chart, const Forecast& f, const QDate& hatch)
{
    chart.projection.clear();
    if (!f.ok() || f.path.isEmpty() || !chart.ages || !hatch.isValid()) return;
    for (const auto& [d, grams] : f.path)
        chart.projection.append({double(hatch.daysTo(d)), grams});
    chart.xmax = std::max(chart.xmax, chart.projection.last().first);
    chart.fitWeightAxis();
}
