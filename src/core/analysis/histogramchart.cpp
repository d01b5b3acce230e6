/*
 * Paints a counted Histogram into images. draw() makes a white chart and a white arrow strip of
 * the width asked for, opens the chart's frame, and puts red arrows into the strip and the
 * report's two small pictures wherever leftOverflow or rightOverflow report birds at or beyond an
 * end of the range. drawBars then paints the bars, their counts, the five axis labels and the
 * uniformity band. The Histogram is only read, and every bar width, height and label position is
 * derived from the image size, so the same counts can be drawn at any width a caller needs.
 */
#include "core/analysis/histogramchart.h"

#include <QPainter>
#include <algorithm>
#include <cmath>

namespace {

const QColor kOrange(255, 165, 0);

// The open frame: only the base line and the bottom of the outline, the chart looks open above.
void drawFrame(QImage& chart)
{
    const int W = chart.width();
    const int H = chart.height();
    QPainter p(&chart);
    p.setPen(QPen(Qt::black, 1));
    p.setBrush(Qt::NoBrush);
    // The whole outline is drawn first. Its top edge and the upper parts of both sides are then
    // painted over in white, so only the lowest 30 rows stay boxed in.
    p.drawRect(0, 0, W - 1, H - 1);
    p.setPen(QPen(Qt::white, 1));
    p.drawLine(0, 0, W - 1, 0);
    p.drawLine(0, 0, 0, H - 30);
    p.drawLine(W - 1, 0, W - 1, H - 30);
    p.setPen(QPen(Qt::black, 1));
    // This base line separates the bars from the label and band area below them; the bars end
    // above it, at row H-34.
    p.drawLine(0, H - 31, W - 1, H - 31);
}

void drawBars(const Histogram& h, QImage& chart, const HistogramChart::Style& style)
{
    const int W = chart.width();
    const int H = chart.height();
    QColor fill, outline;
    // Orange wins over the gender filter. Female bars are red and male bars blue, while an
    // unfiltered selection gets blue bars with black outlines.
    if (style.orange) {
        fill = outline = kOrange;
    } else if (style.gender == GenderFilter::Female) {
        fill = outline = Qt::red;
    } else if (style.gender == GenderFilter::Male) {
        fill = outline = Qt::blue;
    } else {
        fill = Qt::blue;
        outline = Qt::black;
    }

    const int n = h.n;
    // Bar width is W/n, truncated: W=644 and n=20 give 32 px, and the 4 columns left over at the
    // right stay empty.
    const int w = n > 0 ? W / n : W;
    const int y0 = H - 33;
    // A real-valued scale that barTop multiplies and rounds separately for each bar.
    const double pixelsPerBird = h.pixelsPerBird(H);

    QPainter p(&chart);
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(11);
    p.setFont(font);
    const QFontMetrics fm(font);

    // Bars first, then their counts: a count is never painted over by the bar beside it.
    auto barTop = [&](int c) { return y0 - int(std::lround(c * pixelsPerBird)); };
    for (int i = 1; i <= n; ++i) {
        const int c = h.barCount(i);
        if (c <= 0) continue;
        const int x1 = (i - 1) * w + 1;
        const int x2 = i * w;
        // At least one pixel high: a class with birds never looks empty.
        const int top = std::min(barTop(c), y0 - 1);
        p.setPen(QPen(outline, 1));
        p.setBrush(fill);
        // Covers columns x1..x2-1 and rows top..y0-1, outline included.
        p.drawRect(x1, top, x2 - x1 - 1, y0 - top - 1);
    }
    p.setBrush(Qt::NoBrush);
    for (int i = 1; i <= n; ++i) {
        const int c = h.barCount(i);
        if (c <= 0) continue;
        const QString label = QString::number(c);
        const int top = std::min(barTop(c), y0 - 1);
        // Centred over its own bar and inside its width: smaller type for wide numbers, and
        // upright text where even that does not fit.
        QFont lf = font;
        QFontMetrics lm(lf);
        // Shrinks the type one pixel at a time, from 11 down to 7 px, until the number fits into
        // w-2 pixels. At 7 px the loop stops whether the number fits or not.
        for (int px = 11; px > 7 && lm.horizontalAdvance(label) > w - 2; --px) {
            lf.setPixelSize(px - 1);
            lm = QFontMetrics(lf);
        }
        p.setFont(lf);
        p.setPen(Qt::black);
        const int tw = lm.horizontalAdvance(label);
        const int cx = (i - 1) * w + 1 + w / 2;
        if (tw <= w - 2) {
            // The label sits 2 px above the bar on a white patch. It is held at row 0 when the bar
            // reaches the top of the chart.
            const int ty = std::max(0, top - 2 - lm.height());
            p.fillRect(cx - tw / 2 - 1, ty, tw + 2, lm.height(), Qt::white);
            p.drawText(cx - tw / 2, ty + lm.ascent(), label);
        } else {
            // Upright text runs upwards from ty, so ty must be at least the text length plus 2 to
            // keep the whole number inside the image. Otherwise the label starts 2 px above the
            // bar.
            const int ty = std::max(tw + 2, top - 2);
            p.save();
            // Rotating by -90 degrees turns the baseline upwards. Shifting right by half the
            // ascent centres the turned glyphs on cx.
            p.translate(cx + lm.ascent() / 2, ty);
            p.rotate(-90);
            p.fillRect(-1, -lm.ascent(), tw + 2, lm.height(), Qt::white);
            p.drawText(0, 0, label);
            p.restore();
        }
    }
    p.setFont(font);

    // Axis labels.
    const int lower = h.lower;
    const int upper = h.upper;
    // Divides the range by 10 for pounds and leaves grams unchanged, which brings it into the
    // display units of style.avg for the band below.
    const int d = style.pounds ? 10 : 1;
    const QStringList labels =
        Histogram::axisLabels(lower, upper, style.pounds, style.unitText, style.locale);
    // The labels sit at the left edge, the quarter, the half and three quarters. The right label
    // is pulled in by 36 px, or by 41 px once the upper end has five digits, so that it ends
    // inside the image.
    const int xs[5] = {2, (W - 1) / 4, (W - 1) / 2, (W - 1) / 2 + (W - 1) / 4,
                       upper >= 10000 ? W - 41 : W - 36};
    p.setPen(Qt::black);
    for (int k = 0; k < 5; ++k)
        p.drawText(xs[k], H - 15 + fm.ascent(), labels.at(k));

    // Uniformity band: mean and +-10 % below the bars.
    const int L = lower / d;
    const int U = upper / d;
    // Maps a display value linearly to a column: with L=1000, U=2000 and W=644, an average of 1500
    // lands on column 322. A zero-width range puts everything at column 0 instead of dividing by
    // zero.
    auto pos = [&](double x) { return U == L ? 0 : int(std::trunc((x - L) * W / (U - L))); };
    const int ym = H - 22;
    // A 10 px white line clears rows H-27 to H-18. A 3 px black line then spans avg-10 % to avg+10
    // %, and thin ticks mark the mean and both ends.
    p.setPen(QPen(Qt::white, 10, Qt::SolidLine, Qt::FlatCap));
    p.drawLine(5, ym, W - 10, ym);
    p.setPen(QPen(Qt::black, 3, Qt::SolidLine, Qt::FlatCap));
    p.drawLine(pos(0.9 * style.avg), ym, pos(1.1 * style.avg), ym);
    p.setPen(QPen(Qt::black, 1));
    for (double x : {style.avg, 0.9 * style.avg, 1.1 * style.avg})
        p.drawLine(pos(x), H - 27, pos(x), H - 17);
}

} // namespace

