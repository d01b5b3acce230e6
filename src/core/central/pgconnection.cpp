/*
 * Wraps libpq for the central server and turns every failure into a CentralError with a sentence
 * for the user and libpq's own text as detail. A connection is made in steps: startConnecting,
 * then connectStep each time the socket is ready, then finishConnecting, which throws on failure.
 * The constructor drives these steps with a blocking poll loop, and open() drives them by awaiting
 * socket readiness in the event loop. Failed connections are classified from libpq's English
 * message text; failed statements are classified in fail() from the SQLSTATE, and a lock time-out
 * names the table that was held. COPY runs as copyIn, then putCopy, then endCopy or abortCopy, and
 * drain reads leftover results so that the connection accepts the next command.
 */
#include "core/central/pgconnection.h"

#include "core/central/centralconfig.h"

#include <QElapsedTimer>
#include <clocale>
#include <libpq-fe.h>
#include <poll.h>
#include <string>
#include <vector>

namespace {

// Removes leading and trailing whitespace, such as the line feed that ends libpq's messages.
QString pqText(const char* s)
{
    return QString::fromUtf8(s).trimmed();
}

// libpq words its own messages in the user's language; the kind of a failed connection is told
// from the English words, so they are asked for while connecting.
class EnglishMessages
{
public:
    EnglishMessages()
    {
        // Passing nullptr only queries the current message locale and changes nothing, so it can
        // be restored when the object goes out of scope.
        const char* now = std::setlocale(LC_MESSAGES, nullptr);
        if (now) m_saved = now;
        // The "C" locale makes libpq produce its untranslated English texts, which connectError
        // matches word by word.
        std::setlocale(LC_MESSAGES, "C");
    }
    ~EnglishMessages()
    {
        // If the query returned nothing, nothing is restored.
        if (!m_saved.empty()) std::setlocale(LC_MESSAGES, m_saved.c_str());
    }

private:
    std::string m_saved;
};

// Reads what the server still sends about the current command, ending a COPY that is still
// open, so that the connection takes the next command (a ROLLBACK).
void drain(PGconn* c)
{
    // The guard caps the loop at 1000 results, so a server that keeps sending cannot hold it
    // forever.
    for (int guard = 0; guard < 1000; ++guard) {
        // A null result means the current command has delivered everything, and the connection is
        // idle again.
        pg_result* r = PQgetResult(c);
        if (!r) return;
        const ExecStatusType st = PQresultStatus(r);
        PQclear(r);
        // An open COPY FROM STDIN is ended with an error message, so the server discards its rows.
        // A COPY out cannot be finished by reading results alone, so the loop stops there.
        if (st == PGRES_COPY_IN)
            PQputCopyEnd(c, "abandoned");
        else if (st == PGRES_COPY_OUT || st == PGRES_COPY_BOTH)
            return;
        // On a broken connection no further results will come.
        if (PQstatus(c) == CONNECTION_BAD) return;
    }
}

} // namespace

PgResult::~PgResult()
{
    if (m_r) PQclear(m_r);
}

// The guard against self-move keeps an object from freeing the result it is about to keep.
PgResult& PgResult::operator=(PgResult&& o) noexcept
{
    if (this != &o) {
        if (m_r) PQclear(m_r);
        m_r = o.m_r;
        o.m_r = nullptr;
    }
    return *this;
}

int PgResult::rows() const
{
    // Without a result there are no rows, so loops over rows() do nothing.
    return m_r ? PQntuples(m_r) : 0;
}

bool PgResult::isNull(int row, int col) const
{
    // A missing result counts as NULL, so the readers below return their empty values instead of
    // touching a null pointer.
    return !m_r || PQgetisnull(m_r, row, col);
}

QString PgResult::text(int row, int col) const
{
    return isNull(row, col) ? QString() : QString::fromUtf8(PQgetvalue(m_r, row, col));
}

qint64 PgResult::integer(int row, int col) const
{
    // Both NULL and non-numeric text yield 0; callers that must tell NULL from 0 ask isNull first.
    return isNull(row, col) ? 0 : QByteArray(PQgetvalue(m_r, row, col)).toLongLong();
}

