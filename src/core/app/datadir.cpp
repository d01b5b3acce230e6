/*
 * Finds, creates and names files of the data folder, held in one global that setPath sets. resolve
 * tries in order a --data-dir argument, FLOKA_HOME, the executable's folder when it holds
 * settings.ini, then floka under XDG_DATA_HOME or ~/.local/share.
 */
#include "core/app/datadir.h"

#include "core/app/errors.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>

#include <cerrno>
#include <cstring>

namespace {
QString g_dataDir;
}

QString DataDir::resolve(const QStringList& args, const QString& executableDir)
{
    for (int i = 0; i < args.size(); ++i) {
        const QString& a = args.at(i);
        // The separate form needs a following argument; a trailing --data-dir alone is skipped and
        // the search goes on.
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
    QString reason;
    if (fi.exists()) {
        reason = QStringLiteral("a file of that name is in the way");
    } else if (!QDir().mkpath(dir)) {
        // errno is taken at once, before other calls can change it; 0 gives a generic reason.
        const int err = errno;
        reason = err ? QString::fromLocal8Bit(std::strerror(err)) : QStringLiteral("it cannot be created");
    } else {
        return;
    }
    throw IoError(QStringLiteral("Cannot create the data folder %1: %2.\n"
                                 "Choose another one with the option --data-dir FOLDER or the environment "
                                 "variable FLOKA_HOME.")
                      .arg(QDir::toNativeSeparators(dir), reason));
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
    // A Translator.sqlite beside the executable marks the executable's own folder; otherwise
    // ../share/floka when it exists, else the executable's folder anyway.
    if (QFileInfo(exe.filePath(QStringLiteral("Translator.sqlite"))).isFile())
        return exe.absolutePath();
    const QString installed = QDir::cleanPath(exe.filePath(QStringLiteral("../share/floka")));
    if (QFileInfo(installed).isDir())
        return installed;
    return exe.absolutePath();
}

bool DataDir::writeSecret(const QString& path, const QByteArray& content, QString* error)
{
    QSaveFile f(path);
    // QSaveFile replaces the target only at commit, so a failed step leaves any old file as it
    // was; access is limited to the owner before content is written.
    if (f.open(QIODevice::WriteOnly) && f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner) &&
        f.write(content) == content.size() && f.commit())
        return true;
    if (error) *error = f.errorString();
    return false;
}

QString DataDir::readSecret(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return QString();
    QString s = QString::fromUtf8(f.readAll());
    // Trailing line breaks of either convention are stripped.
    while (s.endsWith(QLatin1Char('\n')) || s.endsWith(QLatin1Char('\r')))
        s.chop(1);
    return s;
}
