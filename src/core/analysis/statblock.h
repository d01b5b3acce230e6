#pragma once

#include "core/analysis/selection.h"
#include "core/i18n/translator.h"

#include <QFont>
#include <QList>
#include <QLocale>
#include <QStringList>
#include <functional>

// The statistics block as texts: the widget that shows it only paints the cells.
struct StatBlock
{
    int rows = 0;
    int cols = 0;
    int fontSize = 0;          // point size the cells are shown in
    QList<QStringList> cells;  // cells[row][col]

    QString cell(int row, int col) const { return cells.value(row).value(col); }
    // Every column as wide as its widest text in the given font, plus 13 pixels.
    QList<int> columnWidths(const QFont& font) const;
};

using TranslateFn = std::function<QString(const QString&)>;

// A weight in the current unit: grams with `gramDecimals` decimals, pounds always with 3, an unknown
// unit as the empty text. Locale decimal separator, no group separators.
QString formatWeight(double value, int gramDecimals, const WeightUnit& unit,
                     const QLocale& locale = QLocale());

// Fixed-point text with the locale's decimal separator and no group separators.
QString fixedText(double value, int decimals, const QLocale& locale = QLocale());

// What a statistics block shows, in display units.
struct StatBlockInput
{
    // The main window's 5x4 block, or the flock window's 2x7 block.
    enum class Layout { Main, Flock };
    Layout layout = Layout::Main;
    int birds = 0;
    double min = 0;
    double max = 0;
    double mean = 0;
    double standardDeviation = 0;
    // The CV as a fraction in the main block, as a stored percentage in the flock block.
    double variation = 0;
    double uniformity = 0; // percent
    // A figure that was not computed (standard deviation and CV; uniformity) reads NotComputed
    // rather than a 0 that would pass for a measured value.
    bool deviationShown = true;
    bool uniformityShown = true;
    WeightUnit unit;
    UiLanguage::Position language = UiLanguage::English;
    QLocale locale;
    int fontSize = 15; // before the language's own size rules
};

// The block's texts; numbers follow `in.locale`.
StatBlock makeStatBlock(const TranslateFn& tr, const StatBlockInput& in);

// The text that stands for a figure that was not computed.
inline const QString NotComputed = QStringLiteral("\u2013");
