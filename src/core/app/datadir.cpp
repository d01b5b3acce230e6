#include "core/app/datadir.h"

#include "core/app/errors.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace {
QString g_dataDir;
}

QString DataDir::resolve(const QStringList& args, const QString& executableDir)
{
    for (int i = 0; i < args.size(); ++i) {
        const QString& a = args.at(i);
        if (a == QLatin1String("--data-dir") && i + 1 < args.size())
            return QDir(args.at(i + 1)).absolutePath();
        if (a.startsWith(QLatin1String("--data-dir=")))
            return QDir(a.mid(11)).absolutePath();
    }
    const QString env = qEnvironmentVariable("FLOKA_HOME");
    if (!env.isEmpty())
        return QDir(env).absolutePath();
    if (!executableDir.isEmpty() && QFileInfo::exists(executableDir + QLatin1String("/settings.ini")))
        return QDir(executableDir).absolutePath();
    QString base = qEnvironmentVariable("XDG_DATA_HOME");
    if (base.isEmpty())
        base = QDir::homePath() + QLatin1String("/.local/share");
    return QDir(base).absoluteFilePath(QStringLiteral("floka"));
}

void DataDir::ensureExists(const QString& dir)
{
    QFileInfo fi(dir);
    if (fi.isDir())
        return;
    if (fi.exists() || !QDir().mkpath(dir))
        throw IoError(QStringLiteral("Cannot create the data folder %1").arg(QDir::toNativeSeparators(dir)));
}

QString DataDir::path()
{
    return g_dataDir;
}

void DataDir::setPath(const QString& dir)
{
    g_dataDir = QDir::cleanPath(dir);
}

QString DataDir::file(const QString& name)
{
    return g_dataDir + QLatin1Char('/') + name;
}

QString DataDir::shippedDir(const QString& executableDir)
{
    const QDir exe(executableDir);
    if (QFileInfo(exe.filePath(QStringLiteral("Translator.sqlite"))).isFile())
        return exe.absolutePath();
    const QString installed = QDir::cleanPath(exe.filePath(QStringLiteral("../share/floka")));
    if (QFileInfo(installed).isDir())
        return installed;
    return exe.absolutePath();
}
