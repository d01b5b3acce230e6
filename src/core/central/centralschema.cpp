#include "core/central/centralschema.h"

#include "core/central/pgconnection.h"

#include <QUuid>

namespace {

// Version 1. Weights are grams of all birds of a weighing (value) and the birds in it (mt), as
// the local file keeps them; times are the scale's local time, without a zone.
const char* const kVersion1[] = {
    "CREATE SCHEMA IF NOT EXISTS floka",
    "CREATE TABLE floka.schema_version ("
    " version integer PRIMARY KEY,"
    " applied_at timestamptz NOT NULL DEFAULT now(),"
    " program text NOT NULL)",
    // One row: the id that tells this server from another one at the same address (a PC that
    // is pointed at a new server sends everything again).
    "CREATE TABLE floka.installation ("
    " server_id uuid PRIMARY KEY,"
    " created_at timestamptz NOT NULL DEFAULT now())",
    "CREATE TABLE floka.sites ("
    " id serial PRIMARY KEY,"
    " name text NOT NULL UNIQUE,"
    " first_push timestamptz NOT NULL DEFAULT now(),"
    " last_push timestamptz)",
    "CREATE TABLE floka.series ("
    " id bigserial PRIMARY KEY,"
    " site_id integer NOT NULL REFERENCES floka.sites(id),"
    " local_id integer NOT NULL,"
    " dev_sn text NOT NULL,"
    " series_no bigint NOT NULL,"
    " started_at timestamp,"
    " utc bigint,"
    " timezone integer,"
    " house integer,"
    " farm integer,"
    " flock_local_id integer,"
    " comment text,"
    " weighings integer NOT NULL,"
    " birds bigint NOT NULL,"
    " pushed_at timestamptz NOT NULL DEFAULT now(),"
    " program text NOT NULL)",
    // The identity of a series across all sites: the same series pushed twice, or by two pushes
    // at once, is stored once.
    "CREATE UNIQUE INDEX series_identity ON floka.series"
    " (site_id, dev_sn, series_no, (coalesce(started_at, '-infinity'::timestamp)))",
    "CREATE INDEX series_house_day ON floka.series (site_id, house, (started_at::date))",
    "CREATE TABLE floka.weighings ("
    " series_id bigint NOT NULL REFERENCES floka.series(id) ON DELETE CASCADE,"
    " local_id integer NOT NULL,"
    " number integer,"
    " value double precision,"
    " mt integer,"
    " gender smallint,"
    " taken_at timestamp,"
    " PRIMARY KEY (series_id, local_id))",
    "CREATE TABLE floka.flocks ("
    " site_id integer NOT NULL REFERENCES floka.sites(id),"
    " local_id integer NOT NULL,"
    " house integer,"
    " name text,"
    " hatch_date date,"
    " origin text,"
    " breed text,"
    " check_in date,"
    " check_out date,"
    " PRIMARY KEY (site_id, local_id))",
    // The daily figures as each PC stored them when a flock was checked in (rounded to two
    // decimals, CV and uniformity in percent, zeros where a figure was not computed).
    "CREATE TABLE floka.daily_statistics ("
    " site_id integer NOT NULL REFERENCES floka.sites(id),"
    " local_id integer NOT NULL,"
    " day date,"
    " house integer,"
    " birds integer,"
    " min_weight integer,"
    " max_weight integer,"
    " mean double precision,"
    " sd double precision,"
    " cv_percent double precision,"
    " uniformity_percent double precision,"
    " several_series boolean,"
    " PRIMARY KEY (site_id, local_id))",
    // Per site, house and day (the day a series started), over every weighing of the day's
    // series, all genders, in grams -- the figures the program shows for the same series:
    //  mean: sum of the weights / sum of the birds; min, max: weight per bird;
    //  sd: sample standard deviation of the weighings; cv_percent: 100 sd / mean;
    //  uniformity_percent: weighings within +-10 % of the mean, limits included.
    // sd and cv_percent need two birds and no group weighing, uniformity no group weighing;
    // otherwise they are NULL, as the program shows "-".
    "CREATE VIEW floka.house_day AS"
    " SELECT st.name AS site, a.site_id, a.house, a.day, a.series, a.weighings, a.birds,"
    "  CASE WHEN a.birds <> 0 THEN a.total / a.birds END AS mean,"
    "  a.min_weight, a.max_weight,"
    "  CASE WHEN NOT a.grouped AND a.birds > 1 THEN a.sd END AS sd,"
    "  CASE WHEN NOT a.grouped AND a.birds > 1 THEN"
    "   CASE WHEN a.total = 0 THEN 0 ELSE 100 * a.sd / (a.total / a.birds) END END AS cv_percent,"
    "  CASE WHEN NOT a.grouped AND a.birds > 0 THEN (100.0 * a.within / a.weighings)::double precision END"
    "   AS uniformity_percent"
    " FROM (SELECT x.site_id, x.house, x.day, count(DISTINCT x.series_id) AS series, count(*) AS weighings,"
    "   sum(x.mt) AS birds, max(x.day_total) AS total, bool_or(x.mt > 1) AS grouped,"
    "   min(x.per_bird) AS min_weight, max(x.per_bird) AS max_weight, stddev_samp(x.value) AS sd,"
    "   count(*) FILTER (WHERE 10 * x.n * x.value BETWEEN 9 * x.day_total AND 11 * x.day_total) AS within"
    "  FROM (SELECT s.site_id, s.house, s.started_at::date AS day, s.id AS series_id,"
    "    coalesce(w.value, 0) AS value, coalesce(w.mt, 0) AS mt,"
    "    CASE WHEN coalesce(w.mt, 0) <> 0 THEN coalesce(w.value, 0) / w.mt ELSE coalesce(w.value, 0) END"
    "     AS per_bird,"
    "    sum(coalesce(w.value, 0)) OVER d AS day_total, count(*) OVER d AS n"
    "   FROM floka.series s JOIN floka.weighings w ON w.series_id = s.id"
    "   WINDOW d AS (PARTITION BY s.site_id, s.house, s.started_at::date)) x"
    "  GROUP BY x.site_id, x.house, x.day) a"
    " JOIN floka.sites st ON st.id = a.site_id",
    // One row per series with its place and size.
    "CREATE VIEW floka.series_overview AS"
    " SELECT st.name AS site, s.id, s.local_id, s.dev_sn, s.series_no, s.started_at, s.house, s.farm,"
    "  s.weighings, s.birds, s.pushed_at"
    " FROM floka.series s JOIN floka.sites st ON st.id = s.site_id",
    // Every weighing with its place, as a starting point for one's own evaluations.
    "CREATE VIEW floka.weighing_detail AS"
    " SELECT st.name AS site, s.house, s.farm, s.dev_sn, s.series_no, s.started_at::date AS day, w.taken_at,"
    "  w.number, w.value, w.mt,"
    "  CASE WHEN coalesce(w.mt, 0) <> 0 THEN w.value / w.mt ELSE w.value END AS weight_per_bird, w.gender"
    " FROM floka.weighings w JOIN floka.series s ON s.id = w.series_id JOIN floka.sites st ON st.id = "
    "s.site_id",
};

// Version 2. Each series carries the digests the PC computed over what it sent: of its weighings,
// and of those with its header. A push compares them with the PC's file, so that any later
// change there (a gender corrected, weighings deleted, by whatever program) replaces the
// server's series; series of version 1 have none and are replaced once. A site carries the
// digest of its flocks and daily statistics, which are then sent only when they changed.
const char* const kVersion2[] = {
    "ALTER TABLE floka.series ADD COLUMN weighings_digest text",
    "ALTER TABLE floka.series ADD COLUMN content_digest text",
    "ALTER TABLE floka.sites ADD COLUMN flocks_digest text",
};

// Version 3. A series is known by its site and its id in the PC's file, so that a start time or a
// serial number corrected there changes the server's series instead of adding a second one; the
// scale's serial number, its series number and the start are data. Where a server holds such
// second copies from before, the one stored last stays (the next push makes it equal to the
// file), and the others go with their weighings. A house keeps the days of every flock it had:
// each daily row names its flock (the PC's flock id, as floka.flocks.local_id and
// floka.series.flock_local_id do).
const char* const kVersion3[] = {
    "DELETE FROM floka.series s USING floka.series t"
    " WHERE t.site_id = s.site_id AND t.local_id = s.local_id AND t.id > s.id",
    "DROP INDEX floka.series_identity",
    "CREATE UNIQUE INDEX series_local ON floka.series (site_id, local_id)",
    "CREATE INDEX series_scale ON floka.series (site_id, dev_sn, series_no)",
    "ALTER TABLE floka.daily_statistics ADD COLUMN flock_local_id integer",
    "CREATE INDEX daily_statistics_flock ON floka.daily_statistics (site_id, flock_local_id, day)",
    // The data file whose series the site holds; a site of version 2 takes the next file that pushes.
    "ALTER TABLE floka.sites ADD COLUMN file_id text",
};

QString programText()
{
    return QStringLiteral("floka " FLOKA_VERSION_TEXT);
}

} // namespace

