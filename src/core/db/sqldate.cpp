/*
 * Converts between date-times and the stored "yyyy-MM-dd HH:mm:ss" text. toText writes the stored
 * form, while fromText and fromVariant also accept a "T", fractional seconds or a date alone.
 * StampReader parses the stored form straight from its characters and passes other shapes to
 * fromText. A reader remembers its last day and, for each day, whether the UTC offset changes, so
 * it suits runs of rows that share a day.
 */
#include "core/db/sqldate.h"

QString SqlDate::toText(const QDateTime& dt)
{
    if (!dt.isValid()) return {};
    const QDate d = dt.date();
    const QTime t = dt.time();
    // The stored form written digit by digit: the locale's formatter is the larger part of
    // storing a readout's rows. Years outside four digits take the formatter's way.
    if (d.year() < 1000 || d.year() > 9999) return dt.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    char16_t out[19];
    // Writes value right to left with zero padding, so month 7 in two digits becomes "07"; the
    // year check above keeps the year within four digits.
    const auto put = [&out](int at, int value, int digits) {
        for (int i = digits - 1; i >= 0; --i, value /= 10)
            out[at + i] = char16_t(u'0' + value % 10);
    };
    put(0, d.year(), 4);
    out[4] = u'-';
    put(5, d.month(), 2);
    out[7] = u'-';
    put(8, d.day(), 2);
    out[10] = u' ';
    put(11, t.hour(), 2);
    out[13] = u':';
    put(14, t.minute(), 2);
    out[16] = u':';
    put(17, t.second(), 2);
    return QString(reinterpret_cast<const QChar*>(out), 19);
}

QString SqlDate::toText(const QDate& d)
{
    return d.isValid() ? d.toString(QStringLiteral("yyyy-MM-dd")) : QString();
}

QDateTime SqlDate::fromText(const QString& text)
{
    QString t = text.trimmed();
    if (t.isEmpty()) return {};
    if (t.size() == 10) {
        const QDate d = QDate::fromString(t, QStringLiteral("yyyy-MM-dd"));
        return d.isValid() ? QDateTime(d, QTime(0, 0)) : QDateTime();
    }
    t.replace(QLatin1Char('T'), QLatin1Char(' '));
    // Fractional seconds are cut only when the dot sits right after the seconds; any other shape
    // is left for the parser to reject.
    const int dot = t.indexOf(QLatin1Char('.'), 19);
    if (dot == 19) t.truncate(19);
    return QDateTime::fromString(t, QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

QDateTime SqlDate::fromVariant(const QVariant& v)
{
    if (v.isNull()) return {};
    if (v.typeId() == QMetaType::QDateTime) return v.toDateTime();
    if (v.typeId() == QMetaType::QDate) return QDateTime(v.toDate(), QTime(0, 0));
    return fromText(v.toString());
}

QDate SqlDate::dateFromVariant(const QVariant& v)
{
    return fromVariant(v).date();
}

namespace {

template <typename Ch> bool digits(const Ch* p, int n, int& out)
{
    int v = 0;
    for (int i = 0; i < n; ++i) {
        // Characters below '0' wrap around in the unsigned subtraction, so one comparison rejects
        // anything but a digit.
        const unsigned d = unsigned(p[i]) - '0';
        if (d > 9) return false;
        v = v * 10 + int(d);
    }
    out = v;
    return true;
}

} // namespace

// 1 read, 0 not a date-time, -1 not the stored form (fromText() decides).
template <typename Ch> int SqlDate::StampReader::fast(const Ch* p, qsizetype n, QDate& date, int& seconds)
{
    // Lengths 10 and 19, or a longer text with a dot at position 19, have the stored shape; any
    // fraction is ignored and the seconds are whole.
    const bool dateOnly = n == 10;
    const bool stamp = n == 19 || (n > 19 && p[19] == Ch('.'));
    int y = 0, mo = 0, d = 0, h = 0, mi = 0, s = 0;
    if (!(dateOnly || stamp) || p[4] != Ch('-') || p[7] != Ch('-') || !digits(p, 4, y) ||
        !digits(p + 5, 2, mo) || !digits(p + 8, 2, d))
        return -1;
    if (!dateOnly && !((p[10] == Ch(' ') || p[10] == Ch('T')) && p[13] == Ch(':') && p[16] == Ch(':') &&
                       digits(p + 11, 2, h) && digits(p + 14, 2, mi) && digits(p + 17, 2, s)))
        return -1;
    // The rows of a series share their day: the day is checked and made once per run of it.
    const int key = y * 10000 + mo * 100 + d;
    // m_lastKey starts at -1, which no key built from digit fields equals, so the first call
    // always computes the day; an invalid day is remembered too and is rejected without checking
    // it again.
    if (key != m_lastKey) {
        m_lastKey = key;
        m_lastValid = QDate::isValid(y, mo, d);
        if (m_lastValid) {
            m_lastDate = QDate(y, mo, d);
            m_lastChanging = clocksChange(key, m_lastDate);
        }
    }
    // A date alone leaves the time at zero and passes; a bad day or time returns 0, a definite no
    // that does not fall back to fromText.
    if (!m_lastValid || !QTime::isValid(h, mi, s)) return 0;
    if (m_lastChanging && !QDateTime(m_lastDate, QTime(h, mi, s)).isValid()) return 0;
    date = m_lastDate;
    seconds = (h * 60 + mi) * 60 + s;
    return 1;
}

bool SqlDate::StampReader::clocksChange(int key, const QDate& d)
{
    const auto it = m_changing.constFind(key);
    if (it != m_changing.constEnd()) return it.value();
    // Compares the UTC offset at the start of the day with the offsets at noon and at the next
    // midnight; any difference marks the day, and m_changing keeps the answer for each day key.
    const int start = QDateTime(d, QTime(0, 0)).offsetFromUtc();
    const bool c = start != QDateTime(d, QTime(12, 0)).offsetFromUtc() ||
                   start != QDateTime(d.addDays(1), QTime(0, 0)).offsetFromUtc();
    m_changing.insert(key, c);
    return c;
}

bool SqlDate::StampReader::read(const char* utf8, qsizetype size, QDate& date, QTime& time)
{
    int seconds = 0;
    if (!readSeconds(utf8, size, date, seconds)) return false;
    time = QTime::fromMSecsSinceStartOfDay(seconds * 1000);
    return true;
}

bool SqlDate::StampReader::readSeconds(const char* utf8, qsizetype size, QDate& date, int& seconds)
{
    const int r = fast(utf8, size, date, seconds);
    // Only -1 pays for decoding the bytes and calling fromText.
    if (r >= 0) return r == 1;
    const QDateTime dt = fromText(QString::fromUtf8(utf8, size));
    if (!dt.isValid()) return false;
    date = dt.date();
    seconds = dt.time().msecsSinceStartOfDay() / 1000;
    return true;
}

bool SqlDate::StampReader::read(QStringView text, QDate& date, QTime& time)
{
    int seconds = 0;
    const int r = fast(text.utf16(), text.size(), date, seconds);
    if (r >= 0) {
        if (r == 1) time = QTime::fromMSecsSinceStartOfDay(seconds * 1000);
        return r == 1;
    }
    const QDateTime dt = fromText(text.toString());
    if (!dt.isValid()) return false;
    date = dt.date();
    // This fallback keeps the milliseconds, while readSeconds truncates them.
    time = dt.time();
    return true;
}
