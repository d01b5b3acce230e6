#include "ui/main/serieslist.h"

#include "core/db/datamodule.h"
#include "ui/main/fieldtablemodel.h"
#include "ui/main/listdates.h"

#include <QHeaderView>
#include <QMenu>
#include <QScrollBar>

SeriesList::SeriesList(QAbstractItemModel* source, QWidget* parent) : QTableView(parent)
{
    setObjectName(QStringLiteral("dbtestseries"));
    m_model = new FieldTableModel(source, this);
    const Qt::Alignment right = Qt::AlignRight | Qt::AlignVCenter;
    m_model->setColumns({
        {QStringLiteral("date(t.date)"), QString(), Qt::AlignLeft | Qt::AlignVCenter, ListDates::date},
        {QStringLiteral("description"), QString(), Qt::AlignLeft | Qt::AlignVCenter, {}},
        {QStringLiteral("dev_sn"), QString(), right, {}},
        {QStringLiteral("houses_id"), QString(), right, {}},
        {QStringLiteral("farms_id"), QString(), right, {}},
        {QStringLiteral("testseries_id"), QString(), right, {}},
        {QStringLiteral("_id"), QString(), right, {}},
    });
    setModel(m_model);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    verticalHeader()->hide();
    verticalHeader()->setDefaultSectionSize(24);
    setAlternatingRowColors(true);
    horizontalHeader()->setHighlightSections(false);
    setColumnHidden(6, true);
    setContextMenuPolicy(Qt::CustomContextMenu);

    m_menu = new QMenu(this);
    m_menu->setObjectName(QStringLiteral("PopupMenu1"));
    m_actDelete = m_menu->addAction(QString());
    m_actDelete->setObjectName(QStringLiteral("loeschen1"));
    m_actDeleteAll = m_menu->addAction(QString());
    m_actDeleteAll->setObjectName(QStringLiteral("AlleLschen1"));

    connect(this, &QTableView::clicked, this, &SeriesList::rowClicked);
    connect(this, &QTableView::customContextMenuRequested, this, [this](const QPoint& pos) {
        selectRowUnder(pos);
        Q_EMIT menuRequested(pos);
    });
    connect(selectionModel(), &QItemSelectionModel::selectionChanged, this, &SeriesList::trackSelectionOrder);
    connect(m_model, &QAbstractItemModel::modelReset, this, [this] { m_selectionOrder.clear(); });
    connect(selectionModel(), &QItemSelectionModel::selectionChanged, this, &SeriesList::selectionMoved);
    connect(selectionModel(), &QItemSelectionModel::currentRowChanged, this, &SeriesList::selectionMoved);
}

void SeriesList::trackSelectionOrder(const QItemSelection& selected, const QItemSelection& deselected)
{
    for (const QModelIndex& i : deselected.indexes())
        if (i.column() == 0)
            m_selectionOrder.removeAll(m_model->value(i.row(), QStringLiteral("_id")).toInt());
    for (const QModelIndex& i : selected.indexes())
        if (i.column() == 0) {
            const int id = m_model->value(i.row(), QStringLiteral("_id")).toInt();
            if (!m_selectionOrder.contains(id)) m_selectionOrder << id;
        }
}

void SeriesList::selectRowUnder(const QPoint& pos)
{
    // The menu acts on the row under the mouse: outside the selection it becomes the selection,
    // inside it the selection stays and the row becomes current.
    const QModelIndex at = indexAt(pos);
    if (!at.isValid()) return;
    QItemSelectionModel* sm = selectionModel();
    if (sm->isRowSelected(at.row(), QModelIndex()))
        sm->setCurrentIndex(at, QItemSelectionModel::NoUpdate);
    else
        sm->setCurrentIndex(at, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}

void SeriesList::popupMenu(const QPoint& pos)
{
    m_menu->popup(viewport()->mapToGlobal(pos));
}

int SeriesList::currentId() const
{
    const QModelIndex i = currentIndex();
    return i.isValid() ? m_model->value(i.row(), QStringLiteral("_id")).toInt() : 0;
}

QList<int> SeriesList::selectedIds() const
{
    QList<int> rows;
    for (const QModelIndex& i : selectionModel()->selectedRows())
        rows << i.row();
    std::sort(rows.begin(), rows.end());
    QList<int> ids;
    for (int r : rows)
        ids << m_model->value(r, QStringLiteral("_id")).toInt();
    return ids;
}

QStringList SeriesList::selectedHouses() const
{
    QStringList r;
    for (int id : m_selectionOrder)
        for (int row = 0; row < m_model->rowCount(); ++row)
            if (m_model->value(row, QStringLiteral("_id")).toInt() == id) {
                r << m_model->value(row, QStringLiteral("houses_id")).toString();
                break;
            }
    return r;
}

void SeriesList::selectFirstRowOnly()
{
    selectionModel()->clearSelection();
    m_selectionOrder.clear();
    if (m_model->rowCount() > 0)
        selectionModel()->setCurrentIndex(m_model->index(0, 0), QItemSelectionModel::NoUpdate);
    setColumnWidth(1, qMax(80, columnWidth(1)));
}

void SeriesList::settleCurrentRow()
{
    const QModelIndex cur = currentIndex();
    if (cur.isValid())
        selectionModel()->setCurrentIndex(m_model->index(cur.row(), 5), QItemSelectionModel::NoUpdate);
    horizontalScrollBar()->setValue(0);
}

void SeriesList::applyColumnLayout()
{
    const QFontMetrics fm(font());
    const QFontMetrics hm(horizontalHeader()->font());
    const int widths[] = {88, 80, 144, 100, 90, 171};
    for (int col = 0; col < 6; ++col) {
        const QString title = m_model->headerData(col, Qt::Horizontal, Qt::DisplayRole).toString();
        int w = qMax(widths[col], hm.horizontalAdvance(title) + 20);
        if (col == 0) w = qMax(w, fm.horizontalAdvance(ListDates::shortDate(QDate(2088, 12, 28))) + 16);
        setColumnWidth(col, w);
    }
}

void SeriesList::retranslate(Tdm& dm)
{
    m_model->setTitle(0, dm.tr(QStringLiteral("Datum")));
    m_model->setTitle(1, dm.tr(QStringLiteral("Herde")));
    m_model->setTitle(2, dm.tr(QStringLiteral("Seriennummer")));
    m_model->setTitle(3, dm.tr(QStringLiteral("Stall-Nr")));
    m_model->setTitle(4, dm.tr(QStringLiteral("Farm-Nr")));
    m_model->setTitle(5, dm.tr(QStringLiteral("Messreihen-Nr")));
    m_actDelete->setText(dm.tr(QStringLiteral("Löschen")));
    m_actDeleteAll->setText(dm.tr(QStringLiteral("Alle Löschen")));
}
