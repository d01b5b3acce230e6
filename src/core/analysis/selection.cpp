/*
 * Turns the window's selection into SQL text and reads or stores the weight unit. idsFor picks the
 * ids, fragment wraps them as "m.testseries_id in (...) and", and Filterparameter prefixes "where
 * ", may add the gender condition and chops the trailing " and" or " AND".
 */
#include "core/analysis/selection.h"

#include "core/app/settings.h"

#include <QStringList>

WeightUnit WeightUnit::fromName(const QString& name)
{
    WeightUnit u;
    u.name = name;
    // Only the exact name "lbs" gets the pounds factor; "g" and any other text keep factor 1 under
    // their own name.
    u.factor = name == QLatin1String("lbs") ? PoundsPerGram : 1.0;
    return u;
}

WeightUnit WeightUnit::load()
{
    return fromName(Settings().value(Keys::Unit));
}

WeightUnit WeightUnit::save(const QString& unitget)
{
    const WeightUnit current = load();
    // Writes only when the request differs from the stored unit, so other text writes nothing.
    if (unitget == QLatin1String("g") && current.isPounds())
        Settings().setValue(Keys::Unit, QStringLiteral("g"));
    else if (unitget == QLatin1String("lbs") && !current.isPounds())
        Settings().setValue(Keys::Unit, QStringLiteral("lbs"));
    return load();
}

QString Selection::idList(const QList<int>& ids)
{
    QStringList parts;
    parts.reserve(ids.size());
    for (int id : ids)
        parts << QString::number(id);
    return QLatin1Char('(') + parts.join(QLatin1Char(',')) + QLatin1Char(')');
}

QString Selection::buildWhereString() const
{
    return selectedIds.isEmpty() ? QString() : idList(selectedIds);
}

QList<int> Selection::idsFor(int t, bool honourSingle) const
{
    // With selectedIds {5,7} and singleSeries set, honourSingle true gives {t}, false gives {5,7}.
    if (!selectedIds.isEmpty() && !(honourSingle && singleSeries)) return selectedIds;
    return {t};
}

QString Selection::fragment(int t, bool honourSingle) const
{
    return QStringLiteral("m.testseries_id in %1 and").arg(idList(idsFor(t, honourSingle)));
}

QString Selection::Filterparameter(const QString& where1, GenderFilter gender)
{
    QString w = QStringLiteral("where ") + where1;
    if (const auto g = selectedGender(gender))
        w = QStringLiteral("%1 m.gender1= %2 AND").arg(w).arg(code(*g));
    // "where m.testseries_id in (5) and" loses its last four characters " and".
    w.chop(4);
    return w;
}

QList<int> Selection::effectiveIds() const
{
    if (!selectedIds.isEmpty())
        return selectedIds;
    return {currentId};
}
