#include "core/central/centralpush.h"

#include "core/app/eventlog.h"
#include "core/central/centralrows.h"
#include "core/central/centralschema.h"
#include "core/central/pgconnection.h"
#include "core/db/database.h"
#include "core/db/queryrows.h"
#include "core/db/rowscan.h"
#include "core/db/schema.h"
#include "core/db/sqldate.h"
#include "core/i18n/translator.h"

#include <QCryptographicHash>
#include <QDate>
#include <QSqlQuery>
#include <charconv>
#include <cmath>
#include <limits>
#include <optional>
#include <string>
#include <algorithm>

struct CentralPush::Digest
{
    QByteArray weighings; // hex SHA-256 of the weighings' rows as sent, in their order
    qint64 count = 0;
    qint64 birds = 0;
};

struct CentralPush::Series
{
    int localId = 0;
    qint64 seriesNo = 0;
    QString devSn;
    QByteArray started; // as the server reads it; null without a start
    // local_id, utc, timezone, house, farm, flock, comment as they are sent (null: SQL NULL)
    QList<QByteArray> header;
    QStringList problems; // values of the header the server cannot take, left empty
    int nulsRemoved = 0;
    Digest digest;
    bool digested = false; // digest and contentDigest hold the local content
    QByteArray contentDigest;
};

namespace {
// What central_digest holds while a series is being pushed: no digest ever equals it.
constexpr char SendingMark[] = "sending";

using Outcome = CentralProgress::SeriesOutcome;
} // namespace

using namespace CentralRows;

CentralPush::CentralPush(Database& db, Translator& translator, EventLog& log, CentralConfig config,
                         QObject* parent)
    : QObject(parent), m_db(db), m_translator(translator), m_log(log), m_config(std::move(config))
{
}

QString CentralPush::tr(const QString& german) const
{
    return m_translator.translate(german);
}

void CentralPush::log(const QString& text)
{
    m_log.writeIfPossible(text);
}

void CentralPush::start()
{
    m_run = run();
    m_run.start([this] {
        m_result = m_run.result();
        Q_EMIT finished(m_result);
    });
}

