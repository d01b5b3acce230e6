// A backtest of the growth forecast on synthetic flocks whose truth is known: how many days the
// forecast of the day a flock reaches a weight is off, made 3, 5, 7 and 10 days before that day,
// and how often its range holds the true day.
//
//   bench_forecast [--flocks N] [--seed S] [--weight G] [--csv]
//
// Each flock grows along its own curve (a Gompertz curve whose size, rate and turning point
// differ from the breed's, or, for one kind, a logistic curve), is weighed once a day with
// 80-300 birds at a CV of 8-12 %, and is forecast with one common breed curve (the nominal
// Gompertz curve, tabulated per day) and without a curve. The kinds: plain; 30 % of the days
// not weighed; a platform that weighs 1-3 % light from day 28 on (heavy birds avoid the plate);
// a mixed-sex flock (a wider spread); another growth shape. Seeded: the same arguments give
// the same table.
#include "core/flocks/growthforecast.h"
#include "core/flocks/targetcurve.h"

#include <QCoreApplication>
#include <QStringList>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <random>
#include <vector>

namespace {

// The breed's nominal curve: about 42 g at hatch, 2.4 kg at day 35, 3.2 kg at day 42.
constexpr double BreedAsymptote = 7000, BreedRate = 0.045, BreedTurn = 36.3;
constexpr int LastCurveDay = 70;

double gompertz(double age, double asymptote, double rate, double turn)
{
    return asymptote * std::exp(-std::exp(-rate * (age - turn)));
}

enum class Kind { Plain, Missing, Bias, Mixed, Shape };
const char* kindName(Kind k)
{
    switch (k) {
    case Kind::Plain:
        return "plain";
    case Kind::Missing:
        return "30 % days missing";
    case Kind::Bias:
        return "platform bias";
    case Kind::Mixed:
        return "mixed sexes";
    case Kind::Shape:
        return "other growth shape";
    }
    return "";
}

struct Flock
{
    Kind kind = Kind::Plain;
    double asymptote = 0, rate = 0, turn = 0;
    double truth(double age) const
    {
        if (kind == Kind::Shape) {
            // A logistic curve through the same hatch weight: slower early, steeper late.
            const double w0 = gompertz(0, BreedAsymptote, BreedRate, BreedTurn);
            const double a = asymptote * 0.75;
            const double c = std::log(a / w0 - 1);
            return a / (1 + std::exp(c - rate * 2.6 * age));
        }
        return gompertz(age, asymptote, rate, turn);
    }
    // The first whole day of age on which the flock's true mean reaches the weight.
    int trueDay(double weight) const
    {
        for (int a = 0; a <= 200; ++a)
            if (truth(a) >= weight) return a;
        return -1;
    }
};

struct Tally
{
    double absError = 0;
    int forecasts = 0, held = 0, none = 0;
    void add(int err, bool holds)
    {
        absError += std::abs(err);
        ++forecasts;
        held += holds ? 1 : 0;
    }
};

int argValue(const QStringList& args, const char* name, int fallback)
{
    const int i = int(args.indexOf(QString::fromLatin1(name)));
    return i >= 0 && i + 1 < args.size() ? args.at(i + 1).toInt() : fallback;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    const int perKind = argValue(args, "--flocks", 30);
    const int seed = argValue(args, "--seed", 1);
    const double weight = argValue(args, "--weight", 2500);
    const bool csv = args.contains(QStringLiteral("--csv"));
    const int horizons[] = {3, 5, 7, 10};

    TargetCurve breed;
    breed.id = 1;
    breed.name = QStringLiteral("breed");
    for (int d = 0; d <= LastCurveDay; ++d)
        breed.points.append({d, std::round(gompertz(d, BreedAsymptote, BreedRate, BreedTurn)), {}, {}});

    std::mt19937_64 rng(seed);
    std::uniform_real_distribution<double> uni(0, 1);
    std::normal_distribution<double> normal(0, 1);
    const QDate hatch(2026, 1, 1);
    // (method, kind, horizon) -> tally
    std::map<std::tuple<int, int, int>, Tally> tallies;

    for (Kind kind : {Kind::Plain, Kind::Missing, Kind::Bias, Kind::Mixed, Kind::Shape}) {
        for (int n = 0; n < perKind; ++n) {
            Flock f;
            f.kind = kind;
            f.asymptote = BreedAsymptote * (0.9 + 0.2 * uni(rng));
            f.rate = BreedRate * (0.92 + 0.16 * uni(rng));
            f.turn = BreedTurn + (uni(rng) * 6 - 3);
            const int trueDay = f.trueDay(weight);
            if (trueDay < 15) continue;
            // One weighing a day from day 1; each day's mean is the true mean with the sampling
            // error of its birds and a day's own deviation (feed in the crop, time of day).
            std::vector<GrowthDay> all;
            for (int a = 1; a < trueDay; ++a) {
                if (kind == Kind::Missing && uni(rng) < 0.3) continue;
                GrowthDay d;
                d.date = hatch.addDays(a);
                d.age = a;
                d.count = 80 + int(uni(rng) * 221);
                const double cv = (kind == Kind::Mixed ? 0.12 : 0.08) + 0.04 * uni(rng);
                double mean =
                    f.truth(a) * (1 + normal(rng) * cv / std::sqrt(double(d.count)) + normal(rng) * 0.01);
                if (kind == Kind::Bias && a >= 28) mean *= 1 - std::min(0.03, 0.01 + 0.002 * (a - 28));
                d.mean = mean;
                all.push_back(d);
            }
            for (int h : horizons) {
                const int cut = trueDay - h;
                for (int method = 0; method < 2; ++method) {
                    QList<GrowthDay> days;
                    for (const GrowthDay& d : all) {
                        if (*d.age > cut) break;
                        GrowthDay c = d;
                        if (method == 1) c.target = breed.weightAt(*d.age);
                        days.append(c);
                    }
                    const GrowthForecast::Forecast fc =
                        GrowthForecast::forecast(days, hatch, method == 1 ? &breed : nullptr, weight);
                    Tally& t = tallies[{method, int(kind), h}];
                    if (!fc.ok() || !fc.age) {
                        ++t.none;
                        continue;
                    }
                    const QDate truth = hatch.addDays(trueDay);
                    const bool holds = (!fc.low || *fc.low <= truth) && (!fc.high || truth <= *fc.high);
                    t.add(*fc.age - trueDay, holds);
                }
            }
        }
    }

    const char* methods[] = {"no target curve", "breed curve"};
    if (csv)
        std::printf("method,kind,horizon,flocks,no_forecast,mean_abs_error_days,range_holds_pct\n");
    else
        std::printf(
            "Backtest: %d flocks per kind, weight %.0f g, seed %d; range as stated by the forecast\n\n",
            perKind, weight, seed);
    for (int method = 0; method < 2; ++method) {
        if (!csv) {
            std::printf("%s\n%-22s", methods[method], "kind");
            for (int h : horizons)
                std::printf("  %2d d: error  holds", h);
            std::printf("\n");
        }
        Tally allKinds[4];
        for (Kind kind : {Kind::Plain, Kind::Missing, Kind::Bias, Kind::Mixed, Kind::Shape}) {
            if (!csv) std::printf("%-22s", kindName(kind));
            for (int i = 0; i < 4; ++i) {
                const Tally& t = tallies[{method, int(kind), horizons[i]}];
                const double mae = t.forecasts ? t.absError / t.forecasts : NAN;
                const double held = t.forecasts ? 100.0 * t.held / t.forecasts : NAN;
                if (kind != Kind::Shape) {
                    allKinds[i].absError += t.absError;
                    allKinds[i].forecasts += t.forecasts;
                    allKinds[i].held += t.held;
                    allKinds[i].none += t.none;
                }
                if (csv)
                    std::printf("%s,%s,%d,%d,%d,%.2f,%.0f\n", methods[method], kindName(kind), horizons[i],
                                t.forecasts + t.none, t.none, mae, held);
                else
                    std::printf("        %5.2f  %4.0f %%", mae, held);
            }
            if (!csv) std::printf("\n");
        }
        if (!csv) {
            std::printf("%-22s", "all but other shape");
            for (const Tally& t : allKinds)
                std::printf("        %5.2f  %4.0f %%", t.forecasts ? t.absError / t.forecasts : NAN,
                            t.forecasts ? 100.0 * t.held / t.forecasts : NAN);
            std::printf("\n\n");
        }
    }
    return 0;
}
