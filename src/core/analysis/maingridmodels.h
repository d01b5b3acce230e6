#pragma once

#include "core/db/storedweighingsmodel.h"

#include <QSqlQueryModel>
#include <optional>

class Database;
class Dialogs;
struct WeighingListRows;

// The rows behind the main window's two lists: the stored test series as the filters choose
// them, and the weighings of the evaluated selection.
class MainGridModels
{
public:
    explicit MainGridModels(Database& db);

    QAbstractItemModel* series() { return &m_series; }
    StoredWeighingsModel& weighings() { return m_weighings; }

    // Every series, newest first.
    void listAll();
    // The series of one scale, or every series ordered by serial number for an empty one.
    void listBySerial(const QString& serial);
    // The series of one house / farm, or every series by day for nullopt.
    void listByHouse(std::optional<int> house);
    void listByFarm(std::optional<int> farm);
    // The values the three filter boxes offer after "all". A column that cannot be read is told
    // in a message and offers nothing.
    struct FilterChoices
    {
        QStringList serials, houses, farms;
    };
    FilterChoices filterChoices(Dialogs& dialogs);
    // The weighings the evaluation chose; their keys are handed over.
    void showWeighings(WeighingListRows&& rows);

private:
    // Lists the series under an optional WHERE with one value. Throws DbError.
    void listSeries(const QString& where, const QString& order, const QVariant& value);

    Database& m_db;
    QSqlQueryModel m_series;
    StoredWeighingsModel m_weighings;
};