Task<CentralPush::Result> CentralPush::run()
{
    CentralProgress& p = m_progress ? *m_progress : m_silent;
    const CentralTranslate translate = [this](const QString& s) { return tr(s); };
    Result r;
    m_sentSoFar = 0;
    try {
        if (!m_db.isOpen() || m_db.isReadOnly())
            throw CentralError(
                CentralError::Kind::Local,
                tr(QStringLiteral("Die lokale Datenbank ist nur zum Lesen geöffnet; es wird nichts "
                                  "gesendet, weil nichts als gesendet markiert werden könnte.")));
        if (!Schema::columnExists(m_db.connection(), QStringLiteral("testseries"),
                                QStringLiteral("central_server")))
            throw CentralError(
                CentralError::Kind::Local,
                tr(QStringLiteral("Die lokale Datenbank konnte nicht auf die aktuelle Version gebracht "
                                  "werden; es wird nichts gesendet.")) +
                    QLatin1Char('\n') + m_db.upgradeError());

        const std::unique_ptr<PgConnection> connection = co_await PgConnection::open(m_config, translate);
        PgConnection& c = *connection;
        const QString site = m_config.effectiveSite();
        const CentralSchema::Ensured schema = CentralSchema::ensure(c, translate);
        if (schema.before != schema.after)
            log(QStringLiteral("Zentrale Datenbank %1: Tabellen von Version %2 auf %3 gebracht")
                    .arg(c.target())
                    .arg(schema.before)
                    .arg(schema.after));
        const PgResult siteRow = c.exec("INSERT INTO floka.sites (name) VALUES ($1) ON CONFLICT (name) "
                                        "DO UPDATE SET name = EXCLUDED.name RETURNING id",
                                        {site.toUtf8()});
        const int siteId = int(siteRow.integer(0, 0));
        claimSite(c, siteId, site);
        p.connected(c.target(), site, c.sslInUse());
        // Said after the connection, which tells whether it ended up encrypted.
        const QString tlsNote = m_config.tlsNote(translate, c.target(), c.sslInUse());
        if (!tlsNote.isEmpty()) p.note(tlsNote);

        QList<Series> series = seriesToSend(c, siteId, schema.serverId);
        markSending(series);
        qint64 total = 0;
        for (const Series& s : series)
            total += s.digest.count;
        r.planned = int(series.size());
        r.listed = true;
        p.planned(r.planned, total);
        log(QStringLiteral("Zentrale Datenbank %1 (Standort %2): %3 Messreihen mit %4 Wägungen zu senden")
                .arg(c.target(), site)
                .arg(r.planned)
                .arg(total));

        for (int i = 0; i < series.size(); ++i) {
            Series& s = series[i];
            p.seriesStarted(i + 1, r.planned, s.devSn, s.seriesNo, s.digest.count);
            QString reason;
            const Outcome o = co_await pushSeries(c, s, siteId, reason);
            if (o == Outcome::Sent || o == Outcome::Replaced) {
                ++r.sent;
                if (o == Outcome::Replaced) ++r.replaced;
                r.weighings += s.digest.count;
            } else if (o == Outcome::AlreadyThere) {
                ++r.already;
            } else {
                ++r.notSent;
                r.reasons << reason;
                log(QStringLiteral(
                        "Zentrale Datenbank: Messreihe %1 (Seriennummer %2, Nr. %3) nicht gesendet: %4")
                        .arg(QString::number(s.localId), s.devSn, QString::number(s.seriesNo), reason));
            }
            if (o != Outcome::NotSent) {
                markPushed(s.localId, schema.serverId, s.contentDigest, true);
                if (s.nulsRemoved > 0)
                    log(QStringLiteral("Zentrale Datenbank: Messreihe %1 (Seriennummer %2, Nr. %3): %4 "
                                       "NUL-Zeichen entfernt, die der Server nicht speichert")
                            .arg(QString::number(s.localId), s.devSn, QString::number(s.seriesNo))
                            .arg(s.nulsRemoved));
                if (!s.problems.isEmpty()) {
                    const QString note =
                        tr(QStringLiteral(
                               "Messreihe %1 (Seriennummer %2, Nr. %3): Werte außerhalb des Bereichs "
                               "des Servers wurden leer gesendet: %4"))
                            .arg(QString::number(s.localId), s.devSn, QString::number(s.seriesNo),
                                 s.problems.join(QStringLiteral(", ")));
                    r.notes << note;
                    p.note(note);
                    log(QStringLiteral("Zentrale Datenbank: ") + note);
                }
            }
            p.seriesDone(i + 1, r.planned, o, reason);
        }
        r.deleted = deleteGoneSeries(c, siteId);
        QStringList flockNotes;
        mirrorFlocks(c, siteId, flockNotes);
        for (const QString& note : flockNotes) {
            r.notes << note;
            p.note(note);
            log(QStringLiteral("Zentrale Datenbank: ") + note);
        }
        r.flocksSent = true;
    } catch (const CentralError& e) {
        r.stopText = e.text();
        r.stopKind = e.kind();
        r.stopLogText = e.details().isEmpty()
                            ? e.sentence()
                            : e.sentence() + QStringLiteral(" (") + e.details() + QLatin1Char(')');
    } catch (const DbError& e) {
        // A failed read of the local file, which SQLite words in English.
        r.stopText =
            tr(QStringLiteral("Die lokale Datenbank konnte nicht gelesen werden; es wird nichts weiter "
                              "gesendet: %1"))
                .arg(e.text());
        r.stopKind = CentralError::Kind::Local;
    } catch (const FlokaError& e) {
        r.stopText = e.text();
        r.stopKind = CentralError::Kind::Local;
    }
    log(QStringLiteral("Zentrale Datenbank: %1 von %2 Messreihen gesendet (%3 davon ersetzt), %4 waren schon "
                       "dort, %5 nicht "
                       "gesendet, %6 auf dem Server entfernt%7")
            .arg(r.sent)
            .arg(r.planned)
            .arg(r.replaced)
            .arg(r.already)
            .arg(r.planned - r.sent - r.already)
            .arg(r.deleted)
            .arg(r.stopped() ? QStringLiteral("; abgebrochen: ") +
                                   (r.stopLogText.isEmpty() ? r.stopText.section(QLatin1Char('\n'), 0, 0)
                                                            : r.stopLogText)
                             : QString()));
    co_return r;
}

