/*
 * Shows the stored test series in a read-only table of whole rows, built over a FieldTableModel
 * that wraps the source model. Beside Qt's own selection it keeps m_selectionOrder, the _ids in
 * the order they were chosen, which is updated on every selection change and cleared on a model
 * reset. Callers read ids and houses from it, save a Place before a re-listing and hand it to
 * restorePlace afterwards. Column widths and fitted titles are measured into m_layout and reused
 * until the rows, style, fonts, titles or date format change. retranslate fills the titles first,
 * then lays out, so layout needs it once.
 */
#include "ui/main/serieslist.h"

#include "core/db/seriescolumns.h"
#include "core/i18n/translator.h"
#include "ui/main/columntitles.h"
#include "ui/main/fieldtablemodel.h"
#include "ui/main/listdates.h"
#include "ui/main/listfonts.h"

#include <QEvent>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QScrollBar>
#include <QSet>
#include <algorithm>

SeriesList::SeriesList(QAbstractItemModel* source, QWidget* parent) : QTableView(parent)
{
    setObjectName(QStringLiteral("dbtestseries"));
    m_model = new FieldTableModel(source, this);
    QList<FieldTableModel::Column> columns;
    // Each SeriesColumns entry becomes one model column with an empty title, which retranslate
    // fills in later; only Date columns get a formatter (ListDates::date), the others an empty
    // function.
    for (const SeriesColumns::Column& c : SeriesColumns::all())
        columns.append({QString::fromLatin1(c.field), QString(), c.align,
                        c.kind == SeriesColumns::Kind::Date ? ListDates::date
                                                            : std::function<QString(const QVariant&)>()});
    m_model->setColumns(columns);
    setModel(m_model);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    verticalHeader()->hide();
    verticalHeader()->setDefaultSectionSize(24);
    setAlternatingRowColors(true);
    horizontalHeader()->setHighlightSections(false);
    // The last column takes up or gives back the last few pixels, so that no sideways scroll
    // bar appears for them.
    horizontalHeader()->setStretchLastSection(true);
    // Hidden columns are found by field name; measureColumns gives them width 0 and
    // applyColumnLayout skips them.
    for (const SeriesColumns::Column& c : SeriesColumns::all())
        if (c.hidden) setColumnHidden(SeriesColumns::indexOf(c.field), true);
    setContextMenuPolicy(Qt::CustomContextMenu);

    m_menu = new QMenu(this);
    m_menu->setObjectName(QStringLiteral("PopupMenu1"));
    m_actDelete = m_menu->addAction(QString());
    m_actDelete->setObjectName(QStringLiteral("loeschen1"));
    m_actDeleteAll = m_menu->addAction(QString());
    m_actDeleteAll->setObjectName(QStringLiteral("AlleLschen1"));
    connect(m_actDelete, &QAction::triggered, this, &SeriesList::deleteSelectionRequested);
    connect(m_actDeleteAll, &QAction::triggered, this, &SeriesList::deleteAllRequested);

    connect(this, &QTableView::clicked, this, &SeriesList::rowClicked);
    // The selection moves before menuRequested is emitted, so its receivers already find the
    // clicked row current; the menu only appears when someone calls popupMenu.
    connect(this, &QTableView::customContextMenuRequested, this, [this](const QPoint& pos) {
        selectRowUnder(pos);
        Q_EMIT menuRequested(pos);
    });
    // Connected before selectionMoved, and Qt calls directly connected slots in connection order,
    // so m_selectionOrder is already up to date when selectionMoved's receivers read it.
    connect(selectionModel(), &QItemSelectionModel::selectionChanged, this, &SeriesList::trackSelectionOrder);
    // A reset makes old row numbers meaningless, so the order is dropped; restorePlace rebuilds
    // it.
    connect(m_model, &QAbstractItemModel::modelReset, this, [this] { m_selectionOrder.clear(); });
    connect(selectionModel(), &QItemSelectionModel::selectionChanged, this, &SeriesList::selectionMoved);
    connect(selectionModel(), &QItemSelectionModel::currentRowChanged, this, &SeriesList::selectionMoved);

    // A first start: the list says how to get data instead of showing a bare grid.
    m_emptyHint = new QLabel(viewport());
    m_emptyHint->setObjectName(QStringLiteral("emptyHint"));
    m_emptyHint->setWordWrap(true);
    m_emptyHint->setAlignment(Qt::AlignCenter);
    m_emptyHint->setMargin(16);
    m_emptyHint->hide();
    // Any change of rows or cell text can change the widest text, so the cached measurement is
    // only marked stale; the next applyColumnLayout measures again. A dataChanged does not touch
    // the hint, since the row count stays the same.
    const auto rowsChanged = [this] { m_layoutValid = false; };
    connect(m_model, &QAbstractItemModel::modelReset, this, rowsChanged);
    connect(m_model, &QAbstractItemModel::layoutChanged, this, rowsChanged);
    connect(m_model, &QAbstractItemModel::rowsInserted, this, rowsChanged);
    connect(m_model, &QAbstractItemModel::rowsRemoved, this, rowsChanged);
    connect(m_model, &QAbstractItemModel::dataChanged, this, rowsChanged);
    connect(m_model, &QAbstractItemModel::modelReset, this, &SeriesList::updateEmptyHint);
    connect(m_model, &QAbstractItemModel::layoutChanged, this, &SeriesList::updateEmptyHint);
    connect(m_model, &QAbstractItemModel::rowsInserted, this, &SeriesList::updateEmptyHint);
    connect(m_model, &QAbstractItemModel::rowsRemoved, this, &SeriesList::updateEmptyHint);
}

