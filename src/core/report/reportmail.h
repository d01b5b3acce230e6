#pragma once

#include <QObject>
#include <QString>

class QProcess;
class QTimer;

// Sending a file by mail through the desktop's mail program (xdg-email). The mail program's
// own window asks for whatever is not given.
namespace ReportMail {

// One hand-over to the mail program, running while the window goes on. finished() comes once:
// 0 on success, the mail program's exit code when it failed, -1 when it could not be started at
// all or hung. Dropping it before then ends the mail program.
class Sending : public QObject
{
    Q_OBJECT
public:
    Sending(const QString& subject, const QString& body, const QString& fileName,
            const QString& recipientEMail, QObject* parent = nullptr);
    bool isRunning() const { return !m_done; }

Q_SIGNALS:
    void finished(int result);

private:
    void finish(int result);

    QProcess* m_process = nullptr;
    QTimer* m_giveUp = nullptr;
    bool m_done = false;
};

// Starts the hand-over; the object belongs to `parent` and deletes itself after finished().
Sending* send(const QString& subject, const QString& body, const QString& fileName,
              const QString& recipientEMail, QObject* parent);
void setProgram(const QString& program); // empty: "xdg-email"
} // namespace ReportMail
