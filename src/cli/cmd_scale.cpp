/*
 * Implements "scale". It checks every option that can be checked without a scale, including
 * parameter ranges, the time zone and the serial length, before anything is opened. A Connection
 * then opens the port, waits for background connects, pauses 100 ms and reads the serial number.
 * Each subcommand runs ScaleMaintenance operations through Connection::run, which spins a local
 * event loop until the ended signal. Results arrive through signals captured into locals or
 * Connection fields. Changing parameters, writing the serial number and initialising Bluetooth
 * need a matching access code, and changed parameters are read back and compared.
 */
#include "cli/cli.h"
#include "core/app/appinfo.h"
#include "core/app/clock.h"
#include "core/app/errors.h"
#include "core/app/settings.h"
#include "core/db/appcontext.h"
#include "core/scale/comports.h"
#include "core/scale/portaddress.h"
#include "core/scale/readoutquestions.h"
#include "core/scale/readoutsession.h"
#include "core/scale/scalelink.h"
#include "core/scale/scalemaintenance.h"
#include "core/scale/telegram.h"

#include <QDateTime>
#include <QEventLoop>
#include <QTimer>

// "scale": the maintenance of a connected scale for technicians and scripts: its identity,
// clock and weighing parameters, and the writes that change them.
namespace {

enum Exit { ExitOk = 0, ExitFailed = 1, ExitUsage = 2 };

// The clock question of a clock answer is left to the command: info only reports the difference.
class NoClockQuestion : public DialogReadoutQuestions
{
public:
    using DialogReadoutQuestions::DialogReadoutQuestions;
    // Returning false keeps the maintenance from setting the clock by itself after reading it;
    // only the set-clock subcommand sets it.
    bool setScaleClock(qint64) override { return false; }
};

// The position in each list is the value stored on the scale: mode 0 is normal and 1 is flash;
// tare 0 none, 1 ask, 2 auto; beep 0 off, 1 on.
const QStringList kModes{QStringLiteral("normal"), QStringLiteral("flash")};
const QStringList kTares{QStringLiteral("none"), QStringLiteral("ask"), QStringLiteral("auto")};
const QStringList kBeeps{QStringLiteral("off"), QStringLiteral("on")};

// A connected scale: the port open and the serial number asked for. Each operation runs the
// event loop until the scale answered or its time ran out.
struct Connection
{
    // Members are built in declaration order: dm needs dialogs, questions need dm and dialogs, and
    // mt needs link. Reordering them would pass objects that are not yet constructed.
    CliDialogs dialogs;
    AppContext dm{dialogs};
    NoClockQuestion questions{dm.translator(), dialogs};
    ScaleLink link{dm.eventLog()};
    ScaleMaintenance mt{dm.translator(), dialogs, link};
    QString port;
    QString serial;
    // Filled from clockRead and clockSet; zero until one of them arrives.
    qint64 scaleClock = 0;
    int scaleTz = 0;

    Connection()
    {
        // The scale's answers (taken over, refused, module answers) are printed as they come.
        dialogs.answer = [](const QString& msg, Dialogs::MessageKind type, Dialogs::Buttons buttons) -> int {
            (type == Dialogs::ErrorMessage || type == Dialogs::WarningMessage ? Cli::err() : Cli::out())
                << msg << Qt::endl;
            // Notices with Ok alone are acknowledged; other boxes get No when offered, else
            // Cancel, so no question is ever confirmed here.
            if (buttons.testFlag(Dialogs::OkButton) && !buttons.testFlag(Dialogs::CancelButton)) return Dialogs::AnsweredOk;
            return buttons.testFlag(Dialogs::NoButton) ? Dialogs::AnsweredNo : Dialogs::AnsweredCancel;
        };
        mt.setQuestions(&questions);
        // Keeps the newest serial the scale reported; open() depends on this having arrived before
        // the subcommand runs.
        QObject::connect(&mt, &ScaleMaintenance::serialRead, [this](const QString& sn) { serial = sn; });
        auto clock = [this](int tz, qint64 t) {
            scaleTz = tz;
            scaleClock = t;
        };
        QObject::connect(&mt, &ScaleMaintenance::clockRead,
                         [clock](int tz, qint64 t, qint64) { clock(tz, t); });
        // clockSet carries the same zone and time, so the lambda connects directly; after a set,
        // the fields hold the scale's confirmed clock.
        QObject::connect(&mt, &ScaleMaintenance::clockSet, clock);
    }

