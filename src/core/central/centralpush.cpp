#include "core/central/centralpush.h"

#include "core/central/centralschema.h"
#include "core/central/pgconnection.h"
#include "core/db/datamodule.h"
#include "core/db/rowscan.h"
#include "core/db/schema.h"
#include "core/db/sqldate.h"

#include <QDate>
#include <QSqlQuery>
#include <charconv>
#include <cmath>

struct CentralPush::Series
{
    int localId = 0;
    qint64 seriesNo = 0;
    QString devSn;
    QVariant house, farm, date, utc, timezone, flock, comment;
    qint64 weighings = 0;
    qint64 birds = 0;
};

namespace {

using Outcome = CentralProgress::SeriesOutcome;

// Rows in COPY's text form: fields split by tabs, \N for NULL, backslash escapes in text.
class CopyRows
{
public:
    QByteArray data;

    void null()
    {
        sep();
        data.append("\\N", 2);
    }
    void integer(qint64 v)
    {
        sep();
        char b[24];
        const auto r = std::to_chars(b, b + sizeof b, v);
        data.append(b, r.ptr - b);
    }
    void real(double v)
    {
        if (!std::isfinite(v)) return null();
        sep();
        char b[32];
        // The shortest text that reads back as the same double.
        const auto r = std::to_chars(b, b + sizeof b, v);
        data.append(b, r.ptr - b);
    }
    void raw(const char* p, qsizetype n)
    {
        sep();
        data.append(p, n);
    }
    void text(const QString& s)
    {
        sep();
        for (char c : s.toUtf8()) {
            switch (c) {
            case '\\':
                data.append("\\\\", 2);
                break;
            case '\t':
                data.append("\\t", 2);
                break;
            case '\n':
                data.append("\\n", 2);
                break;
            case '\r':
                data.append("\\r", 2);
                break;
            default:
                data.append(c);
            }
        }
    }
    // A value of the local file as an integer: empty and unreadable values are NULL.
    void integer(const QVariant& v)
    {
        bool ok = false;
        const QString t = v.isNull() ? QString() : v.toString().trimmed();
        const qint64 i = t.toLongLong(&ok);
        if (ok) return integer(i);
        const double d = t.toDouble(&ok);
        if (ok && std::isfinite(d) && std::abs(d) < 9e18) return integer(qint64(std::llround(d)));
        null();
    }
    void optionalText(const QVariant& v) { v.isNull() ? null() : text(v.toString()); }
    void date(const QVariant& v)
    {
        const QDate d = SqlDate::dateFromVariant(v);
        d.isValid() ? text(d.toString(Qt::ISODate)) : null();
    }
    void endRow()
    {
        data.append('\n');
        m_first = true;
    }

private:
    void sep()
    {
        if (!m_first) data.append('\t');
        m_first = false;
    }
    bool m_first = true;
};

int digits(const char* p, int n)
{
    int v = 0;
    for (int i = 0; i < n; ++i) {
        if (p[i] < '0' || p[i] > '9') return -1;
        v = v * 10 + (p[i] - '0');
    }
    return v;
}

// The stored forms of a date-time ("yyyy-MM-dd HH:mm:ss", with "T", with a fraction, or a date
// alone) as the server reads them; anything else is no time at all (false). The server takes
// every wall-clock time, also one that a change of the clocks skipped.
bool stampText(const char* p, qsizetype n, char* out, qsizetype& outSize)
{
    if (n < 10 || p[4] != '-' || p[7] != '-') return false;
    const int y = digits(p, 4), mo = digits(p + 5, 2), d = digits(p + 8, 2);
    if (y < 1 || !QDate::isValid(y, mo, d)) return false;
    if (n == 10) {
        std::copy(p, p + 10, out);
        outSize = 10;
        return true;
    }
    if (n < 19 || (p[10] != ' ' && p[10] != 'T') || p[13] != ':' || p[16] != ':') return false;
    const int h = digits(p + 11, 2), mi = digits(p + 14, 2), s = digits(p + 17, 2);
    if (h < 0 || h > 23 || mi < 0 || mi > 59 || s < 0 || s > 59) return false;
    qsizetype end = 19;
    if (n > 19) {
        if (p[19] != '.' || n == 20 || n > 26 || digits(p + 20, int(n - 20)) < 0) return false;
        end = n;
    }
    std::copy(p, p + end, out);
    out[10] = ' ';
    outSize = end;
    return true;
}

QByteArray orNull(const QVariant& v)
{
    return v.isNull() ? QByteArray() : v.toString().toUtf8();
}

QByteArray intOrNull(const QVariant& v)
{
    bool ok = false;
    const qint64 i = v.isNull() ? 0 : v.toString().trimmed().toLongLong(&ok);
    return ok ? QByteArray::number(i) : QByteArray();
}

QByteArray stampOrNull(const QVariant& v)
{
    // The text as stored, which keeps a time that a change of the local clocks skipped.
    const QByteArray t = v.toString().toUtf8();
    char out[32];
    qsizetype n = 0;
    if (stampText(t.constData(), t.size(), out, n)) return QByteArray(out, n);
    const QDateTime dt = SqlDate::fromVariant(v);
    return dt.isValid() ? SqlDate::toText(dt).toUtf8() : QByteArray();
}

} // namespace

