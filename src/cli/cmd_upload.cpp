#include "cli/cli.h"
#include "core/app/settings.h"
#include "core/db/datamodule.h"
#include "core/exchange/cloudupload.h"

#include <QSqlQuery>

// "upload": the menu command "Upload" -> "Cloud" for a farm PC that sends its new test series
// on a schedule. The run asks the same questions as in the window; the options answer them, and
// without --yes nothing is sent (a scheduled run has nobody to ask).
namespace {

enum Exit { ExitSent = 0, ExitFailed = 1, ExitUsage = 2, ExitNotSent = 3 };

// The upload's questions, answered from --destination and --yes.
class UploadAnswers : public UploadQuestions
{
public:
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
        ++m_current;
        m_weighings = 0;
        Cli::out() << Cli::tr(QStringLiteral("Messreihe %1 von %2: wird gesendet")).arg(m_current).arg(m_max)
                   << Qt::endl;
    }
    void hidePanel() override {}
    void setMaximum(int max) override { m_max = max; }
    void setMinimum(int) override {}
    int maximum() const override { return m_max; }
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

// Unsent series that hold weighings: they should all be sent after a good run. A series without
// weighings stays unsent by design, and is no failure.
int unsentWithWeighings(Tdm& dm)
{
    QSqlQuery q(dm.con);
    q.prepare(QStringLiteral("SELECT count(*) FROM testseries t WHERE t.send = 0 AND EXISTS "
                             "(SELECT 1 FROM measurements m WHERE m.testseries_id = t._id)"));
    execOrThrow(q);
    return q.next() ? q.value(0).toInt() : 0;
}

int runUpload(const QStringList& args)
{
    auto& out = Cli::out();
    auto& err = Cli::err();
    const bool yes = Cli::flag(args, QStringLiteral("--yes"));
    const QString destination = Cli::option(args, QStringLiteral("--destination"));
    if (!destination.isEmpty() && destination != QLatin1String("cloud") &&
        destination != QLatin1String("database")) {
        err << "upload: " << Cli::tr(QStringLiteral("--destination ist cloud oder database")) << Qt::endl;
        return ExitUsage;
    }

    Settings settings;
    const QString mode = settings.value(Keys::CloudMode);
    if (mode == QLatin1String("0") && destination.isEmpty()) {
        err << "upload: "
            << Cli::tr(QStringLiteral(
                   "Noch kein Ziel gewählt ([Cloud] mode=0); --destination cloud sendet an den "
                   "Clouddienst, --destination database behält die Daten hier"))
            << Qt::endl;
        return ExitNotSent;
    }
    if (mode != QLatin1String("0") && !destination.isEmpty())
        err << "upload: "
            << Cli::tr(QStringLiteral(
                           "Das Ziel wurde schon gewählt ([Cloud] mode=%1); --destination wird übergangen"))
                   .arg(mode)
            << Qt::endl;
    if (mode == QLatin1String("1") || (mode == QLatin1String("0") && destination == QLatin1String("cloud"))) {
        if (!yes) {
            err << "upload: "
                << Cli::tr(QStringLiteral("Nichts gesendet; --yes sendet die ungesendeten Messreihen"))
                << Qt::endl;
            return ExitNotSent;
        }
    }

    CliDialogs dialogs;
    Tdm dm(dialogs);
    Cli::speak(dm);
    if (!dm.isOpen()) return ExitFailed;

    // The two questions are answered from the options; the outcome is printed, with its OK
    // button, a failure where a schedule's errors go.
    UploadAnswers answers;
    answers.destination = destination == QLatin1String("cloud") ? UploadQuestions::Destination::Cloud
                                                                : UploadQuestions::Destination::Database;
    answers.yes = yes;
    dialogs.answer = [&](const QString& msg, Dialogs::DlgType type, Dialogs::Buttons buttons) -> int {
        (type == Dialogs::mtWarning || type == Dialogs::mtError ? err : out) << msg << Qt::endl;
        if (buttons.testFlag(Dialogs::mbOK) && !buttons.testFlag(Dialogs::mbCancel)) return Dialogs::mrOk;
        return buttons.testFlag(Dialogs::mbNo) ? Dialogs::mrNo : Dialogs::mrCancel;
    };

    LineProgress progress;
    CloudUpload upload(dm, dialogs, &progress);
    upload.setQuestions(&answers);
    out << Cli::tr(QStringLiteral("Clouddienst: %1")).arg(upload.endpoint()) << Qt::endl;
    using O = CloudUpload::Outcome;
    const O o = upload.uploadcloudClick();
    switch (o) {
    case O::UpToDate:
        return ExitSent;
    case O::Uploaded: {
        out << Cli::tr(QStringLiteral("Portal: %1")).arg(upload.GetUrl(1)) << Qt::endl;
        // A refused chunk keeps its series unsent without failing the run; a schedule must
        // still hear of it.
        const int left = unsentWithWeighings(dm);
        if (left > 0) {
            err << "upload: "
                << Cli::tr(QStringLiteral("%1 Messreihen mit Wägungen sind noch nicht gesendet")).arg(left)
                << Qt::endl;
            return ExitFailed;
        }
        return ExitSent;
    }
    case O::NotSent:
        err << "upload: "
            << Cli::tr(QStringLiteral(
                   "Das Ziel ist die eigene Datenbank ([Cloud] mode=2); nichts wird übertragen"))
            << Qt::endl;
        return ExitNotSent;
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
    return ExitFailed;
}

CliRegistrar
    reg({QStringLiteral("upload"), QStringLiteral("send the unsent test series to the cloud service"),
         QStringLiteral("--yes [--destination cloud|database]\n"
                        "  --yes          send (without it nothing is sent: there is nobody to ask)\n"
                        "  --destination  answers the first-run question while [Cloud] mode is 0:\n"
                        "                 cloud (stores mode 1) or database (stores mode 2)\n"
                        "The service is [Cloud] endpoint of settings.ini. Exit code: 0 everything was\n"
                        "sent (or nothing was unsent), 1 failed or a series is still unsent, 2 bad\n"
                        "options, 3 nothing sent (no --yes, no destination, or the own database)"),
         runUpload});

} // namespace
