#include "core/analysis/histogram.h"

#include "core/analysis/weighingpass.h"
#include "core/app/errors.h"
#include "core/app/settings.h"

#include <QPainter>
#include <QSqlError>
#include <QSqlQuery>
#include <algorithm>
#include <climits>
#include <cmath>

namespace {

constexpr Histogram::Range kIntervals[Histogram::ItemCount] = {
    {0, 1000},    {500, 1500},    {1000, 2000},   {1000, 3000},   {2000, 6000},
    {3000, 9000}, {10000, 20000}, {15000, 30000}, {15000, 40000},
};

const QColor kOrange(255, 165, 0);

} // namespace

Histogram::Range Histogram::interval(int item)
{
    return kIntervals[std::clamp(item, 0, ItemCount - 1)];
}

QString Histogram::caption(int item, const WeightUnit& unit, const QString& unitText)
{
    const Range r = interval(item);
    qint64 a = r.start, b = r.end;
    if (unit.isPounds()) {
        a = qint64(std::floor(r.start * unit.factor));
        b = qint64(std::ceil(r.end * unit.factor));
    }
    return QString::number(a) + unitText + QLatin1Char('-') + QString::number(b) + unitText;
}

void Histogram::setItem(int item)
{
    if (item == AutoItem) {
        m_item = item;
        return;
    }
    if (item < 0 || item >= ItemCount)
        return;
    m_item = item;
    rangeStart = kIntervals[item].start;
    rangeEnd = kIntervals[item].end;
}

void Histogram::restart()
{
    rangeStart = 1000;
    rangeEnd = 2000;
    setItem(savedItem());
    lastChosenItem = m_item;
}

int Histogram::savedItem()
{
    bool ok = false;
    const int item = Settings().value(Keys::HistoInterval).trimmed().toInt(&ok);
    return ok && item >= 0 && item <= AutoItem ? item : AutoItem;
}

void Histogram::saveItem(int item)
{
    if (item < 0 || item > AutoItem || item == savedItem()) return;
    Settings().setValue(Keys::HistoInterval, QString::number(item));
}

Histogram::Range Histogram::fitted(int lo, int hi)
{
    if (hi < lo) std::swap(lo, hi);
    lo = std::max(lo, 0);
    hi = std::max(hi, lo);
    constexpr int Classes = 20;
    for (qint64 power = 1; power <= 100000000; power *= 10) {
        for (const int f : {1, 2, 5}) {
            const qint64 w = f * power;
            // The slots count absolute weights divided by the class width.
            if (w * (SlotCount - 2) <= hi) continue;
            // The lowest weight must lie above the lower end: a bird at the end counts as below.
            const qint64 start = lo > 0 ? (lo - 1) / w * w : 0;
            if (start + Classes * w > hi) return {int(start), int(start + Classes * w)};
        }
    }
    return kIntervals[ItemCount - 1];
}

void Histogram::fitTo(int lo, int hi)
{
    const Range r = fitted(lo, hi);
    rangeStart = r.start;
    rangeEnd = r.end;
}

namespace {
// The fixed item an automatic range steps from: the last one starting at or below it.
int fixedItemAt(int start)
{
    int base = 0;
    for (int i = 0; i < Histogram::ItemCount; ++i)
        if (Histogram::interval(i).start <= start) base = i;
    return base;
}
} // namespace

bool Histogram::stepLeft()
{
    if (isAuto()) {
        setItem(fixedItemAt(rangeStart));
        lastChosenItem = m_item;
        return true;
    }
    if (m_item <= 0)
        return false;
    setItem(m_item - 1);
    lastChosenItem = m_item;
    return true;
}

bool Histogram::stepRight()
{
    if (isAuto()) {
        setItem(std::min(fixedItemAt(rangeStart) + 1, ItemCount - 1));
        lastChosenItem = m_item;
        return true;
    }
    if (m_item >= ItemCount - 1)
        return false;
    setItem(m_item + 1);
    lastChosenItem = m_item;
    return true;
}

