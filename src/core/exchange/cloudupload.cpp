#include "core/exchange/cloudupload.h"

#include "core/app/dialogs.h"
#include "core/app/errors.h"
#include "core/app/eventlog.h"
#include "core/app/shell.h"
#include "core/db/database.h"
#include "core/db/queryrows.h"
#include "core/db/sqldate.h"
#include "core/db/sqllines.h"
#include "core/exchange/cloudsettings.h"
#include "core/i18n/translator.h"

#include <QDir>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QUrl>
#include <cmath>

namespace {

struct SeriesRow
{
    int id = 0;
    QString devSn;
    QVariant farms;
    QVariant houses;
    QDateTime date;
    qint64 testseriesId = 0;
};

// A post that got no answer ends the run. Without an answer the service's state is unknown, and
// the next posts would most likely fail the same way.
class PostFailed : public FlokaError
{
public:
    using FlokaError::FlokaError;
};

} // namespace

const QString CloudUpload::PasswordAlphabet =
    QStringLiteral("abcdefghijklmnpqrstuvwxyzABCDEFGHIJKLMNPQRSTUVWXYZ0123456789");

CloudUpload::CloudUpload(Database& db, Translator& translator, EventLog& log, Dialogs& dialogs,
                         UploadProgress* progress, QObject* parent)
    : QObject(parent), m_db(db), m_translator(translator), m_log(log), m_dialogs(dialogs),
      m_progress(progress),
      m_client(endpoint(), [&translator](const QString& s) { return translator.translate(s); })
{
    m_client.setAllowInsecure(m_settings.value(Keys::CloudAllowInsecure).trimmed() == QLatin1String("1"));
}

void CloudUpload::log(const QString& text)
{
    m_log.writeIfPossible(text);
}

QString CloudUpload::tr(const QString& german) const
{
    return m_translator.translate(german);
}

void CloudUpload::start()
{
    m_run = runMenuCommand();
    m_run.start([this] {
        m_outcome = m_run.result();
        Q_EMIT finished(m_outcome);
    });
}

QString CloudUpload::endpoint() const
{
    return m_settings.value(Keys::CloudEndpoint).trimmed();
}

QString CloudUpload::serviceUrl(int mode) const
{
    QString url = m_settings.value(Keys::CloudUrl).trimmed();
    if (url.isEmpty()) {
        // the service's own host; nothing when no service is set up
        const QUrl service(endpoint());
        if (service.isValid() && !service.host().isEmpty())
            url = service.adjusted(QUrl::RemovePath | QUrl::RemoveQuery | QUrl::RemoveFragment |
                                   QUrl::RemoveUserInfo)
                      .toString() +
                  QLatin1Char('/');
    }
    if (url.isEmpty()) return url;
    if (mode == 0) {
        if (url.endsWith(QLatin1Char('/')))
            url.chop(1);
        return url + QStringLiteral("/android");
    }
    return url;
}

QString CloudUpload::weighingPassword() const
{
    return CloudSettings::password(m_settings);
}

int CloudUpload::toInt(const QVariant& v) const
{
    bool ok = false;
    const QString text = v.isNull() ? QString() : v.toString().trimmed();
    // Generated flocks and series typed in by hand often have no farm or house: the service
    // takes 0 for "none".
    if (text.isEmpty()) return 0;
    const int i = text.toInt(&ok);
    if (!ok) throw FlokaError(tr(QStringLiteral("'%1' ist kein gültiger ganzzahliger Wert")).arg(text));
    return i;
}

JsonDocument CloudUpload::testseriesPayload(const QString& devSn, const QVariant& farms,
                                            const QVariant& houses, const QDateTime& date,
                                            qint64 testseriesId) const
{
    JsonDocument j;
    j.addString(QStringLiteral("dev_sn"), devSn);
    j.addInt(QStringLiteral("farm_id"), toInt(farms));
    j.addInt(QStringLiteral("house_id"), toInt(houses));
    j.addDate(QStringLiteral("date"), date);
    j.addInt(QStringLiteral("dev_testseries_id"), testseriesId);
    return j;
}