void CentralPush::claimSite(PgConnection& c, int siteId, const QString& site)
{
    QString fileId;
    {
        QSqlQuery q(m_db.connection());
        q.prepare(QStringLiteral("SELECT file_id FROM central_file LIMIT 1"));
        execOrThrow(q);
        if (QueryRows::next(q)) fileId = q.value(0).toString();
    }
    if (fileId.isEmpty())
        throw CentralError(
            CentralError::Kind::Local,
            tr(QStringLiteral("Die lokale Datenbank konnte nicht auf die aktuelle Version gebracht "
                              "werden; es wird nichts gesendet.")));
    c.begin();
    try {
        const PgResult held =
            c.exec("SELECT file_id FROM floka.sites WHERE id = $1 FOR UPDATE", {QByteArray::number(siteId)});
        if (held.isNull(0, 0)) {
            c.exec("UPDATE floka.sites SET file_id = $2 WHERE id = $1",
                   {QByteArray::number(siteId), fileId.toLatin1()});
        } else if (held.text(0, 0) != fileId) {
            // Another file's series carry the same local ids: pushing would overwrite them.
            throw CentralError(
                CentralError::Kind::Settings,
                tr(QStringLiteral("Der Standort %1 gehört auf dem Server %2 zu einer anderen Datenbank. "
                                  "Damit deren Messreihen nicht überschrieben werden, wird nichts "
                                  "gesendet. Geben Sie diesem PC einen eigenen Standortnamen."))
                    .arg(site, c.target()));
        }
        c.commit();
    } catch (...) {
        c.rollbackQuietly();
        throw;
    }
}

int CentralPush::deleteGoneSeries(PgConnection& c, int siteId)
{
    // Only what was deleted in this file goes: a series the server holds that the file never
    // had (a new file, a file restored from an older backup) stays there.
    QList<qint64> gone;
    {
        QSqlQuery notes(m_db.connection());
        notes.setForwardOnly(true);
        notes.prepare(QStringLiteral("SELECT local_id FROM central_deleted ORDER BY local_id"));
        execOrThrow(notes);
        while (QueryRows::next(notes))
            gone << notes.value(0).toLongLong();
    }
    const QByteArray site = QByteArray::number(siteId);
    QSqlQuery here(m_db.connection());
    here.prepare(QStringLiteral("SELECT 1 FROM testseries WHERE _id = :id"));
    QSqlQuery done(m_db.connection());
    done.prepare(QStringLiteral("DELETE FROM central_deleted WHERE local_id = :id"));
    int deleted = 0;
    for (qint64 localId : std::as_const(gone)) {
        // A series stored since under the same id was pushed as a series of its own.
        here.bindValue(QStringLiteral(":id"), localId);
        execOrThrow(here);
        const bool back = QueryRows::next(here);
        here.finish();
        if (!back) {
            // One transaction per series, as a series is sent: its weighings go with it.
            c.begin();
            try {
                const PgResult d = c.exec("DELETE FROM floka.series WHERE site_id = $1 AND local_id = $2",
                                          {site, QByteArray::number(localId)});
                c.commit();
                deleted += int(d.affected());
            } catch (...) {
                c.rollbackQuietly();
                throw;
            }
        }
        // The note goes only once the server has done its part.
        done.bindValue(QStringLiteral(":id"), localId);
        execOrThrow(done);
    }
    if (deleted > 0)
        log(QStringLiteral(
                "Zentrale Datenbank: %1 Messreihen auf dem Server entfernt, die hier gelöscht wurden")
                .arg(deleted));
    return deleted;
}