    // Starts an operation and waits for its end; true when the scale answered.
    template <typename F> bool run(F&& start)
    {
        QEventLoop loop;
        bool answered = false;
        // Connected before start(), so an ended signal emitted during start() is not missed.
        const auto c =
            QObject::connect(&mt, &ScaleMaintenance::ended, &loop, [&](ScaleMaintenance::Operation, bool ok) {
                // Holds the ok flag of the ended signal; it stays false when the operation ends
                // without ended ever firing.
                answered = ok;
                loop.quit();
            });
        start();
        // If the operation already finished inside start(), nothing is running and exec is
        // skipped; otherwise it would wait for an ended that has already come.
        if (mt.running() != ScaleMaintenance::Operation::None) loop.exec();
        // Disconnected so that later operations' ended signals cannot reach this function's dead
        // locals.
        QObject::disconnect(c);
        return answered;
    }

    // Opens the port and asks for the serial number; false with the reason printed.
    bool open(const QString& portOption)
    {
        Cli::speak(dm);
        AppInfo::setDebugMode(false);
        // An empty --port falls back to the comport setting.
        port = portOption.isEmpty() ? Settings().value(Keys::Comport) : portOption;
        QString why;
        const PortAddress address =
            PortAddress::parse(port, &why, [](const QString& german) { return Cli::tr(german); });
        if (!address.isValid()) {
            Cli::err() << "scale: " << why << Qt::endl;
            return false;
        }
        // The normalised address replaces the typed text, so messages name the port in one form.
        port = address.toString();
        link.resetProtocol();
        ScaleLink::PortAttempt a = link.openPort(address);
        // A pending attempt finishes later; its final result replaces a.
        if (a.pending) {
            // A network server or Bluetooth device connects in the background.
            QEventLoop connecting;
            QObject::connect(&link, &ScaleLink::portOpened, &connecting,
                             [&](const ScaleLink::PortAttempt& done) {
                                 a = done;
                                 connecting.quit();
                             });
            connecting.exec();
        }
        if (!link.portReady()) {
            // The detailed reason is used only for a listed port or a network address that did not
            // open; anything else gets the plain "cannot be opened" text.
            const QString problem =
                (a.listed || address.isNetwork()) && !a.opened
                    ? ReadoutSession::portProblemText(dm.translator(), a, address.displayName())
                    : QString();
            Cli::err()
                << "scale: "
                << (problem.isEmpty()
                        ? Cli::tr(QStringLiteral("%1 kann nicht geöffnet werden")).arg(port)
                        : Cli::tr(QStringLiteral("%1 kann nicht geöffnet werden: %2")).arg(port, problem))
                << Qt::endl;
            return false;
        }
        link.startTimer();
        // Real adapters need a moment after opening before they pass bytes on.
        QEventLoop settle;
        QTimer::singleShot(100, &settle, &QEventLoop::quit);
        settle.exec();
        // A missing serial number is taken to mean that no scale is answering; every subcommand
        // needs it first.
        if (!run([this] { mt.readSerial(); })) {
            Cli::err() << "scale: "
                       << Cli::tr(QStringLiteral("Keine Antwort von einer Waage an %1")).arg(port)
                       << Qt::endl;
            return false;
        }
        return true;
    }

