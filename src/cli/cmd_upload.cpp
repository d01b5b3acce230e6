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
        Cli::out() << "series " << m_current << " of " << m_max << ": sending" << Qt::endl;
    }
    void hidePanel() override {}
    void setMaximum(int max) override { m_max = max; }
    void setMinimum(int) override {}
    int maximum() const override { return m_max; }
    void stepIt() override
    {
        Cli::out() << "series " << m_current << " of " << m_max << ": header accepted, " << m_weighings
                   << " weighings posted" << Qt::endl;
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
        err << "upload: --destination is cloud or database" << Qt::endl;
        return ExitUsage;
    }

    Settings settings;
    const QString mode = settings.value(Keys::CloudMode);
    if (mode == QLatin1String("0") && destination.isEmpty()) {
        err << "upload: no destination chosen yet ([Cloud] mode=0); --destination cloud sends to the cloud "
               "service,"
               " --destination database keeps the data here"
            << Qt::endl;
        return ExitNotSent;
    }
    if (mode != QLatin1String("0") && !destination.isEmpty())
        err << "upload: the destination was chosen before ([Cloud] mode=" << mode
            << "); --destination is ignored" << Qt::endl;
    if (mode == QLatin1String("1") || (mode == QLatin1String("0") && destination == QLatin1String("cloud"))) {
        if (!yes) {
            err << "upload: nothing sent; --yes sends the unsent test series" << Qt::endl;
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
    out << "service: " << upload.endpoint() << Qt::endl;
    using O = CloudUpload::Outcome;
    const O o = upload.uploadcloudClick();
    switch (o) {
    case O::UpToDate:
        return ExitSent;
    case O::Uploaded: {
        out << "portal: " << upload.GetUrl(1) << Qt::endl;
        // A refused chunk keeps its series unsent without failing the run; a schedule must
        // still hear of it.
        const int left = unsentWithWeighings(dm);
        if (left > 0) {
            err << "upload: " << left << " test series with weighings are still unsent" << Qt::endl;
            return ExitFailed;
        }
        return ExitSent;
    }
    case O::NotSent:
        err << "upload: the destination is the own database ([Cloud] mode=2); nothing is transferred"
            << Qt::endl;
        return ExitNotSent;
    case O::Cancelled:
        err << "upload: nothing sent" << Qt::endl;
        return ExitNotSent;
    case O::Failed:
        err << "upload: failed (" << upload.sentSeries() << " test series sent, " << upload.notSentSeries()
            << " not sent); the series not sent are offered again at the next upload" << Qt::endl;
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