CentralPush::CentralPush(Tdm& dm, CentralConfig config) : m_dm(dm), m_config(std::move(config)) {}

QString CentralPush::tr(const QString& german) const
{
    return m_dm.tr(german);
}

void CentralPush::log(const QString& text)
{
    m_dm.logIfPossible(text);
}

CentralPush::Result CentralPush::run()
{
    CentralProgress& p = m_progress ? *m_progress : m_silent;
    const CentralTranslate translate = [this](const QString& s) { return tr(s); };
    Result r;
    m_sentSoFar = 0;
    try {
        if (!m_dm.isOpen() || m_dm.isReadOnly())
            throw CentralError(
                CentralError::Kind::Local,
                tr(QStringLiteral("Die lokale Datenbank ist nur zum Lesen geöffnet; es wird nichts "
                                  "gesendet, weil nichts als gesendet markiert werden könnte.")));
        if (!Schema::FieldExist(m_dm.con, QStringLiteral("testseries"), QStringLiteral("central_server")))
            throw CentralError(
                CentralError::Kind::Local,
                tr(QStringLiteral("Die lokale Datenbank konnte nicht auf die aktuelle Version gebracht "
                                  "werden; es wird nichts gesendet.")) +
                    QLatin1Char('\n') + m_dm.upgradeError());

        PgConnection c(m_config, translate, [&p] { p.pump(); });
        const QString site = m_config.effectiveSite();
        if (m_config.weakTls())
            p.note(
                tr(QStringLiteral("Die Verbindung zum Server %1 prüft sein Zertifikat nicht (sslmode=%2)."))
                    .arg(c.target(), m_config.effectiveSslmode()));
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
        p.connected(c.target(), site, c.sslInUse());

        const QList<Series> series = unsentSeries(schema.serverId);
        qint64 total = 0;
        for (const Series& s : series)
            total += s.weighings;
        r.planned = int(series.size());
        r.listed = true;
        p.planned(r.planned, total);
        log(QStringLiteral("Zentrale Datenbank %1 (Standort %2): %3 Messreihen mit %4 Wägungen zu senden")
                .arg(c.target(), site)
                .arg(r.planned)
                .arg(total));

        for (int i = 0; i < series.size(); ++i) {
            const Series& s = series.at(i);
            p.seriesStarted(i + 1, r.planned, s.devSn, s.seriesNo, s.weighings);
            QString reason;
            const Outcome o = pushSeries(c, s, siteId, reason);
            if (o == Outcome::Sent) {
                ++r.sent;
                r.weighings += s.weighings;
            } else if (o == Outcome::AlreadyThere) {
                ++r.already;
            } else {
                ++r.notSent;
                r.reasons << reason;
                log(QStringLiteral(
                        "Zentrale Datenbank: Messreihe %1 (Seriennummer %2, Nr. %3) nicht gesendet: %4")
                        .arg(QString::number(s.localId), s.devSn, QString::number(s.seriesNo), reason));
            }
            if (o != Outcome::NotSent) markPushed(s.localId, schema.serverId);
            p.seriesDone(i + 1, r.planned, o, reason);
        }
        mirrorFlocks(c, siteId);
        r.flocksSent = true;
    } catch (const CentralError& e) {
        r.stopText = e.text();
        r.stopKind = e.kind();
    } catch (const FlokaError& e) {
        r.stopText = e.text();
        r.stopKind = CentralError::Kind::Local;
    }
    log(QStringLiteral(
            "Zentrale Datenbank: %1 von %2 Messreihen gesendet, %3 waren schon dort, %4 nicht gesendet%5")
            .arg(r.sent)
            .arg(r.planned)
            .arg(r.already)
            .arg(r.planned - r.sent - r.already)
            .arg(r.stopped() ? QStringLiteral("; abgebrochen: ") + r.stopText.section(QLatin1Char('\n'), 0, 0)
                             : QString()));
    return r;
}