    // The port is closed whichever way the command ends.
    ~Connection() { link.closePort(); }
};

QString localText(qint64 ut, int tz)
{
    // Converts the scale's time to the scale's own zone before formatting, so the text shows the
    // scale's local time, not the PC's.
    return Telegram::timeText(Telegram::localTime(ut, tz));
}

// what: the change that needs the code, a whole sentence of its own.
bool accessGranted(const QCommandLineParser& args, const QString& what)
{
    // A missing code prints the caller's sentence, a wrong one a fixed text; both return false,
    // which callers turn into exit 1.
    const QString code = args.value(QStringLiteral("access-code"));
    if (code.isEmpty()) {
        Cli::err() << "scale: " << what << Qt::endl;
        return false;
    }
    if (!ScaleMaintenance::accessCodeMatches(code)) {
        Cli::err() << "scale: " << Cli::tr(QStringLiteral("Der Zugangscode ist falsch")) << Qt::endl;
        return false;
    }
    return true;
}

void printParams(const ScaleParams& p)
{
    // Operating mode and forced tare are written as their option values, as they are set.
    auto& out = Cli::out();
    out << Cli::tr(QStringLiteral("Abweichung: %1 %")).arg(p.deviation) << '\n'
        << Cli::tr(QStringLiteral("Mindestgewicht: %1")).arg(p.minWeight) << '\n'
        << Cli::tr(QStringLiteral("Timeout: %1")).arg(p.timeout) << '\n'
        << Cli::tr(QStringLiteral("Piepton bei Stabilität: %1"))
               .arg(p.beep != 0 ? Cli::tr(QStringLiteral("ein")) : Cli::tr(QStringLiteral("aus")))
        << '\n'
        << Cli::tr(QStringLiteral("Betriebsart: %1")).arg(kModes.value(p.mode, QString::number(p.mode)))
        << '\n'
        << Cli::tr(QStringLiteral("DebugMode: %1")).arg(p.debug) << '\n'
        << Cli::tr(QStringLiteral("Zwangstara: %1")).arg(kTares.value(p.tare, QString::number(p.tare)))
        << '\n'
        << Cli::tr(QStringLiteral("AD-Wert 1 kg: %1")).arg(p.ad1kg) << '\n'
        << Cli::tr(QStringLiteral("AD-Wert Tara: %1")).arg(p.adTara) << '\n'
        << Cli::tr(QStringLiteral("KalXMin/KalXMax: %1 / %2")).arg(p.calXMin).arg(p.calXMax) << '\n'
        << Cli::tr(QStringLiteral("KalYMin/KalYMax: %1 / %2")).arg(p.calYMin).arg(p.calYMax) << Qt::endl;
}

int info(Connection& c)
{
    auto& out = Cli::out();
    out << Cli::tr(QStringLiteral("Schnittstelle: %1")).arg(c.port) << '\n'
        << Cli::tr(QStringLiteral("Seriennummer: %1")).arg(c.serial) << Qt::endl;
    // The version is optional: without an answer the line is left out and info goes on.
    QString version;
    const auto v =
        QObject::connect(&c.mt, &ScaleMaintenance::versionRead, [&](const QString& t) { version = t; });
    c.run([&] { c.mt.readVersion(); });
    QObject::disconnect(v);
    if (!version.isEmpty())
        out << c.dm.tr(QStringLiteral("Versionsnummer Waage: %1")).arg(version) << Qt::endl;
    // Unlike the version, the clock and the parameters are required; without them info fails with
    // 1.
    if (!c.run([&] { c.mt.readClock(); })) {
        Cli::err() << "scale: " << Cli::tr(QStringLiteral("Die Waage hat ihre Uhrzeit nicht gemeldet"))
                   << Qt::endl;
        return ExitFailed;
    }
    const qint64 pc = Clock::instance().now().toSecsSinceEpoch();
    const qint64 t = c.scaleClock;
    const int tz = c.scaleTz;
    out << Cli::tr(QStringLiteral("Zeitzone: %1")).arg(tz) << '\n'
        << Cli::tr(QStringLiteral("Uhrzeit: %1 (Ortszeit der Waage)")).arg(localText(t, tz)) << '\n'
        << (qAbs(t - pc) > 300 ? Cli::tr(QStringLiteral("Uhrzeit - PC: %1 s (set-clock stellt sie)"))
                               : Cli::tr(QStringLiteral("Uhrzeit - PC: %1 s")))
               .arg(t - pc)
        << Qt::endl;
    // Presence of a paramsRead signal decides success here, not the return value of run.
    std::optional<ScaleParams> p;
    const auto pc2 =
        QObject::connect(&c.mt, &ScaleMaintenance::paramsRead, [&](const ScaleParams& r) { p = r; });
    c.run([&] { c.mt.readParams(); });
    QObject::disconnect(pc2);
    if (!p) {
        Cli::err() << "scale: " << Cli::tr(QStringLiteral("Die Waage hat ihre Parameter nicht gemeldet"))
                   << Qt::endl;
        return ExitFailed;
    }
    printParams(*p);
    return ExitOk;
}

int setClock(Connection& c, const QCommandLineParser& args)
{
    QString tz = args.value(QStringLiteral("tz"));
    if (tz.isEmpty()) {
        // Without --tz the scale keeps its own time zone.
        if (!c.run([&] { c.mt.readClock(); })) {
            Cli::err() << "scale: " << Cli::tr(QStringLiteral("Die Waage hat ihre Uhrzeit nicht gemeldet"))
                       << Qt::endl;
            return ExitFailed;
        }
        // The scale's current zone is sent back, so only the time changes.
        tz = QString::number(c.scaleTz);
    }
    bool confirmed = false;
    try {
        // The scale answers a set clock with its clock: only that answer confirms it.
        confirmed = c.run([&] { c.mt.setClock(tz); });
    } catch (const FlokaError& e) {
        Cli::err() << "scale: " << e.text() << Qt::endl;
        return ExitUsage;
    }
    if (!confirmed) {
        Cli::err() << "scale: " << Cli::tr(QStringLiteral("Die Waage hat die Uhrzeit nicht bestätigt"))
                   << Qt::endl;
        return ExitFailed;
    }
    // Shows the clock as the scale reported it in its answer to clockSet, not the PC time that was
    // sent.
    Cli::out() << Cli::tr(QStringLiteral("Uhrzeit gestellt: %1 (Zeitzone %2)"))
                      .arg(localText(c.scaleClock, c.scaleTz), QString::number(c.scaleTz))
               << Qt::endl;
    return ExitOk;
}

bool choiceOption(const QCommandLineParser& args, const QString& name, const QStringList& choices,
                  int& target, bool& given)
{
    // An absent option leaves both target and given untouched.
    if (!args.isSet(name)) return true;
    const QString v = args.value(name);
    // Matching is exact and case-sensitive: "--tare ask" gives 1, while "--tare Ask" is refused
    // and all choices are listed.
    const int i = int(choices.indexOf(v));
    if (i < 0) {
        Cli::err() << "scale: "
                   << Cli::tr(QStringLiteral("%1 nimmt %2"))
                          .arg(QStringLiteral("--") + name, choices.join(QStringLiteral(" | ")))
                   << Qt::endl;
        return false;
    }
    target = i;
    given = true;
    return true;
}

bool numberOption(const QCommandLineParser& args, const QString& name, int& target, bool& given)
{
    if (!args.isSet(name)) return true;
    if (!Cli::intValue(args, name, QStringLiteral("scale"), target)) return false;
    // given is only ever set to true, so one flag shared by several options records whether any of
    // them was given.
    given = true;
    return true;
}

// The changes asked for, checked before the scale is opened; false: bad options.
bool paramChanges(const QCommandLineParser& args, ScaleParams& p, bool& change)
{
    // The && chain stops at the first bad option, so at most one error is printed.
    return numberOption(args, QStringLiteral("deviation"), p.deviation, change) &&
           numberOption(args, QStringLiteral("min-weight"), p.minWeight, change) &&
           numberOption(args, QStringLiteral("timeout"), p.timeout, change) &&
           choiceOption(args, QStringLiteral("beep"), kBeeps, p.beep, change) &&
           choiceOption(args, QStringLiteral("mode"), kModes, p.mode, change) &&
           numberOption(args, QStringLiteral("debug"), p.debug, change) &&
           choiceOption(args, QStringLiteral("tare"), kTares, p.tare, change);
}

int params(Connection& c, const QCommandLineParser& args)
{
    // Reading first means any field not given on the command line keeps the scale's current value.
    std::optional<ScaleParams> read;
    const auto conn =
        QObject::connect(&c.mt, &ScaleMaintenance::paramsRead, [&](const ScaleParams& r) { read = r; });
    c.run([&] { c.mt.readParams(); });
    if (!read) {
        Cli::err() << "scale: " << Cli::tr(QStringLiteral("Die Waage hat ihre Parameter nicht gemeldet"))
                   << Qt::endl;
        return ExitFailed;
    }
    ScaleParams p = *read;
    bool change = false;
    // The result is ignored because parseArgs has already refused bad values.
    paramChanges(args, p, change); // checked before the port was opened
    if (!change) {
        printParams(p);
        return ExitOk;
    }
    // The range check covers the whole record, including values read from the scale.
    if (const auto r = p.outOfRange()) {
        Cli::err() << "scale: " << ScaleMaintenance::rangeMessage(c.dm.translator(), *r) << Qt::endl;
        return ExitUsage;
    }
    // The access code is checked only after the range check, so an out-of-range value is reported
    // even without a code.
    if (!accessGranted(args, Cli::tr(QStringLiteral("Parameter ändern braucht --access-code"))))
        return ExitFailed;
    if (!c.run([&] { c.mt.writeParams(p); })) {
        Cli::err() << "scale: " << Cli::tr(QStringLiteral("Die Waage hat die Parameter nicht bestätigt"))
                   << Qt::endl;
        return ExitFailed;
    }
    // Cleared so that only a fresh answer can pass the comparison below.
    read.reset();
    c.run([&] { c.mt.readParams(); });
    QObject::disconnect(conn);
    // Comparing the write records is what confirms the change; a missing answer or any difference
    // fails with 1.
    if (!read || read->writeRecord() != p.writeRecord()) {
        Cli::err() << "scale: "
                   << Cli::tr(QStringLiteral("Die Waage meldet andere Parameter als geschrieben wurden"))
                   << Qt::endl;
        return ExitFailed;
    }
    printParams(*read);
    return ExitOk;
}

int serial(Connection& c, const QCommandLineParser& args)
{
    const QString sn = args.value(QStringLiteral("write"));
    // Without --write the serial read at open time is printed; an empty one exits with 1.
    if (sn.isEmpty()) {
        Cli::out() << c.serial << Qt::endl;
        return c.serial.isEmpty() ? ExitFailed : ExitOk;
    }
    if (!accessGranted(args, Cli::tr(QStringLiteral("Seriennummer schreiben braucht --access-code"))))
        return ExitFailed;
    // Stays empty when the scale never answered, which is distinct from a refusal reported as
    // false.
    std::optional<bool> taken;
    const auto conn = QObject::connect(&c.mt, &ScaleMaintenance::serialWritten, [&](bool ok) { taken = ok; });
    c.run([&] { c.mt.writeSerial(sn); });
    QObject::disconnect(conn);
    if (!taken) {
        Cli::err() << "scale: "
                   << Cli::tr(QStringLiteral("Die Waage hat auf die Seriennummer nicht geantwortet"))
                   << Qt::endl;
        return ExitFailed;
    }
    return *taken ? ExitOk : ExitFailed;
}

int bluetooth(Connection& c, const QString& what, const QCommandLineParser& args)
{
    // Switching the module on or off needs no access code; only init does.
    if (what == QLatin1String("on") || what == QLatin1String("off")) {
        QString answer;
        const auto conn =
            QObject::connect(&c.mt, &ScaleMaintenance::moduleAnswered, [&](const QString& t) { answer = t; });
        const bool ok = c.run([&] { c.mt.switchBluetooth(what == QLatin1String("on")); });
        QObject::disconnect(conn);
        if (!ok) {
            Cli::err() << "scale: " << Cli::tr(QStringLiteral("Das Bluetooth-Modul hat nicht geantwortet"))
                       << Qt::endl;
            return ExitFailed;
        }
        return ExitOk;
    }
    if (!accessGranted(args, Cli::tr(QStringLiteral("Bluetooth-Modul initialisieren braucht --access-code"))))
        return ExitFailed;
    if (!c.run([&] { c.mt.initBluetooth(); })) {
        Cli::err() << "scale: " << Cli::tr(QStringLiteral("Das Bluetooth-Modul hat nicht geantwortet"))
                   << Qt::endl;
        return ExitFailed;
    }
    return ExitOk;
}

// Parses and checks the command line into p; false (the reason printed) on bad options.
// Nothing here needs the data folder or the scale.
bool parseArgs(QCommandLineParser& p, const QStringList& args)
{
    p.addOptions({{QStringLiteral("port"), QString(), QStringLiteral("COMn")},
                  {QStringLiteral("access-code"), QString(), QStringLiteral("CODE")},
                  {QStringLiteral("tz"), QString(), QStringLiteral("N")},
                  {QStringLiteral("write"), QString(), QStringLiteral("SN")},
                  {QStringLiteral("deviation"), QString(), QStringLiteral("N")},
                  {QStringLiteral("min-weight"), QString(), QStringLiteral("N")},
                  {QStringLiteral("timeout"), QString(), QStringLiteral("N")},
                  {QStringLiteral("beep"), QString(), QStringLiteral("on|off")},
                  {QStringLiteral("mode"), QString(), QStringLiteral("normal|flash")},
                  {QStringLiteral("debug"), QString(), QStringLiteral("0|1")},
                  {QStringLiteral("tare"), QString(), QStringLiteral("none|ask|auto")}});
    const QString cmd = QStringLiteral("scale");
    // The extra argument is passed on to Cli::parse for this command's positional words.
    if (!Cli::parse(p, cmd, args, 2)) return false;
    const QStringList words = p.positionalArguments();
    const QString sub = words.value(0);
    static const QStringList subs{QStringLiteral("info"), QStringLiteral("set-clock"),
                                  QStringLiteral("params"), QStringLiteral("serial"),
                                  QStringLiteral("bluetooth")};
    if (!subs.contains(sub)) {
        Cli::err() << "scale: "
                   << Cli::tr(QStringLiteral("Eines angeben von: %1")).arg(subs.join(QStringLiteral(", ")))
                   << Qt::endl;
        return false;
    }
    const QString btWhat = words.value(1);
    static const QStringList btWords{QStringLiteral("on"), QStringLiteral("off"), QStringLiteral("init")};
    // Only bluetooth takes a second word, and it must be on, off or init; any other subcommand
    // with a second word is refused.
    if ((sub == QLatin1String("bluetooth") && !btWords.contains(btWhat)) ||
        (sub != QLatin1String("bluetooth") && words.size() > 1)) {
        Cli::err() << "scale: " << Cli::tr(QStringLiteral("bluetooth nimmt on | off | init")) << Qt::endl;
        return false;
    }
    const QString port = p.value(QStringLiteral("port"));
    QString portWhy;
    // The port is checked here only for its form; whether it opens is left to Connection::open.
    if (p.isSet(QStringLiteral("port")) && !PortAddress::parse(port, &portWhy, [](const QString& german) {
                                                return Cli::tr(german);
                                            }).isValid()) {
        Cli::err() << "scale: " << portWhy << Qt::endl;
        return false;
    }
    // Everything that can be checked without a scale is checked before its port is opened:
    // a value out of range is refused here, not after telegrams went out.
    const auto outOfRange = [](const ScaleParams::Range& r) {
        Cli::err() << "scale: "
                   << Cli::tr(QStringLiteral("Der Wert für \"%1\" muss zwischen %2 und %3 liegen."))
                          .arg(Cli::tr(r.field))
                          .arg(r.lo)
                          .arg(r.hi)
                   << Qt::endl;
        return false;
    };
    if (sub == QLatin1String("params")) {
        // Valid values under the given ones: a range error names a given value only.
        ScaleParams probe;
        bool change = false;
        if (!paramChanges(p, probe, change)) return false;
        // The default-built probe holds valid values for fields not given, so a range error can
        // only concern a value that was given.
        if (const auto r = probe.outOfRange()) return outOfRange(*r);
    }
    if (sub == QLatin1String("set-clock") && p.isSet(QStringLiteral("tz"))) {
        int tz = 0;
        if (!Cli::intValue(p, QStringLiteral("tz"), cmd, tz)) return false;
        // Zones outside ScaleMaintenance's limits are refused with the same range message used for
        // the parameters.
        if (tz < ScaleMaintenance::MinTimeZone || tz > ScaleMaintenance::MaxTimeZone)
            return outOfRange(
                {QStringLiteral("Zeitzone"), ScaleMaintenance::MinTimeZone, ScaleMaintenance::MaxTimeZone});
    }
    if (sub == QLatin1String("serial")) {
        const QString sn = p.value(QStringLiteral("write"));
        // The scale takes one length byte and Latin-1 characters.
        if (sn.size() > 250 || sn.toLatin1() != sn.toUtf8()) {
            Cli::err() << "scale: "
                       << Cli::tr(
                              QStringLiteral("Eine Seriennummer hat höchstens 250 einfache ASCII-Zeichen"))
                       << Qt::endl;
            return false;
        }
    }
    return true;
}

const bool checkRegistered = [] {
    // Registers the same checks for use before the command runs; a fresh parser is needed because
    // an option name can be added only once.
    Cli::addOptionCheck(QStringLiteral("scale"), [](const QStringList& args) {
        QCommandLineParser p;
        return parseArgs(p, args) ? 0 : int(ExitUsage);
    });
    return true;
}();

int runScale(const QStringList& args)
{
    QCommandLineParser p;
    if (!parseArgs(p, args)) return ExitUsage;
    const QStringList words = p.positionalArguments();
    const QString sub = words.value(0);
    const QString btWhat = words.value(1);
    const QString port = p.value(QStringLiteral("port"));
    Connection c;
    // Without an open data folder nothing is attempted, not even the port.
    if (!c.dm.isOpen()) return ExitFailed;
    if (!c.open(port)) return ExitFailed;
    if (sub == QLatin1String("info")) return info(c);
    if (sub == QLatin1String("set-clock")) return setClock(c, p);
    if (sub == QLatin1String("params")) return params(c, p);
    if (sub == QLatin1String("serial")) return serial(c, p);
    // parseArgs allows only five subcommands, so whatever is left here is bluetooth.
    return bluetooth(c, btWhat, p);
}

CliRegistrar
    reg({QStringLiteral("scale"),
         QStringLiteral("show and maintain a connected scale: clock, parameters, serial number"),
         QStringLiteral(
             "info | set-clock [--tz N] | params [changes] | serial [--write SN] | bluetooth on|off|init\n"
             "  [--port PORT] [--access-code CODE]\n"
             "  info           serial number, version, clock and its difference to the PC, time zone\n"
             "                 and the weighing parameters\n"
             "  set-clock      set the scale's clock to the PC's time; --tz N (-12..12) sets the time\n"
             "                 zone too (else the scale keeps its own)\n"
             "  params         show the weighing parameters, or change them with --deviation 1..20,\n"
             "                 --min-weight 0..9999, --timeout 0..99, --beep on|off,\n"
             "                 --mode normal|flash, --debug 0|1, --tare none|ask|auto\n"
             "  serial         show the serial number, or write it with --write SN\n"
             "  bluetooth      switch the Bluetooth module on or off, or initialise it (init)\n"
             "  --port PORT    the scale's port: COMn, a device path, tcp://HOST:PORT or\n"
             "                 bt://AA:BB:CC:DD:EE:FF[/CHANNEL] (else [General] comport)\n"
             "  --access-code  the service code ([Debug] accesscode) needed to change parameters,\n"
             "                 write the serial number and initialise the Bluetooth module\n"
             "Exit code: 0 done, 1 no scale, no answer, refused or wrong access code, 2 bad options"),
         runScale});

} // namespace
