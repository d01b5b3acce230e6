/*
 * Binds the optional libdmtx library by name into one process-wide record: the QLibrary, the
 * resolved function pointers and the load result. load() fills that record once, and present(),
 * function() and version() only read it, so they report absent until load() has run. probe()
 * shares the same binding routine but keeps its library and result local.
 */
#include "core/printout/datamatrix.h"

#include <QLibrary>
#include <memory>
#include <mutex>

namespace DataMatrix {

namespace {

using VersionFn = const char* (*)();

// Lives for the whole process; lib stays loaded so the stored function pointers remain valid.
struct Bound
{
    std::unique_ptr<QLibrary> lib;
    // Indexed like functionNames(), so the optional entry sits here as a null pointer when the
    // library lacks it.
    QList<QFunctionPointer> functions; // in functionNames() order
    LoadResult result;
};

Bound& state()
{
    // A function-local static, so it exists before load() runs; its default result has present
    // false.
    static Bound b;
    return b;
}

// Releases of the library since 0.7 keep time values in plain structs and no longer export
// dmtxTimeDestroy; its absence does not make a library incomplete.
bool optional(const QString& name)
{
    return name == QLatin1String("dmtxTimeDestroy");
}

// Binds every function; on the first one missing the library is unloaded again.
LoadResult bind(QLibrary& lib, QList<QFunctionPointer>* functions)
{
    LoadResult r;
    r.file = lib.fileName();
    // When the file cannot be loaded there is nothing to unload, so only the loader message is
    // recorded.
    if (!lib.load()) {
        r.error = lib.errorString();
        return r;
    }
    QList<QFunctionPointer> found;
    for (const QString& name : functionNames()) {
        const QFunctionPointer f = lib.resolve(name.toLatin1().constData());
        // The first required name that does not resolve stops binding; later names are not tried.
        if (!f && !optional(name)) {
            r.missing = name;
            lib.unload();
            return r;
        }
        // Stored even when null so each pointer keeps the index of its name.
        found << f;
    }
    r.present = true;
    // Null lets probe() check completeness without keeping any pointers.
    if (functions) *functions = found;
    return r;
}

} // namespace

const QStringList& functionNames()
{
    static const QStringList names{
        QStringLiteral("dmtxVersion"),
        QStringLiteral("dmtxTimeNow"),
        QStringLiteral("dmtxTimeDestroy"),
        QStringLiteral("dmtxTimeAdd"),
        QStringLiteral("dmtxTimeExceeded"),
        QStringLiteral("dmtxEncodeCreate"),
        QStringLiteral("dmtxEncodeDestroy"),
        QStringLiteral("dmtxEncodeSetProp"),
        QStringLiteral("dmtxEncodeGetProp"),
        QStringLiteral("dmtxEncodeDataMatrix"),
        QStringLiteral("dmtxEncodeDataMosaic"),
        QStringLiteral("dmtxDecodeCreate"),
        QStringLiteral("dmtxDecodeDestroy"),
        QStringLiteral("dmtxDecodeSetProp"),
        QStringLiteral("dmtxDecodeMatrixRegion"),
        QStringLiteral("dmtxDecodeMosaicRegion"),
        QStringLiteral("dmtxRegionDestroy"),
        QStringLiteral("dmtxRegionFindNext"),
        QStringLiteral("dmtxImageCreate"),
        QStringLiteral("dmtxImageDestroy"),
        QStringLiteral("dmtxImageSetProp"),
        QStringLiteral("dmtxGetSymbolAttribute"),
        QStringLiteral("dmtxMessageDestroy"),
    };
    return names;
}

LoadResult load(const QString& fileName)
{
    static std::once_flag once;
    // call_once makes concurrent first calls wait for one binding; the fileName of every later
    // call is ignored.
    std::call_once(once, [&] {
        Bound& b = state();
        // The QLibrary stays alive to the end of the process; the system frees the library then.
        b.lib = std::make_unique<QLibrary>(fileName.isEmpty() ? QStringLiteral("libdmtx.so.0") : fileName);
        b.result = bind(*b.lib, &b.functions);
    });
    return state().result;
}

LoadResult probe(const QString& fileName)
{
    QLibrary lib(fileName);
    const LoadResult r = bind(lib, nullptr);
    // On a missing function bind() has already unloaded the library, so only a successful load is
    // unloaded here.
    if (r.present) lib.unload();
    return r;
}

bool present()
{
    return state().result.present;
}

QFunctionPointer function(const QString& name)
{
    const Bound& b = state();
    const qsizetype i = functionNames().indexOf(name);
    // Guards an incomplete list as well: after a failed bind the list is empty and every index
    // falls outside it.
    if (!b.result.present || i < 0 || i >= b.functions.size()) return nullptr;
    return b.functions.at(i);
}

QString version()
{
    const Bound& b = state();
    if (!b.result.present || b.functions.isEmpty()) return QString();
    // The first bound function is dmtxVersion, the first name in functionNames().
    const auto fn = reinterpret_cast<VersionFn>(b.functions.first());
    if (!fn) return QString();
    const char* v = fn();
    return v ? QString::fromLatin1(v) : QString();
}

} // namespace DataMatrix
