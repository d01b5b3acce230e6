#pragma once

#include "core/app/errors.h"

#include <QSqlError>
#include <QSqlQuery>

namespace QueryRows {

// Steps to the next row. QSqlQuery::next() returns false both at the end of the rows and when a
// step failed (a damaged page, an I/O error, a lock): this tells the two apart and throws
// DbError for the second, so that a loop over rows never takes an error for the last row.
inline bool next(QSqlQuery& q)
{
    if (q.next())
        return true;
    if (q.lastError().isValid())
        throw DbError(q.lastError().text());
    return false;
}

} // namespace QueryRows
