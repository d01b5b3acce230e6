#include "core/report/reportmail.h"

#include <QProcess>
#include <QTimer>

namespace {
QString& program()
{
    static QString p;
    return p;
}

// xdg-email hands over to the mail program and returns; a hanging helper is given up on.
constexpr int GiveUpMs = 120000;
} // namespace

namespace ReportMail {

void setProgram(const QString& p)
{
    program() = p;
}

Sending::Sending(const QString& subject, const QString& body, const QString& fileName,
                 const QString& recipientEMail, QObject* parent)
    : QObject(parent), m_process(new QProcess(this)), m_giveUp(new QTimer(this))
{
    QStringList args{QStringLiteral("--utf8"), QStringLiteral("--subject"), subject};
    if (!body.isEmpty())
        args << QStringLiteral("--body") << body;
    if (!fileName.isEmpty())
        args << QStringLiteral("--attach") << fileName;
    if (!recipientEMail.isEmpty())
        args << recipientEMail;
    m_giveUp->setSingleShot(true);
    connect(m_giveUp, &QTimer::timeout, this, [this] {
        m_process->kill();
        finish(-1);
    });
    connect(m_process, &QProcess::errorOccurred, this, [this](QProcess::ProcessError e) {
        if (e == QProcess::FailedToStart) finish(-1);
    });
    connect(m_process, &QProcess::finished, this, [this](int exitCode, QProcess::ExitStatus status) {
        finish(status == QProcess::NormalExit ? exitCode : -1);
    });
    // Started at the next turn, so that whoever asked has connected to finished() by then, also
    // for a program that fails at once.
    QMetaObject::invokeMethod(
        this,
        [this, args] {
            m_giveUp->start(GiveUpMs);
            m_process->start(program().isEmpty() ? QStringLiteral("xdg-email") : program(), args);
        },
        Qt::QueuedConnection);
}

void Sending::finish(int result)
{
    if (m_done) return;
    m_done = true;
    m_giveUp->stop();
    Q_EMIT finished(result);
}

Sending* send(const QString& subject, const QString& body, const QString& fileName,
              const QString& recipientEMail, QObject* parent)
{
    auto* s = new Sending(subject, body, fileName, recipientEMail, parent);
    QObject::connect(s, &Sending::finished, s, &QObject::deleteLater);
    return s;
}

} // namespace ReportMail
