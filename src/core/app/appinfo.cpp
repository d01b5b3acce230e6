/*
 * Supplies the version line: the build's version text padded to four numbers, the executable's
 * modification date, and a process-wide debug flag kept in one global.
 */
#include "core/app/appinfo.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QLocale>

namespace {
bool g_debug = false;
}

QString AppInfo::fileVersionText()
{
    // Always four parts, as a file version is shown.
    QStringList parts = QString::fromLatin1(FLOKA_VERSION_TEXT).split(QLatin1Char('.'));
    while (parts.size() < 4)
        parts << QStringLiteral("0");
    return parts.mid(0, 4).join(QLatin1Char('.'));
}

QDate AppInfo::fileDate()
{
    const QString exe = QCoreApplication::applicationFilePath();
    // With no known executable path the date is invalid.
    if (exe.isEmpty())
        return {};
    return QFileInfo(exe).lastModified().date();
}

QString AppInfo::versionLine(const QString& trVersion, const QString& trFrom)
{
    return trVersion + QLatin1Char(' ') + fileVersionText() + QLatin1String(" - ") + trFrom +
           QLatin1Char(' ') + QLocale().toString(fileDate(), QLocale::ShortFormat);
}

bool AppInfo::debugMode()
{
    return g_debug;
}

void AppInfo::setDebugMode(bool on)
{
    g_debug = on;
}
