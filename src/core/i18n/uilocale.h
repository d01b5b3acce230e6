#pragma once

#include <QDate>
#include <QDateTime>
#include <QLocale>
#include <QString>

// Dates and numbers the user reads follow the selected UI language, whatever the system's
// locale says; files keep their own fixed formats.
namespace UiLanguage {

// The locale of a UI language position (0 Chinese, 1 German, 2 English, 3 Russian,
// 4 Spanish); English for any other position.
QLocale locale(int pos);
// The locale's short date with a four-digit year (weighings are kept for many seasons); ISO
// dates under the C locale.
QString shortDate(const QDate& d, const QLocale& loc = QLocale());
// The short date and the time of day as hours and minutes.
QString shortDateTime(const QDateTime& dt, const QLocale& loc = QLocale());

} // namespace UiLanguage
