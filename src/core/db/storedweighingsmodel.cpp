/*
 * Lists the weighings of a selection by holding their ascending keys and filling rows on demand.
 * load collects the keys with one scan, and show installs them and drops every cached page inside
 * a model reset. data asks page() for the block that holds a row; page() serves it from a small
 * most-recently-used cache or has readPage() fetch it with one statement bound to the page's first
 * and last key. Read errors are kept in m_lastError and leave cells empty.
 */
#include "core/db/storedweighingsmodel.h"

#include "core/db/rowscan.h"
#include "core/db/sqllines.h"

#include <QSqlError>
#include <QSqlField>
#include <QSqlQuery>
#include <algorithm>

StoredWeighingsModel::StoredWeighingsModel(QSqlDatabase& db, QObject* parent)
    : QAbstractTableModel(parent), m_db(db)
{
}

QString StoredWeighingsModel::fieldName(int column)
{
    // Names follow the order of the Column enum; a column out of range gives an empty string.
    static const char* const names[ColumnCount] = {"number", "timestamp", "value",         "mt",
                                                   "g",      "gender1",   "testseries_id", "_id"};
    return column >= 0 && column < ColumnCount ? QString::fromLatin1(names[column]) : QString();
}

void StoredWeighingsModel::load(const QString& whereClause, double factor)
{
    RowKeys keys;
    {
        // The statement is finalized when the scan goes out of scope.
        RowScan q(m_db, SqlText::lines({"SELECT m._id from Measurements m",
                                        "left join testseries t on t._id = m.testseries_id"}) +
                            QLatin1Char('\n') + whereClause + QStringLiteral("\norder by m._id asc"));
        // The order by m._id keeps the keys ascending, which readPage relies on to bind a range
        // and to walk keys and rows together.
        while (q.next())
            keys.append(q.integer(0));
    }
    keys.finish();
    show(whereClause, factor, std::move(keys));
}

void StoredWeighingsModel::show(const QString& whereClause, double factor, RowKeys keys)
{
    // Keys, settings and cache all change between the start and end of the reset, so views never
    // see cached pages of the old selection.
    beginResetModel();
    m_where = whereClause;
    m_factor = factor;
    m_keys = std::move(keys);
    m_pages.clear();
    m_pagesRead = 0;
    m_lastError.clear();
    endResetModel();
}

void StoredWeighingsModel::clear()
{
    show(QString(), 1.0, {});
}

qint64 StoredWeighingsModel::idAt(int row) const
{
    // A row out of range gives key 0.
    return row >= 0 && row < m_keys.size() ? m_keys.at(row) : 0;
}

int StoredWeighingsModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_keys.size());
}

int StoredWeighingsModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(ColumnCount);
}

QVariant StoredWeighingsModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 && section < ColumnCount)
        return fieldName(section);
    return QAbstractTableModel::headerData(section, orientation, role);
}

QVariant StoredWeighingsModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount() || index.column() >= ColumnCount ||
        (role != Qt::DisplayRole && role != Qt::EditRole))
        return {};
    // A row's page is the row divided by PageRows, and its place in the page is the remainder;
    // were PageRows 100, row 250 would be cell row 50 of page 2. A page that cannot be read shows
    // empty.
    const Page* p = page(index.row() / PageRows);
    if (!p) return {};
    return p->cells[size_t(index.row() % PageRows) * ColumnCount + size_t(index.column())];
}

QSqlRecord StoredWeighingsModel::record(int row) const
{
    QSqlRecord r;
    for (int c = 0; c < ColumnCount; ++c) {
        // Each cell goes through data(), so reading a record may load its page.
        const QVariant v = data(this->index(row, c));
        QSqlField f(fieldName(c), v.metaType());
        f.setValue(v);
        r.append(f);
    }
    return r;
}

const StoredWeighingsModel::Page* StoredWeighingsModel::page(int index) const
{
    // The returned pointer points into m_pages and stays valid only until the next page() call,
    // which may rotate or evict pages, so callers use it at once.
    const auto hit =
        std::find_if(m_pages.begin(), m_pages.end(), [index](const Page& p) { return p.index == index; });
    if (hit != m_pages.end()) {
        // Most recently used last.
        std::rotate(hit, hit + 1, m_pages.end());
        return &m_pages.back();
    }
    Page p;
    if (!readPage(index, p)) return nullptr;
    // The front page is the one used longest ago, and it is evicted when the cache is full.
    if (int(m_pages.size()) >= CachedPages) m_pages.erase(m_pages.begin());
    m_pages.push_back(std::move(p));
    return &m_pages.back();
}

bool StoredWeighingsModel::readPage(int index, Page& p) const
{
    const qint64 first = qint64(index) * PageRows;
    // A page past the last key has no rows, so the read fails.
    if (first >= m_keys.size()) return false;
    const qint64 end = std::min(m_keys.size(), first + PageRows);
    // The keys of the page narrow the rows first; the selection's own condition then keeps the
    // list's rows exactly as one query over the whole selection gives them.
    QSqlQuery q(m_db);
    q.setForwardOnly(true);
    const QString sql =
        SqlText::lines({"SELECT m.number ,m.timestamp, m.value/m.mt * :f as value,m.mt, ",
                        " CASE gender1 WHEN 1 THEN 'f'", "  WHEN  2 THEN 'm'", "  WHEN  3 THEN 'x'",
                        " ELSE 'x' END AS g,", "m.gender1,m.testseries_id , m._id from ",
                        "(SELECT * FROM Measurements WHERE _id BETWEEN :first AND :last) m ",
                        "left join testseries t on t._id = m.testseries_id"}) +
        QLatin1Char('\n') + m_where + QStringLiteral("\norder by m._id asc");
    if (!q.prepare(sql)) {
        m_lastError = q.lastError().text();
        return false;
    }
    q.bindValue(QStringLiteral(":f"), m_factor);
    // The keys are ascending, so BETWEEN the first and last key covers every key of the page; ids
    // in that range that are not keys are skipped below.
    q.bindValue(QStringLiteral(":first"), m_keys.at(first));
    q.bindValue(QStringLiteral(":last"), m_keys.at(end - 1));
    if (!q.exec()) {
        m_lastError = q.lastError().text();
        return false;
    }
    ++m_pagesRead;
    p.index = index;
    p.cells.assign(size_t(end - first) * ColumnCount, QVariant());
    // A row that went since the keys were read stays empty; the others keep their place.
    qint64 row = first;
    while (q.next()) {
        const qint64 id = q.value(Id).toLongLong();
        // Rows and keys are walked together, both ascending. With keys 10, 12, 15 and rows 10, 11,
        // 15, row 10 fills its cells and 11 is skipped because key 12 is larger. Row 15 then moves
        // past key 12, which stays empty.
        while (row < end && m_keys.at(row) < id)
            ++row;
        if (row == end) break;
        if (m_keys.at(row) != id) continue;
        for (int c = 0; c < ColumnCount; ++c)
            p.cells[size_t(row - first) * ColumnCount + size_t(c)] = q.value(c);
        ++row;
    }
    // A step that failed half-way leaves the page unkept: its missing rows would pass for
    // weighings that went since the keys were read.
    const QSqlError stepError = q.lastError();
    // Read to the end: nothing of the statement outlives the page.
    q.finish();
    if (stepError.isValid()) {
        m_lastError = stepError.text();
        return false;
    }
    return true;
}