void SeriesList::updateEmptyHint()
{
    // With databaseEmpty unset the hint never shows. With filters that hide every row while series
    // exist, the callback answers false and the list stays bare.
    const bool show = m_model->rowCount() == 0 && databaseEmpty && databaseEmpty();
    // The label is a child of the viewport, not in a layout, so its geometry is set by hand here
    // and in resizeEvent.
    m_emptyHint->setGeometry(viewport()->rect());
    m_emptyHint->setVisible(show);
}

void SeriesList::changeEvent(QEvent* e)
{
    // A style change can change the header margin that measureColumns reads from the style.
    if (e->type() == QEvent::StyleChange) m_layoutValid = false;
    QTableView::changeEvent(e);
}

void SeriesList::resizeEvent(QResizeEvent* e)
{
    QTableView::resizeEvent(e);
    m_emptyHint->setGeometry(viewport()->rect());
}

void SeriesList::trackSelectionOrder(const QItemSelection& selected, const QItemSelection& deselected)
{
    // Selection ranges hold every column of a row; counting only column 0 handles each row once.
    // Deselecting and then selecting a row again moves its id to the end.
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
    // The row is the table's row; its _id is read through the model by field name.
    return i.isValid() ? m_model->value(i.row(), QStringLiteral("_id")).toInt() : 0;
}

QList<int> SeriesList::selectedIds() const
{
    QList<int> rows;
    for (const QModelIndex& i : selectionModel()->selectedRows())
        rows << i.row();
    // selectedRows comes in the selection model's order; sorting gives list order. Selecting row 5
    // and then row 2 yields the id of row 2 first.
    std::sort(rows.begin(), rows.end());
    QList<int> ids;
    for (int r : rows)
        ids << m_model->value(r, QStringLiteral("_id")).toInt();
    return ids;
}

