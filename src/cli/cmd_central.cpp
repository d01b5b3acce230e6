/*
 * Adds the "central" command, which prepares the tables of the central PostgreSQL server (init) or
 * prints the daily figures of its houses as CSV or JSON (stats). runCentral checks the subcommand
 * first, so a wrong one exits with 2 before any data module exists. It then builds CLI dialogs and
 * an AppContext, loads the command's language, and reads the server settings once for both
 * subcommands. Each subcommand opens its own PgConnection, which gets dm's translator for its
 * messages. A CentralError from either subcommand ends the run with exit code 1.
 */
#include "cli/cli.h"
#include "core/app/settings.h"
#include "core/central/centralconfig.h"
#include "core/central/centralschema.h"
#include "core/central/centralstats.h"
#include "core/central/pgconnection.h"
#include "core/db/appcontext.h"

#include <QStringList>

// "central": the central PostgreSQL server that several farm PCs push to (upload mode "2"):
// prepare its tables, and read the daily figures of its houses back.
namespace {

// The codes the usage text promises: 0 done, 1 failed, 2 bad options.
enum Exit { ExitDone = 0, ExitFailed = 1, ExitUsage = 2 };

// Connects, lets CentralSchema::ensure create or upgrade the tables, then reports the server and
// the schema version. A TLS note goes to stderr but leaves the exit code at 0.
int init(AppContext& dm, const CentralConfig& cfg)
{
    auto tr = [&dm](const QString& s) { return dm.tr(s); };
    PgConnection c(cfg, tr);
    const CentralSchema::Ensured e = CentralSchema::ensure(c, tr);
    auto& o = Cli::out();
    o << (c.sslInUse() ? Cli::tr(QStringLiteral("Zentraler Server: %1, verschlüsselt"))
                       : Cli::tr(QStringLiteral("Zentraler Server: %1")))
             .arg(c.target())
      << '\n';
    // A before of 0 means no tables existed. For example, before 0 and after 3 print "angelegt
    // (Version 3)", before 2 and after 3 print "von Version 2 auf 3", and equal versions print
    // "aktuell".
    if (e.before == 0)
        o << Cli::tr(QStringLiteral("Tabellen: angelegt (Version %1)")).arg(e.after) << '\n';
    else if (e.before < e.after)
        o << Cli::tr(QStringLiteral("Tabellen: von Version %1 auf %2 gebracht")).arg(e.before).arg(e.after) << '\n';
    else
        o << Cli::tr(QStringLiteral("Tabellen: aktuell (Version %1)")).arg(e.after) << '\n';
    o << Cli::tr(QStringLiteral("Server-Kennung: %1")).arg(e.serverId) << '\n'
      << Cli::tr(QStringLiteral("Standort dieses PCs: %1")).arg(cfg.effectiveSite()) << Qt::endl;
    const QString note = cfg.tlsNote(tr, c.target(), c.sslInUse());
    if (!note.isEmpty()) Cli::err() << "central init: " << note << Qt::endl;
    return ExitDone;
}

// A missing figure becomes JSON null or an empty CSV cell; a present one gets two decimals, so
// 1834.5 prints as "1834.50".
QString figure(const std::optional<double>& v, bool json)
{
    if (!v) return json ? QStringLiteral("null") : QString();
    return QString::number(*v, 'f', 2);
}

int stats(AppContext& dm, const CentralConfig& cfg, const QStringList& args)
{
    CentralStats::Filter f;
    // --all-sites wins over --site and leaves f.site empty; without either option the filter takes
    // this PC's effective site.
    f.site = Cli::flag(args, QStringLiteral("--all-sites"))
                 ? QString()
                 : Cli::option(args, QStringLiteral("--site"), cfg.effectiveSite());
    const QString house = Cli::option(args, QStringLiteral("--house"));
    // A house that is not a whole number, such as "3a", exits with 2 before any connection is
    // made.
    if (!house.isEmpty()) {
        bool ok = false;
        f.house = house.toInt(&ok);
        if (!ok) {
            Cli::err() << "central stats: " << Cli::tr(QStringLiteral("--house nimmt die Stall-Nr")) << Qt::endl;
            return ExitUsage;
        }
    }
    // One loop checks both bounds: each pair points at its field of the filter, so the parsed date
    // lands there directly. An absent option leaves that bound unset.
    for (const auto& [name, date] : {std::pair{"--since", &f.since}, std::pair{"--until", &f.until}}) {
        const QString text = Cli::option(args, QString::fromLatin1(name));
        if (text.isEmpty()) continue;
        *date = QDate::fromString(text, Qt::ISODate);
        if (!date->isValid()) {
            Cli::err() << "central stats: "
                       << Cli::tr(QStringLiteral("%1 nimmt ein Datum yyyy-MM-dd")).arg(QLatin1String(name))
                       << Qt::endl;
            return ExitUsage;
        }
    }
    // The format is checked before connecting, like the other options, so bad options never reach
    // the server.
    const QString format = Cli::option(args, QStringLiteral("--format"), QStringLiteral("csv"));
    if (format != QLatin1String("csv") && format != QLatin1String("json")) {
        Cli::err() << "central stats: " << Cli::tr(QStringLiteral("--format ist csv oder json")) << Qt::endl;
        return ExitUsage;
    }

    auto tr = [&dm](const QString& s) { return dm.tr(s); };
    PgConnection c(cfg, tr);
    const QList<HouseDay> rows = CentralStats::houseDays(c, f, tr);
    auto& o = Cli::out();
    const bool json = format == QLatin1String("json");
    if (json) {
        QStringList items;
        for (const HouseDay& d : rows) {
            QString site = d.site;
            // The site is the only free text in the object. Backslashes are doubled before quotes
            // are escaped, so the backslashes added for the quotes are not doubled again.
            site.replace(QLatin1Char('\\'), QStringLiteral("\\\\"))
                .replace(QLatin1Char('"'), QStringLiteral("\\\""));
            // The first arg call fills %1 to %9; %10 to %12 are then the lowest placeholders left,
            // so the second call fills them. A row without a house prints "house":null.
            items << QStringLiteral(
                         "{\"date\":\"%1\",\"site\":\"%2\",\"house\":%3,\"series\":%4,\"weighings\":%5,"
                         "\"count\":%6,\"min\":%7,\"max\":%8,\"avg\":%9,\"stda\":%10,\"cv\":%11,"
                         "\"uniformity\":%12}")
                         .arg(d.day.toString(Qt::ISODate), site,
                              d.house ? QString::number(*d.house) : QStringLiteral("null"),
                              QString::number(d.series), QString::number(d.weighings),
                              QString::number(d.birds), figure(d.minWeight, true), figure(d.maxWeight, true),
                              figure(d.mean, true))
                         .arg(figure(d.sd, true), figure(d.cvPercent, true),
                              figure(d.uniformityPercent, true));
        }
        // All rows go out as one array on one line; no rows print "[]".
        o << '[' << items.join(QLatin1Char(',')) << ']' << Qt::endl;
        return ExitDone;
    }
    // The columns of "floka-cli flock stats", with the site and the series of the day before
    // them; a figure the program does not compute for the day stays empty.
    o << "date,site,house,series,weighings,count,min,max,avg,stda,cv,uniformity\n";
    // Only the site goes through csvText; the other cells are numbers or empty. A row without a
    // house leaves its cell empty.
    for (const HouseDay& d : rows) {
        o << d.day.toString(Qt::ISODate) << ',' << Cli::csvText(d.site) << ','
          << (d.house ? QString::number(*d.house) : QString()) << ',' << d.series << ',' << d.weighings << ','
          << d.birds << ',' << figure(d.minWeight, false) << ',' << figure(d.maxWeight, false) << ','
          << figure(d.mean, false) << ',' << figure(d.sd, false) << ',' << figure(d.cvPercent, false) << ','
          << figure(d.uniformityPercent, false) << '\n';
    }
    // The CSV lines end in '\n', which does not flush the shared stdout stream the way Qt::endl
    // does in the JSON branch.
    o.flush();
    return ExitDone;
}

int runCentral(const QStringList& args)
{
    // With no arguments at all, args.value(0) is empty, so a bare "central" also gets the hint and
    // exit code 2.
    const QString sub = args.value(0);
    if (sub != QLatin1String("init") && sub != QLatin1String("stats")) {
        Cli::err() << "central: " << Cli::tr(QStringLiteral("init oder stats (\"floka-cli help central\")"))
                   << Qt::endl;
        return ExitUsage;
    }
    CliDialogs dialogs;
    AppContext dm(dialogs);
    // The return value is ignored. If no translation can be loaded, the run goes on with German
    // texts.
    Cli::speak(dm);
    const CentralConfig cfg = CentralConfig::load(Settings());
    try {
        // stats gets the arguments without the word "stats".
        return sub == QLatin1String("init") ? init(dm, cfg) : stats(dm, cfg, args.mid(1));
    } catch (const CentralError& e) {
        Cli::err() << e.text() << Qt::endl;
        Cli::err() << "central " << sub << ": " << Cli::tr(QStringLiteral("Fehlgeschlagen")) << Qt::endl;
        return ExitFailed;
    }
}

// The static registrar adds the command when the program loads, with its name, its one-line
// summary and the usage shown by "help central".
CliRegistrar
    reg({QStringLiteral("central"),
         QStringLiteral("the own central database: prepare its tables, read its figures"),
         QStringLiteral("init | stats [--site NAME | --all-sites] [--house N] [--since YYYY-MM-DD]\n"
                        "               [--until YYYY-MM-DD] [--format csv|json]\n"
                        "  init    creates the tables on the central PostgreSQL server, or upgrades them;\n"
                        "          refuses tables of a newer program\n"
                        "  stats   the figures of each house and day from the server's view\n"
                        "          floka.house_day: series, weighings, birds, min, max, mean, SD, CV and\n"
                        "          uniformity in grams, as the program computes them; --site defaults to\n"
                        "          this PC's site\n"
                        "The server is [Central] of settings.ini: host, port, database, user, sslmode\n"
                        "(empty: verify-full over the network), sslrootcert, site (empty: the host name)\n"
                        "and passfile (a .pgpass file only its owner may read; else PGPASSWORD,\n"
                        "PGPASSFILE or ~/.pgpass). Exit code: 0 done, 1 failed, 2 bad options"),
         runCentral});

} // namespace
