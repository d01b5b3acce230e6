#pragma once

#include <QString>
#include <QStringList>
#include <QtGlobal>

// The optional DataMatrix library (libdmtx). It is bound when present so that a later
// feature can use it; nothing calls its functions yet. A library that lacks any of the
// functions counts as absent, so a broken install never stops the program.
namespace DataMatrix {

// The functions bound by name, in binding order. All are required except dmtxTimeDestroy,
// which current releases of the library no longer have.
const QStringList& functionNames();

struct LoadResult
{
    bool present = false; // loaded and every function found
    QString file;         // the library file that was tried
    QString missing;      // the first function not found (library then unloaded)
    QString error;        // loader message when the file could not be loaded
};

// Loads the library once per process: later calls return the first result. `fileName`
// overrides the library name (tests); empty means "libdmtx.so.0".
LoadResult load(const QString& fileName = QString());

// Loads a given file without touching the process-wide state (tests).
LoadResult probe(const QString& fileName);

bool present();
// A bound function by name; nullptr when absent or not bound.
QFunctionPointer function(const QString& name);
// The version text the library reports, or empty when absent.
QString version();

} // namespace DataMatrix
