#pragma once

#include <QDate>
#include <QString>
#include <QVariant>

// Dates and times as the main window's lists write them: the selected UI language's short
// date, times as HH:mm:ss; a stored value that is no date shows as it stands.
namespace ListDates {
QString shortDate(const QDate& d);
QString date(const QVariant& v);
QString dateTime(const QVariant& v);
} // namespace ListDates