JsonDocument CloudUpload::weighingPayload(int lastId, double value, const QDateTime& timestamp, int mt,
                                          int gender)
{
    JsonDocument j;
    j.addInt(QStringLiteral("testseries_id"), lastId);
    // the service takes whole grams; a fraction is cut off, not rounded
    j.addInt(QStringLiteral("value"), qint64(std::trunc(value)));
    j.addSqlDateTime(QStringLiteral("timestamp"), timestamp);
    j.addInt(QStringLiteral("mt"), mt);
    j.addInt(QStringLiteral("gender"), gender);
    return j;
}

JsonDocument CloudUpload::devicePayload(const QString& serial, const QString& password)
{
    JsonDocument j;
    j.addString(QStringLiteral("dev_sn"), serial);
    j.addString(QStringLiteral("dev_pw"), password);
    return j;
}

JsonDocument CloudUpload::resetPayload(const QString& serial)
{
    JsonDocument j;
    j.addString(QStringLiteral("sn"), serial);
    return j;
}

JsonDocument CloudUpload::parseReply(const CloudClient::Reply& r)
{
    // Said where the run ends, together with what the service may hold of the series under way.
    if (!r.ok) throw PostFailed(r.error);
    JsonDocument resp;
    try {
        resp.parse(QString::fromUtf8(r.body));
    } catch (const JsonError&) {
        // An answer that is JSON but no object reads like an empty one: its keys are missing.
    }
    return resp;
}

FlokaError CloudUpload::unreadableAnswer(const QString& procedure, const QByteArray& body, const QString& why)
{
    // The raw answer is for whoever looks after the service; the person at the PC reads what
    // happened, in their language.
    constexpr int Shown = 2000;
    const QString raw =
        QString::fromUtf8(body.left(Shown)) + (body.size() > Shown ? QStringLiteral("…") : QString());
    log(QStringLiteral("Clouddienst: unlesbare Antwort auf %1 (%2): %3").arg(procedure, why, raw));
    return FlokaError(tr(QStringLiteral(
        "Die Antwort des Clouddienstes konnte nicht gelesen werden; der Upload wurde abgebrochen. Die "
        "Antwort steht im Protokoll.")));
}

UploadQuestions::Destination CloudUpload::askDestination()
{
    if (m_questions)
        return m_questions->chooseDestination();
    const int r = m_dialogs.messageBox(
        tr(QStringLiteral(
            "Wollen Sie unseren Clouddienst nutzen oder die Daten in Ihrer Datenbank speichern?")),
        Dialogs::ConfirmationMessage,
        Dialogs::Buttons(Dialogs::YesButton) | Dialogs::NoButton | Dialogs::CancelButton,
        // The buttons name what they choose: a "Ja" would not say which of the two.
        {tr(QStringLiteral("In die Cloud hochladen")), tr(QStringLiteral("Eigene Datenbank")),
         tr(QStringLiteral("Abbrechen"))});
    if (r == Dialogs::AnsweredYes)
        return UploadQuestions::Destination::Cloud;
    if (r == Dialogs::AnsweredNo)
        return UploadQuestions::Destination::Database;
    return UploadQuestions::Destination::Cancel;
}

bool CloudUpload::askUploadNow()
{
    if (m_questions)
        return m_questions->uploadNow();
    return m_dialogs.askYesNo(tr(QStringLiteral("Wollen Sie Ihre Daten hochladen?"))) == Dialogs::AnsweredYes;
}

