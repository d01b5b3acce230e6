#pragma once

#include <QSqlDatabase>
#include <QString>

// Schema and version of the measurement database. Every function throws DbError with the
// driver's text when a statement fails, except columnExists, for which failing is the answer.
namespace Schema {
// 1: the first numbered files. 2: measurements.mt (birds on the platform at once).
// 3: measurements.gender, a letter. 4: measurements.gender1, the gender as a number.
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
bool columnExists(QSqlDatabase& db, const QString& table, const QString& column);
// Sets gender1 from the letter of the older gender column.
void copyGenderCodes(QSqlDatabase& db);
// Brings a file of any older version (0, never versioned, up to CurrentVersion - 1) to the
// current schema, step by step in one transaction: a step that fails leaves the file as it was.
// A file whose version is newer than CurrentVersion is left untouched.
void upgrade(QSqlDatabase& db);
// Versions 1 -> 2 and 2 -> 3: a column of the weighings (mt, gender).
void addWeighingColumn(QSqlDatabase& db, const QString& column, const QString& type);
// Version 3 -> 4: gender1, the numeric gender code, taken from the letters where they are.
void addGenderCodes(QSqlDatabase& db);
// Version 4 -> 5: the column that marks a series as held by a central server.
void addCentralServer(QSqlDatabase& db);
// Version 5 -> 6: the pushed content's digest and the triggers that drop the mark on a change.
void addCentralTracking(QSqlDatabase& db);
// Version 6 -> 7: the flock of each daily statistic row.
void addStatisticFlock(QSqlDatabase& db);
// Version 7 -> 8: a note of every deleted series, for the central push to remove it there too,
// and the file's own identity for the central site it pushes to.
void addDeletionNotes(QSqlDatabase& db);
// The lookup indexes of the current schema, on the tables the file has.
void addIndexes(QSqlDatabase& db);
bool tableExists(QSqlDatabase& db, const QString& table);

// Runs one statement, throwing DbError on failure.
void exec(QSqlDatabase& db, const QString& sql);
} // namespace Schema
