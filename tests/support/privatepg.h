#pragma once

#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <memory>

// A PostgreSQL server of the tests' own: a new cluster in a temporary folder, on a private Unix
// socket folder and a free port (and, with TLS, on 127.0.0.1 with a certificate made for it),
// stopped and removed at the end. Never the machine's own cluster. Run as root, the server runs
// as the unprivileged system user "postgres" (or "nobody"), as the server refuses root.
class PrivatePg
{
public:
    struct Options
    {
        bool tls = false;     // listen on 127.0.0.1 too, with a certificate for "localhost"
        bool durable = false; // fsync on (benchmarks); tests run faster without
    };

    PrivatePg() = default;
    ~PrivatePg();
    PrivatePg(const PrivatePg&) = delete;
    PrivatePg& operator=(const PrivatePg&) = delete;

    // The folder of initdb, pg_ctl and postgres; empty when the server is not installed.
    static QString binDir();

    // Makes the cluster on the first call, then starts the server. False with errorString().
    bool start(const Options& options);
    bool start() { return start(m_options); }
    // Stops the server; `immediate` pulls the plug (no shutdown, the open transactions die).
    bool stop(bool immediate = false);
    bool isRunning() const { return m_running; }
    QString errorString() const { return m_error; }

    QString socketDir() const { return m_dir ? m_dir->path() : QString(); }
    int port() const { return m_port; }
    QString caFile() const;         // the server's certificate (TLS only)
    QString strangerCaFile() const; // a certificate that has nothing to do with the server

    static inline const QString AdminUser = QStringLiteral("floka_admin");
    static inline const QString AdminPassword = QStringLiteral("admin-secret");

    // psql as the administrator; out: the rows unaligned, one per line. False with errorString().
    bool psql(const QString& sql, QString* out = nullptr,
              const QString& database = QStringLiteral("postgres"));
    // The first value psql prints for the statement (empty on failure).
    QString value(const QString& sql, const QString& database);
    // A login role with a password and a database it owns.
    bool createRoleAndDatabase(const QString& role, const QString& password, const QString& database);
    QString psqlProgram() const { return binDir() + QStringLiteral("/psql"); }
    // PGHOST, PGPORT, PGUSER and PGPASSWORD of the administrator, for psql run by others.
    QProcessEnvironment adminEnvironment() const;

    // A password file in the .pgpass form for one user, with the given mode.
    static bool writePassfile(const QString& path, const QString& user, const QString& password,
                              int mode = 0600);

private:
    bool run(const QString& program, const QStringList& args, bool asServerUser, QString* out = nullptr,
             const QProcessEnvironment& env = QProcessEnvironment());
    bool initCluster();
    bool makeCertificates();
    bool giveToServerUser(const QString& path);

    std::unique_ptr<QTemporaryDir> m_dir;
    Options m_options;
    QString m_error;
    QString m_serverUser; // as root: the user the server runs as
    int m_port = 0;
    bool m_running = false;
};
