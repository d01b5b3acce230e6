#include "ui/flocks/overviewpanels.h"

#include "core/db/datamodule.h"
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
constexpr int kColumnCount = 8;

bool isDateColumn(int c)
{
    return c == 3 || c == 6 || c == 7;
}
} // namespace

FlockListPanel::FlockListPanel(QWidget* parent) : QWidget(parent)
{
    dbhorde = new QTableWidget(0, kColumnCount, this);
    dbhorde->setObjectName(QStringLiteral("dbhorde"));
    dbhorde->setSelectionBehavior(QAbstractItemView::SelectRows);
    dbhorde->setSelectionMode(QAbstractItemView::SingleSelection);
    dbhorde->setEditTriggers(QAbstractItemView::NoEditTriggers);
    dbhorde->verticalHeader()->hide();
    dbhorde->setAlternatingRowColors(true);
    dbhorde->setColumnHidden(0, true);
    dbhorde->horizontalHeader()->setStretchLastSection(true);
    dbhorde->setContextMenuPolicy(Qt::CustomContextMenu);
    popup = new QMenu(this);
    popup->setObjectName(QStringLiteral("PopupMenu1"));
    Checkout = popup->addAction(QString());
    Checkout->setObjectName(QStringLiteral("Checkout"));
    auto* l = new QVBoxLayout(this);
    l->setContentsMargins(0, 0, 0, 0);
    l->addWidget(dbhorde);
    connect(dbhorde, &QTableWidget::currentCellChanged, this, [this](int row, int, int previous) {
        if (row != previous) Q_EMIT currentFlockChanged();
    });
    connect(dbhorde, &QTableWidget::customContextMenuRequested, this, [this](const QPoint& pos) {
        // The flock under the mouse becomes the current one before the menu acts on it.
        const int row = dbhorde->rowAt(pos.y());
        if (row < 0) return;
        dbhorde->setCurrentCell(row, 1);
        popup->popup(dbhorde->viewport()->mapToGlobal(pos));
    });
}

void FlockListPanel::load(Tdm& dm)
{
    const int keep = currentFlockId();
    dm.ShowFlocks();
    QSqlQueryModel& m = dm.flocksModel();
    while (m.canFetchMore())
        m.fetchMore();
    const QSignalBlocker block(dbhorde);
    dbhorde->clearContents();
    dbhorde->setRowCount(m.rowCount());
    int current = m.rowCount() > 0 ? 0 : -1;
    for (int r = 0; r < m.rowCount(); ++r) {
        const QSqlRecord rec = m.record(r);
        for (int c = 0; c < kColumnCount; ++c) {
            const QVariant v = rec.value(QString::fromLatin1(kColumns[c]));
            QString text = v.isNull() ? QString() : v.toString();
            if (isDateColumn(c) && !v.isNull()) text = FlockOverview::shortDate(SqlDate::dateFromVariant(v));
            auto* item = new QTableWidgetItem(text);
            if (c == 2) item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            dbhorde->setItem(r, c, item);
        }
        if (rec.value(0).toInt() == keep) current = r;
    }
    // The statement is done with: no read stays open between clicks.
    m.clear();
    if (current >= 0) dbhorde->setCurrentCell(current, 1);
    dbhorde->resizeColumnsToContents();
    dbhorde->setColumnHidden(0, true);
}

void FlockListPanel::translate(Tdm& dm)
{
    const QStringList titles = {QString(),
                                dm.tr(QStringLiteral("Bezeichnung")),
                                dm.tr(QStringLiteral("Stall-Nr")),
                                dm.tr(QStringLiteral("Schlupfdatum")),
                                dm.tr(QStringLiteral("Herkunft")),
                                dm.tr(QStringLiteral("Tierart")),
                                dm.tr(QStringLiteral("Checkin")),
                                dm.tr(QStringLiteral("Checkout"))};
    for (int c = 1; c < kColumnCount; ++c)
        dbhorde->setHorizontalHeaderItem(c, new QTableWidgetItem(titles.at(c)));
    Checkout->setText(dm.tr(QStringLiteral("Check-Out")));
    dbhorde->resizeColumnsToContents();
    dbhorde->setColumnHidden(0, true);
}

