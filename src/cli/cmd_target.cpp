/*
 * Sends each of the five subcommands to its handler. The subcommand name is checked before the
 * database is opened. Import and list work on the whole TargetBook. Show, rename and delete first
 * resolve one curve with find and then act on its id. Each path returns one of the Exit codes.
 */
#include "cli/cli.h"
#include "core/db/appcontext.h"
#include "core/flocks/targetbook.h"

#include <QFile>

// "target": the target curves the flocks are compared with: import from CSV, list, show, rename
// and delete. Curves are named by their name (any case) or their id; a name wins over an id.
namespace {

// 1 covers an unreadable file, a database that fails to open, an unknown curve, and an import or
// rename the book rejects; 2 covers a missing or misplaced argument.
enum Exit { ExitDone = 0, ExitFailed = 1, ExitUsage = 2 };

// A name wins over an id: "delete 1" must not delete curve 1 when a curve is named "1".
std::optional<TargetCurve> find(TargetBook& book, const QString& nameOrId)
{
    if (auto c = book.curveNamed(nameOrId)) return c;
    bool isId = false;
    const int id = nameOrId.toInt(&isId);
    // A number that matches no name is passed to book.curve. Text that is neither a name nor a
    // number gives no curve.
    if (isId) return book.curve(id);
    return std::nullopt;
}

int import(TargetBook& book, const QStringList& args)
{
    // The file must be the first argument: "import --name X a.csv" takes "--name" as the file and
    // is refused as a usage error.
    const QString file = args.value(0);
    const QString name = Cli::option(args, QStringLiteral("--name"));
    if (file.isEmpty() || file.startsWith(QLatin1String("--")) || name.isEmpty()) {
        Cli::err() << "target import: " << Cli::tr(QStringLiteral("FILE.csv --name NAME fehlt")) << Qt::endl;
        return ExitUsage;
    }
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly)) {
        Cli::err() << "target import: "
                   << Cli::tr(QStringLiteral("%1 kann nicht gelesen werden: %2")).arg(file, f.errorString())
                   << Qt::endl;
        return ExitFailed;
    }
    QString error;
    // On failure importCsv returns no id and puts its reason in error.
    const auto id = book.importCsv(name, f.readAll(), error);
    if (!id) {
        Cli::err() << "target import: " << Cli::tr(QStringLiteral("%1: %2")).arg(file, error) << Qt::endl;
        return ExitFailed;
    }
    // The curve is read back so the message shows the stored name and the number of days that were
    // kept.
    const auto c = book.curve(*id);
    Cli::out() << Cli::tr(QStringLiteral("Importiert: Sollkurve %1 \"%2\", %3 Tage"))
                      .arg(QString::number(*id), c->name, QString::number(c->points.size()))
               << Qt::endl;
    return ExitDone;
}

int list(TargetBook& book)
{
    auto& o = Cli::out();
    o << "id,name,days,first_day,last_day\n";
    for (const TargetCurve& item : book.list()) {
        // Each listed curve is read again by id to get its points. If that read gives nothing, the
        // listed item itself is printed. A curve without points leaves first_day and last_day
        // empty.
        const TargetCurve c = book.curve(item.id).value_or(item);
        o << c.id << ',' << Cli::csvText(c.name) << ',' << c.points.size() << ','
          << (c.points.isEmpty() ? QString() : QString::number(c.points.first().day)) << ','
          << (c.points.isEmpty() ? QString() : QString::number(c.points.last().day)) << '\n';
    }
    // Nothing here ends with Qt::endl, so the stream is flushed by hand.
    o.flush();
    return ExitDone;
}

int run(const QStringList& args)
{
    const QString sub = args.value(0);
    const QStringList rest = args.mid(1);
    static const QStringList subs = {QStringLiteral("import"), QStringLiteral("list"), QStringLiteral("show"),
                                     QStringLiteral("rename"), QStringLiteral("delete")};
    // An unknown subcommand returns 2 before any database work.
    if (!subs.contains(sub)) {
        Cli::err() << "target: "
                   << Cli::tr(QStringLiteral(
                          "import, list, show, rename oder delete; siehe floka-cli help target"))
                   << Qt::endl;
        return ExitUsage;
    }
    CliDialogs dialogs;
    AppContext dm(dialogs);
    Cli::speak(dm); // the import's complaints about the file
    if (!dm.isOpen()) return ExitFailed;
    TargetBook book(dm);
    if (sub == QLatin1String("import")) return import(book, rest);
    if (sub == QLatin1String("list")) return list(book);
    const QString which = rest.value(0);
    if (which.isEmpty()) {
        Cli::err() << "target " << sub << ": " << Cli::tr(QStringLiteral("Sollkurve angeben (Name oder ID)"))
                   << Qt::endl;
        return ExitUsage;
    }
    const auto c = find(book, which);
    if (!c) {
        Cli::err() << "target " << sub << ": " << Cli::tr(QStringLiteral("Keine Sollkurve \"%1\"")).arg(which)
                   << Qt::endl;
        // A curve that cannot be found counts as a failure (1), not a usage error.
        return ExitFailed;
    }
    if (sub == QLatin1String("show")) {
        Cli::out() << QString::fromUtf8(TargetCsv::write(*c));
        Cli::out().flush();
        return ExitDone;
    }
    if (sub == QLatin1String("delete")) {
        // The curve is removed without asking. The message uses the copy found before removal.
        book.remove(c->id);
        Cli::out()
            << Cli::tr(QStringLiteral("Gelöscht: Sollkurve %1 \"%2\"")).arg(QString::number(c->id), c->name)
            << Qt::endl;
        return ExitDone;
    }
    QString error;
    const QString newName = rest.value(1);
    // The curve is looked up before the new name is checked, so "rename X" with an unknown X
    // returns 1 and not 2.
    if (newName.isEmpty()) {
        Cli::err() << "target rename: " << Cli::tr(QStringLiteral("NAME NEW-NAME fehlt")) << Qt::endl;
        return ExitUsage;
    }
    if (!book.rename(c->id, newName, error)) {
        Cli::err() << "target rename: " << error << Qt::endl;
        return ExitFailed;
    }
    // The message shows the new name with its surrounding spaces trimmed.
    Cli::out() << Cli::tr(QStringLiteral("Umbenannt: Sollkurve %1 \"%2\""))
                      .arg(QString::number(c->id), newName.trimmed())
               << Qt::endl;
    return ExitDone;
}

CliRegistrar
    reg({QStringLiteral("target"), QStringLiteral("target weight curves: import, list, show, rename, delete"),
         QStringLiteral("import FILE.csv --name NAME\n"
                        "       list\n"
                        "       show NAME|ID\n"
                        "       rename NAME|ID NEW-NAME\n"
                        "       delete NAME|ID\n"
                        "       (a curve whose name is NAME is taken before the curve with that ID)\n"
                        "       (FILE.csv: a header line with day,mixed and optionally female,male;\n"
                        "        one line per day of age, grams; \",\" or \";\" separates)"),
         run});

} // namespace
