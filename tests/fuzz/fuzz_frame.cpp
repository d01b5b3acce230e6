// The scale's byte stream into the telegram parser. Properties: every telegram the parser
// accepts re-encodes to exactly the bytes it was read from, a re-encoded telegram parses back
// to the same payload, and a header list payload decodes and re-encodes its records unchanged.
#include "core/scale/telegram.h"
#include "fuzzcheck.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Telegram::FrameParser parser;
    QByteArray seen;
    for (size_t i = 0; i < size; ++i) {
        const auto b = quint8(data[i]);
        seen.append(char(b));
        if (!parser.step(b))
            continue;
        const QByteArray payload = parser.payload();
        const QByteArray encoded = Telegram::frame(payload);
        FUZZ_CHECK(seen.endsWith(encoded));

        Telegram::FrameParser again;
        int completed = 0;
        for (const char c : encoded)
            completed += again.step(quint8(c)) ? 1 : 0;
        FUZZ_CHECK(completed == 1 && again.payload() == payload);

        // A list answer carries 16-byte header records after its command letter.
        for (int off = 1; off + Telegram::HeaderSize <= payload.size(); off += Telegram::HeaderSize) {
            const Telegram::HeaderRecord h = Telegram::parseHeader(payload, off);
            FUZZ_CHECK(Telegram::encodeHeader(h) == payload.mid(off, Telegram::HeaderSize));
        }
    }
    return 0;
}
