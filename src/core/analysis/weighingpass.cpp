#include "core/analysis/weighingpass.h"

#include "core/db/rowscan.h"
#include "core/db/sqldate.h"

#include <QDateTime>
#include <QSqlQuery>
#include <algorithm>
#include <cmath>
#include <optional>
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

namespace {

// The figures of a pass, row by row: value, mt and timestamp in columns 0, 1 and 2.
class PassBuilder
{
public:
    void add(const RowScan& q)
    {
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
        if (ts && stamps.readSeconds(ts, n, d, secs)) {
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
    qint64 rows() const { return p.rows; }

    WeighingPass finish()
    {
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
        return std::move(p);
    }

private:
    WeighingPass p;
    Counter ints, birds;
    std::vector<double> otherValues;
    SqlDate::StampReader stamps;
    int minSecs = -1, maxSecs = -1;
    QDate earliestDate, latestDate;
    int earliestSecs = 0, latestSecs = 0;
};

// One read transaction (a savepoint, so that it also nests in a transaction of the caller) over
// the queries of a pass: they all see the database as it was at its start, as one statement
// would. Released when the pass ends or throws.
class ReadSnapshot
{
public:
    explicit ReadSnapshot(QSqlDatabase& db) : m_db(db)
    {
        m_open = QSqlQuery(m_db).exec(QStringLiteral("SAVEPOINT weighing_pass"));
    }
    ~ReadSnapshot()
    {
        if (m_open) QSqlQuery(m_db).exec(QStringLiteral("RELEASE weighing_pass"));
    }
    ReadSnapshot(const ReadSnapshot&) = delete;
    ReadSnapshot& operator=(const ReadSnapshot&) = delete;

private:
    QSqlDatabase& m_db;
    bool m_open = false;
};

} // namespace

WeighingPass scanWeighings(QSqlDatabase& db, const QString& whereClause, RowKeys* keys)
{
    RowScan q(db, (keys ? QStringLiteral("SELECT m.value, m.mt, m.timestamp, m._id FROM measurements m\n")
                        : QStringLiteral("SELECT m.value, m.mt, m.timestamp FROM measurements m\n")) +
                      whereClause);
    if (keys) keys->clear();
    PassBuilder b;
    while (q.next()) {
        b.add(q);
        if (keys) keys->append(q.integer(3));
    }
    if (keys) keys->finish();
    return b.finish();
}

WeighingPass scanWeighings(QSqlDatabase& db, QList<int> seriesIds, GenderFilter gender, RowKeys* keys)
{
    // Series by series in ascending order, as the IN list runs over its index: the rows come in
    // the same order. A series stored in one readout has keys without a gap, which two look-ups
    // of its smallest and largest key confirm; then its keys cost nothing per row. A series with
    // gaps (rows deleted or stored in parts) has its keys read from the index afterwards; under a
    // gender filter, where every series has gaps, the pass reads them with the rows.
    std::sort(seriesIds.begin(), seriesIds.end());
    seriesIds.erase(std::unique(seriesIds.begin(), seriesIds.end()), seriesIds.end());
    const std::optional<Gender> only = selectedGender(gender);
    const bool filtered = only.has_value();
    const bool keysWithRows = keys && filtered;
    ReadSnapshot snapshot(db);
    RowScan q(db, QStringLiteral("SELECT m.value, m.mt, m.timestamp%1 FROM measurements m\n"
                                 "WHERE m.testseries_id = ?%2")
                      .arg(keysWithRows ? QStringLiteral(", m._id") : QString(),
                           filtered ? QStringLiteral(" AND m.gender1 = %1").arg(code(*only)) : QString()));
    std::optional<RowScan> bounds, listed;
    if (keys) {
        keys->clear();
        if (!keysWithRows) {
            bounds.emplace(db, QStringLiteral("SELECT (SELECT min(_id) FROM measurements WHERE testseries_id = ?1), "
                                              "(SELECT max(_id) FROM measurements WHERE testseries_id = ?1)"));
            listed.emplace(db, QStringLiteral("SELECT _id FROM measurements WHERE testseries_id = ?"));
        }
    }
    PassBuilder b;
    for (int id : std::as_const(seriesIds)) {
        const qint64 before = b.rows();
        q.bind(0, id);
        while (q.next()) {
            b.add(q);
            if (keysWithRows) keys->append(q.integer(3));
        }
        const qint64 n = b.rows() - before;
        if (!bounds || n == 0) continue;
        bounds->bind(0, id);
        const bool found = bounds->next();
        const qint64 first = found ? bounds->integer(0) : 0;
        const qint64 last = found ? bounds->integer(1) : -1;
        while (bounds->next()) {
        }
        if (last - first + 1 == n) {
            keys->appendRun(first, n);
            continue;
        }
        listed->bind(0, id);
        while (listed->next())
            keys->append(listed->integer(0));
    }
    if (keys) keys->finish();
    return b.finish();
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