QStringList CentralSchema::script(int version)
{
    QStringList out;
    if (version == 1)
        for (const char* s : kVersion1)
            out << QString::fromLatin1(s);
    if (version == 2)
        for (const char* s : kVersion2)
            out << QString::fromLatin1(s);
    if (version == 3)
        for (const char* s : kVersion3)
            out << QString::fromLatin1(s);
    return out;
}

int CentralSchema::version(PgConnection& c)
{
    const PgResult exists = c.exec("SELECT to_regclass('floka.schema_version') IS NOT NULL");
    if (exists.text(0, 0) != QLatin1String("t")) return 0;
    const PgResult v = c.exec("SELECT coalesce(max(version), 0) FROM floka.schema_version");
    return int(v.integer(0, 0));
}

CentralError CentralSchema::newerSchema(const PgConnection& c, int version, const CentralTranslate& translate)
{
    const QString text = QStringLiteral("Die Tabellen auf dem Server %1 haben die Version %2, dieses Programm "
                                        "kennt nur Version %3. Bitte installieren Sie die neuere "
                                        "Programmversion; es wird nichts gesendet.");
    return CentralError(CentralError::Kind::SchemaNewer, (translate ? translate(text) : text)
                                                             .arg(c.target())
                                                             .arg(version)
                                                             .arg(CurrentVersion));
}

