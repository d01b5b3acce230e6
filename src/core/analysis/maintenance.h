#pragma once

#include "core/analysis/selection.h"

#include <QStringList>

class Dialogs;
class Tdm;

// Corrections and deletions of stored weighings and test series. Every operation asks through
// the Dialogs interface first, writes in one transaction, and returns true when the database
// changed (the window then reloads). Database errors are thrown as DbError after a rollback.
// Flocks and daily statistics are never touched.
class Maintenance
{
public:
    Maintenance(Tdm& dm, Dialogs& dialogs);

    // "Gender" on the weighing list: confirm, choose, write.
    bool Gender1Click(int currentSeriesId, int measurementId);
    // The gender choice: 2 "Männlich", 1 "Weiblich", 3 "Undefiniert", 0 when closed otherwise.
    int getgender();
    // Writes gender code s1 to weighing t; nothing for 0.
    bool Genderaendern(int s1, int t);

    // "Löschen" on the weighing list: two confirmations, then the weighing goes.
    bool loeschenClick(int currentSeriesId, int measurementId);
    void DeleteRowMeasure(int t);

    // "Löschen" on the test-series list: the selected series (or the current one) with their
    // weighings, after one confirmation. Any number of series.
    bool loeschen1Click(const Selection& sel);
    // "date, house, serial number" of each series, in the order of ids; unknown ids are left out.
    QStringList seriesNames(const QList<int>& ids);
    // Deletes series t and its weighings (inside the caller's transaction).
    void DeleteRow(int t);

    // "Alle Löschen": both tables emptied after a confirmation.
    bool AlleLschen1Click();
    void DeleteAllDB();

private:
    template <typename F>
    void inTransaction(F&& f);

    Tdm& m_dm;
    Dialogs& m_dialogs;
};
