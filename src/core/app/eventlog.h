#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>

// The event log: one line per noteworthy event, appended to a text file in Protokoll/ of the
// data folder. The file stays open between lines, and every line is handed to the system as
// one write when it is logged, so nothing is lost on a crash and a technician can read it
// while the program runs. A file that was removed meanwhile is created anew. Within an
// Operation (a report of thousands of lines) the lines are collected and handed over when the
// operation ends, also when it ends by an exception.
class EventLog
{
public:
    QString fixedFileName;              // used when newFileEachDay is false; empty means Protokoll.txt
    bool newFileEachDay = false; // true: P<yyyyMMdd>.txt, recomputed at every write

    // Appends "dd.MM.yyyy hh:mm:ss <user>: <text>" CR LF. path empty: the data folder.
    // Throws IoError naming the folder or file when it cannot be written.
    void write(const QString& text, const QString& path = QString());
    // The same for a line that an unwritable log must not interrupt (an upload, a tone, a
    // record beside a box that tells the user anyway): it is dropped when it cannot be written.
    void writeIfPossible(const QString& text);

    // The file name the next line goes to (without folder).
    QString currentFileName();

    // Collects the lines of one operation; they reach the file when the last Operation on this
    // log ends (or when a line would go to another file).
    class Operation
    {
    public:
        explicit Operation(EventLog& log) : m_log(log) { ++m_log.m_operations; }
        ~Operation();
        Operation(const Operation&) = delete;
        Operation& operator=(const Operation&) = delete;

    private:
        EventLog& m_log;
    };
    // Hands the collected lines to the system. Throws IoError.
    void flush();

private:
    bool stillOpen(const QString& file) const;

    QFile m_file;
    QByteArray m_pending;
    int m_operations = 0;
    qint64 m_lastSecond = -1;
    QString m_lastStamp;
};
