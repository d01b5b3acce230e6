#include "ui/main/fieldtablemodel.h"

FieldTableModel::FieldTableModel(QAbstractItemModel* source, QObject* parent)
    : QAbstractTableModel(parent), m_source(source)
{
    connect(source, &QAbstractItemModel::modelAboutToBeReset, this, [this] { beginResetModel(); });
    connect(source, &QAbstractItemModel::modelReset, this, [this] {
        remap();
        endResetModel();
    });
    connect(source, &QAbstractItemModel::rowsAboutToBeInserted, this,
            [this](const QModelIndex&, int first, int last) { beginInsertRows({}, first, last); });
    connect(source, &QAbstractItemModel::rowsInserted, this, [this] { endInsertRows(); });
    connect(source, &QAbstractItemModel::rowsAboutToBeRemoved, this,
            [this](const QModelIndex&, int first, int last) { beginRemoveRows({}, first, last); });
    connect(source, &QAbstractItemModel::rowsRemoved, this, [this] { endRemoveRows(); });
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
    if (rowCount() > 0)
        Q_EMIT dataChanged(index(0, column), index(rowCount() - 1, column));
}

int FieldTableModel::columnOfField(const QString& field) const
{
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

QVariant FieldTableModel::value(int row, const QString& field) const
{
    const int c = sourceColumn(field);
    if (c < 0 || !m_source)
        return {};
    return m_source->index(row, c).data();
}

int FieldTableModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() || !m_source ? 0 : m_source->rowCount();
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
    return !parent.isValid() && m_source && m_source->canFetchMore({});
}

void FieldTableModel::fetchMore(const QModelIndex& parent)
{
    if (!parent.isValid() && m_source)
        m_source->fetchMore({});
}
