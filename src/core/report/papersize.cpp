/*
 * Maps a locale's territory or a stored setting text to A4 or Letter, and a paper back to its
 * setting text.
 */
#include "core/report/papersize.h"

QPageSize::PageSizeId PaperSize::usual(const QLocale& locale)
{
    // The Americas' Letter countries and the Philippines; the rest of the world uses A4.
    switch (locale.territory()) {
    case QLocale::UnitedStates:
    case QLocale::Canada:
    case QLocale::Mexico:
    case QLocale::Philippines:
    case QLocale::Chile:
    case QLocale::Colombia:
    case QLocale::Venezuela:
    case QLocale::CostaRica:
    case QLocale::Guatemala:
    case QLocale::Panama:
    case QLocale::DominicanRepublic:
    case QLocale::PuertoRico:
    case QLocale::ElSalvador:
    case QLocale::Nicaragua:
    case QLocale::Honduras:
        return QPageSize::Letter;
    default:
        return QPageSize::A4;
    }
}

QPageSize::PageSizeId PaperSize::forSetting(const QString& value, const QLocale& system)
{
    // Trimmed first, so " letter " counts as Letter.
    const QString v = value.trimmed();
    if (v.compare(QLatin1String("A4"), Qt::CaseInsensitive) == 0) return QPageSize::A4;
    if (v.compare(QLatin1String("Letter"), Qt::CaseInsensitive) == 0) return QPageSize::Letter;
    return usual(system);
}

QString PaperSize::settingName(QPageSize::PageSizeId id)
{
    // Every paper but Letter is named "A4", e.g. Legal gives "A4".
    return id == QPageSize::Letter ? QStringLiteral("Letter") : QStringLiteral("A4");
}
