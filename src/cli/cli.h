#pragma once

#include "core/app/dialogs.h"

#include <QCommandLineParser>
#include <QStringList>
#include <QTextStream>
#include <functional>

class AppContext;

// floka-cli: commands that run without a window. Each command lives in its own cmd_*.cpp and
// registers itself with a static CliRegistrar.
// The help and usage texts (--help, "help <command>") stay English, as option names do: they
// describe the command line, which is the same in every language.
struct CliCommand
{
    QString name;
    QString summary; // one line for --help
    QString usage;   // the options, for "floka-cli help <command>"
    // args: what follows the command name. Returns the process exit code.
    std::function<int(const QStringList& args)> run;
};

class AppSettings;
class PageStore;

namespace Cli {
void add(const CliCommand& c);
const QList<CliCommand>& commands();
// A check of a command's options that needs no data folder. It runs before the folder is
// created and before the command's help is given, so that bad options exit with 2 and touch
// nothing. Returns 0 when the options are fine, else the exit code.
void addOptionCheck(const QString& command, std::function<int(const QStringList& args)> check);
int checkOptions(const QString& command, const QStringList& args);

QTextStream& out();
QTextStream& err();

// The value of --name VALUE or --name=VALUE in args; def when absent.
QString option(const QStringList& args, const QString& name, const QString& def = QString());
bool flag(const QStringList& args, const QString& name);

// Parses a command's arguments (what follows its name) against the options set up in p; an
// unknown option, a missing value or more than maxPositional further words prints the reason
// and returns false, and the command exits with 2.
bool parse(QCommandLineParser& p, const QString& command, const QStringList& args, int maxPositional = 0);
// The whole number an option was given; false with a message when it is none.
bool intValue(const QCommandLineParser& p, const QString& option, const QString& command, int& value);

// The settings of the data folder, made once the folder is known (DataDir::setPath) and kept
// for the run.
AppSettings& settings();
// The language code given with --lang; empty when none was given.
QString language();
void setLanguage(const QString& code);
// The language the commands speak: --lang, else the data folder's.
QString languageCode();
// Loads that language into dm's translator, so that every text the core passes on reads in one
// language. Returns the language's position.
int speak(AppContext& dm);
// True when a command that stores may run on dm; otherwise says why ("COMMAND: ...") and the
// command exits with a failure before it starts any work.
bool requireWritable(AppContext& dm, const QString& command);
// A German text in that language, for the lines a command prints itself. It reads the same
// translation file with the same language as speak(), and works before a data module exists;
// without a data folder or translation file the texts stay German.
QString tr(const QString& german);
// A text cell of the comma-separated lists the commands print: with an apostrophe in front
// where it begins with "=", "+", "-" or "@" (as the CSV export writes it, so that a spreadsheet
// shows it instead of running it as a formula), and in double quotes where it holds a comma,
// a double quote or a line break.
QString csvText(const QString& text);
// Writes pages 1..pages of a report to an A4 PDF without margins; true when every page reached
// the file.
bool writePdf(const QString& path, const PageStore& store, int pages, int dpi);
} // namespace Cli

struct CliRegistrar
{
    explicit CliRegistrar(const CliCommand& c) { Cli::add(c); }
};

// Dialogs without a person: messages go to stderr, questions get the answers a command set up
// from its options. A question without a prepared answer is answered No/Cancel and reported.
class CliDialogs : public Dialogs
{
public:
    // Captions in the command's language also where no data module takes over the translation.
    CliDialogs() { setTranslate(&Cli::tr); }

    // Answer for the next message dialogs with these buttons (e.g. YesButton|NoButton -> AnsweredYes).
    std::function<int(const QString& msg, MessageKind, Buttons)> answer;
    std::function<bool(const QString& caption, const QString& prompt, QString& value)> input;

    int messageBox(const QString& msg, MessageKind type, Buttons buttons, const QStringList& captions) override;
    bool askText(const QString& caption, const QString& prompt, QString& value, Reference ref) override;
    bool askPassword(const QString& caption, const QString& prompt, QString& value, Reference ref) override;
    QString openFileName(const QString& caption, const QString& dir, const QString& filter) override;
    QString saveFileName(const QString& caption, const QString& proposedPath, const QString& filter) override;
    void showError(const QString& text) override;
    void showMessage(const QString& text) override;

    int errors = 0;   // error boxes shown so far
    int messages = 0; // plain message boxes shown so far (the core reports failed inserts so)
};
