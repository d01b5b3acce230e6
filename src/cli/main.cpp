#include "cli/cli.h"
#include "core/app/datadir.h"
#include "core/app/errors.h"
#include "core/db/appcontext.h"
#include "core/i18n/translator.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <unistd.h>
#ifdef FLOKA_CLI_DRAWS
#include <QGuiApplication>
#endif

namespace {

// The global help; English like every usage text (see CliCommand).
const char* const kHelp =
    "Usage: floka-cli [--data-dir DIR] <command> [options]\n\n"
    "Floka without a window: read scales, print statistics, export and upload from scripts.\n\n"
    "Options:\n"
    "  --data-dir DIR   the data folder (else $FLOKA_HOME, else ~/.local/share/floka)\n"
    "  --lang CODE      the language of the messages: de, en, cn, ru or es (else the data\n"
    "                   folder's language); help texts, option names, CSV and JSON output\n"
    "                   stay as they are\n"
    "  --version        print the version\n"
    "  --help           this text; \"floka-cli help <command>\" for a command's options\n\n"
    "Commands:\n";

// The companion programs and their commands, as the build put them beside this one:
// "program:command,command program:command".
QList<QPair<QString, QStringList>> companions()
{
    QList<QPair<QString, QStringList>> r;
#ifdef FLOKA_CLI_COMPANIONS
    for (const QString& entry :
         QStringLiteral(FLOKA_CLI_COMPANIONS).split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        const QString program = entry.section(QLatin1Char(':'), 0, 0);
        r << qMakePair(program,
                       entry.section(QLatin1Char(':'), 1).split(QLatin1Char(','), Qt::SkipEmptyParts));
    }
#endif
    return r;
}

QString companionOf(const QString& command)
{
    for (const auto& c : companions())
        if (c.second.contains(command)) return c.first;
    return {};
}

QString programDir()
{
    return QFileInfo(QStringLiteral("/proc/self/exe")).canonicalPath();
}

void printHelp()
{
    auto& o = Cli::out();
    o << kHelp;
    QList<QPair<QString, QString>> lines;
    for (const CliCommand& c : Cli::commands())
        lines << qMakePair(c.name, c.summary);
    // The companions' commands, in their own words.
    for (const auto& c : companions()) {
        QProcess p;
        p.start(programDir() + QLatin1Char('/') + c.first, {QStringLiteral("--list-commands")});
        if (!p.waitForFinished(-1) || p.exitCode() != 0) {
            for (const QString& name : c.second)
                lines << qMakePair(name, QStringLiteral("(%1 is missing)").arg(c.first));
            continue;
        }
        for (const QString& line :
             QString::fromUtf8(p.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts))
            lines << qMakePair(line.section(QLatin1Char('\t'), 0, 0), line.section(QLatin1Char('\t'), 1));
    }
    std::stable_sort(lines.begin(), lines.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    for (const auto& l : std::as_const(lines))
        o << "  " << l.first.leftJustified(12) << "  " << l.second << '\n';
    o.flush();
}

const char* const kVersion = "floka-cli " FLOKA_VERSION_TEXT;
const char* const kUsagePrefix = "Usage: floka-cli [--data-dir DIR] ";

// The command named on the command line, before the application object parses it: the first
// word that is not a global option or its value.
QString commandName(int argc, char** argv)
{
    for (int i = 1; i < argc; ++i) {
        const QByteArray a(argv[i]);
        if (a == "--data-dir" || a == "--lang") {
            ++i;
            continue;
        }
        if (a.startsWith("--")) continue;
        return QString::fromLocal8Bit(a);
    }
    return {};
}

// The command a help request or a run is about: "help COMMAND" names it after the word.
QString wantedCommand(int argc, char** argv)
{
    const QString name = commandName(argc, argv);
    if (name != QLatin1String("help")) return name;
    bool seen = false;
    for (int i = 1; i < argc; ++i) {
        const QByteArray a(argv[i]);
        if (a == "--data-dir" || a == "--lang") {
            ++i;
            continue;
        }
        if (a.startsWith("--")) continue;
        if (seen) return QString::fromLocal8Bit(a);
        seen = true;
    }
    return {};
}

// A command of a companion program runs there, in this process: same arguments, same output.
// Returns only when the program could not be started.
int runInCompanion(const QString& program, char** argv)
{
    const QByteArray path = QFile::encodeName(programDir() + QLatin1Char('/') + program);
    argv[0] = const_cast<char*>(path.constData());
    ::execv(path.constData(), argv);
    std::fprintf(stderr, "floka-cli: %s cannot be started: %s\n", path.constData(), std::strerror(errno));
    return 1;
}

QtMessageHandler g_qtHandler = nullptr;

// Scripts and scheduled jobs read floka-cli's standard error: Qt's note that a session has no
// runtime folder (usual under cron or ssh) is not the program's word and says nothing wrong.
void withoutSessionNotes(QtMsgType type, const QMessageLogContext& context, const QString& text)
{
    if (type == QtWarningMsg && text.startsWith(QLatin1String("QStandardPaths: XDG_RUNTIME_DIR not set")))
        return;
    if (g_qtHandler) g_qtHandler(type, context, text);
}

} // namespace

int main(int argc, char** argv)
{
    g_qtHandler = qInstallMessageHandler(withoutSessionNotes);
    {
        const QString companion = companionOf(wantedCommand(argc, argv));
        if (!companion.isEmpty()) return runInCompanion(companion, argv);
    }
    std::unique_ptr<QCoreApplication> app;
#ifdef FLOKA_CLI_DRAWS
    // Drawing code of the core (histogram, report pages) needs a GUI application object, but
    // never a display. The program of the readout draws nothing and does without: the GUI
    // object's font database costs a tenth of a second at exit even when no font was used.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    app = std::make_unique<QGuiApplication>(argc, argv);
#else
    app = std::make_unique<QCoreApplication>(argc, argv);
#endif
    QCoreApplication::setApplicationName(QStringLiteral("floka"));
    QCoreApplication::setApplicationVersion(QStringLiteral(FLOKA_VERSION_TEXT));

    QStringList args = QCoreApplication::arguments().mid(1);
    // Global options may stand before the command.
    QString dataDirArg;
    bool badLang = false; // told once the data folder, and so its language, is known
    QStringList rest;
    for (int i = 0; i < args.size(); ++i) {
        if (args.at(i) == QLatin1String("--data-dir") && i + 1 < args.size()) {
            dataDirArg = args.at(++i);
        } else if (args.at(i).startsWith(QLatin1String("--data-dir="))) {
            dataDirArg = args.at(i).mid(11);
        } else if (args.at(i) == QLatin1String("--lang") || args.at(i).startsWith(QLatin1String("--lang="))) {
            // Taken wherever it stands, so that every command speaks the same language.
            QString code =
                args.at(i).startsWith(QLatin1String("--lang=")) ? args.at(i).mid(7) : args.value(++i);
            if (code == QLatin1String("zh")) code = QStringLiteral("cn");
            static const QStringList codes{"de", "en", "cn", "ru", "es"};
            if (codes.contains(code))
                Cli::setLanguage(code);
            else
                badLang = true;
        } else {
            rest << args.at(i);
        }
    }
    if (rest.isEmpty() || rest.first() == QLatin1String("--help") || rest.first() == QLatin1String("-h")) {
        printHelp();
        return rest.isEmpty() ? 2 : 0;
    }
    // For the help of the program that starts this one: its commands, one "name<TAB>summary" a line.
    if (rest.first() == QLatin1String("--list-commands")) {
        for (const CliCommand& c : Cli::commands())
            Cli::out() << c.name << '\t' << c.summary << '\n';
        Cli::out().flush();
        return 0;
    }
    if (rest.first() == QLatin1String("--version")) {
        Cli::out() << kVersion << Qt::endl;
        return 0;
    }
    // Help is answered before anything is opened or created: "help COMMAND", "help" alone,
    // and "COMMAND --help".
    const bool helpWord = rest.first() == QLatin1String("help");
    const bool helpOption =
        rest.size() > 1 && (rest.contains(QLatin1String("--help")) || rest.contains(QLatin1String("-h")));
    if (helpWord || helpOption) {
        const QString wanted = helpWord ? rest.value(1) : rest.first();
        if (helpWord && wanted.isEmpty()) {
            printHelp();
            return 0;
        }
        for (const CliCommand& c : Cli::commands())
            if (c.name == wanted) {
                // "readout --help --bogus" is a bad command line, not a question for help.
                QStringList others = helpWord ? QStringList() : rest.mid(1);
                others.removeAll(QStringLiteral("--help"));
                others.removeAll(QStringLiteral("-h"));
                if (!others.isEmpty())
                    if (const int rc = Cli::checkOptions(wanted, others)) return rc;
                Cli::out() << kUsagePrefix << c.name << ' ' << c.usage << '\n' << c.summary << Qt::endl;
                return 0;
            }
        Cli::err() << Cli::tr(QStringLiteral("floka-cli: unbekannter Befehl \"%1\"; siehe floka-cli --help")).arg(wanted)
                   << Qt::endl;
        return 2;
    }

    QStringList dirArgs;
    if (!dataDirArg.isEmpty()) dirArgs << QStringLiteral("--data-dir") << dataDirArg;
    const QString exeDir = QFileInfo(QStringLiteral("/proc/self/exe")).canonicalPath();
    const QString dir = DataDir::resolve(dirArgs, exeDir);
    // Bad options exit before the data folder is created; an existing one lends its language.
    if (QFileInfo(dir).isDir()) {
        DataDir::setPath(dir);
        TranslatorFile::installShipped(dir, DataDir::shippedDir(exeDir));
    }
    if (!badLang)
        if (const int rc = Cli::checkOptions(rest.first(), rest.mid(1))) return rc;
    try {
        DataDir::ensureExists(dir);
    } catch (const FlokaError& e) {
        // No data folder, so no language: the text as the core gives it.
        Cli::err() << e.text() << Qt::endl;
        return 1;
    }
    DataDir::setPath(dir);
    // A new data folder gets the shipped translations; the user's own file is left alone.
    TranslatorFile::installShipped(dir, DataDir::shippedDir(exeDir));
    // What the database says while it opens comes before any command loads its language.
    UiLanguage::setProcessLanguage(Cli::languageCode());
    // Nobody is there to say whether an empty database file may become a new database.
    AppContext::setEmptyFileHandling(AppContext::EmptyFile::Refuse);

    if (badLang) {
        Cli::err() << Cli::tr(QStringLiteral("floka-cli: --lang nimmt de, en, cn, ru oder es")) << Qt::endl;
        return 2;
    }

    const QString name = rest.takeFirst();
    for (const CliCommand& c : Cli::commands()) {
        if (c.name == name) {
            try {
                return c.run(rest);
            } catch (const FlokaError& e) {
                Cli::err() << Cli::tr(QStringLiteral("Fehler: %1")).arg(e.text()) << Qt::endl;
                return 1;
            }
        }
    }
    Cli::err()
        << Cli::tr(QStringLiteral("floka-cli: unbekannter Befehl \"%1\"; siehe floka-cli --help")).arg(name)
        << Qt::endl;
    return 2;
}
