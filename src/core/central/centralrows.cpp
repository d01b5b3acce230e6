#include "core/central/centralrows.h"

namespace {

int digits(const char* p, int n)
{
    int v = 0;
    for (int i = 0; i < n; ++i) {
        if (p[i] < '0' || p[i] > '9') return -1;
        v = v * 10 + (p[i] - '0');
    }
    return v;
}

// The stored forms of a date-time ("yyyy-MM-dd HH:mm:ss", with "T", with a fraction, or a date
// alone) as the server reads them; anything else is no time at all (false). The server takes
// every wall-clock time, also one that a change of the clocks skipped.
bool stampText(const char* p, qsizetype n, char* out, qsizetype& outSize)
{
    if (n < 10 || p[4] != '-' || p[7] != '-') return false;
    const int y = digits(p, 4), mo = digits(p + 5, 2), d = digits(p + 8, 2);
    if (y < 1 || !QDate::isValid(y, mo, d)) return false;
    if (n == 10) {
        std::copy(p, p + 10, out);
        outSize = 10;
        return true;
    }
    if (n < 19 || (p[10] != ' ' && p[10] != 'T') || p[13] != ':' || p[16] != ':') return false;
    const int h = digits(p + 11, 2), mi = digits(p + 14, 2), s = digits(p + 17, 2);
    if (h < 0 || h > 23 || mi < 0 || mi > 59 || s < 0 || s > 59) return false;
    qsizetype end = 19;
    if (n > 19) {
        if (p[19] != '.' || n == 20 || n > 26 || digits(p + 20, int(n - 20)) < 0) return false;
        end = n;
    }
    std::copy(p, p + end, out);
    out[10] = ' ';
    outSize = end;
    return true;
}

} // namespace

namespace CentralRows {

std::optional<qint64> integerOf(const QVariant& v)
{
    bool ok = false;
    const QString t = v.isNull() ? QString() : v.toString().trimmed();
    const qint64 i = t.toLongLong(&ok);
    if (ok) return i;
    const double d = t.toDouble(&ok);
    if (ok && std::isfinite(d) && std::abs(d) < 9e18) return qint64(std::llround(d));
    return std::nullopt;
}

QByteArray textOf(const QString& s, int& nulsRemoved)
{
    if (!s.contains(QChar(0))) return s.toUtf8();
    QString t = s;
    nulsRemoved += int(t.count(QChar(0)));
    t.remove(QChar(0));
    return t.toUtf8();
}

// Rows in COPY's text form: fields split by tabs, \N for NULL, backslash escapes in text.
// A std::string, whose append is a capacity check and a copy: a million rows make some ten

QByteArray intParam(const QVariant& v, qint64 max, const char* column, QStringList& problems)
{
    const std::optional<qint64> i = integerOf(v);
    if (!i) return QByteArray();
    if (*i > max || *i < -max - 1) {
        problems << QStringLiteral("%1 %2").arg(QLatin1String(column)).arg(*i);
        return QByteArray();
    }
    return QByteArray::number(*i);
}

QByteArray hexDigest(QCryptographicHash& h)
{
    return h.result().toHex();
}

QByteArray contentDigestOf(const QString& devSn, qint64 seriesNo, const QByteArray& started,
                           const QList<QByteArray>& header, const QByteArray& weighingsDigest)
{
    QCryptographicHash h(QCryptographicHash::Sha256);
    auto add = [&h](const QByteArray& v) {
        const QByteArray len = v.isNull() ? QByteArrayLiteral("-") : QByteArray::number(v.size());
        h.addData(len);
        h.addData(QByteArrayView(":", 1));
        h.addData(v);
    };
    add(devSn.toUtf8());
    add(QByteArray::number(seriesNo));
    add(started);
    for (const QByteArray& v : header)
        add(v);
    add(weighingsDigest);
    return hexDigest(h);
}

QByteArray stampOrNull(const QVariant& v)
{
    // The text as stored, which keeps a time that a change of the local clocks skipped.
    const QByteArray t = v.toString().toUtf8();
    char out[32];
    qsizetype n = 0;
    if (stampText(t.constData(), t.size(), out, n)) return QByteArray(out, n);
    const QDateTime dt = SqlDate::fromVariant(v);
    return dt.isValid() ? SqlDate::toText(dt).toUtf8() : QByteArray();
}

void encodeWeighing(const RowScan& q, int first, CopyRows& rows, qint64& birds)
{
    auto intField = [&rows, &q](int col, qint64 max, const char* column) {
        switch (q.type(col)) {
        case RowScan::Type::Integer:
            return rows.integer(qint64(q.integer(col)), max, column);
        case RowScan::Type::Real: {
            const double v = q.real(col);
            if (!std::isfinite(v) || std::abs(v) >= 9e18) return rows.null();
            return rows.integer(qint64(std::llround(v)), max, column);
        }
        default:
            return rows.null();
        }
    };
    rows.integer(qint64(q.integer(first)));
    intField(first + 1, Int32Max, "number");
    switch (q.type(first + 2)) {
    case RowScan::Type::Integer:
        rows.integer(qint64(q.integer(first + 2)));
        break;
    case RowScan::Type::Real:
        rows.real(q.real(first + 2));
        break;
    case RowScan::Type::Text: {
        bool ok = false;
        int size = 0;
        const char* t = q.text(first + 2, size);
        const double v = QByteArray(t, size).trimmed().toDouble(&ok);
        ok ? rows.real(v) : rows.null();
        break;
    }
    default:
        rows.null();
    }
    // The birds the header counts are those the server's column holds.
    if (q.type(first + 3) == RowScan::Type::Integer && std::abs(q.integer(first + 3)) <= Int32Max)
        birds += q.integer(first + 3);
    intField(first + 3, Int32Max, "mt");
    intField(first + 4, Int16Max, "gender1");
    int size = 0;
    const char* ts = q.type(first + 5) == RowScan::Type::Null ? nullptr : q.text(first + 5, size);
    char stamp[32];
    qsizetype stampSize = 0;
    if (ts && stampText(ts, size, stamp, stampSize))
        rows.raw(stamp, stampSize);
    else
        rows.null();
    rows.endRow();
}

} // namespace CentralRows
