/*
 * Registers the "info" command. It opens the application context, prints the data folder and the
 * database file, and then prints the database version and the counts of series and weighings. Both
 * paths are printed before the open check, so they appear even when the database could not be
 * opened; that case exits with 1. A database opened read-only gets a note at the end.
 */
#include "cli/cli.h"
#include "core/app/datadir.h"
#include "core/db/appcontext.h"

// "info": where the data folder and database are, and what the database holds.
static CliRegistrar reg({QStringLiteral("info"), QStringLiteral("show the data folder, the database and its contents"),
                         QString(), [](const QStringList&) {
                             CliDialogs dialogs;
                             AppContext dm(dialogs);
                             Cli::speak(dm);
                             Cli::out()
                                 << Cli::tr(QStringLiteral("Datenordner: %1")).arg(DataDir::path()) << '\n'
                                 << Cli::tr(QStringLiteral("Datenbankdatei: %1")).arg(dm.databasePath())
                                 << '\n';
                             // An unopened database has nothing to count; the path lines above
                             // still tell the user where the program looked.
                             if (!dm.isOpen())
                                 return 1;
                             // Counts that could not be read are no counts: a zero would claim an
                             // empty file.
                             QString readError;
                             const std::optional<AppContext::Counts> counts = dm.counts(&readError);
                             if (!counts) {
                                 // Flushing stdout first keeps the path lines ahead of the error
                                 // text when both streams go to the same terminal.
                                 Cli::out().flush();
                                 Cli::err()
                                     << "info: "
                                     << Cli::tr(QStringLiteral("Die Datenbank konnte nicht gelesen werden:"))
                                     << '\n'
                                     << readError << Qt::endl;
                                 // Exit 1 is the same code as for an unopened database: the
                                 // contents could not be shown.
                                 return 1;
                             }
                             Cli::out()
                                 << Cli::tr(QStringLiteral("Datenbankversion: %1"))
                                        .arg(dm.databaseVersion())
                                 << '\n'
                                 << Cli::tr(QStringLiteral("Messreihen: %1")).arg(counts->series)
                                 << '\n'
                                 << Cli::tr(QStringLiteral("Wägungen: %1")).arg(counts->weighings)
                                 << '\n';
                             // The note appears only after the counts, so scripts that read the
                             // first lines see the same layout either way.
                             if (dm.isReadOnly())
                                 Cli::out() << Cli::tr(QStringLiteral("Nur zum Lesen geöffnet")) << '\n';
                             Cli::out().flush();
                             return 0;
                         }});
