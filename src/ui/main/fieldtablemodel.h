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
    // Offers the source's rows a batch at a time as the view scrolls to them (canFetchMore and
    // fetchMore), at least `rows` and as many as are shown already: a view keeps some bytes for
    // every row it is told of, shown or not, so a list of ten million weighings would cost the
    // window more than all of its figures. 0 offers every row at once.
    void setBatchRows(int rows);
    int columnOfField(const QString& field) const;
    // The rows the source holds, offered to the view yet or not.
    int sourceRows() const;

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
    bool batched() const { return m_batchRows > 0; }

    QPointer<QAbstractItemModel> m_source;
    QList<Column> m_columns;
    QList<int> m_map; // shown column -> source column, -1 when the field is missing
    int m_batchRows = 0;
    int m_shownRows = 0;    // rows offered so far, when batched
    int m_insertedRows = 0; // rows of the source's insertion under way that are offered
    int m_removedRows = 0;  // rows of the source's removal under way that were offered
};
