/*
 * Implements "readout". It parses and checks the options before touching the data folder, then
 * runs a ReadoutSession over a ScaleLink inside a local event loop. ReadoutAnswers answers each of
 * the session's questions from the options and records when a store was refused for want of an
 * option. The session's signals are printed as status, progress and stored-series lines. When the
 * session ends, its outcome is mapped to one of five exit codes, and series that were not stored
 * are named on standard error. The same parser is also registered as an option check, so bad
 * options can be caught on their own.
 */
#include "cli/cli.h"
#include "core/app/appinfo.h"
#include "core/db/appcontext.h"
#include "core/scale/comports.h"
#include "core/scale/portaddress.h"
#include "core/scale/readoutquestions.h"
#include "core/scale/readoutsession.h"
#include "core/scale/scalelink.h"

#include <QCoreApplication>
#include <QDate>
#include <QEventLoop>

// "readout": reads a scale into the database without a window, for technicians and for a farm
// PC that reads a permanently connected scale on a schedule. The session asks the same
// questions as the window; the options answer them.
namespace {

// The numeric values are the process exit codes the command's help promises to schedules, so they
// must keep these numbers.
enum Exit { ExitStored = 0, ExitFailed = 1, ExitUsage = 2, ExitNotStored = 3, ExitListedNotStored = 4 };

// Joins the ids with a comma and a space: {12, 15} gives "12, 15", and an empty list gives an
// empty string.
QString idText(const QList<qint64>& ids)
{
    QStringList l;
    for (qint64 id : ids)
        l << QString::number(id);
    return l.join(QStringLiteral(", "));
}

// What went wrong goes where a schedule collects errors; questions and news stay on stdout.
void printMessage(const QString& msg, Dialogs::MessageKind type)
{
    (type == Dialogs::WarningMessage || type == Dialogs::ErrorMessage ? Cli::err() : Cli::out()) << msg << Qt::endl;
}

// The session's questions answered from the command's options; each question is printed as
// the window would show it, so that a log of the run reads like the boxes.
class ReadoutAnswers : public ReadoutQuestions
{
public:
    // A copy of the relevant options taken at construction; later changes to ReadoutArgs do not
    // reach the answers.
    struct Options
    {
        bool yes = false;
        bool all = false;
        QString since;
        bool setClock = false;
        // Same default as ReadoutArgs::retries: one restart.
        int retries = 1;
        bool keepBoth = false;
    };
    ReadoutAnswers(AppContext& dm, const Options& o) : m_dm(dm), m_o(o) {}

    // Overwritten on each storeNewSeries call, so it reflects the last such question of the run.
    bool neededYes = false;    // new series were not stored for want of --yes
    bool neededChoice = false; // a new scale's series were not stored for want of --all or --since

