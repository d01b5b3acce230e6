#pragma once

#include <QSqlDatabase>
#include <QString>
#include <cstdint>

struct sqlite3;
struct sqlite3_stmt;

// A read-only statement stepped on the connection's own SQLite handle: the values are read in
// place, without a variant per cell, for passes over a million rows. The statement is
// finalized before the object goes, so no read transaction outlives the pass.
class RowScan
{
public:
    // Prepares `sql` on the connection. Throws DbError.
    RowScan(QSqlDatabase& db, const QString& sql);
    ~RowScan();
    RowScan(const RowScan&) = delete;
    RowScan& operator=(const RowScan&) = delete;

    // Binds a parameter (from 0) for the next run; the statement starts again from its first row.
    void bind(int pos, std::int64_t value);
    // The next row; false at the end. Throws DbError.
    bool next();

    enum class Type { Integer, Real, Text, Blob, Null };
    Type type(int col) const;
    std::int64_t integer(int col) const;
    double real(int col) const;
    // The text of a column as stored (UTF-8), valid until the next step.
    const char* text(int col, int& size) const;

private:
    sqlite3* m_db = nullptr;
    sqlite3_stmt* m_stmt = nullptr;
};

// A statement that writes a row per exec(), prepared once and run again with new values on the
// connection's own SQLite handle, without a variant per value: a readout stores thousands of
// rows per series. It takes part in the connection's transaction; exec() resets it, so it keeps
// nothing open between rows. Positions count from 0.
class RowWrite
{
public:
    // Prepares `sql` on the connection. Throws DbError.
    RowWrite(QSqlDatabase& db, const QString& sql);
    ~RowWrite();
    RowWrite(const RowWrite&) = delete;
    RowWrite& operator=(const RowWrite&) = delete;

    void bind(int pos, std::int64_t value);
    // A null text binds NULL.
    void bind(int pos, const QString& text);
    // Runs the statement with the values bound; false with error() set when SQLite refused it.
    bool exec();
    QString error() const { return m_error; }

private:
    sqlite3* m_db = nullptr;
    sqlite3_stmt* m_stmt = nullptr;
    QString m_error;
};
