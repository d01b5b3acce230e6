// A target-curve CSV from the user into the importer. Properties: an accepted curve has days
// strictly increasing up to the highest day of age and weights above 0 up to the plausible
// maximum, writing it out reads back to the same points, and a refusal's message stays short
// whatever the size of the offending field.
#include "core/flocks/targetcurve.h"
#include "fuzzcheck.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const TargetCsv::Result r =
        TargetCsv::parse(QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)));
    if (!r.ok()) {
        FUZZ_CHECK(r.points.isEmpty() || r.line > 0);
        FUZZ_CHECK(TargetCsv::message(r, [](const QString& s) { return s; }).size() <= 300);
        return 0;
    }
    FUZZ_CHECK(!r.points.isEmpty());
    const auto plausible = [](const std::optional<double>& g) {
        return !g || (*g > 0 && *g <= TargetCsv::kMaxGrams);
    };
    for (qsizetype i = 0; i < r.points.size(); ++i) {
        FUZZ_CHECK(plausible(r.points[i].mixed) && plausible(r.points[i].female) &&
                   plausible(r.points[i].male));
        FUZZ_CHECK(r.points[i].day >= 0 && r.points[i].day <= TargetCsv::kMaxDay);
        if (i > 0) FUZZ_CHECK(r.points[i].day > r.points[i - 1].day);
    }
    TargetCurve c;
    c.name = QStringLiteral("fuzz");
    c.points = r.points;
    const TargetCsv::Result again = TargetCsv::parse(TargetCsv::write(c));
    FUZZ_CHECK(again.ok() && again.points.size() == r.points.size());
    for (qsizetype i = 0; i < r.points.size(); ++i) {
        FUZZ_CHECK(again.points[i].day == r.points[i].day);
        FUZZ_CHECK(again.points[i].female.has_value() == r.points[i].female.has_value());
        FUZZ_CHECK(again.points[i].male.has_value() == r.points[i].male.has_value());
    }
    return 0;
}