double PgResult::real(int row, int col) const
{
    return isNull(row, col) ? 0 : QByteArray(PQgetvalue(m_r, row, col)).toDouble();
}

qint64 PgResult::affected() const
{
    // PQcmdTuples gives an empty string for commands that carry no count, which toLongLong reads
    // as 0.
    return m_r ? QByteArray(PQcmdTuples(m_r)).toLongLong() : 0;
}

// Builds the object without a connection. A missing translator becomes the identity, so tr()
// returns the German text, and the settings are checked before any network step begins.
PgConnection::PgConnection(const CentralConfig& config, CentralTranslate tr, Unconnected)
    : m_tr(std::move(tr)), m_target(config.target()), m_lockTimeoutSeconds(config.lockTimeoutSeconds),
      m_statementTimeoutSeconds(config.statementTimeoutSeconds)
{
    if (!m_tr) m_tr = [](const QString& s) { return s; };
    config.check(m_tr);
}

PgConnection::PgConnection(const CentralConfig& config, CentralTranslate tr)
    : PgConnection(config, std::move(tr), Unconnected{})
{
    startConnecting(config);
    QElapsedTimer clock;
    clock.start();
    bool timedOut = false;
    while (!connectingEnded()) {
        // PQconnectPoll reported whether it waits to read or to write. The socket is polled for
        // that direction in 50 ms slices.
        pollfd p{PQsocket(m_conn), short(m_polling == PGRES_POLLING_READING ? POLLIN : POLLOUT), 0};
        // Without a socket yet (fd < 0), the slice counts as ready, so that connectStep runs at
        // once.
        const int ready = p.fd < 0 ? 1 : ::poll(&p, 1, 50);
        // The clock is checked only after an empty slice. With connectTimeoutSeconds = 10, the
        // loop gives up once more than 10000 ms have passed.
        if (ready == 0) {
            if (clock.elapsed() > qint64(config.connectTimeoutSeconds) * 1000) {
                timedOut = true;
                break;
            }
            continue;
        }
        connectStep();
    }
    // Throws a CentralError when the connection failed or timed out; otherwise the object is
    // connected.
    finishConnecting(config, timedOut);
}

Task<std::unique_ptr<PgConnection>> PgConnection::open(CentralConfig config, CentralTranslate tr)
{
    // The constructor is private, so std::make_unique cannot reach it and the object is created
    // with new.
    std::unique_ptr<PgConnection> c(new PgConnection(config, std::move(tr), Unconnected{}));
    c->startConnecting(config);
    QElapsedTimer clock;
    clock.start();
    bool timedOut = false;
    while (!c->connectingEnded()) {
        const int fd = PQsocket(c->m_conn);
        const bool reading = c->m_polling == PGRES_POLLING_READING;
        // A far server takes its time: the event loop runs until the socket is ready.
        bool ready = true;
        // A false answer from socketReady is treated like an empty poll slice: only the time-out
        // is checked, and then the loop waits again.
        if (fd >= 0)
            ready = co_await socketReady(fd, reading ? QSocketNotifier::Read : QSocketNotifier::Write, 50);
        if (!ready) {
            if (clock.elapsed() > qint64(config.connectTimeoutSeconds) * 1000) {
                timedOut = true;
                break;
            }
            continue;
        }
        c->connectStep();
    }
    c->finishConnecting(config, timedOut);
    co_return c;
}

PgConnection::~PgConnection()
{
    if (m_conn) PQfinish(m_conn);
}

void PgConnection::startConnecting(const CentralConfig& config)
{
    // The key and value arrays point into params, which lives until the end of the function. Both
    // arrays end with nullptr, as PQconnectStartParams requires.
    const auto params = config.connectionParameters();
    std::vector<const char*> keys, values;
    for (const auto& [k, v] : params) {
        keys.push_back(k.constData());
        values.push_back(v.constData());
    }
    keys.push_back(nullptr);
    values.push_back(nullptr);

    EnglishMessages english;
    // Made step by step, so that a far server that takes its time holds nothing else up.
    m_conn = PQconnectStartParams(keys.data(), values.data(), 0);
    // PQconnectStartParams returns null only when it cannot allocate the connection object.
    if (!m_conn)
        throw CentralError(CentralError::Kind::Unreachable,
                           tr(QStringLiteral("Für die Verbindung fehlt der Speicher.")));
    // Following libpq's rules, the first poll waits for the socket to become writable. A
    // connection that is already bad ends the loop at once, and finishConnecting reports it.
    m_polling = PQstatus(m_conn) == CONNECTION_BAD ? PGRES_POLLING_FAILED : PGRES_POLLING_WRITING;
}

