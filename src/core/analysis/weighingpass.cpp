#include "core/analysis/weighingpass.h"

#include "core/db/rowscan.h"
#include "core/db/sqldate.h"

#include <QDateTime>
#include <algorithm>
#include <cmath>
#include <unordered_map>

namespace {

// Values from 0 up to here are counted in an array indexed by the value; others in a list.
constexpr qint64 kDense = qint64(1) << 20;

class Counter
{
public:
    void add(qint64 v, qint64 n)
    {
        if (v >= 0 && v < kDense) {
            if (v >= qint64(m_dense.size()))
                m_dense.resize(std::max<size_t>(size_t(v) + 1, m_dense.size() * 2), 0);
            m_dense[size_t(v)] += n;
        } else {
            m_sparse[v] += n;
        }
    }
    template <typename K> std::vector<std::pair<K, qint64>> sorted() const
    {
        std::vector<std::pair<K, qint64>> out;
        for (const auto& [v, n] : m_sparse)
            if (v < 0) out.emplace_back(K(v), n);
        std::sort(out.begin(), out.end());
        for (size_t i = 0; i < m_dense.size(); ++i)
            if (m_dense[i] != 0) out.emplace_back(K(i), m_dense[i]);
        const size_t mid = out.size();
        for (const auto& [v, n] : m_sparse)
            if (v >= 0) out.emplace_back(K(v), n);
        std::sort(out.begin() + qsizetype(mid), out.end());
        return out;
    }

private:
    std::vector<qint64> m_dense;
    std::unordered_map<qint64, qint64> m_sparse;
};

bool digits(const char* p, int n, int& out)
{
    int v = 0;
    for (int i = 0; i < n; ++i) {
        const unsigned d = unsigned(p[i]) - '0';
        if (d > 9) return false;
        v = v * 10 + int(d);
    }
    out = v;
    return true;
}

// The stored date-time text read as the one converter reads it. The stored form
// "yyyy-MM-dd HH:mm:ss" is read from its bytes; on a day when the clocks change, and for every
// other form, the converter decides.
class StampReader
{
public:
    bool read(const char* p, int n, QDate& date, int& secs)
    {
        int y, mo, d, h = 0, mi = 0, s = 0;
        const bool dateOnly = n == 10;
        const bool stamp = n == 19 || (n > 19 && p[19] == '.');
        if ((dateOnly || stamp) && p[4] == '-' && p[7] == '-' && digits(p, 4, y) && digits(p + 5, 2, mo) &&
            digits(p + 8, 2, d) &&
            (dateOnly || ((p[10] == ' ' || p[10] == 'T') && p[13] == ':' && p[16] == ':' &&
                          digits(p + 11, 2, h) && digits(p + 14, 2, mi) && digits(p + 17, 2, s)))) {
            if (!QDate::isValid(y, mo, d) || !QTime::isValid(h, mi, s)) return false;
            const int key = (y * 13 + mo) * 32 + d;
            if (key != m_lastKey) {
                m_lastKey = key;
                m_lastDate = QDate(y, mo, d);
                m_lastChanging = clocksChange(key, m_lastDate);
            }
            if (m_lastChanging && !QDateTime(m_lastDate, QTime(h, mi, s)).isValid()) return false;
            date = m_lastDate;
            secs = h * 3600 + mi * 60 + s;
            return true;
        }
        const QDateTime dt = SqlDate::fromText(QString::fromUtf8(p, n));
        if (!dt.isValid()) return false;
        date = dt.date();
        secs = dt.time().msecsSinceStartOfDay() / 1000;
        return true;
    }

private:
    bool clocksChange(int key, const QDate& d)
    {
        const auto it = m_changing.find(key);
        if (it != m_changing.end()) return it->second;
        const bool c =
            QDateTime(d, QTime(0, 0)).offsetFromUtc() !=
                QDateTime(d.addDays(1), QTime(0, 0)).offsetFromUtc() ||
            QDateTime(d, QTime(0, 0)).offsetFromUtc() != QDateTime(d, QTime(12, 0)).offsetFromUtc();
        m_changing.emplace(key, c);
        return c;
    }

    int m_lastKey = -1;
    QDate m_lastDate;
    bool m_lastChanging = false;
    std::unordered_map<int, bool> m_changing;
};

} // namespace

TWeighingPass scanWeighings(QSqlDatabase& db, const QString& whereClause)
{
    TWeighingPass p;
    RowScan q(db, QStringLiteral("SELECT m.value, m.mt, m.timestamp FROM measurements m\n") + whereClause);
    Counter ints, birds;
    std::vector<double> otherValues;
    StampReader stamps;
    int minSecs = -1, maxSecs = -1;
    QDate earliestDate;
    int earliestSecs = 0;
    while (q.next()) {
        const RowScan::Type vt = q.type(0);
        const bool integral = vt == RowScan::Type::Integer || vt == RowScan::Type::Null;
        const qint64 iv = vt == RowScan::Type::Integer ? q.integer(0) : 0;
        const double v = integral ? double(iv) : q.real(0);
        const qint64 mt = q.integer(1);
        const double perBird = mt != 0 ? v / double(mt) : v;
        if (p.rows == 0) {
            p.minBird = p.maxBird = perBird;
        } else {
            p.minBird = std::min(p.minBird, perBird);
            p.maxBird = std::max(p.maxBird, perBird);
        }
        ++p.rows;
        p.sum += v;
        p.birds += mt;
        if (mt > 1) p.anyGroup = true;
        if (integral)
            ints.add(iv, 1);
        else
            otherValues.push_back(v);
        if (mt > 0) {
            // Whole grams per bird as the database divides: whole numbers cut toward 0.
            const qint64 g = integral ? iv / mt : qint64(std::trunc(v / double(mt)));
            birds.add(g, mt);
        }

        int n = 0;
        const char* ts = q.type(2) == RowScan::Type::Null ? nullptr : q.text(2, n);
        QDate d;
        int secs = 0;
        if (ts && stamps.read(ts, n, d, secs)) {
            if (minSecs < 0 || secs < minSecs) minSecs = secs;
            if (maxSecs < 0 || secs > maxSecs) maxSecs = secs;
            if (!earliestDate.isValid() || d < earliestDate || (d == earliestDate && secs < earliestSecs)) {
                earliestDate = d;
                earliestSecs = secs;
            }
        }
    }
    if (minSecs >= 0) p.minTime = QTime::fromMSecsSinceStartOfDay(minSecs * 1000);
    if (maxSecs >= 0) p.maxTime = QTime::fromMSecsSinceStartOfDay(maxSecs * 1000);
    p.earliestDate = earliestDate;

    p.values = ints.sorted<double>();
    if (!otherValues.empty()) {
        std::sort(otherValues.begin(), otherValues.end());
        for (double v : otherValues) {
            if (!p.values.empty() && p.values.back().first == v)
                ++p.values.back().second;
            else
                p.values.emplace_back(v, 1);
        }
        std::sort(p.values.begin(), p.values.end());
    }
    p.perBird = birds.sorted<qint64>();
    return p;
}

double TWeighingPass::squaresAround(double m) const
{
    double s = 0;
    for (const auto& [v, n] : values)
        s += double(n) * ((v - m) * (v - m));
    return s;
}

qint64 TWeighingPass::withinTenPercent() const
{
    const double n = double(rows);
    qint64 in = 0;
    for (const auto& [v, c] : values) {
        const double x = 10 * n * v;
        if (x >= 9 * sum && x <= 11 * sum) in += c;
    }
    return in;
}
