#pragma once

#include "core/exchange/asynctask.h"

#include <QString>
#include <functional>

class Settings;

// Where an upload goes and how the cloud service is reached, as the upload settings window edits
// them. The password never lies in settings.ini: it is kept in a file of the data folder that
// only its owner may read, and it is never shown again once saved.
struct CloudSettings
{
    enum class Destination { NotChosen = 0, Cloud = 1, OwnDatabase = 2 };

    Destination destination = Destination::NotChosen;
    QString endpoint;      // the service address; empty: not set up
    QString portal;        // the page opened after an upload; empty: the service's host
    bool allowInsecure = false;

    static CloudSettings load(const Settings& s);
    // Writes destination and addresses; the password is stored apart (storePassword).
    void save(const Settings& s) const;

    // The password file of the data folder.
    static QString passwordFile();
    static bool hasStoredPassword();
    // Writes the password readable by its owner only; an empty one removes the file, so the
    // service's own password is used again. Throws IoError when it cannot be written.
    static void storePassword(const QString& password, const std::function<QString(const QString&)>& tr);
    // The stored password; null when there is none.
    static QString storedPassword();
    // The password the weighings go with: the stored one, else a pw line of settings.ini,
    // else the service's own.
    static QString password(const Settings& s);
};

// What a probe of the cloud service found out, in the user's language.
struct CloudCheck
{
    bool ok = false;
    bool sent = false; // false: refused before anything went out (no address, plain http)
    QString text;

    // Posts an empty list of weighings, which the service answers without storing anything:
    // reachable, the TLS certificate good, the answer readable, the password taken.
    static Task<CloudCheck> probe(QString endpoint, QString password, bool allowInsecure,
                                  std::function<QString(const QString&)> tr, int timeoutMs = 15000);
};