bool PgConnection::connectingEnded() const
{
    return m_polling == PGRES_POLLING_OK || m_polling == PGRES_POLLING_FAILED;
}

void PgConnection::connectStep()
{
    EnglishMessages english;
    // Each poll can produce the error text, so each poll runs under English messages.
    m_polling = PQconnectPoll(m_conn);
}

void PgConnection::finishConnecting(const CentralConfig& config, bool timedOut)
{
    EnglishMessages english;
    // The socket folder or host libpq chose when the settings left it open.
    if (config.host.isEmpty() && PQhost(m_conn) && *PQhost(m_conn)) {
        CentralConfig actual = config;
        actual.host = QString::fromLocal8Bit(PQhost(m_conn));
        if (actual.port.isEmpty() && PQport(m_conn)) actual.port = QString::fromLatin1(PQport(m_conn));
        if (actual.user.isEmpty() && PQuser(m_conn)) actual.user = QString::fromLocal8Bit(PQuser(m_conn));
        m_target = actual.target();
    }
    // A connection counts as made only if it did not time out and libpq reports CONNECTION_OK.
    if (!timedOut && PQstatus(m_conn) == CONNECTION_OK) {
        // The server's notices ("already exists, skipping") are no news for the user; errors
        // come with the failing command.
        PQsetNoticeProcessor(
            m_conn, [](void*, const char*) {}, nullptr);
        return;
    }

    // The message and the password flag are read before PQfinish frees the connection they come
    // from.
    const QString detail = timedOut ? QStringLiteral("timeout expired") : pqText(PQerrorMessage(m_conn));
    const bool needsPassword = PQconnectionNeedsPassword(m_conn);
    PQfinish(m_conn);
    // m_conn is cleared so that the destructor does not free the connection twice and isBroken()
    // reports true.
    m_conn = nullptr;
    throw connectError(config, detail, timedOut, needsPassword);
}

