/*
 * Runs a throwaway PostgreSQL server for tests inside a temporary folder. start finds the server
 * programs, builds the cluster on its first call (folder, password file, optional certificates,
 * initdb, extra settings) and then launches it with pg_ctl. stop and the destructor shut it down.
 * Every child program goes through run, which strips PG variables, forces the C locale, switches
 * to the server user when running as root, and leaves failure text in m_error. psql, value and
 * createRoleAndDatabase then connect as the admin role using adminEnvironment.
 */
#include "privatepg.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QVersionNumber>
#include <arpa/inet.h>
#include <grp.h>
#include <netinet/in.h>
#include <pwd.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// A TCP port nobody listens on now; the server takes it a moment later.
int freePort()
{
    // The address has port 0, so bind lets the kernel choose a free port, and getsockname reads
    // back which one it chose. The function returns 0 if any step fails.
    const int s = ::socket(AF_INET, SOCK_STREAM, 0);
    if (s < 0) return 0;
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof a;
    int port = 0;
    if (::bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 &&
        ::getsockname(s, reinterpret_cast<sockaddr*>(&a), &len) == 0)
        port = ntohs(a.sin_port);
    ::close(s);
    return port;
}

QProcessEnvironment cleanEnvironment()
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const QString& k : env.keys())
        if (k.startsWith(QLatin1String("PG"))) env.remove(k);
    // The C locale keeps tool messages and output the same whatever the caller's locale is.
    env.insert(QStringLiteral("LC_ALL"), QStringLiteral("C"));
    return env;
}

} // namespace

PrivatePg::~PrivatePg()
{
    // The server gets a fast shutdown and the result is ignored.
    if (m_running) stop(false);
}

// The search order is FLOKA_PG_BINDIR, then the folder of initdb found on PATH, then the newest
// folder under /usr/lib/postgresql. A candidate counts only if all four programs are executable
// there. An empty result means none was found.
QString PrivatePg::binDir()
{
    const QString own = qEnvironmentVariable("FLOKA_PG_BINDIR");
    auto complete = [](const QString& d) {
        return !d.isEmpty() && QFileInfo(d + QStringLiteral("/initdb")).isExecutable() &&
               QFileInfo(d + QStringLiteral("/pg_ctl")).isExecutable() &&
               QFileInfo(d + QStringLiteral("/postgres")).isExecutable() &&
               QFileInfo(d + QStringLiteral("/psql")).isExecutable();
    };
    if (complete(own)) return own;
    const QString inPath = QStandardPaths::findExecutable(QStringLiteral("initdb"));
    if (!inPath.isEmpty() && complete(QFileInfo(inPath).absolutePath()))
        return QFileInfo(inPath).absolutePath();
    // Debian keeps the server programs per major version, outside PATH.
    QString best;
    QVersionNumber bestVersion;
    const QDir lib(QStringLiteral("/usr/lib/postgresql"));
    for (const QString& v : lib.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        const QString d = lib.filePath(v) + QStringLiteral("/bin");
        // The comparison is numeric, so with folders "9.6" and "10" both complete, 10 wins, unlike
        // a string comparison.
        const QVersionNumber n = QVersionNumber::fromString(v);
        if (complete(d) && (best.isEmpty() || n > bestVersion)) {
            best = d;
            bestVersion = n;
        }
    }
    return best;
}

