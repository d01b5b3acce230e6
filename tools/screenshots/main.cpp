// floka-screenshots --out DIR: fills a fresh data folder with generated flocks and saves the main
// window in German and English, in grams and pounds, as PNG files; --flocks saves the flock
// overview of a checked-in flock instead, --chick the chick weighing, --windows the smaller
// windows, --maintenance the two maintenance windows of a connected scale.
#include "core/analysis/evaluation.h"
#include "core/analysis/generators.h"
#include "core/app/clock.h"
#include "core/app/datadir.h"
#include "core/app/dialogs.h"
#include "core/app/settings.h"
#include "core/chick/beeper.h"
#include "core/chick/chickmode.h"
#include "core/db/appcontext.h"
#include "core/db/queryrows.h"
#include "core/exchange/cloudsettings.h"
#include "core/flocks/flockbook.h"
#include "core/flocks/targetbook.h"
#include "core/i18n/translator.h"
#include "core/printout/evaluationreport.h"
#include "core/report/pagestore.h"
#include "core/report/reportrenderer.h"
#include "core/scale/readoutsession.h"
#include "core/scale/scalelink.h"
#include "core/scale/scalemaintenance.h"
#include "core/web/webservice.h"
#include "core/web/websettings.h"
#include "scalesim.h"
#include "ui/chick/balancesettingswindow.h"
#include "ui/chick/chickwindow.h"
#include "ui/exchange/centralwindow.h"
#include "ui/exchange/clouddevicewindow.h"
#include "ui/exchange/resetscale.h"
#include "ui/exchange/uploadsettingswindow.h"
#include "ui/flocks/flockoverviewwindow.h"
#include "ui/i18n/translatoreditor.h"
#include "ui/main/mainwindow.h"
#include "ui/printout/aboutbox.h"
#include "ui/printout/logowindow.h"
#include "ui/printout/manualwindow.h"
#include "ui/printout/printout.h"
#include "ui/report/printpreview.h"
#include "ui/scale/scaleparameterswindow.h"
#include "ui/scale/scalesettingswindow.h"
#include "ui/scale/scalewindow.h"
#include "ui/web/phoneviewwindow.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QQueue>
#include <QRandomGenerator>
#include <QSqlQuery>
#include <QTabWidget>
#include <QTableView>
#include <QTemporaryDir>
#include <QTextStream>
#include <QTimer>
#include <cmath>
#include <functional>

namespace {

// Answers the generator's questions from a list; every other dialog is reported and refused.
class ScriptedDialogs : public Dialogs
{
public:
    // Filled by the caller before a generator runs; askText hands them out front first, one per
    // question, so their order must match the order in which the questions come.
    QQueue<QString> answers;
    // Answers message dialogs when set.
    std::function<int(const QString& msg, Buttons)> question;

