#pragma once

#include <QAbstractTableModel>
#include <QPointer>
#include <functional>

// Shows the columns of a query model by field name, in a fixed order with fixed titles, so
// that listings whose SELECT lists fields in another order (or lacks one) fill the same grid.
// A field the current query lacks shows as an empty column.
class FieldTableModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    struct Column
    {
        QString field;   // field name in the query result
        QString title;   // header text (already translated)
        Qt::Alignment align = Qt::AlignLeft | Qt::AlignVCenter;
        std::function<QString(const QVariant&)> format; // display text; raw value when empty
    };

    explicit FieldTableModel(QAbstractItemModel* source, QObject* parent = nullptr);

    void setColumns(const QList<Column>& columns);
    void setTitle(int column, const QString& title);
    void setFormat(int column, std::function<QString(const QVariant&)> format);
    int columnOfField(const QString& field) const;

    // The raw value of a field in a row, whatever columns are shown.
    QVariant value(int row, const QString& field) const;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation o, int role) const override;
    bool canFetchMore(const QModelIndex& parent) const override;
    void fetchMore(const QModelIndex& parent) override;

private:
    void remap();
    int sourceColumn(const QString& field) const;

    QPointer<QAbstractItemModel> m_source;
    QList<Column> m_columns;
    QList<int> m_map; // shown column -> source column, -1 when the field is missing
};
