#include "core/db/schema.h"

#include "core/app/errors.h"
#include "core/db/queryrows.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>
#include <algorithm>

namespace {

const char* const kTables[] = {
    "CREATE TABLE IF NOT EXISTS testseries ("
    " _id INTEGER PRIMARY KEY,"
    " testseries_id INTEGER,"
    " dev_sn TEXT,"
    " houses_id INTEGER,"
    " farms_id INTEGER,"
    " date DATETIME,"
    " utc INTEGER,"
    " timezone INTEGER,"
    " flocks_id INTEGER,"
    " send INTEGER DEFAULT 0,"
    " archiv_zaehler INTEGER,"
    " comment TEXT,"
    " central_server TEXT,"
    " central_digest TEXT)",
    "CREATE TABLE IF NOT EXISTS measurements ("
    " _id INTEGER PRIMARY KEY,"
    " testseries_id INTEGER,"
    " value INTEGER,"
    " mt INTEGER DEFAULT 1,"
    " timestamp DATETIME,"
    " number INTEGER,"
    " gender1 Integer(1) DEFAULT 3,"
    " gender CHAR(1) DEFAULT 'f')",
    "CREATE TABLE IF NOT EXISTS flocks ("
    " _id INTEGER PRIMARY KEY,"
    " number INTEGER,"
    " description TEXT,"
    " hatchdate DATE,"
    " origin TEXT,"
    " race TEXT,"
    " check_in DATE,"
    " check_out DATE)",
    "CREATE TABLE IF NOT EXISTS statistic ("
    " _id INTEGER PRIMARY KEY,"
    " date DATE,"
    " houeses_id INTEGER,"
    " smin INTEGER,"
    " smax INTEGER,"
    " savg REAL,"
    " sdeviation REAL,"
    " scv REAL,"
    " suniformity REAL,"
    " scount INTEGER,"
    " sumUp INTEGER,"
    " flocks_id INTEGER)",
    "CREATE TABLE IF NOT EXISTS houseslist ("
    " _id INTEGER PRIMARY KEY,"
    " number INTEGER,"
    " dev_sn TEXT,"
    " description TEXT)",
    "CREATE TABLE IF NOT EXISTS farms ("
    " number INTEGER,"
    " description TEXT)",
};

struct Index
{
    const char* name;
    const char* table;
    const char* columns;
};
const Index kIndexes[] = {
    {"idx_measurements_series", "measurements", "testseries_id"},
    {"idx_testseries_scale", "testseries", "dev_sn, testseries_id"},
    {"idx_testseries_date", "testseries", "date"},
    {"idx_statistic_house_date", "statistic", "houeses_id, date"},
    {"idx_statistic_flock_date", "statistic", "flocks_id, date"},
};

QString indexSql(const Index& i)
{
    return QStringLiteral("CREATE INDEX IF NOT EXISTS %1 ON %2(%3)")
        .arg(QLatin1String(i.name), QLatin1String(i.table), QLatin1String(i.columns));
}

// Rows written before a day belonged to its flock: each goes to the flock of its house that was
// in on that day, else to the newest one checked in before it, else to the house's first flock,
// so that every row the overview used to show keeps showing with a flock of its house.
const char* const kStatisticFlockFill =
    "UPDATE statistic SET flocks_id = coalesce("
    " (SELECT f._id FROM flocks f WHERE f.number = statistic.houeses_id"
    "  AND date(statistic.date) >= date(f.check_in)"
    "  AND (f.check_out IS NULL OR date(statistic.date) <= date(f.check_out))"
    "  ORDER BY f._id DESC LIMIT 1),"
    " (SELECT f._id FROM flocks f WHERE f.number = statistic.houeses_id"
    "  AND date(f.check_in) <= date(statistic.date) ORDER BY f.check_in DESC, f._id DESC LIMIT 1),"
    " (SELECT f._id FROM flocks f WHERE f.number = statistic.houeses_id ORDER BY f._id LIMIT 1))"
    " WHERE flocks_id IS NULL";

// A change to a series or its weighings, by whatever program writes the file, drops the series'
// mark of the central server and the digest it was pushed with: the next push compares only
// those series with the server and reads no other weighings.
const char* const kCentralTracking[] = {
    "CREATE TRIGGER IF NOT EXISTS central_unmark_insert AFTER INSERT ON measurements BEGIN"
    " UPDATE testseries SET central_server = NULL, central_digest = NULL WHERE _id = NEW.testseries_id"
    " AND (central_server IS NOT NULL OR central_digest IS NOT NULL); END",
    "CREATE TRIGGER IF NOT EXISTS central_unmark_update AFTER UPDATE ON measurements BEGIN"
    " UPDATE testseries SET central_server = NULL, central_digest = NULL"
    " WHERE _id IN (OLD.testseries_id, NEW.testseries_id)"
    " AND (central_server IS NOT NULL OR central_digest IS NOT NULL); END",
    "CREATE TRIGGER IF NOT EXISTS central_unmark_delete AFTER DELETE ON measurements BEGIN"
    " UPDATE testseries SET central_server = NULL, central_digest = NULL WHERE _id = OLD.testseries_id"
    " AND (central_server IS NOT NULL OR central_digest IS NOT NULL); END",
    "CREATE TRIGGER IF NOT EXISTS central_unmark_series AFTER UPDATE OF testseries_id, dev_sn, houses_id,"
    " farms_id, date, utc, timezone, flocks_id, comment ON testseries BEGIN"
    " UPDATE testseries SET central_server = NULL, central_digest = NULL WHERE _id = NEW._id"
    " AND (central_server IS NOT NULL OR central_digest IS NOT NULL); END",
};

// A series deleted here, by whatever program, leaves a note, so that the next push removes it from
// the central server too. A file that never held a series the server has (a new file, an older
// backup) thus never deletes anything there. The file also gets an identity of its own, made once:
// a central site takes the series of one file only, so that a new file pushed under a site name
// already in use cannot overwrite that site's series, whose ids it shares.
const char* const kDeletionNotes[] = {
    "CREATE TABLE IF NOT EXISTS central_deleted (local_id INTEGER PRIMARY KEY)",
    "CREATE TRIGGER IF NOT EXISTS central_note_deleted AFTER DELETE ON testseries BEGIN"
    " INSERT OR IGNORE INTO central_deleted (local_id) VALUES (OLD._id); END",
    "CREATE TABLE IF NOT EXISTS central_file (file_id TEXT NOT NULL)",
    "INSERT INTO central_file (file_id) SELECT lower(hex(randomblob(16)))"
    " WHERE NOT EXISTS (SELECT 1 FROM central_file)",
};

} // namespace

