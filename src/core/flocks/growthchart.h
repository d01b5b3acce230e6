#pragma once

#include "core/flocks/flockbook.h"

#include <QColor>
#include <QDate>
#include <QList>
#include <QString>
#include <functional>
#include <optional>

class QPaintDevice;
class QPainter;

// The growth chart of a house: mean weight with its minimum-maximum range and standard
// deviation, and the uniformity on a second scale, per day or per week.
struct GrowthChart
{
    // Up to this many rows each row is a point; beyond, each week is one.
    static constexpr int DailyLimit = 40;
    // The frame's margins in pixels.
    static constexpr int Left = 50;
    static constexpr int Bottom = 30;

    enum class Mode { Daily, Weekly };
    // What one unit of the x axis counts: its value is the number of days it spans.
    enum class XUnit { Day = 1, Week = 7 };

    struct Point
    {
        double x = 0;
        double mean = 0;
        double min = 0;
        double max = 0;
        std::optional<double> s;      // none where the day had no spread computed
        std::optional<double> uni;    // none where the day had no uniformity computed
        QDate date;                   // the row's day; in weekly mode the day nearest the week's mean age
        std::optional<double> target; // grams, when compared with a target curve
    };

    Mode mode = Mode::Daily;
    // The x values are ages in days since hatch (useAges), rather than row or week numbers.
    bool ages = false;
    int house = 0;
    int rowCount = 0;
    double xmin = 0, xmax = 0, ymin = 0, ymax = 0;
    QDate firstDate, lastDate;
    QList<Point> points;
    // The band drawn around the target line, in percent of the target; 0 draws none.
    double targetBandPct = 0;
    // The forecast beyond the newest day: (x, grams), drawn dashed; empty when there is none.
    QList<std::pair<double, double>> projection;
    bool hasTarget() const;
    static QColor targetColor() { return QColor(0, 0, 200); }
    static QColor bandColor() { return QColor(120, 120, 255); }
    static QColor projectionColor() { return QColor(230, 120, 0); }

    // The point drawn nearest to pixel column px on a chart W pixels wide; -1 when none is
    // within `slack` pixels.
    int pointNear(int W, int px, int slack = 6) const;

    // rows: the house's statistic rows oldest first; maxi: their largest smax. A day without
    // weighings has no point (its place on the daily axis stays empty) and no part in a week.
    static GrowthChart build(int house, const QList<StatisticRow>& rows, int maxi);
    // ymax of the weekly chart: the next multiple of 1000 above maxi plus 500; maxi itself
    // from 10000 on.
    static double weeklyYmax(int maxi);
    // The x axis: days up to 59 units, weeks from 60 on.
    static XUnit xUnit(double xmin, double xmax);

    // Puts each point at its age in days since `hatch`, as the table of days counts it, with one
    // day of room before the first; nothing changes without a hatch date.
    void useAges(const QDate& hatch);
    // Raises ymax so that everything drawn fits: the ranges, the spread marks, the target line
    // and its band, the projection.
    void fitWeightAxis();
    // The ticks of the axes: the value on the axis and the number written at it.
    struct Tick
    {
        double value;
        int label;
    };
    QList<Tick> xTicks() const;
    QList<Tick> weightTicks() const;
};

// The words the chart shows, already translated, and how dates are written.
struct GrowthChartTexts
{
    QString day = QStringLiteral("Tag");
    QString week = QStringLiteral("Woche");
    // The x titles when the axis counts the birds' age.
    QString ageDays = QStringLiteral("Alter [Tage]");
    QString ageWeeks = QStringLiteral("Alter [Wochen]");
    QString weight = QStringLiteral("Gewicht");
    QString unit = QStringLiteral("g");
    QString uniformity = QStringLiteral("Uniformität");
    QString heading = QStringLiteral("Gewichtsanalyse");
    bool russian = false; // the longer Russian uniformity title starts further left
    std::function<QString(const QDate&)> dateText;
};

// Draws the chart over the whole device (a widget, an image, a printer page).
void drawGrowthChart(QPaintDevice& device, const GrowthChart& chart, const GrowthChartTexts& texts);
// The same with a painter already open on a device of the given size.
void drawGrowthChart(QPainter& p, int W, int H, const GrowthChart& chart, const GrowthChartTexts& texts);
