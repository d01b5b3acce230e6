#include "ui/main/listdates.h"

#include "core/db/sqldate.h"
#include "core/i18n/uilocale.h"

#include <QHash>
#include <QLocale>

namespace ListDates {

QString shortDate(const QDate& d)
{
    return UiLanguage::shortDate(d);
}

namespace {
QString formatDate(const QVariant& v)
{
    const QDate d = SqlDate::dateFromVariant(v);
    return d.isValid() ? shortDate(d) : v.toString();
}
} // namespace

QString date(const QVariant& v)
{
    // A list formats the same few stored dates at every layout and paint; reading and
    // formatting them is locale work, looking them up is not.
    if (v.typeId() != QMetaType::QString) return formatDate(v);
    struct Cache
    {
        QLocale locale;
        QHash<QString, QString> texts;
    };
    thread_local Cache cache;
    const QLocale loc;
    if (!(cache.locale == loc)) {
        cache.locale = loc;
        cache.texts.clear();
    }
    const QString key = v.toString();
    const auto it = cache.texts.constFind(key);
    if (it != cache.texts.constEnd()) return it.value();
    if (cache.texts.size() >= 4096) cache.texts.clear();
    return cache.texts.insert(key, formatDate(v)).value();
}

QString dateTime(const QVariant& v)
{
    const QDateTime dt = SqlDate::fromVariant(v);
    if (!dt.isValid()) return v.toString();
    return shortDate(dt.date()) + QLatin1Char(' ') + dt.time().toString(QStringLiteral("HH:mm:ss"));
}

} // namespace ListDates
