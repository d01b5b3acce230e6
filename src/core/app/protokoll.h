#pragma once

#include <QFile>
#include <QString>
#include <sys/types.h>

// The event log: one line per noteworthy event, appended to a text file in Protokoll/ of the
// data folder. The file stays open between lines, and every line is handed to the system as
// one write when it is logged, so nothing is lost on a crash and a technician can read it
// while the program runs. A file that was removed or replaced meanwhile is opened anew.
class TProtokoll
{
public:
    QString Dateiname;              // used when JedenTagNeueDatei is false; empty means Protokoll.txt
    bool JedenTagNeueDatei = false; // true: P<yyyyMMdd>.txt, recomputed at every write

    // Appends "dd.MM.yyyy hh:mm:ss <user>: <text>" CR LF. path empty: the data folder.
    // Throws IoError naming the folder or file when it cannot be written.
    void Schreiben(const QString& text, const QString& path = QString());

    // The file name the next line goes to (without folder).
    QString currentFileName();

private:
    bool stillOpen(const QString& file) const;

    QFile m_file;
    dev_t m_dev = 0;
    ino_t m_ino = 0;
};
