// How long the pages for the phone take to render for a flock of 60 weighing days: the houses
// page, the flock page (growth chart as SVG and the table of days) and the newest series page
// (statistics and histogram), each rendered from the database through the pages' read-only
// connection.
//
//   bench_web [--days N] [--per-day N] [--runs N] [--data DIR --house N]
//
// With --data the flock is added to a copy of a large folder (bench_stats makes one of 10M
// weighings) in a house of its own, so the pages are timed beside ten years of other series.
#include "core/app/datadir.h"
#include "core/app/dialogs.h"
#include "core/db/appcontext.h"
#include "core/flocks/flockbook.h"
#include "core/i18n/translator.h"
#include "core/web/webpages.h"

#include <QDate>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QProcess>
#include <QTemporaryDir>
#include <algorithm>
#include <functional>
#include <cstdio>

namespace {

// Confirms every message box with OK, turns down text and password prompts and file pickers,
// prints errors to standard error and drops messages.
class QuietDialogs : public Dialogs
{
public:
    int messageBox(const QString&, MessageKind, Buttons, const QStringList&) override { return AnsweredOk; }
    bool askText(const QString&, const QString&, QString&, Reference) override { return false; }
    bool askPassword(const QString&, const QString&, QString&, Reference) override { return false; }
    QString openFileName(const QString&, const QString&, const QString&) override { return {}; }
    QString saveFileName(const QString&, const QString&, const QString&) override { return {}; }
    void showError(const QString& t) override { std::fprintf(stderr, "%s\n", qPrintable(t)); }
    void showMessage(const QString&) override {}
};

// Runs floka-cli on the data folder dir, with args after --data-dir, and waits up to ten minutes.
// A timeout or a non-zero exit code prints its error output and returns false.
bool cli(const QString& dir, const QStringList& args)
{
    QProcess p;
    p.start(QStringLiteral(FLOKA_CLI), QStringList{QStringLiteral("--data-dir"), dir} + args);
    if (!p.waitForFinished(600000) || p.exitCode() != 0) {
        std::fprintf(stderr, "floka-cli %s failed: %s\n", qPrintable(args.join(QLatin1Char(' '))),
                     p.readAllStandardError().constData());
        return false;
    }
    return true;
}

// Returns the word after name, or def when name is absent or is the last argument.
QString arg(const QStringList& args, const QString& name, const QString& def)
{
    const int i = int(args.indexOf(name));
    return i >= 0 && i + 1 < args.size() ? args.at(i + 1) : def;
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const QStringList args = app.arguments();
    const int days = arg(args, QStringLiteral("--days"), QStringLiteral("60")).toInt();
    const int perDay = arg(args, QStringLiteral("--per-day"), QStringLiteral("200")).toInt();
    const int runs = arg(args, QStringLiteral("--runs"), QStringLiteral("30")).toInt();

    const QString house = arg(args, QStringLiteral("--house"), QStringLiteral("3"));
    const QString data = arg(args, QStringLiteral("--data"), QString());
    QTemporaryDir temporary;
    // Without --data the flock goes into a temporary folder given a German settings file. With
    // --data it is written into DIR itself.
    const QDir dir(data.isEmpty() ? temporary.path() : data);
    if (data.isEmpty()) {
        QFile s(dir.filePath(QStringLiteral("settings.ini")));
        s.open(QIODevice::WriteOnly);
        s.write("[General]\nlang=de\n");
    }
    DataDir::setPath(dir.path());
    TranslatorFile::installShipped(dir.path(), QCoreApplication::applicationDirPath());
    QFile curve(dir.filePath(QStringLiteral("curve.csv")));
    curve.open(QIODevice::WriteOnly);
    // Writes a target curve for days 0 to days + 10 with mixed = 42 + 38 × day, so day 60 gives
    // 2322.
    curve.write("day,mixed\n");
    for (int d = 0; d <= days + 10; ++d)
        curve.write(QByteArray::number(d) + ',' + QByteArray::number(42 + d * 38) + '\n');
    curve.close();
    // Hatch lies days + 2 days back and check-in days + 1 days back, which is 62 and 61 days with
    // the default of 60.
    const QString hatch = QDate::currentDate().addDays(-days - 2).toString(Qt::ISODate);
    const QString checkin = QDate::currentDate().addDays(-days - 1).toString(Qt::ISODate);
    // The steps run in order and stop at the first failure: the weighings, then the curve imported
    // as Mast, then the flock checked in, then Mast assigned to that flock, which needs both the
    // curve and the flock to exist.
    if (!cli(dir.path(), {"generate", "gaustest", "--days", QString::number(days), "--per-day", QString::number(perDay),
                          "--house", house, "--sn", "2313-0124", "--mean", "400", "--kind", "M", "--seed", "5"}) ||
        !cli(dir.path(), {"target", "import", curve.fileName(), "--name", "Mast"}) ||
        !cli(dir.path(), {"flock", "checkin", "--house", house, "--name", "Bench", "--breed", "Ross 308", "--origin",
                          "Nord", "--hatch", hatch, "--checkin", checkin}) ||
        !cli(dir.path(), {"flock", "target", "--house", house, "--curve", "Mast"}))
        return 1;

    QuietDialogs dialogs;
    // Opened only after floka-cli has finished writing, through the read-only view the pages use.
    AppContext dm(dialogs, AppContext::ReadOnlyView{QStringLiteral("bench-web")});
    // The flock page renders the newest flock of the house just checked in.
    const int flockId = FlockBook(dm).newestFlock(house.toInt());
    WebPages pages(dm, 1);
    struct Case
    {
        const char* name;
        std::function<WebPages::Page()> render;
    };
    // Each case renders one page through its lambda; the lambdas capture pages, flockId and house
    // by reference.
    const QList<Case> cases = {
        {"houses", [&] { return pages.houses(); }},
        {"flock", [&] { return pages.flock(flockId); }},
        {"series", [&] { return pages.series(house.toInt()); }},
    };
    std::printf("pages for a flock of %d weighing days, %d birds a day, %d runs each (ms)\n", days, perDay, runs);
    std::printf("%-26s %8s %8s %8s %9s\n", "page", "median", "min", "max", "bytes");
    for (const Case& c : cases) {
        QList<double> t;
        qsizetype bytes = 0;
        // Every run is timed by wall clock with no warm-up pass, and a status other than 200 exits
        // with 1. bytes keeps the HTML size of the last run.
        for (int i = 0; i < runs; ++i) {
            QElapsedTimer e;
            e.start();
            const WebPages::Page p = c.render();
            t << e.nsecsElapsed() / 1e6;
            bytes = p.html.size();
            if (p.status != 200) {
                std::fprintf(stderr, "%s: status %d\n", c.name, p.status);
                return 1;
            }
        }
        // After sorting, the median is the element at size/2, which is the upper middle for an
        // even count, and the first and last elements are the min and max.
        std::sort(t.begin(), t.end());
        std::printf("%-26s %8.1f %8.1f %8.1f %9lld\n", c.name, t.at(t.size() / 2), t.first(), t.last(),
                    static_cast<long long>(bytes));
    }
    return 0;
}
