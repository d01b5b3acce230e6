#pragma once

#include <QDate>
#include <QDateTime>
#include <QVariant>

// The one place that converts between date-times and the text stored in the database:
// "yyyy-MM-dd HH:mm:ss" (dates "yyyy-MM-dd"), which SQLite's date() and time() understand and
// which sorts. Reading also accepts a "T" separator, milliseconds, or a date alone.
namespace SqlDate {
QString toText(const QDateTime& dt);
QString toText(const QDate& d);
QDateTime fromText(const QString& text); // invalid QDateTime when the text is not a date
QDateTime fromVariant(const QVariant& v);
QDate dateFromVariant(const QVariant& v);
} // namespace SqlDate