CentralPush::Digest CentralPush::weighingDigest(int localId)
{
    // The series' weighings in the order they are sent, encoded as they are sent.
    RowScan q(m_db.connection(),
              QStringLiteral("SELECT _id, number, value, mt, gender1, timestamp FROM measurements "
                             "WHERE testseries_id = ?1 ORDER BY _id"));
    q.bind(0, localId);
    QCryptographicHash h(QCryptographicHash::Sha256);
    CopyRows rows;
    Digest d;
    while (q.next()) {
        encodeWeighing(q, 0, rows, d.birds);
        ++d.count;
        if (qsizetype(rows.data.size()) >= CopyBlockBytes) {
            h.addData(rows.view());
            rows.data.clear();
        }
    }
    h.addData(rows.view());
    d.weighings = hexDigest(h);
    return d;
}

void CentralPush::countWeighings(QList<Series>& series)
{
    RowScan q(m_db.connection(),
              QStringLiteral("SELECT count(*) FROM measurements WHERE testseries_id = ?1"));
    for (Series& s : series) {
        if (s.digested) continue;
        q.bind(0, s.localId);
        s.digest.count = q.next() ? q.integer(0) : 0;
    }
}

QList<CentralPush::Series> CentralPush::seriesToSend(PgConnection& c, int siteId, const QString& serverId)
{
    // What the server holds of this site: the digest of each series by its id in this file.
    QHash<qint64, QByteArray> held;
    {
        const PgResult there = c.exec("SELECT local_id, content_digest FROM floka.series WHERE site_id = $1",
                                      {QByteArray::number(siteId)});
        for (int i = 0; i < there.rows(); ++i)
            held.insert(there.integer(i, 0),
                        there.isNull(i, 1) ? QByteArrayLiteral("-") : there.text(i, 1).toLatin1());
    }

    QSqlQuery q(m_db.connection());
    q.setForwardOnly(true);
    q.prepare(
        QStringLiteral("SELECT _id, testseries_id, dev_sn, date, utc, timezone, houses_id, farms_id, "
                       "flocks_id, comment, central_server, central_digest FROM testseries ORDER BY _id"));
    execOrThrow(q);
    QList<Series> out;
    QList<std::pair<int, QByteArray>> found; // marked here, held there, digest not yet kept here
    while (QueryRows::next(q)) {
        Series s;
        s.localId = q.value(0).toInt();
        s.seriesNo = q.value(1).toLongLong();
        // The server needs a serial number; a series without one is stored under an empty one.
        s.devSn = QString::fromUtf8(textOf(q.value(2).toString(), s.nulsRemoved));
        s.started = stampOrNull(q.value(3));
        s.header << QByteArray::number(s.localId) << intParam(q.value(4), Int64Max, "utc", s.problems)
                 << intParam(q.value(5), Int32Max, "timezone", s.problems)
                 << intParam(q.value(6), Int32Max, "houses_id", s.problems)
                 << intParam(q.value(7), Int32Max, "farms_id", s.problems)
                 << intParam(q.value(8), Int32Max, "flocks_id", s.problems)
                 << (q.value(9).isNull() ? QByteArray() : textOf(q.value(9).toString(), s.nulsRemoved));
        const QByteArray there = held.value(s.localId);
        const bool marked = !q.value(10).isNull() && q.value(10).toString() == serverId;
        const QByteArray kept = q.value(11).isNull() ? QByteArray() : q.value(11).toString().toLatin1();
        // Marked, unchanged here since (a change drops the mark), and held there as it was
        // pushed: nothing to do, and no weighing of it is read.
        if (marked && !kept.isEmpty() && there == kept) continue;
        // Not there (never sent, or lost on the server): sent, its digest taken on the way.
        if (there.isEmpty()) {
            out << s;
            continue;
        }
        // Held there: compared by content. Marked and equal: nothing to do. Everything else
        // goes: different (changed here since), or not marked (to be marked).
        s.digest = weighingDigest(s.localId);
        s.digested = true;
        s.contentDigest = contentDigestOf(s.devSn, s.seriesNo, s.started, s.header, s.digest.weighings);
        if (marked && there == s.contentDigest) {
            found << std::pair{s.localId, s.contentDigest};
            continue;
        }
        out << s;
    }
    q.finish();
    // Series pushed before the digest was kept here: kept now, so that the next push reads none.
    for (const auto& [id, digest] : found)
        markPushed(id, serverId, digest, false);
    countWeighings(out);
    return out;
}

