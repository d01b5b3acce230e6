#include "core/flocks/flockbook.h"

#include "core/app/dialogs.h"
#include "core/app/errors.h"
#include "core/db/datamodule.h"
#include "core/db/queryrows.h"
#include "core/db/sqldate.h"
#include "core/db/sqllines.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>

namespace {

QSqlQuery prepared(Tdm& dm, const QString& sql)
{
    QSqlQuery q(dm.connection());
    q.setForwardOnly(true);
    if (!q.prepare(sql)) throw DbError(q.lastError().text());
    return q;
}

int intResult(QSqlQuery& q)
{
    execOrThrow(q);
    return QueryRows::next(q) ? q.value(0).toInt() : 0;
}

std::optional<double> optionalReal(const QVariant& v)
{
    if (v.isNull()) return std::nullopt;
    return v.toDouble();
}

// A figure the day does not have is stored as NULL.
QVariant realOrNull(bool computed, double v)
{
    return computed ? QVariant(v) : QVariant(QMetaType(QMetaType::Double));
}

StatisticRow statisticRow(const QSqlQuery& q)
{
    StatisticRow r;
    r.id = q.value(QStringLiteral("_id")).toInt();
    r.date = SqlDate::dateFromVariant(q.value(QStringLiteral("date")));
    r.house = q.value(QStringLiteral("houeses_id")).toInt();
    r.smin = q.value(QStringLiteral("smin")).toInt();
    r.smax = q.value(QStringLiteral("smax")).toInt();
    r.savg = q.value(QStringLiteral("savg")).toDouble();
    r.scount = q.value(QStringLiteral("scount")).toInt();
    r.sdeviation = optionalReal(q.value(QStringLiteral("sdeviation")));
    r.scv = optionalReal(q.value(QStringLiteral("scv")));
    r.suniformity = optionalReal(q.value(QStringLiteral("suniformity")));
    r.sumUp = q.value(QStringLiteral("sumUp")).toInt();
    return r;
}

FlockRow flockRow(const QSqlQuery& q)
{
    FlockRow f;
    f.id = q.value(QStringLiteral("_id")).toInt();
    f.name = q.value(QStringLiteral("name")).toString();
    f.house = q.value(QStringLiteral("number")).toInt();
    f.hatch = SqlDate::dateFromVariant(q.value(QStringLiteral("Schlupfdatum")));
    f.origin = q.value(QStringLiteral("Herrkunft")).toString();
    f.breed = q.value(QStringLiteral("Tierart")).toString();
    f.checkIn = SqlDate::dateFromVariant(q.value(QStringLiteral("Checkin")));
    if (!q.value(QStringLiteral("Checkout")).isNull())
        f.checkOut = SqlDate::dateFromVariant(q.value(QStringLiteral("Checkout")));
    return f;
}

const char* const kFlockList =
    "SELECT _id ,description as name, number , hatchdate as Schlupfdatum, origin as Herrkunft, "
    "race as Tierart, check_in as Checkin , check_out Checkout from flocks";

} // namespace

bool DialogFlockQuestions::confirmUpdate()
{
    const QString msg =
        m_dialogs.tr(QStringLiteral("Es besteht schon ein Eintrag mit der Herde bei der Stallnummer. "
                                    "Wollen Sie die Daten wirklich aktualisieren?"));
    return m_dialogs.MyMessageDlg(msg, Dialogs::mtConfirmation, Dialogs::mbOK,
                                  {m_dialogs.tr(QStringLiteral("OK"))}) == Dialogs::mrOk;
}

std::optional<QString> DialogFlockQuestions::checkOutDate(const QString& preset)
{
    QString value = preset;
    if (!m_dialogs.InputQuery(
            m_dialogs.tr(QStringLiteral("Check-out")),
            m_dialogs.tr(QStringLiteral("Geben Sie das Check-out Datum ein, um den Stall freizugeben.")),
            value, Dialogs::Reference::Flocks))
        return std::nullopt;
    return value;
}

FlockBook::FlockBook(Tdm& dm) : m_dm(dm) {}

