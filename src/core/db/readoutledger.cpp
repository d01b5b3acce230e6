/*
 * Keeps, per scale serial, a side table of series a readout set out to store, and answers what the
 * testseries table already holds. Only setPending creates that table, and only when it has series
 * to note. clearPending, oldestPendingStart and pending first look for it in sqlite_master and
 * treat a missing table as nothing pending, so reading never creates it. The reads remove no
 * entry: they skip any whose number and serial are now in testseries, and only clearPending
 * deletes one.
 */
#include "core/db/readoutledger.h"

#include "core/app/errors.h"
#include "core/db/appcontext.h"
#include "core/db/queryrows.h"
#include "core/db/sqllines.h"

#include <QSqlError>
#include <QSqlQuery>

namespace {

// Not part of the versioned schema: an older program that opens the file ignores it, and a
// file that never missed a series never gets it.
const char* const kCreate = "CREATE TABLE IF NOT EXISTS readout_pending ("
                            " dev_sn TEXT NOT NULL,"
                            " testseries_id INTEGER NOT NULL,"
                            " utc INTEGER,"
                            " PRIMARY KEY (dev_sn, testseries_id))";

} // namespace

bool ReadoutLedger::tableExists()
{
    QSqlQuery q(m_dm.connection());
    // A row from sqlite_master means the table is there; no row means it was never created.
    q.prepare(
        QStringLiteral("SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = 'readout_pending'"));
    execOrThrow(q);
    return QueryRows::next(q);
}

void ReadoutLedger::createTable()
{
    QSqlQuery q(m_dm.connection());
    // IF NOT EXISTS makes every later call from setPending a no-op once the table is there.
    if (!q.exec(QString::fromLatin1(kCreate))) throw DbError(q.lastError().text());
}

QList<qint64> ReadoutLedger::storedStarts(qint64 id, const QString& sn)
{
    QSqlQuery q(m_dm.connection());
    q.prepare(QStringLiteral("SELECT utc FROM testseries WHERE testseries_id = :id AND dev_sn = :sn"));
    q.bindValue(QStringLiteral(":id"), id);
    q.bindValue(QStringLiteral(":sn"), sn);
    execOrThrow(q);
    QList<qint64> starts;
    // A series stored without a start reads as 0, and a reused number gives one entry per stored
    // row.
    while (QueryRows::next(q))
        starts << (q.value(0).isNull() ? 0 : q.value(0).toLongLong());
    return starts;
}

std::optional<qint64> ReadoutLedger::highestStored(const QString& sn)
{
    QSqlQuery q(m_dm.connection());
    q.prepare(QStringLiteral("SELECT max(testseries_id) FROM testseries WHERE dev_sn = :sn"));
    q.bindValue(QStringLiteral(":sn"), sn);
    execOrThrow(q);
    // max() over no rows still yields one row holding NULL, so a scale without series gives
    // nullopt rather than 0.
    if (!QueryRows::next(q) || q.value(0).isNull()) return std::nullopt;
    return q.value(0).toLongLong();
}

void ReadoutLedger::setPending(const QString& sn, const QList<std::pair<qint64, qint64>>& series)
{
    // Returning before createTable keeps a file that never missed a series free of the table.
    if (series.isEmpty()) return;
    createTable();
    QSqlQuery q(m_dm.connection());
    // With the key (dev_sn, testseries_id), a series noted again replaces its earlier start
    // instead of failing or adding a row.
    q.prepare(QStringLiteral(
        "INSERT OR REPLACE INTO readout_pending (dev_sn, testseries_id, utc) VALUES (:sn, :id, :utc)"));
    // One prepared statement is rebound and run per series, in list order.
    for (const auto& [id, utc] : series) {
        q.bindValue(QStringLiteral(":sn"), sn);
        q.bindValue(QStringLiteral(":id"), id);
        q.bindValue(QStringLiteral(":utc"), utc);
        execOrThrow(q);
    }
}

void ReadoutLedger::clearPending(const QString& sn, qint64 id)
{
    // Without the table nothing was ever pending, and returning here avoids creating it.
    if (!tableExists()) return;
    QSqlQuery q(m_dm.connection());
    q.prepare(QStringLiteral("DELETE FROM readout_pending WHERE dev_sn = :sn AND testseries_id = :id"));
    q.bindValue(QStringLiteral(":sn"), sn);
    q.bindValue(QStringLiteral(":id"), id);
    execOrThrow(q);
}

std::optional<qint64> ReadoutLedger::oldestPendingStart(const QString& sn)
{
    if (!tableExists()) return std::nullopt;
    QSqlQuery q(m_dm.connection());
    // A series stored since by other means (a full rescan) is no longer missing.
    q.prepare(SqlText::lines({"SELECT min(p.utc) FROM readout_pending p WHERE p.dev_sn = :sn",
                              "AND NOT EXISTS (SELECT 1 FROM testseries t",
                              " WHERE t.dev_sn = p.dev_sn AND t.testseries_id = p.testseries_id)"}));
    q.bindValue(QStringLiteral(":sn"), sn);
    execOrThrow(q);
    // min() over no remaining rows gives NULL, read as nothing pending.
    if (!QueryRows::next(q) || q.value(0).isNull()) return std::nullopt;
    return q.value(0).toLongLong();
}

QList<std::pair<qint64, qint64>> ReadoutLedger::pending(const QString& sn)
{
    QList<std::pair<qint64, qint64>> ids;
    if (!tableExists()) return ids;
    QSqlQuery q(m_dm.connection());
    q.prepare(SqlText::lines({"SELECT p.testseries_id, p.utc FROM readout_pending p WHERE p.dev_sn = :sn",
                              "AND NOT EXISTS (SELECT 1 FROM testseries t",
                              " WHERE t.dev_sn = p.dev_sn AND t.testseries_id = p.testseries_id)",
                              "ORDER BY p.testseries_id"}));
    q.bindValue(QStringLiteral(":sn"), sn);
    execOrThrow(q);
    while (QueryRows::next(q))
        ids << std::make_pair(q.value(0).toLongLong(), q.value(1).toLongLong());
    return ids;
}
