#include "core/flocks/growthchart.h"

#include <QFont>
#include <QPaintDevice>
#include <QPainter>
#include <QPolygon>
#include <algorithm>
#include <cmath>

namespace {

// Truncation towards zero that does not lose a whole unit to a representation error
// (100 x 3.4 must give 340).
int cut(double v)
{
    return int(std::trunc(v + (v >= 0 ? 1e-9 : -1e-9)));
}

// The frame and its scales for one drawing.
struct Frame
{
    int W = 0, H = 0;
    double xScale = 1, yScale = 1, uniScale = 1;
    double xmin = 0;

    int px(double x) const { return GrowthChart::Left + cut((x - xmin) * xScale); }
    int py(double v) const { return H - GrowthChart::Bottom - cut(v * yScale); }
};

// Text whose top-left corner is at (x, y).
void textAt(QPainter& p, int x, int y, const QString& text)
{
    p.drawText(QRect(x, y, 2000, 200), Qt::AlignLeft | Qt::AlignTop | Qt::TextDontClip, text);
}

void drawXTick(QPainter& p, const Frame& f, const GrowthChart::Tick& t)
{
    const int px = f.px(t.value);
    p.setPen(QPen(Qt::black, 1));
    p.drawLine(px, f.H - 30, px, f.H - 25);
    textAt(p, px - 5, f.H - 22, QString::number(t.label));
}

void drawYTick(QPainter& p, const Frame& f, const GrowthChart::Tick& t)
{
    const int py = f.py(t.value);
    p.setPen(QPen(Qt::black, 1));
    p.drawLine(GrowthChart::Left, py, 45, py);
    textAt(p, t.label < 99 ? 31 : 10, py - 7, QString::number(t.label));
}

void drawPoint(QPainter& p, const Frame& f, const GrowthChart::Point& pt, const QColor& col)
{
    const int px = f.px(pt.x);
    const int pm = f.py(pt.mean);
    p.setPen(QPen(col, 1));
    p.setBrush(col);
    p.drawEllipse(QRect(px - 2, pm - 2, 4, 4));
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(QColor(192, 192, 192), 1));
    p.drawLine(px, f.py(pt.min), px, f.py(pt.max));
    if (pt.s) {
        const int d = cut(*pt.s * f.yScale);
        p.setPen(QPen(Qt::black, 1));
        p.drawLine(px - 2, pm - d, px + 2, pm - d);
        p.drawLine(px - 2, pm + d, px + 2, pm + d);
    }
    if (pt.uni) {
        const int u = f.H - 30 - cut(*pt.uni * f.uniScale);
        p.setPen(QPen(Qt::green, 1));
        p.setBrush(Qt::green);
        p.drawEllipse(QRect(px - 2, u - 2, 4, 4));
        p.setBrush(Qt::NoBrush);
    }
}

Frame drawAxes(QPainter& p, int W, int H, const GrowthChart& c, const GrowthChartTexts& t)
{
    Frame f;
    f.W = W;
    f.H = H;
    p.setPen(Qt::white);
    p.setBrush(Qt::white);
    p.drawRect(0, 0, W + 1, H + 1);
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(Qt::black, 1));

    f.xmin = c.xmin;
    f.xScale = c.xmax - c.xmin > 0 ? (W - 100) / (c.xmax - c.xmin) : 1;
    f.yScale = c.ymax - c.ymin > 0 ? (H - 60) / (c.ymax - c.ymin) : 1;
    f.uniScale = (H - 60) / 100.0;

    p.drawLine(50, H - 30, W - 45, H - 30);
    p.drawLine(50, H - 30, 50, 30);
    p.drawLine(W - 45, H - 30, W - 45, 30);

    QFont font = p.font();
    font.setPixelSize(12);
    p.setFont(font);

    for (const GrowthChart::Tick& tick : c.xTicks())
        drawXTick(p, f, tick);

    p.setPen(QPen(Qt::black, 1));
    const bool weeks = GrowthChart::xUnit(c.xmin, c.xmax) == GrowthChart::XUnit::Week;
    const QString xTitle = c.ages ? (weeks ? t.ageWeeks : t.ageDays) : (weeks ? t.week : t.day);
    textAt(p, std::min(W - 75, W - 2 - p.fontMetrics().horizontalAdvance(xTitle)), H - 45, xTitle);
    textAt(p, 5, 0, t.weight + QStringLiteral("[") + t.unit + QStringLiteral("]"));
    // The uniformity title starts at its fixed place unless it would run off the right edge.
    const QString uniTitle = t.uniformity + QStringLiteral("[%]");
    textAt(p, std::min(W - (t.russian ? 122 : 85), W - 2 - p.fontMetrics().horizontalAdvance(uniTitle)), 0,
           uniTitle);
    const auto date = [&t](const QDate& d) { return t.dateText ? t.dateText(d) : d.toString(Qt::ISODate); };
    textAt(p, W / 3 + 20, 0,
           t.heading + QLatin1Char(' ') + QString::number(c.house) + QLatin1Char(' ') + date(c.firstDate) +
               QStringLiteral(" - ") + date(c.lastDate));

    for (const GrowthChart::Tick& tick : c.weightTicks())
        drawYTick(p, f, tick);

    const int q = (H - 60) / 4;
    p.setPen(QPen(Qt::black, 1));
    for (int i = 1; i <= 4; ++i) {
        const int y = H - 30 - q * i;
        p.drawLine(W - 45, y, W - 40, y);
        textAt(p, W - 35, y - 7, QString::number(i * 25));
    }
    return f;
}

} // namespace

