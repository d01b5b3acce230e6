#pragma once

#include "core/analysis/histogram.h"
#include "core/db/gender.h"

#include <QImage>
#include <QLocale>
#include <QString>

// The pictures of a counted histogram: the chart, the strip above it with the overflow arrows,
// and the report's two small arrows (white where no bird lies beyond that end).
struct HistogramPictures
{
    QImage chart;
    QImage arrows;
    QImage smallLeft;
    QImage smallRight;
};

// Draws what a Histogram counted. The counts are a value; whoever shows them (the main window,
// the report) draws them at the width it needs.
namespace HistogramChart {

struct Style
{
    QString unitText; // translated unit name
    bool pounds = false;
    GenderFilter gender = GenderFilter::All;
    bool orange = false; // distributor "yo"
    double avg = 0;      // the selection's mean, display units
    QLocale locale;      // decimal separator of the axis labels
};

// The chart `width` wide (never narrower than Histogram::SmallestChartWidth) and
// Histogram::ChartHeight high, the arrow strip as wide and Histogram::ArrowStripHeight high.
HistogramPictures draw(const Histogram& h, int width, const Style& style);

// The red arrow shape (tip at x0,y0; r = 1 points left, -1 right). Returns true.
bool drawArrow(QImage& img, int x0, int y0, int s, int r);

} // namespace HistogramChart
