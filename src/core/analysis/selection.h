#pragma once

#include <QList>
#include "core/db/gender.h"
#include <QString>

// The display unit of weights: its name as configured ("g", "lbs", or anything else) and the
// factor every gram value is multiplied with before it is shown.
struct WeightUnit
{
    static constexpr double PoundsPerGram = 0.00220462;

    QString name = QStringLiteral("g");
    double factor = 1.0;

    bool operator==(const WeightUnit& o) const { return name == o.name && factor == o.factor; }

    bool isPounds() const { return name == QLatin1String("lbs"); }
    // Grams, also under the Cyrillic name a translated table may hold.
    bool isGrams() const { return name == QLatin1String("g") || name == QStringLiteral("\u0433"); }

    // "lbs" -> pounds, "g" and anything else -> factor 1 with the name kept.
    static WeightUnit fromName(const QString& name);
    // einheitladen: the unit of settings.ini ([General] unit).
    static WeightUnit load();
    // einheitspeichern: writes "g" or "lbs" to settings.ini when it differs from the current
    // unit; any other text changes nothing. Returns the unit now configured.
    static WeightUnit save(const QString& unitget);
};

// What the main window has selected, as a value read from its list when an action runs: the
// selected rows (in the order of the list), the row under the cursor, the gender filter and the
// display unit. From it the WHERE clause of every analysis query is built. Ids reach the SQL text
// only as integers.
struct Selection
{
    QList<int> selectedIds;   // selected rows' _id, in list order (may be empty)
    int currentId = 0;        // _id of the current row, used when nothing is selected
    GenderFilter gender = GenderFilter::All;
    WeightUnit unit;
    bool singleSeries = false; // restrict readValues/readSpread/readUniformity to the series they are given

    bool operator==(const Selection& o) const
    {
        return selectedIds == o.selectedIds && currentId == o.currentId && gender == o.gender &&
               unit == o.unit && singleSeries == o.singleSeries;
    }

    // The selected _ids as "(5,7)"; empty when no row is selected.
    QString buildWhereString() const;
    // The series the restriction fragment for t names: the selection, or t alone when nothing is
    // selected or honourSingle and the single-series flag is set.
    QList<int> idsFor(int t, bool honourSingle) const;
    // The restriction fragment for series t: "m.testseries_id in (5,7) and", or with t alone
    // when nothing is selected or honourSingle and the single-series flag is set.
    QString fragment(int t, bool honourSingle) const;
    // The complete WHERE clause of the statistics queries for series t.
    QString whereFor(int t) const { return Filterparameter(fragment(t, true), gender); }
    // The WHERE clause of the weighing list, the histogram and lookUpSeries (the single-series
    // flag does not apply there).
    QString whereClause() const { return Filterparameter(fragment(currentId, false), gender); }

    // The selected series, or the current one when none is selected (what a deletion or a
    // report loops over).
    QList<int> effectiveIds() const;
    int selectedCount() const { return int(selectedIds.size()); }

    // Prefixes "where ", adds the gender condition unless all weighings are asked for, and cuts
    // the trailing conjunction (the last four characters).
    static QString Filterparameter(const QString& where1, GenderFilter gender);
    // "(id,id,...)" from integers.
    static QString idList(const QList<int>& ids);
};