CentralError PgConnection::connectError(const CentralConfig& config, const QString& detail, bool timedOut,
                                        bool needsPassword) const
{
    using K = CentralError::Kind;
    const auto error = [&](K kind, const QString& sentence) {
        return CentralError(kind, sentence, detail, detailsLabel());
    };
    // The text is lowercased once, so every test below ignores case. The tests go from specific to
    // general, so their order matters. For example, "no pg_hba.conf entry … no encryption" must
    // come before plain "no pg_hba.conf entry", and "does not support ssl" before the general
    // "ssl" test.
    const QString lower = detail.toLower();
    const auto says = [&lower](const char* words) { return lower.contains(QLatin1String(words)); };
    if (timedOut)
        return error(K::Unreachable,
                     tr(QStringLiteral("Der Server %1 hat nicht innerhalb von %2 Sekunden geantwortet."))
                         .arg(m_target)
                         .arg(config.connectTimeoutSeconds));
    if (needsPassword)
        return error(
            K::Authentication,
            tr(QStringLiteral(
                   "Der Server %1 verlangt ein Passwort, aber es wurde keines gefunden. Es wird aus der "
                   "Passwortdatei %2 gelesen (eine Zeile Rechner:Port:Datenbank:Benutzer:Passwort) oder "
                   "aus PGPASSWORD, nie aus settings.ini."))
                .arg(m_target, config.effectivePassfile()));
    // The server's rules admit this login only encrypted (PostgreSQL 12 on says "no encryption",
    // older ones "SSL off"), and the connection was made without.
    if (says("no pg_hba.conf entry") && (says("no encryption") || says("ssl off")))
        return error(K::TlsRequired,
                     tr(QStringLiteral("Der Server %1 nimmt diese Anmeldung nur über eine verschlüsselte "
                                       "Verbindung (TLS) an, die Einstellungen schalten sie aber ab "
                                       "(sslmode=%2). Bitte sslmode auf verify-full stellen."))
                         .arg(m_target, config.effectiveSslmode()));
    // No rule of the server admits this user from this computer to this database: no password
    // would help.
    if (says("no pg_hba.conf entry"))
        return error(K::Authentication,
                     tr(QStringLiteral("Der Server %1 lässt diesen Benutzer von diesem Rechner aus nicht zu "
                                       "(kein passender Eintrag in pg_hba.conf)."))
                         .arg(m_target));
    // Any message that mentions a password counts as a refused login.
    if (says("authentication failed") || says("password"))
        return error(K::Authentication,
                     tr(QStringLiteral("Der Server %1 hat die Anmeldung abgelehnt (Benutzer oder Passwort)."))
                         .arg(m_target));
    if (says("does not support ssl"))
        return error(
            K::NoTls,
            tr(QStringLiteral(
                   "Der Server %1 bietet keine verschlüsselte Verbindung (TLS) an, die Einstellungen "
                   "verlangen aber eine (sslmode=%2); es wurde nichts gesendet."))
                .arg(m_target, config.effectiveSslmode()));
    if (says("ssl") || says("certificate") || says("tls"))
        return error(
            K::Certificate,
            tr(QStringLiteral("Die gesicherte Verbindung zum Server %1 kam nicht zustande: sein "
                              "Zertifikat konnte nicht geprüft werden oder passt nicht zu seinem Namen."))
                .arg(m_target));
    // "database … does not exist" is tested before the plain "does not exist", which also covers
    // an unknown user.
    if (says("database") && says("does not exist"))
        return error(K::Settings, tr(QStringLiteral("Auf dem Server %1 gibt es die Datenbank %2 nicht."))
                                      .arg(m_target, config.database));
    if (says("does not exist"))
        return error(
            K::Settings,
            tr(QStringLiteral("Der Server %1 kennt die Datenbank oder den Benutzer nicht.")).arg(m_target));
    if (says("could not translate host name"))
        return error(K::Unreachable,
                     tr(QStringLiteral("Den Rechnernamen %1 findet das Netz nicht. Bitte den Namen prüfen."))
                         .arg(config.host));
    if (says("connection refused") || says("no such file or directory"))
        return error(
            K::Unreachable,
            tr(QStringLiteral("Der Server %1 nimmt keine Verbindung an: Dort läuft kein Datenbankserver "
                              "an diesem Port, oder eine Firewall weist die Verbindung ab."))
                .arg(m_target));
    // Any message that none of the tests above recognize is reported as an unreachable server.
    return error(K::Unreachable, tr(QStringLiteral("Der Server %1 ist nicht erreichbar.")).arg(m_target));
}

QString PgConnection::detailsLabel() const
{
    return tr(QStringLiteral("Einzelheiten: %1"));
}

namespace {

// The tables of ours a statement names ("floka.series"), in their order.
QStringList tablesOf(const char* sql)
{
    // For "INSERT INTO floka.series SELECT * FROM floka.series_tmp WHERE … floka.series", the
    // result is ["floka.series", "floka.series_tmp"]; a name that repeats is listed once.
    QStringList tables;
    if (!sql) return tables;
    const QString s = QString::fromUtf8(sql);
    // Each search resumes right after the 6 characters of "floka.", so every occurrence is visited
    // once.
    for (int at = s.indexOf(QLatin1String("floka.")); at >= 0;
         at = s.indexOf(QLatin1String("floka."), at + 6)) {
        int end = at + 6;
        // A name ends at the first character that is not a letter, digit or underscore.
        while (end < s.size() && (s.at(end).isLetterOrNumber() || s.at(end) == QLatin1Char('_')))
            ++end;
        const QString t = s.mid(at, end - at);
        if (!tables.contains(t)) tables << t;
    }
    return tables;
}

} // namespace

