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
            Cli::err() << "scale: " << port << " cannot be opened";
            if (!session.portProblem().isEmpty()) Cli::err() << ": " << session.portProblem();
            Cli::err() << Qt::endl;
            return false;
        }
        link.startTimer();
        mt.readSerial();
        if (!link.serialAnswered()) {
            Cli::err() << "scale: no answer from a scale on " << port << Qt::endl;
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

bool accessGranted(const QStringList& args, const char* what)
{
    const QString code = Cli::option(args, QStringLiteral("--access-code"));
    if (code.isEmpty()) {
        Cli::err() << "scale: " << what << " needs --access-code" << Qt::endl;
        return false;
    }
    if (!ScaleMaintenance::accessCodeMatches(code)) {
        Cli::err() << "scale: the access code is wrong" << Qt::endl;
        return false;
    }
    return true;
}

void printParams(const ScaleParams& p)
{
    auto& out = Cli::out();
    out << "deviation:      " << p.deviation << "%\n"
        << "minimum weight: " << p.minWeight << '\n'
        << "time-out:       " << p.timeout << '\n'
        << "stability beep: " << (p.beep != 0 ? "on" : "off") << '\n'
        << "operating mode: " << kModes.value(p.mode, QString::number(p.mode)) << '\n'
        << "debug mode:     " << p.debug << '\n'
        << "forced tare:    " << kTares.value(p.tare, QString::number(p.tare)) << '\n'
        << "AD 1 kg:        " << p.ad1kg << '\n'
        << "AD tare:        " << p.adTara << '\n'
        << "KalXMin/KalXMax: " << p.calXMin << " / " << p.calXMax << '\n'
        << "KalYMin/KalYMax: " << p.calYMin << " / " << p.calYMax << Qt::endl;
}

int info(Connection& c)
{
    auto& out = Cli::out();
    out << "port:           " << c.port << '\n' << "serial number:  " << c.link.serialNumber() << Qt::endl;
    if (c.link.GetVersion()) out << "version:        " << c.link.version() << Qt::endl;
    if (!c.mt.readClock()) {
        Cli::err() << "scale: the scale did not report its clock" << Qt::endl;
        return ExitFailed;
    }
    const qint64 pc = Clock::instance().now().toSecsSinceEpoch();
    const qint64 t = c.link.scaleClock();
    const int tz = c.link.scaleTimeZone();
    out << "time zone:      " << tz << '\n'
        << "clock:          " << localText(t, tz) << " (scale's local time)\n"
        << "clock - PC:     " << (t - pc) << " s" << (qAbs(t - pc) > 300 ? "  (set-clock corrects it)" : "")
        << Qt::endl;
    const auto p = c.mt.readParams();
    if (!p) {
        Cli::err() << "scale: the scale did not report its parameters" << Qt::endl;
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
            Cli::err() << "scale: the scale did not report its clock" << Qt::endl;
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
        Cli::err() << "scale: the scale did not confirm the clock" << Qt::endl;
        return ExitFailed;
    }
    Cli::out() << "clock set: " << localText(c.link.scaleClock(), c.link.scaleTimeZone()) << " (time zone "
               << c.link.scaleTimeZone() << ")" << Qt::endl;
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
        Cli::err() << "scale: " << name << " takes a whole number, not '" << v << "'" << Qt::endl;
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
        Cli::err() << "scale: " << name << " takes " << choices.join(QStringLiteral(" | ")) << Qt::endl;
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
        Cli::err() << "scale: the scale did not report its parameters" << Qt::endl;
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
    if (!accessGranted(args, "changing the parameters")) return ExitFailed;
    if (!c.mt.writeParams(p)) {
        Cli::err() << "scale: the scale did not confirm the parameters" << Qt::endl;
        return ExitFailed;
    }
    const auto after = c.mt.readParams();
    if (!after || after->writeRecord() != p.writeRecord()) {
        Cli::err() << "scale: the scale reports other parameters than were written" << Qt::endl;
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
        Cli::err() << "scale: a serial number is at most 250 plain ASCII characters" << Qt::endl;
        return ExitUsage;
    }
    if (!accessGranted(args, "writing the serial number")) return ExitFailed;
    c.mt.writeSerial(sn);
    const auto taken = c.mt.waitSerialAnswer();
    if (!taken) {
        Cli::err() << "scale: the scale did not answer the serial number" << Qt::endl;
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
            Cli::err() << "scale: the Bluetooth module did not answer" << Qt::endl;
            return ExitFailed;
        }
        return ExitOk;
    }
    if (what == QLatin1String("init")) {
        if (!accessGranted(args, "initialising the Bluetooth module")) return ExitFailed;
        if (!c.mt.initBluetooth()) {
            Cli::err() << "scale: the Bluetooth module did not answer" << Qt::endl;
            return ExitFailed;
        }
        return ExitOk;
    }
    Cli::err() << "scale: bluetooth takes on | off | init" << Qt::endl;
    return ExitUsage;
}

int runScale(const QStringList& args)
{
    const QString sub = args.value(0);
    static const QStringList subs{QStringLiteral("info"), QStringLiteral("set-clock"), QStringLiteral("params"),
                                  QStringLiteral("serial"), QStringLiteral("bluetooth")};
    if (!subs.contains(sub)) {
        Cli::err() << "scale: give one of " << subs.join(QStringLiteral(", ")) << Qt::endl;
        return ExitUsage;
    }
    const QString port = Cli::option(args, QStringLiteral("--port"));
    if (!port.isEmpty() && ComPorts::numberOf(port) <= 0) {
        Cli::err() << "scale: --port takes a port such as COM7" << Qt::endl;
        return ExitUsage;
    }
    if (sub == QLatin1String("bluetooth") && args.size() < 2) {
        Cli::err() << "scale: bluetooth takes on | off | init" << Qt::endl;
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
