#include "ui/main/statisticspanel.h"

#include "core/analysis/statblock.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QTableWidget>
#include <QVBoxLayout>

StatisticsPanel::StatisticsPanel(QWidget* parent) : QFrame(parent)
{
    setObjectName(QStringLiteral("Pnlstat"));
    setFrameShape(QFrame::StyledPanel);
    auto* sl = new QVBoxLayout(this);
    m_title = new QLabel(this);
    m_title->setObjectName(QStringLiteral("gbstatistic"));
    QFont hf = m_title->font();
    hf.setBold(true);
    hf.setPointSize(hf.pointSize() + 3);
    m_title->setFont(hf);
    m_grid = new QTableWidget(4, 5, this);
    m_grid->setObjectName(QStringLiteral("statistikgrid1"));
    m_grid->horizontalHeader()->hide();
    m_grid->verticalHeader()->hide();
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->setSelectionMode(QAbstractItemView::NoSelection);
    m_grid->setFocusPolicy(Qt::NoFocus);
    m_grid->setShowGrid(true);
    m_grid->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_grid->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_grid->horizontalHeader()->setStretchLastSection(true);
    m_grid->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    m_date = new QLabel(this);
    m_date->setObjectName(QStringLiteral("lbldate"));
    m_minTime = new QLabel(this);
    m_minTime->setObjectName(QStringLiteral("lblMinTime"));
    m_maxTime = new QLabel(this);
    m_maxTime->setObjectName(QStringLiteral("lblMaxTime"));
    // The date above the time range: a range over several days carries dates of its own and
    // would not fit beside it in a narrow panel.
    auto* times = new QHBoxLayout;
    times->addWidget(m_minTime);
    times->addWidget(m_maxTime);
    times->addStretch();
    sl->addWidget(m_title);
    sl->addWidget(m_grid);
    sl->addWidget(m_date);
    sl->addLayout(times);
    sl->addStretch();
}

void StatisticsPanel::setTitle(const QString& title)
{
    m_title->setText(title);
}

void StatisticsPanel::showBlock(const StatBlock& block)
{
    QFont f = m_grid->font();
    f.setPointSize(block.fontSize);
    m_grid->setFont(f);
    for (int r = 0; r < block.rows; ++r)
        for (int c = 0; c < block.cols; ++c) {
            auto* item = new QTableWidgetItem(block.cell(r, c));
            if (c == 1 || c == 4) item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            m_grid->setItem(r, c, item);
        }
    const QList<int> widths = block.columnWidths(f);
    for (int c = 0; c < widths.size(); ++c)
        m_grid->setColumnWidth(c, widths.at(c));
    const int rowH = QFontMetrics(f).height() + 8;
    for (int r = 0; r < block.rows; ++r)
        m_grid->setRowHeight(r, rowH);
    m_grid->setFixedHeight(rowH * block.rows + 2 * m_grid->frameWidth());
    // The whole block stays readable: the panel grows to the grid rather than scrolling it.
    int gridW = 2 * m_grid->frameWidth();
    for (int c = 0; c < block.cols; ++c)
        gridW += m_grid->columnWidth(c);
    m_grid->setMinimumWidth(gridW);
}

void StatisticsPanel::setTimes(const QString& date, const QString& first, const QString& last)
{
    m_date->setText(date);
    m_minTime->setText(first);
    m_maxTime->setText(last);
}

void StatisticsPanel::setTimesPointSize(int points)
{
    for (QLabel* w : {m_date, m_minTime, m_maxTime}) {
        QFont f = w->font();
        f.setPointSize(points);
        w->setFont(f);
    }
}