    // This and retryWithoutSerial share m_notFound, so together they allow exactly one retry: the
    // first call sees 0, returns true and moves the counter to 1, and every later call returns
    // false.
    bool retryNotFound(const QString& portProblem, const QStringList& triedPorts) override
    {
        printMessage(ReadoutTexts::notFound(m_dm.translator(), portProblem, triedPorts),
                     Dialogs::WarningMessage);
        // One more try: the same port when one was given, else after a search.
        return m_notFound++ < 1;
    }
    // The port search is always allowed; printing the box's text shows in the log that a search
    // took place.
    bool searchPorts() override
    {
        printMessage(ReadoutTexts::searchPorts(m_dm.translator()), Dialogs::InformationMessage);
        return true;
    }
    bool retryWithoutSerial() override
    {
        printMessage(ReadoutTexts::noSerial(m_dm.translator()), Dialogs::WarningMessage);
        return m_notFound++ < 1;
    }
    // This and retryAfterInterruption share m_retries, so --retries N is a budget for both kinds
    // together. With N = 1 the first call is true and the second false; with N = 0 no restart
    // happens.
    bool retryLineFault(LineFault what) override
    {
        printMessage(ReadoutTexts::lineFault(m_dm.translator(), what), Dialogs::WarningMessage);
        return m_retries++ < m_o.retries;
    }
    // An old scale is always read; the warning stays in the output.
    bool readOldScale() override
    {
        printMessage(ReadoutTexts::oldScale(m_dm.translator()), Dialogs::WarningMessage);
        return true;
    }
    // Any one of --yes, --all or --since allows storing new series of a known scale.
    bool storeNewSeries() override
    {
        printMessage(ReadoutTexts::storeNew(m_dm.translator()), Dialogs::ConfirmationMessage);
        // After an interrupted download the scale is known by its first stored series; the
        // retry stores the rest of what --all or --since asked for.
        const bool store = m_o.yes || m_o.all || !m_o.since.isEmpty();
        neededYes = !store;
        return store;
    }
    // --all is checked first; parseArgs refuses --all and --since together, so the order decides
    // nothing in practice.
    NewScaleChoice storeFromNewScale() override
    {
        printMessage(ReadoutTexts::newScale(m_dm.translator()), Dialogs::ConfirmationMessage);
        if (m_o.all) return NewScaleChoice::All;
        if (!m_o.since.isEmpty()) return NewScaleChoice::FromDate;
        neededChoice = true;
        return NewScaleChoice::Cancel;
    }
    // Hands over the --since text unchanged; both accepted date formats reach the session as
    // typed.
    bool startDate(QString& value) override
    {
        // A date after the newest series is asked again: the same answer would not change.
        if (m_o.since.isEmpty() || m_sinceAsked) return false;
        m_sinceAsked = true;
        value = m_o.since;
        return true;
    }
    // The clock difference is not looked at: --set-clock alone decides whether the clock is set.
    bool setScaleClock(qint64) override
    {
        printMessage(ReadoutTexts::setClock(m_dm.translator()), Dialogs::ConfirmationMessage);
        return m_o.setClock;
    }
    bool retryAfterInterruption() override
    {
        printMessage(ReadoutTexts::interrupted(m_dm.translator()), Dialogs::WarningMessage);
        return m_retries++ < m_o.retries;
    }
    // A refusal is printed as a warning, so it goes to standard error, where a schedule collects
    // problems.
    bool keepBoth(const QString& ids) override
    {
        printMessage(ReadoutTexts::keepBoth(m_dm.translator(), ids),
                     m_o.keepBoth ? Dialogs::ConfirmationMessage : Dialogs::WarningMessage);
        return m_o.keepBoth;
    }

private:
    AppContext& m_dm;
    Options m_o;
    // Shared by both not-found retries; see retryNotFound.
    int m_notFound = 0;
    // Shared by line-fault and interruption restarts; compared against m_o.retries.
    int m_retries = 0;
    // Ensures startDate answers at most once per run.
    bool m_sinceAsked = false;
};

// The command line, parsed and checked; nothing here needs the data folder.
struct ReadoutArgs
{
    QCommandLineParser p;
    QString port;
    PortAddress portAddress;
    bool all = false;
    QString since;
    int retries = 1;
};

// False with the reason printed when the options are bad.
bool parseArgs(const QStringList& args, ReadoutArgs& r)
{
    // Each ReadoutArgs brings a fresh parser, because an option name can be added to a
    // QCommandLineParser only once.
    QCommandLineParser& p = r.p;
    p.addOptions({{QStringLiteral("port"), QString(), QStringLiteral("COMn")},
                  {QStringLiteral("all"), QString()},
                  {QStringLiteral("since"), QString(), QStringLiteral("DATE")},
                  {QStringLiteral("yes"), QString()},
                  {QStringLiteral("set-clock"), QString()},
                  {QStringLiteral("rescan"), QString()},
                  {QStringLiteral("keep-both"), QString()},
                  {QStringLiteral("retries"), QString(), QStringLiteral("N")}});
    const QString cmd = QStringLiteral("readout");
    if (!Cli::parse(p, cmd, args)) return false;
    r.port = p.value(QStringLiteral("port"));
    r.all = p.isSet(QStringLiteral("all"));
    r.since = p.value(QStringLiteral("since"));
    // A non-integer value makes the parse fail here; a negative one is refused just below.
    if (!Cli::intValue(p, QStringLiteral("retries"), cmd, r.retries)) return false;
    if (r.retries < 0) {
        // For example, "--retries -3" yields "--retries nimmt eine ganze Zahl, nicht '-3'".
        const QString message = Cli::tr(QStringLiteral("%1 nimmt eine ganze Zahl, nicht '%2'"))
                                    .arg(QStringLiteral("--retries"))
                                    .arg(r.retries);
        Cli::err() << "readout: " << message << Qt::endl;
        return false;
    }
    QString portWhy;
    // The parse runs even without --port; its result is judged only when --port was given, so an
    // empty port is not an error.
    r.portAddress =
        PortAddress::parse(r.port, &portWhy, [](const QString& german) { return Cli::tr(german); });
    if (p.isSet(QStringLiteral("port")) && !r.portAddress.isValid()) {
        Cli::err() << "readout: " << portWhy << Qt::endl;
        return false;
    }
    // The two options answer the same new-scale question in different ways, so they cannot both be
    // given.
    if (r.all && !r.since.isEmpty()) {
        Cli::err() << "readout: " << Cli::tr(QStringLiteral("entweder --all oder --since DATE angeben"))
                   << Qt::endl;
        return false;
    }
    // Accepts ISO dates such as 2024-03-01 and German ones such as 01.03.2024; a text that fails
    // both formats is refused.
    if (!r.since.isEmpty() && !QDate::fromString(r.since, Qt::ISODate).isValid() &&
        !QDate::fromString(r.since, QStringLiteral("dd.MM.yyyy")).isValid()) {
        Cli::err() << "readout: "
                   << Cli::tr(QStringLiteral("--since nimmt ein Datum wie 2024-03-01 oder 01.03.2024"))
                   << Qt::endl;
        return false;
    }
    return true;
}

// Runs during static initialisation, so the check is registered before main dispatches any
// command.
const bool checkRegistered = [] {
    Cli::addOptionCheck(QStringLiteral("readout"), [](const QStringList& args) {
        ReadoutArgs r;
        // Only the usage verdict matters here; the parsed values are discarded.
        return parseArgs(args, r) ? 0 : int(ExitUsage);
    });
    return true;
}();

int runReadout(const QStringList& args)
{
    ReadoutArgs a;
    // Parsed again from scratch; the option check above kept nothing.
    if (!parseArgs(args, a)) return ExitUsage;
    const QCommandLineParser& p = a.p;
    const QString& port = a.port;
    const PortAddress& portAddress = a.portAddress;
    const bool all = a.all;
    const QString& since = a.since;
    const int retries = a.retries;

    CliDialogs dialogs;
    AppContext dm(dialogs);
    Cli::speak(dm);
    // A readout stores series, so a read-only database ends the run with exit 1 before any port is
    // touched.
    if (!dm.isOpen() || !Cli::requireWritable(dm, QStringLiteral("readout"))) return ExitFailed;
    // The debug panel would keep the session from storing; without a window there is none.
    AppInfo::setDebugMode(false);

    auto& out = Cli::out();
    auto& err = Cli::err();
    // The fields follow the order of Options: yes, all, since, setClock, retries, keepBoth.
    ReadoutAnswers questions(dm, {p.isSet(QStringLiteral("yes")), all, since,
                                  p.isSet(QStringLiteral("set-clock")), retries,
                                  p.isSet(QStringLiteral("keep-both"))});
    // News without a question (success, nothing new, errors) are printed.
    dialogs.answer = [&](const QString& msg, Dialogs::MessageKind type, Dialogs::Buttons buttons) -> int {
        printMessage(msg, type);
        // A box offering Ok without Cancel is a notice and is acknowledged. Any other box is
        // answered No when it offers No, and Cancel otherwise, so questions that reach the plain
        // dialogs are declined.
        if (buttons.testFlag(Dialogs::OkButton) && !buttons.testFlag(Dialogs::CancelButton)) return Dialogs::AnsweredOk;
        return buttons.testFlag(Dialogs::NoButton) ? Dialogs::AnsweredNo : Dialogs::AnsweredCancel;
    };

    ScaleLink link(dm.eventLog());
    ReadoutSession session(dm, dialogs, link);
    session.setQuestions(&questions);
    ReadoutSession::Options options;
    options.rescan = p.isSet(QStringLiteral("rescan"));
    // The normalised address text replaces what was typed; an empty override leaves the session to
    // use the setting or a search.
    options.portOverride = port.isEmpty() ? QString() : portAddress.toString();
    session.setOptions(options);

    QString lastStatus;
    QObject::connect(&session, &ReadoutSession::statusText, [&](const QString& t) {
        // Identical consecutive texts are printed once. An empty text resets lastStatus, so the
        // same text after a blank one is printed again.
        if (!t.isEmpty() && t != lastStatus) out << t << Qt::endl;
        lastStatus = t;
    });
    QObject::connect(&session, &ReadoutSession::versionText, [&](const QString& t, bool debugLabel, bool) {
        // Texts meant for the debug label are dropped.
        if (!debugLabel) out << t << Qt::endl;
    });
    QObject::connect(&session, &ReadoutSession::progress,
                     [&](int k, int n, int parsed, int expected, int blocks) {
                         // A line when a series starts, every 25 blocks and when it is complete: the lines of
                         // the window's progress panel.
                         if (blocks == 0 || blocks % 25 == 0 || parsed >= expected)
                             out << dm.tr(QStringLiteral("Messreihe %1 von %2: %3"))
                                        .arg(QString::number(k), QString::number(n),
                                             dm.tr(QStringLiteral("%1 von %2 Wägungen, Blöcke %3"))
                                                 .arg(QString::number(parsed), QString::number(expected),
                                                      QString::number(blocks)))
                                 << Qt::endl;
                     });
    QObject::connect(&session, &ReadoutSession::seriesStored, [&](int id) {
        out << Cli::tr(QStringLiteral("Gespeichert als Messreihe %1")).arg(id) << Qt::endl;
    });

    // The session runs from the event loop until it ends.
    QEventLoop loop;
    QObject::connect(&session, &ReadoutSession::finished, &loop, &QEventLoop::quit);
    session.start();
    // The session can end within start(); then finished has already fired, and exec would never
    // return.
    if (session.running()) loop.exec();
    // Called after every run, whatever the outcome, as the window does when it closes the session.
    session.sessionClosed();

    using O = ReadoutSession::Outcome;
    const O o = session.outcome();
    // Printed for every outcome, so a log always shows how many series were stored.
    out << Cli::tr(QStringLiteral("Gespeicherte Messreihen: %1")).arg(session.storedSeries()) << Qt::endl;
    if (questions.neededYes)
        err << "readout: "
            << Cli::tr(QStringLiteral("Neue Messreihen wurden nicht gespeichert; --yes speichert sie"))
            << Qt::endl;
    if (questions.neededChoice)
        err << "readout: "
            << Cli::tr(QStringLiteral(
                   "Eine neue Waage; --all speichert alle ihre Messreihen, --since DATE die ab DATE"))
            << Qt::endl;
    // Stored, NothingNew and NoSeries mean nothing listed was left behind, so all three map to 0.
    switch (o) {
    case O::Stored:
    case O::NothingNew:
    case O::NoSeries:
        return ExitStored;
    case O::Declined:
        return ExitNotStored;
    case O::NotAllStored:
        // The end message named them; the line is for a schedule's log.
        if (!session.incompleteSeries().isEmpty())
            err << "readout: "
                << Cli::tr(QStringLiteral("Nicht vollständig gelesen, nicht gespeichert: %1"))
                       .arg(idText(session.incompleteSeries()))
                << Qt::endl;
        // Both lists can be non-empty in one run; each gets its own line.
        if (!session.otherStartSeries().isEmpty())
            err << "readout: "
                << Cli::tr(
                       QStringLiteral("Mit anderem Beginn gespeichert, nicht gespeichert: %1; --keep-both "
                                      "speichert sie zusätzlich"))
                       .arg(idText(session.otherStartSeries()))
                << Qt::endl;
        return ExitListedNotStored;
    default:
        // Any other outcome, such as a failure or an interruption, exits with 1, preceded by the
        // port problem when the session recorded one.
        if (!session.portProblem().isEmpty()) err << session.portProblem() << Qt::endl;
        return ExitFailed;
    }
}

CliRegistrar reg(
    {QStringLiteral("readout"), QStringLiteral("read the test series of a scale into the database"),
     QStringLiteral("[--port PORT] [--all | --since DATE] [--yes] [--rescan] [--set-clock] [--retries N]\n"
                    "  [--keep-both]\n"
                    "  --port PORT    the scale's port: COMn, a device path, tcp://HOST:PORT (a network\n"
                    "                 serial server) or bt://AA:BB:CC:DD:EE:FF[/CHANNEL] (a paired\n"
                    "                 Bluetooth scale); else [General] comport, else a search\n"
                    "  --all          a new scale: store all its series (a known one: its new ones)\n"
                    "  --since DATE   a new scale: store the series from DATE on (2024-03-01);\n"
                    "                 a known one: its new series\n"
                    "  --yes          a known scale: store its new series without asking\n"
                    "  --rescan       ask the scale for all its series, not only those after the\n"
                    "                 newest stored one, and list every one the database lacks\n"
                    "                 (store them with --yes)\n"
                    "  --set-clock    set the scale's clock when it is more than 5 minutes off\n"
                    "  --keep-both    a series listed under a number stored with another start (the\n"
                    "                 scale reused the number): store it beside the stored one\n"
                    "  --retries N    start over N times after an interrupted download or a series\n"
                    "                 list that did not arrive whole (1); a scale not found is tried\n"
                    "                 once more (on --port, else after a search of every port)\n"
                    "Exit code: 0 everything listed was stored (or nothing was new), 1 failed or\n"
                    "interrupted, 2 bad options, 3 not stored because no option allowed it, 4 listed\n"
                    "series not stored: read incomplete (asked for again by the next readout) or\n"
                    "stored under their number with another start (see --keep-both); named on\n"
                    "standard error"),
     runReadout});

} // namespace
