#include "cliprocess.h"

#include <QProcess>
#include <QSignalSpy>

QString cliPath()
{
    return qEnvironmentVariable("FLOKA_BINARY_DIR") + QStringLiteral("/floka-cli");
}

CliRun runCli(const QStringList& args, const CliOptions& options)
{
    QProcess p;
    if (options.wrapper.isEmpty()) {
        p.setProgram(cliPath());
        p.setArguments(args);
    } else {
        p.setProgram(options.wrapper.first());
        p.setArguments(options.wrapper.mid(1) + QStringList{cliPath()} + args);
    }
    if (!options.environment.isEmpty()) p.setProcessEnvironment(options.environment);
    QSignalSpy finished(&p, &QProcess::finished);
    p.start();
    CliRun r;
    if (!p.waitForStarted(20000)) return r;
    const bool ended =
        options.keepEventLoop ? finished.wait(options.timeoutMs) : p.waitForFinished(options.timeoutMs);
    if (!ended) {
        p.kill();
        p.waitForFinished();
    }
    r.out = QString::fromUtf8(p.readAllStandardOutput());
    r.err = QString::fromUtf8(p.readAllStandardError());
    if (ended && p.exitStatus() == QProcess::NormalExit) r.exitCode = p.exitCode();
    return r;
}
