#pragma once

#include "core/analysis/selection.h"
#include "core/db/gender.h"

#include <QStringList>

class Dialogs;
class Database;
class EventLog;
class Translator;

// Corrections and deletions of stored weighings and test series. Every operation asks through
// the Dialogs interface first, writes in one transaction, and returns true when the database
// changed (the window then reloads). Database errors are thrown as DbError after a rollback.
// Flocks and daily statistics are never touched.
class Maintenance
{
public:
    Maintenance(Database& db, Translator& translator, EventLog& log, Dialogs& dialogs);

    // "Gender" on the weighing list: confirm, choose, write.
    bool changeWeighingGender(int currentSeriesId, int measurementId);
    // The gender choice: "Männlich", "Weiblich", "Undefiniert"; nullopt when closed otherwise.
    std::optional<Gender> getgender();
    // Writes gender s1 to weighing t; nothing without one.
    bool Genderaendern(std::optional<Gender> s1, int t);

    // "Löschen" on the weighing list: two confirmations, then the weighing goes.
    bool deleteWeighing(int currentSeriesId, int measurementId);
    void DeleteRowMeasure(int t);

    // "Löschen" on the test-series list: the selected series (or the current one) with their
    // weighings, after one confirmation. Any number of series.
    bool deleteSeries(const Selection& sel);
    // "date, house, serial number" of each series, in the order of ids; unknown ids are left out.
    QStringList seriesNames(const QList<int>& ids);
    // Deletes series t and its weighings (inside the caller's transaction).
    void DeleteRow(int t);

    // "Alle Löschen": both tables emptied after a confirmation.
    bool deleteAllSeries();
    void DeleteAllDB();

    // The last deletion can be taken back: its rows stay in temporary tables of the connection
    // until the next deletion, forgetUndo() or the end of the session.
    bool canUndo() const { return m_undo != Undo::None; }
    // What the undo would bring back, for its button ("3 Messreihen").
    QString undoText() const;
    // Puts the deleted rows back with their ids, in one transaction; the undo is used up either
    // way. Throws DbError when the rows cannot go back (their ids were taken meanwhile).
    void undoLastDelete();
    // Another change of the data makes the kept rows stale.
    void forgetUndo();

private:
    enum class Undo { None, Weighing, Series, All };
    template <typename F>
    void inTransaction(F&& f);
    // Copies the rows a deletion is about to remove (inside its transaction).
    void keepForUndo(Undo kind, const QString& seriesWhere, const QString& weighingsWhere, int seriesCount);
    void dropUndoTables();

    Database& m_db;
    Translator& m_translator;
    EventLog& m_log;
    Dialogs& m_dialogs;
    Undo m_undo = Undo::None;
    int m_undoCount = 0;
    Undo m_pendingUndo = Undo::None;
    int m_pendingCount = 0;
};
