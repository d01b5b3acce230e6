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

} // namespace

WeighingPass scanWeighings(QSqlDatabase& db, const QString& whereClause, RowKeys* keys)
{
    WeighingPass p;
    RowScan q(db, (keys ? QStringLiteral("SELECT m.value, m.mt, m.timestamp, m._id FROM measurements m\n")
                        : QStringLiteral("SELECT m.value, m.mt, m.timestamp FROM measurements m\n")) +
                      whereClause);
    if (keys) keys->clear();
    Counter ints, birds;
    std::vector<double> otherValues;
    SqlDate::StampReader stamps;
    int minSecs = -1, maxSecs = -1;
    QDate earliestDate, latestDate;
    int earliestSecs = 0, latestSecs = 0;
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
        if (keys) keys->append(q.integer(3));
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
        QTime tm;
        if (ts && stamps.read(ts, n, d, tm)) {
            const int secs = tm.msecsSinceStartOfDay() / 1000;
            if (minSecs < 0 || secs < minSecs) minSecs = secs;
            if (maxSecs < 0 || secs > maxSecs) maxSecs = secs;
            if (!earliestDate.isValid() || d < earliestDate || (d == earliestDate && secs < earliestSecs)) {
                earliestDate = d;
                earliestSecs = secs;
            }
            if (!latestDate.isValid() || d > latestDate || (d == latestDate && secs > latestSecs)) {
                latestDate = d;
                latestSecs = secs;
            }
        }
    }
    if (minSecs >= 0) p.minTime = QTime::fromMSecsSinceStartOfDay(minSecs * 1000);
    if (maxSecs >= 0) p.maxTime = QTime::fromMSecsSinceStartOfDay(maxSecs * 1000);
    p.earliestDate = earliestDate;
    p.latestDate = latestDate;
    if (earliestDate.isValid()) p.earliestTime = QTime::fromMSecsSinceStartOfDay(earliestSecs * 1000);
    if (latestDate.isValid()) p.latestTime = QTime::fromMSecsSinceStartOfDay(latestSecs * 1000);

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
    if (keys) keys->finish();
    return p;
}

double WeighingPass::squaresAround(double m) const
{
    double s = 0;
    for (const auto& [v, n] : values)
        s += double(n) * ((v - m) * (v - m));
    return s;
}

qint64 WeighingPass::withinTenPercent() const
{
    const double n = double(rows);
    qint64 in = 0;
    for (const auto& [v, c] : values) {
        const double x = 10 * n * v;
        if (x >= 9 * sum && x <= 11 * sum) in += c;
    }
    return in;
}