Task<CloudUpload::Outcome> CloudUpload::runMenuCommand()
{
    try {
        QString mode = m_settings.value(Keys::CloudMode);
        if (mode == QLatin1String("0")) {
            const UploadQuestions::Destination d = askDestination();
            if (d == UploadQuestions::Destination::Cloud)
                mode = QStringLiteral("1");
            else if (d == UploadQuestions::Destination::Database)
                mode = QStringLiteral("2");
            else
                co_return Outcome::Cancelled;
            m_settings.setValue(Keys::CloudMode, mode);
        }

        if (mode == QLatin1String("1")) {
            // An address that is not set is said before any question or post.
            if (endpoint().isEmpty()) throw FlokaError(m_client.refusal());
            if (!askUploadNow()) co_return Outcome::Cancelled;
            if (!co_await sendUnsentSeries()) {
                // The counts are in the message; a panel left standing would look as if the
                // upload were still going on.
                if (m_progress) m_progress->hidePanel();
                m_dialogs.inform(
                    withRemarks(
                        tr(QStringLiteral("Nicht alle Messreihen wurden hochgeladen: %1 gesendet, %2 nicht "
                                          "gesendet. Die nicht gesendeten werden beim nächsten Upload erneut "
                                          "gesendet."))
                            .arg(m_sent)
                            .arg(m_notSent)),
                    Dialogs::WarningMessage);
                co_return Outcome::Failed;
            }
            const QString msg = withRemarks(
                m_noData ? tr(QStringLiteral("Ihre Datenbank ist auf dem aktuellsten Stand!"))
                         : tr(QStringLiteral("Die Daten wurden erfolgreich in die Datenbank gespeichert!")));
            if (m_dialogs.messageBox(msg, Dialogs::ConfirmationMessage, Dialogs::OkButton,
                                     {tr(QStringLiteral("OK"))}) == Dialogs::AnsweredOk) {
                if (m_progress) m_progress->hidePanel();
                const QString portal = serviceUrl(1);
                if (Shell* shell = Shell::instance(); shell && !portal.isEmpty()) shell->openUrl(portal);
            }
            co_return m_noData ? Outcome::UpToDate : Outcome::Uploaded;
        }

        if (mode == QLatin1String("2")) co_return Outcome::OwnDatabase;
        co_return Outcome::Cancelled;
    } catch (const FlokaError& e) {
        if (m_progress) m_progress->hidePanel();
        // One box: what stopped the run, then what the service may now hold of the series
        // under way and which series were left out.
        m_dialogs.showError(withRemarks(e.text()));
        co_return Outcome::Failed;
    }
}

void CloudUpload::checkMarksCanBeWritten(int anyId)
{
    QString why;
    if (m_db.isReadOnly()) {
        why = tr(QStringLiteral("Die Datenbank ist nur zum Lesen geöffnet."));
    } else {
        // A write that changes nothing, taken back: it fails where a real mark would.
        try {
            m_db.beginTransaction();
            QSqlQuery q(m_db.connection());
            q.prepare(QStringLiteral("UPDATE testseries SET send = send WHERE _id = :t"));
            q.bindValue(QStringLiteral(":t"), anyId);
            execOrThrow(q);
            q.finish();
            m_db.rollback();
        } catch (const DbError& e) {
            m_db.rollback();
            why = e.text();
        }
    }
    if (why.isEmpty()) return;
    throw FlokaError(
        tr(QStringLiteral("Die Datenbank %1 kann nicht beschrieben werden; es wird nichts "
                          "hochgeladen, weil keine Messreihe als gesendet markiert werden könnte."))
            .arg(QDir::toNativeSeparators(m_db.databasePath())) +
        QLatin1Char('\n') + why);
}

int CloudUpload::unsentWithWeighings(const QList<int>& ids)
{
    QStringList list;
    for (int id : ids)
        list << QString::number(id);
    QSqlQuery q(m_db.connection());
    q.prepare(
        QStringLiteral("SELECT count(*) FROM testseries t WHERE t._id IN (%1) AND t.send = 0 AND EXISTS "
                       "(SELECT 1 FROM measurements m WHERE m.testseries_id = t._id)")
            .arg(list.join(QLatin1Char(','))));
    execOrThrow(q);
    return QueryRows::next(q) ? q.value(0).toInt() : 0;
}

QString CloudUpload::withRemarks(const QString& text) const
{
    QStringList all{text};
    all << m_partial;
    if (!m_withoutWeighings.isEmpty())
        all << tr(QStringLiteral("Messreihen ohne Wägungen wurden nicht gesendet: %1"))
                   .arg(m_withoutWeighings.join(QStringLiteral(", ")));
    return all.join(QLatin1Char('\n'));
}

QString CloudUpload::seriesName(const QString& devSn, qint64 number)
{
    return QStringLiteral("%1 (%2)").arg(QString::number(number), devSn);
}