FlockBook::SaveResult FlockBook::save(const FlockInput& in, FlockQuestions& questions)
{
    Dialogs& dlg = m_dm.dialogs();
    if (in.house == 0) {
        dlg.MyMessageDlgOK(m_dm.tr(QStringLiteral("Es befinden sich keine Daten")), Dialogs::mtWarning);
        return SaveResult::NoHouse;
    }
    if (in.name.isEmpty() || in.origin.isEmpty() || in.breed.isEmpty()) {
        dlg.MyMessageDlgOK(m_dm.tr(QStringLiteral("Es wurden nicht alle Felder ausgefüllt")),
                           Dialogs::mtWarning);
        return SaveResult::MissingField;
    }
    // Birds are hatched before they come into the house and leave it after they came.
    if (in.hatch.isValid() && in.checkIn.isValid() && in.hatch > in.checkIn) {
        dlg.MyMessageDlgOK(m_dm.tr(QStringLiteral("Das Schlupfdatum liegt nach dem Check-In.")),
                           Dialogs::mtWarning);
        return SaveResult::BadDates;
    }
    if (in.checkOut && in.checkOut->isValid() && in.checkIn.isValid() && *in.checkOut < in.checkIn) {
        dlg.MyMessageDlgOK(m_dm.tr(QStringLiteral("Das Check-Out liegt vor dem Check-In.")),
                           Dialogs::mtWarning);
        return SaveResult::BadDates;
    }
    if (flockCount(in.house) == 0) {
        QSqlQuery q = prepared(
            m_dm,
            SqlText::lines({"INSERT INTO flocks (number, hatchdate, race, origin, check_in ,description) VALUES ",
                   "(:number, :hatchdate, :race,:origin, :check_in, :description)"}));
        q.bindValue(QStringLiteral(":number"), in.house);
        q.bindValue(QStringLiteral(":hatchdate"), SqlDate::toText(in.hatch));
        q.bindValue(QStringLiteral(":race"), in.breed);
        q.bindValue(QStringLiteral(":origin"), in.origin);
        q.bindValue(QStringLiteral(":check_in"), SqlDate::toText(in.checkIn));
        q.bindValue(QStringLiteral(":description"), in.name);
        if (!q.exec()) {
            // Without its flock row nothing else is tied or counted: say what failed, not success.
            dlg.showError(q.lastError().text());
            return SaveResult::Failed;
        }
        InsertStats(in.house, in.checkIn, in.checkOut);
        dlg.MyMessageDlgOK(m_dm.tr(QStringLiteral("Sie haben erfolgreich Ihre Herdenstammdaten gespeichert")),
                           Dialogs::mtInformation);
        return SaveResult::CheckedIn;
    }

    if (!questions.confirmUpdate()) return SaveResult::Declined;
    if (openFlockCount(in.house) > 0) InsertStats(in.house, in.checkIn, in.checkOut);
    QSqlQuery q =
        prepared(m_dm, SqlText::lines({"Update flocks",
                              "SET hatchdate = :t , race = :k, origin = :q , description = :p, check_in = :u",
                              "WHERE number = :houseid"}));
    q.bindValue(QStringLiteral(":t"), SqlDate::toText(in.hatch));
    q.bindValue(QStringLiteral(":k"), in.breed);
    q.bindValue(QStringLiteral(":q"), in.origin);
    q.bindValue(QStringLiteral(":p"), in.name);
    q.bindValue(QStringLiteral(":u"), SqlDate::toText(in.checkIn));
    q.bindValue(QStringLiteral(":houseid"), in.house);
    execOrThrow(q);
    dlg.MyMessageDlgOK(m_dm.tr(QStringLiteral("Sie haben erfolgreich Ihre Herdenstammdaten aktualisiert!")),
                       Dialogs::mtInformation);
    return SaveResult::Updated;
}

void FlockBook::InsertStats(int houseID, const QDate& checkin, const std::optional<QDate>& checkout)
{
    const QString since = SqlDate::toText(checkin);
    m_dm.beginTransaction();
    try {
        // The house's own newest flock takes the house's series since its check-in.
        const int flockId = newestFlock(houseID);
        if (flockId > 0) {
            // A series that changes its flock is no longer on the central server as it is here:
            // its mark goes, and the next push brings the server's copy up to date.
            QSqlQuery tie = prepared(m_dm, SqlText::lines({"UPDATE testseries", "SET flocks_id = :d, central_server = NULL",
                                                  "WHERE houses_id = :t and date >= :c and flocks_id IS NOT :d"}));
            tie.bindValue(QStringLiteral(":d"), flockId);
            tie.bindValue(QStringLiteral(":t"), houseID);
            tie.bindValue(QStringLiteral(":c"), since);
            execOrThrow(tie);
        }

        QSqlQuery days =
            prepared(m_dm, SqlText::lines({"SELECT DISTINCT date(t.date) as day from testseries t",
                                  "WHERE t.houses_id = :t and t.date >= :d", "order by day ASC"}));
        days.bindValue(QStringLiteral(":t"), houseID);
        days.bindValue(QStringLiteral(":d"), since);
        execOrThrow(days);
        QList<QDate> dayList;
        while (QueryRows::next(days))
            dayList << SqlDate::dateFromVariant(days.value(0));
        days.finish();

        QSqlQuery drop =
            prepared(m_dm, SqlText::lines({"DELETE FROM statistic", "WHERE houeses_id = :h and date(date) = :d"}));
        QSqlQuery ins = prepared(m_dm, SqlText::lines({"INSERT INTO statistic (date, houeses_id, smin, smax, savg, "
                                              "scount, sdeviation, scv, suniformity, sumUp) VALUES ",
                                              "(:date, :houeses_id, :smin, :smax, :savg, "
                                              ":scount,:sdeviation, :scv, :suniformity, :sumUp)"}));
        for (const QDate& day : dayList) {
            if (!day.isValid()) continue;
            const THorde h = DailyStatistics::compute(m_dm, houseID, day);
            const bool several = DailyStatistics::severalSeries(m_dm, houseID, day);
            drop.bindValue(QStringLiteral(":h"), houseID);
            drop.bindValue(QStringLiteral(":d"), SqlDate::toText(day));
            execOrThrow(drop);
            ins.bindValue(QStringLiteral(":date"), SqlDate::toText(day));
            ins.bindValue(QStringLiteral(":houeses_id"), houseID);
            ins.bindValue(QStringLiteral(":smin"), h.min);
            ins.bindValue(QStringLiteral(":smax"), h.max);
            ins.bindValue(QStringLiteral(":savg"), h.avg);
            ins.bindValue(QStringLiteral(":scount"), h.anzahl);
            ins.bindValue(QStringLiteral(":sdeviation"), realOrNull(h.stdaComputed, h.stda));
            ins.bindValue(QStringLiteral(":scv"), realOrNull(h.stdaComputed, h.varianz));
            ins.bindValue(QStringLiteral(":suniformity"), realOrNull(h.unifComputed, h.unif));
            ins.bindValue(QStringLiteral(":sumUp"), several ? 1 : 0);
            execOrThrow(ins);
        }

        if (checkout) {
            QSqlQuery out = prepared(m_dm, SqlText::lines({"UPDATE flocks", "SET check_out = :d",
                                                  "WHERE number = :t and check_out is NULL"}));
            out.bindValue(QStringLiteral(":d"), SqlDate::toText(*checkout));
            out.bindValue(QStringLiteral(":t"), houseID);
            execOrThrow(out);
        }
        m_dm.commit();
    } catch (...) {
        m_dm.rollback();
        throw;
    }
}

