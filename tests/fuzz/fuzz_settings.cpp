// A settings.ini from another installation into the settings reader. Properties: reading never
// fails, and a value written is read back while every other key keeps its value.
#include "core/app/settings.h"
#include "fuzzcheck.h"

#include <QFile>
#include <QTemporaryDir>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("settings.ini"));
    {
        QFile f(path);
        FUZZ_CHECK(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(reinterpret_cast<const char*>(data), qint64(size));
    }
    const IniFile ini(path);
    const QString lang = ini.read(QStringLiteral("General"), QStringLiteral("lang"), QStringLiteral("?"));
    const QString port = ini.read(QStringLiteral("Scale"), QStringLiteral("comport"), QStringLiteral("?"));
    try {
        ini.write(QStringLiteral("Fuzz"), QStringLiteral("key"), QStringLiteral("wert ü 均"));
    } catch (const std::exception&) {
        return 0;
    }
    FUZZ_CHECK(ini.read(QStringLiteral("Fuzz"), QStringLiteral("key"), QString()) == QStringLiteral("wert ü 均"));
    FUZZ_CHECK(ini.read(QStringLiteral("General"), QStringLiteral("lang"), QStringLiteral("?")) == lang);
    FUZZ_CHECK(ini.read(QStringLiteral("Scale"), QStringLiteral("comport"), QStringLiteral("?")) == port);
    return 0;
}