void Schema::exec(QSqlDatabase& db, const QString& sql)
{
    QSqlQuery q(db);
    if (!q.exec(sql))
        throw DbError(q.lastError().text());
}

bool Schema::isEmpty(QSqlDatabase& db)
{
    QSqlQuery q(db);
    if (!q.exec(QStringLiteral("SELECT count(*) FROM sqlite_master WHERE type='table'")) || !q.next())
        throw DbError(q.lastError().text());
    return q.value(0).toInt() == 0;
}

void Schema::create(QSqlDatabase& db)
{
    if (!db.transaction())
        throw DbError(db.lastError().text());
    try {
        for (const char* sql : kTables)
            exec(db, QString::fromLatin1(sql));
        for (const Index& i : kIndexes)
            exec(db, indexSql(i));
        for (const char* sql : kCentralTracking)
            exec(db, QString::fromLatin1(sql));
        for (const char* sql : kDeletionNotes)
            exec(db, QString::fromLatin1(sql));
        setStoredVersion(db, CurrentVersion);
    } catch (...) {
        db.rollback();
        throw;
    }
    if (!db.commit())
        throw DbError(db.lastError().text());
}

int Schema::storedVersion(QSqlDatabase& db)
{
    QSqlQuery q(db);
    if (!q.exec(QStringLiteral("Pragma user_version")))
        throw DbError(q.lastError().text());
    return QueryRows::next(q) ? q.value(QStringLiteral("user_version")).toInt() : 0;
}

void Schema::setStoredVersion(QSqlDatabase& db, int version)
{
    exec(db, QStringLiteral("PRAGMA user_version = %1").arg(version));
}

bool Schema::columnExists(QSqlDatabase& db, const QString& table, const QString& column)
{
    // Only called with the program's own table and column names. The statement fails when the
    // column is missing and reads no row when it is there (a scan of the weighings took seconds).
    QSqlQuery q(db);
    return q.exec(QStringLiteral("SELECT %1 FROM %2 LIMIT 0").arg(column, table));
}

void Schema::copyGenderCodes(QSqlDatabase& db)
{
    exec(db, QStringLiteral("UPDATE measurements SET gender1 =1  where gender='f' "));
    exec(db, QStringLiteral("UPDATE measurements SET gender1 =2  where gender='m' "));
    exec(db, QStringLiteral("UPDATE measurements SET gender1 =3  where gender='x' "));
}

