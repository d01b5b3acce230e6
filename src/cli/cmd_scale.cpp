#include "cli/cli.h"
#include "core/app/appinfo.h"
#include "core/app/clock.h"
#include "core/app/errors.h"
#include "core/app/settings.h"
#include "core/db/datamodule.h"
#include "core/scale/comports.h"
#include "core/scale/readoutquestions.h"
#include "core/scale/readoutsession.h"
#include "core/scale/scalelink.h"
#include "core/scale/scalemaintenance.h"
#include "core/scale/telegram.h"

#include <QDateTime>

// "scale": the maintenance of a connected scale for technicians and scripts: its identity,
// clock and weighing parameters, and the writes that change them.
namespace {

enum Exit { ExitOk = 0, ExitFailed = 1, ExitUsage = 2 };

// The clock question of a "U" answer is left to the command: info only reports the difference.
class NoClockQuestion : public DialogReadoutQuestions
{
public:
    using DialogReadoutQuestions::DialogReadoutQuestions;

protected:
    int ask(Question, const QString&, Dialogs::DlgType, Dialogs::Buttons, const QStringList&) override
    {
        return Dialogs::mrNo;
    }
};

const QStringList kModes{QStringLiteral("normal"), QStringLiteral("flash")};
const QStringList kTares{QStringLiteral("none"), QStringLiteral("ask"), QStringLiteral("auto")};

// A connected scale: the port open and the serial number asked for.
struct Connection
{
    CliDialogs dialogs;
    Tdm dm{dialogs};
    NoClockQuestion questions{dm, dialogs};
    ScaleLink link{dm, dialogs};
    ReadoutSession session{dm, dialogs, link};
    ScaleMaintenance mt{dm, link};
    QString port;

    Connection()
    {
        // The scale's answers (taken over, refused, module answers) are printed as they come.
        dialogs.answer = [](const QString& msg, Dialogs::DlgType type, Dialogs::Buttons buttons) -> int {
            (type == Dialogs::mtError || type == Dialogs::mtWarning ? Cli::err() : Cli::out()) << msg << Qt::endl;
            if (buttons.testFlag(Dialogs::mbOK) && !buttons.testFlag(Dialogs::mbCancel)) return Dialogs::mrOk;
            return buttons.testFlag(Dialogs::mbNo) ? Dialogs::mrNo : Dialogs::mrCancel;
        };
        link.setQuestions(&questions);
    }

    // Opens the port and asks for the serial number; false with the reason printed.
    bool open(const QString& portOption)
    {
        Cli::speak(dm);
        AppInfo::setDebugMode(false);
        port = portOption.isEmpty() ? Settings().value(Keys::Comport) : portOption;
        port = QStringLiteral("COM") + QString::number(ComPorts::numberOf(port));
        link.beginSession();
        if (!session.opencomport(port)) {
            Cli::err() << "scale: "
                       << (session.portProblem().isEmpty()
                               ? Cli::tr(QStringLiteral("%1 kann nicht geöffnet werden")).arg(port)
                               : Cli::tr(QStringLiteral("%1 kann nicht geöffnet werden: %2"))
                                     .arg(port, session.portProblem()))
                       << Qt::endl;
            return false;
        }
        link.startTimer();
        mt.readSerial();
        if (!link.serialAnswered()) {
            Cli::err() << "scale: "
                       << Cli::tr(QStringLiteral("Keine Antwort von einer Waage an %1")).arg(port)
                       << Qt::endl;
            return false;
        }
        return true;
    }

