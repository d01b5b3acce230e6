#pragma once

#include "core/central/centralerror.h"

#include <QDate>
#include <QList>
#include <QString>
#include <optional>

class PgConnection;

// One row of the server's view floka.house_day: the figures of a house on a day, over every
// series of all sites' PCs that started that day. Figures that the program does not compute
// for the day (a group weighing among them, a single bird) are empty.
struct HouseDay
{
    QString site;
    std::optional<int> house;
    QDate day;
    int series = 0;
    qint64 weighings = 0;
    qint64 birds = 0;
    std::optional<double> mean, minWeight, maxWeight, sd, cvPercent, uniformityPercent;
};

namespace CentralStats {
struct Filter
{
    QString site;             // empty: every site
    std::optional<int> house; // empty: every house
    QDate since, until;       // invalid: open
};
// Reads the view, ordered by site, house and day. Throws CentralError: SchemaNewer for tables of
// a newer program, Settings when the server has none of ours yet.
QList<HouseDay> houseDays(PgConnection& c, const Filter& f, const CentralTranslate& tr);
} // namespace CentralStats
