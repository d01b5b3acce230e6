#pragma once

#include "core/central/centralerror.h"
#include "core/exchange/asynctask.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <functional>
#include <memory>

struct pg_conn;
struct pg_result;
struct CentralConfig;

// One result of a statement; frees itself.
class PgResult
{
public:
    PgResult() = default;
    explicit PgResult(pg_result* r) : m_r(r) {}
    ~PgResult();
    PgResult(PgResult&& o) noexcept : m_r(o.m_r) { o.m_r = nullptr; }
    PgResult& operator=(PgResult&& o) noexcept;
    PgResult(const PgResult&) = delete;
    PgResult& operator=(const PgResult&) = delete;

    int rows() const;
    bool isNull(int row, int col) const;
    QString text(int row, int col) const;
    qint64 integer(int row, int col) const;
    double real(int row, int col) const;
    // The number of rows a command touched (INSERT, COPY), from the command tag.
    qint64 affected() const;

private:
    pg_result* m_r = nullptr;
};

// A connection to the central server through libpq. Everything fails with CentralError, whose
// kind says whether the server was unreachable, refused the login or the certificate, or
// refused a statement. Messages name the server as CentralConfig::target() does, never with a
// password.
class PgConnection
{
public:
    // Connects, waiting for the server where it is called. The settings are checked first
    // (CentralConfig::check). Throws CentralError.
    PgConnection(const CentralConfig& config, CentralTranslate tr);
    // The same as a task: the event loop runs while the server is reached. The task ends with
    // the connection or with CentralError.
    static Task<std::unique_ptr<PgConnection>> open(CentralConfig config, CentralTranslate tr);
    ~PgConnection();
    PgConnection(const PgConnection&) = delete;
    PgConnection& operator=(const PgConnection&) = delete;

    // A statement with text parameters $1, $2, ...; a null QByteArray is SQL NULL.
    PgResult exec(const char* sql, const QList<QByteArray>& params = {});
    void begin() { exec("BEGIN"); }
    void commit() { exec("COMMIT"); }
    // Ends a transaction that failed; quiet, because the connection may already be gone.
    void rollbackQuietly();

    // COPY ... FROM STDIN: start, send data (any slicing), end. endCopy returns the rows the
    // server took; abortCopy makes the server throw the rows away.
    void copyIn(const char* sql);
    void putCopy(const char* data, qsizetype size);
    qint64 endCopy();
    void abortCopy(const QString& why);

    bool isBroken() const;
    bool sslInUse() const;
    // The server's version as libpq reports it, e.g. 150018.
    int serverVersion() const;
    QString target() const { return m_target; }

private:
    // sql: the statement that failed, to name what a time-out waited for.
    [[noreturn]] void fail(pg_result* r = nullptr, const char* sql = nullptr);
    // The table of ours another connection holds locked, for a lock time-out of a statement that
    // names `named`; empty when it cannot be told. Ends the failed transaction.
    QString lockedTable(const QStringList& named);
    struct Unconnected
    {
    };
    PgConnection(const CentralConfig& config, CentralTranslate tr, Unconnected);
    // The steps of making the connection: start, one poll each time the socket is ready, and
    // the end, which throws the failure in the user's words.
    void startConnecting(const CentralConfig& config);
    bool connectingEnded() const;
    void connectStep();
    void finishConnecting(const CentralConfig& config, bool timedOut);
    // A failed connection told in the user's words; `detail` is libpq's own (English) message.
    CentralError connectError(const CentralConfig& config, const QString& detail, bool timedOut,
                              bool needsPassword) const;
    // "Einzelheiten: %1" in the user's language: introduces libpq's text below the sentence.
    QString detailsLabel() const;
    QString tr(const QString& german) const { return m_tr ? m_tr(german) : german; }

    pg_conn* m_conn = nullptr;
    int m_polling = 0; // libpq's PostgresPollingStatusType while connecting
    CentralTranslate m_tr;
    QString m_target;
    int m_lockTimeoutSeconds = 0;
    int m_statementTimeoutSeconds = 0;
};
