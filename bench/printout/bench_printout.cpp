// Composes the evaluation report for series of 1000, 10000 and 100000 single weighings from a
// real database file and writes its pages to PDF: prints CPU milliseconds of building the pages
// (the weighing query and the event-log line of every row included) and of writing the same
// pages to PDF, and their ratio.
#include "core/analysis/evaluation.h"
#include "core/app/datadir.h"
#include "core/app/dialogs.h"
#include "core/db/appcontext.h"
#include "core/printout/evaluationreport.h"
#include "core/report/pagestore.h"
#include "core/report/reportrenderer.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QPdfWriter>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTextStream>
#include <algorithm>
#include <ctime>

namespace {

// Every question gets a refusal: message boxes answer Cancel, text and password prompts return
// false, file pickers return an empty path, and errors and messages are dropped, so nothing waits
// for a user.
struct SilentDialogs : Dialogs
{
    int messageBox(const QString&, MessageKind, Buttons, const QStringList&) override { return AnsweredCancel; }
    bool askText(const QString&, const QString&, QString&, Reference) override { return false; }
    bool askPassword(const QString&, const QString&, QString&, Reference) override { return false; }
    QString openFileName(const QString&, const QString&, const QString&) override { return QString(); }
    QString saveFileName(const QString&, const QString&, const QString&) override { return QString(); }
    void showError(const QString&) override {}
    void showMessage(const QString&) override {}
};

// Builds one series of count weighings in the fresh database and returns its testseries_id. The
// fixed id 1 is free because each size runs in its own temporary folder.
int addSeries(AppContext& dm, int count)
{
    QSqlQuery q(dm.connection());
    q.exec(QStringLiteral("INSERT INTO testseries (testseries_id, houses_id, farms_id, dev_sn, date) "
                          "VALUES (1, 4, 1, '2313-0001', '2024-03-05 07:59:00')"));
    const int id = q.lastInsertId().toInt();
    // All inserts go into one transaction, committed after the loop, so the rows are written
    // together rather than with one commit per row.
    dm.beginTransaction();
    q.prepare(
        QStringLiteral("INSERT INTO measurements (testseries_id, value, mt, gender1, timestamp, number) "
                       "VALUES (:t, :v, 1, :g, :ts, :n)"));
    for (int i = 0; i < count; ++i) {
        q.bindValue(QStringLiteral(":t"), id);
        // Values stay between 1200 and 1899. For example, row 1 gets 1200 + 7919 % 700 = 1200 +
        // 219 = 1419.
        q.bindValue(QStringLiteral(":v"), 1200 + (i * 7919) % 700);
        q.bindValue(QStringLiteral(":g"), 1 + i % 3);
        // Minutes and seconds come from the row index, so timestamps repeat every 3600 rows: row
        // 3661 gets 08:01:01, the same as row 61.
        q.bindValue(QStringLiteral(":ts"), QStringLiteral("2024-03-05 08:%1:%2")
                                               .arg(i / 60 % 60, 2, 10, QLatin1Char('0'))
                                               .arg(i % 60, 2, 10, QLatin1Char('0')));
        q.bindValue(QStringLiteral(":n"), i + 1);
        q.exec();
    }
    dm.commit();
    return id;
}

// Returns the CPU time of the whole process, all threads, in milliseconds. The difference between
// two calls times one step.
double cpuMs()
{
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return ts.tv_sec * 1e3 + ts.tv_nsec / 1e6;
}

// Sorts its own copy. For an even count it takes the upper of the two middle values, for example
// index 2 of four.
double median(QList<double> v)
{
    std::sort(v.begin(), v.end());
    return v.at(v.size() / 2);
}

} // namespace

int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    QTextStream out(stdout);
    const QStringList args = app.arguments();
    // Takes the value after --runs, at least 1. A missing value reads as 0 and so becomes 1. The
    // test is > 0 because index 0 is the program itself.
    const int runs = std::max(1, args.indexOf(QStringLiteral("--runs")) > 0
                                     ? args.value(args.indexOf(QStringLiteral("--runs")) + 1).toInt()
                                     : 3);
    out << "CPU ms, median of " << runs
        << " runs after a warm-up; build = the report's pages, pdf = the same "
        << "pages written to a PDF file" << Qt::endl;
    // Each size gets a new temporary folder, database and evaluation, so the sizes share no rows.
    for (int count : {1000, 10000, 100000}) {
        QTemporaryDir dir;
        DataDir::setPath(dir.path());
        SilentDialogs dialogs;
        AppContext dm(dialogs);
        Evaluation eval(dm, dm.translator());
        eval.sel.currentId = addSeries(dm, count);
        // Evaluates the inserted series once, outside the timing. Every report pass is built from
        // this same evaluation.
        eval.evaluateCurrent(false);

        PageStore store;
        QList<double> build, pdf;
        // Makes runs + 1 passes: the first warms up and is dropped, and the rest feed the medians.
        // The report and the PDF writer are made anew each pass, while store is shared, so every
        // pass writes its pages into the same PageStore and overwrites the same report.pdf.
        for (int r = 0; r <= runs; ++r) {
            const double t0 = cpuMs();
            EvaluationReport report(dm, dm.translator(), dm.eventLog(), eval, store);
            report.writeReport();
            const double t1 = cpuMs();
            QPdfWriter writer(dir.filePath(QStringLiteral("report.pdf")));
            // Renders pages 1 through pageCount, as the report set them.
            ReportRenderer::print(writer, store, 1, store.pageCount);
            const double t2 = cpuMs();
            if (r == 0) continue;
            build << t1 - t0;
            pdf << t2 - t1;
        }
        // The per-page figure divides the build median by the page count of the last pass. A
        // build/pdf ratio above 1 means composing took longer than writing the PDF.
        const double b = median(build), p = median(pdf);
        out << count << " weighings: " << store.pageCount << " pages, build " << QString::number(b, 'f', 1)
            << " ms (" << QString::number(b / store.pageCount, 'f', 2) << " ms per page), pdf "
            << QString::number(p, 'f', 1) << " ms, build/pdf " << QString::number(b / p, 'f', 2) << Qt::endl;
    }
    return 0;
}
