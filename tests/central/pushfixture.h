#pragma once

// What the tests of the push share: a recorder of its progress, the local and the server's
// copy of a series side by side, and ways to change the test server's rules for a while.

#include "centralfixture.h"
#include "core/analysis/evaluation.h"
#include "core/central/centralpush.h"
#include "core/central/centralschema.h"
#include "core/central/centralstats.h"
#include "core/central/pgconnection.h"
#include "core/db/gender.h"
#include "core/flocks/flockbook.h"
#include "core/i18n/translator.h"
#include "exchange/awaittask.h"

#include <QDirIterator>
#include <QFile>
#include <QTcpServer>
#include <cmath>

inline const QDateTime T0(QDate(2025, 5, 12), QTime(6, 30, 0));

// Records what the push reports, and can pull the plug at a chosen moment.
class Recorder : public CentralProgress
{
public:
    std::function<void()> onFirstBlockOfSeries; // called once, when series `cutSeries` has sent a block
    int cutSeries = 0;
    int current = 0;
    bool cancel = false;
    bool tls = false;
    QStringList events;
    QStringList notes;

    void connected(const QString&, const QString& site, bool t) override
    {
        tls = t;
        events << QStringLiteral("connected ") + site;
    }
    void note(const QString& text) override { notes << text; }
    void planned(int series, qint64 weighings) override
    {
        events << QStringLiteral("planned %1 %2").arg(series).arg(weighings);
    }
    void seriesStarted(int index, int, const QString&, qint64, qint64) override { current = index; }
    void weighingsSent(qint64) override
    {
        if (current == cutSeries && onFirstBlockOfSeries) {
            auto f = std::move(onFirstBlockOfSeries);
            onFirstBlockOfSeries = nullptr;
            f();
        }
    }
    void seriesDone(int index, int, SeriesOutcome o, const QString&) override
    {
        events << QStringLiteral("done %1 %2").arg(index).arg(int(o));
    }
    bool cancelRequested() override { return cancel; }
};

inline bool near(double a, double b)
{
    return std::abs(a - b) <= 1e-9 * std::max(1.0, std::abs(b));
}

// Confirms every question of saving a flock, the check-out date as proposed.
struct YesToAll : FlockQuestions
{
    bool confirmUpdate() override { return true; }
    std::optional<QString> checkOutDate(const QString& preset) override { return preset; }
};

// A flock for house 4, hatched the day before T0 and checked in on T0's day.
inline FlockInput flockInHouse4(const QString& name)
{
    FlockInput in;
    in.house = 4;
    in.name = name;
    in.breed = QStringLiteral("Ross 308");
    in.origin = QStringLiteral("Brüterei");
    in.hatch = T0.date().addDays(-1);
    in.checkIn = T0.date();
    return in;
}

// A series' weighings as the local file holds them: number, weight, birds, gender, time.
inline QString localWeighings(Farm& farm, int id)
{
    QSqlQuery q(farm.dm->connection());
    if (!q.exec(
            QStringLiteral("SELECT group_concat(v, ';') FROM (SELECT printf('%d|%.2f|%d|%d|%s', number, "
                           "value, mt, gender1, timestamp) AS v FROM measurements WHERE testseries_id = %1 "
                           "ORDER BY _id)")
                .arg(id)) ||
        !q.next())
        return QStringLiteral("?");
    return q.value(0).toString();
}

// The same of the server's copy of the series.
inline QString serverWeighings(CentralServer& server, const QString& db, int id)
{
    return server.pg.value(
        QStringLiteral(
            "SELECT string_agg(format('%s|%s|%s|%s|%s', w.number, to_char(w.value, 'FM999990.00'), "
            "w.mt, w.gender, to_char(w.taken_at, 'YYYY-MM-DD HH24:MI:SS')), ';' ORDER BY w.local_id) "
            "FROM floka.weighings w JOIN floka.series s ON s.id = w.series_id WHERE s.local_id = %1")
            .arg(id),
        db);
}

// Every line of the farm's event log.
inline QString eventLog(Farm& farm)
{
    QString all;
    QDirIterator it(farm.dir.file(QStringLiteral("Protokoll")), QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        QFile f(it.next());
        if (f.open(QIODevice::ReadOnly)) all += QString::fromUtf8(f.readAll());
    }
    return all;
}

inline bool exec(Farm& farm, const QString& sql)
{
    QSqlQuery q(farm.dm->connection());
    if (q.exec(sql)) return true;
    qWarning("%s: %s", qPrintable(sql), qPrintable(q.lastError().text()));
    return false;
}

// The test server without TLS while it lives.
struct SslOff
{
    CentralServer& server;
    explicit SslOff(CentralServer& s) : server(s)
    {
        server.pg.psql(QStringLiteral("ALTER SYSTEM SET ssl = off"));
        server.pg.psql(QStringLiteral("SELECT pg_reload_conf()"));
    }
    ~SslOff()
    {
        server.pg.psql(QStringLiteral("ALTER SYSTEM RESET ssl"));
        server.pg.psql(QStringLiteral("SELECT pg_reload_conf()"));
        // The next connection must find TLS again.
        QTRY_COMPARE_WITH_TIMEOUT(server.pg.value(QStringLiteral("SHOW ssl"), QStringLiteral("postgres")),
                                  QStringLiteral("on"), 20000);
    }
};

// The test server takes connections over 127.0.0.1 only encrypted while it lives. `probe` reaches
// it over 127.0.0.1 without TLS: it works again once the rules are back.
struct TlsOnlyOverTcp
{
    CentralServer& server;
    CentralConfig probe;
    QStringList original;
    TlsOnlyOverTcp(CentralServer& s, CentralConfig p) : server(s), probe(std::move(p))
    {
        QString rules;
        server.pg.psql(
            QStringLiteral("SELECT regexp_split_to_table(pg_read_file(current_setting('hba_file')), "
                           "E'\\n')"),
            &rules);
        for (const QString& line : rules.split(QLatin1Char('\n'))) {
            const QString rule = line.simplified();
            if (!rule.isEmpty() && !rule.startsWith(QLatin1Char('#'))) original << rule;
        }
        if (original.isEmpty()) // unreadable: the rules the cluster was made with
            original = QStringList{QStringLiteral("local all all scram-sha-256"),
                                   QStringLiteral("host all all 127.0.0.1/32 scram-sha-256")};
        write({QStringLiteral("local all all scram-sha-256"),
               QStringLiteral("hostssl all all 127.0.0.1/32 scram-sha-256")});
    }
    ~TlsOnlyOverTcp()
    {
        write(original);
        QTRY_VERIFY_WITH_TIMEOUT(
            [this] {
                try {
                    PgConnection c(probe, {});
                    return true;
                } catch (const CentralError&) {
                    return false;
                }
            }(),
            20000);
    }
    void write(const QStringList& rules)
    {
        QStringList quoted;
        for (const QString& r : rules)
            quoted << QLatin1Char('\'') + r + QLatin1Char('\'');
        server.pg.psql(
            QStringLiteral("COPY (SELECT unnest(ARRAY[%1])) TO '%2'")
                .arg(quoted.join(QLatin1Char(',')),
                     server.pg.value(QStringLiteral("SHOW hba_file"), QStringLiteral("postgres"))));
        server.pg.psql(QStringLiteral("SELECT pg_reload_conf()"));
    }
};