QList<CentralPush::Series> CentralPush::unsentSeries(const QString& serverId)
{
    QSqlQuery q(m_dm.con);
    q.setForwardOnly(true);
    q.prepare(QStringLiteral(
        "SELECT t._id, t.testseries_id, t.dev_sn, t.houses_id, t.farms_id, t.date, t.utc, t.timezone, "
        "t.flocks_id,"
        " t.comment, (SELECT count(*) FROM measurements m WHERE m.testseries_id = t._id),"
        " (SELECT coalesce(sum(m.mt), 0) FROM measurements m WHERE m.testseries_id = t._id)"
        " FROM testseries t WHERE t.central_server IS NULL OR t.central_server <> :server ORDER BY t._id"));
    q.bindValue(QStringLiteral(":server"), serverId);
    execOrThrow(q);
    QList<Series> out;
    while (q.next()) {
        Series s;
        s.localId = q.value(0).toInt();
        s.seriesNo = q.value(1).toLongLong();
        s.devSn = q.value(2).toString();
        s.house = q.value(3);
        s.farm = q.value(4);
        s.date = q.value(5);
        s.utc = q.value(6);
        s.timezone = q.value(7);
        s.flock = q.value(8);
        s.comment = q.value(9);
        s.weighings = q.value(10).toLongLong();
        s.birds = q.value(11).toLongLong();
        out << s;
    }
    return out;
}

