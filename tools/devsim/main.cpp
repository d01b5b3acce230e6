/*
 * Command-line entry point of the device simulator. "balance" passes the remaining arguments to
 * runBalanceCommand; any other command must be "scale", and anything else prints the help. For the
 * scale, it reads the scenario file if one is given, lets command-line fault options override the
 * file's fault settings and starts a ScaleSimulator on a pty port entry or a TCP port. It prints
 * each change the simulator reports and can write the scale's identity back to the file. The main
 * thread then sleeps in 100 ms steps until SIGINT or SIGTERM arrives or the simulator vanishes,
 * prints the totals and stops it.
 */
#include "balancemain.h"
#include "scalesim.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QTextStream>
#include <csignal>
#include <cstdio>
#include <mutex>
#include <unistd.h>

namespace {

// The only thing the handler touches; a volatile sig_atomic_t is what a signal handler may
// portably write.
volatile std::sig_atomic_t g_quit = 0;

void onSignal(int)
{
    g_quit = 1;
}

// Accepts "--name value" and "--name=value", and the separate form wins if both appear. Examples:
// {"--port","3"} gives "3", {"--port=COM4"} gives "COM4", and a name with nothing after it falls
// through to the '=' search and then to def.
QString option(const QStringList& args, const QString& name, const QString& def = QString())
{
    const int i = args.indexOf(name);
    if (i >= 0 && i + 1 < args.size()) return args.at(i + 1);
    for (const QString& a : args)
        if (a.startsWith(name + QLatin1Char('='))) return a.mid(name.size() + 1);
    return def;
}

// Printed for --help, for an unknown or missing command, and when --data-dir or --port is missing.
const char* kHelp =
    "Usage: floka-devsim scale --scenario FILE --data-dir DIR --port N [--baud B] [--write-back] [faults]\n"
    "       floka-devsim scale --scenario FILE --tcp PORT [--baud B] [--write-back] [faults]\n"
    "       floka-devsim balance --data-dir DIR --port N [--format ewj|ds8] [--script FILE]\n"
    "       floka-devsim balance --tcp PORT [--format ewj|ds8] [--script FILE]\n"
    "       (the chick balance; floka-devsim balance --help explains it)\n"
    "\n"
    "Plays a weighing scale on a pseudo-terminal registered as COM<N> in DIR/ports/, until\n"
    "Ctrl+C. Start Floka (or floka-cli readout) with the same data folder and read the scale.\n"
    "With --tcp it serves the line on TCP port PORT of 127.0.0.1 instead, as a network serial\n"
    "server does (one connection at a time; 0 picks a free port); read it with\n"
    "floka-cli readout --port tcp://127.0.0.1:PORT. A vanishing scale closes the connection.\n"
    "Every change the PC makes to the scale (clock, time zone, serial number, parameters,\n"
    "Bluetooth) is printed; --write-back also writes serial, timezone and params into the\n"
    "scenario file, so that the next start keeps them.\n"
    "\n"
    "Faults: --silent, --bad-checksum N (the N-th answer), --vanish-after-blocks N,\n"
    "        --silent-after-blocks N, --stray-bytes N (garbage before every answer),\n"
    "        --hang-after-blocks N (silent after the N-th block until asked for its serial\n"
    "        number again),\n"
    "        --half-answer N (the N-th answer breaks off halfway),\n"
    "        --repeat-answer N (the N-th answer is sent twice),\n"
    "        --drop-answer N (the N-th answer is never sent),\n"
    "        --list-again-after-blocks N (the whole series list again after the N-th block),\n"
    "        --list-start-after-blocks N (a lone list start after the N-th block),\n"
    "        --no-params-answer (reading the parameters goes unanswered),\n"
    "        --refuse-serial (a written serial number is refused),\n"
    "        --foreign-block N (the N-th block answer holds another series' first block),\n"
    "        --false-start-every-block N (a start byte in the noise before every N-th block),\n"
    "        --late-answer LETTERS:MS (answers to these commands come MS milliseconds late)\n"
    "\n"
    "Scenario file (# starts a comment; times are UTC, 'yyyy-MM-dd HH:mm:ss' or UNIX seconds):\n"
    "  serial = 2315001          version = V1.8.2        clock = now\n"
    "  timezone = 1              offset = 0              params = <25 bytes in hex>\n"
    "  [series]                  one per stored series, numbered 1, 2, ... unless id = N\n"
    "  start = 2024-03-01 06:00:00\n"
    "  timezone = 1              stall = 120034 (farm * 10000 + house)\n"
    "  weighings = 1850f 1902m 3x5400 1795x@600   grams, gender f/m/x, 3x = three birds,\n"
    "                                             @S = seconds after the start\n"
    "  generate = 500            adds 500 generated weighings\n"
    "  anzahl = N                lists N weighings whatever the memory holds\n"
    "  fault = missing-start | wrong-id | zero-word@K | start-word@K\n"
    "                            (an end word or another series' start word after K weighings)\n"
    "  [faults]                  silent = yes, bad-checksum = N, vanish-after-blocks = N,\n"
    "                            silent-after-blocks = N, hang-after-blocks = N,\n"
    "                            stray-bytes = N, half-answer = N,\n"
    "                            repeat-answer = N, drop-answer = N,\n"
    "                            list-again-after-blocks = N, list-start-after-blocks = N,\n"
    "                            no-params-answer = yes, refuse-serial = yes,\n"
    "                            foreign-block = N, false-start-every-block = N,\n"
    "                            late-answer = LETTERS:MS\n";

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);
    QTextStream err(stderr);
    const QStringList args = app.arguments().mid(1);
    // Checked before the help test, so that "balance --help" reaches runBalanceCommand.
    if (!args.isEmpty() && args.first() == QLatin1String("balance")) return runBalanceCommand(args.mid(1));
    if (args.isEmpty() || args.contains(QStringLiteral("--help")) || args.first() != QLatin1String("scale")) {
        out << kHelp;
        // Exits with 0 when help was asked for and with 2 for a usage error.
        return args.contains(QStringLiteral("--help")) ? 0 : 2;
    }
    const QString scenarioFile = option(args, QStringLiteral("--scenario"));
    const QString dataDir = option(args, QStringLiteral("--data-dir"));
    // "COM" is stripped, so "COM3" and "3" both give 3; text that is not a number gives 0, which
    // is refused below unless --tcp is given.
    const int port =
        option(args, QStringLiteral("--port"), QStringLiteral("1")).remove(QStringLiteral("COM")).toInt();
    const QString tcpText = option(args, QStringLiteral("--tcp"));
    bool tcpOk = false;
    const int tcpPort = tcpText.toInt(&tcpOk);
    // TCP mode depends only on whether --tcp is present; "--tcp 0" is valid, while a value that is
    // not a number is refused.
    const bool tcp = !tcpText.isEmpty();
    if (tcp && (!tcpOk || tcpPort < 0 || tcpPort > 65535)) {
        err << "floka-devsim: --tcp needs a port number from 0 to 65535\n";
        return 2;
    }
    // Without --tcp, a data folder and a port above zero are both required.
    if (!tcp && (dataDir.isEmpty() || port <= 0)) {
        err << "floka-devsim: --data-dir and --port (or --tcp) are needed\n" << kHelp;
        return 2;
    }
    QString error;
    ScaleScenario sc;
    // Without --scenario the simulator runs on a default-constructed ScaleScenario.
    if (!scenarioFile.isEmpty()) {
        sc = ScaleScenario::load(scenarioFile, &error);
        // load and parse report failure only through a non-empty error, so the returned scenario
        // is discarded in that case.
        if (!error.isEmpty()) {
            err << "floka-devsim: " << scenarioFile << ": " << error << Qt::endl;
            return 2;
        }
    }
    // Command-line faults are applied after the file, so they override its [faults] values, and an
    // option that is absent leaves the file's value.
    if (args.contains(QStringLiteral("--silent"))) sc.faults.silent = true;
    auto intOpt = [&](const char* name, int& target) {
        const QString v = option(args, QLatin1String(name));
        // toInt on text that is not a number yields 0 with no error, which sets that fault to 0.
        if (!v.isEmpty()) target = v.toInt();
    };
    intOpt("--bad-checksum", sc.faults.badChecksumAt);
    intOpt("--vanish-after-blocks", sc.faults.vanishAfterBlocks);
    intOpt("--silent-after-blocks", sc.faults.silentAfterBlocks);
    intOpt("--hang-after-blocks", sc.faults.hangAfterBlocks);
    intOpt("--stray-bytes", sc.faults.strayBytes);
    intOpt("--half-answer", sc.faults.halfAnswerAt);
    intOpt("--repeat-answer", sc.faults.repeatAnswerAt);
    intOpt("--drop-answer", sc.faults.dropAnswerAt);
    intOpt("--list-again-after-blocks", sc.faults.listAgainAfterBlocks);
    intOpt("--list-start-after-blocks", sc.faults.listStartAfterBlocks);
    if (args.contains(QStringLiteral("--no-params-answer"))) sc.faults.noParamsAnswer = true;
    if (args.contains(QStringLiteral("--refuse-serial"))) sc.faults.refuseSerial = true;
    intOpt("--foreign-block", sc.faults.foreignBlockAt);
    intOpt("--false-start-every-block", sc.faults.falseStartEveryBlock);
    // The letters before the first colon must not be empty and MS must parse: "V:6000" gives "V"
    // and 6000 ms, while "V:" and ":6000" are refused.
    if (const QString late = option(args, QStringLiteral("--late-answer")); !late.isEmpty()) {
        const int colon = late.indexOf(QLatin1Char(':'));
        bool lateOk = colon > 0;
        if (lateOk) {
            sc.faults.lateLetters = late.left(colon).toLatin1();
            sc.faults.lateMs = late.mid(colon + 1).toInt(&lateOk);
        }
        if (!lateOk) {
            err << "floka-devsim: --late-answer needs LETTERS:MS, e.g. V:6000\n";
            return 2;
        }
    }
    const bool writeBack = args.contains(QStringLiteral("--write-back"));
    // Write-back rewrites the scenario file, so there must be one.
    if (writeBack && scenarioFile.isEmpty()) {
        err << "floka-devsim: --write-back needs --scenario\n";
        return 2;
    }

    ScaleSimulator sim(sc);
    // Serializes the callback's printing and file writes when several changes arrive in a row.
    std::mutex printing;
    // After each reported change, the write-back saves serial, timezone and params from
    // sim.scenario() into the file.
    sim.onChange([&](const QString& what) {
        // Called on the simulator's thread.
        std::lock_guard<std::mutex> lock(printing);
        std::fprintf(stdout, "%s %s\n",
                     qPrintable(QDateTime::currentDateTime().toString(QStringLiteral("HH:mm:ss"))),
                     qPrintable(what));
        if (writeBack) {
            QString why;
            if (!sim.scenario().writeIdentity(scenarioFile, &why))
                std::fprintf(stderr, "floka-devsim: %s\n", qPrintable(why));
        }
        std::fflush(stdout);
    });
    // Defaults to 115200; text that is not a number passes 0 to setBaud.
    sim.setBaud(option(args, QStringLiteral("--baud"), QStringLiteral("115200")).toInt());
    // Only one of the two starts runs; on failure it fills error, and the program exits with 1.
    if (!(tcp ? sim.startTcp(quint16(tcpPort), &error) : sim.start(dataDir, port, &error))) {
        err << "floka-devsim: " << error << Qt::endl;
        return 1;
    }
    if (tcp)
        out << "scale " << sc.serial << " (" << sc.version << ", " << sc.series.size()
            << " series) on tcp://127.0.0.1:" << sim.tcpPort() << "\nCtrl+C ends." << Qt::endl;
    else
        out << "scale " << sc.serial << " (" << sc.version << ", " << sc.series.size() << " series) on COM"
            << port << " = " << sim.devicePath() << "\nregistered as " << sim.portEntry() << "\nCtrl+C ends."
            << Qt::endl;
    // Installed only after the simulator runs, so a signal before that ends the process the
    // default way.
    std::signal(SIGINT, onSignal);
    std::signal(SIGTERM, onSignal);
    // The handler only sets the flag, so this wait notices a signal within about 0.1 s.
    while (!g_quit && !sim.vanished())
        ::usleep(100000);
    // The totals are read before stop tears the simulator down.
    out << "commands received: " << sim.commands().size() << ", bytes sent: " << sim.bytesSent() << Qt::endl;
    sim.stop();
    return 0;
}
