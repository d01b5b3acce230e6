#include "cli/cli.h"
#include "core/app/appinfo.h"
#include "core/db/datamodule.h"
#include "core/scale/comports.h"
#include "core/scale/readoutquestions.h"
#include "core/scale/readoutsession.h"
#include "core/scale/scalelink.h"

#include <QDate>

// "readout": reads a scale into the database without a window, for technicians and for a farm
// PC that reads a permanently connected scale on a schedule. The session asks the same
// questions as the window; the options answer them.
namespace {

enum Exit { ExitStored = 0, ExitFailed = 1, ExitUsage = 2, ExitNotStored = 3 };

// What went wrong goes where a schedule collects errors; questions and news stay on stdout.
void printMessage(const QString& msg, Dialogs::DlgType type)
{
    (type == Dialogs::mtWarning || type == Dialogs::mtError ? Cli::err() : Cli::out()) << msg << Qt::endl;
}

// The session's questions answered from the command's options; each question is printed as
// the window would show it, so that a log of the run reads like the boxes.
class ReadoutAnswers : public DialogReadoutQuestions
{
public:
    struct Options
    {
        bool yes = false;
        bool all = false;
        QString since;
        bool setClock = false;
        bool mayRetryNotFound = true; // no port given: one more try, with a search
        int retries = 1;
    };
    using DialogReadoutQuestions::DialogReadoutQuestions;