int FlockBook::newestFlock(int house)
{
    QSqlQuery q =
        prepared(m_dm, SqlText::lines({"select _id from flocks", "WHERE number = :t", "order by _id  DESC LIMIT 1"}));
    q.bindValue(QStringLiteral(":t"), house);
    return intResult(q);
}

int FlockBook::flockCount(int house)
{
    QSqlQuery q = prepared(m_dm, SqlText::lines({"SELECT count(*) from flocks", "WHERE number = :houseid"}));
    q.bindValue(QStringLiteral(":houseid"), house);
    return intResult(q);
}

int FlockBook::openFlockCount(int house)
{
    QSqlQuery q = prepared(
        m_dm, SqlText::lines({"SELECT Count(*) as cnt from flocks", "WHERE check_out IS NULL and number = :houseid"}));
    q.bindValue(QStringLiteral(":houseid"), house);
    return intResult(q);
}

QList<FlockRow> FlockBook::flocks()
{
    QSqlQuery q = prepared(m_dm, QString::fromLatin1(kFlockList));
    execOrThrow(q);
    QList<FlockRow> r;
    while (QueryRows::next(q))
        r << flockRow(q);
    return r;
}

std::optional<FlockRow> FlockBook::flock(int id)
{
    QSqlQuery q = prepared(m_dm, QString::fromLatin1(kFlockList) + QStringLiteral("\nWHERE _id = :t"));
    q.bindValue(QStringLiteral(":t"), id);
    execOrThrow(q);
    if (!QueryRows::next(q)) return std::nullopt;
    return flockRow(q);
}

bool FlockBook::checkOut(int flockId, const QDate& date)
{
    if (!flock(flockId)) return false;
    m_dm.UpdateCheckOut(flockId, date);
    return true;
}

QList<StatisticRow> FlockBook::statisticRows(int house)
{
    // Date order, so that a day computed again keeps its place on the chart.
    QSqlQuery q = prepared(
        m_dm, SqlText::lines({"SELECT * from statistic", "WHERE houeses_id = :t", "ORDER BY date ASC, _id ASC"}));
    q.bindValue(QStringLiteral(":t"), house);
    execOrThrow(q);
    QList<StatisticRow> r;
    while (QueryRows::next(q))
        r << statisticRow(q);
    return r;
}

std::optional<StatisticRow> FlockBook::newestRow(int house)
{
    QSqlQuery q = prepared(
        m_dm, SqlText::lines({"SELECT * from statistic", "WHERE houeses_id = :t", "order by date desc limit 1 "}));
    q.bindValue(QStringLiteral(":t"), house);
    execOrThrow(q);
    if (!QueryRows::next(q)) return std::nullopt;
    return statisticRow(q);
}

int FlockBook::maxSmax(int house)
{
    QSqlQuery q = prepared(m_dm, SqlText::lines({"Select Max(smax) as max from statistic", "WHERE houeses_id = :t"}));
    q.bindValue(QStringLiteral(":t"), house);
    return intResult(q);
}