QList<CloudUpload::Weighing> CloudUpload::readWeighings(int testseriesId)
{
    QList<Weighing> rows;
    QSqlQuery q(m_db.connection());
    q.setForwardOnly(true);
    q.prepare(SqlText::lines({"Select testseries_id,value, timestamp, mt,number,gender1 from measurements",
                              "WHERE testseries_id = :testseriesnumber"}));
    q.bindValue(QStringLiteral(":testseriesnumber"), testseriesId);
    execOrThrow(q);
    // A failed step is no end of the rows: a series read part-way must not go out as whole.
    while (QueryRows::next(q)) {
        Weighing w;
        w.value = q.value(1).toDouble();
        w.timestamp = SqlDate::fromVariant(q.value(2));
        w.mt = q.value(3).toInt();
        w.gender = q.value(5).toInt();
        rows << w;
    }
    return rows;
}

Task<bool> CloudUpload::sendUnsentSeries()
{
    m_noData = false;
    m_sent = 0;
    m_notSent = 0;
    m_partial.clear();
    m_withoutWeighings.clear();
    QList<SeriesRow> rows;
    {
        QSqlQuery q(m_db.connection());
        q.setForwardOnly(true);
        q.prepare(SqlText::lines({"SELECT * from testseries", "WHERE send = 0"}));
        execOrThrow(q);
        while (QueryRows::next(q)) {
            SeriesRow s;
            s.id = q.value(QStringLiteral("_id")).toInt();
            s.devSn = q.value(QStringLiteral("dev_sn")).toString();
            s.farms = q.value(QStringLiteral("farms_id"));
            s.houses = q.value(QStringLiteral("houses_id"));
            s.date = SqlDate::fromVariant(q.value(QStringLiteral("date")));
            s.testseriesId = q.value(QStringLiteral("testseries_id")).toLongLong();
            rows << s;
        }
    }
    {
        // A series without weighings has nothing for the service: a header alone would be
        // posted again at every run. It stays unsent (a series may still be filled) and is named.
        QSqlQuery q(m_db.connection());
        q.prepare(SqlText::lines(
            {"select Count(*) as cntv from measurements", "WHERE testseries_id = :testseriesnumber"}));
        QList<SeriesRow> withWeighings;
        for (const SeriesRow& s : rows) {
            q.bindValue(QStringLiteral(":testseriesnumber"), s.id);
            execOrThrow(q);
            const qint64 count = QueryRows::next(q) ? q.value(0).toLongLong() : 0;
            if (count > 0)
                withWeighings << s;
            else
                m_withoutWeighings << seriesName(s.devSn, s.testseriesId);
            q.finish();
        }
        if (!m_withoutWeighings.isEmpty())
            log(QStringLiteral("Cloud-Upload: Messreihen ohne Wägungen nicht gesendet: %1")
                    .arg(m_withoutWeighings.join(QStringLiteral(", "))));
        rows = withWeighings;
    }

    if (m_progress)
        m_progress->setMaximum(int(rows.size()));
    if (rows.isEmpty()) {
        if (m_progress)
            m_progress->setMinimum(m_progress->maximum());
        m_noData = true;
        co_return true;
    }

    // Whatever ends the run (a refusal, a post without answer, a database error), the series
    // counted as not sent are all that are left unsent with weighings.
    QList<int> ids;
    for (const SeriesRow& s : rows)
        ids << s.id;
    struct CountUnsent
    {
        CloudUpload& up;
        const QList<int>& ids;
        ~CountUnsent()
        {
            try {
                up.m_notSent = up.unsentWithWeighings(ids);
            } catch (const FlokaError&) {
                // The count of the loop stands.
            }
        }
    } countUnsent{*this, ids};

    // Refused before a byte goes out: a plain-http address would carry the password in the clear.
    const QString refused = m_client.refusal();
    if (!refused.isEmpty()) throw FlokaError(refused);
    checkMarksCanBeWritten(rows.first().id);

    bool result = true;
    for (const SeriesRow& s : rows) {
        auto notSent = [&](const QString& why) {
            // One arg() call: a serial number or reason holding "%1" must stay as it is.
            log(QStringLiteral("Messreihe %1 (Seriennummer %2, Nr. %3) nicht hochgeladen: %4")
                    .arg(QString::number(s.id), s.devSn, QString::number(s.testseriesId), why));
            ++m_notSent;
            result = false;
        };
        JsonDocument payload;
        try {
            payload = testseriesPayload(s.devSn, s.farms, s.houses, s.date, s.testseriesId);
        } catch (const FlokaError& e) {
            // One series with an unusable number must not keep the others from going out.
            notSent(e.text());
            continue;
        }
        // Read whole before its header goes out: a read error ends the run (DbError) with
        // nothing of this series at the service.
        const QList<Weighing> weighings = readWeighings(s.id);
        if (weighings.isEmpty()) {
            // emptied since it was counted
            m_withoutWeighings << seriesName(s.devSn, s.testseriesId);
            continue;
        }
        if (m_progress) m_progress->showPanel();
        const QString procedure = QStringLiteral("insert_testseries");
        const CloudClient::Reply reply =
            co_await m_client.post(DefaultPassword, procedure, payload.ToString());
        const JsonDocument resp = parseReply(reply);
        int res = 0, lastId = 0;
        bool success = false;
        try {
            res = resp.getInteger(QStringLiteral("Result"));
            lastId = resp.getInteger(QStringLiteral("lastId"));
            success = resp.getBoolean(QStringLiteral("success"));
        } catch (const JsonError& e) {
            throw unreadableAnswer(procedure, reply.body, e.text());
        }
        if (!success) {
            m_dialogs.showMessage(tr(QStringLiteral("Error beim Einlesen der Header")));
            notSent(QStringLiteral("Kopfdaten abgelehnt (success false)"));
        } else if (res == 1) {
            if (co_await sendSeriesWeighings(s.id, lastId, weighings, seriesName(s.devSn, s.testseriesId)) ==
                SeriesSent::Sent)
                ++m_sent;
            else
                notSent(QStringLiteral("nicht alle Wägungen angenommen"));
            if (m_progress) m_progress->stepIt();
        } else {
            m_dialogs.showMessage(tr(QStringLiteral("Fehler beim Einlesen der Header")));
            notSent(QStringLiteral("Kopfdaten abgelehnt (Result %1)").arg(res));
        }
    }
    co_return result;
}