namespace HistogramChart {

bool drawArrow(QImage& img, int x0, int y0, int s, int r)
{
    QPainter p(&img);
    p.setPen(QPen(Qt::red, 1));
    for (int b = 0; b <= s; ++b)
        p.drawLine(x0 + r * b, y0 - b, x0 + r * b, y0 + b);
    for (int b = 0; b <= s; ++b)
        p.drawLine(x0 + r * (s + b), y0 - s / 4, x0 + r * (s + b), y0 + s / 4);
    return true;
}

HistogramPictures draw(const Histogram& h, int width, const Style& style)
{
    // Narrower requests are raised to this minimum so that the axis labels still stand apart.
    const int W = std::max(width, int(Histogram::SmallestChartWidth));
    HistogramPictures pic;
    pic.chart = QImage(W, Histogram::ChartHeight, QImage::Format_RGB32);
    pic.arrows = QImage(W, Histogram::ArrowStripHeight, QImage::Format_RGB32);
    pic.chart.fill(Qt::white);
    pic.arrows.fill(Qt::white);
    drawFrame(pic.chart);

    // Overflow arrows: the strip above the chart and the report's small pictures.
    const int sa = Histogram::SmallArrowSize;
    // A square of 2*sa+2 px with the tip at mid-height. The right picture is a copy of this white
    // image, so only a side that overflows gets an arrow.
    pic.smallLeft = QImage(2 * sa + 2, 2 * sa + 2, QImage::Format_RGB32);
    pic.smallLeft.fill(Qt::white);
    pic.smallRight = pic.smallLeft.copy();
    if (h.leftOverflow()) {
        drawArrow(pic.smallLeft, 0, sa, sa, 1);
        drawArrow(pic.arrows, 0, pic.arrows.height() / 2, 25, 1);
    }
    if (h.rightOverflow()) {
        drawArrow(pic.smallRight, 2 * sa + 1, sa, sa, -1);
        drawArrow(pic.arrows, pic.arrows.width(), pic.arrows.height() / 2, 25, -1);
    }
    drawBars(h, pic.chart, style);
    return pic;
}

} // namespace HistogramChart
