// A target-curve CSV from the user into the importer. Properties: an accepted curve has days
// strictly increasing and positive weights, and writing it out reads back to the same points.
#include "core/flocks/targetcurve.h"
#include "fuzzcheck.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const TargetCsv::Result r =
        TargetCsv::parse(QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)));
    if (!r.ok()) {
        FUZZ_CHECK(r.points.isEmpty() || r.line > 0);
        return 0;
    }
    FUZZ_CHECK(!r.points.isEmpty());
    for (qsizetype i = 0; i < r.points.size(); ++i) {
        FUZZ_CHECK(r.points[i].mixed > 0);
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