void PgConnection::fail(pg_result* r, const char* sql)
{
    using K = CentralError::Kind;
    QString detail;
    QString state;
    if (r) {
        // The message and SQLSTATE are copied before PQclear frees the result they live in.
        detail = pqText(PQresultErrorMessage(r));
        state = QString::fromLatin1(PQresultErrorField(r, PG_DIAG_SQLSTATE));
        PQclear(r);
    }
    // When there was no result, or it carried no message, the connection's last error is used
    // instead.
    if (detail.isEmpty()) detail = pqText(PQerrorMessage(m_conn));
    // A command still running, such as an open COPY, is drained so that the ROLLBACK and the lock
    // query below can be sent.
    if (!isBroken() && PQtransactionStatus(m_conn) == PQTRANS_ACTIVE) drain(m_conn);
    const auto error = [&](K kind, const QString& sentence) {
        return CentralError(kind, sentence, detail, detailsLabel(), state);
    };
    // A broken connection is reported as unreachable, whatever the SQLSTATE says.
    if (isBroken())
        throw error(K::Unreachable,
                    tr(QStringLiteral("Die Verbindung zum Server %1 ist abgebrochen.")).arg(m_target));
    // SQLSTATE 55P03 (lock_not_available) is what the server raises when lock_timeout expires.
    if (state == QLatin1String("55P03")) {
        const QString table = lockedTable(tablesOf(sql));
        const QString text =
            table.isEmpty()
                ? tr(QStringLiteral("Der Server %1 hat %2 Sekunden auf eine Sperre gewartet, die eine andere "
                                    "Verbindung hält, und den Befehl abgebrochen."))
                      .arg(m_target)
                      .arg(m_lockTimeoutSeconds)
                : tr(QStringLiteral(
                         "Der Server %1 hat %2 Sekunden auf die Tabelle %3 gewartet, die eine andere "
                         "Verbindung gesperrt hält, und den Befehl abgebrochen."))
                      .arg(m_target)
                      .arg(m_lockTimeoutSeconds)
                      .arg(table);
        throw error(K::TimedOut, text);
    }
    // SQLSTATE 57014 covers every cancelled query; only one cancelled by statement_timeout counts
    // as a time-out, and others fall through to the server error.
    if (state == QLatin1String("57014") && detail.contains(QLatin1String("statement timeout")))
        throw error(K::TimedOut,
                    tr(QStringLiteral("Ein Befehl an den Server %1 lief länger als %2 Sekunden und wurde "
                                      "abgebrochen."))
                        .arg(m_target)
                        .arg(m_statementTimeoutSeconds));
    throw error(K::Server, tr(QStringLiteral("Der Server %1 hat einen Befehl abgelehnt.")).arg(m_target));
}

QString PgConnection::lockedTable(const QStringList& named)
{
    // The table waited for is the one another connection holds in the strongest mode: it may be
    // one the statement does not name (a foreign key's table), and a statement may name several.
    // Among equals a named one. The failed transaction is ended first, so that the server
    // answers the question; the caller rolls back anyway.
    if (isBroken()) return named.size() == 1 ? named.first() : QString();
    // A transaction in error rejects every further command, so it is rolled back before the query
    // is sent.
    if (PQtransactionStatus(m_conn) == PQTRANS_INERROR) PQclear(PQexec(m_conn, "ROLLBACK"));
    pg_result* r = PQexec(
        m_conn,
        "SELECT n.nspname || '.' || c.relname, max(CASE l.mode WHEN 'AccessExclusiveLock' THEN 8"
        " WHEN 'ExclusiveLock' THEN 7 WHEN 'ShareRowExclusiveLock' THEN 6 WHEN 'ShareLock' THEN 5"
        " WHEN 'ShareUpdateExclusiveLock' THEN 4 WHEN 'RowExclusiveLock' THEN 3 WHEN 'RowShareLock' THEN 2"
        " ELSE 1 END) FROM pg_locks l JOIN pg_class c ON c.oid = l.relation"
        " JOIN pg_namespace n ON n.oid = c.relnamespace"
        " WHERE l.locktype = 'relation' AND l.granted AND l.pid <> pg_backend_pid() AND n.nspname = 'floka'"
        " AND c.relkind IN ('r', 'p') GROUP BY 1");
    QString best;
    int bestScore = 0;
    if (r && PQresultStatus(r) == PGRES_TUPLES_OK) {
        for (int i = 0; i < PQntuples(r); ++i) {
            const QString t = QString::fromUtf8(PQgetvalue(r, i, 0));
            // The lock mode is weighted twice, and being named adds 1, so naming only breaks ties
            // between equal modes. For example, a named table with RowExclusiveLock scores 2·3 + 1
            // = 7, while an unnamed one with ShareLock scores 2·5 = 10 and wins.
            const int score = 2 * QByteArray(PQgetvalue(r, i, 1)).toInt() + (named.contains(t) ? 1 : 0);
            // Only a strictly higher score replaces the best, so among equal scores the first row
            // is kept.
            if (score > bestScore) {
                best = t;
                bestScore = score;
            }
        }
    }
    if (r) PQclear(r);
    // The lock is gone meanwhile: only a statement on one table says which it was.
    if (best.isEmpty() && named.size() == 1) return named.first();
    return best;
}

