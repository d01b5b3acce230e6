/*
 * Turns stored flock data into what the overview shows. statBlock converts the newest statistic
 * row from grams into the display unit for makeStatBlock, and chart and texts supply GrowthChart's
 * data and words. shortDate and readDate write and read dates in the locale's short form with a
 * four-digit year, and readDate falls back to ISO and dotted forms.
 */
#include "core/flocks/flockoverview.h"

#include "core/db/appcontext.h"
#include "core/i18n/translator.h"

StatBlock FlockOverview::statBlock(const TranslateFn& tr, const std::optional<StatisticRow>& row,
                                    const WeightUnit& unit, int language, const QLocale& locale)
{
    StatBlockInput in;
    in.layout = StatBlockInput::Layout::Flock;
    in.fontSize = GridFontSize;
    in.unit = unit;
    in.language = UiLanguage::Position(language);
    in.locale = locale;
    // Without a row every figure keeps StatBlockInput's default. Only weights are multiplied by
    // the factor, so a factor of 0.001 turns 2150 into 2.15; CV and uniformity pass unchanged. A
    // missing figure becomes 0, but its Shown flag stays false.
    if (row) {
        const double f = unit.factor;
        const StatisticRow& r = *row;
        in.birds = r.scount;
        in.min = r.smin * f;
        in.max = r.smax * f;
        in.mean = r.savg * f;
        in.standardDeviation = r.sdeviation.value_or(0) * f;
        in.variation = r.scv.value_or(0);
        in.uniformity = r.suniformity.value_or(0);
        in.deviationShown = r.sdeviation.has_value() && r.scv.has_value();
        in.uniformityShown = r.suniformity.has_value();
    }
    return makeStatBlock(tr, in);
}

GrowthChart FlockOverview::chart(AppContext& dm, const FlockRow& flock)
{
    FlockBook book(dm);
    return GrowthChart::build(flock.house, book.statisticRows(flock.id), book.maxSmax(flock.id));
}

GrowthChartTexts FlockOverview::texts(AppContext& dm, int language, const QLocale& locale)
{
    GrowthChartTexts t;
    t.day = dm.tr(QStringLiteral("Tag"));
    t.week = dm.tr(QStringLiteral("Woche"));
    t.ageDays = dm.tr(QStringLiteral("Alter [Tage]"));
    t.ageWeeks = dm.tr(QStringLiteral("Alter [Wochen]"));
    t.weight = dm.tr(QStringLiteral("Gewicht"));
    // The chart is drawn in grams whatever the display unit.
    t.unit = dm.tr(QStringLiteral("g"));
    t.uniformity = dm.tr(QStringLiteral("Uniformität"));
    t.heading = dm.tr(QStringLiteral("Gewichtsanalyse"));
    t.russian = language == UiLanguage::Russian;
    t.dateText = [locale](const QDate& d) { return shortDate(d, locale); };
    return t;
}

namespace {
QString shortFormat(const QLocale& locale)
{
    QString f = locale.dateFormat(QLocale::ShortFormat);
    // A two-digit year becomes four, so dd.MM.yy becomes dd.MM.yyyy. A format that already has
    // yyyy is left alone, since replacing yy there would give yyyyyyyy.
    if (!f.contains(QLatin1String("yyyy"))) f.replace(QLatin1String("yy"), QLatin1String("yyyy"));
    return f;
}
} // namespace

QString FlockOverview::shortDate(const QDate& d, const QLocale& locale)
{
    if (!d.isValid()) return QString();
    // The C locale writes ISO dates.
    if (locale.language() == QLocale::C) return d.toString(Qt::ISODate);
    return locale.toString(d, shortFormat(locale));
}

QDate FlockOverview::readDate(const QString& text, const QLocale& locale)
{
    const QString s = text.trimmed();
    // Tries the four-digit short form first, then the locale's own short format, then fixed
    // formats for any locale; the first valid parse wins.
    if (locale.language() != QLocale::C) {
        const QDate d = locale.toDate(s, shortFormat(locale));
        if (d.isValid()) return d;
        const QDate d2 = locale.toDate(s, QLocale::ShortFormat);
        if (d2.isValid()) return d2;
    }
    for (const char* f : {"yyyy-MM-dd", "dd.MM.yyyy", "d.M.yyyy"}) {
        const QDate d = QDate::fromString(s, QString::fromLatin1(f));
        if (d.isValid()) return d;
    }
    return QDate();
}
