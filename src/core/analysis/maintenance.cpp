/*
 * Carries out the corrections and deletions the user confirms. Each public operation asks through
 * Dialogs, runs its statements inside inTransaction, and logs what it removed. Before a deletion,
 * keepForUndo copies the rows about to go into temporary tables. That copy becomes the offered
 * undo only after the commit, when m_pendingUndo moves to m_undo, and a rollback withdraws any
 * offer. undoLastDelete inserts the kept rows back in another transaction and then forgets them,
 * as forgetUndo does when other changes make them stale.
 */
#include "core/analysis/maintenance.h"

#include "core/app/dialogs.h"
#include "core/app/errors.h"
#include "core/app/eventlog.h"
#include "core/db/database.h"
#include "core/db/queryrows.h"
#include "core/db/sqldate.h"
#include "core/i18n/translator.h"
#include "core/i18n/uilocale.h"

#include <QHash>

#include <QSqlError>
#include <QSqlQuery>

namespace {

// Prepares the statement, binds up to two named values and executes it. An empty name skips its
// binding. Any failure is thrown as DbError, which makes inTransaction roll back.
void execBound(QSqlDatabase& db, const QString& sql, const QString& name = QString(), const QVariant& v = QVariant(),
               const QString& name2 = QString(), const QVariant& v2 = QVariant())
{
    QSqlQuery q(db);
    if (!q.prepare(sql))
        throw DbError(q.lastError().text());
    if (!name.isEmpty())
        q.bindValue(name, v);
    if (!name2.isEmpty())
        q.bindValue(name2, v2);
    if (!q.exec())
        throw DbError(q.lastError().text());
}

} // namespace

Maintenance::Maintenance(Database& db, Translator& translator, EventLog& log, Dialogs& dialogs)
    : m_db(db), m_translator(translator), m_log(log), m_dialogs(dialogs)
{
}

template <typename F>
void Maintenance::inTransaction(F&& f)
{
    m_db.beginTransaction();
    // Reset so that a transaction that keeps nothing cannot publish a kind left over from an
    // earlier one.
    m_pendingUndo = Undo::None;
    try {
        f();
        m_db.commit();
    } catch (...) {
        m_db.rollback();
        // The kept rows of an earlier deletion may have gone with the rolled-back work.
        m_undo = Undo::None;
        throw;
    }
    // Only a committed deletion replaces the offered undo. A transaction without keepForUndo, such
    // as a gender change, leaves the earlier offer as it was.
    if (m_pendingUndo != Undo::None) {
        m_undo = m_pendingUndo;
        m_undoCount = m_pendingCount;
        m_pendingUndo = Undo::None;
    }
}

bool Maintenance::changeWeighingGender(int currentSeriesId, int measurementId)
{
    // A non-positive id means nothing is selected: nothing is asked, and false tells the caller
    // not to reload.
    if (currentSeriesId <= 0 || measurementId <= 0)
        return false;
    const int answer = m_dialogs.messageBox(
        m_translator.translate(QStringLiteral("Wollen Sie die Messung bearbeiten?")),
        Dialogs::ConfirmationMessage, Dialogs::Buttons(Dialogs::YesButton) | Dialogs::NoButton,
        {m_translator.translate(QStringLiteral("Ja")), m_translator.translate(QStringLiteral("Nein"))});
    if (answer != Dialogs::AnsweredYes)
        return false;
    // A gender dialog closed without a choice gives nullopt, which Genderaendern turns into false
    // without writing anything.
    return Genderaendern(getgender(), measurementId);
}

std::optional<Gender> Maintenance::getgender()
{
    const int r = m_dialogs.messageBox(
        m_translator.translate(QStringLiteral("Wählen Sie das gewünschte Geschlecht aus")),
        Dialogs::ConfirmationMessage,
        Dialogs::Buttons(Dialogs::YesButton) | Dialogs::NoButton | Dialogs::AllButton,
        {m_translator.translate(QStringLiteral("Männlich")),
         m_translator.translate(QStringLiteral("Weiblich")),
         m_translator.translate(QStringLiteral("Undefiniert"))});
    // The three buttons stand for the three genders: Yes is male, No is female and All is
    // undefined. Any other answer counts as closing the dialog.
    switch (r) {
    case Dialogs::AnsweredYes:
        return Gender::Male;
    case Dialogs::AnsweredNo:
        return Gender::Female;
    case Dialogs::AnsweredAll:
        return Gender::Undefined;
    default:
        return std::nullopt;
    }
}

bool Maintenance::Genderaendern(std::optional<Gender> s1, int t)
{
    if (!s1)
        return false;
    inTransaction([&] {
        execBound(m_db.connection(), QStringLiteral("Update measurements\nSet gender1 = :k\nWHERE _id =:t"),
                  QStringLiteral(":k"), code(*s1), QStringLiteral(":t"), t);
    });
    return true;
}

