/*
 * Maps a UI language position to a QLocale and formats dates in it, always with a four-digit year.
 */
#include "core/i18n/uilocale.h"

QLocale UiLanguage::locale(int pos)
{
    switch (pos) {
    case 0:
        return QLocale(QLocale::Chinese, QLocale::China);
    case 1:
        return QLocale(QLocale::German, QLocale::Germany);
    case 3:
        return QLocale(QLocale::Russian, QLocale::Russia);
    case 4:
        return QLocale(QLocale::Spanish, QLocale::Spain);
    // Position 2 (English) and any position outside 0 to 4 give US English.
    default:
        return QLocale(QLocale::English, QLocale::UnitedStates);
    }
}

QString UiLanguage::shortDate(const QDate& d, const QLocale& loc)
{
    // The C locale gets ISO dates, yyyy-MM-dd.
    if (loc.language() == QLocale::C) return d.toString(Qt::ISODate);
    QString f = loc.dateFormat(QLocale::ShortFormat);
    // A short format such as dd.MM.yy becomes dd.MM.yyyy.
    if (!f.contains(QLatin1String("yyyy"))) f.replace(QLatin1String("yy"), QLatin1String("yyyy"));
    return loc.toString(d, f);
}

QString UiLanguage::shortDateTime(const QDateTime& dt, const QLocale& loc)
{
    // The time is always 24-hour HH:mm, whatever the locale.
    return shortDate(dt.date(), loc) + QLatin1Char(' ') + dt.time().toString(QStringLiteral("HH:mm"));
}
