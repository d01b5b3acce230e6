/*
 * Provides the three widgets of the flock overview: a flock table, a statistics frame and a growth
 * chart view. FlockListPanel copies every record of the context's flock query into table items,
 * keeps the previously current flock if it is still listed, and then clears the model.
 * FlockStatisticsPanel rebuilds its grid from a StatBlock on each show() and fixes the grid's size
 * and its own minimum height to fit the block. GrowthChartView keeps a copy of the chart and its
 * texts and paints them through drawGrowthChart. Its tooltips work only after setTooltip has
 * supplied the hatch date, the translate function and the locale.
 */
#include "ui/flocks/overviewpanels.h"

#include "core/db/appcontext.h"
#include "core/db/sqldate.h"
#include "core/flocks/flockoverview.h"
#include "core/flocks/growthcompare.h"

#include <QAction>
#include <QHeaderView>
#include <QHelpEvent>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QSqlRecord>
#include <QTableWidget>
#include <QToolTip>
#include <QVBoxLayout>

namespace {
// Columns of the flock query; the date columns are shown in the user's short form.
const char* const kColumns[] = {"_id",       "name",    "number",  "Schlupfdatum",
                                "Herrkunft", "Tierart", "Checkin", "Checkout"};
// Must equal the number of names in kColumns, because load() and translate() index kColumns and
// the header titles with every c below it.
constexpr int kColumnCount = 8;

// The indexes point into kColumns: 3 is Schlupfdatum, 6 is Checkin and 7 is Checkout.
bool isDateColumn(int c)
{
    return c == 3 || c == 6 || c == 7;
}
} // namespace

FlockListPanel::FlockListPanel(QWidget* parent) : QWidget(parent)
{
    // Column 0 receives _id. It stays hidden, but currentFlockId() reads the id back from it.
    m_grid = new QTableWidget(0, kColumnCount, this);
    m_grid->setObjectName(QStringLiteral("dbhorde"));
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->verticalHeader()->hide();
    m_grid->setAlternatingRowColors(true);
    m_grid->setColumnHidden(0, true);
    m_grid->horizontalHeader()->setStretchLastSection(true);
    // With CustomContextMenu the grid emits customContextMenuRequested instead of opening a
    // default menu, so the handler below decides which row the menu applies to.
    m_grid->setContextMenuPolicy(Qt::CustomContextMenu);
    m_menu = new QMenu(this);
    m_menu->setObjectName(QStringLiteral("PopupMenu1"));
    m_checkOut = m_menu->addAction(QString());
    m_checkOut->setObjectName(QStringLiteral("Checkout"));
    // The action only forwards the request. The receiver finds the flock through currentFlockId(),
    // which the context-menu handler has already moved to the clicked row.
    connect(m_checkOut, &QAction::triggered, this, &FlockListPanel::checkOutRequested);
    auto* l = new QVBoxLayout(this);
    l->setContentsMargins(0, 0, 0, 0);
    l->addWidget(m_grid);
    // Only a change of row emits the signal; moving between cells of the same row does not.
    connect(m_grid, &QTableWidget::currentCellChanged, this, [this](int row, int, int previous) {
        if (row != previous) Q_EMIT currentFlockChanged();
    });
    connect(m_grid, &QTableWidget::customContextMenuRequested, this, [this](const QPoint& pos) {
        // The flock under the mouse becomes the current one before the menu acts on it.
        const int row = m_grid->rowAt(pos.y());
        // A click below the last row gives row -1, and then no menu is shown.
        if (row < 0) return;
        // Column 1 is used because column 0 is hidden.
        m_grid->setCurrentCell(row, 1);
        m_menu->popup(m_grid->viewport()->mapToGlobal(pos));
    });
}