Task<CloudUpload::SeriesSent> CloudUpload::sendSeriesWeighings(int testseriesId, int lastId,
                                                               QList<Weighing> weighings, QString name)
{
    const int n = int(weighings.size());
    const int chunks = n > ChunkSize ? (n + ChunkSize - 1) / ChunkSize : 1;
    int chunk = 0;
    int accepted = 0; // weighings the service confirmed
    JsonList list;
    // What the service may now hold of a series it did not take whole: its next upload posts a
    // new header and every weighing again, since the service offers no way to add to or remove
    // the first copy.
    auto leftPartial = [&](int uncertain) {
        if (accepted == 0 && uncertain == 0) return;
        m_partial << (uncertain == 0
                          ? tr(QStringLiteral(
                                   "Messreihe %1: vom Clouddienst angenommene Wägungen: %2 von %3, "
                                   "dann wurde das Senden abgebrochen. Beim nächsten Upload wird "
                                   "sie ganz gesendet; der Clouddienst hält sie dann womöglich "
                                   "doppelt."))
                                .arg(name, QString::number(accepted), QString::number(n))
                          : tr(QStringLiteral("Messreihe %1: sicher angenommene Wägungen: %2 von %3; ob die "
                                              "folgenden (%4) ankamen, ist unbekannt. Beim nächsten Upload "
                                              "wird sie ganz gesendet; der Clouddienst hält sie dann "
                                              "womöglich doppelt."))
                                .arg(name, QString::number(accepted), QString::number(n),
                                     QString::number(uncertain)));
        log(QStringLiteral("Messreihe %1 (Cloud-Id %2): %3 von %4 Wägungen angenommen, %5 unbekannt; der "
                           "Clouddienst hält sie womöglich doppelt")
                .arg(testseriesId)
                .arg(lastId)
                .arg(accepted)
                .arg(n)
                .arg(uncertain));
    };
    for (const Weighing& w : weighings) {
        JsonDocument item = weighingPayload(lastId, w.value, w.timestamp, w.mt, w.gender);
        list.add(item);
        if (m_progress) m_progress->animate();
        const bool last = chunk == chunks - 1;
        const int size = last ? n - ChunkSize * (chunks - 1) : ChunkSize;
        if (list.Count() == size) {
            bool taken = false;
            try {
                taken = co_await postChunk(list, testseriesId, chunk + 1, chunks);
            } catch (const FlokaError&) {
                // No answer, or one that cannot be read: this chunk may be stored or not.
                leftPartial(size);
                throw;
            }
            if (!taken) {
                // The series stops at its first refused chunk: what follows would only add to
                // a copy that is incomplete anyway.
                leftPartial(0);
                co_return SeriesSent::Refused;
            }
            accepted += size;
            list.clear();
            ++chunk;
        }
    }
    m_db.SendCheck(testseriesId);
    co_return SeriesSent::Sent;
}

