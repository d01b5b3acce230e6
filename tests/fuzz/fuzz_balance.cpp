// A laboratory balance's serial line into the line filter and parser, both line formats.
// Property: an accepted reading is a finite weight whose size is the number the live display
// shows (the display leaves out the sign).
#include "core/chick/balanceline.h"
#include "fuzzcheck.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    for (const QString& name : BalanceLine::formatNames()) {
        const BalanceLine::Format& f = *BalanceLine::formatNamed(name);
        QByteArray kept;
        for (size_t i = 0; i < size; ++i) {
            const char c = char(data[i]);
            if (c == '\n') {
                const BalanceLine::Reading r = f.evaluate(kept);
                FUZZ_CHECK(!r.accepted || std::isfinite(r.weight));
                // A lone point is accepted as 0 g, as the balance's rule has it; the display
                // then shows only the point.
                if (r.accepted && r.text != QLatin1String(".")) {
                    bool ok = false;
                    const double shown = r.text.toDouble(&ok);
                    FUZZ_CHECK(ok);
                    FUZZ_CHECK(std::fabs(std::fabs(r.weight) - shown) <= 1e-9 * std::max(1.0, shown));
                    FUZZ_CHECK(r.weight >= 0 || kept.contains('-'));
                }
                kept.clear();
            } else if (f.keeps(c) && kept.size() < BalanceLine::kMaxKept) {
                kept.append(c);
            }
        }
    }
    return 0;
}
