/*
 * Keeps the flocks table and the per-day statistic table in step. save() and checkOut() check the
 * input against the house's flocks, which flocksOfHouse reads newest first. They then open a
 * transaction, write the flock row and call recompute(), which reassigns testseries rows to the
 * flock by house and date range and rebuilds all of that flock's statistic rows from
 * DailyStatistics. InsertStats() runs the same recompute for a house's newest flock. The anonymous
 * helpers prepare forward-only queries on the context's connection and map result columns, by
 * their SQL aliases, into FlockRow and StatisticRow. Each write path commits only after recompute
 * returns, and rolls back and rethrows on any exception.
 */
#include "core/flocks/flockbook.h"

#include "core/app/dialogs.h"
#include "core/app/errors.h"
#include "core/app/settings.h"
#include "core/db/appcontext.h"
#include "core/db/queryrows.h"
#include "core/db/sqldate.h"
#include "core/db/sqllines.h"
#include "core/i18n/translator.h"
#include "core/i18n/uilocale.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>

namespace {

// Prepares `sql` on the context's connection. A prepare failure throws DbError with the driver's
// text instead of returning an unusable query. Forward-only fits the single pass each caller makes
// over its rows.
QSqlQuery prepared(AppContext& dm, const QString& sql)
{
    QSqlQuery q(dm.connection());
    q.setForwardOnly(true);
    if (!q.prepare(sql)) throw DbError(q.lastError().text());
    return q;
}

// Runs the query and returns column 0 of the first row. A query with no row yields 0, which
// newestFlock uses to mean that a house has no flock.
int intResult(QSqlQuery& q)
{
    execOrThrow(q);
    return QueryRows::next(q) ? q.value(0).toInt() : 0;
}

// NULL becomes nullopt, so a missing figure is not read back as 0.0.
std::optional<double> optionalReal(const QVariant& v)
{
    if (v.isNull()) return std::nullopt;
    return v.toDouble();
}

// A figure the day does not have is stored as NULL.
QVariant realOrNull(bool computed, double v)
{
    // A QVariant built from the Double meta type alone is a typed null, so the bound parameter
    // becomes SQL NULL. For example, a day with deviationComputed false stores NULL in both
    // sdeviation and scv.
    return computed ? QVariant(v) : QVariant(QMetaType(QMetaType::Double));
}

// Reads the row by column name, so the column order of SELECT * does not matter; the house column
// is spelled houeses_id as in the table. The three spread figures go through optionalReal so that
// their NULLs survive.
StatisticRow statisticRow(const QSqlQuery& q)
{
    StatisticRow r;
    r.id = q.value(QStringLiteral("_id")).toInt();
    r.date = SqlDate::dateFromVariant(q.value(QStringLiteral("date")));
    r.house = q.value(QStringLiteral("houeses_id")).toInt();
    r.flock = q.value(QStringLiteral("flocks_id")).toInt();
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

// The column names here are the aliases that kFlockList gives (name, Schlupfdatum, Herrkunft,
// Tierart, Checkin, Checkout), not the table's own names. This only works on queries built from
// kFlockList.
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
    // A NULL check_out leaves checkOut as a default, invalid QDate. The rest of the file reads
    // that as a flock still in the house.
    if (!q.value(QStringLiteral("Checkout")).isNull())
        f.checkOut = SqlDate::dateFromVariant(q.value(QStringLiteral("Checkout")));
    return f;
}

// A date in a message, as the selected UI language writes it.
QString userDate(const QDate& d)
{
    // Reads the language setting on every call and formats with that language's locale.
    return UiLanguage::shortDate(
        d, UiLanguage::locale(UiLanguage::positionOfCode(Settings().value(Keys::Lang))));
}

// Shared base of every flock read. flocksOfHouse and flock append their own WHERE and ORDER BY, so
// this text must end without a clause. It has no ORDER BY, so flocks() returns rows in the
// database's order.
const char* const kFlockList =
    "SELECT _id ,description as name, number , hatchdate as Schlupfdatum, origin as Herrkunft, "
    "race as Tierart, check_in as Checkin , check_out Checkout from flocks";

} // namespace

// Returns true only when the confirmation box is answered with OK; any other answer declines the
// update.
bool DialogFlockQuestions::confirmUpdate()
{
    const QString msg =
        m_dialogs.tr(QStringLiteral("Es besteht schon ein Eintrag mit der Herde bei der Stallnummer. "
                                    "Wollen Sie die Daten wirklich aktualisieren?"));
    return m_dialogs.messageBox(msg, Dialogs::ConfirmationMessage, Dialogs::OkButton,
                                  {m_dialogs.tr(QStringLiteral("OK"))}) == Dialogs::AnsweredOk;
}

