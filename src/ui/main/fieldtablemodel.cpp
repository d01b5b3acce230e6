/*
 * Maps chosen fields of a source model to fixed columns by matching header names, and forwards the
 * source's resets, insertions and removals. When a batch size is set, it offers the source's rows
 * in growing batches through canFetchMore and fetchMore. m_map is rebuilt on every source reset
 * and column change, so data() reads by position. m_shownRows counts the offered rows while
 * batched. m_insertedRows and m_removedRows carry each count from an about-to signal to its
 * matching done signal.
 */
#include "ui/main/fieldtablemodel.h"

#include <algorithm>

FieldTableModel::FieldTableModel(QAbstractItemModel* source, QObject* parent)
    : QAbstractTableModel(parent), m_source(source)
{
    // The column map is redone after the source's reset, because its header names may have changed
    // with a new query.
    connect(source, &QAbstractItemModel::modelAboutToBeReset, this, [this] { beginResetModel(); });
    connect(source, &QAbstractItemModel::modelReset, this, [this] {
        remap();
        m_shownRows = std::min(m_batchRows, sourceRows());
        endResetModel();
    });
    // When batched, rows the source inserts or removes beyond those offered are the view's
    // concern only once it fetches them; rows added at the end of a list offered whole are
    // offered up to the first batch, as a reset would.
    connect(source, &QAbstractItemModel::rowsAboutToBeInserted, this,
            [this](const QModelIndex&, int first, int last) {
                // Example with a batch of 100: with 100 of 500 rows offered, an insertion at row
                // 300 offers nothing. With all 40 of 40 offered, 80 rows appended at 40 offer 60,
                // which fills the first batch.
                m_insertedRows = last - first + 1;
                if (batched() && first >= m_shownRows)
                    m_insertedRows = first == m_shownRows && m_shownRows == sourceRows()
                                         ? std::clamp(m_batchRows - m_shownRows, 0, m_insertedRows)
                                         : 0;
                if (m_insertedRows > 0) beginInsertRows({}, first, first + m_insertedRows - 1);
            });
    connect(source, &QAbstractItemModel::rowsInserted, this, [this] {
        if (m_insertedRows == 0) return;
        // Only batched counting keeps its own total. Unbatched, rowCount reads the source
        // directly.
        if (batched()) m_shownRows += m_insertedRows;
        m_insertedRows = 0;
        endInsertRows();
    });
    connect(source, &QAbstractItemModel::rowsAboutToBeRemoved, this,
            [this](const QModelIndex&, int first, int last) {
                // The removal is clipped to the offered rows. Removing rows 90..120 with 100
                // offered removes 90..99, which is 10 rows. A removal wholly past them counts 0
                // and signals nothing.
                if (batched()) last = std::min(last, m_shownRows - 1);
                m_removedRows = std::max(0, last - first + 1);
                if (m_removedRows > 0) beginRemoveRows({}, first, last);
            });
    connect(source, &QAbstractItemModel::rowsRemoved, this, [this] {
        if (m_removedRows == 0) return;
        if (batched()) m_shownRows -= m_removedRows;
        m_removedRows = 0;
        endRemoveRows();
    });
}

void FieldTableModel::setBatchRows(int rows)
{
    beginResetModel();
    m_batchRows = std::max(0, rows);
    m_shownRows = std::min(m_batchRows, sourceRows());
    endResetModel();
}

int FieldTableModel::sourceRows() const
{
    return m_source ? m_source->rowCount() : 0;
}

void FieldTableModel::setColumns(const QList<Column>& columns)
{
    beginResetModel();
    m_columns = columns;
    remap();
    endResetModel();
}

void FieldTableModel::setTitle(int column, const QString& title)
{
    if (column < 0 || column >= m_columns.size())
        return;
    m_columns[column].title = title;
    Q_EMIT headerDataChanged(Qt::Horizontal, column, column);
}

void FieldTableModel::setFormat(int column, std::function<QString(const QVariant&)> format)
{
    if (column < 0 || column >= m_columns.size())
        return;
    m_columns[column].format = std::move(format);
    // rowCount() is checked first, so an empty grid emits nothing.
    if (rowCount() > 0)
        Q_EMIT dataChanged(index(0, column), index(rowCount() - 1, column));
}

int FieldTableModel::columnOfField(const QString& field) const
{
    // Field names are matched without regard to case, as source headers are in sourceColumn.
    for (int i = 0; i < m_columns.size(); ++i)
        if (m_columns.at(i).field.compare(field, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

int FieldTableModel::sourceColumn(const QString& field) const
{
    if (!m_source)
        return -1;
    for (int c = 0; c < m_source->columnCount(); ++c)
        if (m_source->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString().compare(field, Qt::CaseInsensitive) == 0)
            return c;
    return -1;
}

void FieldTableModel::remap()
{
    m_map.clear();
    for (const Column& c : m_columns)
        m_map << sourceColumn(c.field);
}

// The source column is looked up by name on each call, so fields outside the shown columns are
// reached. Row is a source row, whether it has been offered or not.
QVariant FieldTableModel::value(int row, const QString& field) const
{
    const int c = sourceColumn(field);
    if (c < 0 || !m_source)
        return {};
    return m_source->index(row, c).data();
}

int FieldTableModel::rowCount(const QModelIndex& parent) const
{
    if (parent.isValid()) return 0;
    return batched() ? m_shownRows : sourceRows();
}

int FieldTableModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_columns.size());
}

QVariant FieldTableModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || !m_source || index.column() >= m_map.size())
        return {};
    const Column& col = m_columns.at(index.column());
    if (role == Qt::TextAlignmentRole)
        return QVariant::fromValue(col.align);
    if (role != Qt::DisplayRole && role != Qt::EditRole && role != Qt::UserRole)
        return {};
    const int sc = m_map.at(index.column());
    if (sc < 0)
        return {};
    const QVariant v = m_source->index(index.row(), sc).data();
    // UserRole, a null value and a column without a format all return the raw source value.
    if (role == Qt::UserRole || !col.format || v.isNull())
        return v;
    return col.format(v);
}

QVariant FieldTableModel::headerData(int section, Qt::Orientation o, int role) const
{
    if (o == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 && section < m_columns.size())
        return m_columns.at(section).title;
    return QAbstractTableModel::headerData(section, o, role);
}

bool FieldTableModel::canFetchMore(const QModelIndex& parent) const
{
    if (parent.isValid() || !m_source) return false;
    return (batched() && m_shownRows < sourceRows()) || m_source->canFetchMore({});
}

void FieldTableModel::fetchMore(const QModelIndex& parent)
{
    if (parent.isValid() || !m_source) return;
    const int available = sourceRows();
    if (batched() && m_shownRows < available) {
        // Growing by as many rows as are offered already reaches the end of a long list in a
        // few steps, while a short look costs one batch.
        const int more = std::min(std::max(m_batchRows, m_shownRows), available - m_shownRows);
        beginInsertRows({}, m_shownRows, m_shownRows + more - 1);
        m_shownRows += more;
        endInsertRows();
        return;
    }
    // Once every source row is offered, or when unbatched, fetching passes to the source, which
    // announces any rows it loads through rowsInserted.
    m_source->fetchMore({});
}