void CentralPush::markSending(const QList<Series>& series)
{
    if (series.isEmpty()) return;
    // One statement, so that it needs no transaction of its own beside what else reads the file.
    QStringList ids;
    ids.reserve(series.size());
    for (const Series& s : series)
        ids << QString::number(s.localId);
    QSqlQuery q(m_db.connection());
    q.prepare(QStringLiteral("UPDATE testseries SET central_digest = :mark WHERE _id IN (%1)")
                  .arg(ids.join(QLatin1Char(','))));
    q.bindValue(QStringLiteral(":mark"), QString::fromLatin1(SendingMark));
    execOrThrow(q);
}

Task<void> CentralPush::sendWeighings(PgConnection& c, Series& s, qint64 seriesId)
{
    const QByteArray program = QByteArrayLiteral("floka " FLOKA_VERSION_TEXT);
    Digest sent;
    QStringList problems;
    co_await copyWeighings(c, s, seriesId, sent, problems);
    s.problems << problems;
    s.digest = sent;
    s.contentDigest = contentDigestOf(s.devSn, s.seriesNo, s.started, s.header, sent.weighings);
    c.exec("UPDATE floka.series SET weighings = $1, birds = $2, weighings_digest = $3, content_digest = $4,"
           " pushed_at = now(), program = $5 WHERE id = $6",
           {QByteArray::number(sent.count), QByteArray::number(sent.birds), sent.weighings, s.contentDigest,
            program, QByteArray::number(seriesId)});
}

