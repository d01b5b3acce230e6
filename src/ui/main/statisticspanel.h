#pragma once

#include "core/analysis/statblock.h"

#include <QFrame>

class QLabel;
class QTableWidget;

// The statistics of the selection: a title, the figures block and the dates and times of
// the current series.
class StatisticsPanel : public QFrame
{
    Q_OBJECT
public:
    explicit StatisticsPanel(QWidget* parent);

    void setTitle(const QString& title);
    // Fills the grid. The whole block stays readable: a panel narrower than the block in its
    // own font shows the labels on two lines and, where that is not enough, in a smaller font.
    void showBlock(const StatBlock& block);
    void setTimes(const QString& date, const QString& first, const QString& last);
    void setTimesPointSize(int points);

protected:
    void resizeEvent(QResizeEvent* e) override;

private:
    struct Arrangement
    {
        int points = 0;
        QList<int> columns; // widths
        QList<int> lines;   // per row
        int width = 0;      // of the whole grid
    };
    // The ways to show the block, widest first; measured again only when the block's texts or
    // the grid's font change (a resize of the panel only chooses among them).
    const QList<Arrangement>& arrangements();
    // Shows the block in the widest arrangement that fits the panel.
    void arrangeGrid();

    StatBlock m_block;
    QList<Arrangement> m_arrangements;
    QList<QStringList> m_arrangedCells;
    QFont m_arrangedFont;
    int m_arrangedSize = -1;
    QLabel* m_title = nullptr;
    QTableWidget* m_grid = nullptr;
    QLabel* m_date = nullptr;
    QLabel* m_minTime = nullptr;
    QLabel* m_maxTime = nullptr;
};
