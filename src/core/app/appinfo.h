#pragma once

#include <QDate>
#include <QString>

namespace AppInfo {
// The program's version as four numbers joined by ".", e.g. "1.0.0.1".
QString fileVersionText();
// The modification date of the running executable ("the file date").
QDate fileDate();
// "Version <v> - vom <date>" with both words already translated by the caller.
QString versionLine(const QString& trVersion, const QString& trFrom);

// The process-wide debug flag, toggled by the main window's hidden entry.
bool debugMode();
void setDebugMode(bool on);
} // namespace AppInfo
