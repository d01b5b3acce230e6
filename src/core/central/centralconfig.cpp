#include "core/central/centralconfig.h"

#include "core/app/settings.h"

#include <QDir>
#include <QFileInfo>
#include <QSysInfo>
#include <sys/stat.h>

const QStringList CentralConfig::SslModes{QStringLiteral("disable"),   QStringLiteral("allow"),
                                          QStringLiteral("prefer"),    QStringLiteral("require"),
                                          QStringLiteral("verify-ca"), QStringLiteral("verify-full")};

CentralConfig CentralConfig::load(const Settings& s)
{
    CentralConfig c;
    c.host = s.value(Keys::CentralHost).trimmed();
    c.port = s.value(Keys::CentralPort).trimmed();
    c.database = s.value(Keys::CentralDatabase).trimmed();
    c.user = s.value(Keys::CentralUser).trimmed();
    c.sslmode = s.value(Keys::CentralSslmode).trimmed();
    c.sslrootcert = s.value(Keys::CentralSslrootcert).trimmed();
    c.site = s.value(Keys::CentralSite).trimmed();
    c.passfile = s.value(Keys::CentralPassfile).trimmed();
    // A value that is no number of seconds keeps the default rather than switching the limit off.
    const auto seconds = [&s](const SettingKey& key, int fallback) {
        bool ok = false;
        const int v = s.value(key).trimmed().toInt(&ok);
        return ok && v >= 0 && v <= 24 * 3600 ? v : fallback;
    };
    c.lockTimeoutSeconds = seconds(Keys::CentralLockTimeout, c.lockTimeoutSeconds);
    c.statementTimeoutSeconds = seconds(Keys::CentralStatementTimeout, c.statementTimeoutSeconds);
    return c;
}

void CentralConfig::save(const Settings& s) const
{
    s.setValue(Keys::CentralHost, host);
    s.setValue(Keys::CentralPort, port);
    s.setValue(Keys::CentralDatabase, database);
    s.setValue(Keys::CentralUser, user);
    s.setValue(Keys::CentralSslmode, sslmode);
    s.setValue(Keys::CentralSslrootcert, sslrootcert);
    s.setValue(Keys::CentralSite, site);
    s.setValue(Keys::CentralPassfile, passfile);
}

bool CentralConfig::isLocalSocket() const
{
    return host.isEmpty() || host.startsWith(QLatin1Char('/')) || host.startsWith(QLatin1Char('@'));
}

QString CentralConfig::effectiveSslmode() const
{
    if (!sslmode.isEmpty()) return sslmode;
    return isLocalSocket() ? QString() : QStringLiteral("verify-full");
}

bool CentralConfig::weakTls() const
{
    return !isLocalSocket() && effectiveSslmode() != QLatin1String("verify-full");
}

QString CentralConfig::tlsNote(const CentralTranslate& tr, const QString& target, bool encrypted) const
{
    if (!weakTls()) return QString();
    const QString mode = effectiveSslmode();
    if (!encrypted)
        return tr(QStringLiteral(
                      "Die Verbindung zum Server %1 ist nicht verschlüsselt (sslmode=%2): die Daten "
                      "gehen lesbar über das Netz."))
            .arg(target, mode);
    if (mode == QLatin1String("verify-ca"))
        return tr(QStringLiteral(
                      "Die Verbindung zum Server %1 ist verschlüsselt und prüft, dass sein Zertifikat "
                      "von der Zertifizierungsstelle unterschrieben ist, aber nicht, dass es auf "
                      "seinen Namen lautet (sslmode=%2)."))
            .arg(target, mode);
    return tr(QStringLiteral(
                  "Die Verbindung zum Server %1 ist verschlüsselt, aber sein Zertifikat wird nicht "
                  "geprüft (sslmode=%2)."))
        .arg(target, mode);
}

QString CentralConfig::effectiveSite() const
{
    if (!site.isEmpty()) return site;
    const QString h = QSysInfo::machineHostName();
    return h.isEmpty() ? QStringLiteral("localhost") : h;
}

QString CentralConfig::target() const
{
    // Without a host, libpq's default socket folder: nothing to name before the connection
    // says which (PgConnection::target names it then).
    QString t;
    if (!user.isEmpty()) t += user + QLatin1Char('@');
    t += host;
    if (!port.isEmpty()) t += QLatin1Char(':') + port;
    return t + QLatin1Char('/') + database;
}

QString CentralConfig::expandHome(const QString& path)
{
    if (path == QLatin1String("~")) return QDir::homePath();
    if (path.startsWith(QLatin1String("~/"))) return QDir::home().filePath(path.mid(2));
    return path;
}

