/*
 * Runs the built command-line program as a child process for tests and collects its standard
 * output, standard error and exit code. runCli is startCli followed by finishCli on one local
 * QProcess. finishCli either blocks or spins the event loop through a signal spy while it waits.
 * It kills a process that overruns and leaves exitCode at -1 unless the run ended normally in
 * time.
 */
#include "cliprocess.h"

#include <QProcess>
#include <QSignalSpy>

QString cliPath()
{
    return qEnvironmentVariable("FLOKA_BINARY_DIR") + QStringLiteral("/floka-cli");
}

void startCli(QProcess& p, const QStringList& args, const CliOptions& options)
{
    if (options.wrapper.isEmpty()) {
        p.setProgram(cliPath());
        p.setArguments(args);
    } else {
        p.setProgram(options.wrapper.first());
        // With a wrapper {"w", "a"} and args {"b"}, the program is w and its arguments are a, the
        // CLI path, b.
        p.setArguments(options.wrapper.mid(1) + QStringList{cliPath()} + args);
    }
    if (!options.environment.isEmpty()) p.setProcessEnvironment(options.environment);
    p.start();
}

CliRun finishCli(QProcess& p, const CliOptions& options)
{
    CliRun r;
    if (!p.waitForStarted(20000)) return r;
    bool ended = p.state() == QProcess::NotRunning;
    if (!ended) {
        if (options.keepEventLoop) {
            QSignalSpy finished(&p, &QProcess::finished);
            // The state is checked again because the process may have finished before the spy
            // existed, and then the spy would never see the signal.
            ended = p.state() == QProcess::NotRunning || finished.wait(options.timeoutMs);
        } else {
            ended = p.waitForFinished(options.timeoutMs);
        }
    }
    if (!ended) {
        // The process is killed and reaped, so whatever it wrote before the kill can still be read
        // below.
        p.kill();
        p.waitForFinished();
    }
    r.out = QString::fromUtf8(p.readAllStandardOutput());
    r.err = QString::fromUtf8(p.readAllStandardError());
    if (ended && p.exitStatus() == QProcess::NormalExit) r.exitCode = p.exitCode();
    return r;
}

CliRun runCli(const QStringList& args, const CliOptions& options)
{
    QProcess p;
    startCli(p, args, options);
    return finishCli(p, options);
}

QProcessEnvironment environmentWithoutPg()
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const QString& k : env.keys())
        if (k.startsWith(QLatin1String("PG"))) env.remove(k);
    return env;
}