Task<bool> CloudUpload::postChunk(const JsonList& chunk, int testseriesId, int number, int of)
{
    const QString procedure = QStringLiteral("insert_measurements_array");
    const CloudClient::Reply reply = co_await m_client.post(weighingPassword(), procedure, chunk.ToString());
    const JsonDocument resp = parseReply(reply);
    bool success = false;
    int res = 0;
    QString why;
    try {
        success = resp.getBoolean(QStringLiteral("success"));
        res = resp.getInteger(QStringLiteral("Result"));
        if (!success) why = resp.getString(QStringLiteral("error")); // not shown, but must be there
    } catch (const JsonError& e) {
        throw unreadableAnswer(procedure, reply.body, e.text());
    }
    if (!success) {
        m_dialogs.showMessage(tr(QStringLiteral("Fehler beim Einlesen der Messungen")));
        log(QStringLiteral("Messreihe %1: Teil %2 von %3 der Wägungen abgelehnt: %4")
                .arg(QString::number(testseriesId), QString::number(number), QString::number(of), why));
        co_return false;
    }
    if (res != 1) {
        log(QStringLiteral("Messreihe %1: Teil %2 von %3 der Wägungen nicht angenommen (Result %4)")
                .arg(testseriesId)
                .arg(number)
                .arg(of)
                .arg(res));
        co_return false;
    }
    co_return true;
}

Task<QString> CloudUpload::registerDevice(QString serial, QString password)
{
    const CloudClient::Reply r = co_await m_client.post(weighingPassword(), QStringLiteral("insert_device"),
                                                        devicePayload(serial, password).ToString());
    if (!r.ok) {
        m_dialogs.showError(r.error);
        co_return QString();
    }
    JsonDocument resp;
    try {
        resp.parse(QString::fromUtf8(r.body));
    } catch (const JsonError&) {
    }
    bool success = false;
    co_return resp.getBoolean(QStringLiteral("success"), success) && success
        ? tr(QStringLiteral("Gerät wurde erfolgreich hinzugefügt"))
        : tr(QStringLiteral("Fehler beim hochladen"));
}

Task<QString> CloudUpload::resetScale(QString serial)
{
    const CloudClient::Reply r = co_await m_client.post(weighingPassword(), QStringLiteral("reset_scale"),
                                                        resetPayload(serial).ToString());
    if (!r.ok) {
        m_dialogs.showError(r.error);
        co_return QString();
    }
    JsonDocument resp;
    try {
        resp.parse(QString::fromUtf8(r.body));
    } catch (const JsonError&) {
    }
    bool success = false;
    if (resp.getBoolean(QStringLiteral("success"), success) && success)
        co_return tr(QStringLiteral("Gerät wurde erfolgreich hinzugefügt"));
    co_return QString::fromUtf8(r.body);
}

QString CloudUpload::newestDeviceSn(Database& db)
{
    QSqlQuery q(db.connection());
    q.prepare(SqlText::lines({"select _id, dev_sn from houseslist", "order by _id desc limit 1"}));
    execOrThrow(q);
    return QueryRows::next(q) ? q.value(1).toString() : QString();
}

QString CloudUpload::generatePassword(QString& lengthField, QRandomGenerator& rng)
{
    if (lengthField.isEmpty())
        lengthField = QStringLiteral("8");
    const int n = lengthField.toInt();
    QString pw;
    for (int i = 0; i < n; ++i)
        pw += PasswordAlphabet.at(int(rng.bounded(quint32(PasswordAlphabet.size()))));
    return pw;
}
