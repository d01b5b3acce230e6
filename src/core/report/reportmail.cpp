#include "core/report/reportmail.h"

#include <QProcess>

namespace {
QString& program()
{
    static QString p;
    return p;
}
} // namespace

namespace ReportMail {

void setProgram(const QString& p)
{
    program() = p;
}

int send(const QString& subject, const QString& body, const QString& fileName, const QString& recipientEMail)
{
    QStringList args{QStringLiteral("--utf8"), QStringLiteral("--subject"), subject};
    if (!body.isEmpty())
        args << QStringLiteral("--body") << body;
    if (!fileName.isEmpty())
        args << QStringLiteral("--attach") << fileName;
    if (!recipientEMail.isEmpty())
        args << recipientEMail;
    QProcess proc;
    proc.start(program().isEmpty() ? QStringLiteral("xdg-email") : program(), args);
    if (!proc.waitForStarted(10000))
        return -1;
    // xdg-email hands over to the mail program and returns; a hanging helper is given up on.
    if (!proc.waitForFinished(120000)) {
        proc.kill();
        proc.waitForFinished(1000);
        return -1;
    }
    if (proc.exitStatus() != QProcess::NormalExit)
        return -1;
    return proc.exitCode();
}

} // namespace ReportMail