void Histogram::clearhisto(int x1, int x2, const WeightUnit& unit)
{
    slots.fill(0);
    m_birds = 0;
    minValue = maxValue = 0;
    if (unit.isPounds()) {
        lower = int(std::floor(x1 * unit.factor)) * 10;
        upper = int(std::ceil(x2 * unit.factor)) * 10;
        classWidth = std::max(1, (upper - lower) / 20);
    } else {
        lower = int(std::trunc(x1 * unit.factor));
        upper = int(std::trunc(x2 * unit.factor));
        // Never 0 with the interval table; guarded for ranges narrower than 20.
        classWidth = std::max(1, (upper - lower) / 20);
    }
    n = (upper - lower) / classWidth;
}

void Histogram::histogramm(int v)
{
    int index = v / classWidth + 1;
    if (index < 0 || index > SlotCount - 1) index = 0;
    ++slots[index];
    // A running minimum and maximum stand in for the list of every bird's value: the overflow
    // test needs nothing else, and a selection may hold any number of birds.
    if (m_birds == 0) {
        minValue = maxValue = v;
    } else {
        minValue = std::min(minValue, v);
        maxValue = std::max(maxValue, v);
    }
    ++m_birds;
}

void Histogram::GetWeightHisto(QSqlDatabase& db, const QString& whereClause, const WeightUnit& unit)
{
    count(scanWeighings(db, whereClause).perBird, unit);
}

void Histogram::count(const WeightCounts& birds, const WeightUnit& unit)
{
    const double scale = unit.factor * (unit.isPounds() ? 10.0 : 1.0);
    const bool identity = scale == 1.0;
    for (const auto& [grams, n] : birds) {
        if (n <= 0) continue;
        const int v = identity ? int(grams) : int(std::trunc(double(grams) * scale));
        int index = v / classWidth + 1;
        if (index < 0 || index > SlotCount - 1) index = 0;
        slots[index] += int(n);
        if (m_birds == 0) {
            minValue = maxValue = v;
        } else {
            minValue = std::min(minValue, v);
            maxValue = std::max(maxValue, v);
        }
        m_birds += int(n);
    }
}

int Histogram::barCount(int i) const
{
    const int s = barSlot(i);
    return s >= 0 && s < SlotCount ? slots[s] : 0;
}

bool Histogram::pfeil(QImage& img, int x0, int y0, int s, int r)
{
    QPainter p(&img);
    p.setPen(QPen(Qt::red, 1));
    for (int b = 0; b <= s; ++b)
        p.drawLine(x0 + r * b, y0 - b, x0 + r * b, y0 + b);
    for (int b = 0; b <= s; ++b)
        p.drawLine(x0 + r * (s + b), y0 - s / 4, x0 + r * (s + b), y0 + s / 4);
    return true;
}

void Histogram::pfeilklein(int x0, int y0, int s, int r)
{
    QImage& img = r == 1 ? m_smallLeft : m_smallRight;
    pfeil(img, x0, y0, s, r);
}

QStringList Histogram::axisLabels(int lower, int upper, bool pounds, const QString& unitText,
                                   const QLocale& locale)
{
    const int d = pounds ? 10 : 1;
    QStringList l;
    l << QString::number(lower / d) + unitText;
    for (int k = 1; k <= 3; ++k) {
        const int v = lower + (upper - lower) * k / 4;
        QString t = QString::number(v / d);
        // Pounds show the tenth, unless it is 0.
        if (pounds && v % 10 != 0) t += locale.decimalPoint() + QString::number(std::abs(v % 10));
        l << t + unitText;
    }
    l << QString::number(upper / d) + unitText;
    return l;
}

int Histogram::valueAt(int x, int width) const
{
    if (width <= 0) return lower;
    return int(std::trunc(double(upper - lower) * x / width + lower));
}