    int messageBox(const QString& msg, MessageKind, Buttons buttons, const QStringList&) override
    {
        if (question) return question(msg, buttons);
        QTextStream(stderr) << "question: " << msg << '\n';
        // With no callback every message dialog is refused, so an unexpected question ends as if
        // cancelled and shows up on stderr.
        return AnsweredCancel;
    }
    bool askText(const QString&, const QString&, QString& value, Reference) override
    {
        // An empty queue returns false, as a cancelled dialog would.
        if (answers.isEmpty()) return false;
        value = answers.dequeue();
        return true;
    }
    // No password is given and no file is picked, so every flow that needs one sees a cancelled
    // choice.
    bool askPassword(const QString&, const QString&, QString&, Reference) override { return false; }
    QString openFileName(const QString&, const QString&, const QString&) override { return {}; }
    QString saveFileName(const QString&, const QString&, const QString&) override { return {}; }
    void showError(const QString& text) override { QTextStream(stderr) << "error: " << text << '\n'; }
    void showMessage(const QString& text) override { QTextStream(stderr) << "message: " << text << '\n'; }
};

// A fixed "now", so that the pictures do not change from run to run.
class FixedClock : public Clock
{
public:
    // Installed in main before any window or generator is built, so every age, check-in and report
    // date is counted from this one moment.
    QDateTime now() const override { return QDateTime(QDate(2026, 11, 20), QTime(7, 30)); }
};

void settle()
{
    // Several passes, because events handled in one pass, such as a layout change, can post
    // further ones such as repaints that must run before a window is grabbed.
    for (int i = 0; i < 5; ++i)
        QApplication::processEvents();
}

// The readout window in English while it downloads the second of three series from the simulated
// scale, and the first page of the evaluation report of three days of house 3.
bool shootReadout(ScriptedDialogs& dialogs, const QString& out)
{
    // Written before the AppContext below is built.
    Settings s;
    s.setValue(Keys::Lang, QStringLiteral("en"));
    s.setValue(Keys::Comport, QStringLiteral("COM4"));
    ScaleScenario sc;
    sc.serial = QStringLiteral("2315001");
    sc.version = QStringLiteral("V1.8.2");
    sc.timezone = 1;
    sc.offset = 99;
    const qint64 day = 86400;
    // Real time, not the fixed clock: the series are placed relative to today's date.
    const qint64 now = QDateTime::currentSecsSinceEpoch();
    for (int i = 0; i < 3; ++i) {
        SimSeries series;
        series.id = quint16(i + 1);
        // Midnight UTC of the day three, two and one days before today, plus six hours; for i = 0
        // that is 06:00 UTC three days ago.
        series.ut = (now / day - 3 + i) * day + 6 * 3600;
        series.tz = 1;
        series.stall = 30003;
        ScaleScenario::generate(series, 400, 20);
        sc.series << series;
    }
    ScaleSimulator sim(sc);
    // Slow enough for the picture to catch the download half way.
    sim.setBaud(9600);
    QString error;
    // Port 4 here matches the COM4 written to the settings above.
    if (!sim.start(DataDir::path(), 4, &error)) {
        QTextStream(stderr) << "simulated scale: " << error << '\n';
        return false;
    }
    AppContext dm(dialogs);
    dm.translator().startLanguage(QStringLiteral("en"));
    // The clock question is answered No; every other question gets All, Yes or Ok, whichever the
    // buttons offer first in that order.
    dialogs.question = [&dm](const QString& msg, Dialogs::Buttons buttons) {
        if (msg.startsWith(dm.tr(QStringLiteral("Differenz größer als 5 Min, Zeit neustellen?"))))
            return int(Dialogs::AnsweredNo);
        if (buttons.testFlag(Dialogs::AllButton)) return int(Dialogs::AnsweredAll);
        return int(buttons.testFlag(Dialogs::YesButton) ? Dialogs::AnsweredYes : Dialogs::AnsweredOk);
    };
    const QString file = QDir(out).filePath(QStringLiteral("readout-en.png"));
    bool shot = false;
    QTimer timer;
    // Polls every 20 ms while the readout runs, since the timer only fires while runScaleReadout
    // handles events; it grabs the visible scale window once its bar is at least half full and its
    // label names series 2.
    QObject::connect(&timer, &QTimer::timeout, [&] {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            auto* bar = w->objectName() == QLatin1String("frmScale") && w->isVisible()
                            ? w->findChild<QProgressBar*>(QStringLiteral("pbBlocks"))
                            : nullptr;
            // Example: with a maximum of 400 the grab waits until the value reaches 200; a bar
            // with a maximum below 100 is never grabbed.
            if (shot || !bar || !bar->isVisible() || bar->maximum() < 100 ||
                bar->value() < bar->maximum() / 2)
                continue;
            const auto* label = w->findChild<QLabel*>(QStringLiteral("lblProgress"));
            // The spaces around 2 keep numbers such as 12 or 20 in the label from matching.
            if (!label || !label->text().contains(QStringLiteral(" 2 "))) continue;
            // shot stays false when saving fails, so a later tick tries again.
            shot = w->grab().save(file);
        }
    });
    timer.start(20);
    // Returns only when the readout is over; the timer above fires inside it.
    runScaleReadout(dm, nullptr);
    timer.stop();
    // Cleared before dm is destroyed at the end of this function, since the callback holds a
    // reference to it.
    dialogs.question = nullptr;
    sim.stop();
    // Without a picture the run fails, e.g. when series 2 went by between two polls.
    if (!shot) {
        QTextStream(stderr) << "the download ended before the picture was taken\n";
        return false;
    }
    QTextStream(stdout) << file << '\n';
    return true;
}

bool shootReportPage(ScriptedDialogs& dialogs, const QString& out, const QString& lang)
{
    // Each language gets its own setting, context and translator, so the page's texts follow lang.
    Settings().setValue(Keys::Lang, lang);
    AppContext dm(dialogs);
    dm.translator().startLanguage(lang);
    Evaluation eval(dm, dm.translator());
    QSqlQuery q(dm.connection());
    // The three newest series of house 3, newest first; with none the page cannot be made and the
    // call fails.
    q.exec(QStringLiteral("SELECT _id FROM testseries WHERE houses_id = 3 ORDER BY date DESC LIMIT 3"));
    while (QueryRows::next(q))
        eval.sel.selectedIds << q.value(0).toInt();
    if (eval.sel.selectedIds.isEmpty()) return false;
    // The first id is the newest by the ORDER BY, so it becomes the current series.
    eval.sel.currentId = eval.sel.selectedIds.first();
    eval.evaluateCurrent(false);
    PageStore store;
    EvaluationReport report(dm, dm.translator(), dm.eventLog(), eval, store);
    // Taken from the fixed clock so that the printed date is the same in every run.
    report.printDate = Clock::instance().now();
    if (!report.writeReport()) return false;
    const QString file = QDir(out).filePath(QStringLiteral("report-page-%1.png").arg(lang));
    // Only page 1 is rendered and saved.
    if (!ReportRenderer::screenPage(store, 1, 96).save(file)) return false;
    QTextStream(stdout) << file << '\n';
    return true;
}

