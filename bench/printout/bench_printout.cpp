// Composes the evaluation report for series of 1000 and 10000 single weighings from a real
// database file: prints milliseconds per report and per page. The time includes the weighing
// query and the event-log line of every row (the log file is opened and closed for each).
#include "core/analysis/evaluation.h"
#include "core/app/datadir.h"
#include "core/app/dialogs.h"
#include "core/db/datamodule.h"
#include "core/printout/evaluationreport.h"
#include "core/report/pagestore.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTextStream>

namespace {

struct SilentDialogs : Dialogs
{
    int MyMessageDlg(const QString&, DlgType, Buttons, const QStringList&) override { return mrCancel; }
    bool InputQuery(const QString&, const QString&, QString&, Reference) override { return false; }
    bool PasswordQuery(const QString&, const QString&, QString&, Reference) override { return false; }
    QString openFileName(const QString&, const QString&, const QString&) override { return QString(); }
    QString saveFileName(const QString&, const QString&, const QString&) override { return QString(); }
    void showError(const QString&) override {}
    void showMessage(const QString&) override {}
};

int addSeries(Tdm& dm, int count)
{
    QSqlQuery q(dm.con);
    q.exec(QStringLiteral("INSERT INTO testseries (testseries_id, houses_id, farms_id, dev_sn, date) "
                          "VALUES (1, 4, 1, '2313-0001', '2024-03-05 07:59:00')"));
    const int id = q.lastInsertId().toInt();
    dm.beginTransaction();
    q.prepare(
        QStringLiteral("INSERT INTO measurements (testseries_id, value, mt, gender1, timestamp, number) "
                       "VALUES (:t, :v, 1, :g, :ts, :n)"));
    for (int i = 0; i < count; ++i) {
        q.bindValue(QStringLiteral(":t"), id);
        q.bindValue(QStringLiteral(":v"), 1200 + (i * 7919) % 700);
        q.bindValue(QStringLiteral(":g"), 1 + i % 3);
        q.bindValue(QStringLiteral(":ts"), QStringLiteral("2024-03-05 08:%1:%2")
                                               .arg(i / 60 % 60, 2, 10, QLatin1Char('0'))
                                               .arg(i % 60, 2, 10, QLatin1Char('0')));
        q.bindValue(QStringLiteral(":n"), i + 1);
        q.exec();
    }
    dm.commit();
    return id;
}

} // namespace

int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    QTextStream out(stdout);
    for (int count : {1000, 10000}) {
        QTemporaryDir dir;
        DataDir::setPath(dir.path());
        SilentDialogs dialogs;
        Tdm dm(dialogs);
        TEvaluation eval(dm);
        eval.sel.currentId = addSeries(dm, count);
        eval.onRowClick(false);

        TPageStore store;
        constexpr int Runs = 3;
        QElapsedTimer t;
        t.start();
        for (int r = 0; r < Runs; ++r) {
            TEvaluationReport report(dm, eval, store);
            report.PrintReport();
        }
        const double ms = double(t.nsecsElapsed()) / 1e6 / Runs;
        out << count << " weighings: " << store.pageCount << " pages, " << QString::number(ms, 'f', 1)
            << " ms per report, " << QString::number(ms / store.pageCount, 'f', 2) << " ms per page"
            << Qt::endl;
    }
    return 0;
}