int FlockListPanel::currentFlockId() const
{
    const int r = dbhorde->currentRow();
    return r >= 0 && dbhorde->item(r, 0) ? dbhorde->item(r, 0)->text().toInt() : 0;
}

int FlockListPanel::currentHouse() const
{
    const int r = dbhorde->currentRow();
    return r >= 0 && dbhorde->item(r, 2) ? dbhorde->item(r, 2)->text().toInt() : 0;
}

FlockStatisticsPanel::FlockStatisticsPanel(QWidget* parent) : QFrame(parent)
{
    setFrameShape(QFrame::StyledPanel);
    gbstatistic = new QLabel(this);
    gbstatistic->setObjectName(QStringLiteral("gbstatistic"));
    QFont hf = gbstatistic->font();
    hf.setBold(true);
    hf.setPointSize(hf.pointSize() + 2);
    gbstatistic->setFont(hf);
    gbstatistic->setWordWrap(true);
    statistikgrid12 = new QTableWidget(7, 2, this);
    statistikgrid12->setObjectName(QStringLiteral("statistikgrid12"));
    statistikgrid12->horizontalHeader()->hide();
    statistikgrid12->verticalHeader()->hide();
    statistikgrid12->setEditTriggers(QAbstractItemView::NoEditTriggers);
    statistikgrid12->setSelectionMode(QAbstractItemView::NoSelection);
    statistikgrid12->setFocusPolicy(Qt::NoFocus);
    statistikgrid12->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    statistikgrid12->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* l = new QVBoxLayout(this);
    l->addWidget(gbstatistic);
    l->addWidget(statistikgrid12);
    l->addStretch(1);
}

void FlockStatisticsPanel::show(const StatBlock& block)
{
    QFont f = statistikgrid12->font();
    f.setPointSize(block.fontSize);
    statistikgrid12->setFont(f);
    statistikgrid12->setRowCount(block.rows);
    statistikgrid12->setColumnCount(block.cols);
    for (int r = 0; r < block.rows; ++r)
        for (int c = 0; c < block.cols; ++c) {
            auto* item = new QTableWidgetItem(block.cell(r, c));
            if (c == 1) item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            statistikgrid12->setItem(r, c, item);
        }
    const QList<int> widths = block.columnWidths(f);
    int gridW = 2 * statistikgrid12->frameWidth();
    for (int c = 0; c < widths.size(); ++c) {
        statistikgrid12->setColumnWidth(c, widths.at(c));
        gridW += widths.at(c);
    }
    const int rowH = QFontMetrics(f).height() + 8;
    for (int r = 0; r < block.rows; ++r)
        statistikgrid12->setRowHeight(r, rowH);
    statistikgrid12->setFixedSize(gridW, rowH * block.rows + 2 * statistikgrid12->frameWidth());
    // Room for a heading wrapped onto two lines and the whole grid, so that the rows below
    // never lose the last line of the block.
    const QMargins m = layout()->contentsMargins();
    setMinimumHeight(m.top() + m.bottom() + 2 * frameWidth() + 2 * gbstatistic->fontMetrics().lineSpacing() +
                     layout()->spacing() + statistikgrid12->height());
}

GrowthChartView::GrowthChartView(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("imgdiagram"));
    setMinimumSize(480, 300);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
}

void GrowthChartView::setChart(const GrowthChart& chart, const GrowthChartTexts& texts)
{
    m_chart = chart;
    m_texts = texts;
    m_has = true;
    update();
}

void GrowthChartView::clear()
{
    m_has = false;
    update();
}

QImage GrowthChartView::image() const
{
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
    if (!m_has || !m_tr) return QString();
    const int i = m_chart.pointNear(width(), pos.x());
    if (i < 0) return QString();
    return GrowthCompare::pointText(m_tr, m_chart.points.at(i), m_hatch, m_locale);
}

bool GrowthChartView::event(QEvent* e)
{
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
    if (m_has)
        drawGrowthChart(p, width(), height(), m_chart, m_texts);
    else
        p.fillRect(rect(), Qt::white);
}
