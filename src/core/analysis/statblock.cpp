/*
 * Builds the statistics block's texts and measures its columns. makeStatBlock picks a font size by
 * language and unit, formats each figure with formatWeight or fixedText in the given locale, and
 * fills either the 4x5 main grid or the 2x7 flock list; columnWidths then measures the finished
 * cells in a font.
 */
#include "core/analysis/statblock.h"

#include <QFontMetrics>

QList<int> StatBlock::columnWidths(const QFont& font) const
{
    const QFontMetrics fm(font);
    QList<int> w(cols, 0);
    for (const QStringList& row : cells)
        for (int c = 0; c < cols && c < row.size(); ++c)
            w[c] = std::max(w[c], fm.horizontalAdvance(row.at(c)));
    for (int& x : w)
        x += 13;
    return w;
}

QString fixedText(double value, int decimals, const QLocale& locale)
{
    QLocale l = locale;
    // The locale is copied so grouping can be turned off: 1234.5 with two decimals reads "1234.50"
    // in English, never "1,234.50".
    l.setNumberOptions(l.numberOptions() | QLocale::OmitGroupSeparator);
    return l.toString(value, 'f', decimals);
}

QString formatWeight(double value, int gramDecimals, const WeightUnit& unit, const QLocale& locale)
{
    if (unit.isGrams()) return fixedText(value, gramDecimals, locale);
    if (unit.isPounds()) return fixedText(value, 3, locale);
    // Any other unit name yields empty text.
    return QString();
}

StatBlock makeStatBlock(const TranslateFn& tr, const StatBlockInput& in)
{
    StatBlock b;
    const WeightUnit& unit = in.unit;
    const QLocale& locale = in.locale;
    // Russian shrinks by 2 points whatever the unit, German by 1 only with pounds: a base of 15
    // becomes 13 or 14.
    if (in.language == UiLanguage::Russian)
        b.fontSize = in.fontSize - 2;
    else if (in.language == UiLanguage::German && unit.isPounds())
        b.fontSize = in.fontSize - 1;
    else
        b.fontSize = in.fontSize;

    const QString u = tr(unit.name);
    const QString minText = formatWeight(in.min, 0, unit, locale) + u;
    const QString maxText = formatWeight(in.max, 0, unit, locale) + u;
    // Two decimals only for the exact name "g"; pounds and any other name get 3.
    const QString avgText = fixedText(in.mean, unit.name == QLatin1String("g") ? 2 : 3, locale) + u +
                            QStringLiteral(" ") + QStringLiteral("\u00f8");
    const QString countText = QString::number(in.birds);
    const QString stdaText = in.deviationShown ? fixedText(in.standardDeviation, 2, locale) + u : NotComputed;
    QString uniText = NotComputed;
    // Checked first: with no birds uniformity reads 0% even when it was not computed.
    if (in.birds <= 0)
        uniText = QStringLiteral("0%");
    else if (in.uniformityShown)
        uniText = fixedText(in.uniformity, 2, locale) + QStringLiteral("%");
    const QString cvText =
        in.deviationShown
            ? fixedText(in.layout == StatBlockInput::Layout::Main ? in.variation * 100 : in.variation, 2,
                        locale) +
                  QStringLiteral("%")
            : NotComputed;

    if (in.layout == StatBlockInput::Layout::Main) {
        b.rows = 4;
        b.cols = 5;
        b.cells = {
            {tr(QStringLiteral("Min")), minText, QString(), tr(QStringLiteral("Max")), maxText},
            {tr(QStringLiteral("Durchschnitt")), avgText, QString(), tr(QStringLiteral("Anzahl")), countText},
            {tr(QStringLiteral("Standardabweichung")), stdaText, QString(),
             tr(QStringLiteral("Variationskoeffizient")), cvText},
            {tr(QStringLiteral("Uniformität")), uniText, QString(), QString(), QString()},
        };
    } else {
        b.rows = 7;
        b.cols = 2;
        b.cells = {
            {tr(QStringLiteral("Min")), minText},
            {tr(QStringLiteral("Max")), maxText},
            {tr(QStringLiteral("Durchschnitt")), avgText},
            {tr(QStringLiteral("Anzahl")), countText},
            {tr(QStringLiteral("Uniformität")), uniText},
            {tr(QStringLiteral("Standardabweichung")), stdaText},
            {tr(QStringLiteral("Variationskoeffizient")), cvText},
        };
    }
    return b;
}
