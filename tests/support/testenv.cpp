/*
 * Gives tests a temporary data folder for their lifetime, settings written into it, paths to
 * source-tree fixtures and a database file damaged on purpose.
 */
#include "testenv.h"

#include "core/app/datadir.h"

#include <QFile>

// The old path is read in the initializer list before the body replaces it, and the destructor
// puts it back, so nested instances restore in reverse order.
TempDataDir::TempDataDir() : m_previous(DataDir::path())
{
    DataDir::setPath(m_dir.path());
}

TempDataDir::~TempDataDir()
{
    DataDir::setPath(m_previous);
}

void TempDataDir::writeSettings(const QString& text) const
{
    QFile f(file(QStringLiteral("settings.ini")));
    if (f.open(QIODevice::WriteOnly))
        f.write(text.toUtf8());
}

QString sourcePath(const QString& relative)
{
    return qEnvironmentVariable("FLOKA_SOURCE_DIR") + QLatin1Char('/') + relative;
}

bool damageDatabasePages(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadWrite)) return false;
    // Example: a 40960-byte file gives middle = 40960 / 4096 / 2 = 5, so 64 bytes are overwritten
    // at offsets 20480 and 24576.
    const qint64 page = 4096, middle = f.size() / page / 2;
    for (qint64 p : {middle, middle + 1})
        if (!f.seek(p * page) || f.write(QByteArray(64, '\xa5')) != 64) return false;
    return true;
}