bool Schema::tableExists(QSqlDatabase& db, const QString& table)
{
    QSqlQuery q(db);
    q.prepare(QStringLiteral("SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = :t"));
    q.bindValue(QStringLiteral(":t"), table);
    if (!q.exec()) throw DbError(q.lastError().text());
    return QueryRows::next(q);
}

void Schema::addCentralServer(QSqlDatabase& db)
{
    // A file without test series has nothing to mark; its table gets the column when created.
    const QString t = QStringLiteral("testseries");
    if (tableExists(db, t) && !columnExists(db, t, QStringLiteral("central_server")))
        exec(db, QStringLiteral("ALTER TABLE \"testseries\" ADD COLUMN \"central_server\" TEXT"));
}

void Schema::addCentralTracking(QSqlDatabase& db)
{
    const QString t = QStringLiteral("testseries");
    if (!tableExists(db, t)) return;
    if (!columnExists(db, t, QStringLiteral("central_digest")))
        exec(db, QStringLiteral("ALTER TABLE \"testseries\" ADD COLUMN \"central_digest\" TEXT"));
    if (!tableExists(db, QStringLiteral("measurements"))) return;
    for (const char* sql : kCentralTracking)
        exec(db, QString::fromLatin1(sql));
}

void Schema::addStatisticFlock(QSqlDatabase& db)
{
    const QString t = QStringLiteral("statistic");
    if (!tableExists(db, t)) return;
    if (!columnExists(db, t, QStringLiteral("flocks_id")))
        exec(db, QStringLiteral("ALTER TABLE \"statistic\" ADD COLUMN \"flocks_id\" INTEGER"));
    if (tableExists(db, QStringLiteral("flocks"))) exec(db, QString::fromLatin1(kStatisticFlockFill));
    exec(db,
         QStringLiteral("CREATE INDEX IF NOT EXISTS idx_statistic_flock_date ON statistic(flocks_id, date)"));
}

void Schema::addDeletionNotes(QSqlDatabase& db)
{
    if (!tableExists(db, QStringLiteral("testseries"))) return;
    for (const char* sql : kDeletionNotes)
        exec(db, QString::fromLatin1(sql));
}

void Schema::addWeighingColumn(QSqlDatabase& db, const QString& column, const QString& type)
{
    // No measurements table is no file of this program: the statement fails and says so.
    if (!columnExists(db, QStringLiteral("measurements"), column))
        exec(db, QStringLiteral("ALTER TABLE \"measurements\" ADD COLUMN \"%1\" %2").arg(column, type));
}

void Schema::addGenderCodes(QSqlDatabase& db)
{
    // Only when the column is new: codes set since then are the user's.
    if (columnExists(db, QStringLiteral("measurements"), QStringLiteral("gender1"))) return;
    addWeighingColumn(db, QStringLiteral("gender1"), QStringLiteral("Integer(1) DEFAULT 3"));
    copyGenderCodes(db);
}

void Schema::addIndexes(QSqlDatabase& db)
{
    // Files older than the indexes lack them; a table or column that is not there has nothing
    // to index.
    for (const Index& i : kIndexes) {
        const QString table = QString::fromLatin1(i.table);
        const QStringList columns = QString::fromLatin1(i.columns).split(QStringLiteral(", "));
        if (std::all_of(columns.begin(), columns.end(),
                        [&](const QString& c) { return columnExists(db, table, c); }))
            exec(db, indexSql(i));
    }
}

void Schema::upgrade(QSqlDatabase& db)
{
    const int from = storedVersion(db);
    // A file of a newer program is never set back to an older version.
    if (from >= CurrentVersion) return;
    if (!db.transaction())
        throw DbError(db.lastError().text());
    try {
        // Each step checks what it adds: files that an older program repaired out of turn have
        // some of a later version's columns while claiming an earlier one.
        for (int v = from; v < CurrentVersion; ++v) {
            switch (v) {
            case 1:
                addWeighingColumn(db, QStringLiteral("mt"), QStringLiteral("INTEGER DEFAULT 1"));
                break;
            case 2:
                addWeighingColumn(db, QStringLiteral("gender"), QStringLiteral("CHAR(1) DEFAULT 'f'"));
                break;
            case 3:
                addGenderCodes(db);
                break;
            case 4:
                addCentralServer(db);
                break;
            case 5:
                addCentralTracking(db);
                break;
            case 6:
                addStatisticFlock(db);
                break;
            case 7:
                addDeletionNotes(db);
                break;
            default:
                break; // 0: the first files carried no version and had the tables of 1
            }
            setStoredVersion(db, v + 1);
        }
        addIndexes(db);
    } catch (...) {
        db.rollback();
        throw;
    }
    if (!db.commit())
        throw DbError(db.lastError().text());
}