Task<CentralProgress::SeriesOutcome> CentralPush::pushSeries(PgConnection& c, Series& s, int siteId,
                                                             QString& reason)
{
    const QByteArray site = QByteArray::number(siteId);
    // Not NULL: the server's column needs a serial number, an empty one stands for none.
    const QByteArray sn = s.devSn.isNull() ? QByteArrayLiteral("") : s.devSn.toUtf8();
    const QByteArray no = QByteArray::number(s.seriesNo);
    const QByteArray program = QByteArrayLiteral("floka " FLOKA_VERSION_TEXT);
    try {
        c.begin();
        // The unique key (the site and the id in its file) decides: a series that another push
        // stores at this moment makes this insert wait for its commit and then find it.
        const QList<QByteArray>& h = s.header;
        const PgResult ins =
            c.exec("INSERT INTO floka.series (site_id, local_id, dev_sn, series_no, started_at, utc, "
                   "timezone, house, farm, flock_local_id, comment, weighings, birds, program)"
                   " VALUES ($1, $2, $3, $4, $5, $6, $7, $8, $9, $10, $11, $12, $13, $14)"
                   " ON CONFLICT (site_id, local_id) DO NOTHING"
                   " RETURNING id",
                   {site, h[0], sn, no, s.started, h[1], h[2], h[3], h[4], h[5], h[6],
                    QByteArray::number(s.digest.count), QByteArray::number(s.digest.birds), program});
        if (ins.rows() == 1) {
            co_await sendWeighings(c, s, ins.integer(0, 0));
            c.commit();
            co_return Outcome::Sent;
        }
        // The server holds the series: locked until this transaction ends, so that two pushes
        // replace it one after the other.
        const PgResult there = c.exec("SELECT id, weighings_digest, content_digest FROM floka.series"
                                      " WHERE site_id = $1 AND local_id = $2 FOR UPDATE",
                                      {site, h[0]});
        if (there.rows() == 0) {
            c.rollbackQuietly();
            reason =
                tr(QStringLiteral("Die Messreihe wurde auf dem Server gleichzeitig gelöscht; sie wird beim "
                                  "nächsten Mal gesendet."));
            co_return Outcome::NotSent;
        }
        const QByteArray id = there.text(0, 0).toLatin1();
        if (!s.digested) {
            // Stored there since the plan was made: compared by content like the others.
            s.digest = weighingDigest(s.localId);
            s.digested = true;
            s.contentDigest = contentDigestOf(s.devSn, s.seriesNo, s.started, s.header, s.digest.weighings);
        }
        if (!there.isNull(0, 2) && there.text(0, 2).toLatin1() == s.contentDigest) {
            c.commit();
            // Said when it was stored.
            s.problems.clear();
            s.nulsRemoved = 0;
            co_return Outcome::AlreadyThere;
        }
        // What may have changed here since: the header (a flock checked in later, a comment, a
        // start or serial number corrected) and the weighings (a gender corrected, weighings
        // deleted). The server takes both as they are here; weighings that are the same are not
        // sent again.
        c.exec(
            "UPDATE floka.series SET dev_sn = $2, series_no = $3, started_at = $4, utc = $5, timezone = $6,"
            " house = $7, farm = $8, flock_local_id = $9, comment = $10, content_digest = $11 WHERE id = $1",
            {id, sn, no, s.started, h[1], h[2], h[3], h[4], h[5], h[6], s.contentDigest});
        if (!there.isNull(0, 1) && there.text(0, 1).toLatin1() == s.digest.weighings) {
            c.commit();
            co_return Outcome::AlreadyThere;
        }
        c.exec("DELETE FROM floka.weighings WHERE series_id = $1", {id});
        co_await sendWeighings(c, s, id.toLongLong());
        c.commit();
        co_return Outcome::Replaced;
    } catch (const CentralError& e) {
        c.rollbackQuietly();
        if (c.isBroken() || e.kind() == CentralError::Kind::Cancelled ||
            e.kind() == CentralError::Kind::TimedOut)
            throw;
        reason = e.text().simplified(); // one line per series, the library's words at its end
        co_return Outcome::NotSent;
    } catch (const DbError&) {
        // The local file failed part-way through the series: the server's transaction goes, and
        // the push ends with the file's message, since what is read next is no more trustworthy.
        c.rollbackQuietly();
        throw;
    }
}

Task<qint64> CentralPush::copyWeighings(PgConnection& c, const Series& s, qint64 seriesId, Digest& digest,
                                        QStringList& problems)
{
    CentralProgress& p = m_progress ? *m_progress : m_silent;
    RowScan q(m_db.connection(),
              QStringLiteral("SELECT _id, number, value, mt, gender1, timestamp FROM measurements "
                             "WHERE testseries_id = %1 ORDER BY _id")
                  .arg(s.localId));
    c.copyIn("COPY floka.weighings (series_id, local_id, number, value, mt, gender, taken_at) FROM STDIN");
    CopyRows rows;
    rows.problems = &problems;
    rows.data.reserve(CopyBlockBytes + 4096);
    // The digest covers the rows without the server's series id, as the local pass computes
    // them; it takes them a block at a time.
    QCryptographicHash hash(QCryptographicHash::Sha256);
    const QByteArray idText = QByteArray::number(seriesId) + '\t';
    std::string block;
    block.reserve(CopyBlockBytes + 4096);
    qint64 n = 0;
    auto flush = [&] {
        hash.addData(rows.view());
        rows.data.clear();
        c.putCopy(block.data(), qsizetype(block.size()));
        block.clear();
        p.weighingsSent(m_sentSoFar + n);
    };
    // Between two blocks the window paints and takes a click on Cancel.
    auto stopIfCancelled = [&] {
        if (!p.cancelRequested()) return;
        c.abortCopy(QStringLiteral("cancelled by the user"));
        throw CentralError(CentralError::Kind::Cancelled,
                           tr(QStringLiteral("Das Senden wurde abgebrochen.")));
    };
    while (q.next()) {
        const size_t start = rows.data.size();
        encodeWeighing(q, 0, rows, digest.birds);
        block.append(idText.constData(), size_t(idText.size()));
        block.append(rows.data, start, std::string::npos);
        ++n;
        if (qsizetype(block.size()) >= CopyBlockBytes) {
            flush();
            co_await nextTurn();
            stopIfCancelled();
        }
    }
    flush();
    co_await nextTurn();
    stopIfCancelled();
    const qint64 taken = c.endCopy();
    m_sentSoFar += n;
    digest.count = taken;
    digest.weighings = hexDigest(hash);
    co_return taken;
}

