#pragma once

#include <QFontMetrics>
#include <QString>

// Column titles over narrow data: a title much wider than the numbers under it takes two lines
// rather than widening its column, so that every column of a list fits beside the panel next
// to it.
namespace ColumnTitles {

// The width of the widest line of a text.
int width(const QFontMetrics& fm, const QString& text);

// The title as shown over data `dataWidth` pixels wide: unchanged when it fits, else broken
// into two lines at the space (or after the hyphen or slash) that makes the wider line the
// narrowest.
QString fitted(const QFontMetrics& fm, const QString& title, int dataWidth);

} // namespace ColumnTitles
