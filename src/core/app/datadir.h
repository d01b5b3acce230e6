#pragma once

#include <QString>
#include <QStringList>

// The one folder that holds settings.ini, the measurement database, Translator.sqlite,
// Protokoll/, Logos/ and the report folders. Resolved once at start-up.
class DataDir
{
public:
    // Order: --data-dir DIR (or --data-dir=DIR) in args, then $FLOKA_HOME, then the executable's
    // folder when it holds settings.ini (portable install), else $XDG_DATA_HOME/floka.
    static QString resolve(const QStringList& args, const QString& executableDir);

    // Creates the folder if needed; throws IoError naming the folder when it cannot.
    static void ensureExists(const QString& dir);

    static QString path();               // the folder in use, without trailing slash
    static void setPath(const QString& dir);
    static QString file(const QString& name); // path() + "/" + name

    // A secret of the data folder (a password, an access code) in a file of its own that only its
    // owner may read: the permissions are set before a byte is written. False with the reason in
    // error when it could not be written.
    static bool writeSecret(const QString& path, const QByteArray& content, QString* error = nullptr);
    // What such a file holds, without a line end an editor may have added; null when it is not
    // there or cannot be read.
    static QString readSecret(const QString& path);

    // Where the files shipped with the program (Translator.sqlite, Logos/) lie: beside the
    // executable in a build or portable install, else ../share/floka in an installed package.
    static QString shippedDir(const QString& executableDir);
};
