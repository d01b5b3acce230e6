#include "core/db/sqldate.h"

QString SqlDate::toText(const QDateTime& dt)
{
    return dt.isValid() ? dt.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")) : QString();
}

QString SqlDate::toText(const QDate& d)
{
    return d.isValid() ? d.toString(QStringLiteral("yyyy-MM-dd")) : QString();
}

QDateTime SqlDate::fromText(const QString& text)
{
    QString t = text.trimmed();
    if (t.isEmpty())
        return {};
    if (t.size() == 10) {
        const QDate d = QDate::fromString(t, QStringLiteral("yyyy-MM-dd"));
        return d.isValid() ? QDateTime(d, QTime(0, 0)) : QDateTime();
    }
    t.replace(QLatin1Char('T'), QLatin1Char(' '));
    const int dot = t.indexOf(QLatin1Char('.'), 19);
    if (dot == 19)
        t.truncate(19);
    return QDateTime::fromString(t, QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

QDateTime SqlDate::fromVariant(const QVariant& v)
{
    if (v.isNull())
        return {};
    if (v.typeId() == QMetaType::QDateTime)
        return v.toDateTime();
    if (v.typeId() == QMetaType::QDate)
        return QDateTime(v.toDate(), QTime(0, 0));
    return fromText(v.toString());
}

QDate SqlDate::dateFromVariant(const QVariant& v)
{
    return fromVariant(v).date();
}
