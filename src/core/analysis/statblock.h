#pragma once

#include "core/analysis/selection.h"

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

// A weight in the current unit: grams with `komma` decimals, pounds always with 3, an unknown
// unit as the empty text. Locale decimal separator, no group separators.
QString Floatformatierung(double wert, int komma, const WeightUnit& unit, const QLocale& locale = QLocale());

// Fixed-point text with the locale's decimal separator and no group separators.
QString fixedText(double wert, int decimals, const QLocale& locale = QLocale());

// LoadgridIn: mode 0 is the main window's 5x4 block, mode 1 the flock window's 2x7 block.
// `vari` is the CV as a fraction in mode 0 and as a stored percentage in mode 1. `language` is
// the UI language's position (0 Chinese, 1 German, 2 English, 3 Russian, 4 Spanish). A figure
// that was not computed (stdaShown: standard deviation and CV; unifShown: uniformity) reads
// NotComputed rather than a 0 that would pass for a measured value.
StatBlock LoadgridIn(const TranslateFn& tr, int Anzahl, int schriftgr, int modus, double min, double max,
                      double stda, double vari, double uni, double durchschnitt, const WeightUnit& unit,
                      int language, const QLocale& locale = QLocale(), bool stdaShown = true,
                      bool unifShown = true);

// The text that stands for a figure that was not computed.
inline const QString NotComputed = QStringLiteral("\u2013");
