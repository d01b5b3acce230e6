#include "cli/cli.h"
#include "core/app/appsettings.h"
#include "core/app/datadir.h"
#include "core/app/errors.h"
#include "core/db/appcontext.h"
#include "core/i18n/systemlanguage.h"
#include "core/i18n/translator.h"

#include <QFileInfo>
#include <memory>

#include <cstdio>

namespace {
QString& languageOverride()
{
    static QString code;
    return code;
}

QList<CliCommand>& registry()
{
    static QList<CliCommand> r;
    return r;
}
} // namespace

void Cli::add(const CliCommand& c)
{
    registry().append(c);
}

const QList<CliCommand>& Cli::commands()
{
    return registry();
}

namespace {
QList<QPair<QString, std::function<int(const QStringList&)>>>& optionChecks()
{
    static QList<QPair<QString, std::function<int(const QStringList&)>>> checks;
    return checks;
}
} // namespace

void Cli::addOptionCheck(const QString& command, std::function<int(const QStringList& args)> check)
{
    optionChecks().append({command, std::move(check)});
}

int Cli::checkOptions(const QString& command, const QStringList& args)
{
    for (const auto& [name, check] : optionChecks())
        if (name == command) return check(args);
    return 0;
}

QTextStream& Cli::out()
{
    static QTextStream s(stdout);
    return s;
}

QTextStream& Cli::err()
{
    static QTextStream s(stderr);
    return s;
}

QString Cli::option(const QStringList& args, const QString& name, const QString& def)
{
    const QString eq = name + QLatin1Char('=');
    for (int i = 0; i < args.size(); ++i) {
        if (args.at(i) == name && i + 1 < args.size()) return args.at(i + 1);
        if (args.at(i).startsWith(eq)) return args.at(i).mid(eq.size());
    }
    return def;
}

bool Cli::flag(const QStringList& args, const QString& name)
{
    return args.contains(name);
}

bool Cli::parse(QCommandLineParser& p, const QString& command, const QStringList& args, int maxPositional)
{
    p.setOptionsAfterPositionalArgumentsMode(QCommandLineParser::ParseAsOptions);
    if (!p.parse(QStringList{command} + args)) {
        err() << command << ": " << p.errorText() << Qt::endl;
        return false;
    }
    if (p.positionalArguments().size() > maxPositional) {
        err() << command << ": "
              << tr(QStringLiteral("unerwartetes Argument: %1"))
                     .arg(p.positionalArguments().value(maxPositional))
              << Qt::endl;
        return false;
    }
    return true;
}

bool Cli::intValue(const QCommandLineParser& p, const QString& option, const QString& command, int& value)
{
    if (!p.isSet(option)) return true;
    bool ok = false;
    const int v = p.value(option).toInt(&ok);
    if (!ok) {
        err() << command << ": "
              << tr(QStringLiteral("%1 nimmt eine ganze Zahl, nicht '%2'"))
                     .arg(QStringLiteral("--") + option, p.value(option))
              << Qt::endl;
        return false;
    }
    value = v;
    return true;
}

QString Cli::language()
{
    return languageOverride();
}

void Cli::setLanguage(const QString& code)
{
    languageOverride() = code;
}

AppSettings& Cli::settings()
{
    // The folder may be set again once it exists (a new one is made after the options are
    // checked): the settings follow it.
    static std::unique_ptr<AppSettings> s;
    const QString path = DataDir::file(QStringLiteral("settings.ini"));
    if (!s || s->path() != path) s = std::make_unique<AppSettings>(path);
    return *s;
}

QString Cli::languageCode()
{
    if (!language().isEmpty()) return language();
    // A data folder no window has opened yet speaks the session's language, as the window will.
    const AppSettings& s = settings();
    return s.hasLanguage() ? s.language() : UiLanguage::systemLanguageCode();
}

int Cli::speak(AppContext& dm)
{
    try {
        return dm.translator().startLanguage(languageCode());
    } catch (const FlokaError&) {
        // Without a readable translation file the texts stay German, all of them.
        return -1;
    }
}

bool Cli::requireWritable(AppContext& dm, const QString& command)
{
    const QString why = dm.whyNothingCanBeStored();
    if (why.isEmpty()) return true;
    err() << command << ": " << why << Qt::endl;
    return false;
}

QString Cli::tr(const QString& german)
{
    // One translator for the process, loaded at the first text; a run that prints nothing of
    // its own does not read the file. Never freed: the process ends with it.
    static Translator* translator = nullptr;
    static bool tried = false;
    // Options are checked before the data folder is known; the texts of a later line still
    // come from its translation file.
    if (!tried && !DataDir::path().isEmpty() && QFileInfo::exists(TranslatorFile::path())) {
        tried = true;
        // Without a data folder there is no language to speak, and nothing may be created
        // where the process happens to run.
        if (!DataDir::path().isEmpty() && QFileInfo::exists(TranslatorFile::path())) {
            auto* t = new Translator;
            try {
                t->startLanguage(languageCode());
                translator = t;
            } catch (const FlokaError&) {
                delete t; // the texts stay German, all of them, as speak() leaves the core's
            }
        }
    }
    return translator ? translator->translate(german) : german;
}

int CliDialogs::messageBox(const QString& msg, MessageKind type, Buttons buttons, const QStringList&)
{
    if (answer) return answer(msg, type, buttons);
    const QString caption = typeCaption(type);
    Cli::err() << (caption.isEmpty() ? msg : Cli::tr(QStringLiteral("%1: %2")).arg(caption, msg)) << Qt::endl;
    if (buttons.testFlag(OkButton) && !buttons.testFlag(CancelButton)) return AnsweredOk;
    if (buttons.testFlag(CancelButton)) return AnsweredCancel;
    if (buttons.testFlag(NoButton)) return AnsweredNo;
    return NoAnswer;
}

bool CliDialogs::askText(const QString& caption, const QString& prompt, QString& value, Reference)
{
    if (input) return input(caption, prompt, value);
    Cli::err() << Cli::tr(QStringLiteral("%1: %2 (keine Antwort gegeben)")).arg(caption, prompt) << Qt::endl;
    return false;
}

bool CliDialogs::askPassword(const QString& caption, const QString& prompt, QString& value, Reference ref)
{
    return askText(caption, prompt, value, ref);
}

QString CliDialogs::openFileName(const QString&, const QString&, const QString&)
{
    return {};
}

QString CliDialogs::saveFileName(const QString&, const QString& proposedPath, const QString&)
{
    return proposedPath;
}

void CliDialogs::showError(const QString& text)
{
    ++errors;
    Cli::err() << Cli::tr(QStringLiteral("Fehler: %1")).arg(text) << Qt::endl;
}

void CliDialogs::showMessage(const QString& text)
{
    ++messages;
    Cli::err() << text << Qt::endl;
}
