/*
 * Runs raw SQLite statements on the Qt connection's own handle. prepare takes the sqlite3* out of
 * the driver and compiles the text, and RowScan and RowWrite each own the statement and finalize
 * it in their destructors. Each resets the statement once a run ends or fails, so no statement
 * stays active between uses.
 */
#include "core/db/rowscan.h"

#include "core/app/errors.h"
#include "core/db/intactstamp.h"

#include <QSqlDriver>
#include <QVariant>
#include <sqlite3.h>

namespace {

// The connection's SQLite handle and `sql` prepared on it. Throws DbError.
sqlite3_stmt* prepare(QSqlDatabase& db, const QString& sql, sqlite3*& handle)
{
    const QVariant h = db.driver() ? db.driver()->handle() : QVariant();
    // The driver hands out its handle as a QVariant, and only one of type sqlite3* is cast.
    if (!h.isValid() || qstrcmp(h.typeName(), "sqlite3*") != 0)
        throw DbError(QStringLiteral("The database connection is not open"));
    handle = *static_cast<sqlite3* const*>(h.constData());
    if (!handle) throw DbError(QStringLiteral("The database connection is not open"));
    const QByteArray text = sql.toUtf8();
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(handle, text.constData(), int(text.size()), &stmt, nullptr) != SQLITE_OK) {
        const QString msg = QString::fromUtf8(sqlite3_errmsg(handle));
        sqlite3_finalize(stmt);
        throw DbError(msg);
    }
    return stmt;
}

} // namespace

// m_db is declared before m_stmt, so its nullptr default is set first and the handle that prepare
// writes into it stays.
RowScan::RowScan(QSqlDatabase& db, const QString& sql) : m_stmt(prepare(db, sql, m_db)) {}

RowScan::~RowScan()
{
    sqlite3_finalize(m_stmt);
}

void RowScan::bind(int pos, std::int64_t value)
{
    // SQLite binds only on a reset statement, so the scan starts over; the +1 turns the 0-based
    // position into SQLite's 1-based index.
    sqlite3_reset(m_stmt);
    sqlite3_bind_int64(m_stmt, pos + 1, value);
}

bool RowScan::next()
{
    if (!m_stmt) return false;
    const int rc = sqlite3_step(m_stmt);
    if (rc == SQLITE_ROW) return true;
    if (rc == SQLITE_DONE) {
        // The reset lets the finished statement release its read of the database.
        sqlite3_reset(m_stmt);
        return false;
    }
    // The message is read before the reset below.
    const QString msg = QString::fromUtf8(sqlite3_errmsg(m_db));
    IntactStamp::noteResult(m_db, rc);
    sqlite3_reset(m_stmt);
    throw DbError(msg);
}

RowScan::Type RowScan::type(int col) const
{
    switch (sqlite3_column_type(m_stmt, col)) {
    case SQLITE_INTEGER:
        return Type::Integer;
    case SQLITE_FLOAT:
        return Type::Real;
    case SQLITE_TEXT:
        return Type::Text;
    case SQLITE_BLOB:
        return Type::Blob;
    default:
        return Type::Null;
    }
}

std::int64_t RowScan::integer(int col) const
{
    return sqlite3_column_int64(m_stmt, col);
}

double RowScan::real(int col) const
{
    return sqlite3_column_double(m_stmt, col);
}

const char* RowScan::text(int col, int& size) const
{
    const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(m_stmt, col));
    // A NULL cell gives no pointer and is returned as an empty string of size 0.
    size = p ? sqlite3_column_bytes(m_stmt, col) : 0;
    return p ? p : "";
}

RowWrite::RowWrite(QSqlDatabase& db, const QString& sql) : m_stmt(prepare(db, sql, m_db)) {}

RowWrite::~RowWrite()
{
    sqlite3_finalize(m_stmt);
}

void RowWrite::bind(int pos, std::int64_t value)
{
    sqlite3_bind_int64(m_stmt, pos + 1, value);
}

void RowWrite::bind(int pos, const QString& text)
{
    if (text.isNull())
        sqlite3_bind_null(m_stmt, pos + 1);
    else
        sqlite3_bind_text16(m_stmt, pos + 1, text.utf16(), int(text.size() * 2), SQLITE_TRANSIENT);
}

bool RowWrite::exec()
{
    int rc = sqlite3_step(m_stmt);
    while (rc == SQLITE_ROW)
        rc = sqlite3_step(m_stmt);
    const bool ok = rc == SQLITE_DONE;
    m_error = ok ? QString() : QString::fromUtf8(sqlite3_errmsg(m_db));
    sqlite3_reset(m_stmt);
    // Cleared bindings make any parameter not bound again before the next exec NULL instead of the
    // previous row's value.
    sqlite3_clear_bindings(m_stmt);
    return ok;
}