bool PrivatePg::run(const QString& program, const QStringList& args, bool asServerUser, QString* out,
                    const QProcessEnvironment& env)
{
    QProcess p;
    // An empty env argument means the cleaned environment. The working directory is the cluster
    // folder once it exists, otherwise the system temp folder.
    p.setProcessEnvironment(env.isEmpty() ? cleanEnvironment() : env);
    p.setWorkingDirectory(m_dir ? m_dir->path() : QDir::tempPath());
    // m_serverUser is set only when running as root, so otherwise the program runs as the current
    // user.
    if (asServerUser && !m_serverUser.isEmpty()) {
        const QStringList dirs{QStringLiteral("/usr/sbin"), QStringLiteral("/sbin"),
                               QStringLiteral("/usr/bin"), QStringLiteral("/bin")};
        const QString runuser = QStandardPaths::findExecutable(QStringLiteral("runuser"), dirs);
        if (!runuser.isEmpty()) {
            p.start(runuser,
                    QStringList{QStringLiteral("-u"), m_serverUser, QStringLiteral("--"), program} + args);
        } else {
            // Both come with util-linux; setpriv needs no PAM.
            const passwd* pw = ::getpwnam(m_serverUser.toLocal8Bit().constData());
            p.start(QStandardPaths::findExecutable(QStringLiteral("setpriv"), dirs),
                    QStringList{QStringLiteral("--reuid=%1").arg(pw ? pw->pw_uid : 65534),
                                QStringLiteral("--regid=%1").arg(pw ? pw->pw_gid : 65534),
                                QStringLiteral("--clear-groups"), QStringLiteral("--"), program} +
                        args);
        }
    } else {
        p.start(program, args);
    }
    if (!p.waitForStarted(30000)) {
        m_error = program + QStringLiteral(": ") + p.errorString();
        return false;
    }
    // Closing stdin makes a program that reads input see end of file instead of waiting until the
    // timeout.
    p.closeWriteChannel();
    if (!p.waitForFinished(180000)) {
        p.kill();
        p.waitForFinished();
        m_error = program + QStringLiteral(" did not finish");
        return false;
    }
    const QString stdoutText = QString::fromUtf8(p.readAllStandardOutput());
    if (out) *out = stdoutText;
    if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        // For example: "initdb -D … failed (1): " followed by stderr and then stdout.
        m_error = QStringLiteral("%1 %2 failed (%3): %4%5")
                      .arg(QFileInfo(program).fileName(), args.join(QLatin1Char(' ')))
                      .arg(p.exitCode())
                      .arg(QString::fromUtf8(p.readAllStandardError()), stdoutText);
        return false;
    }
    return true;
}

bool PrivatePg::giveToServerUser(const QString& path)
{
    // Without a server user, files already belong to the user who runs the server.
    if (m_serverUser.isEmpty()) return true;
    const passwd* pw = ::getpwnam(m_serverUser.toLocal8Bit().constData());
    if (!pw || ::chown(QFile::encodeName(path).constData(), pw->pw_uid, pw->pw_gid) != 0) {
        m_error = QStringLiteral("cannot give %1 to %2").arg(path, m_serverUser);
        return false;
    }
    return true;
}

bool PrivatePg::makeCertificates()
{
    const QString openssl = QStandardPaths::findExecutable(QStringLiteral("openssl"));
    if (openssl.isEmpty()) {
        m_error = QStringLiteral(
            "openssl is needed to make the test server's certificate (scripts/deps installs it)");
        return false;
    }
    // Two self-signed pairs are made. Only server.crt and server.key go into the server's
    // configuration; stranger.crt is handed out separately by strangerCaFile.
    for (const QString& name : {QStringLiteral("server"), QStringLiteral("stranger")}) {
        const QStringList args{QStringLiteral("req"),
                               QStringLiteral("-x509"),
                               QStringLiteral("-newkey"),
                               QStringLiteral("ec"),
                               QStringLiteral("-pkeyopt"),
                               QStringLiteral("ec_paramgen_curve:prime256v1"),
                               QStringLiteral("-nodes"),
                               QStringLiteral("-keyout"),
                               m_dir->filePath(name + QStringLiteral(".key")),
                               QStringLiteral("-out"),
                               m_dir->filePath(name + QStringLiteral(".crt")),
                               QStringLiteral("-days"),
                               QStringLiteral("3"),
                               QStringLiteral("-subj"),
                               QStringLiteral("/CN=localhost"),
                               QStringLiteral("-addext"),
                               QStringLiteral("subjectAltName=DNS:localhost")};
        if (!run(openssl, args, false)) return false;
    }
    const QString key = m_dir->filePath(QStringLiteral("server.key"));
    // PostgreSQL refuses a private key that group or others can read, so the key is made
    // owner-only and then given to the server user.
    QFile::setPermissions(key, QFile::ReadOwner | QFile::WriteOwner);
    return giveToServerUser(key);
}

