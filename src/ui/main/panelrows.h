#pragma once

#include <QSplitter>

// The main window's content in two rows: the series list and the statistics above, the
// weighing list and the histogram below.
class PanelRows : public QSplitter
{
    Q_OBJECT
public:
    PanelRows(QWidget* seriesList, QWidget* statistics, QWidget* weighings, QWidget* histogram,
              QWidget* parent);

    // Each list gets the width its columns need (seriesWidth, weighingsWidth), as far as the
    // panel beside it can spare it; the lower row gets the height the chart is drawn in when the
    // chart is shown.
    void fitLists(int seriesWidth, int weighingsWidth);

private:
    QSplitter* m_upper = nullptr;
    QSplitter* m_lower = nullptr;
    QWidget* m_histogram = nullptr;
};