bool Maintenance::deleteWeighing(int currentSeriesId, int measurementId)
{
    if (currentSeriesId <= 0 || measurementId <= 0)
        return false;
    if (m_dialogs.askDestructive(
            m_translator.translate(QStringLiteral("Wollen Sie die ausgewählte Messung wirklich löschen?")),
            Dialogs::WarningMessage,
            Dialogs::Buttons(Dialogs::YesButton) | Dialogs::NoButton | Dialogs::CancelButton,
            {m_translator.translate(QStringLiteral("Ja")), m_translator.translate(QStringLiteral("Nein")),
             m_translator.translate(QStringLiteral("Abbrechen"))}) != Dialogs::AnsweredYes)
        return false;
    // A second yes/no question follows the first, and refusing either one leaves the weighing
    // untouched.
    if (m_dialogs.askDestructiveYN(m_translator.translate(QStringLiteral(
            "Sind Sie sich sicher, dass Sie die Messung löschen wollen?"))) != Dialogs::AnsweredYes)
        return false;
    inTransaction([&] {
        // No series row matches the condition "0", so only the weighing is kept. undoText does not
        // read the count for Undo::Weighing.
        keepForUndo(Undo::Weighing, QStringLiteral("0"), QStringLiteral("_id = %1").arg(measurementId), 0);
        DeleteRowMeasure(measurementId);
    });
    m_log.write(QStringLiteral("Löschen der Messung %1").arg(measurementId));
    return true;
}

void Maintenance::DeleteRowMeasure(int t)
{
    execBound(m_db.connection(), QStringLiteral("DELETE FROM measurements\nWHERE _id =:t"),
              QStringLiteral(":t"), t);
}

QStringList Maintenance::seriesNames(const QList<int>& ids)
{
    QSqlQuery q(m_db.connection());
    q.setForwardOnly(true);
    // The ids enter the statement as text through Selection::idList rather than as bound values.
    if (!q.exec(QStringLiteral("SELECT _id, date, houses_id, dev_sn FROM testseries WHERE _id IN %1")
                    .arg(Selection::idList(ids))))
        throw DbError(q.lastError().text());
    QHash<int, QString> byId;
    const QString house = m_translator.translate(QStringLiteral("Stall-Nr"));
    const QString serial = m_translator.translate(QStringLiteral("Seriennummer"));
    while (QueryRows::next(q)) {
        const QDate d = SqlDate::dateFromVariant(q.value(1));
        // A date that does not parse is shown as stored rather than dropped.
        byId.insert(q.value(0).toInt(), (d.isValid() ? UiLanguage::shortDate(d) : q.value(1).toString()) +
                                            QStringLiteral(", ") + house + QLatin1Char(' ') +
                                            q.value(2).toString() + QStringLiteral(", ") + serial +
                                            QLatin1Char(' ') + q.value(3).toString());
    }
    QStringList names;
    // Rebuilt in the order of ids, because the query returns its rows in an order of its own; ids
    // without a row are skipped.
    for (int id : ids)
        if (byId.contains(id)) names << byId.value(id);
    return names;
}

bool Maintenance::deleteSeries(const Selection& sel)
{
    if (sel.currentId <= 0)
        return false;
    // Taken once before the first deletion.
    const QList<int> ids = sel.effectiveIds();
    // The question names what goes, so that a wrong row is noticed before it is too late.
    constexpr int MaxNamed = 10;
    // Only the first ten ids are looked up and named. For example, 13 ids list ten names followed
    // by "… (+3)".
    QStringList names = seriesNames(ids.mid(0, MaxNamed));
    if (ids.size() > MaxNamed) names << QStringLiteral("\u2026 (+%1)").arg(ids.size() - MaxNamed);
    QString question =
        ids.size() == 1
            ? m_translator.translate(QStringLiteral("Wollen Sie die ausgewählte Messreihe wirklich löschen?"))
            : m_translator
                  .translate(QStringLiteral("Wollen Sie die %1 ausgewählten Messreihen wirklich löschen?"))
                  .arg(ids.size());
    // names is empty only when none of the first ten ids has a row; the question then stands
    // alone.
    if (!names.isEmpty()) question += QLatin1Char('\n') + names.join(QLatin1Char('\n'));
    if (m_dialogs.askDestructive(question, Dialogs::WarningMessage,
                                 Dialogs::Buttons(Dialogs::YesButton) | Dialogs::NoButton,
                                 {m_translator.translate(QStringLiteral("Ja")),
                                  m_translator.translate(QStringLiteral("Nein"))}) != Dialogs::AnsweredYes)
        return false;
    const QString list = Selection::idList(ids);
    inTransaction([&] {
        // One copy covers every chosen series and all of its weighings, together with the number
        // of series for the undo button.
        keepForUndo(Undo::Series, QStringLiteral("_id IN ") + list,
                    QStringLiteral("testseries_id IN ") + list, int(ids.size()));
        // A failure on any series rolls back every deletion before it.
        for (int t : ids)
            DeleteRow(t);
    });
    // The log names what went: "all" only when everything went.
    QStringList numbers;
    for (int t : ids)
        numbers << QString::number(t);
    m_log.write(QStringLiteral("Löschen der Messreihen %1").arg(numbers.join(QStringLiteral(", "))));
    return true;
}