// Opens the flock overview in German and then English, in grams, and hands it to shoot.
bool eachFlockOverview(ScriptedDialogs& dialogs,
                       const std::function<bool(FlockOverviewWindow&, const QString&)>& shoot)
{
    // A new AppContext per language, built after the settings are written, so each pass starts
    // from German or English and grams.
    for (const QString& lang : {QStringLiteral("de"), QStringLiteral("en")}) {
        Settings().setValue(Keys::Lang, lang);
        Settings().setValue(Keys::Unit, QStringLiteral("g"));
        AppContext dm(dialogs);
        dm.translator().startLanguage(lang);
        FlockOverviewWindow w(dm);
        // A fixed size, independent of --size.
        w.resize(1200, 760);
        w.show();
        // Lets the window lay out and paint before shoot grabs it.
        settle();
        if (!shoot(w, lang)) return false;
    }
    return true;
}

// A broiler flock of house 3 weighed on 50 days and checked in before its first weighing; its
// overview in German and English.
bool shootFlocks(ScriptedDialogs& dialogs, const QString& out)
{
    Printout::startUp();
    {
        // The generation runs in its own scope so that its AppContext is gone before the overview
        // opens its own.
        AppContext dm(dialogs);
        Generators gen(dm, dm.translator(), dialogs);
        gen.seed = 20261120;
        // As in main's default data, the first four answers give 50 weighing days, 200 birds a
        // day, house 3 and the scale serial; the last two are passed as they stand.
        dialogs.answers << QStringList{QStringLiteral("50"),  QStringLiteral("200"),
                                       QStringLiteral("3"),   QStringLiteral("2313-0124"),
                                       QStringLiteral("300"), QStringLiteral("M")};
        // The test data must be generated or the run fails before any flock is saved.
        if (!gen.createGaussTest()) return false;
        FlockInput in;
        in.house = 3;
        in.name = QStringLiteral("Durchgang 47");
        in.origin = QStringLiteral("Brüterei Nord");
        in.breed = QStringLiteral("Ross 308");
        // Check-in 51 days and hatch 52 days before the fixed now; the save must report CheckedIn
        // or the run fails.
        in.checkIn = Clock::instance().now().date().addDays(-51);
        in.hatch = in.checkIn.addDays(-1);
        DialogFlockQuestions questions(dialogs);
        if (FlockBook(dm).save(in, questions) != FlockBook::SaveResult::CheckedIn) return false;
    }
    // Saved as flocks-de.png and flocks-en.png; a failed save stops before the second language.
    return eachFlockOverview(dialogs, [&out](FlockOverviewWindow& w, const QString& lang) {
        const QString file = QDir(out).filePath(QStringLiteral("flocks-%1.png").arg(lang));
        if (!w.grab().save(file)) return false;
        QTextStream(stdout) << file << '\n';
        return true;
    });
}

// Weighs a house on days `from` to `to` of age with birds around mean(age) at a CV of cv(age)
// (fewer birds every 7th day) on scale `sn`, as one series a day.
bool weighDays(AppContext& dm, QRandomGenerator& rnd, int house, const QString& sn, const QDate& hatch,
               int from, int to, const std::function<double(int)>& mean, const std::function<double(int)>& cv)
{
    // Two prepared statements reused for every row; only the bound values change between
    // executions.
    QSqlQuery ts(dm.connection()), m(dm.connection());
    ts.prepare(QStringLiteral("INSERT INTO testseries (testseries_id, houses_id, farms_id, dev_sn, date) "
                              "VALUES (:n, :h, 1, :sn, :d)"));
    m.prepare(
        QStringLiteral("INSERT INTO measurements (testseries_id, value, mt, gender1, timestamp, number) "
                       "VALUES (:t, :v, 1, 3, :ts, :n)"));
    // One transaction around all inserts; a failed insert returns before commit.
    dm.beginTransaction();
    for (int age = from; age <= to; ++age) {
        const QDate day = hatch.addDays(age);
        // Every series and weighing of a day carries the same 07:00 time on that day.
        const QString at = day.toString(Qt::ISODate) + QStringLiteral(" 07:00:00");
        // The age doubles as testseries_id, e.g. day 12 of age is series 12.
        ts.bindValue(QStringLiteral(":n"), age);
        ts.bindValue(QStringLiteral(":h"), house);
        ts.bindValue(QStringLiteral(":sn"), sn);
        ts.bindValue(QStringLiteral(":d"), at);
        if (!ts.exec()) return false;
        // The generated row id, not the age, links the weighings to their series.
        const int id = ts.lastInsertId().toInt();
        // Ages 7, 14, 21, 28 and 35 get 80 birds, all others 150.
        const int birds = age % 7 == 0 ? 80 : 150;
        for (int b = 0; b < birds; ++b) {
            // Box-Muller transform: two uniform numbers give one standard normal z; u1 is kept
            // above zero because log(0) is not finite.
            const double u1 = std::max(1e-9, rnd.generateDouble()), u2 = rnd.generateDouble();
            const double z = std::sqrt(-2 * std::log(u1)) * std::cos(2 * M_PI * u2);
            m.bindValue(QStringLiteral(":t"), id);
            // A bird weighs mean times (1 + cv times z), rounded and at least 10; e.g. mean 2000,
            // cv 0.08 and z = 1.5 give 2240.
            m.bindValue(QStringLiteral(":v"), std::max(10, int(std::lround(mean(age) * (1 + cv(age) * z)))));
            m.bindValue(QStringLiteral(":ts"), at);
            m.bindValue(QStringLiteral(":n"), b + 1);
            // Birds are numbered from 1 within their series.
            if (!m.exec()) return false;
        }
    }
    dm.commit();
    return true;
}