// askText edits `value` in place. A false return gives nullopt; otherwise the result is the text
// as typed, not parsed.
std::optional<QString> DialogFlockQuestions::checkOutDate(const QString& preset)
{
    QString value = preset;
    if (!m_dialogs.askText(
            m_dialogs.tr(QStringLiteral("Check-out")),
            m_dialogs.tr(QStringLiteral("Geben Sie das Check-out Datum ein, um den Stall freizugeben.")),
            value, Dialogs::Reference::Flocks))
        return std::nullopt;
    return value;
}

FlockBook::FlockBook(AppContext& dm) : m_dm(dm) {}

// Returns an empty string when the check-in is acceptable. Any missing piece passes: no previous
// flock, a previous flock without a check-out, or no check-in. Because the test is >=, a check-in
// on the previous flock's check-out day passes and one a day earlier is refused.
QString FlockBook::checkInAfterPrevious(const FlockInput& in, const std::optional<FlockRow>& previous)
{
    // A flock comes in on the day the previous one left at the earliest.
    if (!previous || !previous->checkOut.isValid() || !in.checkIn.isValid() ||
        in.checkIn >= previous->checkOut)
        return {};
    return m_dm.tr(QStringLiteral("Der Check-In liegt vor dem Check-Out der vorigen Herde (%1)."))
        .arg(userDate(previous->checkOut));
}

// Each refusal informs the user and returns before any transaction is opened, so a refused save
// writes nothing. The checks run in a fixed order and only the first failure is reported.
FlockBook::SaveResult FlockBook::save(const FlockInput& in, FlockQuestions& questions)
{
    Dialogs& dlg = m_dm.dialogs();
    if (in.house == 0) {
        dlg.inform(m_dm.tr(QStringLiteral("Es befinden sich keine Daten")), Dialogs::WarningMessage);
        return SaveResult::NoHouse;
    }
    if (in.name.isEmpty() || in.origin.isEmpty() || in.breed.isEmpty()) {
        dlg.inform(m_dm.tr(QStringLiteral("Es wurden nicht alle Felder ausgefüllt")),
                           Dialogs::WarningMessage);
        return SaveResult::MissingField;
    }
    // Birds are hatched before they come into the house and leave it after they came.
    if (in.hatch.isValid() && in.checkIn.isValid() && in.hatch > in.checkIn) {
        dlg.inform(m_dm.tr(QStringLiteral("Das Schlupfdatum liegt nach dem Check-In.")),
                           Dialogs::WarningMessage);
        return SaveResult::BadDates;
    }
    if (in.checkOut && in.checkOut->isValid() && in.checkIn.isValid() && *in.checkOut < in.checkIn) {
        dlg.inform(m_dm.tr(QStringLiteral("Das Check-Out liegt vor dem Check-In.")),
                           Dialogs::WarningMessage);
        return SaveResult::BadDates;
    }
    // Only the flock still in the house is updated; a checked-out one keeps its record and the
    // house takes a new flock.
    const QList<FlockRow> ofHouse = flocksOfHouse(in.house);
    // flocksOfHouse is newest first, so the house has a flock in exactly when its newest row has
    // no valid check-out.
    const bool stillIn = !ofHouse.isEmpty() && !ofHouse.first().checkOut.isValid();
    // The previous flock is the one before the flock being saved. That is index 1 when the newest
    // is still in (the newest is the one updated), and index 0 otherwise (the new row will be
    // newer than all). Example: [A open, B out] gives B, [B out] gives B, and [] gives none.
    const std::optional<FlockRow> previous =
        ofHouse.size() > (stillIn ? 1 : 0) ? std::optional(ofHouse.at(stillIn ? 1 : 0)) : std::nullopt;
    // Asked before the date check, so declining returns Declined even when the dates would have
    // been refused.
    if (stillIn && !questions.confirmUpdate()) return SaveResult::Declined;
    if (const QString refused = checkInAfterPrevious(in, previous); !refused.isEmpty()) {
        dlg.inform(refused, Dialogs::WarningMessage);
        return SaveResult::BadDates;
    }

    // From here on every write, setCheckOut and recompute included, shares this one transaction.
    m_dm.beginTransaction();
    int flockId = 0;
    try {
        if (stillIn) {
            // The update keeps the flock's id and house; only its master data and check-in change.
            flockId = ofHouse.first().id;
            QSqlQuery q = prepared(
                m_dm, SqlText::lines(
                          {"Update flocks",
                           "SET hatchdate = :t , race = :k, origin = :q , description = :p, check_in = :u",
                           "WHERE _id = :flock"}));
            q.bindValue(QStringLiteral(":t"), SqlDate::toText(in.hatch));
            q.bindValue(QStringLiteral(":k"), in.breed);
            q.bindValue(QStringLiteral(":q"), in.origin);
            q.bindValue(QStringLiteral(":p"), in.name);
            q.bindValue(QStringLiteral(":u"), SqlDate::toText(in.checkIn));
            q.bindValue(QStringLiteral(":flock"), flockId);
            execOrThrow(q);
        } else {
            QSqlQuery q = prepared(
                m_dm,
                SqlText::lines(
                    {"INSERT INTO flocks (number, hatchdate, race, origin, check_in ,description) VALUES ",
                     "(:number, :hatchdate, :race,:origin, :check_in, :description)"}));
            q.bindValue(QStringLiteral(":number"), in.house);
            q.bindValue(QStringLiteral(":hatchdate"), SqlDate::toText(in.hatch));
            q.bindValue(QStringLiteral(":race"), in.breed);
            q.bindValue(QStringLiteral(":origin"), in.origin);
            q.bindValue(QStringLiteral(":check_in"), SqlDate::toText(in.checkIn));
            q.bindValue(QStringLiteral(":description"), in.name);
            // A failed insert is reported and rolled back here rather than thrown, so the caller
            // gets Failed. The catch below only handles errors from the later steps.
            if (!q.exec()) {
                // Without its flock row nothing else is tied or counted: say what failed, not success.
                const QString error = q.lastError().text();
                m_dm.rollback();
                dlg.showError(error);
                return SaveResult::Failed;
            }
            // The new row's id is what series and statistic rows are tied to.
            flockId = q.lastInsertId().toInt();
        }
        // The same optional check-out is passed to recompute as the end of the stay; without one,
        // the stay counts to an open end.
        if (in.checkOut) setCheckOut(flockId, *in.checkOut);
        // The typed check-in, not a stored one, is the start of the stay.
        recompute(flockId, in.house, in.checkIn, in.checkOut);
        m_dm.commit();
    } catch (...) {
        m_dm.rollback();
        throw;
    }
    if (stillIn) {
        dlg.inform(
            m_dm.tr(QStringLiteral("Sie haben erfolgreich Ihre Herdenstammdaten aktualisiert!")),
            Dialogs::InformationMessage);
        return SaveResult::Updated;
    }
    dlg.inform(m_dm.tr(QStringLiteral("Sie haben erfolgreich Ihre Herdenstammdaten gespeichert")),
                       Dialogs::InformationMessage);
    return SaveResult::CheckedIn;
}

