#pragma once

#include "core/flocks/flockbook.h"
#include "core/flocks/targetbook.h"

#include <functional>

#include <QDialog>

class FlockListPanel;
class ForecastPanel;
class HouseComparePanel;
class FlockStatisticsPanel;
class GrowthChartView;
class GrowthDaysPanel;
class GrowthTargetPanel;
class QTabWidget;
class PrintPreview;
class AppContext;

// The flock overview: all flocks, the newest daily statistics of the current flock's house and
// its growth chart; a flock is checked out from the list's pop-up menu.
class FlockOverviewWindow : public QDialog
{
    Q_OBJECT
public:
    explicit FlockOverviewWindow(AppContext& dm, QWidget* parent = nullptr);

    void refresh();
    void translate();
    // Shows the current flock: its house's statistics and chart.
    void showCurrentFlock();
    void checkOutCurrentFlock();
    // The target curves window; the overview shows the curves' changes afterwards.
    void openTargetCurves();
    // The current flock's day table as a CSV file.
    void exportDays();
    void chooseTarget(const TargetBook::Choice& choice);
    // The current flock's chart and days as report pages in the print preview.
    void printReport();
    // Fills the preview with those pages; their number, 0 without a flock.
    int buildReport(PrintPreview& preview);
    // The houses side by side on the date of the compare tab.
    void showComparison();

    FlockListPanel* list() const { return m_list; }
    FlockStatisticsPanel* statistics() const { return m_stats; }
    GrowthChartView* chartView() const { return m_chart; }
    GrowthTargetPanel* target() const { return m_target; }
    GrowthDaysPanel* days() const { return m_days; }
    QTabWidget* tabs() const { return m_tabs; }
    ForecastPanel* forecast() const { return m_forecast; }
    HouseComparePanel* comparison() const { return m_compare; }

protected:
    void showEvent(QShowEvent* e) override;

private:
    AppContext& m_dm;
    DialogFlockQuestions m_questions;
    QString m_product;
    FlockListPanel* m_list = nullptr;
    FlockStatisticsPanel* m_stats = nullptr;
    GrowthChartView* m_chart = nullptr;
    GrowthTargetPanel* m_target = nullptr;
    GrowthDaysPanel* m_days = nullptr;
    QTabWidget* m_tabs = nullptr;
    ForecastPanel* m_forecast = nullptr;
    HouseComparePanel* m_compare = nullptr;
    void guarded(const std::function<void()>& f);
};
