/*
 * The upload command checks its options against the stored [Cloud] mode, then opens the data and
 * runs a CloudUpload whose two questions come from UploadAnswers and whose messages reach the
 * console through the dialogs' answer callback. LineProgress and CentralLines turn the progress
 * calls of the upload and of the central push into printed lines. When the upload's outcome is the
 * own database, pushToCentral runs a CentralPush and turns its result into the exit code. Both
 * jobs are driven by runToTheEnd, which keeps the event loop going until the job emits finished.
 */
#include "cli/cli.h"
#include "core/app/settings.h"
#include "core/central/centralpush.h"
#include "core/db/appcontext.h"
#include "core/exchange/cloudupload.h"

#include <QCoreApplication>

// "upload": the menu command "Upload" -> "Cloud" for a farm PC that sends its new test series
// on a schedule, to the cloud service or to the own central database. The run asks the same
// questions as in the window; the options answer them, and without --yes nothing is sent (a
// scheduled run has nobody to ask).
namespace {

// The process exit codes, matching the usage text registered at the end of this file.
enum Exit { ExitSent = 0, ExitFailed = 1, ExitUsage = 2, ExitNotSent = 3 };

// Starts the job and runs the application's event loop until it has ended.
template <typename Job> void runToTheEnd(Job& job)
{
    // The connection is made before start so that a finish at any later moment ends the loop.
    QObject::connect(&job, &Job::finished, qApp, [] { QCoreApplication::exit(0); });
    job.start();
    // A job that already finished inside start is not waited for: QCoreApplication::exit does
    // nothing while no loop runs, so exec would otherwise never return.
    if (job.isRunning()) QCoreApplication::exec();
}

// The upload's questions, answered from --destination and --yes.
class UploadAnswers : public UploadQuestions
{
public:
    // Cancel is only the default; runUpload always sets the answer before the upload runs.
    Destination destination = Destination::Cancel;
    bool yes = false;
    Destination chooseDestination() override { return destination; }
    bool uploadNow() override { return yes; }
};

// The progress panel as lines: one when a series starts, one when its weighings went out.
class LineProgress : public UploadProgress
{
public:
    void showPanel() override
    {
        // Each showPanel begins the next series, so the series count runs from 1, and the weighing
        // count restarts for the series now shown.
        ++m_current;
        m_weighings = 0;
        Cli::out() << Cli::tr(QStringLiteral("Messreihe %1 von %2: wird gesendet")).arg(m_current).arg(m_max)
                   << Qt::endl;
    }
    void hidePanel() override {}
    void setMaximum(int max) override { m_max = max; }
    void setMinimum(int) override {}
    int maximum() const override { return m_max; }
    // Reports the weighings counted by animate since the last showPanel; for example, series 2 of
    // 5 after 300 animate calls prints "Messreihe 2 von 5: Kopf angenommen, 300 Wägungen
    // gesendet".
    void stepIt() override
    {
        Cli::out() << Cli::tr(QStringLiteral("Messreihe %1 von %2: Kopf angenommen, %3 Wägungen gesendet"))
                          .arg(QString::number(m_current), QString::number(m_max),
                               QString::number(m_weighings))
                   << Qt::endl;
    }
    void animate() override { ++m_weighings; } // once per weighing put into a chunk

private:
    int m_max = 0;
    int m_current = 0;
    int m_weighings = 0;
};

// The central push as lines: what is to be sent, one line per series, and the weighings sent
// in steps of about a tenth of the whole.
class CentralLines : public CentralProgress
{
public:
    void connected(const QString& target, const QString& site, bool tls) override
    {
        Cli::out() << (tls ? Cli::tr(QStringLiteral("Zentraler Server: %1, Standort %2, verschlüsselt"))
                           : Cli::tr(QStringLiteral("Zentraler Server: %1, Standort %2")))
                              .arg(target, site)
                   << Qt::endl;
    }
    void note(const QString& text) override { Cli::err() << "upload: " << text << Qt::endl; }
    void planned(int series, qint64 weighings) override
    {
        m_total = weighings;
        Cli::out() << Cli::tr(QStringLiteral("Zu senden: %1 Messreihen mit %2 Wägungen"))
                          .arg(series)
                          .arg(weighings)
                   << Qt::endl;
    }
    // Keeps the series' sn, number and weighing count, so that seriesDone can name the series in
    // its line.
    void seriesStarted(int, int, const QString& sn, qint64 no, qint64 weighings) override
    {
        m_sn = sn;
        m_no = no;
        m_weighings = weighings;
    }
    void weighingsSent(qint64 total) override
    {
        // Pushes under 20000 weighings get no progress lines. Otherwise the first call prints,
        // since the threshold starts at 0, and each printed line moves the threshold a tenth of
        // the total further. With 50000 weighings, a report of 12000 prints 24 % and the next line
        // waits for 17000. The check also keeps the percentage from dividing by zero.
        if (m_total < 20000 || total < m_nextLine) return;
        Cli::out() << Cli::tr(QStringLiteral("Wägungen gesendet: %1 von %2 (%3 %)"))
                          .arg(total)
                          .arg(m_total)
                          .arg(100 * total / m_total)
                   << Qt::endl;
        m_nextLine = total + m_total / 10;
    }
    void seriesDone(int index, int of, SeriesOutcome o, const QString& reason) override
    {
        // Only a series that was not sent goes to standard error; sent, replaced and already
        // present series go to standard output.
        auto& s = o == SeriesOutcome::NotSent ? Cli::err() : Cli::out();
        const QString head = Cli::tr(QStringLiteral("Messreihe %1 von %2 (%3 Nr. %4, %5 Wägungen):"))
                                 .arg(index)
                                 .arg(of)
                                 .arg(m_sn)
                                 .arg(m_no)
                                 .arg(m_weighings);
        QString what;
        if (o == SeriesOutcome::Sent)
            what = Cli::tr(QStringLiteral("gesendet"));
        else if (o == SeriesOutcome::Replaced)
            what = Cli::tr(QStringLiteral("gesendet; die ältere Fassung auf dem Server wurde ersetzt"));
        else if (o == SeriesOutcome::AlreadyThere)
            what = Cli::tr(QStringLiteral("schon auf dem Server"));
        else
            what = Cli::tr(QStringLiteral("nicht gesendet: %1"))
                       .arg(QString(reason).replace(QLatin1Char('\n'), QStringLiteral(" / ")));
        s << head << ' ' << what << Qt::endl;
    }

private:
    qint64 m_total = 0;
    qint64 m_nextLine = 0;
    QString m_sn;
    qint64 m_no = 0;
    qint64 m_weighings = 0;
};

int pushToCentral(AppContext& dm)
{
    auto& err = Cli::err();
    CentralLines lines;
    // The central configuration is read from the settings at each run.
    CentralPush push(dm, dm.translator(), dm.eventLog(), CentralConfig::load(Settings()));
    push.setProgress(&lines);
    runToTheEnd(push);
    const CentralPush::Result r = push.result();
    // The count not sent is derived as planned minus sent minus already there: with 10 planned, 7
    // sent and 2 present, 1 is reported.
    if (r.listed)
        Cli::out() << Cli::tr(QStringLiteral("Übertragen: %1 gesendet, %2 schon auf dem Server, %3 nicht gesendet"))
                          .arg(r.sent)
                          .arg(r.already)
                          .arg(r.planned - r.sent - r.already)
                   << Qt::endl;
    if (r.deleted > 0)
        Cli::out() << Cli::tr(QStringLiteral("Auf dem Server entfernte Messreihen (hier gelöscht): %1"))
                          .arg(r.deleted)
                   << Qt::endl;
    // A stop is checked before completeness, so a stopped push prints the server's stop text and
    // the note, not the count of unsent series.
    if (r.stopped()) {
        err << r.stopText << Qt::endl;
        err << "upload: "
            << Cli::tr(QStringLiteral("Abgebrochen; nichts ist als gesendet markiert, was der Server nicht "
                                      "genommen hat, der Rest geht beim nächsten Upload"))
            << Qt::endl;
        return ExitFailed;
    }
    if (!r.complete()) {
        err << "upload: "
            << Cli::tr(QStringLiteral("%1 Messreihen nicht gesendet (siehe oben)")).arg(r.planned - r.sent - r.already)
            << Qt::endl;
        return ExitFailed;
    }
    return ExitSent;
}

// Option and mode checks come first and can exit with 2 or 3 before the data is opened. Only then
// does the upload run, and its outcome becomes the exit code.
int runUpload(const QStringList& args)
{
    auto& out = Cli::out();
    auto& err = Cli::err();
    const bool yes = Cli::flag(args, QStringLiteral("--yes"));
    QString destination = Cli::option(args, QStringLiteral("--destination"));
    // "own" is an alias mapped to "database" before the check, so both are accepted.
    if (destination == QLatin1String("own")) destination = QStringLiteral("database");
    if (!destination.isEmpty() && destination != QLatin1String("cloud") &&
        destination != QLatin1String("database")) {
        err << "upload: " << Cli::tr(QStringLiteral("--destination ist cloud oder own (eigene Datenbank)"))
            << Qt::endl;
        return ExitUsage;
    }

    Settings settings;
    const QString mode = settings.value(Keys::CloudMode);
    // Mode 0 means no destination has been chosen yet, and without --destination the upload's
    // first question has no answer.
    if (mode == QLatin1String("0") && destination.isEmpty()) {
        err << "upload: "
            << Cli::tr(QStringLiteral(
                   "Noch kein Ziel gewählt ([Cloud] mode=0); --destination cloud sendet an den "
                   "Clouddienst, --destination own an die eigene zentrale Datenbank"))
            << Qt::endl;
        return ExitNotSent;
    }
    // With a mode already stored and a different --destination (for example mode 1 with
    // --destination own, giving 2), only a warning follows and the stored mode stays in effect.
    const QString chosen = destination == QLatin1String("cloud") ? QStringLiteral("1") : QStringLiteral("2");
    if (mode != QLatin1String("0") && !destination.isEmpty() && chosen != mode)
        err << "upload: "
            << Cli::tr(QStringLiteral(
                           "Das Ziel wurde schon gewählt ([Cloud] mode=%1); --destination wird übergangen"))
                   .arg(mode)
            << Qt::endl;
    const QString effective = mode == QLatin1String("0") ? chosen : mode;
    // Only modes 1 and 2 require --yes here; any other stored mode value passes to the upload
    // without this check.
    if ((effective == QLatin1String("1") || effective == QLatin1String("2")) && !yes) {
        err << "upload: "
            << (effective == QLatin1String("2")
                    ? Cli::tr(QStringLiteral(
                          "Nichts gesendet; --yes sendet die ungesendeten Messreihen an den zentralen Server"))
                    : Cli::tr(QStringLiteral("Nichts gesendet; --yes sendet die ungesendeten Messreihen")))
            << Qt::endl;
        return ExitNotSent;
    }

    CliDialogs dialogs;
    AppContext dm(dialogs);
    Cli::speak(dm);
    // Without an open data source, the command fails with 1.
    if (!dm.isOpen()) return ExitFailed;

    // The two questions are answered from the options; the outcome is printed, with its OK
    // button, a failure where a schedule's errors go.
    UploadAnswers answers;
    // An empty --destination also yields Database here; by the checks above, that case only arises
    // when the stored mode is not 0.
    answers.destination = destination == QLatin1String("cloud") ? UploadQuestions::Destination::Cloud
                                                                : UploadQuestions::Destination::Database;
    answers.yes = yes;
    // Warnings and errors go to standard error, everything else to standard output. A message with
    // only an OK button is answered OK; otherwise the answer is No where a No button exists, else
    // Cancel, so no question is ever confirmed.
    dialogs.answer = [&](const QString& msg, Dialogs::MessageKind type, Dialogs::Buttons buttons) -> int {
        (type == Dialogs::WarningMessage || type == Dialogs::ErrorMessage ? err : out) << msg << Qt::endl;
        if (buttons.testFlag(Dialogs::OkButton) && !buttons.testFlag(Dialogs::CancelButton)) return Dialogs::AnsweredOk;
        return buttons.testFlag(Dialogs::NoButton) ? Dialogs::AnsweredNo : Dialogs::AnsweredCancel;
    };

    LineProgress progress;
    CloudUpload upload(dm, dm.translator(), dm.eventLog(), dialogs, &progress);
    upload.setQuestions(&answers);
    // The cloud endpoint is printed only when the effective mode is 1.
    if (effective == QLatin1String("1"))
        out << Cli::tr(QStringLiteral("Clouddienst: %1")).arg(upload.endpoint()) << Qt::endl;
    using O = CloudUpload::Outcome;
    runToTheEnd(upload);
    const O o = upload.outcome();
    switch (o) {
    // Nothing was unsent, which counts as success without any output.
    case O::UpToDate:
        return ExitSent;
    case O::Uploaded: {
        out << Cli::tr(QStringLiteral("Portal: %1")).arg(upload.serviceUrl(1)) << Qt::endl;
        // A refused chunk keeps its series unsent without failing the run; a schedule must
        // still hear of it.
        const int left = dm.unsentSeriesWithWeighings();
        // Any series still unsent after a successful upload turns the run into exit code 1.
        if (left > 0) {
            err << "upload: "
                << Cli::tr(QStringLiteral("%1 Messreihen mit Wägungen sind noch nicht gesendet")).arg(left)
                << Qt::endl;
            return ExitFailed;
        }
        return ExitSent;
    }
    // The upload only records the choice of the own database; the central push does the sending,
    // and its exit code is returned.
    case O::OwnDatabase:
        return pushToCentral(dm);
    case O::Cancelled:
        err << "upload: " << Cli::tr(QStringLiteral("Nichts gesendet")) << Qt::endl;
        return ExitNotSent;
    case O::Failed:
        err << "upload: "
            << Cli::tr(QStringLiteral("Fehlgeschlagen (%1 Messreihen gesendet, %2 nicht gesendet); die nicht "
                                      "gesendeten werden beim nächsten Upload wieder angeboten"))
                   .arg(upload.sentSeries())
                   .arg(upload.notSentSeries())
            << Qt::endl;
        return ExitFailed;
    }
    // An outcome outside the cases above counts as failure.
    return ExitFailed;
}

// Registers the command with its English summary and usage; the exit codes listed there match the
// Exit values.
CliRegistrar
    reg({QStringLiteral("upload"), QStringLiteral("send the unsent test series to the cloud or the own database"),
         QStringLiteral("--yes [--destination cloud|own]\n"
                        "  --yes          send (without it nothing is sent: there is nobody to ask)\n"
                        "  --destination  answers the first-run question while [Cloud] mode is 0:\n"
                        "                 cloud (stores mode 1) or own (also: database; stores mode 2)\n"
                        "The cloud service is [Cloud] endpoint of settings.ini; the own database is the\n"
                        "central PostgreSQL server of [Central] (see \"floka-cli help central\"): every\n"
                        "series it does not hold yet is sent, each whole in one transaction.\n"
                        "Exit code: 0 everything was sent (or nothing was unsent), 1 failed or a series\n"
                        "is still unsent, 2 bad options, 3 nothing sent (no --yes or no destination)"),
         runUpload});

} // namespace
