/*
 * Runs the simulated balance as a command: it reads the options, loads an optional pan script, and
 * starts a BalanceSimulator either on COM<N> under --data-dir or on a TCP port of 127.0.0.1. Steps
 * typed on standard input then reach the simulator through a detached reader thread, while the
 * main thread only polls a flag every 100 ms until SIGINT or SIGTERM sets it. On the way out it
 * prints the counts of lines sent and tare commands and stops the simulator.
 */
#include "balancemain.h"

#include "balancesim.h"

#include <QTextStream>
#include <atomic>
#include <csignal>
#include <iostream>
#include <string>
#include <thread>
#include <unistd.h>

namespace {

// Shared by the signal handler, the main loop and the reader thread.
std::atomic<bool> g_quit{false};

void onSignal(int)
{
    g_quit = true;
}

// Takes both "--port 3" and "--port=3", the separate form first; a name given last with nothing
// after it falls to the "=" form and then to def.
QString optionValue(const QStringList& args, const QString& name, const QString& def = QString())
{
    const int i = args.indexOf(name);
    if (i >= 0 && i + 1 < args.size()) return args.at(i + 1);
    for (const QString& a : args)
        if (a.startsWith(name + QLatin1Char('='))) return a.mid(name.size() + 1);
    return def;
}

const char* kBalanceHelp =
    "Usage: floka-devsim balance --data-dir DIR --port N [--format ewj|ds8] [--script FILE]\n"
    "       floka-devsim balance --tcp PORT [--format ewj|ds8] [--script FILE]\n"
    "\n"
    "Plays the chick balance on a pseudo-terminal registered as COM<N> in DIR/ports/: about ten\n"
    "lines a second at 9600 baud, \"ST,+   41.50 g\" (ewj) or \"+   41.50 g\" (ds8, the unit only\n"
    "when steady). A new load swings in with noise before the display is steady; the tare\n"
    "command \"t\" zeroes the display. Ctrl+C ends. With --tcp the line is served on TCP port\n"
    "PORT of 127.0.0.1 instead (0 picks a free one), as a network serial server does.\n"
    "\n"
    "What lies on the pan comes from the script, then from what you type (same steps):\n"
    "  put 250 [S]     place 250 g, keep it S seconds (default 2)\n"
    "  lift 41.5 [S]   take 41.5 g off\n"
    "  clear [S]       take everything off\n"
    "  hold [S]        keep what lies there\n"
    "  loop            start the script over\n"
    "  settle 0.6      seconds until a new load reads steady\n"
    "  noise 0.01      flicker of the steady display in grams\n"
    "Examples: tools/devsim/examples/chicks-mode0.balance, chicks-mode1.balance\n";

} // namespace

int runBalanceCommand(const QStringList& args)
{
    QTextStream out(stdout);
    QTextStream err(stderr);
    if (args.contains(QStringLiteral("--help"))) {
        out << kBalanceHelp;
        return 0;
    }
    const QString dataDir = optionValue(args, QStringLiteral("--data-dir"));
    // "COM3" and "3" both give 3; text that is no number gives 0, which is refused below unless
    // --tcp is set.
    const int port = optionValue(args, QStringLiteral("--port"), QStringLiteral("1"))
                         .remove(QStringLiteral("COM"))
                         .toInt();
    const QString format = optionValue(args, QStringLiteral("--format"), QStringLiteral("ds8"));
    const QString tcpText = optionValue(args, QStringLiteral("--tcp"));
    bool tcpOk = false;
    const int tcpPort = tcpText.toInt(&tcpOk);
    // Any --tcp text chooses TCP, so "--tcp abc" is refused rather than ignored; 0 asks for a free
    // port.
    const bool tcp = !tcpText.isEmpty();
    if (tcp && (!tcpOk || tcpPort < 0 || tcpPort > 65535)) {
        err << "floka-devsim: --tcp needs a port number from 0 to 65535\n";
        return 2;
    }
    // With --tcp neither the data folder nor the COM number is needed, but the format is always
    // checked.
    if ((!tcp && (dataDir.isEmpty() || port <= 0)) ||
        (format != QLatin1String("ewj") && format != QLatin1String("ds8"))) {
        err << "floka-devsim: --data-dir, --port and a --format of ewj or ds8 are needed\n" << kBalanceHelp;
        return 2;
    }
    BalanceScript script;
    const QString file = optionValue(args, QStringLiteral("--script"));
    if (!file.isEmpty()) {
        QString error;
        // An unreadable file or a bad line fills error; without --script the simulator gets an
        // empty script.
        script = BalanceScript::load(file, &error);
        if (!error.isEmpty()) {
            err << "floka-devsim: " << file << ": " << error << Qt::endl;
            return 2;
        }
    }
    BalanceSimulator sim(script, format == QLatin1String("ewj") ? BalanceSimulator::Format::Ewj
                                                                : BalanceSimulator::Format::Ds8);
    QString error;
    if (!(tcp ? sim.startTcp(quint16(tcpPort), &error) : sim.start(dataDir, port, &error))) {
        err << "floka-devsim: " << error << Qt::endl;
        return 1;
    }
    if (tcp)
        out << "balance (" << format << ") on tcp://127.0.0.1:" << sim.tcpPort();
    else
        out << "balance (" << format << ") on COM" << port << " = " << sim.devicePath() << "\nregistered as "
            << sim.portEntry();
    out << "\nType steps (put 41.5, lift 41.5, clear); Ctrl+C ends." << Qt::endl;
    std::signal(SIGINT, onSignal);
    std::signal(SIGTERM, onSignal);
    // Typed steps; the reader is left behind at the end, blocked on its next line.
    std::thread([&sim, &err] {
        std::string text;
        while (!g_quit && std::getline(std::cin, text)) {
            QList<PanStep> steps;
            QString why;
            if (BalanceScript::parseLine(QString::fromStdString(text), &steps, &why))
                sim.append(steps);
            else
                err << "floka-devsim: " << why << Qt::endl;
        }
    }).detach();
    // usleep counts microseconds, so the flag is looked at ten times a second.
    while (!g_quit)
        ::usleep(100000);
    out << "lines sent: " << sim.linesSent() << ", tare commands: " << sim.taresReceived() << Qt::endl;
    sim.stop();
    return 0;
}
