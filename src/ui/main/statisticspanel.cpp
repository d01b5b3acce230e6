#include "ui/main/statisticspanel.h"

#include "core/analysis/statblock.h"
#include "ui/main/columntitles.h"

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
    // Close together: on a low screen the figures need every line.
    sl->setContentsMargins(6, 4, 6, 4);
    sl->setSpacing(3);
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
    // The empty column between the two halves stays as narrow as it is set, whatever the font.
    m_grid->horizontalHeader()->setMinimumSectionSize(1);
    m_grid->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // Labels that take two lines in a narrow panel wrap at their spaces.
    m_grid->setWordWrap(true);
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
    m_block = block;
    for (int r = 0; r < block.rows; ++r)
        for (int c = 0; c < block.cols; ++c) {
            auto* item = new QTableWidgetItem(block.cell(r, c));
            if (c == 1 || c == 4) item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            m_grid->setItem(r, c, item);
        }
    // The narrowest arrangement sets how narrow the panel may get.
    const QList<Arrangement>& all = arrangements();
    m_grid->setMinimumWidth(all.isEmpty() ? 0 : all.last().width);
    arrangeGrid();
}

const QList<StatisticsPanel::Arrangement>& StatisticsPanel::arrangements()
{
    // Measuring is text shaping, the panel's largest cost: a resize or the same figures again
    // reuse what was measured.
    QFont base = m_grid->font();
    base.setPointSize(qMax(1, m_block.fontSize));
    if (m_arrangedSize == m_block.fontSize && m_arrangedCells == m_block.cells && m_arrangedFont == base)
        return m_arrangements;
    m_arrangedSize = m_block.fontSize;
    m_arrangedCells = m_block.cells;
    m_arrangedFont = base;
    // The block in its own font size on one line per cell first; where that is too wide, the
    // labels take two lines, then the font gets smaller, a point at a time, by up to three.
    QList<Arrangement>& r = m_arrangements;
    r.clear();
    if (m_block.rows == 0) return r;
    for (int points = m_block.fontSize; points >= qMax(6, m_block.fontSize - 3); --points)
        for (bool wrap : {false, true}) {
            QFont f = m_grid->font();
            f.setPointSize(points);
            const QFontMetrics fm(f);
            Arrangement a;
            a.points = points;
            a.columns = m_block.columnWidths(f);
            a.lines = QList<int>(m_block.rows, 1);
            bool wrapped = false;
            if (wrap)
                for (int c : {0, 3}) {
                    int w = 0;
                    for (int row = 0; row < m_block.rows; ++row) {
                        const QString t = ColumnTitles::fitted(fm, m_block.cell(row, c), 0);
                        w = qMax(w, ColumnTitles::width(fm, t));
                        if (t.contains(QLatin1Char('\n'))) {
                            a.lines[row] = 2;
                            wrapped = true;
                        }
                    }
                    a.columns[c] = w + 13;
                }
            if (wrap && !wrapped) continue;
            // A pixel to spare either side: the grid never scrolls by a rounding.
            a.width = 2 * m_grid->frameWidth() + 2;
            for (int w : a.columns)
                a.width += w;
            r << a;
        }
    return r;
}

void StatisticsPanel::arrangeGrid()
{
    const QList<Arrangement>& all = arrangements();
    if (all.isEmpty()) return;
    const QMargins m = layout()->contentsMargins();
    const int room = contentsRect().width() - m.left() - m.right();
    Arrangement a = all.last();
    for (const Arrangement& candidate : all)
        if (candidate.width <= room) {
            a = candidate;
            break;
        }
    QFont f = m_grid->font();
    f.setPointSize(a.points);
    m_grid->setFont(f);
    for (int c = 0; c < a.columns.size(); ++c)
        m_grid->setColumnWidth(c, a.columns.at(c));
    const QFontMetrics fm(f);
    int height = 2 * m_grid->frameWidth();
    for (int r = 0; r < m_block.rows; ++r) {
        const int h = fm.height() + (a.lines.at(r) - 1) * fm.lineSpacing() + 8;
        m_grid->setRowHeight(r, h);
        height += h;
    }
    m_grid->setFixedHeight(height);
}

void StatisticsPanel::resizeEvent(QResizeEvent* e)
{
    QFrame::resizeEvent(e);
    arrangeGrid();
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
