/*
 * Counts birds by weight into histogram slots and chooses the weight range they are drawn over.
 * Weight ranges come from a table of nine fixed intervals in grams or from fitting the range to
 * the data (the automatic item); setItem, restart and the step methods move between them.
 * resetSlots converts the range to display units and sets the class width; countBird, count and
 * countSelection then fill the slots. The remaining methods turn the slots into bar heights, axis
 * labels and pixel positions.
 */
#include "core/analysis/histogram.h"

#include "core/analysis/weighingpass.h"
#include "core/app/errors.h"

#include <QSqlError>
#include <QSqlQuery>
#include <algorithm>
#include <climits>
#include <cmath>

namespace {

// Ranges in grams for items 0..8; the starts never decrease, which fixedItemAt relies on.
constexpr Histogram::Range kIntervals[Histogram::ItemCount] = {
    {0, 1000},    {500, 1500},    {1000, 2000},   {1000, 3000},   {2000, 6000},
    {3000, 9000}, {10000, 20000}, {15000, 30000}, {15000, 40000},
};

} // namespace

Histogram::Range Histogram::interval(int item)
{
    // Any item outside 0..8, including the automatic one, is clamped to the nearest table entry.
    return kIntervals[std::clamp(item, 0, ItemCount - 1)];
}

QString Histogram::caption(int item, const WeightUnit& unit, const QString& unitText)
{
    const Range r = interval(item);
    qint64 a = r.start, b = r.end;
    // In grams the table's numbers are shown as they stand; in pounds they are converted, with the
    // start rounded down and the end rounded up so the caption covers the range.
    if (unit.isPounds()) {
        a = qint64(std::floor(r.start * unit.factor));
        b = qint64(std::ceil(r.end * unit.factor));
    }
    return QString::number(a) + unitText + QLatin1Char('-') + QString::number(b) + unitText;
}

void Histogram::setItem(int item)
{
    // The automatic item keeps the current range; it is fitted later from the data.
    if (item == AutoItem) {
        m_item = item;
        return;
    }
    // Any other item outside the table is ignored and leaves both item and range as they were.
    if (item < 0 || item >= ItemCount)
        return;
    m_item = item;
    rangeStart = kIntervals[item].start;
    rangeEnd = kIntervals[item].end;
}

void Histogram::restart(int keptItem)
{
    // The range is reset first, so an automatic or invalid item starts from 1000..2000 grams.
    rangeStart = 1000;
    rangeEnd = 2000;
    setItem(keptItem);
    lastChosenItem = m_item;
}

int Histogram::itemOfSetting(const QString& kept)
{
    bool ok = false;
    const int item = kept.trimmed().toInt(&ok);
    // A setting that is not a number, or lies outside 0..AutoItem, falls back to the automatic
    // item.
    return ok && item >= 0 && item <= AutoItem ? item : AutoItem;
}

Histogram::Range Histogram::fitted(int lo, int hi)
{
    if (hi < lo) std::swap(lo, hi);
    lo = std::max(lo, 0);
    hi = std::max(hi, lo);
    constexpr int Classes = 20;
    // Widths are tried in the order 1, 2, 5, 10, 20, 50, ...; the first that fits 20 classes wins.
    // If the slot test passes both widths, lo 1500 and hi 2600 reject 50 (1450 + 1000 does not
    // exceed 2600) and take 100, giving 1400..3400.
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
    // Weights beyond every width fall back to the widest fixed interval.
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
    // Leaving the automatic item lands on the fixed item under its range rather than on one step
    // to the left.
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

void Histogram::resetSlots(int x1, int x2, const WeightUnit& unit)
{
    slots.fill(0);
    m_birds = 0;
    minValue = maxValue = 0;
    if (unit.isPounds()) {
        // Pounds are kept in tenths: the range is converted, rounded outward, and multiplied by
        // 10.
        lower = int(std::floor(x1 * unit.factor)) * 10;
        upper = int(std::ceil(x2 * unit.factor)) * 10;
        // A range of 1000..2000 gives width 50 and 20 classes; a range of 15 gives width 1 and 15
        // classes.
        classWidth = std::max(1, (upper - lower) / 20);
    } else {
        lower = int(std::trunc(x1 * unit.factor));
        upper = int(std::trunc(x2 * unit.factor));
        // Never 0 with the interval table; guarded for ranges narrower than 20.
        classWidth = std::max(1, (upper - lower) / 20);
    }
    n = (upper - lower) / classWidth;
}

void Histogram::countBird(int v)
{
    // The value must already be in display units; it is not scaled here. Slot 0 takes every value
    // whose index falls outside the slots.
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

void Histogram::countSelection(QSqlDatabase& db, const QString& whereClause, const WeightUnit& unit)
{
    count(scanWeighings(db, whereClause).perBird, unit);
}

void Histogram::count(const WeightCounts& birds, const WeightUnit& unit)
{
    // Grams are scaled to display units: pounds to tenths, as in resetSlots. A scale of exactly 1
    // skips the floating-point step.
    const double scale = unit.factor * (unit.isPounds() ? 10.0 : 1.0);
    const bool identity = scale == 1.0;
    for (const auto& [grams, n] : birds) {
        // Weights with no birds are skipped, so they move neither the minimum nor the maximum.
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

QStringList Histogram::axisLabels(int lower, int upper, bool pounds, const QString& unitText,
                                   const QLocale& locale)
{
    const int d = pounds ? 10 : 1;
    QStringList l;
    l << QString::number(lower / d) + unitText;
    for (int k = 1; k <= 3; ++k) {
        // The three inner labels sit at the quarters; for pounds, lower 0 and upper 50 tenths give
        // 1.2 at the first quarter.
        const int v = lower + (upper - lower) * k / 4;
        QString t = QString::number(v / d);
        // Pounds show the tenth, unless it is 0.
        if (pounds && v % 10 != 0) t += locale.decimalPoint() + QString::number(std::abs(v % 10));
        l << t + unitText;
    }
    // The end labels show only the whole part, even in pounds.
    l << QString::number(upper / d) + unitText;
    return l;
}

int Histogram::valueAt(int x, int width) const
{
    if (width <= 0) return lower;
    // Maps a pixel linearly onto the range: lower 1000, upper 2000, width 400 and x 100 give 1250.
    return int(std::trunc(double(upper - lower) * x / width + lower));
}

int Histogram::largestBar() const
{
    int largest = 0;
    // Only bars 1..n are compared, so slot 0 (out of range) does not set the scale.
    for (int i = 1; i <= n; ++i)
        largest = std::max(largest, barCount(i));
    return largest;
}

double Histogram::pixelsPerBird(int chartHeight) const
{
    // The bars stand on the base line and leave room for their counts above the tallest.
    const int largest = largestBar();
    // 43 pixels stay free for the count labels: height 243 with a tallest bar of 40 gives 5 pixels
    // per bird; no birds gives 0.
    return largest > 0 ? double(chartHeight - 43) / largest : 0;
}
