#pragma once

// What the readout's steps share: how long each answer may take, and small text helpers.
// Only the readout session's own sources include this.

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QLocale>
#include <QString>
#include <QStringList>

namespace ReadoutSteps {

// How long each answer may take: the serial number and the clock about a second, the version
// ten, the offset 1.6; a list and a series five seconds after their last telegram.
inline constexpr int SerialMs = 1010;
inline constexpr int ClockMs = 1010;
inline constexpr int VersionMs = 10100;
inline constexpr int OffsetMs = 1600;
inline constexpr int ListMs = 5000;
inline constexpr int BlockMs = 5000;
// A block whose answer did not come is asked for again this often before the download counts
// as interrupted: the series goes on from that block, not from its start.
inline constexpr int BlockResends = 2;
// A series read with another count than listed is read this often in all before it is left
// pending: a block answered wrongly once is read right the second time.
inline constexpr int SeriesAttempts = 2;
// Real adapters need a moment after opening before they pass bytes on.
inline constexpr int PortSettleMs = 100;

// A date as a person types it: the locale's short form, or the usual German and ISO forms.
inline QDate parseDate(const QString& text)
{
    const QString t = text.trimmed();
    QDate d = QLocale().toDate(t, QLocale::ShortFormat);
    if (d.isValid() && d.year() < 1970) // two-digit years
        d = d.addYears(100);
    for (const char* f :
         {"dd.MM.yyyy", "d.M.yyyy", "yyyy-MM-dd", "dd.MM.yy", "d.M.yy", "dd/MM/yyyy", "MM/dd/yyyy"}) {
        if (d.isValid()) break;
        d = QDate::fromString(t, QLatin1String(f));
        if (d.isValid() && d.year() < 1970) d = d.addYears(100);
    }
    return d;
}

inline QString idList(const QList<qint64>& ids)
{
    QStringList l;
    for (qint64 id : ids)
        l << QString::number(id);
    return l.join(QStringLiteral(", "));
}

} // namespace ReadoutSteps
