/*
 * Measures a title by its widest line. When a one-line title is wider than its data, it tries each
 * break point inside the title and keeps the candidate whose wider line is narrowest.
 */
#include "ui/main/columntitles.h"

#include <QStringList>

namespace ColumnTitles {

int width(const QFontMetrics& fm, const QString& text)
{
    int w = 0;
    for (const QString& line : text.split(QLatin1Char('\n')))
        w = qMax(w, fm.horizontalAdvance(line));
    return w;
}

QString fitted(const QFontMetrics& fm, const QString& title, int dataWidth)
{
    int bestWidth = width(fm, title);
    // A title already broken by hand stays as it is, and so does a title that fits its data.
    if (bestWidth <= dataWidth || title.contains(QLatin1Char('\n'))) return title;
    QString best = title;
    // Only inner characters are tried, so neither line is ever empty. A hyphen or slash stays at
    // the end of the first line, while a space is dropped.
    for (int i = 1; i + 1 < title.size(); ++i) {
        QString candidate;
        if (title.at(i) == QLatin1Char(' '))
            candidate = title.left(i) + QLatin1Char('\n') + title.mid(i + 1);
        else if (title.at(i) == QLatin1Char('-') || title.at(i) == QLatin1Char('/'))
            candidate = title.left(i + 1) + QLatin1Char('\n') + title.mid(i + 1);
        else
            continue;
        const int w = width(fm, candidate);
        if (w < bestWidth) {
            bestWidth = w;
            best = candidate;
        }
    }
    return best;
}

} // namespace ColumnTitles