// Checks a flock of the example curve's breed into a house, hatched on `hatch`.
bool checkInExample(ScriptedDialogs& dialogs, AppContext& dm, int house, const QString& name,
                    const QDate& hatch)
{
    // Check-in falls one day after hatch; true only when the save reports CheckedIn.
    FlockInput in;
    in.house = house;
    in.name = name;
    in.origin = QStringLiteral("Brüterei Nord");
    in.breed = QStringLiteral("Example (made up)");
    in.hatch = hatch;
    in.checkIn = hatch.addDays(1);
    DialogFlockQuestions questions(dialogs);
    return FlockBook(dm).save(in, questions) == FlockBook::SaveResult::CheckedIn;
}

// A flock of house 5 weighed daily from day 3 to day 35 that keeps near the made-up example
// curve and falls behind it in the last week, compared with that curve.
bool exampleFlock(ScriptedDialogs& dialogs, QDate& hatch)
{
    AppContext dm(dialogs);
    // The curve file named by FLOKA_EXAMPLE_CURVE is imported under the name the flocks use as
    // their breed; a missing file or a failed import gives false.
    QFile f(QStringLiteral(FLOKA_EXAMPLE_CURVE));
    QString error;
    if (!f.open(QIODevice::ReadOnly) ||
        !TargetBook(dm).importCsv(QStringLiteral("Example (made up)"), f.readAll(), error))
        return false;
    // Looked up by name after the import; the weight lambdas below read from it.
    const auto curve = TargetBook(dm).curveNamed(QStringLiteral("Example (made up)"));
    // Hatch 36 days before the fixed now, so day 35 of age, the last one weighed, is the day
    // before.
    hatch = Clock::instance().now().date().addDays(-36);
    // A fixed seed keeps the weights equal from run to run. Day 30 weighs 0.98 of the curve at a
    // CV of 0.092, day 35 0.93 at 0.122.
    QRandomGenerator rnd(20261120);
    // On track, then 1 % further behind each day of the last week, and more uneven.
    if (!weighDays(
            dm, rnd, 5, QStringLiteral("2313-0124"), hatch, 3, 35,
            [&](int age) { return *curve->weightAt(age) * (age < 29 ? 1.0 : 1.0 - 0.01 * (age - 28)); },
            [](int age) { return age < 29 ? 0.08 : 0.08 + 0.006 * (age - 28); }))
        return false;
    // The flock of house 5 is checked in after its weighings are stored.
    return checkInExample(dialogs, dm, 5, QStringLiteral("Durchgang 48"), hatch);
}

// The example flock; its overview with that curve, chart and days, in German and English.
bool shootTargets(ScriptedDialogs& dialogs, const QString& out)
{
    Printout::startUp();
    QDate hatch;
    if (!exampleFlock(dialogs, hatch)) return false;
    return eachFlockOverview(dialogs, [&out](FlockOverviewWindow& w, const QString& lang) {
        // Tab 0 is saved as chart and tab 1 as days, each after settle so that the switched tab is
        // painted.
        for (int tab = 0; tab < 2; ++tab) {
            w.tabs()->setCurrentIndex(tab);
            settle();
            const QString file = QDir(out).filePath(
                QStringLiteral("targets-%1-%2.png").arg(QLatin1String(tab == 0 ? "chart" : "days"), lang));
            if (!w.grab().save(file)) return false;
            QTextStream(stdout) << file << '\n';
        }
        return true;
    });
}

