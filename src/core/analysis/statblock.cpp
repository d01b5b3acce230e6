#include "core/analysis/statblock.h"

#include <QFontMetrics>

namespace {
// Positions of the UI languages in the translation file.
constexpr int kGerman = 1;
constexpr int kRussian = 3;
} // namespace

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

QString fixedText(double wert, int decimals, const QLocale& locale)
{
    QLocale l = locale;
    l.setNumberOptions(l.numberOptions() | QLocale::OmitGroupSeparator);
    return l.toString(wert, 'f', decimals);
}

QString Floatformatierung(double wert, int komma, const WeightUnit& unit, const QLocale& locale)
{
    if (unit.isGrams())
        return fixedText(wert, komma, locale);
    if (unit.isPounds())
        return fixedText(wert, 3, locale);
    return QString();
}

StatBlock LoadgridIn(const TranslateFn& tr, int Anzahl, int schriftgr, int modus, double min, double max,
                      double stda, double vari, double uni, double durchschnitt, const WeightUnit& unit,
                      int language, const QLocale& locale, bool stdaShown, bool unifShown)
{
    StatBlock b;
    if (language == kRussian)
        b.fontSize = schriftgr - 2;
    else if (language == kGerman && unit.isPounds())
        b.fontSize = schriftgr - 1;
    else
        b.fontSize = schriftgr;

    const QString u = tr(unit.name);
    const QString minText = Floatformatierung(min, 0, unit, locale) + u;
    const QString maxText = Floatformatierung(max, 0, unit, locale) + u;
    const QString avgText = fixedText(durchschnitt, unit.name == QLatin1String("g") ? 2 : 3, locale) + u
                            + QStringLiteral(" ") + QStringLiteral("\u00f8");
    const QString countText = QString::number(Anzahl);
    const QString stdaText = stdaShown ? fixedText(stda, 2, locale) + u : NotComputed;
    QString uniText = NotComputed;
    if (Anzahl <= 0)
        uniText = QStringLiteral("0%");
    else if (unifShown)
        uniText = fixedText(uni, 2, locale) + QStringLiteral("%");
    const QString cvText =
        stdaShown ? fixedText(modus == 0 ? vari * 100 : vari, 2, locale) + QStringLiteral("%") : NotComputed;

    if (modus == 0) {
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
