#pragma once

// The pieces the central-server tests share: one private PostgreSQL server per test binary, a
// fresh database per test, and a farm PC (a data folder with its own database and [Central]
// settings) that fills its file with series.

#include "core/app/settings.h"
#include "core/central/centralconfig.h"
#include "core/db/appcontext.h"
#include "core/db/sqldate.h"
#include "support/fakedialogs.h"
#include "support/privatepg.h"
#include "support/testenv.h"

#include <QDateTime>
#include <QSqlError>
#include <QSqlQuery>
#include <QtTest>
#include <memory>

// The role every farm PC logs in as, and its password.
inline const QString FarmRole = QStringLiteral("farm");
inline const QString FarmPassword = QStringLiteral("farm-secret");

// Starts the server once; a test calls freshDatabase() for a database nobody else writes to.
class CentralServer
{
public:
    // False with a reason; `skip` is set when the server programs are simply not installed.
    bool start(bool tls, QString& why, bool& skip)
    {
        skip = PrivatePg::binDir().isEmpty();
        if (skip) {
            why = QStringLiteral(
                "the PostgreSQL server programs are not installed (scripts/deps installs them)");
            return false;
        }
        PrivatePg::Options o;
        o.tls = tls;
        if (!pg.start(o) ||
            !pg.psql(QStringLiteral("CREATE ROLE %1 LOGIN PASSWORD '%2'").arg(FarmRole, FarmPassword))) {
            why = pg.errorString();
            return false;
        }
        return true;
    }
    QString freshDatabase()
    {
        const QString name = QStringLiteral("central%1").arg(++m_n);
        return pg.psql(QStringLiteral("CREATE DATABASE %1 OWNER %2").arg(name, FarmRole)) ? name : QString();
    }
    // A number the administrator reads from a database (-1 when the statement fails).
    qint64 count(const QString& database, const QString& sql)
    {
        bool ok = false;
        const qint64 n = pg.value(sql, database).toLongLong(&ok);
        return ok ? n : -1;
    }

    PrivatePg pg;

private:
    int m_n = 0;
};

// A farm PC: its data folder (installed as the data folder while it lives), its database and
// the [Central] settings that point at the test server. One at a time per process.
class Farm
{
public:
    Farm(CentralServer& server, const QString& database, const QString& site)
    {
        passfile = dir.file(QStringLiteral("central.pgpass"));
        PrivatePg::writePassfile(passfile, FarmRole, FarmPassword);
        dir.writeSettings(
            QStringLiteral("[General]\nlang=de\n[Central]\nhost=%1\nport=%2\ndatabase=%3\nuser=%4\n"
                           "passfile=%5\nsite=%6\n")
                .arg(server.pg.socketDir())
                .arg(server.pg.port())
                .arg(database, FarmRole, passfile, site));
        dm = std::make_unique<AppContext>(dialogs);
    }
    ~Farm() { dm.reset(); }

    CentralConfig config() const { return CentralConfig::load(Settings()); }

    // A series with `count` weighings one minute apart from `start`: weights spread around
    // `mean` (whole grams, or with two decimals), genders in turn, `mt` birds each. Returns _id.
    int addSeries(const QString& sn, qint64 number, int house, const QDateTime& start, int count,
                  int mean = 1500, int mt = 1, bool decimals = false)
    {
        QSqlQuery q(dm->connection());
        q.prepare(QStringLiteral(
            "INSERT INTO testseries (testseries_id, houses_id, farms_id, date, dev_sn, utc, timezone) "
            "VALUES (:n, :h, 1, :d, :sn, :u, 1)"));
        q.bindValue(QStringLiteral(":n"), number);
        q.bindValue(QStringLiteral(":h"), house);
        q.bindValue(QStringLiteral(":d"), SqlDate::toText(start));
        q.bindValue(QStringLiteral(":sn"), sn);
        q.bindValue(QStringLiteral(":u"), start.toSecsSinceEpoch() - 3600);
        if (!q.exec()) qFatal("%s", qPrintable(q.lastError().text()));
        const int id = q.lastInsertId().toInt();
        if (count > 0) {
            const QString value =
                decimals ? QStringLiteral("round(%1 + ((i * 7919) % 401 - 200) + (i % 100) / 100.0, 2)")
                         : QStringLiteral("%1 + ((i * 7919) % 401 - 200)");
            QSqlQuery w(dm->connection());
            const QString sql =
                QStringLiteral(
                    "WITH RECURSIVE s(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM s WHERE i < %1) "
                    "INSERT INTO measurements (testseries_id, value, mt, timestamp, number, gender1) "
                    "SELECT %2, (%3) * %4, %4, datetime('%5', '+' || i || ' minutes'), i, 1 + i % 3 FROM s")
                    .arg(count)
                    .arg(id)
                    .arg(value.arg(mean))
                    .arg(mt)
                    .arg(SqlDate::toText(start));
            if (!w.exec(sql)) qFatal("%s", qPrintable(w.lastError().text()));
        }
        return id;
    }
    // The central server a series is marked as held by; empty when it is not marked.
    QString markOf(int id)
    {
        QSqlQuery q(dm->connection());
        q.prepare(QStringLiteral("SELECT central_server FROM testseries WHERE _id = :id"));
        q.bindValue(QStringLiteral(":id"), id);
        return q.exec() && q.next() ? q.value(0).toString() : QStringLiteral("?");
    }
    int markedCount()
    {
        QSqlQuery q(dm->connection());
        return q.exec(QStringLiteral("SELECT count(*) FROM testseries WHERE central_server IS NOT NULL")) &&
                       q.next()
                   ? q.value(0).toInt()
                   : -1;
    }
    void forgetMarks()
    {
        QSqlQuery q(dm->connection());
        q.exec(QStringLiteral("UPDATE testseries SET central_server = NULL"));
    }

    TempDataDir dir;
    FakeDialogs dialogs;
    std::unique_ptr<AppContext> dm;
    QString passfile;
};

// What the server holds, read by the administrator: series, weighings, and series whose
// weighings do not match their header (a half series would show here).
struct ServerContents
{
    qint64 series = -1;
    qint64 weighings = -1;
    qint64 halfSeries = -1;

    static ServerContents of(CentralServer& s, const QString& db)
    {
        ServerContents c;
        // A server that never got our tables holds nothing.
        if (s.pg.value(QStringLiteral("SELECT to_regclass('floka.series') IS NOT NULL"), db) !=
            QLatin1String("t")) {
            c.series = c.weighings = c.halfSeries = 0;
            return c;
        }
        c.series = s.count(db, QStringLiteral("SELECT count(*) FROM floka.series"));
        c.weighings = s.count(db, QStringLiteral("SELECT count(*) FROM floka.weighings"));
        c.halfSeries =
            s.count(db, QStringLiteral("SELECT count(*) FROM floka.series s WHERE weighings <> "
                                       "(SELECT count(*) FROM floka.weighings w WHERE w.series_id = s.id)"));
        return c;
    }
};
