/*
 * Test fixture for the analysis tests. W is one weighing row with defaults, and AnalysisDb opens
 * an AppContext on a temporary data folder with fake dialogs and writes series and weighings with
 * plain SQL. On any SQL error, every helper ends the test process with qFatal instead of returning
 * a failure.
 */
#pragma once

#include "core/db/appcontext.h"
#include "core/db/sqldate.h"
#include "support/fakedialogs.h"
#include "support/testenv.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QTest>
#include <memory>

// One weighing as the tests write it.
struct W
{
    // No default, so {1500} sets only the weight and keeps the other defaults.
    int value;
    int mt = 1;
    int gender = 3;
    QString time = QStringLiteral("2024-03-05 08:00:00");
};
// Lets QList<W> serve as a QTest data column.
Q_DECLARE_METATYPE(QList<W>)

// A fresh data folder with a real database file opened through the data module.
struct AnalysisDb
{
    TempDataDir dir;
    FakeDialogs dialogs;
    // Declared after dir and dialogs, so it is destroyed before the folder and the dialogs it
    // uses.
    std::unique_ptr<AppContext> dm;

    AnalysisDb() { dm = std::make_unique<AppContext>(dialogs); }

    QSqlQuery exec(const QString& sql)
    {
        QSqlQuery q(dm->connection());
        if (!q.exec(sql))
            qFatal("%s: %s", qPrintable(sql), qPrintable(q.lastError().text()));
        return q;
    }

    // A null house or farm is stored as NULL.
    int addSeries(const QVariant& house = 7, const QVariant& farm = 1, const QString& sn = QStringLiteral("2313-0001"),
                  const QString& date = QStringLiteral("2024-03-05 07:59:00"))
    {
        QSqlQuery q(dm->connection());
        // Every series gets testseries_id 1; callers tell two series apart by the returned insert
        // id.
        q.prepare(QStringLiteral("INSERT INTO testseries (testseries_id, houses_id, farms_id, dev_sn, date) "
                                 "VALUES (1, :h, :f, :sn, :d)"));
        q.bindValue(QStringLiteral(":h"), house);
        q.bindValue(QStringLiteral(":f"), farm);
        q.bindValue(QStringLiteral(":sn"), sn);
        q.bindValue(QStringLiteral(":d"), date);
        if (!q.exec())
            qFatal("%s", qPrintable(q.lastError().text()));
        return q.lastInsertId().toInt();
    }

    void addWeighings(int series, const QList<W>& ws)
    {
        QSqlQuery q(dm->connection());
        q.prepare(QStringLiteral("INSERT INTO measurements (testseries_id, value, mt, gender1, timestamp, number) "
                                 "VALUES (:t, :v, :mt, :g, :ts, :n)"));
        int n = 0;
        for (const W& w : ws) {
            q.bindValue(QStringLiteral(":t"), series);
            q.bindValue(QStringLiteral(":v"), w.value);
            q.bindValue(QStringLiteral(":mt"), w.mt);
            q.bindValue(QStringLiteral(":g"), w.gender);
            q.bindValue(QStringLiteral(":ts"), w.time);
            // Numbers run 1, 2, 3 … in list order and start again at 1 on each call.
            q.bindValue(QStringLiteral(":n"), ++n);
            if (!q.exec())
                qFatal("%s", qPrintable(q.lastError().text()));
        }
    }

    qint64 count(const QString& sql)
    {
        QSqlQuery q = exec(sql);
        // Returns -1 when the query gives no row.
        return q.next() ? q.value(0).toLongLong() : -1;
    }
};