void Histogram::drawhisto(QImage& histo, QImage& arrow, bool all, const Style& style)
{
    const int W = histo.width();
    const int H = histo.height();
    if (all) {
        histo.fill(Qt::white);
        arrow.fill(Qt::white);
        QPainter p(&histo);
        p.setPen(QPen(Qt::black, 1));
        p.setBrush(Qt::NoBrush);
        p.drawRect(0, 0, W - 1, H - 1);
        // Only the bottom of the outline stays: the chart looks open above the base line.
        p.setPen(QPen(Qt::white, 1));
        p.drawLine(0, 0, W - 1, 0);
        p.drawLine(0, 0, 0, H - 30);
        p.drawLine(W - 1, 0, W - 1, H - 30);
        p.setPen(QPen(Qt::black, 1));
        p.drawLine(0, H - 31, W - 1, H - 31);
        largestCount = 0;
        return;
    }

    QColor fill, outline;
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

    const int w = n > 0 ? W / n : W;
    const int y0 = H - 33;

    largestCount = 0;
    for (int i = 1; i <= n; ++i)
        largestCount = std::max(largestCount, barCount(i));
    if (largestCount > 0) pixelsPerBird = double(H - 43) / largestCount;

    // Overflow arrows: the strip above the chart and the report's small pictures.
    leftOverflow = rightOverflow = false;
    const int sa = SmallArrowSize;
    m_smallLeft = QImage(2 * sa + 2, 2 * sa + 2, QImage::Format_RGB32);
    m_smallLeft.fill(Qt::white);
    m_smallRight = m_smallLeft.copy();
    if (m_birds > 0 && minValue <= lower) {
        leftOverflow = true;
        pfeilklein(0, sa, sa, 1);
        pfeil(arrow, 0, arrow.height() / 2, 25, 1);
    }
    if (m_birds > 0 && maxValue >= upper) {
        rightOverflow = true;
        pfeilklein(2 * sa + 1, sa, sa, -1);
        pfeil(arrow, arrow.width(), arrow.height() / 2, 25, -1);
    }

    QPainter p(&histo);
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(11);
    p.setFont(font);
    const QFontMetrics fm(font);

    // Bars first, then their counts: a count is never painted over by the bar beside it.
    auto barTop = [&](int c) { return y0 - int(std::lround(c * pixelsPerBird)); };
    for (int i = 1; i <= n; ++i) {
        const int c = barCount(i);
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
        const int c = barCount(i);
        if (c <= 0) continue;
        const QString label = QString::number(c);
        const int top = std::min(barTop(c), y0 - 1);
        // Centred over its own bar and inside its width: smaller type for wide numbers, and
        // upright text where even that does not fit.
        QFont lf = font;
        QFontMetrics lm(lf);
        for (int px = 11; px > 7 && lm.horizontalAdvance(label) > w - 2; --px) {
            lf.setPixelSize(px - 1);
            lm = QFontMetrics(lf);
        }
        p.setFont(lf);
        p.setPen(Qt::black);
        const int tw = lm.horizontalAdvance(label);
        const int cx = (i - 1) * w + 1 + w / 2;
        if (tw <= w - 2) {
            const int ty = std::max(0, top - 2 - lm.height());
            p.fillRect(cx - tw / 2 - 1, ty, tw + 2, lm.height(), Qt::white);
            p.drawText(cx - tw / 2, ty + lm.ascent(), label);
        } else {
            const int ty = std::max(tw + 2, top - 2);
            p.save();
            p.translate(cx + lm.ascent() / 2, ty);
            p.rotate(-90);
            p.fillRect(-1, -lm.ascent(), tw + 2, lm.height(), Qt::white);
            p.drawText(0, 0, label);
            p.restore();
        }
    }
    p.setFont(font);

    // Axis labels.
    const int d = style.pounds ? 10 : 1;
    const QStringList labels = axisLabels(lower, upper, style.pounds, style.unitText, style.locale);
    const int xs[5] = {2, (W - 1) / 4, (W - 1) / 2, (W - 1) / 2 + (W - 1) / 4,
                       upper >= 10000 ? W - 41 : W - 36};
    p.setPen(Qt::black);
    for (int k = 0; k < 5; ++k)
        p.drawText(xs[k], H - 15 + fm.ascent(), labels.at(k));

    // Uniformity band: mean and +-10 % below the bars.
    const int L = lower / d;
    const int U = upper / d;
    auto pos = [&](double x) { return U == L ? 0 : int(std::trunc((x - L) * W / (U - L))); };
    const int ym = H - 22;
    p.setPen(QPen(Qt::white, 10, Qt::SolidLine, Qt::FlatCap));
    p.drawLine(5, ym, W - 10, ym);
    p.setPen(QPen(Qt::black, 3, Qt::SolidLine, Qt::FlatCap));
    p.drawLine(pos(0.9 * style.avg), ym, pos(1.1 * style.avg), ym);
    p.setPen(QPen(Qt::black, 1));
    for (double x : {style.avg, 0.9 * style.avg, 1.1 * style.avg})
        p.drawLine(pos(x), H - 27, pos(x), H - 17);
}
