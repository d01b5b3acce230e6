/*
 * Registers the "ports" command. It first applies any --add or --remove of a saved network server,
 * then lists serial ports, saved servers and paired Bluetooth devices under headings, writing
 * "keine" under any empty heading. The Bluetooth search runs asynchronously: devices are printed
 * from its signals while a local event loop runs until the search reports it has finished. The
 * exit code is 2 for bad options or a refused server address; otherwise it is 0, even when no
 * Bluetooth adapter is present.
 */
#include "cli/cli.h"
#include "core/scale/bluetoothdevices.h"
#include "core/scale/comports.h"
#include "core/scale/portlist.h"

#include <QCommandLineParser>
#include <QEventLoop>

// "ports": the ports the program sees, in the order the readout's search tries them, and the
// saved network servers to add or remove.
static CliRegistrar reg(
    {QStringLiteral("ports"),
     QStringLiteral("list serial ports, network servers and paired Bluetooth devices"),
     QStringLiteral("  --add tcp://HOST:PORT     save a network serial server (tried by the port search)\n"
                    "  --remove tcp://HOST:PORT  forget a saved network serial server\n"
                    "  --no-bluetooth            do not look for paired Bluetooth devices\n"),
     [](const QStringList& args) {
         QCommandLineParser p;
         p.addOptions({{QStringLiteral("add"), QString(), QStringLiteral("ADDRESS")},
                       {QStringLiteral("remove"), QString(), QStringLiteral("ADDRESS")},
                       {QStringLiteral("no-bluetooth"), QString()}});
         const QString cmd = QStringLiteral("ports");
         // Cli::parse prints its own reason; 2 is the usage exit code.
         if (!Cli::parse(p, cmd, args)) return 2;
         auto& out = Cli::out();
         auto& err = Cli::err();
         const auto translate = [](const QString& german) { return Cli::tr(german); };
         // The add runs before the remove, and both run before the listing, so the listing shows
         // the result; the same address given to both ends up removed.
         if (p.isSet(QStringLiteral("add"))) {
             QString why;
             // The translate callback lets PortList phrase its refusal in the command-line
             // language.
             if (!PortList::addServer(p.value(QStringLiteral("add")), &why, translate)) {
                 err << "ports: " << why << Qt::endl;
                 return 2;
             }
         }
         // The remove has no failure path here; an address that was not saved is simply not listed
         // afterwards.
         if (p.isSet(QStringLiteral("remove"))) PortList::removeServer(p.value(QStringLiteral("remove")));

         out << Cli::tr(QStringLiteral("Serielle Schnittstellen:")) << '\n';
         const QStringList serial = ComPorts::systemPortList();
         for (const QString& c : serial)
             out << "  " << ComPorts::displayName(c) << '\n';
         if (serial.isEmpty()) out << "  " << Cli::tr(QStringLiteral("keine")) << '\n';
         out << Cli::tr(QStringLiteral("Netzwerk-Server:")) << '\n';
         const QStringList servers = PortList::savedServers();
         for (const QString& s : servers)
             out << "  " << s << '\n';
         if (servers.isEmpty()) out << "  " << Cli::tr(QStringLiteral("keine")) << '\n';
         out << Cli::tr(QStringLiteral("Bluetooth-Geräte (gekoppelt):")) << '\n';
         // Flushed before the adapter check and the search, which can take a while, so the
         // headings already printed are visible meanwhile.
         out.flush();
         if (p.isSet(QStringLiteral("no-bluetooth"))) return 0;
         QString why;
         // A missing adapter is reported under the Bluetooth heading and still counts as success.
         if (!BluetoothDevices::adapterAvailable(&why, translate)) {
             out << "  " << why << Qt::endl;
             return 0;
         }
         BluetoothDevices bt;
         QEventLoop loop;
         // Devices are printed as each one is found, not collected until the end.
         QObject::connect(&bt, &BluetoothDevices::deviceFound, [&](const BluetoothDevices::Device& d) {
             out << "  " << d.portText() << "  " << d.name << Qt::endl;
         });
         QObject::connect(&bt, &BluetoothDevices::noAdapter,
                          [&](const QString& text) { out << "  " << text << Qt::endl; });
         QObject::connect(&bt, &BluetoothDevices::finished, &loop, &QEventLoop::quit);
         bt.search();
         // The search can end inside search() itself, for example when the adapter vanishes; then
         // finished has already fired, and exec would wait for a quit that never comes.
         if (bt.searching()) loop.exec();
         // Checked after the loop, so "keine" appears only when the whole search found nothing.
         if (bt.devices().isEmpty()) out << "  " << Cli::tr(QStringLiteral("keine")) << Qt::endl;
         return 0;
     }});
