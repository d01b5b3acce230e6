// A saved report (.qdx) from disk into the layout file loader. Property: whatever loads saves
// and loads back to the same pages, the same pictures and the same file bytes.
#include "core/report/layoutfile.h"
#include "core/report/pagestore.h"
#include "fuzzcheck.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cstdint>

namespace {

QString writeFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    FUZZ_CHECK(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    FUZZ_CHECK(f.write(bytes) == bytes.size());
    return path;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static QTemporaryDir dir;
    const QString in = writeFile(dir.filePath(QStringLiteral("in.qdx")),
                                 QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)));
    PageStore store;
    int pages = 0;
    try {
        pages = LayoutFile::DateiLaden(store, in, nullptr, QStringLiteral("fuzz"));
    } catch (const std::exception&) {
        return 0; // unreadable file: reported, nothing loaded
    }
    const bool landscape = store.ausrichtung == QLatin1String("Quer");
    const QByteArray saved = LayoutFile::encode(store, landscape, pages);

    PageStore again;
    const int pagesAgain =
        LayoutFile::DateiLaden(again, writeFile(dir.filePath(QStringLiteral("out.qdx")), saved), nullptr,
                               QStringLiteral("fuzz"));
    FUZZ_CHECK(pagesAgain == qMax(pages, 1) || (pages <= 0 && pagesAgain <= 1));
    for (int p = 1; p <= pages; ++p)
        FUZZ_CHECK(again.page(p) == store.page(p));
    FUZZ_CHECK(LayoutFile::encode(again, landscape, pages) == saved);
    return 0;
}
