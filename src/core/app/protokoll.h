#pragma once

#include <QString>

// The event log: one line per noteworthy event, appended to a text file in Protokoll/ of the
// data folder. The file is opened and closed for every line, so nothing is lost on a crash and
// a technician can read it while the program runs.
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
};
