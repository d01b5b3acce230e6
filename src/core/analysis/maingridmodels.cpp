/*
 * Fills the rows behind the main window's two lists. The series list comes from one prepared
 * statement: SeriesColumns::selectFrom(), then an optional WHERE with a single bound value, then
 * an ORDER BY, and it is read to the end at once. The weighing list takes the rows the evaluation
 * hands over. The filter boxes' choices are read column by column from the Database, and a column
 * that fails is reported through Dialogs rather than thrown.
 */
#include "core/analysis/maingridmodels.h"

#include "core/analysis/evaluation.h"
#include "core/app/dialogs.h"
#include "core/app/errors.h"
#include "core/db/database.h"
#include "core/db/seriescolumns.h"

#include <QSqlError>
#include <QSqlQuery>

// The weighing model is built on the Database's own connection.
MainGridModels::MainGridModels(Database& db) : m_db(db), m_weighings(db.connection()) {}

void MainGridModels::listSeries(const QString& where, const QString& order, const QVariant& value)
{
    QSqlQuery q(m_db.connection());
    QString sql = SeriesColumns::selectFrom();
    if (!where.isEmpty()) sql += QLatin1Char('\n') + where;
    q.prepare(sql + QLatin1Char('\n') + order);
    // Only the WHERE variants hold a placeholder, so the value is bound only together with one;
    // listAll's empty value is never bound.
    if (!where.isEmpty()) q.bindValue(0, value);
    // Cleared before the new statement runs, so a query that throws leaves an empty list instead
    // of the old rows.
    m_series.clear();
    execOrThrow(q);
    m_series.setQuery(std::move(q));
    if (m_series.lastError().isValid()) throw DbError(m_series.lastError().text());
    // Every row at once: a half-read statement keeps a read transaction open for as long as the
    // window shows the list, and with it the file's write-ahead log from being folded back.
    while (m_series.canFetchMore())
        m_series.fetchMore();
    if (m_series.lastError().isValid()) throw DbError(m_series.lastError().text());
}

void MainGridModels::listAll()
{
    listSeries({}, QStringLiteral("ORDER BY t.date DESC"), {});
}

void MainGridModels::listBySerial(const QString& serial)
{
    listSeries(serial.isEmpty() ? QString() : QStringLiteral("WHERE t.dev_sn = ?"),
               QStringLiteral("ORDER BY t.dev_sn DESC"), serial);
}

void MainGridModels::listByHouse(std::optional<int> house)
{
    // std::nullopt drops the WHERE, and the empty QVariant passed with it stays unbound.
    listSeries(house ? QStringLiteral("WHERE t.houses_id = ?") : QString(),
               QStringLiteral("ORDER BY date(t.date) DESC"), house ? QVariant(*house) : QVariant());
}

void MainGridModels::listByFarm(std::optional<int> farm)
{
    listSeries(farm ? QStringLiteral("WHERE t.farms_id = ?") : QString(),
               QStringLiteral("ORDER BY date(t.date) DESC"), farm ? QVariant(*farm) : QVariant());
}

void MainGridModels::showWeighings(WeighingListRows&& rows)
{
    showWeighingList(m_weighings, std::move(rows));
}

MainGridModels::FilterChoices MainGridModels::filterChoices(Dialogs& dialogs)
{
    // Each column is read on its own. A column that fails shows its message and offers an empty
    // list, while the other two still fill.
    const auto values = [&](Database::FilterColumn column) {
        try {
            return m_db.filterValues(column);
        } catch (const FlokaError& e) {
            dialogs.showMessage(e.text());
            return QStringList();
        }
    };
    FilterChoices c;
    c.serials = values(Database::FilterColumn::SerialNumber);
    c.houses = values(Database::FilterColumn::House);
    c.farms = values(Database::FilterColumn::Farm);
    return c;
}