bool PrivatePg::initCluster()
{
    // The folder must be reachable by the server's user: as root, outside root's own home.
    const QString base = ::geteuid() == 0 ? QStringLiteral("/tmp") : QDir::tempPath();
    m_dir = std::make_unique<QTemporaryDir>(base + QStringLiteral("/floka-pg-XXXXXX"));
    if (!m_dir->isValid()) {
        m_error = QStringLiteral("no temporary folder: ") + m_dir->errorString();
        return false;
    }
    if (::geteuid() == 0) {
        // The postgres account is used if it exists, otherwise nobody. The folder is handed to
        // that user so the server can write into it.
        m_serverUser = ::getpwnam("postgres") ? QStringLiteral("postgres") : QStringLiteral("nobody");
        if (!giveToServerUser(m_dir->path())) return false;
    }
    const QString pwfile = m_dir->filePath(QStringLiteral("admin.pw"));
    {
        QFile f(pwfile);
        if (!f.open(QIODevice::WriteOnly)) {
            m_error = QStringLiteral("cannot write ") + pwfile;
            return false;
        }
        f.write(AdminPassword.toUtf8() + '\n');
    }
    if (!giveToServerUser(pwfile)) return false;
    if (m_options.tls && !makeCertificates()) return false;

    const QString data = m_dir->filePath(QStringLiteral("data"));
    // initdb runs as the server user because it refuses to run as root. It reads the admin
    // password from the file written above.
    if (!run(binDir() + QStringLiteral("/initdb"),
             {QStringLiteral("-D"), data, QStringLiteral("-U"), AdminUser, QStringLiteral("-A"),
              QStringLiteral("scram-sha-256"), QStringLiteral("--pwfile=") + pwfile,
              QStringLiteral("--no-sync"), QStringLiteral("-E"), QStringLiteral("UTF8"),
              QStringLiteral("--locale=C")},
             true))
        return false;
    // The password file is removed once initdb has read it.
    QFile::remove(pwfile);

    // The port is fixed once here and written into the configuration, so a stop followed by a
    // start keeps the same port.
    m_port = freePort();
    QStringList conf{QStringLiteral("port = %1").arg(m_port),
                     QStringLiteral("unix_socket_directories = '%1'").arg(m_dir->path()),
                     QStringLiteral("listen_addresses = '%1'")
                         .arg(m_options.tls ? QStringLiteral("127.0.0.1") : QString()),
                     QStringLiteral("max_connections = 30"), QStringLiteral("log_min_messages = warning")};
    // Turning off fsync and full-page writes speeds tests up, but a crash may leave the data
    // corrupt.
    if (!m_options.durable)
        conf << QStringLiteral("fsync = off") << QStringLiteral("full_page_writes = off")
             << QStringLiteral("shared_buffers = 16MB");
    if (m_options.tls)
        conf << QStringLiteral("ssl = on")
             << QStringLiteral("ssl_cert_file = '%1'").arg(m_dir->filePath(QStringLiteral("server.crt")))
             << QStringLiteral("ssl_key_file = '%1'").arg(m_dir->filePath(QStringLiteral("server.key")));
    QFile f(data + QStringLiteral("/postgresql.conf"));
    if (!f.open(QIODevice::Append)) {
        m_error = QStringLiteral("cannot write postgresql.conf");
        return false;
    }
    // The settings are appended because a later line in postgresql.conf overrides an earlier one.
    f.write('\n' + conf.join(QLatin1Char('\n')).toUtf8() + '\n');
    return true;
}