// The example flock with the forecast of 2500 g under its chart, and beside it two houses of the
// same age: house 6 on its curve, weighed on the last day also by a second scale 7 % lighter,
// house 7 15 % behind. The chart and the houses side by side, in German and English.
bool shootForecast(ScriptedDialogs& dialogs, const QString& out)
{
    Printout::startUp();
    QDate hatch;
    // exampleFlock returns its hatch date here so that houses 6 and 7 are of the same age.
    if (!exampleFlock(dialogs, hatch)) return false;
    {
        // Scoped so that this context is closed before the overview opens one per language.
        AppContext dm(dialogs);
        const auto curve = TargetBook(dm).curveNamed(QStringLiteral("Example (made up)"));
        // One generator for all three calls, with a seed of its own; the order of the calls
        // decides which draws each house gets, so reordering them changes the pictures.
        QRandomGenerator rnd(20261121);
        const auto even = [](int) { return 0.08; };
        const auto onCurve = [&](int age) { return *curve->weightAt(age); };
        // House 6 gets days 3 to 35 on the curve from one scale and one more series on day 35
        // alone at 0.93 of the curve from another; house 7 stays at 0.85 throughout.
        if (!weighDays(dm, rnd, 6, QStringLiteral("2313-0125"), hatch, 3, 35, onCurve, even) ||
            !weighDays(
                dm, rnd, 6, QStringLiteral("2313-0126"), hatch, 35, 35,
                [&](int age) { return 0.93 * onCurve(age); }, even) ||
            !weighDays(
                dm, rnd, 7, QStringLiteral("2313-0127"), hatch, 3, 35,
                [&](int age) { return 0.85 * onCurve(age); }, even) ||
            !checkInExample(dialogs, dm, 6, QStringLiteral("Durchgang 49"), hatch) ||
            !checkInExample(dialogs, dm, 7, QStringLiteral("Durchgang 50"), hatch))
            return false;
    }
    // Written before eachFlockOverview builds its contexts, so every overview below has 2500 set.
    Settings().setValue(Keys::GrowthForecastWeight, QStringLiteral("2500"));
    return eachFlockOverview(dialogs, [&out](FlockOverviewWindow& w, const QString& lang) {
        // House 5's flock is the first in the list.
        for (const auto& [tab, name] : {std::pair{0, "forecast"}, std::pair{2, "compare"}}) {
            // Tab 0 gives the forecast picture and tab 2 the comparison; tab 1 is not saved here.
            w.tabs()->setCurrentIndex(tab);
            settle();
            const QString file =
                QDir(out).filePath(QStringLiteral("%1-%2.png").arg(QLatin1String(name), lang));
            if (!w.grab().save(file)) return false;
            QTextStream(stdout) << file << '\n';
        }
        return true;
    });
}

// The two maintenance windows filled from the simulated scale: the "Parameter" window with its
// serial-number panel shown, and the service settings, in German and English.
bool shootMaintenance(ScriptedDialogs& dialogs, const QString& out)
{
    Printout::startUp();
    ScaleScenario sc;
    sc.serial = QStringLiteral("2315001");
    sc.timezone = 1;
    // The scale's clock agrees with the program's fixed "now": no question about setting it.
    sc.clock = Clock::instance().now().toSecsSinceEpoch();
    ScaleParams p;
    p.calXMax = 52000;
    p.calXMin = 1200;
    p.calYMax = 20000;
    p.calYMin = 35;
    p.beep = 1;
    p.timeout = 30;
    p.tare = 1;
    p.ad1kg = 8431608;
    p.adTara = 8388608;
    p.deviation = 10;
    p.minWeight = 200;
    sc.params = p.answerRecord();
    ScaleSimulator sim(sc);
    QString error;
    // The same port 4 that each link opens below.
    if (!sim.start(DataDir::path(), 4, &error)) {
        QTextStream(stderr) << "simulated scale: " << error << '\n';
        return false;
    }
    // The simulator runs once for both languages; each pass opens, uses and closes its own link.
    for (const char* code : {"de", "en"}) {
        const QString lang = QString::fromLatin1(code);
        Settings().setValue(Keys::Lang, lang);
        AppContext dm(dialogs);
        dm.translator().startLanguage(lang);
        // The port as a readout holds it, with serial number and clock read.
        ScaleLink link(dm.eventLog());
        // A port that is not ready fails the whole run.
        link.resetProtocol();
        link.openPort(4);
        if (!link.portReady()) return false;
        link.startTimer();
        ScaleMaintenance maintenance(dm.translator(), dm.dialogs(), link);
        std::optional<int> tz;
        std::optional<ScaleParams> read;
        // Only the last results are kept: tz for the windows, and read as proof that the scale
        // answered.
        QObject::connect(&maintenance, &ScaleMaintenance::clockRead, [&](int t, qint64, qint64) { tz = t; });
        QObject::connect(&maintenance, &ScaleMaintenance::paramsRead,
                         [&](const ScaleParams& params) { read = params; });
        // Serial number, clock and parameters, one after the other, as a readout reads them.
        auto await = [&](auto start) {
            // Each step runs in a local event loop that quits on ended, so the next request starts
            // only after the previous one has finished.
            QEventLoop loop;
            QObject::connect(&maintenance, &ScaleMaintenance::ended, &loop, &QEventLoop::quit);
            start();
            loop.exec();
        };
        await([&] { maintenance.readSerial(); });
        await([&] { maintenance.readClock(); });
        await([&] { maintenance.readParams(); });
        // Without parameters the settings window cannot be filled, so the run stops.
        if (!read) {
            QTextStream(stderr) << "the simulated scale did not answer\n";
            return false;
        }
        // tz may be empty if no clock was read; it is passed on as it is.
        ScaleParametersWindow parameter(dm, link, tz);
        parameter.toggleSerialPanel();
        parameter.show();
        settle();
        const QString file = QDir(out).filePath(QStringLiteral("maintenance-parameter-%1.png").arg(lang));
        if (!parameter.grab().save(file)) return false;
        QTextStream(stdout) << file << '\n';
        // Closed before the settings window opens, so each grab shows one window.
        parameter.close();
        ScaleSettingsWindow settings(dm, link, tz);
        // Filled from the parameters read above, not read again.
        settings.fill(*read);
        settings.show();
        settle();
        const QString settingsFile =
            QDir(out).filePath(QStringLiteral("maintenance-settings-%1.png").arg(lang));
        if (!settings.grab().save(settingsFile)) return false;
        QTextStream(stdout) << settingsFile << '\n';
        settings.close();
        // Closing the port lets the next language open port 4 again.
        link.closePort();
    }
    return true;
}

