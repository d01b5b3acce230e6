// Statistics and histogram counting on a large database, against the sqlite3 shell running the
// same SQL on the same file.
//
//   bench_stats [--db FILE] [--runs N]
//
// The database (1,000,000 weighings in 2,000 series) is generated on the first run and reused.
#include "core/analysis/evaluation.h"
#include "core/app/datadir.h"
#include "core/app/settings.h"
#include "core/app/dialogs.h"
#include "core/db/datamodule.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QProcess>
#include <QRandomGenerator>
#include <QSqlError>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTextStream>
#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

constexpr int kSeries = 2000;
constexpr int kPerSeries = 500;

class QuietDialogs : public Dialogs
{
public:
    int MyMessageDlg(const QString& msg, DlgType, Buttons, const QStringList&) override
    {
        std::fprintf(stderr, "%s\n", qPrintable(msg));
        return mrNo;
    }
    bool InputQuery(const QString&, const QString&, QString&, Reference) override { return false; }
    bool PasswordQuery(const QString&, const QString&, QString&, Reference) override { return false; }
    QString openFileName(const QString&, const QString&, const QString&) override { return {}; }
    QString saveFileName(const QString&, const QString&, const QString&) override { return {}; }
    void showError(const QString& text) override { std::fprintf(stderr, "error: %s\n", qPrintable(text)); }
    void showMessage(const QString& text) override { std::fprintf(stderr, "%s\n", qPrintable(text)); }
};

void check(QSqlQuery& q, bool ok)
{
    if (!ok) {
        std::fprintf(stderr, "%s\n", qPrintable(q.lastError().text()));
        std::exit(1);
    }
}

qint64 weighings(Tdm& dm)
{
    QSqlQuery q(dm.con);
    if (!q.exec(QStringLiteral("SELECT count(*) FROM measurements")) || !q.next())
        return -1;
    return q.value(0).toLongLong();
}