CentralProgress::SeriesOutcome CentralPush::pushSeries(PgConnection& c, const Series& s, int siteId,
                                                       QString& reason)
{
    const QByteArray site = QByteArray::number(siteId);
    const QByteArray sn = s.devSn.toUtf8();
    const QByteArray no = QByteArray::number(s.seriesNo);
    const QByteArray started = stampOrNull(s.date);
    try {
        c.begin();
        // The unique key decides: a series that another push stores at this moment makes this
        // insert wait for its commit and then find it.
        const PgResult ins =
            c.exec("INSERT INTO floka.series (site_id, local_id, dev_sn, series_no, started_at, utc, "
                   "timezone, house, farm,"
                   " flock_local_id, comment, weighings, birds, program)"
                   " VALUES ($1, $2, $3, $4, $5, $6, $7, $8, $9, $10, $11, $12, $13, $14)"
                   " ON CONFLICT (site_id, dev_sn, series_no, (coalesce(started_at, "
                   "'-infinity'::timestamp))) DO NOTHING"
                   " RETURNING id",
                   {site, QByteArray::number(s.localId), sn, no, started, intOrNull(s.utc),
                    intOrNull(s.timezone), intOrNull(s.house), intOrNull(s.farm), intOrNull(s.flock),
                    orNull(s.comment), QByteArray::number(s.weighings), QByteArray::number(s.birds),
                    QByteArrayLiteral("floka " FLOKA_VERSION_TEXT)});
        if (ins.rows() == 0) {
            const PgResult there = c.exec(
                "SELECT weighings FROM floka.series WHERE site_id = $1 AND dev_sn = $2 AND series_no = $3"
                " AND coalesce(started_at, '-infinity'::timestamp) = coalesce($4::timestamp, '-infinity')",
                {site, sn, no, started});
            const qint64 held = there.rows() ? there.integer(0, 0) : -1;
            if (held == s.weighings) {
                // The weighings are there; what may have changed here since is the header (a flock
                // checked in later, a comment): the server takes it as it is here.
                c.exec("UPDATE floka.series SET house = $5, farm = $6, flock_local_id = $7, comment = $8"
                       " WHERE site_id = $1 AND dev_sn = $2 AND series_no = $3"
                       " AND coalesce(started_at, '-infinity'::timestamp) = coalesce($4::timestamp, '-infinity')",
                       {site, sn, no, started, intOrNull(s.house), intOrNull(s.farm), intOrNull(s.flock),
                        orNull(s.comment)});
                c.commit();
                return Outcome::AlreadyThere;
            }
            c.rollbackQuietly();
            reason = tr(QStringLiteral(
                            "Auf dem Server steht von diesem Standort schon eine Messreihe mit derselben "
                            "Seriennummer, Nummer und Startzeit, aber mit %1 statt %2 Wägungen."))
                         .arg(held)
                         .arg(s.weighings);
            return Outcome::NotSent;
        }
        const qint64 seriesId = ins.integer(0, 0);
        qint64 birds = 0;
        const qint64 copied = copyWeighings(c, s, seriesId, birds);
        if (copied != s.weighings || birds != s.birds)
            // Weighings changed here while the push ran: the header follows what was sent.
            c.exec("UPDATE floka.series SET weighings = $1, birds = $2 WHERE id = $3",
                   {QByteArray::number(copied), QByteArray::number(birds), QByteArray::number(seriesId)});
        c.commit();
        return Outcome::Sent;
    } catch (const CentralError& e) {
        c.rollbackQuietly();
        if (c.isBroken() || e.kind() == CentralError::Kind::Cancelled) throw;
        reason = e.text();
        return Outcome::NotSent;
    } catch (const DbError& e) {
        c.rollbackQuietly();
        reason = e.text();
        return Outcome::NotSent;
    }
}

qint64 CentralPush::copyWeighings(PgConnection& c, const Series& s, qint64 seriesId, qint64& birds)
{
    CentralProgress& p = m_progress ? *m_progress : m_silent;
    RowScan q(m_dm.con, QStringLiteral("SELECT _id, number, value, mt, gender1, timestamp FROM measurements "
                                       "WHERE testseries_id = %1 ORDER BY _id")
                            .arg(s.localId));
    c.copyIn("COPY floka.weighings (series_id, local_id, number, value, mt, gender, taken_at) FROM STDIN");
    CopyRows rows;
    rows.data.reserve(CopyBlockBytes + 4096);
    char idText[24];
    const auto idEnd = std::to_chars(idText, idText + sizeof idText, seriesId).ptr;
    qint64 n = 0;
    auto intField = [&rows, &q](int col) {
        switch (q.type(col)) {
        case RowScan::Type::Integer:
            return rows.integer(qint64(q.integer(col)));
        case RowScan::Type::Real:
            return rows.integer(qint64(std::llround(q.real(col))));
        default:
            return rows.null();
        }
    };
    auto flush = [&] {
        c.putCopy(rows.data.constData(), rows.data.size());
        rows.data.clear();
        p.weighingsSent(m_sentSoFar + n);
        p.pump();
        if (p.cancelRequested()) {
            c.abortCopy(QStringLiteral("cancelled by the user"));
            throw CentralError(CentralError::Kind::Cancelled,
                               tr(QStringLiteral("Das Senden wurde abgebrochen.")));
        }
    };
    while (q.next()) {
        rows.raw(idText, idEnd - idText);
        rows.integer(qint64(q.integer(0)));
        intField(1);
        switch (q.type(2)) {
        case RowScan::Type::Integer:
            rows.integer(qint64(q.integer(2)));
            break;
        case RowScan::Type::Real:
            rows.real(q.real(2));
            break;
        case RowScan::Type::Text: {
            bool ok = false;
            int size = 0;
            const char* t = q.text(2, size);
            const double v = QByteArray(t, size).trimmed().toDouble(&ok);
            ok ? rows.real(v) : rows.null();
            break;
        }
        default:
            rows.null();
        }
        if (q.type(3) != RowScan::Type::Null) birds += q.integer(3);
        intField(3);
        intField(4);
        int size = 0;
        const char* ts = q.type(5) == RowScan::Type::Null ? nullptr : q.text(5, size);
        char stamp[32];
        qsizetype stampSize = 0;
        if (ts && stampText(ts, size, stamp, stampSize))
            rows.raw(stamp, stampSize);
        else
            rows.null();
        rows.endRow();
        ++n;
        if (rows.data.size() >= CopyBlockBytes) flush();
    }
    flush();
    const qint64 taken = c.endCopy();
    m_sentSoFar += n;
    return taken;
}

