#pragma once

#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

// floka-cli as a test runs it: a process of the built program with its output and exit code.
struct CliRun
{
    int exitCode = -1; // -1: it crashed, or did not end in time (and was killed)
    QString out;
    QString err;
};

struct CliOptions
{
    // A program and its arguments that run floka-cli (as another user, in a namespace).
    QStringList wrapper;
    int timeoutMs = 60000;
    // Keeps this process's event loop turning while waiting, so that a service the test itself
    // runs (the cloud simulator) can answer.
    bool keepEventLoop = false;
    // The environment (empty: this process's own).
    QProcessEnvironment environment;
};

class QProcess;

// The floka-cli of this build.
QString cliPath();
// Runs floka-cli with `args` and waits for its end.
CliRun runCli(const QStringList& args, const CliOptions& options = {});
// The same in two steps, for runs that go on beside each other or beside a window: starts it,
// and later waits for its end (options.timeoutMs, options.keepEventLoop) and collects the result.
void startCli(QProcess& p, const QStringList& args, const CliOptions& options = {});
CliRun finishCli(QProcess& p, const CliOptions& options = {});
// This process's environment without the PostgreSQL client's variables (PGHOST, PGPASSWORD …),
// so that only what a test names reaches the server.
QProcessEnvironment environmentWithoutPg();