void FlockListPanel::load(AppContext& dm)
{
    // Read before the table is cleared, because the id lives in the grid items that
    // clearContents() deletes.
    const int keep = currentFlockId();
    dm.ShowFlocks();
    QSqlQueryModel& m = dm.flocksModel();
    // rowCount() of a query model counts only the rows fetched so far, so without this loop only
    // the first batch of flocks would be listed.
    while (m.canFetchMore())
        m.fetchMore();
    // Scoped to the whole method, so neither the refill nor the setCurrentCell below emits
    // currentFlockChanged.
    const QSignalBlocker block(m_grid);
    m_grid->clearContents();
    m_grid->setRowCount(m.rowCount());
    // The first row is the default; -1 means an empty list, where no cell is made current.
    int current = m.rowCount() > 0 ? 0 : -1;
    for (int r = 0; r < m.rowCount(); ++r) {
        const QSqlRecord rec = m.record(r);
        for (int c = 0; c < kColumnCount; ++c) {
            // Each value is looked up by column name, so the order of columns in the query does
            // not matter.
            const QVariant v = rec.value(QString::fromLatin1(kColumns[c]));
            QString text = v.isNull() ? QString() : v.toString();
            // Only non-null values are passed through SqlDate and shortDate; a null date stays an
            // empty cell.
            if (isDateColumn(c) && !v.isNull()) text = FlockOverview::shortDate(SqlDate::dateFromVariant(v));
            auto* item = new QTableWidgetItem(text);
            if (c == 2) item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            m_grid->setItem(r, c, item);
        }
        // Column 0 of the record is compared with the kept id. When keep is 0 (no flock was
        // current) and no row has id 0, the first row stays current.
        if (rec.value(0).toInt() == keep) current = r;
    }
    // The statement is done with: no read stays open between clicks.
    m.clear();
    // Column 1 again, since column 0 is hidden.
    if (current >= 0) m_grid->setCurrentCell(current, 1);
    m_grid->resizeColumnsToContents();
    // Hides the id column again after the columns have been resized to their contents.
    m_grid->setColumnHidden(0, true);
}

void FlockListPanel::translate(AppContext& dm)
{
    // The first title is empty and is never used, because the loop below starts at column 1, the
    // hidden id column being 0.
    const QStringList titles = {QString(),
                                dm.tr(QStringLiteral("Bezeichnung")),
                                dm.tr(QStringLiteral("Stall-Nr")),
                                dm.tr(QStringLiteral("Schlupfdatum")),
                                dm.tr(QStringLiteral("Herkunft")),
                                dm.tr(QStringLiteral("Tierart")),
                                dm.tr(QStringLiteral("Checkin")),
                                dm.tr(QStringLiteral("Checkout"))};
    for (int c = 1; c < kColumnCount; ++c)
        m_grid->setHorizontalHeaderItem(c, new QTableWidgetItem(titles.at(c)));
    m_checkOut->setText(dm.tr(QStringLiteral("Check-Out")));
    m_grid->resizeColumnsToContents();
    m_grid->setColumnHidden(0, true);
}

int FlockListPanel::currentFlockId() const
{
    const int r = m_grid->currentRow();
    return r >= 0 && m_grid->item(r, 0) ? m_grid->item(r, 0)->text().toInt() : 0;
}

// Parses the "number" column as an integer; text that is not a number yields 0.
int FlockListPanel::currentHouse() const
{
    const int r = m_grid->currentRow();
    return r >= 0 && m_grid->item(r, 2) ? m_grid->item(r, 2)->text().toInt() : 0;
}

FlockStatisticsPanel::FlockStatisticsPanel(QWidget* parent) : QFrame(parent)
{
    setFrameShape(QFrame::StyledPanel);
    m_heading = new QLabel(this);
    m_heading->setObjectName(QStringLiteral("gbstatistic"));
    QFont hf = m_heading->font();
    hf.setBold(true);
    hf.setPointSize(hf.pointSize() + 2);
    m_heading->setFont(hf);
    m_heading->setWordWrap(true);
    // The grid starts at 7 by 2, but show() sets the rows and columns to the size of the block.
    m_grid = new QTableWidget(7, 2, this);
    m_grid->setObjectName(QStringLiteral("statistikgrid12"));
    m_grid->horizontalHeader()->hide();
    m_grid->verticalHeader()->hide();
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->setSelectionMode(QAbstractItemView::NoSelection);
    m_grid->setFocusPolicy(Qt::NoFocus);
    // Scroll bars are off because show() sizes the grid to hold every row and column exactly.
    m_grid->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_grid->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* l = new QVBoxLayout(this);
    l->addWidget(m_heading);
    l->addWidget(m_grid);
    l->addStretch(1);
}