// newestFlock returns 0 for a house without flocks. flock(0) then yields nullopt unless a row has
// id 0, so nothing is written and the empty transaction commits.
void FlockBook::InsertStats(int houseID, const QDate& checkin, const std::optional<QDate>& checkout)
{
    m_dm.beginTransaction();
    try {
        // Daily rows belong to a flock: a house without one has nothing to count.
        if (const std::optional<FlockRow> f = flock(newestFlock(houseID))) {
            if (checkout) setCheckOut(f->id, *checkout);
            // The end of the stay is the given check-out, else the flock's stored one, else open.
            // Recounting a checked-out flock without a date therefore keeps its old end.
            const std::optional<QDate> until = checkout                ? checkout
                                               : f->checkOut.isValid() ? std::optional(f->checkOut)
                                                                       : std::nullopt;
            recompute(f->id, houseID, checkin, until);
        }
        m_dm.commit();
    } catch (...) {
        m_dm.rollback();
        throw;
    }
}

void FlockBook::setCheckOut(int flockId, const QDate& date)
{
    m_dm.UpdateCheckOut(flockId, date);
}

// Works in four steps: untie, tie, list the flock's days, then delete and rewrite its statistic
// rows. Untie and tie must finish before the day list, or days of series just moved in or out
// would be missed or kept.
void FlockBook::recompute(int flockId, int house, const QDate& from, const std::optional<QDate>& to)
{
    const QString since = SqlDate::toText(from);
    // An open flock's stay has no end yet.
    const QString until = to && to->isValid() ? SqlDate::toText(*to) : QStringLiteral("9999-12-31");

    // Series that left the flock's stay (its dates or their house changed) are no longer its.
    QSqlQuery untie = prepared(
        m_dm, SqlText::lines(
                  {"UPDATE testseries SET flocks_id = NULL",
                   "WHERE flocks_id = :f AND (houses_id IS NOT :h OR date < :from OR date(date) > :until)"}));
    untie.bindValue(QStringLiteral(":f"), flockId);
    untie.bindValue(QStringLiteral(":h"), house);
    untie.bindValue(QStringLiteral(":from"), since);
    untie.bindValue(QStringLiteral(":until"), until);
    // IS NOT also unties series whose houses_id is NULL, which a plain <> would skip.
    execOrThrow(untie);

    // A series that changes its flock loses its central mark by the file's own trigger, and the
    // next push brings the server's copy up to date. On the day one flock left and the next came,
    // a series keeps the flock it was counted with.
    QSqlQuery tie = prepared(
        m_dm, SqlText::lines(
                  {"UPDATE testseries SET flocks_id = :f",
                   "WHERE houses_id = :h AND date >= :from AND date(date) <= :until AND flocks_id IS NOT :f",
                   "AND NOT EXISTS (SELECT 1 FROM flocks o WHERE o._id = testseries.flocks_id",
                   " AND o._id <> :f AND o.number = :h AND date(testseries.date) >= date(o.check_in)",
                   " AND (o.check_out IS NULL OR date(testseries.date) <= date(o.check_out)))"}));
    // flocks_id IS NOT :f takes series tied to no flock and skips those already this flock's. The
    // NOT EXISTS leaves a series with another flock of the same house whose stay covers the
    // series' day. On a changeover day that is both the old flock's check-out and this flock's
    // check-in, a series already tied to the old flock stays there.
    tie.bindValue(QStringLiteral(":f"), flockId);
    tie.bindValue(QStringLiteral(":h"), house);
    tie.bindValue(QStringLiteral(":from"), since);
    tie.bindValue(QStringLiteral(":until"), until);
    execOrThrow(tie);

    // Days are read after tying, so they are exactly the days on which this flock now has series,
    // oldest first.
    QSqlQuery days = prepared(m_dm, SqlText::lines({"SELECT DISTINCT date(t.date) as day from testseries t",
                                                    "WHERE t.flocks_id = :f", "order by day ASC"}));
    days.bindValue(QStringLiteral(":f"), flockId);
    execOrThrow(days);
    QList<QDate> dayList;
    while (QueryRows::next(days))
        dayList << SqlDate::dateFromVariant(days.value(0));
    // Releases the result set before the delete and the inserts that follow.
    days.finish();

    // The flock's days are written again as a whole: a day computed again replaces its row, and
    // a day no longer the flock's loses it.
    QSqlQuery drop = prepared(m_dm, SqlText::lines({"DELETE FROM statistic", "WHERE flocks_id = :f"}));
    drop.bindValue(QStringLiteral(":f"), flockId);
    execOrThrow(drop);
    // Prepared once and bound again for each day.
    QSqlQuery ins =
        prepared(m_dm, SqlText::lines({"INSERT INTO statistic (date, houeses_id, smin, smax, savg, "
                                       "scount, sdeviation, scv, suniformity, sumUp, flocks_id) VALUES ",
                                       "(:date, :houeses_id, :smin, :smax, :savg, "
                                       ":scount,:sdeviation, :scv, :suniformity, :sumUp, :flocks_id)"}));
    for (const QDate& day : dayList) {
        // A day whose text does not parse as a date is skipped, not written.
        if (!day.isValid()) continue;
        const DailyFlockFigures h = DailyStatistics::compute(m_dm, flockId, day);
        const bool several = DailyStatistics::severalSeries(m_dm, flockId, day);
        ins.bindValue(QStringLiteral(":date"), SqlDate::toText(day));
        ins.bindValue(QStringLiteral(":houeses_id"), house);
        ins.bindValue(QStringLiteral(":smin"), h.min);
        ins.bindValue(QStringLiteral(":smax"), h.max);
        ins.bindValue(QStringLiteral(":savg"), h.avg);
        ins.bindValue(QStringLiteral(":scount"), h.birds);
        ins.bindValue(QStringLiteral(":sdeviation"), realOrNull(h.deviationComputed, h.deviation));
        ins.bindValue(QStringLiteral(":scv"), realOrNull(h.deviationComputed, h.cv));
        ins.bindValue(QStringLiteral(":suniformity"), realOrNull(h.uniformityComputed, h.uniformity));
        // sumUp stores the severalSeries answer as 1 or 0.
        ins.bindValue(QStringLiteral(":sumUp"), several ? 1 : 0);
        ins.bindValue(QStringLiteral(":flocks_id"), flockId);
        execOrThrow(ins);
    }
}

