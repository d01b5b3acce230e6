#pragma once

#include "core/analysis/statblock.h"
#include "core/flocks/growthchart.h"

#include <QFrame>
#include <QImage>
#include <QLocale>
#include <QWidget>

class QAction;
class QLabel;
class QMenu;
class QTableWidget;
class AppContext;

// The list of all flocks with its pop-up menu.
class FlockListPanel : public QWidget
{
    Q_OBJECT
public:
    explicit FlockListPanel(QWidget* parent);

    // Lists the flocks through the data module's flock query; keeps the current flock when it
    // is still listed.
    void load(AppContext& dm);
    void translate(AppContext& dm);
    // The current flock's id and house; 0 when none.
    int currentFlockId() const;
    int currentHouse() const;

Q_SIGNALS:
    void currentFlockChanged();
    // "Check-Out" was chosen in the pop-up menu of the current flock.
    void checkOutRequested();

private:
    QTableWidget* m_grid = nullptr;
    QMenu* m_menu = nullptr;
    QAction* m_checkOut = nullptr;
};

// The heading and the block of the newest statistic row.
class FlockStatisticsPanel : public QFrame
{
    Q_OBJECT
public:
    explicit FlockStatisticsPanel(QWidget* parent);
    void show(const StatBlock& block);
    void setHeading(const QString& text);

private:
    QLabel* m_heading = nullptr;
    QTableWidget* m_grid = nullptr;
};

// The growth chart, painted by the core's chart painter at the widget's size.
class GrowthChartView : public QWidget
{
    Q_OBJECT
public:
    explicit GrowthChartView(QWidget* parent);
    void setChart(const GrowthChart& chart, const GrowthChartTexts& texts);
    // The hatch date and words of the tooltip that names a point's date, age, mean and target.
    void setTooltip(const QDate& hatch, const TranslateFn& tr, const QLocale& locale);
    // The tooltip at a position; empty away from the points.
    QString tooltipAt(const QPoint& pos) const;
    void clear();
    bool hasChart() const { return m_has; }
    const GrowthChart& chart() const { return m_chart; }
    // The chart as it is on screen, for saving or printing.
    QImage image() const;

protected:
    void paintEvent(QPaintEvent* e) override;
    bool event(QEvent* e) override;

private:
    GrowthChart m_chart;
    GrowthChartTexts m_texts;
    bool m_has = false;
    QDate m_hatch;
    TranslateFn m_tr;
    QLocale m_locale;
};
