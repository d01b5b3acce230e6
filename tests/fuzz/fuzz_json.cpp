// Text from the cloud service into the JSON reader. Properties: an object that parses prints
// valid JSON holding as many pairs. (Not the same text or names: a backslash before a
// quote inside a string is taken for the pre-escaped quote the writer stores, by design.)
#include "core/exchange/jsondocument.h"
#include "fuzzcheck.h"

#include <cstdint>
#include <stdexcept>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    try {
        JsonDocument json;
        json.parse(text);
        if (!json.hasObject())
            return 0;
        const QString printed = json.ToString();
        JsonDocument again;
        again.parse(printed);
        FUZZ_CHECK(again.hasObject());
        FUZZ_CHECK(again.getKeys().size() == json.getKeys().size());
        for (const QString& key : json.getKeys()) {
            QString s;
            qint64 n = 0;
            json.getString(key, s);
            json.getInt64(key, n);
        }
    } catch (const std::exception&) {
        // Valid JSON that is not an object is refused with an error by design.
    }
    return 0;
}