CentralSchema::Ensured CentralSchema::ensure(PgConnection& c, const CentralTranslate& translate)
{
    Ensured e;
    c.begin();
    try {
        // Two PCs that start on an empty server at the same time: one creates, the other
        // waits here and then finds the tables.
        c.exec("SELECT pg_advisory_xact_lock($1)", {QByteArray::number(SchemaLockKey)});
        e.before = version(c);
        if (e.before > CurrentVersion) throw newerSchema(c, e.before, translate);
        for (int v = e.before + 1; v <= CurrentVersion; ++v) {
            for (const QString& sql : script(v))
                c.exec(sql.toUtf8().constData());
            c.exec("INSERT INTO floka.schema_version (version, program) VALUES ($1, $2)",
                   {QByteArray::number(v), programText().toUtf8()});
        }
        e.after = std::max(e.before, CurrentVersion);
        PgResult id = c.exec("SELECT server_id::text FROM floka.installation LIMIT 1");
        if (id.rows() == 0) {
            const QByteArray fresh = QUuid::createUuid().toByteArray(QUuid::WithoutBraces);
            c.exec("INSERT INTO floka.installation (server_id) VALUES ($1::uuid)", {fresh});
            e.serverId = QString::fromLatin1(fresh);
        } else {
            e.serverId = id.text(0, 0);
        }
        c.commit();
    } catch (...) {
        c.rollbackQuietly();
        throw;
    }
    return e;
}
