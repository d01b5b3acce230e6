// A Translator.sqlite from disk (edited, copied, damaged) into the translation loader.
// Property: starting a language never fails, and every text still reads as something: the
// file's translation, or the German text when the file cannot be used.
#include "core/app/datadir.h"
#include "core/i18n/translator.h"
#include "fuzzcheck.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cstdint>
#include <stdexcept>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static int argc = 1;
    static char name[] = "fuzz_translator";
    static char* argv[] = {name, nullptr};
    static QCoreApplication app(argc, argv); // the SQLite driver is a plugin
    static QTemporaryDir dir;
    static QTemporaryDir noShippedCopy;
    DataDir::setPath(dir.path());
    TranslatorFile::setShippedDir(noShippedCopy.path());
    for (const QString& f : QDir(dir.path()).entryList(QDir::Files))
        QFile::remove(dir.filePath(f));
    {
        QFile f(TranslatorFile::path());
        FUZZ_CHECK(f.open(QIODevice::WriteOnly));
        f.write(reinterpret_cast<const char*>(data), qint64(size));
    }
    Translator t;
    try {
        t.startLanguage(QStringLiteral("de"));
    } catch (const std::exception& e) {
        // A file that passed the check (or was set aside) must not fail a language start.
        std::fprintf(stderr, "SpracheStarten threw: %s\n", e.what());
        FUZZ_CHECK(false);
    }
    FUZZ_CHECK(!t.translate(QStringLiteral("Seite")).isEmpty());
    return 0;
}