QString CentralConfig::effectivePassfile() const
{
    if (!passfile.isEmpty()) return expandHome(passfile);
    const QString env = qEnvironmentVariable("PGPASSFILE");
    if (!env.isEmpty()) return env;
    return QDir::home().filePath(QStringLiteral(".pgpass"));
}

void CentralConfig::check(const CentralTranslate& tr) const
{
    using K = CentralError::Kind;
    if (!sslmode.isEmpty() && !SslModes.contains(sslmode))
        throw CentralError(K::Settings, tr(QStringLiteral("Unbekannter SSL-Modus \"%1\"; erlaubt sind: %2."))
                                            .arg(sslmode, SslModes.join(QStringLiteral(", "))));
    if (!port.isEmpty()) {
        bool ok = false;
        const int p = port.toInt(&ok);
        if (!ok || p <= 0 || p > 65535)
            throw CentralError(K::Settings,
                               tr(QStringLiteral("Der Port \"%1\" ist keine gültige Portnummer.")).arg(port));
    }
    if (database.isEmpty())
        throw CentralError(K::Settings, tr(QStringLiteral("Der Name der zentralen Datenbank fehlt.")));

    // libpq itself only warns about a password file that others can read and then goes on
    // without it; here such a file stops the push before anything is sent, and says why.
    // With PGPASSWORD libpq reads no file of its own accord.
    if (passfile.isEmpty() && !qEnvironmentVariableIsEmpty("PGPASSWORD")) return;
    const QString file = effectivePassfile();
    const QByteArray native = QFile::encodeName(file);
    struct stat st
    {
    };
    if (::stat(native.constData(), &st) != 0) {
        if (!passfile.isEmpty())
            throw CentralError(K::Settings, tr(QStringLiteral("Die Passwortdatei %1 gibt es nicht."))
                                                .arg(QDir::toNativeSeparators(file)));
        return; // no default file: the password may come from PGPASSWORD, or none is needed
    }
    if (!S_ISREG(st.st_mode))
        throw CentralError(K::Settings,
                           tr(QStringLiteral("Die Passwortdatei %1 ist keine gewöhnliche Datei."))
                               .arg(QDir::toNativeSeparators(file)));
    if ((st.st_mode & (S_IRWXG | S_IRWXO)) != 0)
        throw CentralError(
            K::Settings,
            tr(QStringLiteral("Die Passwortdatei %1 darf nur für ihren Besitzer lesbar sein (Rechte 600 oder "
                              "strenger, z. B. \"chmod 600 %1\"); sie wird nicht verwendet."))
                .arg(QDir::toNativeSeparators(file)));
}

QList<QPair<QByteArray, QByteArray>> CentralConfig::connectionParameters() const
{
    QList<QPair<QByteArray, QByteArray>> p;
    auto add = [&p](const char* key, const QString& value) {
        if (!value.isEmpty()) p.append({QByteArray(key), value.toUtf8()});
    };
    add("host", host);
    add("port", port);
    add("dbname", database);
    add("user", user);
    add("sslmode", effectiveSslmode());
    // libpq takes these paths literally; the window's placeholder shows the "~/" form.
    add("sslrootcert", expandHome(sslrootcert));
    add("passfile", passfile.isEmpty() ? QString() : expandHome(passfile));
    add("application_name", QStringLiteral("floka"));
    // A server that does not answer is reported within seconds, and a connection that dies
    // during a push (a cable pulled, a router restarted) fails instead of hanging for hours.
    add("connect_timeout", QString::number(qMax(1, connectTimeoutSeconds)));
    add("keepalives", QStringLiteral("1"));
    add("keepalives_idle", QStringLiteral("30"));
    add("keepalives_interval", QStringLiteral("10"));
    add("keepalives_count", QStringLiteral("3"));
    add("tcp_user_timeout", QStringLiteral("60000"));
    add("client_encoding", QStringLiteral("UTF8"));
    // A table another connection keeps locked (a backup, an administrator's transaction) stops
    // the push after a while with a message, instead of holding it, and the next ones, forever.
    QStringList options;
    if (lockTimeoutSeconds > 0) options << QStringLiteral("-c lock_timeout=%1s").arg(lockTimeoutSeconds);
    if (statementTimeoutSeconds > 0)
        options << QStringLiteral("-c statement_timeout=%1s").arg(statementTimeoutSeconds);
    add("options", options.join(QLatin1Char(' ')));
    return p;
}
