#pragma once

#include "core/flocks/flockbook.h"

#include <QDialog>

class FlockListPanel;
class FlockStatisticsPanel;
class GrowthChartView;
class Tdm;

// The flock overview: all flocks, the newest daily statistics of the current flock's house and
// its growth chart; a flock is checked out from the list's pop-up menu.
class TfrmHorde : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmHorde(Tdm& dm, QWidget* parent = nullptr);

    void FormActivate();
    void translate();
    // Shows the current flock: its house's statistics and chart.
    void dbhordeCellClick();
    void CheckoutClick();

    FlockListPanel* list() const { return m_list; }
    FlockStatisticsPanel* statistics() const { return m_stats; }
    GrowthChartView* chartView() const { return m_chart; }

protected:
    void showEvent(QShowEvent* e) override;

private:
    Tdm& m_dm;
    DialogFlockQuestions m_questions;
    QString m_product;
    FlockListPanel* m_list = nullptr;
    FlockStatisticsPanel* m_stats = nullptr;
    GrowthChartView* m_chart = nullptr;
};