// Newest means the highest _id, not the latest check-in; a checked-out flock counts.
int FlockBook::newestFlock(int house)
{
    QSqlQuery q = prepared(
        m_dm, SqlText::lines({"select _id from flocks", "WHERE number = :t", "order by _id  DESC LIMIT 1"}));
    q.bindValue(QStringLiteral(":t"), house);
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

QList<FlockRow> FlockBook::flocksOfHouse(int house)
{
    QSqlQuery q = prepared(m_dm, QString::fromLatin1(kFlockList) +
                                     QStringLiteral("\nWHERE number = :h\nORDER BY _id DESC"));
    q.bindValue(QStringLiteral(":h"), house);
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

// Checks before opening the transaction. A missing flock, a date before its check-in, or a date
// after the next flock's check-in each return a refusal without writing.
FlockBook::CheckOutResult FlockBook::checkOut(int flockId, const QDate& date)
{
    const std::optional<FlockRow> f = flock(flockId);
    if (!f) return CheckOutResult::NoFlock;
    if (f->checkIn.isValid() && date < f->checkIn) return CheckOutResult::BeforeCheckIn;
    // The house's next flock came in on that day at the latest.
    const QList<FlockRow> ofHouse = flocksOfHouse(f->house);
    // Starts at 1 because the newest flock, at index 0, has no next flock. A check-out on the next
    // flock's check-in day is allowed, since only a later date is refused.
    for (qsizetype i = 1; i < ofHouse.size(); ++i)
        if (ofHouse.at(i).id == f->id) {
            const QDate next = ofHouse.at(i - 1).checkIn;
            if (next.isValid() && date > next) return CheckOutResult::AfterNextCheckIn;
        }
    m_dm.beginTransaction();
    try {
        setCheckOut(f->id, date);
        // The stored check-in is the start of the stay and the new date its end.
        recompute(f->id, f->house, f->checkIn, date);
        m_dm.commit();
    } catch (...) {
        m_dm.rollback();
        throw;
    }
    return CheckOutResult::Done;
}

// The result carries no date, so the next flock's check-in is looked up again the same way
// checkOut() did. Done and NoFlock give an empty string.
QString FlockBook::checkOutRefusal(int flockId, CheckOutResult r)
{
    switch (r) {
    case CheckOutResult::BeforeCheckIn:
        return m_dm.tr(QStringLiteral("Das Check-Out liegt vor dem Check-In."));
    case CheckOutResult::AfterNextCheckIn: {
        QDate next;
        if (const std::optional<FlockRow> f = flock(flockId)) {
            const QList<FlockRow> ofHouse = flocksOfHouse(f->house);
            for (qsizetype i = 1; i < ofHouse.size(); ++i)
                if (ofHouse.at(i).id == flockId) next = ofHouse.at(i - 1).checkIn;
        }
        return m_dm.tr(QStringLiteral("Das Check-Out liegt nach dem Check-In der nächsten Herde (%1)."))
            .arg(userDate(next));
    }
    case CheckOutResult::NoFlock:
    case CheckOutResult::Done:
        break;
    }
    return {};
}

QList<StatisticRow> FlockBook::statisticRows(int flockId)
{
    // Date order, so that a day computed again keeps its place on the chart.
    QSqlQuery q = prepared(m_dm, SqlText::lines({"SELECT * from statistic", "WHERE flocks_id = :f",
                                                 "ORDER BY date ASC, _id ASC"}));
    q.bindValue(QStringLiteral(":f"), flockId);
    execOrThrow(q);
    QList<StatisticRow> r;
    while (QueryRows::next(q))
        r << statisticRow(q);
    return r;
}

std::optional<StatisticRow> FlockBook::newestRow(int flockId)
{
    // The latest date wins; among rows of one date, the one with the highest _id.
    QSqlQuery q = prepared(m_dm, SqlText::lines({"SELECT * from statistic", "WHERE flocks_id = :f",
                                                 "order by date desc, _id desc limit 1 "}));
    q.bindValue(QStringLiteral(":f"), flockId);
    execOrThrow(q);
    if (!QueryRows::next(q)) return std::nullopt;
    return statisticRow(q);
}

int FlockBook::maxSmax(int flockId)
{
    // MAX over no rows gives one NULL value, which toInt() in intResult turns into 0.
    QSqlQuery q =
        prepared(m_dm, SqlText::lines({"Select Max(smax) as max from statistic", "WHERE flocks_id = :f"}));
    q.bindValue(QStringLiteral(":f"), flockId);
    return intResult(q);
}
