/*
 * Shows the weighings of a source model through a FieldTableModel that picks eight named fields,
 * formats them and passes rows to a QTableView in batches of BatchRows. Column widths come from
 * the list's font, the titles retranslate sets and the flags given to applyColumnLayout, which are
 * kept so that a later retranslate can fit new titles again. The pop-up menu's entries only emit
 * signals for the owner to act on. place and restorePlace carry the current row and scroll
 * position across a re-listing, fetching further batches where needed.
 */
#include "ui/main/weighinglist.h"

#include "core/i18n/translator.h"
#include "ui/main/columntitles.h"
#include "ui/main/fieldtablemodel.h"
#include "ui/main/listdates.h"
#include "ui/main/listfonts.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QLocale>
#include <QMenu>
#include <QScrollBar>
#include <QTableView>
#include <QVBoxLayout>

WeighingListPanel::WeighingListPanel(QAbstractItemModel* source, QWidget* parent) : QFrame(parent)
{
    setObjectName(QStringLiteral("pnldbgrid"));
    setFrameShape(QFrame::StyledPanel);
    auto* ml = new QVBoxLayout(this);
    ml->setContentsMargins(0, 0, 0, 0);
    m_view = new QTableView(this);
    m_view->horizontalHeader()->setStretchLastSection(true);
    m_view->setObjectName(QStringLiteral("dbmeasurements"));
    m_model = new FieldTableModel(source, this);
    const Qt::Alignment right = Qt::AlignRight | Qt::AlignVCenter;
    // Columns are used by position: the first five match the titles retranslate sets, in the same
    // order, and applyColumnLayout hides 5 to 7; _id is read by name in currentId.
    m_model->setColumns({
        {QStringLiteral("number"), QString(), right, {}},
        {QStringLiteral("timestamp"), QString(), Qt::AlignLeft | Qt::AlignVCenter, ListDates::dateTime},
        {QStringLiteral("value"), QString(), right, {}},
        {QStringLiteral("mt"), QString(), right, {}},
        {QStringLiteral("g"), QString(), Qt::AlignCenter, {}},
        {QStringLiteral("gender1"), QString(), right, {}},
        {QStringLiteral("testseries_id"), QString(), right, {}},
        {QStringLiteral("_id"), QString(), right, {}},
    });
    m_model->setBatchRows(BatchRows);
    m_view->setModel(m_model);
    m_view->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_view->setSelectionMode(QAbstractItemView::SingleSelection);
    m_view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_view->verticalHeader()->hide();
    m_view->verticalHeader()->setDefaultSectionSize(24);
    m_view->setAlternatingRowColors(true);
    m_view->setContextMenuPolicy(Qt::CustomContextMenu);
    // The filter sees key presses before the view handles them, so Ctrl+End can load every batch
    // before the view moves.
    m_view->installEventFilter(this);
    ml->addWidget(m_view);
    // The tab order enters the list.
    setFocusProxy(m_view);

    m_menu = new QMenu(this);
    m_menu->setObjectName(QStringLiteral("PopupMenu2"));
    m_actDelete = m_menu->addAction(QString());
    m_actDelete->setObjectName(QStringLiteral("loeschen"));
    m_actGender = m_menu->addAction(QString());
    m_actGender->setObjectName(QStringLiteral("Gender1"));
    connect(m_actDelete, &QAction::triggered, this, &WeighingListPanel::deleteRequested);
    connect(m_actGender, &QAction::triggered, this, &WeighingListPanel::genderChangeRequested);

    // The clicked row is made current before the signal, so the receiver's currentId names that
    // row; a click below the last row leaves the current row as it was.
    connect(m_view, &QTableView::customContextMenuRequested, this, [this](const QPoint& pos) {
        const QModelIndex at = m_view->indexAt(pos);
        if (at.isValid()) m_view->setCurrentIndex(at);
        Q_EMIT menuRequested(pos);
    });
}

int WeighingListPanel::currentId() const
{
    const QModelIndex i = m_view->currentIndex();
    return i.isValid() ? m_model->value(i.row(), QStringLiteral("_id")).toInt() : 0;
}

std::pair<int, int> WeighingListPanel::place() const
{
    // The row is -1 with no current row, which restorePlace takes as nothing to restore.
    return {m_view->currentIndex().row(), m_view->verticalScrollBar()->value()};
}

void WeighingListPanel::restorePlace(const std::pair<int, int>& rowAndScroll)
{
    const auto [row, scroll] = rowAndScroll;
    if (row < 0) return;
    // The weighings come in batches: fetch as far as the old row before going there.
    while (m_model->rowCount() <= row && m_model->canFetchMore(QModelIndex()))
        m_model->fetchMore(QModelIndex());
    // With rows after fetching, an old row past the new end goes to the last row: old row 5000 in
    // a list now of 4500 rows lands on row 4499.
    if (m_model->rowCount() == 0) return;
    const QModelIndex at = m_model->index(qMin(row, m_model->rowCount() - 1), 0);
    m_view->setCurrentIndex(at);
    // The old scroll value first, then scrollTo moves only if the row is not already in view.
    m_view->verticalScrollBar()->setValue(scroll);
    m_view->scrollTo(at);
}

