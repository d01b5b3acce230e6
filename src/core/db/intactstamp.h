#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>

struct sqlite3;

// What this program last knew of a database file it had found intact: its identity on disk
// (device, inode, size, change and modification times to the nanosecond) and when its pages
// were last read through in full. Kept in a small file beside the database, so that opening an
// unchanged file does not read every page again; any change made from outside this program
// (an edit, a copy, a restored backup, bytes overwritten and the time set back) changes the
// identity and the next opening checks the whole file.
class IntactStamp
{
public:
    // Longest time the pages go unread: a file that rots on its medium without anyone touching
    // it is found by the next opening after this.
    static constexpr qint64 MaxAgeSeconds = 7 * 24 * 3600;

    explicit IntactStamp(const QString& databasePath);

    // The file beside the database that holds the stamp.
    QString stampPath() const { return m_path + QStringLiteral("-intact"); }

    // True when the stamp names the file as it is now, its full check is younger than
    // MaxAgeSeconds at `now`, and no write-ahead log with content lies beside it (another
    // program is writing it, or one stopped before folding its log in).
    bool vouchesFor(const QDateTime& now) const;
    // When the pages were last read through, as the stamp says (invalid without a stamp).
    QDateTime checkedAt() const;

    // Records the file as it is now, checked in full at `checkedAt`. Quiet when it cannot be
    // written: the next opening checks again.
    void write(const QDateTime& checkedAt) const;
    // Drops the stamp: the next opening checks the whole file.
    void forget() const;

    // Called where a statement on `db` failed with SQLite's result `rc`: a damaged page drops the
    // stamp of its file, and the program that met it leaves the stamp off when it closes.
    static void noteResult(sqlite3* db, int rc);
    // True when a statement of this process met a damaged page of the file at `databasePath`.
    static bool damageSeen(const QString& databasePath);

    // The identity line of the file as it is now; empty when it is not a plain file, and empty
    // too when its times are too coarse to show a change made within the same second (a file
    // system with one-second times, changed a moment ago): such an identity vouches for nothing.
    QByteArray identity() const;

private:
    bool walHasContent() const;
    // The stamp's two lines: the identity and the time of the full check (seconds since 1970).
    bool read(QByteArray& identity, qint64& checkedAt) const;

    QString m_path;
};

// Follows one connection's file from its check to its close, so that the stamp written at close
// vouches only for what was checked and for this connection's own writes. The file's identity is
// taken after the check and again after each checkpoint this connection runs (it takes over the
// connection's automatic checkpoints for that); any other change of the file in between, by
// another program or another connection, means the file is no longer what was checked.
class IntactWatch
{
public:
    explicit IntactWatch(const QString& databasePath);
    ~IntactWatch();
    IntactWatch(const IntactWatch&) = delete;
    IntactWatch& operator=(const IntactWatch&) = delete;

    // Takes the file as it is now as checked and watches the checkpoints of `db` (may be null
    // for a connection that never writes).
    void start(sqlite3* db);
    // True when nothing but this connection changed the file since start().
    bool onlyOwnWrites() const;
    // Gives the connection its ordinary automatic checkpoints back; call before closing it.
    void stop();

private:
    static int afterCommit(void* self, sqlite3* db, const char* dbName, int walPages);

    IntactStamp m_file;
    sqlite3* m_db = nullptr;
    QByteArray m_known;
    bool m_foreign = false;
};