GrowthChart::XUnit GrowthChart::xUnit(double xmin, double xmax)
{
    return cut(xmax - xmin) >= 60 ? XUnit::Week : XUnit::Day;
}

double GrowthChart::weeklyYmax(int maxi)
{
    if (maxi >= 10000) return maxi;
    return (maxi / 1000 + 1) * 1000 + 500;
}

GrowthChart GrowthChart::build(int house, const QList<StatisticRow>& rows, int maxi)
{
    GrowthChart c;
    c.house = house;
    c.rowCount = int(rows.size());
    c.xmax = rows.size();
    if (rows.isEmpty()) {
        // An empty house still shows its axes, dated at the zero date.
        c.firstDate = c.lastDate = QDate(1899, 12, 30);
        c.ymax = maxi;
        return c;
    }
    c.firstDate = rows.first().date;
    c.lastDate = rows.first().date;
    for (const StatisticRow& r : rows) {
        if (r.date.isValid() && (!c.firstDate.isValid() || r.date < c.firstDate)) c.firstDate = r.date;
        if (r.date.isValid() && (!c.lastDate.isValid() || r.date > c.lastDate)) c.lastDate = r.date;
    }

    if (rows.size() <= DailyLimit) {
        c.mode = Mode::Daily;
        c.ymax = maxi;
        int k = 0;
        for (const StatisticRow& r : rows) {
            ++k;
            if (r.empty()) continue;
            c.points << Point{double(k), r.savg, double(r.smin), double(r.smax), r.sdeviation, r.suniformity, {}, {}};
            c.points.last().date = r.date;
        }
        return c;
    }

    // Weeks by their distance from the first date: day 0 to 7 is week 1, 8 to 14 week 2, ...
    // A week is drawn once the rows reach its last day, so a missing day does not hold it up.
    c.mode = Mode::Weekly;
    c.ymax = weeklyYmax(maxi);
    const qint64 span = c.firstDate.daysTo(c.lastDate);
    const int weeks = int(span / 7);
    // Days without weighings take no part, and a figure is averaged over the days that have it.
    struct Sum
    {
        qint64 smin = 0, smax = 0;
        double savg = 0, sdev = 0, suni = 0;
        qint64 days = 0;
        int n = 0, nSdev = 0, nUni = 0;
    };
    QList<Sum> sums(weeks + 1);
    for (const StatisticRow& r : rows) {
        if (!r.date.isValid() || r.empty()) continue;
        const qint64 d = c.firstDate.daysTo(r.date);
        const int week = d <= 0 ? 1 : int((d + 6) / 7);
        if (week > weeks) continue;
        Sum& s = sums[week];
        s.smin += r.smin;
        s.smax += r.smax;
        s.savg += r.savg;
        if (r.sdeviation) {
            s.sdev += *r.sdeviation;
            ++s.nSdev;
        }
        if (r.suniformity) {
            s.suni += *r.suniformity;
            ++s.nUni;
        }
        s.days += d;
        ++s.n;
    }
    const auto mean = [](double sum, int n) -> std::optional<double> {
        if (n == 0) return std::nullopt;
        return double(cut(sum / n));
    };
    for (int w = 1; w <= weeks; ++w) {
        const Sum& s = sums.at(w);
        if (s.n == 0) continue;
        c.points << Point{double(7 * w),        double(cut(s.savg / s.n)), double(s.smin / s.n),
                          double(s.smax / s.n), mean(s.sdev, s.nSdev),     mean(s.suni, s.nUni),
                          c.firstDate.addDays(qint64(std::llround(double(s.days) / s.n))), {}};
    }
    // Gaps between the dates put the last weeks beyond the row count: the axis reaches them.
    if (!c.points.isEmpty()) c.xmax = std::max(c.xmax, c.points.last().x);
    return c;
}

void GrowthChart::useAges(const QDate& hatch)
{
    if (!hatch.isValid() || !firstDate.isValid() || points.isEmpty()) return;
    ages = true;
    xmin = double(hatch.daysTo(firstDate) - 1);
    xmax = double(hatch.daysTo(lastDate));
    for (Point& p : points) {
        if (p.date.isValid()) p.x = double(hatch.daysTo(p.date));
        xmin = std::min(xmin, p.x - 1);
        xmax = std::max(xmax, p.x);
    }
}