    Options options;
    bool neededYes = false;    // new series were not stored for want of --yes
    bool neededChoice = false; // a new scale's series were not stored for want of --all or --since

protected:
    int ask(Question q, const QString& msg, Dialogs::DlgType type, Dialogs::Buttons,
            const QStringList&) override
    {
        printMessage(msg, type);
        switch (q) {
        case Question::StoreNew: {
            // After an interrupted download the scale is known by its first stored series;
            // the retry stores the rest of what --all or --since asked for.
            const bool store = options.yes || options.all || !options.since.isEmpty();
            neededYes = !store;
            return store ? Dialogs::mrYes : Dialogs::mrNo;
        }
        case Question::NewScale:
            if (options.all) return Dialogs::mrAll;
            if (!options.since.isEmpty()) return Dialogs::mrYes;
            neededChoice = true;
            return Dialogs::mrCancel;
        case Question::SetClock:
            return options.setClock ? Dialogs::mrYes : Dialogs::mrNo;
        case Question::NotFound:
        case Question::NoSerial:
            // Not found or no serial number: one more try (a search when no port was given), then stop.
            return m_notFoundAnswers++ < 1 && options.mayRetryNotFound ? Dialogs::mrOk : Dialogs::mrCancel;
        case Question::Interrupted:
            return m_interruptions++ < options.retries ? Dialogs::mrOk : Dialogs::mrCancel;
        case Question::SearchPorts:
        case Question::OldScale:
            return Dialogs::mrOk;
        case Question::StartDate:
            break;
        }
        return Dialogs::mrCancel;
    }
    bool askText(Question, const QString&, const QString&, QString& value) override
    {
        // A date after the newest series is asked again: the same answer would not change.
        if (options.since.isEmpty() || m_sinceAsked) return false;
        m_sinceAsked = true;
        value = options.since;
        return true;
    }

private:
    int m_notFoundAnswers = 0;
    int m_interruptions = 0;
    bool m_sinceAsked = false;
};

int runReadout(const QStringList& args)
{
    const QString port = Cli::option(args, QStringLiteral("--port"));
    const bool all = Cli::flag(args, QStringLiteral("--all"));
    const QString since = Cli::option(args, QStringLiteral("--since"));
    const bool yes = Cli::flag(args, QStringLiteral("--yes"));
    const bool setClock = Cli::flag(args, QStringLiteral("--set-clock"));
    const bool rescan = Cli::flag(args, QStringLiteral("--rescan"));
    const int retries = Cli::option(args, QStringLiteral("--retries"), QStringLiteral("1")).toInt();
    if (!port.isEmpty() && ComPorts::numberOf(port) <= 0) {
        Cli::err() << "readout: " << Cli::tr(QStringLiteral("--port nimmt eine Schnittstelle wie COM7"))
                   << Qt::endl;
        return ExitUsage;
    }
    if (all && !since.isEmpty()) {
        Cli::err() << "readout: " << Cli::tr(QStringLiteral("entweder --all oder --since DATE angeben"))
                   << Qt::endl;
        return ExitUsage;
    }
    if (!since.isEmpty() && !QDate::fromString(since, Qt::ISODate).isValid() &&
        !QDate::fromString(since, QStringLiteral("dd.MM.yyyy")).isValid()) {
        Cli::err() << "readout: "
                   << Cli::tr(QStringLiteral("--since nimmt ein Datum wie 2024-03-01 oder 01.03.2024"))
                   << Qt::endl;
        return ExitUsage;
    }

    CliDialogs dialogs;
    Tdm dm(dialogs);
    Cli::speak(dm);
    if (!dm.isOpen()) return ExitFailed;
    // The debug panel would keep the session from storing; without a window there is none.
    AppInfo::setDebugMode(false);

    auto& out = Cli::out();
    auto& err = Cli::err();
    ReadoutAnswers questions(dm, dialogs);
    questions.options = {yes, all, since, setClock, port.isEmpty(), retries};
    // News without a question (success, nothing new, errors) are printed; a box that still
    // offers a choice gets the cautious answer.
    dialogs.answer = [&](const QString& msg, Dialogs::DlgType type, Dialogs::Buttons buttons) -> int {
        printMessage(msg, type);
        if (buttons.testFlag(Dialogs::mbOK) && !buttons.testFlag(Dialogs::mbCancel)) return Dialogs::mrOk;
        return buttons.testFlag(Dialogs::mbNo) ? Dialogs::mrNo : Dialogs::mrCancel;
    };

    ScaleLink link(dm, dialogs);
    ReadoutSession session(dm, dialogs, link);
    session.setQuestions(&questions);
    session.rescan = rescan;
    session.portOverride =
        port.isEmpty() ? QString() : QStringLiteral("COM") + QString::number(ComPorts::numberOf(port));

    QString lastStatus;
    QObject::connect(&session, &ReadoutSession::statusText, [&](const QString& t) {
        if (!t.isEmpty() && t != lastStatus) out << t << Qt::endl;
        lastStatus = t;
    });
    QObject::connect(&link, &ScaleLink::statusText, [&](const QString& t) {
        if (!t.isEmpty() && t != lastStatus) out << t << Qt::endl;
        lastStatus = t;
    });
    QObject::connect(&session, &ReadoutSession::versionText, [&](const QString& t, bool debugLabel, bool) {
        if (!debugLabel) out << t << Qt::endl;
    });
    QObject::connect(&session, &ReadoutSession::progress,
                     [&](int k, int n, int parsed, int expected, int blocks) {
                         // A line when a series starts, every 25 blocks and when it is complete.
                         // The lines of the window's progress panel.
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

    session.run();
    session.sessionClosed();

    using O = ReadoutSession::Outcome;
    const O o = session.outcome();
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
    switch (o) {
    case O::Stored:
    case O::NothingNew:
    case O::NoSeries:
        return ExitStored;
    case O::Declined:
        return ExitNotStored;
    default:
        if (!session.portProblem().isEmpty()) err << session.portProblem() << Qt::endl;
        return ExitFailed;
    }
}

CliRegistrar reg(
    {QStringLiteral("readout"), QStringLiteral("read the test series of a scale into the database"),
     QStringLiteral("[--port COMn] [--all | --since DATE] [--yes] [--rescan] [--set-clock] [--retries N]\n"
                    "  --port COMn    the scale's port (else [General] comport, else a search)\n"
                    "  --all          a new scale: store all its series (a known one: its new ones)\n"
                    "  --since DATE   a new scale: store the series from DATE on (2024-03-01);\n"
                    "                 a known one: its new series\n"
                    "  --yes          a known scale: store its new series without asking\n"
                    "  --rescan       ask the scale for all its series, not only those after the\n"
                    "                 newest stored one, and list every one the database lacks\n"
                    "                 (store them with --yes)\n"
                    "  --set-clock    set the scale's clock when it is more than 5 minutes off\n"
                    "  --retries N    start over N times after an interrupted download (1)\n"
                    "Exit code: 0 everything listed was stored (or nothing was new), 1 failed or\n"
                    "interrupted, 2 bad options, 3 not stored because no option allowed it"),
     runReadout});

} // namespace
