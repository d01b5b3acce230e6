#pragma once

#include <QDate>
#include <QDateTime>
#include <QHash>
#include <QStringView>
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

// Reads many stored date-times as fromText() does, without building a local date-time for
// each: the stored form is read from its characters, and only on a day when the clocks change
// (where a time may not exist) or for the other forms does fromText() decide.
class StampReader
{
public:
    // False (date and time left alone) where fromText() gives no valid date-time.
    bool read(const char* utf8, qsizetype size, QDate& date, QTime& time);
    bool read(QStringView text, QDate& date, QTime& time);
    // The same with the time as seconds since midnight, for a pass over many rows.
    bool readSeconds(const char* utf8, qsizetype size, QDate& date, int& seconds);

private:
    template <typename Ch> int fast(const Ch* p, qsizetype n, QDate& date, int& seconds);
    bool clocksChange(int key, const QDate& d);

    int m_lastKey = -1;
    QDate m_lastDate;
    bool m_lastValid = false;
    bool m_lastChanging = false;
    QHash<int, bool> m_changing;
};
} // namespace SqlDate
