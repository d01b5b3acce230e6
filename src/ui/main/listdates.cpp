#include "ui/main/listdates.h"

#include "core/db/sqldate.h"
#include "core/i18n/uilocale.h"

namespace ListDates {

QString shortDate(const QDate& d)
{
    return UiLanguage::shortDate(d);
}

QString date(const QVariant& v)
{
    const QDate d = SqlDate::dateFromVariant(v);
    return d.isValid() ? shortDate(d) : v.toString();
}

QString dateTime(const QVariant& v)
{
    const QDateTime dt = SqlDate::fromVariant(v);
    if (!dt.isValid()) return v.toString();
    return shortDate(dt.date()) + QLatin1Char(' ') + dt.time().toString(QStringLiteral("HH:mm:ss"));
}

} // namespace ListDates
