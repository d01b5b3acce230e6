#pragma once

#include "core/analysis/histogram.h"
#include "core/analysis/histogramchart.h"

#include <QFrame>
#include <optional>

class Translator;
class HistogramView;
class QComboBox;
class QLabel;

// The histogram of the selection with the interval choice above it. The panel draws the counts
// it is given at the width it has, and again whenever that width changes.
class HistogramPanel : public QFrame
{
    Q_OBJECT
public:
    explicit HistogramPanel(QWidget* parent);

    // Shows the counts drawn in the given style, with the arrows of the sides birds lie beyond.
    void showHistogram(const Histogram& counts, const HistogramChart::Style& style);
    // Draws the chart again when the width it was drawn for is no longer the chart's.
    void redrawIfResized();
    // The width the chart is drawn in now.
    int chartWidth() const;
    // Hides the arrows of a side that has no further interval.
    void hideArrows(bool left, bool right);
    // Refills the interval box, keeping the chosen entry where it still exists.
    void setIntervalCaptions(const QStringList& captions, int fallback);
    void setCurrentInterval(int index);
    void retranslate(Translator& translator);
    void setCaptionPointSize(int points);

Q_SIGNALS:
    void intervalActivated(int index);
    // A click on an arrow: the next interval to the left or right.
    void stepRequested(bool left);

private:
    QLabel* m_label = nullptr;
    QComboBox* m_interval = nullptr;
    HistogramView* m_chart = nullptr;
    // What is shown, drawn again at another width.
    std::optional<Histogram> m_counts;
    HistogramChart::Style m_style;
    int m_drawnWidth = 0;
};
