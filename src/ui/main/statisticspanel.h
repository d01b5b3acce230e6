#pragma once

#include <QFrame>

struct StatBlock;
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
    // Fills the grid; the panel grows to the whole block rather than scrolling it.
    void showBlock(const StatBlock& block);
    void setTimes(const QString& date, const QString& first, const QString& last);
    void setTimesPointSize(int points);

private:
    QLabel* m_title = nullptr;
    QTableWidget* m_grid = nullptr;
    QLabel* m_date = nullptr;
    QLabel* m_minTime = nullptr;
    QLabel* m_maxTime = nullptr;
};