// Does nothing on beep, so no sound plays while the chick window is driven.
class SilentBeeper : public Beeper
{
public:
    void beep(int, int) override {}
};

// The chick weighing placing chicks: one series of five chicks stored, the second one under way
// with a chick on the pan, the stored series' weighings shown.
bool shootChickWindow(Dialogs& dialogs, const QString& lang, const QString& out)
{
    // The chick window reads its own language key, mode, port and stability setting; all are
    // written before it is built.
    Settings s;
    s.setValue(Keys::LangChick, lang);
    s.setValue(Keys::BalanceMode, ChickModes::toSetting(ChickMode::Placing));
    s.setValue(Keys::BalanceComport, QStringLiteral("8"));
    s.setValue(Keys::BalanceStability, QStringLiteral("0"));
    // Each language weighs in a database of its own.
    QFile::remove(DataDir::file(QStringLiteral("floka.db")));
    AppContext dm(dialogs);
    SilentBeeper beeper;
    ChickWindow w(dm, &beeper);
    w.resize(1180, 700);
    w.show();
    settle();
    // Fixed values typed into two fields before the first reading arrives.
    w.findChild<QLineEdit*>(QStringLiteral("etara"))->setText(QStringLiteral("0"));
    w.findChild<QLineEdit*>(QStringLiteral("estall"))->setText(QStringLiteral("12"));
    ChickSession& session = w.session();
    // Feeds the session one scale line with two decimals and a g, e.g. 41.62 becomes 41.62g and 0
    // becomes 0.00g.
    auto line = [&](double g) { session.evaluateLine(QByteArray::number(g, 'f', 2) + "g"); };
    // Two zero readings, then each chick sent twice and followed by a zero reading, five times
    // over, before the series is ended.
    line(0);
    line(0);
    for (double chick : {41.62, 38.95, 44.10, 40.37, 42.81}) {
        line(chick);
        line(chick);
        line(0);
    }
    session.endSeries();
    // The second series: three zero readings, two chicks in the same pattern, then 42.37 twice
    // with no zero after, so it is still on the pan when grabbed.
    line(0);
    line(0);
    line(0);
    for (double chick : {39.44, 43.08}) {
        line(chick);
        line(chick);
        line(0);
    }
    line(42.37);
    line(42.37);
    w.findChild<QPushButton*>(QStringLiteral("Button1"))->setChecked(true);
    auto* list = w.findChild<QTableView*>(QStringLiteral("dbtestkern"));
    list->setCurrentIndex(list->model()->index(0, 1));
    settle();
    const QString file = QDir(out).filePath(QStringLiteral("chick-%1.png").arg(lang));
    // Both pictures are tried and both paths printed even when a save fails; the result needs
    // both.
    const bool ok = w.grab().save(file);
    QTextStream(stdout) << file << '\n';
    BalanceSettingsWindow& config = w.configuration();
    config.show();
    settle();
    const QString configFile = QDir(out).filePath(QStringLiteral("chick-config-%1.png").arg(lang));
    const bool configOk = config.grab().save(configFile);
    QTextStream(stdout) << configFile << '\n';
    config.close();
    w.close();
    return ok && configOk;
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QCommandLineParser cli;
    cli.addHelpOption();
    // --out defaults to docs and --size to 1400x860; --langs has no default.
    cli.addOption({QStringLiteral("out"), QStringLiteral("Folder for the PNG files."), QStringLiteral("dir"),
                   QStringLiteral("docs")});
    cli.addOption({QStringLiteral("size"), QStringLiteral("Window size, WIDTHxHEIGHT."),
                   QStringLiteral("size"), QStringLiteral("1400x860")});
    cli.addOption({QStringLiteral("langs"),
                   QStringLiteral("Comma-separated language codes to render in both units."),
                   QStringLiteral("codes"), QString()});
    cli.addOption({QStringLiteral("report"),
                   QStringLiteral("Render the preview window with this saved report instead."),
                   QStringLiteral("file")});
    // The mode switches take no value; they are checked below in a fixed order and the first one
    // set decides what runs.
    cli.addOption({QStringLiteral("windows"), QStringLiteral("Render the secondary windows instead.")});
    cli.addOption({QStringLiteral("flocks"),
                   QStringLiteral("Render the flock overview in German and English instead.")});
    cli.addOption({QStringLiteral("targets"),
                   QStringLiteral("Render the flock overview against the example target curve instead.")});
    cli.addOption({QStringLiteral("forecast"),
                   QStringLiteral("Render the forecast and the houses side by side instead.")});
    cli.addOption({QStringLiteral("chick"),
                   QStringLiteral("Render the chick weighing in German and English instead.")});
    cli.addOption({QStringLiteral("readout"),
                   QStringLiteral("Render the readout window during a download and a report page instead.")});
    cli.addOption({QStringLiteral("maintenance"),
                   QStringLiteral("Render the two maintenance windows in German and English instead.")});
    cli.process(app);
    // Example: 1400x860 gives 1400 by 860; 1400 alone leaves the height at 0 and is refused, as is
    // any side under 200.
    const QStringList size = cli.value(QStringLiteral("size")).split(QLatin1Char('x'));
    const QSize windowSize(size.value(0).toInt(), size.value(1).toInt());
    if (windowSize.width() < 200 || windowSize.height() < 200) {
        QTextStream(stderr) << "bad --size\n";
        return 1;
    }
    const QString out = cli.value(QStringLiteral("out"));
    // mkpath also creates missing parent folders and succeeds when the folder already exists.
    if (!QDir().mkpath(out)) {
        QTextStream(stderr) << "cannot create " << out << '\n';
        return 1;
    }

    // A fresh data folder, removed when main returns; it becomes DataDir before any AppContext is
    // built, so no run touches existing data.
    QTemporaryDir data;
    if (!data.isValid()) return 1;
    DataDir::setPath(data.path());
    TranslatorFile::installShipped(data.path(), QCoreApplication::applicationDirPath());
    // Must live as long as it is installed; as a local of main it outlasts every use.
    FixedClock clock;
    Clock::setInstance(&clock);

    ScriptedDialogs dialogs;
    // These modes need no generated data and return before it is made.
    if (cli.isSet(QStringLiteral("chick"))) {
        bool ok = true;
        for (const char* lang : {"de", "en"})
            ok = shootChickWindow(dialogs, QString::fromLatin1(lang), out) && ok;
        return ok ? 0 : 1;
    }
    if (cli.isSet(QStringLiteral("windows"))) {
        Printout::startUp();
        Settings().setValue(Keys::Lang, QStringLiteral("en"));
        AppContext dm(dialogs);
        dm.translator().startLanguage(QStringLiteral("en"));
        auto shoot = [&](QWidget& w, const char* name) {
            // Every window goes through show, settle, grab and close; the path is printed even
            // when saving fails.
            w.show();
            settle();
            const QString file = QDir(out).filePath(QStringLiteral("window-%1.png").arg(QLatin1String(name)));
            const bool ok = w.grab().save(file);
            QTextStream(stdout) << file << '\n';
            w.close();
            return ok;
        };
        // All windows are built before the first grab; the chain of shoot calls stops at the first
        // failure, so the windows after it are then not saved.
        TranslationEditor translator(dm.translator(), dialogs);
        AboutBox about(dm.translator());
        LogoSettingsWindow logo(dm);
        CloudDeviceWindow device(dm, dialogs);
        ResetScaleWindow reset(dm, dialogs);
        // The own-database window as an integrator leaves it on a farm PC.
        CentralConfig central;
        central.host = QStringLiteral("db.example.com");
        central.database = QStringLiteral("floka");
        central.user = QStringLiteral("farm_nordhof");
        central.site = QStringLiteral("Nordhof");
        central.passfile = QStringLiteral("/home/farm/.config/floka/central.pgpass");
        // Saved before CentralWindow is built on the next line.
        central.save(Settings());
        CentralWindow centralWindow(dm, dialogs);
        QWidget manualParent;
        // The manual opens in German under a parent widget of its own; a null result fails the
        // chain without a grab.
        ManualWindow* manual = Printout::openManual(&dm, UiLanguage::German, &manualParent);
        bool ok = shoot(translator, "translator") && shoot(about, "about") && shoot(logo, "logo") &&
                  shoot(device, "device") && shoot(reset, "reset") && shoot(centralWindow, "central") &&
                  manual && shoot(*manual, "manual");
        // The upload settings as a farm PC has them once the supplier's address is entered, in
        // the languages of the manual.
        CloudSettings cloud;
        // Saved before the upload windows are built in the loop below.
        cloud.destination = CloudSettings::Destination::Cloud;
        cloud.endpoint = QStringLiteral("https://upload.example.net/android");
        cloud.save(Settings());
        // The language switches before each window is built, giving one picture per language.
        for (const char* lang : {"de", "en"}) {
            dm.translator().startLanguage(QString::fromLatin1(lang));
            UploadSettingsWindow upload(dm, dialogs);
            const QByteArray name = QByteArray("upload-settings-") + lang;
            // ok goes last so both languages are shot even after an earlier failure.
            ok = shoot(upload, name.constData()) && ok;
        }
        // The view for the phone switched on, with its link and QR code; on the loopback address
        // and a port of its own so that the picture never depends on this PC's network.
        WebSettings web;
        // Saved and applied to the service before the phone views are built; the service is
        // stopped once both are saved.
        web.enabled = true;
        web.address = QHostAddress(QHostAddress::LocalHost);
        web.port = 18087;
        web.save();
        WebService service;
        service.apply();
        for (const char* lang : {"de", "en"}) {
            dm.translator().startLanguage(QString::fromLatin1(lang));
            PhoneViewWindow phone(dm, service);
            const QByteArray name = QByteArray("phone-view-") + lang;
            ok = shoot(phone, name.constData()) && ok;
        }
        service.stop();
        return ok ? 0 : 1;
    }
    // The remaining modes in this order; each returns 1 when its function fails.
    if (cli.isSet(QStringLiteral("maintenance"))) return shootMaintenance(dialogs, out) ? 0 : 1;
    if (cli.isSet(QStringLiteral("flocks"))) return shootFlocks(dialogs, out) ? 0 : 1;
    if (cli.isSet(QStringLiteral("targets"))) return shootTargets(dialogs, out) ? 0 : 1;
    if (cli.isSet(QStringLiteral("forecast"))) return shootForecast(dialogs, out) ? 0 : 1;
    // Shows the given saved report file at the --size size; this mode needs no generated data.
    if (cli.isSet(QStringLiteral("report"))) {
        AppContext dm(dialogs);
        PrintPreview preview(dialogs);
        preview.setStartFile(cli.value(QStringLiteral("report")));
        preview.resize(windowSize);
        preview.show();
        settle();
        const QString file = QDir(out).filePath(QStringLiteral("preview.png"));
        if (!preview.grab().save(file)) return 1;
        QTextStream(stdout) << file << '\n';
        return 0;
    }
    // Counts saved main-window pictures, compared with the number of shots at the end.
    int written = 0;
    {
        // Generated in its own scope so that this context is closed before each shot opens a new
        // one.
        AppContext dm(dialogs);
        Generators gen(dm, dm.translator(), dialogs);
        gen.seed = 20261120;
        // Two houses of broilers, nine weighing days each, 240 birds a day.
        for (const char* house : {"3", "4"}) {
            // Cleared so that answers left over from one house cannot shift those of the next.
            dialogs.answers.clear();
            dialogs.answers << QStringList{QStringLiteral("9"),        QStringLiteral("240"),
                                           QString::fromLatin1(house), QStringLiteral("2313-0124"),
                                           QStringLiteral("1450"),     QStringLiteral("M")};
            // Any failure ends the program before a picture is taken.
            if (!gen.createGaussTest()) {
                QTextStream(stderr) << "generating test data failed\n";
                return 1;
            }
        }
    }

    // Needs the generated houses: shootReportPage evaluates house 3.
    if (cli.isSet(QStringLiteral("readout"))) {
        Printout::startUp();
        // the manual's picture in each language it is written in
        bool report = true;
        // report goes last in the && so every language is rendered even after a failure; the
        // readout follows in English.
        for (const char* lang : {"de", "en", "cn", "ru", "es"})
            report = shootReportPage(dialogs, out, QString::fromLatin1(lang)) && report;
        Settings().setValue(Keys::Lang, QStringLiteral("en"));
        return shootReadout(dialogs, out) && report ? 0 : 1;
    }

    // By default the README's four pictures.
    QList<std::pair<QString, QString>> shots = {{QStringLiteral("de"), QStringLiteral("g")},
                                                {QStringLiteral("en"), QStringLiteral("g")},
                                                {QStringLiteral("de"), QStringLiteral("lbs")},
                                                {QStringLiteral("en"), QStringLiteral("lbs")}};
    // Replaces the four default shots; e.g. --langs ru,es gives ru g, ru lbs, es g, es lbs, and
    // SkipEmptyParts drops empty codes.
    if (cli.isSet(QStringLiteral("langs"))) {
        shots.clear();
        for (const QString& code :
             cli.value(QStringLiteral("langs")).split(QLatin1Char(','), Qt::SkipEmptyParts))
            for (const char* unit : {"g", "lbs"})
                shots.append({code, QString::fromLatin1(unit)});
    }
    // Each shot writes its settings first and then builds a new context and window from them.
    for (const auto& [lang, unit] : shots) {
        Settings s;
        s.setValue(Keys::Lang, lang);
        s.setValue(Keys::Unit, unit);
        s.setValue(Keys::Gender, QStringLiteral("3"));
        AppContext dm(dialogs);
        MainWindow w(dm);
        w.resize(windowSize);
        w.show();
        settle();
        if (w.windowHandle() == nullptr) return 1;
        w.activate();
        settle();
        // Three days of one house selected, the newest current.
        auto* list = w.findChild<QTableView*>(QStringLiteral("dbtestseries"));
        QItemSelectionModel* sm = list->selectionModel();
        // Rows 2, 1 and 0 are added to the selection one by one; row 0, set last, stays current.
        for (int row : {2, 1, 0})
            sm->setCurrentIndex(list->model()->index(row, 0),
                                QItemSelectionModel::Select | QItemSelectionModel::Rows);
        // The evaluation runs on the selection before the window is grabbed.
        w.evaluateSelection();
        settle();
        const QString file = QDir(out).filePath(QStringLiteral("main-%1-%2.png").arg(lang, unit));
        if (!w.grab().save(file)) {
            QTextStream(stderr) << "cannot write " << file << '\n';
            return 1;
        }
        QTextStream(stdout) << file << '\n';
        ++written;
    }
    // 0 only when every shot was saved; an empty list, e.g. from --langs ",", leaves both at 0 and
    // also gives 0.
    return written == shots.size() ? 0 : 1;
}
