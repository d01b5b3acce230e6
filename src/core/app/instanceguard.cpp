#include "core/app/instanceguard.h"

#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QSysInfo>
#include <QThread>

#include <cerrno>
#include <csignal>
#include <cstring>

namespace {

const QByteArray RaiseRequest = QByteArrayLiteral("raise\n");

// Whether the process named in a lock file still runs. A lock written on another host (a data
// folder on a network share) cannot be checked and counts as alive.
bool ownerAlive(const QLockFile& lock)
{
    qint64 pid = 0;
    QString host, app;
    if (!lock.getLockInfo(&pid, &host, &app)) return false;
    if (!host.isEmpty() && host != QSysInfo::machineHostName()) return true;
    return pid > 0 && (::kill(pid_t(pid), 0) == 0 || errno == EPERM);
}

// Why a file cannot be created in dir, in the system's words.
QString whyNotWritable(const QString& dir)
{
    const QFileInfo fi(dir);
    if (!fi.exists()) return QStringLiteral("the folder does not exist");
    if (!fi.isDir()) return QStringLiteral("it is not a folder");
    const QString probe = QDir(dir).filePath(QStringLiteral(".floka-write-test"));
    QFile f(probe);
    if (f.open(QIODevice::WriteOnly)) {
        f.close();
        f.remove();
        return QStringLiteral("the lock file cannot be created");
    }
    return f.errorString();
}

} // namespace

InstanceGuard::InstanceGuard(QString dataDir, QObject* parent) : QObject(parent), m_dir(std::move(dataDir)) {}

InstanceGuard::~InstanceGuard()
{
    if (m_server) m_server->close();
}

QString InstanceGuard::serverName(const QString& dataDir)
{
    QString canonical = QFileInfo(dataDir).canonicalFilePath();
    if (canonical.isEmpty()) canonical = QDir::cleanPath(QDir(dataDir).absolutePath());
    // Socket names are short file names: the folder is hashed, the user keeps sockets of
    // different users apart.
    const QByteArray h =
        QCryptographicHash::hash(canonical.toUtf8(), QCryptographicHash::Sha1).toHex().left(16);
    return QStringLiteral("floka-%1-%2").arg(qEnvironmentVariable("USER"), QString::fromLatin1(h));
}

InstanceGuard::Outcome InstanceGuard::acquire()
{
    m_error.clear();
    m_lock = std::make_unique<QLockFile>(QDir(m_dir).filePath(QStringLiteral("floka.lock")));
    // A lock older than this whose owner is gone is taken over; a live owner keeps it forever.
    m_lock->setStaleLockTime(0);
    if (m_lock->tryLock(0)) return Outcome::First;
    const QLockFile::LockError err = m_lock->error();
    if (err == QLockFile::LockFailedError && ownerAlive(*m_lock)) return Outcome::Second;
    QString reason;
    if (err == QLockFile::LockFailedError)
        reason = QStringLiteral("a lock file left by an ended start cannot be removed (%1)")
                     .arg(whyNotWritable(m_dir));
    else
        reason = whyNotWritable(m_dir);
    m_error = QStringLiteral("Floka cannot use the data folder %1: %2.\n"
                             "Floka needs a folder it can write. Choose another one with the option "
                             "--data-dir FOLDER or the environment variable FLOKA_HOME.")
                  .arg(QDir::toNativeSeparators(m_dir), reason);
    m_lock.reset();
    return Outcome::Failed;
}

bool InstanceGuard::listen()
{
    if (m_server) return m_server->isListening();
    m_server = new QLocalServer(this);
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    const QString name = serverName(m_dir);
    if (!m_server->listen(name)) {
        // A socket left by a program that was killed; this process holds the lock, so it is ours.
        QLocalServer::removeServer(name);
        if (!m_server->listen(name)) return false;
    }
    connect(m_server, &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket* s = m_server->nextPendingConnection()) {
            connect(s, &QLocalSocket::disconnected, s, &QObject::deleteLater);
            connect(s, &QLocalSocket::readyRead, this, [this, s] {
                if (s->canReadLine() && s->readLine() == RaiseRequest) Q_EMIT raiseRequested();
            });
        }
    });
    return true;
}

bool InstanceGuard::notifyFirst(int timeoutMs) const
{
    QLocalSocket s;
    QElapsedTimer t;
    t.start();
    // The running program may still be starting and not listen yet: ask again for a while.
    for (;;) {
        s.connectToServer(serverName(m_dir));
        if (s.waitForConnected(qMax(1, timeoutMs - int(t.elapsed())))) break;
        s.abort();
        if (t.elapsed() >= timeoutMs) return false;
        QThread::msleep(100);
    }
    s.write(RaiseRequest);
    const bool ok = s.waitForBytesWritten(timeoutMs);
    s.disconnectFromServer();
    if (s.state() != QLocalSocket::UnconnectedState) s.waitForDisconnected(timeoutMs);
    return ok;
}