void CentralPush::markPushed(int localId, const QString& serverId, const QByteArray& contentDigest,
                             bool sending)
{
    // Only where nothing changed since the push began: a change drops the sending mark of a
    // series on its way, and the server's mark of one that was found equal without sending.
    QSqlQuery q(m_db.connection());
    q.prepare(
        QStringLiteral("UPDATE testseries SET central_server = :server, central_digest = :digest "
                       "WHERE _id = :id AND ") +
        (sending ? QStringLiteral("central_digest = :sending") : QStringLiteral("central_server = :marked")));
    q.bindValue(QStringLiteral(":server"), serverId);
    q.bindValue(QStringLiteral(":digest"), QString::fromLatin1(contentDigest));
    q.bindValue(QStringLiteral(":id"), localId);
    if (sending)
        q.bindValue(QStringLiteral(":sending"), QString::fromLatin1(SendingMark));
    else
        q.bindValue(QStringLiteral(":marked"), serverId);
    if (!q.exec())
        // The server holds the series; the next push finds it there and marks it then.
        log(QStringLiteral("Zentrale Datenbank: Messreihe %1 gesendet, aber nicht markiert").arg(localId));
}

void CentralPush::mirrorFlocks(PgConnection& c, int siteId, QStringList& notes)
{
    // The rows are made without the site, so that their digest stays the same under another id.
    CopyRows flocks, stats;
    QStringList flockProblems, statProblems;
    flocks.problems = &flockProblems;
    stats.problems = &statProblems;
    qint64 flockRows = 0, statRows = 0;
    {
        QSqlQuery q(m_db.connection());
        q.setForwardOnly(true);
        q.prepare(
            QStringLiteral("SELECT _id, number, description, hatchdate, origin, race, check_in, check_out "
                           "FROM flocks ORDER BY _id"));
        execOrThrow(q);
        while (QueryRows::next(q)) {
            const qsizetype before = flockProblems.size();
            flocks.integer(q.value(0), Int32Max, "_id");
            flocks.integer(q.value(1), Int32Max, "number");
            flocks.optionalText(q.value(2));
            flocks.date(q.value(3));
            flocks.optionalText(q.value(4));
            flocks.optionalText(q.value(5));
            flocks.date(q.value(6));
            flocks.date(q.value(7));
            flocks.endRow();
            ++flockRows;
            for (qsizetype i = before; i < flockProblems.size(); ++i)
                flockProblems[i] =
                    tr(QStringLiteral("Herde %1: %2")).arg(q.value(0).toString(), flockProblems[i]);
        }
    }
    {
        QSqlQuery q(m_db.connection());
        q.setForwardOnly(true);
        q.prepare(QStringLiteral("SELECT _id, date, houeses_id, scount, smin, smax, savg, sdeviation, scv, "
                                 "suniformity, sumUp, flocks_id FROM statistic ORDER BY _id"));
        execOrThrow(q);
        while (QueryRows::next(q)) {
            stats.integer(q.value(0), Int32Max, "statistic._id");
            stats.date(q.value(1));
            for (const auto& [col, name] : {std::pair{2, "houeses_id"}, std::pair{3, "scount"},
                                            std::pair{4, "smin"}, std::pair{5, "smax"}})
                stats.integer(q.value(col), Int32Max, name);
            for (int col : {6, 7, 8, 9}) {
                bool ok = false;
                const double v = q.value(col).toDouble(&ok);
                ok && !q.value(col).isNull() ? stats.real(v) : stats.null();
            }
            q.value(10).isNull() ? stats.null() : stats.raw(q.value(10).toInt() != 0 ? "t" : "f", 1);
            stats.integer(q.value(11), Int32Max, "statistic.flocks_id");
            stats.endRow();
            ++statRows;
        }
    }
    const QByteArray site = QByteArray::number(siteId);
    QCryptographicHash hash(QCryptographicHash::Sha256);
    hash.addData(flocks.view());
    hash.addData(QByteArrayView("\x1e", 1));
    hash.addData(stats.view());
    const QByteArray digest = hexDigest(hash);
    // Each row with the site in front, for COPY.
    const QByteArray prefix = site + '\t';
    auto withSite = [&prefix](const std::string& rows) {
        QByteArray out;
        out.reserve(qsizetype(rows.size()) + prefix.size() * (std::count(rows.begin(), rows.end(), '\n') + 1));
        size_t from = 0;
        while (from < rows.size()) {
            const size_t nl = rows.find('\n', from);
            out.append(prefix);
            out.append(rows.data() + from, qsizetype(nl - from + 1));
            from = nl + 1;
        }
        return out;
    };
    try {
        c.begin();
        // Two pushes of one site replace its rows one after the other, never interleaved.
        c.exec("SELECT pg_advisory_xact_lock($1, $2)",
               {QByteArray::number(CentralSchema::SchemaLockKey), site});
        // Unchanged since the last push, and the rows all there: nothing to send.
        const PgResult there =
            c.exec("SELECT s.flocks_digest, (SELECT count(*) FROM floka.flocks f WHERE f.site_id = s.id),"
                   " (SELECT count(*) FROM floka.daily_statistics d WHERE d.site_id = s.id)"
                   " FROM floka.sites s WHERE s.id = $1",
                   {site});
        const bool same = there.rows() == 1 && !there.isNull(0, 0) && there.text(0, 0).toLatin1() == digest &&
                          there.integer(0, 1) == flockRows && there.integer(0, 2) == statRows;
        if (!same) {
            c.exec("DELETE FROM floka.flocks WHERE site_id = $1", {site});
            c.copyIn(
                "COPY floka.flocks (site_id, local_id, house, name, hatch_date, origin, breed, check_in, "
                "check_out)"
                " FROM STDIN");
            const QByteArray f = withSite(flocks.data);
            c.putCopy(f.constData(), f.size());
            c.endCopy();
            c.exec("DELETE FROM floka.daily_statistics WHERE site_id = $1", {site});
            c.copyIn(
                "COPY floka.daily_statistics (site_id, local_id, day, house, birds, min_weight, max_weight, "
                "mean, sd, cv_percent, uniformity_percent, several_series, flock_local_id) FROM STDIN");
            const QByteArray d = withSite(stats.data);
            c.putCopy(d.constData(), d.size());
            c.endCopy();
        }
        c.exec("UPDATE floka.sites SET last_push = now(), flocks_digest = $2 WHERE id = $1", {site, digest});
        c.commit();
        if (same) return;
    } catch (...) {
        c.rollbackQuietly();
        throw;
    }
    if (flocks.nulsRemoved + stats.nulsRemoved > 0)
        log(QStringLiteral(
                "Zentrale Datenbank: %1 NUL-Zeichen aus den Texten der Herden entfernt, die der Server "
                "nicht speichert")
                .arg(flocks.nulsRemoved + stats.nulsRemoved));
    if (!flockProblems.isEmpty())
        notes << tr(QStringLiteral(
                        "Herden: Werte außerhalb des Bereichs des Servers wurden leer gesendet: %1"))
                     .arg(flockProblems.join(QStringLiteral(", ")));
    if (!statProblems.isEmpty())
        notes << tr(QStringLiteral(
                        "Tagesstatistik: Werte außerhalb des Bereichs des Servers wurden leer gesendet: "
                        "%1"))
                     .arg(statProblems.join(QStringLiteral(", ")));
}
