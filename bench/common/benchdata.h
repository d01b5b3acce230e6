#pragma once

// What the benchmarks share: their options, a data module without boxes, the generated farm
// data they measure on, and the median of their runs.
#include "core/app/dialogs.h"
#include "core/db/appcontext.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QList>
#include <QStringList>
#include <QSqlError>
#include <QSqlQuery>
#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace Bench {

// The value after `name` on the command line, or `def`.
inline QString option(const QStringList& args, const QString& name, const QString& def)
{
    const int i = args.indexOf(name);
    return i >= 0 && i + 1 < args.size() ? args.at(i + 1) : def;
}

// A whole number of at least 1 after `name`, or `def`.
inline int count(const QStringList& args, const QString& name, int def)
{
    return std::max(1, option(args, name, QString::number(def)).toInt());
}

// The data folder: --data DIR, else bench-data/<name> beside the benchmark.
inline QString dataFolder(const QStringList& args, const QString& name)
{
    return QFileInfo(option(args, QStringLiteral("--data"),
                            QCoreApplication::applicationDirPath() + QStringLiteral("/bench-data/") + name))
        .absoluteFilePath();
}

// Messages go to stderr; every question is answered No.
class QuietDialogs : public Dialogs
{
public:
    int messageBox(const QString& msg, MessageKind, Buttons, const QStringList&) override
    {
        std::fprintf(stderr, "%s\n", qPrintable(msg));
        return AnsweredNo;
    }
    bool askText(const QString&, const QString&, QString&, Reference) override { return false; }
    bool askPassword(const QString&, const QString&, QString&, Reference) override { return false; }
    QString openFileName(const QString&, const QString&, const QString&) override { return {}; }
    QString saveFileName(const QString&, const QString&, const QString&) override { return {}; }
    void showError(const QString& text) override { std::fprintf(stderr, "error: %s\n", qPrintable(text)); }
    void showMessage(const QString& text) override { std::fprintf(stderr, "%s\n", qPrintable(text)); }
};

inline void exec(QSqlQuery& q, const QString& sql)
{
    if (!q.exec(sql)) {
        std::fprintf(stderr, "%s\n%s\n", qPrintable(sql), qPrintable(q.lastError().text()));
        std::exit(1);
    }
}

inline qint64 scalar(AppContext& dm, const QString& sql)
{
    QSqlQuery q(dm.connection());
    exec(q, sql);
    return q.next() ? q.value(0).toLongLong() : -1;
}

// Roughly normal weights (the sum of four spread draws around a series' mean), one weighing
// every 20 s from the series' start, genders in turn.
inline void generate(AppContext& dm, int series, int perSeries)
{
    std::fprintf(stderr, "generating %lld weighings in %d series...\n", qint64(series) * perSeries, series);
    QSqlQuery q(dm.connection());
    exec(q, QStringLiteral("DELETE FROM measurements"));
    exec(q, QStringLiteral("DELETE FROM testseries"));
    exec(q, QStringLiteral("BEGIN"));
    exec(q,
         QStringLiteral(
             "WITH RECURSIVE s(id) AS (SELECT 1 UNION ALL SELECT id + 1 FROM s WHERE id < %1) "
             "INSERT INTO testseries (_id, testseries_id, houses_id, farms_id, dev_sn, date, utc, timezone) "
             "SELECT id, id, 1 + id % 8, 1, printf('2313-%04d', 1 + id % 5), "
             "datetime('2023-01-01 06:00:00', '+' || (id / 4) || ' days'), "
             "strftime('%s', datetime('2023-01-01 06:00:00', '+' || (id / 4) || ' days')), 1 FROM s")
             .arg(series));
    exec(q, QStringLiteral(
                "WITH RECURSIVE r(k) AS (SELECT 0 UNION ALL SELECT k + 1 FROM r WHERE k < %1 - 1) "
                "INSERT INTO measurements (testseries_id, value, mt, gender1, timestamp, number) "
                "SELECT 1 + k / %2, CAST((400 + ((1 + k / %2) % 56) * 50) * (1 + 0.35 * (((k * 2654435761) % "
                "1000 "
                "+ (k * 40503) % 1000 + (k * 69069) % 1000 + (k * 1103515245) % 1000) / 1000.0 - 2)) AS "
                "INTEGER), "
                "1, 1 + (k % %2) % 3, datetime('2023-01-01 06:00:00', '+' || ((1 + k / %2) / 4) || ' days', "
                "'+' || (20 * (k % %2)) || ' seconds'), k % %2 + 1 FROM r")
                .arg(qint64(series) * perSeries)
                .arg(perSeries));
    exec(q, QStringLiteral("COMMIT"));
    exec(q, QStringLiteral("ANALYZE"));
}

// The middle value (the lower of the two middle ones for an even count).
inline double median(QList<double> v)
{
    std::sort(v.begin(), v.end());
    return v.isEmpty() ? 0 : v.at(v.size() / 2);
}

} // namespace Bench