// Applies the block's font size, refills every cell and then sizes the grid from the block's own
// column widths, so that no scrolling is needed.
void FlockStatisticsPanel::show(const StatBlock& block)
{
    QFont f = m_grid->font();
    f.setPointSize(block.fontSize);
    m_grid->setFont(f);
    m_grid->setRowCount(block.rows);
    m_grid->setColumnCount(block.cols);
    for (int r = 0; r < block.rows; ++r)
        for (int c = 0; c < block.cols; ++c) {
            auto* item = new QTableWidgetItem(block.cell(r, c));
            if (c == 1) item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            m_grid->setItem(r, c, item);
        }
    // The widths are measured with the font set above, so they match the text as it is drawn.
    const QList<int> widths = block.columnWidths(f);
    // The grid width is the sum of the columns plus the frame on both sides. For example, widths
    // of 120 and 60 with a frame of 1 give 182.
    int gridW = 2 * m_grid->frameWidth();
    for (int c = 0; c < widths.size(); ++c) {
        m_grid->setColumnWidth(c, widths.at(c));
        gridW += widths.at(c);
    }
    // The row height is the font height plus 8. A font 16 high gives rows of 24, so 7 rows with a
    // frame of 1 make the grid 170 high.
    const int rowH = QFontMetrics(f).height() + 8;
    for (int r = 0; r < block.rows; ++r)
        m_grid->setRowHeight(r, rowH);
    m_grid->setFixedSize(gridW, rowH * block.rows + 2 * m_grid->frameWidth());
    // Room for a heading wrapped onto two lines and the whole grid, so that the rows below
    // never lose the last line of the block.
    const QMargins m = layout()->contentsMargins();
    setMinimumHeight(m.top() + m.bottom() + 2 * frameWidth() + 2 * m_heading->fontMetrics().lineSpacing() +
                     layout()->spacing() + m_grid->height());
}

void FlockStatisticsPanel::setHeading(const QString& text)
{
    m_heading->setText(text);
}

GrowthChartView::GrowthChartView(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("imgdiagram"));
    setMinimumSize(480, 300);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
}

// Copies the chart and texts and sets m_has; update() schedules the repaint that paints them.
void GrowthChartView::setChart(const GrowthChart& chart, const GrowthChartTexts& texts)
{
    m_chart = chart;
    m_texts = texts;
    m_has = true;
    update();
}

void GrowthChartView::clear()
{
    // m_chart stays as it was, so chart() still returns the last chart after clear(); only
    // hasChart() and the painting change.
    m_has = false;
    update();
}

QImage GrowthChartView::image() const
{
    // The image has the widget's current size and a white background, matching what paintEvent
    // shows.
    QImage img(size(), QImage::Format_RGB32);
    img.fill(Qt::white);
    if (m_has) drawGrowthChart(img, m_chart, m_texts);
    return img;
}

void GrowthChartView::setTooltip(const QDate& hatch, const TranslateFn& tr, const QLocale& locale)
{
    m_hatch = hatch;
    m_tr = tr;
    m_locale = locale;
}

QString GrowthChartView::tooltipAt(const QPoint& pos) const
{
    // Empty until setChart and setTooltip have both run with a non-empty translate function.
    if (!m_has || !m_tr) return QString();
    // pointNear works from the widget width and the x position only; a negative index means that
    // no point is near enough.
    const int i = m_chart.pointNear(width(), pos.x());
    if (i < 0) return QString();
    return GrowthCompare::pointText(m_tr, m_chart.points.at(i), m_hatch, m_locale);
}

bool GrowthChartView::event(QEvent* e)
{
    // The ToolTip event is handled here and returns true, so the base class does not show a
    // tooltip of its own. Empty text hides a tooltip that is still showing.
    if (e->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(e);
        const QString text = tooltipAt(help->pos());
        if (text.isEmpty())
            QToolTip::hideText();
        else
            QToolTip::showText(help->globalPos(), text, this);
        return true;
    }
    return QWidget::event(e);
}

void GrowthChartView::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    // Without a chart the widget is painted plain white.
    if (m_has)
        drawGrowthChart(p, width(), height(), m_chart, m_texts);
    else
        p.fillRect(rect(), Qt::white);
}