bool PrivatePg::start(const Options& options)
{
    if (m_running) return true;
    if (binDir().isEmpty()) {
        m_error =
            QStringLiteral("the PostgreSQL server programs (initdb, pg_ctl, postgres) are not installed");
        return false;
    }
    // Options are taken only when the cluster is first built. A start after stop reuses the
    // existing cluster and ignores the options it is given.
    if (!m_dir) {
        m_options = options;
        if (!initCluster()) return false;
    }
    // With -w, pg_ctl waits up to 120 seconds for the server to accept connections before it
    // reports success.
    if (!run(binDir() + QStringLiteral("/pg_ctl"),
             {QStringLiteral("-D"), m_dir->filePath(QStringLiteral("data")), QStringLiteral("-l"),
              m_dir->filePath(QStringLiteral("server.log")), QStringLiteral("-w"), QStringLiteral("-t"),
              QStringLiteral("120"), QStringLiteral("start")},
             true)) {
        QFile log(m_dir->filePath(QStringLiteral("server.log")));
        if (log.open(QIODevice::ReadOnly))
            m_error += QStringLiteral("\n") + QString::fromUtf8(log.readAll().right(2000));
        return false;
    }
    m_running = true;
    return true;
}

bool PrivatePg::stop(bool immediate)
{
    if (!m_running) return true;
    const bool ok = run(binDir() + QStringLiteral("/pg_ctl"),
                        {QStringLiteral("-D"), m_dir->filePath(QStringLiteral("data")), QStringLiteral("-m"),
                         immediate ? QStringLiteral("immediate") : QStringLiteral("fast"),
                         QStringLiteral("-w"), QStringLiteral("stop")},
                        true);
    // After a failed stop m_running stays true, so the destructor tries again.
    if (ok) m_running = false;
    return ok;
}

QString PrivatePg::caFile() const
{
    // The path is returned whenever the folder exists, even if TLS was off and no certificate was
    // made.
    return m_dir ? m_dir->filePath(QStringLiteral("server.crt")) : QString();
}

QString PrivatePg::strangerCaFile() const
{
    return m_dir ? m_dir->filePath(QStringLiteral("stranger.crt")) : QString();
}

QProcessEnvironment PrivatePg::adminEnvironment() const
{
    QProcessEnvironment env = cleanEnvironment();
    env.insert(QStringLiteral("PGHOST"), socketDir());
    env.insert(QStringLiteral("PGPORT"), QString::number(m_port));
    env.insert(QStringLiteral("PGUSER"), AdminUser);
    env.insert(QStringLiteral("PGPASSWORD"), AdminPassword);
    return env;
}

bool PrivatePg::psql(const QString& sql, QString* out, const QString& database)
{
    // -X skips psqlrc, and -A -t -q give bare unaligned rows. ON_ERROR_STOP makes an SQL error
    // exit non-zero, so run reports it as a failure. psql runs as the current user, not the server
    // user.
    return run(psqlProgram(),
               {QStringLiteral("-X"), QStringLiteral("-A"), QStringLiteral("-t"), QStringLiteral("-q"),
                QStringLiteral("-v"), QStringLiteral("ON_ERROR_STOP=1"), QStringLiteral("-d"), database,
                QStringLiteral("-c"), sql},
               false, out, adminEnvironment());
}

QString PrivatePg::value(const QString& sql, const QString& database)
{
    QString out;
    if (!psql(sql, &out, database)) return QString();
    // Only the first line is kept, trimmed, so "42\n" becomes "42". A failed query also yields an
    // empty string.
    return out.section(QLatin1Char('\n'), 0, 0).trimmed();
}

bool PrivatePg::createRoleAndDatabase(const QString& role, const QString& password, const QString& database)
{
    // The database is created only if the role was created. Names go inside double quotes and the
    // password inside single quotes, inserted unchanged.
    return psql(QStringLiteral("CREATE ROLE \"%1\" LOGIN PASSWORD '%2'").arg(role, password)) &&
           psql(QStringLiteral("CREATE DATABASE \"%1\" OWNER \"%2\"").arg(database, role));
}

bool PrivatePg::writePassfile(const QString& path, const QString& user, const QString& password, int mode)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) return false;
    // The wildcards match any host, port and database. The caller picks the mode, such as 0600,
    // and it is applied after the file has been written and closed.
    f.write(QStringLiteral("*:*:*:%1:%2\n").arg(user, password).toUtf8());
    f.close();
    return ::chmod(QFile::encodeName(path).constData(), mode_t(mode)) == 0;
}
