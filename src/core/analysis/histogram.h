#pragma once

#include "core/analysis/selection.h"
#include "core/db/gender.h"

#include <QLocale>
#include <QSqlDatabase>
#include <QStringList>
#include <array>
#include <utility>
#include <vector>

// Birds per whole grams per bird of a selection, ascending by grams: what the histogram of any
// interval and unit is counted from, without reading the rows again.
using WeightCounts = std::vector<std::pair<qint64, qint64>>;

// The weight histogram of a selection: the interval table, the class scale, the counting of
// birds into slots tied to absolute weights; HistogramChart draws what it counted.
class Histogram
{
public:
    static constexpr int SlotCount = 501;
    static constexpr int ItemCount = 9;
    static constexpr int InitialItem = 2;
    // The entry after the fixed ranges: twenty classes of a round width fitted to the weights
    // of the selection.
    static constexpr int AutoItem = ItemCount;
    static constexpr int ChartHeight = 314;
    static constexpr int MinChartWidth = 644;
    // The narrowest chart a window draws: its five axis labels still stand apart.
    static constexpr int SmallestChartWidth = 400;
    static constexpr int ArrowStripHeight = 52;
    static constexpr int SmallArrowSize = 20;

    struct Range
    {
        int start;
        int end;
    };
    // The range in grams of an interval item 0..8.
    static Range interval(int item);
    // The caption of an item: "1000g-2000g", or whole pounds "2lbs-5lbs"; unitText is the
    // translated unit name.
    static QString caption(int item, const WeightUnit& unit, const QString& unitText);

    // Applies item 0..8 (checkBorderHisto with 9): sets the range; other items change nothing.
    // AutoItem keeps the range until fitTo() is given the selection's weights.
    void setItem(int item);
    bool isAuto() const { return m_item == AutoItem; }
    // The range of twenty classes of a width of 1, 2 or 5 times a power of ten that holds every
    // weight from lo to hi grams, as narrow as the slots allow.
    static Range fitted(int lo, int hi);
    void fitTo(int lo, int hi);
    int item() const { return m_item; }
    // The arrow panels: one item lower/higher; false when already at the end. The panels of a
    // side are hidden once the first/last item is reached (atFirst/atLast).
    bool stepLeft();
    bool stepRight();
    bool atFirst() const { return m_item <= 0; }
    bool atLast() const { return m_item == ItemCount - 1; }
    int lastChosenItem = InitialItem;
    // Back to the interval the user chose last (kept across starts by the caller).
    void restart(int keptItem);
    // The item a kept setting names; AutoItem when it names none or an unknown one.
    static int itemOfSetting(const QString& kept);
    // The item shown now is the one to come back to after a reload.
    void keepChosenItem() { lastChosenItem = m_item; }

    // resetSlots: all slots 0, class scale from the range in grams.
    void resetSlots(int x1, int x2, const WeightUnit& unit);
    void resetSlots(const WeightUnit& unit) { resetSlots(rangeStart, rangeEnd, unit); }
    // countBird: one bird with class-scale value v.
    void countBird(int v);
    // countSelection: counts every bird of the selection (one query, one pass).
    void countSelection(QSqlDatabase& db, const QString& whereClause, const WeightUnit& unit);
    // Counts the birds of a weight distribution in the given unit.
    void count(const WeightCounts& birds, const WeightUnit& unit);

    // The five axis labels left to right: lower end, three inner marks, upper end. Pounds show
    // their tenth after the locale's decimal separator.
    static QStringList axisLabels(int lower, int upper, bool pounds, const QString& unitText,
                                  const QLocale& locale = QLocale());

    // The class-scale value under the mouse at x of a chart W pixels wide.
    int valueAt(int x, int width) const;

    // Bar i (1..n) count.
    int barCount(int i) const;
    int barSlot(int i) const { return lower / classWidth + i; }
    int slot(int index) const { return slots.at(index); }
    int birds() const { return m_birds; }

    // A bird lies at or beyond the lower (upper) end of the range: the chart shows an arrow.
    bool leftOverflow() const { return m_birds > 0 && minValue <= lower; }
    bool rightOverflow() const { return m_birds > 0 && maxValue >= upper; }
    // The most birds in one bar.
    int largestBar() const;
    // Bar height of one bird in pixels on a chart of the given height: a real number, so that
    // bars of large selections (more birds in a class than the chart has pixels) still show.
    double pixelsPerBird(int chartHeight = ChartHeight) const;

    // The class scale and the slots.
    int rangeStart = 1000, rangeEnd = 2000;
    int lower = 0, upper = 0, classWidth = 1, n = 0;
    std::array<int, SlotCount> slots{};
    // Smallest and largest class-scale value counted (the value list needs no more).
    int minValue = 0, maxValue = 0;

private:
    int m_item = InitialItem;
    int m_birds = 0;
};
