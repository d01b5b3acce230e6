#include "core/db/rowscan.h"

#include "core/app/errors.h"

#include <QSqlDriver>
#include <QVariant>
#include <sqlite3.h>

RowScan::RowScan(QSqlDatabase& db, const QString& sql)
{
    const QVariant h = db.driver() ? db.driver()->handle() : QVariant();
    if (!h.isValid() || qstrcmp(h.typeName(), "sqlite3*") != 0)
        throw DbError(QStringLiteral("The database connection is not open"));
    m_db = *static_cast<sqlite3* const*>(h.constData());
    if (!m_db) throw DbError(QStringLiteral("The database connection is not open"));
    const QByteArray text = sql.toUtf8();
    if (sqlite3_prepare_v2(m_db, text.constData(), int(text.size()), &m_stmt, nullptr) != SQLITE_OK) {
        const QString msg = QString::fromUtf8(sqlite3_errmsg(m_db));
        sqlite3_finalize(m_stmt);
        m_stmt = nullptr;
        throw DbError(msg);
    }
}

RowScan::~RowScan()
{
    sqlite3_finalize(m_stmt);
}

bool RowScan::next()
{
    if (!m_stmt) return false;
    const int rc = sqlite3_step(m_stmt);
    if (rc == SQLITE_ROW) return true;
    if (rc == SQLITE_DONE) {
        sqlite3_reset(m_stmt);
        return false;
    }
    const QString msg = QString::fromUtf8(sqlite3_errmsg(m_db));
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
    size = p ? sqlite3_column_bytes(m_stmt, col) : 0;
    return p ? p : "";
}