void CentralPush::markPushed(int localId, const QString& serverId)
{
    QSqlQuery q(m_dm.con);
    q.prepare(QStringLiteral("UPDATE testseries SET central_server = :server WHERE _id = :id"));
    q.bindValue(QStringLiteral(":server"), serverId);
    q.bindValue(QStringLiteral(":id"), localId);
    if (!q.exec())
        // The server holds the series; the next push finds it there and marks it then.
        log(QStringLiteral("Zentrale Datenbank: Messreihe %1 gesendet, aber nicht markiert").arg(localId));
}

void CentralPush::mirrorFlocks(PgConnection& c, int siteId)
{
    CopyRows flocks, stats;
    {
        QSqlQuery q(m_dm.con);
        q.setForwardOnly(true);
        q.prepare(
            QStringLiteral("SELECT _id, number, description, hatchdate, origin, race, check_in, check_out "
                           "FROM flocks ORDER BY _id"));
        execOrThrow(q);
        while (q.next()) {
            flocks.integer(qint64(siteId));
            flocks.integer(q.value(0));
            flocks.integer(q.value(1));
            flocks.optionalText(q.value(2));
            flocks.date(q.value(3));
            flocks.optionalText(q.value(4));
            flocks.optionalText(q.value(5));
            flocks.date(q.value(6));
            flocks.date(q.value(7));
            flocks.endRow();
        }
    }
    {
        QSqlQuery q(m_dm.con);
        q.setForwardOnly(true);
        q.prepare(QStringLiteral("SELECT _id, date, houeses_id, scount, smin, smax, savg, sdeviation, scv, "
                                 "suniformity, sumUp FROM statistic ORDER BY _id"));
        execOrThrow(q);
        while (q.next()) {
            stats.integer(qint64(siteId));
            stats.integer(q.value(0));
            stats.date(q.value(1));
            for (int col : {2, 3, 4, 5})
                stats.integer(q.value(col));
            for (int col : {6, 7, 8, 9}) {
                bool ok = false;
                const double v = q.value(col).toDouble(&ok);
                ok && !q.value(col).isNull() ? stats.real(v) : stats.null();
            }
            q.value(10).isNull() ? stats.null() : stats.raw(q.value(10).toInt() != 0 ? "t" : "f", 1);
            stats.endRow();
        }
    }
    const QByteArray site = QByteArray::number(siteId);
    try {
        c.begin();
        // Two pushes of one site replace its rows one after the other, never interleaved.
        c.exec("SELECT pg_advisory_xact_lock($1, $2)",
               {QByteArray::number(CentralSchema::SchemaLockKey), site});
        c.exec("DELETE FROM floka.flocks WHERE site_id = $1", {site});
        c.copyIn("COPY floka.flocks (site_id, local_id, house, name, hatch_date, origin, breed, check_in, "
                 "check_out)"
                 " FROM STDIN");
        c.putCopy(flocks.data.constData(), flocks.data.size());
        c.endCopy();
        c.exec("DELETE FROM floka.daily_statistics WHERE site_id = $1", {site});
        c.copyIn(
            "COPY floka.daily_statistics (site_id, local_id, day, house, birds, min_weight, max_weight, mean,"
            " sd, cv_percent, uniformity_percent, several_series) FROM STDIN");
        c.putCopy(stats.data.constData(), stats.data.size());
        c.endCopy();
        c.exec("UPDATE floka.sites SET last_push = now() WHERE id = $1", {site});
        c.commit();
    } catch (...) {
        c.rollbackQuietly();
        throw;
    }
}
