/*
 * Adds the "export" command, which writes test series to CSV through the same CsvExport the main
 * window uses. Every option is checked before the database is opened, so bad options exit with 2
 * and write nothing. ExportDialogs answer the export's questions: the save dialog from --out, and
 * the together-or-single question through dialogs.answer. Once every series is known to exist, the
 * figures are computed as a selection in the window would compute them. The files CsvExport
 * reports and the number of error boxes decide the exit code.
 */
#include "cli/cli.h"
#include "core/analysis/evaluation.h"
#include "core/app/errors.h"
#include "core/db/appcontext.h"
#include "core/db/gender.h"
#include "core/exchange/csvexport.h"

#include <QDir>
#include <QFileInfo>

// "export": the export button of the main window for scripts, e.g. a farm PC that writes the
// day's series for a spreadsheet after its scheduled readout. The export asks the same
// questions as in the window (together or one file per series, where to save); the options
// answer them.
namespace {

// 3 is kept for series that hold no weighings of the chosen gender, so a script can tell "nothing
// to do" from a failure.
enum Exit { ExitWritten = 0, ExitFailed = 1, ExitUsage = 2, ExitNothing = 3 };

// The save dialog answered from --out: a file name, or a folder that takes the names the export
// proposes.
class ExportDialogs : public CliDialogs
{
public:
    // The --out path; outIsFolder decides how saveFileName uses it, and asked counts the save
    // questions.
    QString out;
    bool outIsFolder = false;
    int asked = 0;

