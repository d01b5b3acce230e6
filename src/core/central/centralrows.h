#pragma once

#include "core/db/rowscan.h"
#include "core/db/sqldate.h"

#include <QByteArray>
#include <QCryptographicHash>
#include <QDate>
#include <QList>
#include <QStringList>
#include <QVariant>
#include <charconv>
#include <cmath>
#include <limits>
#include <optional>
#include <string>

// The local file's values as the central server takes them: the rows of COPY, the parameters
// of the series' header and the digests that tell whether the server holds a series as it is.
namespace CentralRows {

constexpr qint64 Int16Max = 32767;
constexpr qint64 Int32Max = 2147483647;
constexpr qint64 Int64Max = std::numeric_limits<qint64>::max();

// A value of the local file as an integer: empty and unreadable values are none.
std::optional<qint64> integerOf(const QVariant& v);

// Text for the server: it takes no NUL character in a text, so each is dropped (and counted).
QByteArray textOf(const QString& s, int& nulsRemoved);

// million of them.
class CopyRows
{
public:
    std::string data;
    // Values out of the range of the server's column are sent empty and named here.
    QStringList* problems = nullptr;
    int nulsRemoved = 0;

    void null()
    {
        sep();
        data.append("\\N", 2);
    }
    void integer(qint64 v)
    {
        sep();
        char b[24];
        const auto r = std::to_chars(b, b + sizeof b, v);
        data.append(b, r.ptr - b);
    }
    // An integer for a column that holds up to `max` (and down to -max - 1).
    void integer(qint64 v, qint64 max, const char* column)
    {
        if (v > max || v < -max - 1) {
            if (problems) problems->append(QStringLiteral("%1 %2").arg(QLatin1String(column)).arg(v));
            return null();
        }
        integer(v);
    }
    void real(double v)
    {
        if (!std::isfinite(v)) return null();
        sep();
        char b[32];
        // The shortest text that reads back as the same double.
        const auto r = std::to_chars(b, b + sizeof b, v);
        data.append(b, r.ptr - b);
    }
    void raw(const char* p, qsizetype n)
    {
        sep();
        data.append(p, n);
    }
    void text(const QString& s)
    {
        sep();
        for (char c : textOf(s, nulsRemoved)) {
            switch (c) {
            case '\\':
                data.append("\\\\", 2);
                break;
            case '\t':
                data.append("\\t", 2);
                break;
            case '\n':
                data.append("\\n", 2);
                break;
            case '\r':
                data.append("\\r", 2);
                break;
            default:
                data.push_back(c);
            }
        }
    }
    void integer(const QVariant& v, qint64 max, const char* column)
    {
        const std::optional<qint64> i = integerOf(v);
        i ? integer(*i, max, column) : null();
    }
    void optionalText(const QVariant& v) { v.isNull() ? null() : text(v.toString()); }
    void date(const QVariant& v)
    {
        // The server's dates end at the year 5874897, ISO text at 9999.
        const QDate d = SqlDate::dateFromVariant(v);
        d.isValid() && d.year() >= 1 && d.year() <= 9999 ? text(d.toString(Qt::ISODate)) : null();
    }
    void endRow()
    {
        data.push_back('\n');
        m_first = true;
    }
    QByteArrayView view() const { return QByteArrayView(data.data(), qsizetype(data.size())); }

private:
    void sep()
    {
        if (!m_first) data.push_back('\t');
        m_first = false;
    }
    bool m_first = true;
};

// An integer parameter for a column that holds up to `max`: empty, unreadable and out-of-range
// values are NULL, the last named in `problems`.
QByteArray intParam(const QVariant& v, qint64 max, const char* column, QStringList& problems);

QByteArray hexDigest(QCryptographicHash& h);

// The digest of a header and the weighings' digest: each value with its length, so that no two
// different headers run together into the same bytes.
QByteArray contentDigestOf(const QString& devSn, qint64 seriesNo, const QByteArray& started,
                           const QList<QByteArray>& header, const QByteArray& weighingsDigest);

QByteArray stampOrNull(const QVariant& v);

// One weighing as a COPY row without its series: the columns _id, number, value, mt, gender1,
// timestamp from `first` on. The same bytes make the digest and go to the server.
void encodeWeighing(const RowScan& q, int first, CopyRows& rows, qint64& birds);

} // namespace CentralRows
