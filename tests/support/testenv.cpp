#include "testenv.h"

#include "core/app/datadir.h"

#include <QFile>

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
