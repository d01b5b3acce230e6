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

private:
    // The identity line of the file as it is now; empty when it is not a plain file.
    QByteArray identity() const;
    bool walHasContent() const;
    // The stamp's two lines: the identity and the time of the full check (seconds since 1970).
    bool read(QByteArray& identity, qint64& checkedAt) const;

    QString m_path;
};