void generate(Tdm& dm)
{
    std::fprintf(stderr, "generating %d weighings in %d series...\n", kSeries * kPerSeries, kSeries);
    QRandomGenerator rng(20240305);
    dm.beginTransaction();
    QSqlQuery s(dm.con), m(dm.con);
    s.prepare(QStringLiteral("INSERT INTO testseries (_id, testseries_id, houses_id, farms_id, dev_sn, date, utc, timezone) "
                             "VALUES (:id, :tid, :h, :f, :sn, :d, :utc, 1)"));
    m.prepare(QStringLiteral("INSERT INTO measurements (testseries_id, value, mt, gender1, timestamp, number) "
                             "VALUES (:t, :v, 1, :g, :ts, :n)"));
    const QDateTime base(QDate(2023, 1, 1), QTime(6, 0));
    for (int id = 1; id <= kSeries; ++id) {
        const QDateTime date = base.addDays(id / 4);
        s.bindValue(QStringLiteral(":id"), id);
        s.bindValue(QStringLiteral(":tid"), id);
        s.bindValue(QStringLiteral(":h"), 1 + id % 8);
        s.bindValue(QStringLiteral(":f"), 1);
        s.bindValue(QStringLiteral(":sn"), QStringLiteral("2313-%1").arg(1 + id % 5, 4, 10, QLatin1Char('0')));
        s.bindValue(QStringLiteral(":d"), date.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
        s.bindValue(QStringLiteral(":utc"), date.toSecsSinceEpoch());
        check(s, s.exec());
        const double mean = 400 + (id % 56) * 50;
        for (int b = 0; b < kPerSeries; ++b) {
            // Roughly normal: the sum of four uniform draws.
            double u = 0;
            for (int k = 0; k < 4; ++k)
                u += rng.generateDouble();
            m.bindValue(QStringLiteral(":t"), id);
            m.bindValue(QStringLiteral(":v"), int(mean * (1 + 0.35 * (u - 2))));
            m.bindValue(QStringLiteral(":g"), 1 + b % 3);
            m.bindValue(QStringLiteral(":ts"), date.addSecs(20 * b).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
            m.bindValue(QStringLiteral(":n"), b + 1);
            check(m, m.exec());
        }
    }
    dm.commit();
    QSqlQuery a(dm.con);
    a.exec(QStringLiteral("ANALYZE"));
}

double median(QList<double> v)
{
    std::sort(v.begin(), v.end());
    return v.isEmpty() ? 0 : v.at(v.size() / 2);
}

// The statements one evaluation runs, with the parameters written in, as the shell gets them.
QString shellScript(const Selection& sel, double avg)
{
    const QString w = sel.whereFor(sel.currentId);
    const QString f = QString::number(sel.unit.factor, 'g', 17);
    QStringList s;
    s << QStringLiteral(".output /dev/null");
    s << QStringLiteral("SELECT m.testseries_id, min((m.value/m.mt)* %1) as Min, max((m.value/m.mt)* %1) as Max, "
                        "(sum(m.value)/sum(m.mt)* %1) as Average, sum(m.mt) as Count1, count(m.mt) as Count,  "
                        "min(time(m.timestamp)) as MinTime, max(time(m.timestamp)) as MaxTime, m.timestamp as datee, "
                        "m.mt as mt from Measurements m left join testseries t on t._id = m.testseries_id %2;")
             .arg(f, w);
    s << QStringLiteral("Select count(mt) as cnt from measurements WHERE testseries_id = %1 and mt > 1;").arg(sel.currentId);
    s << QStringLiteral("Select m._id, m.value from Measurements m %1;").arg(w);
    s << QStringLiteral("SELECT AVG(m.value* %1) as Average,  COUNT(*) as CountValue  from measurements m "
                        "left join testseries t on t._id = m.testseries_id %2;")
             .arg(f, w);
    const QString a = QString::number(avg, 'g', 17);
    s << QStringLiteral("SELECT COUNT(*) as CountValue  from measurements m %1 AND (value* %2) BETWEEN %3*0.9 and %3 *1.1;")
             .arg(w, f, a);
    s << QStringLiteral("SELECT m.testseries_id, m.value/m.mt as value, m.mt as multi , m.gender1 as g from measurements m %1;")
             .arg(sel.whereClause());
    return s.join(QLatin1Char('\n')) + QLatin1Char('\n');
}

double runShell(const QString& db, const QString& script)
{
    QProcess p;
    QElapsedTimer t;
    t.start();
    p.start(QStringLiteral("sqlite3"), {QStringLiteral("-batch"), db});
    p.write(script.toUtf8());
    p.closeWriteChannel();
    if (!p.waitForFinished(600000) || p.exitCode() != 0) {
        std::fprintf(stderr, "sqlite3 failed: %s\n", p.readAllStandardError().constData());
        std::exit(1);
    }
    return t.nsecsElapsed() / 1e6;
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const QStringList args = app.arguments();
    auto opt = [&](const QString& name, const QString& def) {
        const int i = args.indexOf(name);
        return i >= 0 && i + 1 < args.size() ? args.at(i + 1) : def;
    };
    const QString cacheDir = QStandardPaths::writableLocation(QStandardPaths::CacheLocation);
    const QString dbPath =
        QFileInfo(opt(QStringLiteral("--db"), QCoreApplication::applicationDirPath() + QStringLiteral("/bench-data/stats.db")))
            .absoluteFilePath();
    const int runs = std::max(1, opt(QStringLiteral("--runs"), QStringLiteral("5")).toInt());
    Q_UNUSED(cacheDir);
    QDir().mkpath(QFileInfo(dbPath).path());

    QTemporaryDir dataDir;
    DataDir::setPath(dataDir.path());
    Settings().setValue(Keys::DbPath, dbPath);
    QuietDialogs dialogs;
    Tdm dm(dialogs);
    if (!dm.isOpen())
        return 1;
    if (weighings(dm) != qint64(kSeries) * kPerSeries) {
        QSqlQuery q(dm.con);
        q.exec(QStringLiteral("DELETE FROM measurements"));
        q.exec(QStringLiteral("DELETE FROM testseries"));
        generate(dm);
    }

    struct Case
    {
        const char* name;
        QList<int> ids;
    };
    QList<int> hundred, all;
    for (int i = 0; i < 100; ++i)
        hundred << 7 + i * 19;
    for (int i = 1; i <= kSeries; ++i)
        all << i;
    const Case cases[] = {{"1 series", {1000}}, {"100 series", hundred}, {"all 2000 series", all}};

    const double shellStart = median([&] {
        QList<double> v;
        for (int r = 0; r < 5; ++r)
            v << runShell(dbPath, QStringLiteral(".output /dev/null\nSELECT 1;\n"));
        return v;
    }());

    std::printf("database: %s (%lld weighings, %d series)\n", qPrintable(dbPath), weighings(dm), kSeries);
    std::printf("median of %d runs; shell figures are wall time of one sqlite3 -batch run minus its start-up "
                "(%.1f ms)\n\n",
                runs, shellStart);
    std::printf("%-18s %10s %10s %10s %12s %10s %8s\n", "selection", "birds", "stats ms", "histo ms", "floka ms",
                "shell ms", "ratio");
    for (const Case& c : cases) {
        TEvaluation ev(dm);
        ev.sel.selectedIds = c.ids.size() > 1 ? c.ids : QList<int>{};
        ev.sel.currentId = c.ids.first();
        ev.sel.gender = 3;
        QList<double> stats, histo, total, shell;
        for (int r = 0; r <= runs; ++r) {
            QElapsedTimer t;
            t.start();
            ev.resetSelectionValues();
            ev.loadDBData(false);
            const double a = t.nsecsElapsed() / 1e6;
            ev.histo.clearhisto(ev.sel.unit);
            ev.histo.GetWeightHisto(dm.con, ev.sel.whereClause(), ev.sel.unit);
            const double b = t.nsecsElapsed() / 1e6;
            if (r == 0)
                continue; // warm-up
            stats << a;
            histo << b - a;
            total << b;
        }
        const QString script = shellScript(ev.sel, ev.Auswertung.avg);
        runShell(dbPath, script); // warm-up
        for (int r = 0; r < runs; ++r)
            shell << std::max(0.0, runShell(dbPath, script) - shellStart);
        const double fl = median(total), sh = median(shell);
        std::printf("%-18s %10d %10.1f %10.1f %12.1f %10.1f %8.2f\n", c.name, ev.DatenbankData.Anzahl, median(stats),
                    median(histo), fl, sh, sh > 0 ? fl / sh : 0.0);
    }
    std::printf("\nratio = floka / shell (below 1: faster than the shell)\n");
    return 0;
}
