// cloudsim: the local cloud service for trying uploads by hand.
//   cloudsim [--port N] [--answer PROCEDURE=BEHAVIOUR]... [--close-after-reply]
// It listens on 127.0.0.1 only and prints every request it receives. Point the program at it
// with [Cloud] endpoint=http://127.0.0.1:N/android in settings.ini.
#include "cloudsim.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QTextStream>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QCommandLineParser p;
    p.setApplicationDescription(QStringLiteral("Local cloud service for upload tests (127.0.0.1 only)."));
    p.addHelpOption();
    // The default "0" lets the sim pick a free port, which the endpoint line then shows.
    p.addOption({QStringLiteral("port"), QStringLiteral("Port to listen on (0: a free one)."), QStringLiteral("N"),
                 QStringLiteral("0")});
    p.addOption({QStringLiteral("answer"),
                 QStringLiteral("How to answer a procedure: ok, success-false, success-false-no-error, result-0, missing:KEY, late:MS, "
                                "hang, broken, http-error, redirect, not-json. Repeatable."),
                 QStringLiteral("PROCEDURE=BEHAVIOUR")});
    p.addOption({QStringLiteral("close-after-reply"),
                 QStringLiteral("Close every connection after its reply without announcing it.")});
    p.process(app);

    QTextStream out(stdout);
    QTextStream err(stderr);
    CloudSim sim;
    sim.setCloseAfterReply(p.isSet(QStringLiteral("close-after-reply")));
    // Each value splits at its first "=": "insert_device=late:500" sets the default for
    // insert_device; a value with no procedure before "=" or an unreadable behaviour ends with
    // exit code 2 before anything listens.
    for (const QString& a : p.values(QStringLiteral("answer"))) {
        const int eq = a.indexOf(QLatin1Char('='));
        CloudSim::Behaviour b;
        if (eq <= 0 || !CloudSim::parseBehaviour(a.mid(eq + 1), b)) {
            err << "cloudsim: cannot read --answer " << a << Qt::endl;
            return 2;
        }
        sim.setAnswer(a.left(eq), b);
    }
    // Each request is printed as its procedure and raw json on one line, including ones later hung
    // or broken.
    QObject::connect(&sim, &CloudSim::received, [&out](const CloudSim::Request& r) {
        out << r.procedure << ' ' << r.json << Qt::endl;
    });
    // start() gives 0 when it cannot listen, which ends the tool with exit code 1.
    if (!sim.start(quint16(p.value(QStringLiteral("port")).toUInt()))) {
        err << "cloudsim: cannot listen on 127.0.0.1" << Qt::endl;
        return 1;
    }
    out << "endpoint " << sim.endpoint() << Qt::endl;
    return app.exec();
}
