#pragma once

#include <QLockFile>
#include <QObject>
#include <QString>
#include <memory>

class QLocalServer;

// One running program per data folder. The first start holds a lock file in the folder and
// listens on a local socket named after the folder; a second start finds the lock, asks the
// first one over the socket to bring its window to the front, and ends.
//
// A lock that cannot be taken for any other reason (a folder the user cannot write, a
// read-only mount) is not a second instance: the caller gets the reason to show.
class InstanceGuard : public QObject
{
    Q_OBJECT
public:
    enum class Outcome { First, Second, Failed };

    explicit InstanceGuard(QString dataDir, QObject* parent = nullptr);
    ~InstanceGuard() override;

    // Takes the lock. First: this process owns the folder (call listen() once an event loop
    // runs). Second: another live process owns it. Failed: errorText() says why.
    Outcome acquire();

    // The user-facing text of a failure: which folder, why, and how to choose another.
    QString errorText() const { return m_error; }

    // First instance: accepts the requests of later starts. False when the socket cannot be
    // opened; the program then runs without it.
    bool listen();
    // Second instance: asks the first one to show its window, waiting up to timeoutMs for one
    // that is still starting. False when none answered.
    bool notifyFirst(int timeoutMs = 3000) const;

    // The socket name for a data folder: the same folder always gives the same name.
    static QString serverName(const QString& dataDir);

Q_SIGNALS:
    // A later start asked for the window.
    void raiseRequested();

private:
    QString m_dir;
    std::unique_ptr<QLockFile> m_lock;
    QLocalServer* m_server = nullptr;
    QString m_error;
};