void GrowthChart::fitWeightAxis()
{
    double top = ymax;
    for (const Point& p : points) {
        top = std::max({top, p.max, p.mean + p.s.value_or(0)});
        if (p.target) top = std::max(top, *p.target * (1 + std::max(0.0, targetBandPct) / 100));
    }
    for (const auto& [x, grams] : projection)
        top = std::max(top, grams);
    ymax = std::ceil(top);
}

QList<GrowthChart::Tick> GrowthChart::xTicks() const
{
    const int tickStep = int(xUnit(xmin, xmax));
    const int L = cut(xmax - xmin) / tickStep;
    const int M = L < 10 ? 1 : L < 20 ? 2 : L < 50 ? 5 : L < 100 ? 10 : 15;
    const int step = tickStep * M;
    // From the first whole step inside the axis, so that an axis of ages starts at its own days.
    QList<Tick> ticks;
    for (int x = int(std::ceil(xmin / step)) * step; x <= xmax; x += step)
        ticks << Tick{double(x), cut(double(x) / tickStep)};
    return ticks;
}

QList<GrowthChart::Tick> GrowthChart::weightTicks() const
{
    // Every tick carries its own weight: the steps are round, so the labels differ.
    const int R = cut(ymax - ymin);
    const int step = R < 100 ? 10 : R < 200 ? 20 : R < 500 ? 50 : R < 1000 ? 100 : R < 5000 ? 500 : 1000;
    QList<Tick> ticks;
    for (int y = 0; y <= ymax; y += step)
        ticks << Tick{double(y), y};
    return ticks;
}

bool GrowthChart::hasTarget() const
{
    for (const Point& p : points)
        if (p.target) return true;
    return false;
}

int GrowthChart::pointNear(int W, int px, int slack) const
{
    const double xScale = xmax - xmin > 0 ? (W - 100) / (xmax - xmin) : 1;
    int best = -1;
    int bestDist = slack + 1;
    for (int i = 0; i < points.size(); ++i) {
        const int d = std::abs(Left + cut((points.at(i).x - xmin) * xScale) - px);
        if (d < bestDist) {
            best = i;
            bestDist = d;
        }
    }
    return best;
}

namespace {

// The target as a line through the points' x positions, with its band as dashed lines; a point
// without a target (outside the curve's days) breaks the line.
void drawTarget(QPainter& p, const Frame& f, const GrowthChart& c)
{
    p.save();
    p.setClipRect(QRect(QPoint(GrowthChart::Left, 30), QPoint(f.W - 45, f.H - GrowthChart::Bottom)));
    p.setBrush(Qt::NoBrush);
    const auto line = [&](double factor, const QPen& pen) {
        p.setPen(pen);
        const GrowthChart::Point* prev = nullptr;
        for (const GrowthChart::Point& pt : c.points) {
            if (pt.target && prev && prev->target)
                p.drawLine(f.px(prev->x), f.py(*prev->target * factor), f.px(pt.x),
                           f.py(*pt.target * factor));
            else if (pt.target && c.points.size() == 1)
                p.drawLine(f.px(pt.x) - 6, f.py(*pt.target * factor), f.px(pt.x) + 6,
                           f.py(*pt.target * factor));
            prev = &pt;
        }
    };
    if (c.targetBandPct > 0) {
        QPen band(GrowthChart::bandColor(), 1, Qt::DashLine);
        line(1 + c.targetBandPct / 100, band);
        line(1 - c.targetBandPct / 100, band);
    }
    line(1, QPen(GrowthChart::targetColor(), 2));
    p.restore();
}

// The forecast as a dashed red line from the newest day on, ending in an open circle.
void drawProjection(QPainter& p, const Frame& f, const GrowthChart& c)
{
    if (c.projection.size() < 2) return;
    p.save();
    p.setPen(QPen(GrowthChart::projectionColor(), 2, Qt::DashLine));
    p.setBrush(Qt::NoBrush);
    // One line through all days, so that the dashes run on instead of starting again each day.
    QPolygon line;
    for (const auto& [x, grams] : c.projection)
        line << QPoint(f.px(x), f.py(grams));
    p.drawPolyline(line);
    p.setPen(QPen(GrowthChart::projectionColor(), 2));
    const auto& last = c.projection.last();
    p.drawEllipse(QPoint(f.px(last.first), f.py(last.second)), 4, 4);
    p.restore();
}

} // namespace

void drawGrowthChart(QPainter& p, int W, int H, const GrowthChart& chart, const GrowthChartTexts& texts)
{
    p.save();
    const Frame f = drawAxes(p, W, H, chart, texts);
    if (chart.hasTarget()) drawTarget(p, f, chart);
    drawProjection(p, f, chart);
    for (const GrowthChart::Point& pt : chart.points)
        drawPoint(p, f, pt, Qt::red);
    p.restore();
}

void drawGrowthChart(QPaintDevice& device, const GrowthChart& chart, const GrowthChartTexts& texts)
{
    QPainter p(&device);
    drawGrowthChart(p, device.width(), device.height(), chart, texts);
}
