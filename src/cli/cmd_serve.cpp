#include "cli/cli.h"
#include "core/app/settings.h"
#include "core/db/appcontext.h"
#include "core/web/webserver.h"
#include "core/web/websettings.h"

#include <QCoreApplication>
#include <QSocketNotifier>

#include <csignal>
#include <fcntl.h>
#include <unistd.h>

// "serve": the pages for phones and tablets on the farm's network, until the process is stopped
// (Ctrl+C, SIGTERM). The first line printed is the link with the access code.
namespace {

int g_stopPipe[2] = {-1, -1};

void onStopSignal(int)
{
    // Only what is safe in a signal handler: one byte into the pipe the event loop watches.
    const char b = 1;
    [[maybe_unused]] const ssize_t n = ::write(g_stopPipe[1], &b, 1);
}

int runServe(const QStringList& args)
{
    WebSettings ws = WebSettings::load();
    QHostAddress address = ws.address;
    quint16 port = ws.port;
    const QString listen = Cli::option(args, QStringLiteral("--listen"));
    if (!listen.isEmpty() && !parseListen(listen, address, port)) {
        Cli::err() << "serve: " << Cli::tr(QStringLiteral("--listen nimmt ADRESSE:PORT, z. B. 192.168.1.20:8087"))
                   << Qt::endl;
        return 2;
    }
    const QList<QHostAddress> own = WebSettings::ownAddresses();
    if (address.isNull()) address = WebSettings::firstPrivate(own);
    if (address.isNull()) {
        Cli::err() << "serve: "
                   << Cli::tr(QStringLiteral(
                          "Dieser PC hat keine Adresse in einem privaten Netz; --listen ADRESSE:PORT angeben"))
                   << Qt::endl;
        return 2;
    }
    if (!own.contains(address)) {
        Cli::err() << "serve: "
                   << Cli::tr(QStringLiteral("%1 ist keine Adresse dieses PCs")).arg(address.toString())
                   << Qt::endl;
        return 2;
    }
    {
        // Opened once as every command opens it: a damaged or empty file is refused here, before
        // any phone is told the link, and an older file is brought up to date. The pages then
        // read through connections of their own.
        CliDialogs dialogs;
        AppContext dm(dialogs);
        Cli::speak(dm);
        if (!dm.isOpen()) return 1;
    }
    WebServer server;
    if (!server.start(address, port, WebSettings::ensureToken())) {
        Cli::err() << "serve: "
                   << Cli::tr(QStringLiteral("Die Ansicht für das Telefon konnte nicht gestartet werden: %1"))
                          .arg(server.error())
                   << Qt::endl;
        return 1;
    }
    if (::pipe2(g_stopPipe, O_CLOEXEC) != 0) return 1;
    QSocketNotifier stop(g_stopPipe[0], QSocketNotifier::Read);
    QObject::connect(&stop, &QSocketNotifier::activated, qApp, [] { QCoreApplication::quit(); });
    std::signal(SIGINT, onStopSignal);
    std::signal(SIGTERM, onStopSignal);
    Cli::out() << server.link() << Qt::endl;
    Cli::err() << Cli::tr(QStringLiteral("Die Ansicht für das Telefon läuft; Strg+C beendet sie.")) << Qt::endl;
    QCoreApplication::exec();
    return 0;
}

CliRegistrar reg({QStringLiteral("serve"),
                  QStringLiteral("the read-only pages for phones on the farm's network, until stopped"),
                  QStringLiteral("[--listen ADDRESS:PORT]\n"
                                 "The first line printed is the link with the access code. ADDRESS must be one of\n"
                                 "this PC's own; without --listen the settings' address and port are used\n"
                                 "(default: the first private-network address, port 8087)."),
                  runServe});

} // namespace
