/*
 * Keeps a small stamp file beside a SQLite database holding the file's identity on disk and the
 * time of its last full page check, so that opening an unchanged file can skip that check.
 * identity() feeds writing, reading and vouching alike; a file whose identity comes back empty
 * never gets a stamp. A set shared by the whole process, guarded by a mutex, remembers files where
 * a statement met a damaged page. IntactWatch hooks a connection's write-ahead-log commits and
 * runs the checkpoints itself, taking the identity before and after each one. start() follows the
 * check, and stop() must come before the connection closes.
 */
#include "core/db/intactstamp.h"

#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QSaveFile>
#include <QSet>
#include <sqlite3.h>
#include <sys/stat.h>
#include <time.h>

IntactStamp::IntactStamp(const QString& databasePath) : m_path(databasePath) {}

QByteArray IntactStamp::identity() const
{
    struct stat st
    {
    };
    // A missing path or anything other than a regular file yields an empty identity.
    if (::stat(QFile::encodeName(m_path).constData(), &st) != 0 || !S_ISREG(st.st_mode)) return {};
    // Whole-second times (some file systems keep no more) cannot tell a change made later in
    // the same second: trust them only once that second is over.
    if (st.st_mtim.tv_nsec == 0 && st.st_ctim.tv_nsec == 0) {
        timespec now{};
        ::clock_gettime(CLOCK_REALTIME, &now);
        // For example, a modification time of 100.0 gives an empty identity while the clock reads
        // 101, and a real identity once it reads 102.
        if (st.st_ctim.tv_sec >= now.tv_sec - 1 || st.st_mtim.tv_sec >= now.tv_sec - 1) return {};
    }
    // The change time cannot be set back from user space: a file edited and given its old
    // modification time still differs here.
    return QByteArrayLiteral("v1 ") + QByteArray::number(qulonglong(st.st_dev)) + ' ' +
           QByteArray::number(qulonglong(st.st_ino)) + ' ' + QByteArray::number(qlonglong(st.st_size)) + ' ' +
           QByteArray::number(qlonglong(st.st_mtim.tv_sec)) + '.' +
           QByteArray::number(qlonglong(st.st_mtim.tv_nsec)) + ' ' +
           QByteArray::number(qlonglong(st.st_ctim.tv_sec)) + '.' +
           QByteArray::number(qlonglong(st.st_ctim.tv_nsec));
}

bool IntactStamp::walHasContent() const
{
    struct stat st
    {
    };
    // A log that is missing or empty counts as no content.
    return ::stat(QFile::encodeName(m_path + QStringLiteral("-wal")).constData(), &st) == 0 && st.st_size > 0;
}

bool IntactStamp::read(QByteArray& ident, qint64& checkedAt) const
{
    QFile f(stampPath());
    if (!f.open(QIODevice::ReadOnly)) return false;
    // Only the first 1024 bytes are read; the first line is the identity and the second is the
    // check time.
    const QList<QByteArray> lines = f.read(1024).split('\n');
    if (lines.size() < 2) return false;
    bool ok = false;
    checkedAt = lines.at(1).trimmed().toLongLong(&ok);
    ident = lines.at(0).trimmed();
    return ok && !ident.isEmpty();
}

bool IntactStamp::vouchesFor(const QDateTime& now) const
{
    QByteArray ident;
    qint64 checked = 0;
    if (!read(ident, checked)) return false;
    const qint64 age = now.toSecsSinceEpoch() - checked;
    // A negative age, such as a stamp from the future or a clock set back, vouches for nothing.
    return age >= 0 && age <= MaxAgeSeconds && ident == identity() && !walHasContent();
}

QDateTime IntactStamp::checkedAt() const
{
    QByteArray ident;
    qint64 checked = 0;
    return read(ident, checked) ? QDateTime::fromSecsSinceEpoch(checked) : QDateTime();
}

void IntactStamp::write(const QDateTime& checkedAt) const
{
    const QByteArray ident = identity();
    // An existing stamp is removed rather than left to describe a file it no longer matches.
    if (ident.isEmpty() || walHasContent()) return forget();
    QSaveFile f(stampPath());
    // If the save file cannot be opened, any older stamp stays in place.
    if (!f.open(QIODevice::WriteOnly)) return;
    f.write(ident + '\n' + QByteArray::number(checkedAt.toSecsSinceEpoch()) + '\n');
    f.commit();
}

void IntactStamp::forget() const
{
    QFile::remove(stampPath());
}

namespace {

QMutex damagedLock;
// Every access goes through damagedLock.
QSet<QString>& damagedFiles()
{
    static QSet<QString> files;
    return files;
}

QString canonical(const QString& path)
{
    const QString c = QFileInfo(path).canonicalFilePath();
    // A path that does not exist has no canonical form, so it falls back to the absolute path.
    return c.isEmpty() ? QFileInfo(path).absoluteFilePath() : c;
}

} // namespace

void IntactStamp::noteResult(sqlite3* db, int rc)
{
    // Masking with 0xff reduces extended result codes to their primary code.
    if (!db || ((rc & 0xff) != SQLITE_CORRUPT && (rc & 0xff) != SQLITE_NOTADB)) return;
    const char* name = sqlite3_db_filename(db, "main");
    if (!name || !*name) return;
    const QString path = canonical(QString::fromUtf8(name));
    {
        QMutexLocker lock(&damagedLock);
        damagedFiles().insert(path);
    }
    IntactStamp(path).forget();
}

bool IntactStamp::damageSeen(const QString& databasePath)
{
    QMutexLocker lock(&damagedLock);
    return damagedFiles().contains(canonical(databasePath));
}

namespace {
// SQLite's own threshold for its automatic checkpoint, in pages of the log.
constexpr int AutoCheckpointPages = 1000;
} // namespace

IntactWatch::IntactWatch(const QString& databasePath) : m_file(databasePath) {}

IntactWatch::~IntactWatch()
{
    stop();
}

void IntactWatch::start(sqlite3* db)
{
    m_known = m_file.identity();
    // A file without an identity at start counts as foreign from the outset, so onlyOwnWrites()
    // stays false.
    m_foreign = m_known.isEmpty();
    m_db = db;
    if (m_db) sqlite3_wal_hook(m_db, &IntactWatch::afterCommit, this);
}

void IntactWatch::stop()
{
    if (!m_db) return;
    // Re-registering SQLite's automatic checkpoint replaces this watch's hook, so the callback
    // stops.
    sqlite3_wal_autocheckpoint(m_db, AutoCheckpointPages);
    m_db = nullptr;
}

bool IntactWatch::onlyOwnWrites() const
{
    return !m_foreign && !m_known.isEmpty() && m_file.identity() == m_known;
}

int IntactWatch::afterCommit(void* self, sqlite3* db, const char* dbName, int walPages)
{
    // What SQLite's own automatic checkpoint does, with the file's identity taken on each side:
    // a change found before it was not this connection's.
    auto* w = static_cast<IntactWatch*>(self);
    if (walPages < AutoCheckpointPages) return SQLITE_OK;
    // At this point the main file has not been touched by this connection since m_known was taken,
    // so any difference came from elsewhere.
    if (w->m_file.identity() != w->m_known) w->m_foreign = true;
    sqlite3_wal_checkpoint_v2(db, dbName, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
    // After the passive checkpoint, the new identity includes this connection's own folded pages.
    w->m_known = w->m_file.identity();
    if (w->m_known.isEmpty()) w->m_foreign = true;
    return SQLITE_OK;
}
