#pragma once

#include <QSqlDatabase>
#include <QString>

// Schema, version and repair of the measurement database. Every function throws DbError with the
// driver's text when a statement fails, except columnExists, for which failing is the answer.
namespace Schema {
// 5: testseries.central_server, the central server that holds the series (empty: not pushed).
// 6: testseries.central_digest, the content the series was pushed with, and the triggers that
//    drop both when the series or its weighings change.
// 7: statistic.flocks_id, the flock a daily row belongs to (a house keeps the rows of every
//    flock it had), filled for the rows already there.
// 8: central_deleted (a note of each deleted series, written by a trigger) and central_file (the
//    file's identity, made once).
inline constexpr int CurrentVersion = 8;

// Creates every table and index of the current schema in an empty database and sets
// user_version to the current version, in one transaction.
void create(QSqlDatabase& db);
// True when the file holds no table yet.
bool isEmpty(QSqlDatabase& db);

int storedVersion(QSqlDatabase& db);
void setStoredVersion(QSqlDatabase& db, int version);
QString upgradeScript(int fromVersion); // empty for an unknown version
void runUpgradeScript(QSqlDatabase& db, int fromVersion);
bool columnExists(QSqlDatabase& db, const QString& table, const QString& column);
void copyGenderCodes(QSqlDatabase& db);
// The one-time repair: adds mt, gender and gender1 where missing, then what the later versions
// add, and sets the current version. A file whose version is newer than CurrentVersion is left
// untouched.
void UpdateDatabase(QSqlDatabase& db);
// The versioned upgrade every start runs on a file of version 4 up to CurrentVersion - 1, in
// one transaction; older files are the repair's, newer ones are not touched.
void upgrade(QSqlDatabase& db);
// Version 4 -> 5: the column that marks a series as held by a central server.
void addCentralServer(QSqlDatabase& db);
// Version 5 -> 6: the pushed content's digest and the triggers that drop the mark on a change.
void addCentralTracking(QSqlDatabase& db);
// Version 6 -> 7: the flock of each daily statistic row.
void addStatisticFlock(QSqlDatabase& db);
// Version 7 -> 8: a note of every deleted series, for the central push to remove it there too,
// and the file's own identity for the central site it pushes to.
void addDeletionNotes(QSqlDatabase& db);
bool tableExists(QSqlDatabase& db, const QString& table);

// Runs one statement, throwing DbError on failure.
void exec(QSqlDatabase& db, const QString& sql);
} // namespace Schema