    QString saveFileName(const QString&, const QString& proposedPath, const QString&) override
    {
        ++asked;
        // As a folder, the proposed file name is kept: out "exports" and a proposal ending in
        // "Export_House-2_x_1.csv" give "exports/Export_House-2_x_1.csv". As a file, every save
        // question gets the same path.
        return outIsFolder ? QDir(out).filePath(QFileInfo(proposedPath).fileName()) : out;
    }
};

int runExport(const QStringList& args)
{
    auto& err = Cli::err();
    QList<int> ids;
    // Empty parts are skipped and each part is trimmed, so "5,,7" and "5, 7" both give 5 and 7. A
    // part that is not a number, or is 0 or negative, exits with 2.
    for (const QString& part : Cli::option(args, QStringLiteral("--series")).split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        bool ok = false;
        const int id = part.trimmed().toInt(&ok);
        if (!ok || id <= 0) {
            err << "export: "
                << Cli::tr(QStringLiteral(
                       "--series nimmt die IDs von Messreihen (die Spalte _id), z. B. --series 5,7"))
                << Qt::endl;
            return ExitUsage;
        }
        // A repeated ID is refused rather than exported twice.
        if (ids.contains(id)) {
            err << "export: " << Cli::tr(QStringLiteral("Die Messreihe %1 steht zweimal in --series")).arg(id)
                << Qt::endl;
            return ExitUsage;
        }
        ids << id;
    }
    // No --series at all, or only commas, leaves the list empty.
    if (ids.isEmpty()) {
        err << "export: " << Cli::tr(QStringLiteral("--series ID[,ID...] fehlt")) << Qt::endl;
        return ExitUsage;
    }
    const bool together = Cli::flag(args, QStringLiteral("--together"));
    const bool single = Cli::flag(args, QStringLiteral("--single"));
    if (together && single) {
        err << "export: " << Cli::tr(QStringLiteral("entweder --together oder --single angeben")) << Qt::endl;
        return ExitUsage;
    }
    // One series needs neither flag; several need exactly one of them.
    if (ids.size() > 1 && !together && !single) {
        err << "export: "
            << Cli::tr(QStringLiteral("Mehrere Messreihen: --together schreibt eine Datei für alle, --single "
                                      "eine Datei je Messreihe"))
            << Qt::endl;
        return ExitUsage;
    }
    const QString out = Cli::option(args, QStringLiteral("--out"));
    if (out.isEmpty()) {
        err << "export: " << Cli::tr(QStringLiteral("--out PATH fehlt")) << Qt::endl;
        return ExitUsage;
    }
    bool ok = false;
    // The gender code defaults to 3 (all). A code that is not a number, or one genderFilterOfCode
    // gives no filter for, such as 4, exits with 2.
    const std::optional<GenderFilter> gender =
        genderFilterOfCode(Cli::option(args, QStringLiteral("--gender"), QStringLiteral("3")).toInt(&ok));
    if (!ok || !gender) {
        err << "export: " << Cli::tr(QStringLiteral("--gender ist 1 (weiblich), 2 (männlich) oder 3 (alle)"))
            << Qt::endl;
        return ExitUsage;
    }
    // An empty unit means the saved unit setting is used when the selection is built.
    const QString unit = Cli::option(args, QStringLiteral("--unit"));
    if (!unit.isEmpty() && unit != QLatin1String("g") && unit != QLatin1String("lbs")) {
        err << "export: " << Cli::tr(QStringLiteral("--unit ist g oder lbs")) << Qt::endl;
        return ExitUsage;
    }

    ExportDialogs dialogs;
    // --single always writes into a folder, under the same names whatever the number of series:
    // a daily job that sometimes has one series finds its files where it always does. Otherwise
    // a folder is meant when it exists or the path ends in a slash.
    dialogs.out = out;
    // For example, "--out day" names a folder only if "day" already is one; otherwise it is a
    // file, whose parent folder must already exist.
    dialogs.outIsFolder = single || out.endsWith(QLatin1Char('/')) || QFileInfo(out).isDir();
    // mkpath also succeeds for a folder that already exists.
    if (dialogs.outIsFolder && !QDir().mkpath(out)) {
        err << "export: " << Cli::tr(QStringLiteral("Der Ordner %1 kann nicht angelegt werden")).arg(out)
            << Qt::endl;
        return ExitFailed;
    }
    if (!dialogs.outIsFolder && !QFileInfo(out).absoluteDir().exists()) {
        err << "export: " << Cli::tr(QStringLiteral("Der Ordner von %1 existiert nicht")).arg(out)
            << Qt::endl;
        return ExitFailed;
    }

    AppContext dm(dialogs);
    Cli::speak(dm);
    // Exits with 1 without a message of its own.
    if (!dm.isOpen())
        return ExitFailed;
    for (int id : ids) {
        // All IDs are checked before anything is computed, so an unknown one writes no file. The
        // message includes the database path.
        if (!dm.seriesExists(id)) {
            err << "export: "
                << Cli::tr(QStringLiteral("Es gibt keine Messreihe %1 in %2 (floka-cli stats oder das "
                                          "Hauptfenster zeigen die IDs)"))
                       .arg(QString::number(id), QDir::toNativeSeparators(dm.databasePath()))
                << Qt::endl;
            return ExitUsage;
        }
    }

    // What a click on the rows computes in the main window, then its export button.
    Selection sel;
    // One series leaves selectedIds empty and is only current; several are all selected, with the
    // first as the current one.
    sel.selectedIds = ids.size() > 1 ? ids : QList<int>();
    sel.currentId = ids.first();
    sel.gender = *gender;
    sel.unit = unit.isEmpty() ? WeightUnit::load() : WeightUnit::fromName(unit);
    Evaluation eval(dm, dm.translator());
    eval.computeFigures(sel);
    // Exits with 3 before the exporter starts, so no file is created.
    if (!eval.hasData()) {
        err << "export: "
            << (*gender == GenderFilter::All
                    ? Cli::tr(QStringLiteral("Die Messreihen enthalten keine Wägungen; nichts geschrieben"))
                    : Cli::tr(QStringLiteral(
                          "Die Messreihen enthalten keine Wägungen dieses Geschlechts; nichts geschrieben")))
            << Qt::endl;
        return ExitNothing;
    }

    // Every message box from here on is answered Yes with --together and No otherwise, which the
    // comment's captions show as together and single.
    dialogs.answer = [&](const QString&, Dialogs::MessageKind, Dialogs::Buttons) {
        return together ? Dialogs::AnsweredYes : Dialogs::AnsweredNo; // "Zusammen" / "Einzeln"
    };
    CsvExport exporter(dm, eval, dialogs);
    exporter.remembersFolder = false;
    try {
        if (single)
            exporter.exportSingle();
        else
            exporter.exportCurrentSeries();
    } catch (const FlokaError& e) {
        dialogs.showError(e.text());
    }

    const QStringList written = exporter.written();
    for (const QString& f : written)
        Cli::out() << Cli::tr(QStringLiteral("Geschrieben: %1")).arg(QDir::toNativeSeparators(f)) << '\n';
    Cli::out().flush();
    // --single expects one file per series, the other modes one file. For example, --single with
    // three IDs and two files written prints "2 von 3" and exits with 1.
    const int expected = single ? int(ids.size()) : 1;
    if (written.size() != expected || dialogs.errors > 0) {
        err << "export: "
            << Cli::tr(QStringLiteral("%1 von %2 Dateien geschrieben")).arg(written.size()).arg(expected)
            << Qt::endl;
        return ExitFailed;
    }
    return ExitWritten;
}

// The static registrar adds the command when the program loads, with its summary and the usage
// shown by "help export".
CliRegistrar reg(
    {QStringLiteral("export"), QStringLiteral("export test series to CSV files as the export button does"),
     QStringLiteral("--series ID[,ID...] [--together | --single] --out PATH [--gender 1|2|3] [--unit g|lbs]\n"
                    "  --series ID,...  the test series (the _id column), in this order\n"
                    "  --together       several series: one file for all of them\n"
                    "  --single         one file per series, for one series as for several: PATH\n"
                    "                   is always a folder (created when missing) that receives\n"
                    "                   the files under the export's own names,\n"
                    "                   \"Export_House-<house>_<date>_<i>.csv\" (\"House\" in the\n"
                    "                   configured language, the date as yyyy-MM-dd, <i> counting\n"
                    "                   the series from 1, also when there is one)\n"
                    "  --out PATH       the file (\".csv\" is appended when missing), or a folder\n"
                    "                   when PATH is one or ends in \"/\": the file then gets the\n"
                    "                   export's proposed name; with --single always a folder\n"
                    "  --gender 1|2|3   female, male or all weighings (3)\n"
                    "  --unit g|lbs     the unit of weights and statistics (else [General] unit)\n"
                    "The files written are printed. Exit code: 0 every file was written, 1 a file\n"
                    "could not be written, 2 bad options or an unknown series, 3 no weighings"),
     runExport});

} // namespace