    ~Connection() { session.sessionClosed(); }
};

QString localText(qint64 ut, int tz)
{
    return Telegram::timeText(Telegram::localTime(ut, tz));
}

// what: the change that needs the code, a whole sentence of its own.
bool accessGranted(const QStringList& args, const QString& what)
{
    const QString code = Cli::option(args, QStringLiteral("--access-code"));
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
        << Cli::tr(QStringLiteral("Seriennummer: %1")).arg(c.link.serialNumber()) << Qt::endl;
    if (c.link.GetVersion())
        out << c.dm.tr(QStringLiteral("Versionsnummer Waage: %1")).arg(c.link.version()) << Qt::endl;
    if (!c.mt.readClock()) {
        Cli::err() << "scale: " << Cli::tr(QStringLiteral("Die Waage hat ihre Uhrzeit nicht gemeldet"))
                   << Qt::endl;
        return ExitFailed;
    }
    const qint64 pc = Clock::instance().now().toSecsSinceEpoch();
    const qint64 t = c.link.scaleClock();
    const int tz = c.link.scaleTimeZone();
    out << Cli::tr(QStringLiteral("Zeitzone: %1")).arg(tz) << '\n'
        << Cli::tr(QStringLiteral("Uhrzeit: %1 (Ortszeit der Waage)")).arg(localText(t, tz)) << '\n'
        << (qAbs(t - pc) > 300 ? Cli::tr(QStringLiteral("Uhrzeit - PC: %1 s (set-clock stellt sie)"))
                               : Cli::tr(QStringLiteral("Uhrzeit - PC: %1 s")))
               .arg(t - pc)
        << Qt::endl;
    const auto p = c.mt.readParams();
    if (!p) {
        Cli::err() << "scale: " << Cli::tr(QStringLiteral("Die Waage hat ihre Parameter nicht gemeldet"))
                   << Qt::endl;
        return ExitFailed;
    }
    printParams(*p);
    return ExitOk;
}

int setClock(Connection& c, const QStringList& args)
{
    QString tz = Cli::option(args, QStringLiteral("--tz"));
    if (tz.isEmpty()) {
        // Without --tz the scale keeps its own time zone.
        if (!c.mt.readClock()) {
            Cli::err() << "scale: " << Cli::tr(QStringLiteral("Die Waage hat ihre Uhrzeit nicht gemeldet"))
                       << Qt::endl;
            return ExitFailed;
        }
        tz = QString::number(c.link.scaleTimeZone());
    }
    try {
        c.mt.setClock(tz);
    } catch (const FlokaError& e) {
        Cli::err() << "scale: " << e.text() << Qt::endl;
        return ExitUsage;
    }
    // Read back: the scale answers a set clock with its clock.
    if (!c.link.waitUntil([&] { return c.link.clockAnswered(); }, 10, 101)) {
        Cli::err() << "scale: " << Cli::tr(QStringLiteral("Die Waage hat die Uhrzeit nicht bestätigt"))
                   << Qt::endl;
        return ExitFailed;
    }
    Cli::out() << Cli::tr(QStringLiteral("Uhrzeit gestellt: %1 (Zeitzone %2)"))
                      .arg(localText(c.link.scaleClock(), c.link.scaleTimeZone()),
                           QString::number(c.link.scaleTimeZone()))
               << Qt::endl;
    return ExitOk;
}

// Reads an option into target; false (and a message) when it is given but not a number.
bool numberOption(const QStringList& args, const char* name, int& target, bool& given)
{
    const QString v = Cli::option(args, QLatin1String(name));
    if (v.isEmpty()) return true;
    bool ok = false;
    const int n = v.toInt(&ok);
    if (!ok) {
        Cli::err()
            << "scale: "
            << Cli::tr(QStringLiteral("%1 nimmt eine ganze Zahl, nicht '%2'")).arg(QLatin1String(name), v)
            << Qt::endl;
        return false;
    }
    target = n;
    given = true;
    return true;
}

bool choiceOption(const QStringList& args, const char* name, const QStringList& choices, int& target, bool& given)
{
    const QString v = Cli::option(args, QLatin1String(name));
    if (v.isEmpty()) return true;
    const int i = int(choices.indexOf(v));
    if (i < 0) {
        Cli::err() << "scale: "
                   << Cli::tr(QStringLiteral("%1 nimmt %2"))
                          .arg(QLatin1String(name), choices.join(QStringLiteral(" | ")))
                   << Qt::endl;
        return false;
    }
    target = i;
    given = true;
    return true;
}

int params(Connection& c, const QStringList& args)
{
    const auto read = c.mt.readParams();
    if (!read) {
        Cli::err() << "scale: " << Cli::tr(QStringLiteral("Die Waage hat ihre Parameter nicht gemeldet"))
                   << Qt::endl;
        return ExitFailed;
    }
    ScaleParams p = *read;
    bool change = false;
    if (!numberOption(args, "--deviation", p.deviation, change) ||
        !numberOption(args, "--min-weight", p.minWeight, change) ||
        !numberOption(args, "--timeout", p.timeout, change) ||
        !choiceOption(args, "--beep", {QStringLiteral("off"), QStringLiteral("on")}, p.beep, change) ||
        !choiceOption(args, "--mode", kModes, p.mode, change) ||
        !numberOption(args, "--debug", p.debug, change) || !choiceOption(args, "--tare", kTares, p.tare, change))
        return ExitUsage;
    if (!change) {
        printParams(p);
        return ExitOk;
    }
    if (const auto r = p.outOfRange()) {
        Cli::err() << "scale: " << ScaleMaintenance::rangeMessage(c.dm, *r) << Qt::endl;
        return ExitUsage;
    }
    if (!accessGranted(args, Cli::tr(QStringLiteral("Parameter ändern braucht --access-code"))))
        return ExitFailed;
    if (!c.mt.writeParams(p)) {
        Cli::err() << "scale: " << Cli::tr(QStringLiteral("Die Waage hat die Parameter nicht bestätigt"))
                   << Qt::endl;
        return ExitFailed;
    }
    const auto after = c.mt.readParams();
    if (!after || after->writeRecord() != p.writeRecord()) {
        Cli::err() << "scale: "
                   << Cli::tr(QStringLiteral("Die Waage meldet andere Parameter als geschrieben wurden"))
                   << Qt::endl;
        return ExitFailed;
    }
    printParams(*after);
    return ExitOk;
}

int serial(Connection& c, const QStringList& args)
{
    const QString sn = Cli::option(args, QStringLiteral("--write"));
    if (sn.isEmpty()) {
        Cli::out() << c.link.serialNumber() << Qt::endl;
        return c.link.serialNumber().isEmpty() ? ExitFailed : ExitOk;
    }
    // The scale takes one length byte and Latin-1 characters.
    if (sn.size() > 250 || sn.toLatin1() != sn.toUtf8()) {
        Cli::err() << "scale: "
                   << Cli::tr(QStringLiteral("Eine Seriennummer hat höchstens 250 einfache ASCII-Zeichen"))
                   << Qt::endl;
        return ExitUsage;
    }
    if (!accessGranted(args, Cli::tr(QStringLiteral("Seriennummer schreiben braucht --access-code"))))
        return ExitFailed;
    c.mt.writeSerial(sn);
    const auto taken = c.mt.waitSerialAnswer();
    if (!taken) {
        Cli::err() << "scale: "
                   << Cli::tr(QStringLiteral("Die Waage hat auf die Seriennummer nicht geantwortet"))
                   << Qt::endl;
        return ExitFailed;
    }
    return *taken ? ExitOk : ExitFailed;
}

int bluetooth(Connection& c, const QStringList& args)
{
    const QString what = args.value(0);
    if (what == QLatin1String("on") || what == QLatin1String("off")) {
        c.mt.switchBluetooth(what == QLatin1String("on"));
        if (!c.link.waitUntil([&] { return !c.link.lastModuleAnswer().isEmpty(); }, 10, 101)) {
            Cli::err() << "scale: " << Cli::tr(QStringLiteral("Das Bluetooth-Modul hat nicht geantwortet"))
                       << Qt::endl;
            return ExitFailed;
        }
        return ExitOk;
    }
    if (what == QLatin1String("init")) {
        if (!accessGranted(args,
                           Cli::tr(QStringLiteral("Bluetooth-Modul initialisieren braucht --access-code"))))
            return ExitFailed;
        if (!c.mt.initBluetooth()) {
            Cli::err() << "scale: " << Cli::tr(QStringLiteral("Das Bluetooth-Modul hat nicht geantwortet"))
                       << Qt::endl;
            return ExitFailed;
        }
        return ExitOk;
    }
    Cli::err() << "scale: " << Cli::tr(QStringLiteral("bluetooth nimmt on | off | init")) << Qt::endl;
    return ExitUsage;
}

int runScale(const QStringList& args)
{
    const QString sub = args.value(0);
    static const QStringList subs{QStringLiteral("info"), QStringLiteral("set-clock"), QStringLiteral("params"),
                                  QStringLiteral("serial"), QStringLiteral("bluetooth")};
    if (!subs.contains(sub)) {
        Cli::err() << "scale: "
                   << Cli::tr(QStringLiteral("Eines angeben von: %1")).arg(subs.join(QStringLiteral(", ")))
                   << Qt::endl;
        return ExitUsage;
    }
    const QString port = Cli::option(args, QStringLiteral("--port"));
    if (!port.isEmpty() && ComPorts::numberOf(port) <= 0) {
        Cli::err() << "scale: " << Cli::tr(QStringLiteral("--port nimmt eine Schnittstelle wie COM7"))
                   << Qt::endl;
        return ExitUsage;
    }
    if (sub == QLatin1String("bluetooth") && args.size() < 2) {
        Cli::err() << "scale: " << Cli::tr(QStringLiteral("bluetooth nimmt on | off | init")) << Qt::endl;
        return ExitUsage;
    }
    Connection c;
    if (!c.dm.isOpen()) return ExitFailed;
    if (!c.open(port)) return ExitFailed;
    if (sub == QLatin1String("info")) return info(c);
    if (sub == QLatin1String("set-clock")) return setClock(c, args);
    if (sub == QLatin1String("params")) return params(c, args);
    if (sub == QLatin1String("serial")) return serial(c, args);
    return bluetooth(c, args.mid(1));
}

CliRegistrar reg(
    {QStringLiteral("scale"), QStringLiteral("show and maintain a connected scale: clock, parameters, serial number"),
     QStringLiteral(
         "info | set-clock [--tz N] | params [changes] | serial [--write SN] | bluetooth on|off|init\n"
         "  [--port COMn] [--access-code CODE]\n"
         "  info           serial number, version, clock and its difference to the PC, time zone\n"
         "                 and the weighing parameters\n"
         "  set-clock      set the scale's clock to the PC's time; --tz N (-12..12) sets the time\n"
         "                 zone too (else the scale keeps its own)\n"
         "  params         show the weighing parameters, or change them with --deviation 1..20,\n"
         "                 --min-weight 0..9999, --timeout 0..99, --beep on|off,\n"
         "                 --mode normal|flash, --debug 0|1, --tare none|ask|auto\n"
         "  serial         show the serial number, or write it with --write SN\n"
         "  bluetooth      switch the Bluetooth module on or off, or initialise it (init)\n"
         "  --port COMn    the scale's port (else [General] comport)\n"
         "  --access-code  the service code ([Debug] accesscode) needed to change parameters,\n"
         "                 write the serial number and initialise the Bluetooth module\n"
         "Exit code: 0 done, 1 no scale, no answer, refused or wrong access code, 2 bad options"),
     runScale});

} // namespace
