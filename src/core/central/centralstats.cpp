/*
 * Reads the central server's figures per site, house and day for a filter. The schema version is
 * checked first: with no tables a Settings error names the init command, and a newer schema gives
 * the SchemaNewer error. Then the floka.house_day view is queried with four optional filters and
 * ordered by site, house and day. Each row becomes a HouseDay, with NULL figures kept as empty
 * optionals.
 */
#include "core/central/centralstats.h"

#include "core/central/centralschema.h"
#include "core/central/pgconnection.h"

QList<HouseDay> CentralStats::houseDays(PgConnection& c, const Filter& f, const CentralTranslate& translate)
{
    const auto tr = [&translate](const QString& s) { return translate ? translate(s) : s; };
    const int version = CentralSchema::version(c);
    if (version == 0)
        throw CentralError(CentralError::Kind::Settings,
                           tr(QStringLiteral("Auf dem Server %1 gibt es noch keine Tabellen dieses Programms "
                                             "(\"floka-cli central init\" legt sie an)."))
                               .arg(c.target()));
    if (version > CentralSchema::CurrentVersion) throw CentralSchema::newerSchema(c, version, translate);
    // An unset filter passes a null QByteArray, and each "$n IS NULL OR" condition lets every row
    // through for it.
    auto opt = [](bool has, const QByteArray& v) { return has ? v : QByteArray(); };
    const PgResult r = c.exec(
        "SELECT site, house, day, series, weighings, birds, mean, min_weight, max_weight, sd, cv_percent,"
        " uniformity_percent FROM floka.house_day"
        " WHERE ($1::text IS NULL OR site = $1) AND ($2::integer IS NULL OR house = $2)"
        " AND ($3::date IS NULL OR day >= $3) AND ($4::date IS NULL OR day <= $4)"
        " ORDER BY site, house, day",
        {opt(!f.site.isEmpty(), f.site.toUtf8()),
         opt(f.house.has_value(), QByteArray::number(f.house.value_or(0))),
         opt(f.since.isValid(), f.since.toString(Qt::ISODate).toLatin1()),
         opt(f.until.isValid(), f.until.toString(Qt::ISODate).toLatin1())});
    QList<HouseDay> out;
    // The view leaves sd, cv_percent and uniformity NULL for group weighings or too few birds, so
    // these stay unset rather than zero.
    auto real = [&r](int row, int col) -> std::optional<double> {
        if (r.isNull(row, col)) return std::nullopt;
        return r.real(row, col);
    };
    for (int i = 0; i < r.rows(); ++i) {
        HouseDay d;
        d.site = r.text(i, 0);
        // A series may have no house, so a NULL house stays unset.
        if (!r.isNull(i, 1)) d.house = int(r.integer(i, 1));
        d.day = QDate::fromString(r.text(i, 2), Qt::ISODate);
        d.series = int(r.integer(i, 3));
        d.weighings = r.integer(i, 4);
        d.birds = r.integer(i, 5);
        d.mean = real(i, 6);
        d.minWeight = real(i, 7);
        d.maxWeight = real(i, 8);
        d.sd = real(i, 9);
        d.cvPercent = real(i, 10);
        d.uniformityPercent = real(i, 11);
        out << d;
    }
    return out;
}