bool WeighingListPanel::eventFilter(QObject* watched, QEvent* event)
{
    // Ctrl+End means the series' last weighing, also where the list has not offered it yet.
    if (watched == m_view && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_End && key->modifiers().testFlag(Qt::ControlModifier)) fetchAll();
    }
    return QFrame::eventFilter(watched, event);
}

void WeighingListPanel::fetchAll()
{
    while (m_model->canFetchMore(QModelIndex()))
        m_model->fetchMore(QModelIndex());
}

void WeighingListPanel::popupMenu(const QPoint& pos)
{
    m_menu->popup(m_view->viewport()->mapToGlobal(pos));
}

void WeighingListPanel::applyColumnLayout(bool german, bool multi, bool pounds)
{
    m_layout = Layout{german, multi, pounds};
    // Number, time stamp and weight wide enough for their longest text in the list's font; a
    // title much wider than that takes two lines.
    const QFontMetrics fm(m_view->font());
    const QFontMetrics hm(m_view->horizontalHeader()->font());
    m_columnsWidth = 0;
    // The data width is the sample's advance plus 20 pixels, at least least; the title, from
    // m_titles or else the model's header, is fitted to that width less 20, possibly onto two
    // lines, and the column takes the wider of the two. Each width adds to m_columnsWidth.
    auto fit = [&](int col, const QString& sample, int least = 0) {
        const int data = qMax(fm.horizontalAdvance(sample) + 20, least);
        const QString plain = col < m_titles.size()
                                  ? m_titles.at(col)
                                  : m_model->headerData(col, Qt::Horizontal, Qt::DisplayRole).toString();
        const QString title = ColumnTitles::fitted(hm, plain, data - 20);
        m_model->setTitle(col, title);
        const int width = qMax(data, ColumnTitles::width(hm, title) + 20);
        m_view->setColumnWidth(col, width);
        m_columnsWidth += width;
    };
    fit(0, QStringLiteral("88888"));
    fit(1, ListDates::dateTime(QDateTime(QDate(2088, 12, 28), QTime(18, 58, 58))));
    fit(2, QStringLiteral("88888.888"));
    // Gender as wide as the language's layout asks, or its title.
    fit(4, QStringLiteral("m"), german ? 120 : 80);
    // A series without multi-animal data neither shows this column nor counts its width.
    m_view->setColumnHidden(3, !multi);
    if (multi) fit(3, QStringLiteral("88"));
    for (int c : {5, 6, 7})
        m_view->setColumnHidden(c, true);
    // Pounds keep three decimals; otherwise the weight is rounded, so 1234.6 shows as 1235.
    m_model->setFormat(2, [pounds](const QVariant& v) {
        // "####0" and "####0.000": no thousands separator, the locale's decimal separator.
        QLocale loc;
        loc.setNumberOptions(QLocale::OmitGroupSeparator);
        return pounds ? loc.toString(v.toDouble(), 'f', 3) : loc.toString(qRound64(v.toDouble()));
    });
}

int WeighingListPanel::neededWidth() const
{
    // Adds the scroll bar, the view's frame on both sides and whatever the panel takes around the
    // view.
    return m_columnsWidth + m_view->verticalScrollBar()->sizeHint().width() + 2 * m_view->frameWidth() +
           qMax(0, width() - m_view->width());
}

void WeighingListPanel::setFontSizes(int bodyPoints, int headerPoints)
{
    ListFonts::apply(m_view, bodyPoints, headerPoints);
}

void WeighingListPanel::repaintRows()
{
    m_view->viewport()->update();
}

void WeighingListPanel::retranslate(Translator& translator)
{
    const auto tr = [&translator](const QString& german) { return translator.translate(german); };
    m_titles = {tr(QStringLiteral("Nr.")), tr(QStringLiteral("Zeitstempel")), tr(QStringLiteral("Gewicht")),
                tr(QStringLiteral("Multitier")), tr(QStringLiteral("Geschlecht"))};
    // Once a layout is known, the new titles are fitted to it again; before that they are set
    // unfitted, and the first applyColumnLayout fits them.
    if (m_layout)
        applyColumnLayout(m_layout->german, m_layout->multi, m_layout->pounds);
    else
        for (int c = 0; c < m_titles.size(); ++c)
            m_model->setTitle(c, m_titles.at(c));
    m_actDelete->setText(tr(QStringLiteral("Löschen")));
    m_actGender->setText(tr(QStringLiteral("Geschlecht ändern")));
}