QStringList SeriesList::selectedHouses() const
{
    QStringList r;
    // Each id is searched for linearly; an id that is no longer listed adds nothing, so the result
    // can be shorter than the order.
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

SeriesList::Place SeriesList::place() const
{
    // The row number and scroll value are kept for when the current series is gone after the
    // re-listing.
    return {m_selectionOrder, currentId(), currentIndex().row(), verticalScrollBar()->value()};
}

int SeriesList::rowOfId(int id) const
{
    for (int row = 0; row < m_model->rowCount(); ++row)
        if (m_model->value(row, QStringLiteral("_id")).toInt() == id) return row;
    return -1;
}

void SeriesList::restorePlace(const Place& p)
{
    QItemSelectionModel* sm = selectionModel();
    sm->clearSelection();
    m_selectionOrder.clear();
    // On an empty list nothing is selected and the scroll position is not restored.
    if (m_model->rowCount() == 0) return;
    // One row at a time, so that the order of choosing survives.
    for (int id : p.selected)
        if (const int row = rowOfId(id); row >= 0)
            sm->select(m_model->index(row, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    // Example: saved row 7, its series deleted, 5 rows left: current = qBound(0, 7, 4) = 4; if
    // none of the saved selection survived, row 4 is selected too.
    int current = rowOfId(p.currentId);
    if (current < 0) {
        current = qBound(0, p.row, m_model->rowCount() - 1);
        if (!sm->hasSelection())
            sm->select(m_model->index(current, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }
    sm->setCurrentIndex(m_model->index(current, 0), QItemSelectionModel::NoUpdate);
    // The old scroll value comes first; scrollTo then moves only if the current row lies out of
    // view.
    verticalScrollBar()->setValue(p.scroll);
    scrollTo(m_model->index(current, 0));
}

void SeriesList::settleCurrentRow()
{
    const QModelIndex cur = currentIndex();
    if (cur.isValid())
        selectionModel()->setCurrentIndex(m_model->index(cur.row(), SeriesColumns::indexOf("testseries_id")),
                                           QItemSelectionModel::NoUpdate);
    horizontalScrollBar()->setValue(0);
}

void SeriesList::applyColumnLayout()
{
    const QFont body = font();
    const QFont header = horizontalHeader()->font();
    // The date column's width follows the language's date format.
    const QString dateSample = ListDates::shortDate(QDate(2088, 12, 28));
    // Measures again only when the cache is stale or an input differs; otherwise the stored titles
    // and widths are applied as they are.
    if (!m_layoutValid || m_layout.titles != m_titles || m_layout.body != body ||
        m_layout.header != header || m_layout.dateSample != dateSample) {
        m_layout = {m_titles, body, header, dateSample, {}, {}};
        measureColumns();
        m_layoutValid = true;
    }
    m_columnsWidth = 0;
    for (int col = 0; col < m_layout.widths.size(); ++col) {
        if (isColumnHidden(col)) continue;
        // A title is written to the model only when it differs from the fitted one.
        if (m_model->headerData(col, Qt::Horizontal, Qt::DisplayRole).toString() != m_layout.fitted.at(col))
            m_model->setTitle(col, m_layout.fitted.at(col));
        setColumnWidth(col, m_layout.widths.at(col));
        // The sum covers visible columns only and the widths as measured, not the stretch of the
        // last section.
        m_columnsWidth += m_layout.widths.at(col);
    }
}

void SeriesList::measureColumns()
{
    // Each column as wide as its data (at least the longest date, serial and series number that
    // occur) or its title, whichever is wider; a title much wider than its data takes two lines.
    const QFontMetrics fm(m_layout.body);
    const QFontMetrics hm(m_layout.header);
    const int padding = 16;
    // The header's margins on both sides and a little air.
    const int titlePadding =
        2 * style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, horizontalHeader()) + 4;
    const auto columns = SeriesColumns::all();
    for (int col = 0; col < m_titles.size(); ++col) {
        const SeriesColumns::Column& c = columns[col];
        if (c.hidden) {
            m_layout.fitted << QString();
            m_layout.widths << 0;
            continue;
        }
        // Measuring text is slow (shaping): only the 16 longest distinct texts are measured,
        // which in these columns of digits, dates and names hold the widest.
        QStringList texts;
        // Every row's displayed text is collected and sorted longest first, so the cut at 16 keeps
        // the longest ones.
        for (int row = 0; row < m_model->rowCount(); ++row)
            texts << m_model->data(m_model->index(row, col), Qt::DisplayRole).toString();
        std::sort(texts.begin(), texts.end(),
                  [](const QString& a, const QString& b) { return a.size() > b.size(); });
        QSet<QString> measured;
        // The start value is the date sample or the column's widthSample, so an empty list still
        // has room for typical data.
        int data = fm.horizontalAdvance(c.kind == SeriesColumns::Kind::Date ? m_layout.dateSample
                                                                            : QString::fromLatin1(c.widthSample));
        for (const QString& t : std::as_const(texts)) {
            // Duplicates are skipped without counting, so 16 distinct texts are measured when
            // there are that many.
            if (measured.size() >= 16) break;
            if (measured.contains(t)) continue;
            measured.insert(t);
            data = qMax(data, fm.horizontalAdvance(t));
        }
        data = qMax(data, c.minDataWidth);
        // The title may use the data column's width less the header margins. Example: data 60 px
        // gives a 76 px column; with titlePadding 12 the title gets 64 px, and if the fitted title
        // still needs 90 px the column becomes 102 px.
        const QString title = ColumnTitles::fitted(hm, m_titles.at(col), data + padding - titlePadding);
        m_layout.fitted << title;
        m_layout.widths << qMax(data + padding, ColumnTitles::width(hm, title) + titlePadding);
    }
}

int SeriesList::neededWidth() const
{
    // Adds the vertical scroll bar's width and the frame on both sides to the laid-out columns.
    return m_columnsWidth + verticalScrollBar()->sizeHint().width() + 2 * frameWidth();
}

void SeriesList::setFontSizes(int bodyPoints, int headerPoints)
{
    ListFonts::apply(this, bodyPoints, headerPoints);
}

void SeriesList::setDeletingEnabled(bool enabled)
{
    m_actDelete->setEnabled(enabled);
    m_actDeleteAll->setEnabled(enabled);
}

void SeriesList::installShortcuts(QWidget* window)
{
    m_actDelete->setShortcut(QKeySequence::Delete);
    window->addAction(m_actDelete);
}

void SeriesList::retranslate(Translator& translator)
{
    // The German text is the key handed to the translator.
    const auto tr = [&translator](const QString& german) { return translator.translate(german); };
    m_titles.clear();
    for (const SeriesColumns::Column& c : SeriesColumns::all())
        m_titles << (c.hidden ? QString() : tr(QString::fromUtf8(c.title)));
    // Laid out after the titles, since the layout is measured against them.
    applyColumnLayout();
    m_actDelete->setText(tr(QStringLiteral("Löschen")));
    m_actDeleteAll->setText(tr(QStringLiteral("Alle Löschen")));
    m_emptyHint->setText(tr(QStringLiteral(
        "Noch keine Messreihen gespeichert. So kommen Daten in die Liste: die Waage anschließen und "
        "\"Waage einlesen\" wählen, oder im Admin-Menü (Strg+B) Testdaten erzeugen.")));
    // The hint's visibility is checked again along with its new text.
    updateEmptyHint();
}
