#pragma once

#include "core/central/centralerror.h"

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>

class Settings;

// Where the central server is and how this PC connects to it: the [Central] section of
// settings.ini. The password is not part of it: libpq reads it from the password file (the
// `passfile` key, else PGPASSFILE or ~/.pgpass) or from PGPASSWORD.
struct CentralConfig
{
    QString host; // a host name or address, a socket folder (starting with "/"), or empty
    QString port; // empty: libpq's default
    QString database;
    QString user;        // empty: libpq's default (PGUSER, else the login name)
    QString sslmode;     // empty: see effectiveSslmode()
    QString sslrootcert; // empty: libpq's default
    QString site;        // empty: the machine's host name
    QString passfile;    // empty: libpq's default; "~/" stands for the home folder here too
    int connectTimeoutSeconds = 15;    // a server that does not answer is reported after this
    int lockTimeoutSeconds = 30;       // 0: wait as long as the server lets it
    int statementTimeoutSeconds = 600; // 0: no limit

    static CentralConfig load(const Settings& s);
    void save(const Settings& s) const;

    // True when the connection goes through a local socket: no host, or a socket folder.
    bool isLocalSocket() const;
    // The mode the connection uses: the configured one, else verify-full over the network (the
    // server proves its name with a certificate), else empty (a local socket: libpq's default).
    QString effectiveSslmode() const;
    QString effectiveSite() const;
    // "user@host:port/database" for messages and the log; never a password.
    QString target() const;
    // The password file libpq will read: `passfile`, else PGPASSFILE, else ~/.pgpass (which
    // need not exist); a leading "~" is the home folder.
    QString effectivePassfile() const;
    // A path as the user writes it in a shell: "~" and "~/..." are in the home folder.
    static QString expandHome(const QString& path);

    // Refuses what must stop before a connection is tried, with a text for the user: an
    // unknown sslmode, a password file that is missing (when named) or that group or others
    // may read, a port that is not a number. Throws CentralError(Settings).
    void check(const CentralTranslate& tr) const;

    // True when the connection crosses the network without checking the server's certificate
    // against its name (sslmode chosen below verify-full): worth a line in the log.
    bool weakTls() const;
    // What such a connection really checks, for the user: `encrypted` tells whether it ended up
    // with TLS. Empty when there is nothing to say (verify-full, a local socket).
    QString tlsNote(const CentralTranslate& tr, const QString& target, bool encrypted) const;

    // The keywords and values handed to libpq (PQconnectdbParams).
    QList<QPair<QByteArray, QByteArray>> connectionParameters() const;

    static const QStringList SslModes;
};
