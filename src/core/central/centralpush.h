#pragma once

#include "core/central/centralconfig.h"
#include "core/central/centralerror.h"

#include "core/exchange/asynctask.h"

#include <QHash>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>

class Database;
class EventLog;
class PgConnection;
class Translator;

// What a push reports while it runs. Every call has a default that does nothing.
class CentralProgress
{
public:
    virtual ~CentralProgress() = default;
    // Connected, the server's tables checked; `tls`: the connection is encrypted.
    virtual void connected(const QString& target, const QString& site, bool tls)
    {
        Q_UNUSED(target);
        Q_UNUSED(site);
        Q_UNUSED(tls);
    }
    // A remark for the user that does not stop the push (a connection without certificate check).
    virtual void note(const QString& text) { Q_UNUSED(text); }
    // What is to be sent: series the server does not hold as they are here, and their weighings.
    virtual void planned(int series, qint64 weighings)
    {
        Q_UNUSED(series);
        Q_UNUSED(weighings);
    }
    virtual void seriesStarted(int index, int of, const QString& devSn, qint64 seriesNo, qint64 weighings)
    {
        Q_UNUSED(index);
        Q_UNUSED(of);
        Q_UNUSED(devSn);
        Q_UNUSED(seriesNo);
        Q_UNUSED(weighings);
    }
    // Weighings of this run handed to the server so far (not yet committed).
    virtual void weighingsSent(qint64 total) { Q_UNUSED(total); }
    enum class SeriesOutcome {
        Sent,         // stored on the server, committed, marked here
        Replaced,     // the server held it with other weighings: they were replaced, committed, marked
        AlreadyThere, // the server held its weighings already (its header is brought up to date): marked
        NotSent,      // see the reason; it is offered again at the next push
    };
    virtual void seriesDone(int index, int of, SeriesOutcome outcome, const QString& reason)
    {
        Q_UNUSED(index);
        Q_UNUSED(of);
        Q_UNUSED(outcome);
        Q_UNUSED(reason);
    }
    // Asked between blocks of weighings, after the event loop had its turn: true stops the
    // push; the series under way is thrown away on the server and offered again next time.
    virtual bool cancelRequested() { return false; }
};

// Upload mode "2": every test series of the local file that the central server does not hold as
// it is here (compared by a digest of its header and weighings, so that any change here is
// seen, whoever made it) is sent with its weighings, each series in one server transaction (its
// weighings by COPY, replacing what the server held), and marked here only after the server's
// commit; then the flocks and daily statistics of this site replace the server's copy when they
// changed. A series is stored once on the server whatever happens: pushed again, by two
// processes at once, or cut off half way; it is known there by the site and its id in the file,
// so that a corrected start or serial number changes it, and one deleted here goes there too.
class CentralPush : public QObject
{
    Q_OBJECT
public:
    struct Result
    {
        bool listed = false; // connected and the series to send were listed
        int planned = 0;     // series the server did not hold when the push began
        int sent = 0;        // weighings stored, also those of `replaced`
        int replaced = 0;    // of `sent`: the server's older weighings of the series were replaced
        int already = 0;     // found on the server with these weighings, and marked
        int notSent = 0;
        int deleted = 0;      // series of this site the server held that are no longer in the file
        qint64 weighings = 0; // weighings committed on the server by this run
        bool flocksSent = false;
        QStringList reasons; // one line per series not sent
        QStringList notes;   // values the server cannot take, left empty (each said once)
        // The error that ended the run early (nothing after it was sent), else empty.
        QString stopText;
        CentralError::Kind stopKind = CentralError::Kind::Server;
        // For the log: the sentence with libpq's own words on one line; empty for a local stop.
        QString stopLogText;
        bool stopped() const { return !stopText.isEmpty(); }
        // Everything that was to be sent is on the server and marked.
        bool complete() const
        {
            return !stopped() && notSent == 0 && sent + already == planned && flocksSent;
        }
    };

    CentralPush(Database& db, Translator& translator, EventLog& log, CentralConfig config,
                QObject* parent = nullptr);
    void setProgress(CentralProgress* progress) { m_progress = progress; }

    // Checks the settings, connects, creates or upgrades the server's tables and pushes; the
    // event loop runs while the server is waited for. Never throws: what stopped it is in the
    // result. Ends with finished(); deleting the push before then drops it where it waits, and
    // the server throws away the series under way.
    void start();
    bool isRunning() const { return m_run.isValid() && !m_run.isDone(); }
    // The last push's result, once finished() came.
    const Result& result() const { return m_result; }
    // The push as a task, for work that goes on after it.
    Task<Result> run();

    // Weighings collected before they go to the server in one piece.
    static constexpr qsizetype CopyBlockBytes = 256 * 1024;

private:
    struct Series;
    QString tr(const QString& german) const;
    struct Digest;
    // The series that differ from the server's copy, or are not marked here as held by it.
    QList<Series> seriesToSend(PgConnection& c, int siteId, const QString& serverId);
    // The digest of one series' weighings as they would be sent, read from the local file.
    Digest weighingDigest(int localId);
    // How many weighings each series holds locally, for the plan.
    void countWeighings(QList<Series>& series);
    // Marks the series to send as about to be sent; a change during the push drops this and
    // keeps the series from being marked afterwards.
    void markSending(const QList<Series>& series);
    // Sends one series in its own transaction. Throws CentralError when the connection is gone
    // or the push is cancelled; other failures of the series come back as its reason.
    Task<CentralProgress::SeriesOutcome> pushSeries(PgConnection& c, Series& s, int siteId, QString& reason);
    // Sends the weighings and gives the series the counts and digests of what was sent.
    Task<void> sendWeighings(PgConnection& c, Series& s, qint64 seriesId);
    // Sends the series' weighings; `digest` gets their digest, `problems` the values left empty.
    Task<qint64> copyWeighings(PgConnection& c, const Series& s, qint64 seriesId, Digest& digest,
                               QStringList& problems);
    // sending: the series was in this push's plan (and carries the sending mark); else it was
    // found equal on the server while the plan was made.
    void markPushed(int localId, const QString& serverId, const QByteArray& contentDigest, bool sending);
    // Gives the site to this data file when it has none; refuses (CentralError) a site that
    // holds another file's series.
    void claimSite(PgConnection& c, int siteId, const QString& site);
    // Removes from the server the series of this site that were deleted in this file (each
    // deletion leaves a note in the file), each in its own transaction; returns how many.
    int deleteGoneSeries(PgConnection& c, int siteId);
    // The site's flocks and daily statistics; the values left empty are added to `notes`.
    void mirrorFlocks(PgConnection& c, int siteId, QStringList& notes);
    void log(const QString& text);

Q_SIGNALS:
    void finished(const CentralPush::Result& result);

private:
    Database& m_db;
    Translator& m_translator;
    EventLog& m_log;
    CentralConfig m_config;
    CentralProgress* m_progress = nullptr;
    CentralProgress m_silent;
    qint64 m_sentSoFar = 0;
    Task<Result> m_run;
    Result m_result;
};
