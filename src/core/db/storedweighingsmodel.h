#pragma once

#include "core/db/rowkeys.h"

#include <QAbstractTableModel>
#include <QSqlDatabase>
#include <QSqlRecord>
#include <QString>
#include <QVariant>
#include <vector>

// The weighing list of a selection, read-only: it keeps the ordered keys (m._id) of the listed
// weighings and reads the rows shown a page at a time, each page with one statement that runs
// to its end and is finalized at once. So a list of a million weighings costs its keys and a
// few pages, and no read transaction stays open while the window shows it.
//
// Columns, their names (the header's display text) and values are those of
//   SELECT m.number, m.timestamp, m.value/m.mt * :f as value, m.mt, g, m.gender1,
//          m.testseries_id, m._id FROM Measurements m ... order by m._id asc
// with g the gender letter 'f', 'm' or 'x'.
class StoredWeighingsModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    enum Column { Number, Timestamp, Value, Mt, GenderLetter, Gender, SeriesId, Id, ColumnCount };
    // Rows read by one statement.
    static constexpr int PageRows = RowKeys::BlockRows;
    // Pages kept; the one used longest ago goes first.
    static constexpr int CachedPages = 8;

    explicit StoredWeighingsModel(QSqlDatabase& db, QObject* parent = nullptr);

    // Lists the weighings of `whereClause` (a complete WHERE clause on measurements m, which may
    // name testseries t), weights times `factor`. Reads the keys at once. Throws DbError.
    void load(const QString& whereClause, double factor);
    // The same with the keys already read by a pass over the same rows.
    void show(const QString& whereClause, double factor, RowKeys keys);
    // Empties the list.
    void clear();

    // The key of a row, without reading the row.
    qint64 idAt(int row) const;
    // The values of a row by field name, as a query model hands out a record.
    QSqlRecord record(int row) const;
    // The last error of reading a page (a row that could not be read shows empty).
    QString lastError() const { return m_lastError; }
    // How many pages were read since the list was last filled: the list reads what is shown.
    int pagesRead() const { return m_pagesRead; }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    // The field names of the columns.
    static QString fieldName(int column);

private:
    struct Page
    {
        int index = -1;
        std::vector<QVariant> cells; // PageRows * ColumnCount, row by row
    };
    const Page* page(int index) const;
    bool readPage(int index, Page& p) const;

    QSqlDatabase& m_db;
    QString m_where;
    double m_factor = 1.0;
    RowKeys m_keys;
    mutable std::vector<Page> m_pages; // most recently used last
    mutable QString m_lastError;
    mutable int m_pagesRead = 0;
};