PgResult PgConnection::exec(const char* sql, const QList<QByteArray>& params)
{
    std::vector<const char*> values;
    values.reserve(size_t(params.size()));
    for (const QByteArray& p : params)
        values.push_back(p.isNull() ? nullptr : p.constData());
    // With no parameter types given, the server infers them. Parameters and results use the text
    // format, which the PgResult readers parse.
    pg_result* r = PQexecParams(m_conn, sql, int(values.size()), nullptr, values.data(), nullptr, nullptr, 0);
    // A null result, which libpq returns for example when it runs out of memory, is treated as a
    // fatal error.
    const ExecStatusType st = r ? PQresultStatus(r) : PGRES_FATAL_ERROR;
    // fail() frees r and throws, so a PgResult is only ever built from a successful result.
    if (st != PGRES_COMMAND_OK && st != PGRES_TUPLES_OK) fail(r, sql);
    return PgResult(r);
}

void PgConnection::rollbackQuietly()
{
    // On a lost connection there is nothing to roll back and nothing is thrown.
    if (!m_conn || isBroken()) return;
    // A COPY still open is ended first; its rows are thrown away with the transaction.
    if (PQtransactionStatus(m_conn) == PQTRANS_ACTIVE) drain(m_conn);
    // ROLLBACK is sent only inside a transaction; its result is discarded, so a failure here stays
    // silent.
    if (!isBroken() && PQtransactionStatus(m_conn) != PQTRANS_IDLE) PQclear(PQexec(m_conn, "ROLLBACK"));
}

void PgConnection::copyIn(const char* sql)
{
    pg_result* r = PQexec(m_conn, sql);
    // A successful COPY start answers with PGRES_COPY_IN, not PGRES_COMMAND_OK.
    if (!r || PQresultStatus(r) != PGRES_COPY_IN) fail(r, sql);
    PQclear(r);
}

void PgConnection::putCopy(const char* data, qsizetype size)
{
    // PQputCopyData returns 1 once the data is queued; every other return value is treated as a
    // failure.
    if (PQputCopyData(m_conn, data, int(size)) != 1) fail();
}

qint64 PgConnection::endCopy()
{
    if (PQputCopyEnd(m_conn, nullptr) != 1) fail();
    // After the end marker, the server's verdict on the whole COPY arrives as a separate result.
    pg_result* r = PQgetResult(m_conn);
    if (!r || PQresultStatus(r) != PGRES_COMMAND_OK) fail(r);
    // The row count comes from the command tag, such as "COPY 250", which gives 250.
    const qint64 n = QByteArray(PQcmdTuples(r)).toLongLong();
    PQclear(r);
    // The final null result is read, so the connection is idle for the next command.
    drain(m_conn);
    return n;
}

void PgConnection::abortCopy(const QString& why)
{
    if (isBroken()) return;
    // A non-null message makes the server fail the COPY and discard its rows; drain then collects
    // the error result that follows.
    PQputCopyEnd(m_conn, why.toUtf8().constData());
    drain(m_conn);
}

bool PgConnection::isBroken() const
{
    return !m_conn || PQstatus(m_conn) == CONNECTION_BAD;
}

bool PgConnection::sslInUse() const
{
    return m_conn && PQsslInUse(m_conn);
}

int PgConnection::serverVersion() const
{
    return m_conn ? PQserverVersion(m_conn) : 0;
}