void Maintenance::DeleteRow(int t)
{
    execBound(m_db.connection(), QStringLiteral("DELETE FROM measurements \nWHERE testseries_id =:t"),
              QStringLiteral(":t"), t);
    execBound(m_db.connection(), QStringLiteral("DELETE FROM testseries \nWHERE _id =:t"),
              QStringLiteral(":t"), t);
}

bool Maintenance::deleteAllSeries()
{
    if (m_dialogs.askDestructiveYN(m_translator.translate(QStringLiteral(
            "Sind Sie sich sicher, dass Sie ALLE Messreihen aus der Datenbank löschen wollen?"))) !=
        Dialogs::AnsweredYes)
        return false;
    inTransaction([&] {
        QSqlQuery q(m_db.connection());
        // Counted inside the transaction, just before the copy, so the undo button names the
        // number actually deleted. A failed count gives 0.
        const int n = q.exec(QStringLiteral("SELECT count(*) FROM testseries")) && QueryRows::next(q)
                          ? q.value(0).toInt()
                          : 0;
        // The condition "1" copies every row of both tables.
        keepForUndo(Undo::All, QStringLiteral("1"), QStringLiteral("1"), n);
        DeleteAllDB();
    });
    m_log.write(QStringLiteral("Löschen aller Messreihen"));
    return true;
}

void Maintenance::DeleteAllDB()
{
    execBound(m_db.connection(), QStringLiteral("DELETE FROM measurements"));
    execBound(m_db.connection(), QStringLiteral("DELETE FROM testseries"));
}

void Maintenance::keepForUndo(Undo kind, const QString& seriesWhere, const QString& weighingsWhere,
                              int seriesCount)
{
    // Temporary tables live with the connection and never reach the file; copied with
    // all their columns, the rows go back exactly as they were.
    dropUndoTables();
    execBound(m_db.connection(),
              QStringLiteral("CREATE TEMP TABLE undo_testseries AS SELECT * FROM main.testseries WHERE ") +
                  seriesWhere);
    execBound(m_db.connection(),
              QStringLiteral("CREATE TEMP TABLE undo_measurements AS SELECT * FROM main.measurements "
                             "WHERE ") +
                  weighingsWhere);
    // Offered only once the deletion has been committed.
    m_pendingUndo = kind;
    m_pendingCount = seriesCount;
}

void Maintenance::forgetUndo()
{
    m_undo = Undo::None;
    m_undoCount = 0;
    // Skipped on a closed connection, whose temporary tables no longer exist.
    if (m_db.isOpen()) dropUndoTables();
}

void Maintenance::dropUndoTables()
{
    QSqlQuery q(m_db.connection());
    // Results are not checked. IF EXISTS lets the first deletion of a session run with nothing to
    // drop.
    q.exec(QStringLiteral("DROP TABLE IF EXISTS temp.undo_testseries"));
    q.exec(QStringLiteral("DROP TABLE IF EXISTS temp.undo_measurements"));
}

QString Maintenance::undoText() const
{
    switch (m_undo) {
    case Undo::None:
        return {};
    case Undo::Weighing:
        return m_translator.translate(QStringLiteral("Gelöschte Messung wiederherstellen"));
    case Undo::Series:
    case Undo::All:
        // Deleting 3 series reads "3 gelöschte Messreihen wiederherstellen". For All, the count is
        // the one taken before the tables were emptied.
        return m_undoCount == 1
                   ? m_translator.translate(QStringLiteral("Gelöschte Messreihe wiederherstellen"))
                   : m_translator.translate(QStringLiteral("%1 gelöschte Messreihen wiederherstellen"))
                         .arg(m_undoCount);
    }
    return {};
}

void Maintenance::undoLastDelete()
{
    if (m_undo == Undo::None) return;
    try {
        inTransaction([&] {
            // Series go back before their weighings, the reverse of the order DeleteRow removes
            // them in.
            execBound(m_db.connection(),
                      QStringLiteral("INSERT INTO main.testseries SELECT * FROM temp.undo_testseries"));
            execBound(m_db.connection(),
                      QStringLiteral("INSERT INTO main.measurements SELECT * FROM temp.undo_measurements"));
        });
    } catch (const DbError& e) {
        // A failed restore discards the kept rows as well, so the same undo is not offered again;
        // the rollback has already left the data as it was before.
        forgetUndo();
        throw DbError(m_translator.translate(
                          QStringLiteral("Die gelöschten Daten konnten nicht wiederhergestellt werden.")) +
                      QLatin1Char('\n') + e.text());
    }
    forgetUndo();
    m_log.write(QStringLiteral("Löschen rückgängig gemacht"));
}
