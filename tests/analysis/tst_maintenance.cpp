/*
 * Exercises the Maintenance operations against a real database file built by AnalysisDb: changing
 * a weighing's gender, deleting one weighing, the chosen series or all series, and undoing the
 * last deletion. Each test queues answers on db.dialogs before it constructs Maintenance, calls
 * one operation, and then checks four things: the return value, the rows left in the tables, the
 * questions recorded in db.dialogs.asked, and the log files under the data directory. The queued
 * answers are consumed in the order Maintenance asks its questions, so each list must follow that
 * order. Undo state lives inside one Maintenance object, so the undo tests keep the same instance
 * from the deletion through to the undo.
 */
#include "analysisdb.h"
#include "core/analysis/maintenance.h"
#include "core/app/datadir.h"
#include "core/app/errors.h"

#include <QDir>
#include <QSqlRecord>
#include <QtTest>

// Corrections and deletions on a real database file, confirmed through scripted dialogs.
class TestMaintenance : public QObject
{
    Q_OBJECT
private:
    // Joins the text of every file in the Protokoll folder of the data directory. A test can then
    // search for a log phrase without knowing which file received it. A missing folder lists no
    // files and gives an empty string.
    static QString logText()
    {
        QString all;
        const QDir d(DataDir::path() + QStringLiteral("/Protokoll"));
        for (const QString& f : d.entryList(QDir::Files)) {
            QFile file(d.filePath(f));
            file.open(QIODevice::ReadOnly);
            all += QString::fromUtf8(file.readAll());
        }
        return all;
    }
    // Flocks and daily statistics that no deletion may touch.
    static void addFlockAndStatistic(AnalysisDb& db)
    {
        // These rows are controls. deleteSeries and deleteAll later require each of these two
        // tables to still hold exactly one row.
        db.exec(QStringLiteral("INSERT INTO flocks (number, description) VALUES (7, 'Herde 7')"));
        db.exec(QStringLiteral("INSERT INTO statistic (date, houeses_id, scount) VALUES ('2024-03-05', 7, 4)"));
    }

private Q_SLOTS:
    void changeGender_data()
    {
        // The answers are queued in order. The first one answers the edit confirmation. The second
        // one picks the gender, where Yes, No and All stand for the buttons captioned Männlich,
        // Weiblich and Undefiniert. "expected" is the gender1 stored for weighing 2 afterwards,
        // and "questions" is the number of dialogs shown.
        QTest::addColumn<QList<int>>("answers");
        QTest::addColumn<int>("expected");
        QTest::addColumn<int>("questions");
        QTest::addColumn<bool>("changed");
        QTest::newRow("male") << QList<int>{Dialogs::AnsweredYes, Dialogs::AnsweredYes} << 2 << 2 << true;
        QTest::newRow("female") << QList<int>{Dialogs::AnsweredYes, Dialogs::AnsweredNo} << 1 << 2 << true;
        QTest::newRow("undetermined") << QList<int>{Dialogs::AnsweredYes, Dialogs::AnsweredAll} << 3 << 2 << true;
        // Cancel at the gender choice leaves weighing 2 at its original gender 2. The call returns
        // false even though the first question was confirmed.
        QTest::newRow("choice closed") << QList<int>{Dialogs::AnsweredYes, Dialogs::AnsweredCancel} << 2 << 2 << false;
        // Declining the first question ends the operation before the gender choice, so only one
        // dialog is recorded.
        QTest::newRow("not confirmed") << QList<int>{Dialogs::AnsweredNo} << 2 << 1 << false;
    }
    void changeGender()
    {
        QFETCH(QList<int>, answers);
        QFETCH(int, expected);
        QFETCH(int, questions);
        AnalysisDb db;
        const int t = db.addSeries();
        // The queries below address these two weighings as _id 1 and _id 2 in insertion order.
        // Weighing 1 is female (gender 1) and must keep that gender, which shows the update
        // touches only the targeted row.
        db.addWeighings(t, {{1000, 1, 1}, {1100, 1, 2}});
        for (int a : answers)
            db.dialogs.answer(a);
        // Maintenance reads the answers that were already queued on db.dialogs, so queueing has to
        // happen before the calls below.
        Maintenance m(*db.dm, db.dm->translator(), db.dm->eventLog(), db.dialogs);
        QTEST(m.changeWeighingGender(t, 2), "changed");
        QCOMPARE(db.count("SELECT gender1 FROM measurements WHERE _id = 2"), qint64(expected));
        QCOMPARE(db.count("SELECT gender1 FROM measurements WHERE _id = 1"), qint64(1));
        QCOMPARE(db.dialogs.asked.size(), questions);
        QCOMPARE(db.dialogs.asked.at(0).text, QStringLiteral("Wollen Sie die Messung bearbeiten?"));
        QCOMPARE(db.dialogs.asked.at(0).captions, (QStringList{"Ja", "Nein"}));
        // The gender question only appears when the first question was answered Yes.
        if (questions > 1) {
            const auto& q = db.dialogs.asked.at(1);
            QCOMPARE(q.text, QStringLiteral("Wählen Sie das gewünschte Geschlecht aus"));
            // The gender choice reuses the Yes, No and All buttons with new captions. The answer
            // codes therefore map to genders (Yes→2, No→1, All→3) rather than to yes or no.
            QCOMPARE(q.buttons, Dialogs::Buttons(Dialogs::YesButton) | Dialogs::NoButton | Dialogs::AllButton);
            QCOMPARE(q.captions, (QStringList{"Männlich", "Weiblich", "Undefiniert"}));
        }
    }

    void noCurrentSeriesDoesNothing()
    {
        AnalysisDb db;
        db.addWeighings(db.addSeries(), {{1000}});
        Maintenance m(*db.dm, db.dm->translator(), db.dm->eventLog(), db.dialogs);
        // Series id 0 and an empty Selection stand for no current row. Each call must return false
        // before asking anything, and the empty asked list and the untouched single measurement
        // prove it.
        QVERIFY(!m.changeWeighingGender(0, 1));
        QVERIFY(!m.deleteWeighing(0, 1));
        Selection none;
        QVERIFY(!m.deleteSeries(none));
        QVERIFY(db.dialogs.asked.isEmpty());
        QCOMPARE(db.count("SELECT count(*) FROM measurements"), qint64(1));
    }

    void deleteWeighing_data()
    {
        // Deleting a weighing needs two confirmations. Only Yes to both deletes it. No or Cancel
        // at the first question ends the operation, so the second question is never asked.
        QTest::addColumn<QList<int>>("answers");
        QTest::addColumn<bool>("deleted");
        QTest::newRow("yes, yes") << QList<int>{Dialogs::AnsweredYes, Dialogs::AnsweredYes} << true;
        QTest::newRow("yes, no") << QList<int>{Dialogs::AnsweredYes, Dialogs::AnsweredNo} << false;
        QTest::newRow("no") << QList<int>{Dialogs::AnsweredNo} << false;
        QTest::newRow("cancel") << QList<int>{Dialogs::AnsweredCancel} << false;
    }
    void deleteWeighing()
    {
        QFETCH(QList<int>, answers);
        QFETCH(bool, deleted);
        AnalysisDb db;
        const int t = db.addSeries();
        db.addWeighings(t, {{1000}, {1100}, {1200}});
        for (int a : answers)
            db.dialogs.answer(a);
        Maintenance m(*db.dm, db.dm->translator(), db.dm->eventLog(), db.dialogs);
        // With three weighings, a confirmed deletion removes exactly _id 2 and leaves 2 rows; any
        // refusal leaves all 3.
        QCOMPARE(m.deleteWeighing(t, 2), deleted);
        QCOMPARE(db.count("SELECT count(*) FROM measurements WHERE _id = 2"), qint64(deleted ? 0 : 1));
        QCOMPARE(db.count("SELECT count(*) FROM measurements"), qint64(deleted ? 2 : 3));
        QCOMPARE(db.dialogs.asked.at(0).text, QStringLiteral("Wollen Sie die ausgewählte Messung wirklich löschen?"));
        // The first question is raised as a warning, unlike the plain questions of the other
        // operations.
        QCOMPARE(db.dialogs.asked.at(0).type, int(Dialogs::WarningMessage));
        QCOMPARE(db.dialogs.asked.at(0).captions, (QStringList{"Ja", "Nein", "Abbrechen"}));
        // Only the "yes, ..." rows queue a second answer, and only they reach the second question.
        if (answers.size() > 1)
            QCOMPARE(db.dialogs.asked.at(1).text,
                     QStringLiteral("Sind Sie sich sicher, dass Sie die Messung löschen wollen?"));
        // Enter keeps the weighing.
        for (const auto& a : db.dialogs.asked)
            QVERIFY(a.safeDefault);
    }

    // A long selection names its first ten series and says how many more go.
    void deleteQuestionOfManySeries()
    {
        AnalysisDb db;
        Selection sel;
        // Twelve series with house i, farm 1 and serial S0 to S11. No date is passed, so each
        // series gets the date that addSeries stores by default.
        for (int i = 0; i < 12; ++i)
            sel.selectedIds << db.addSeries(i, 1, QStringLiteral("S%1").arg(i));
        sel.currentId = sel.selectedIds.first();
        // No keeps all 12 series, so only the text of the long question is inspected.
        db.dialogs.answer(Dialogs::AnsweredNo);
        Maintenance m(*db.dm, db.dm->translator(), db.dm->eventLog(), db.dialogs);
        QVERIFY(!m.deleteSeries(sel));
        const QStringList lines = db.dialogs.asked.at(0).text.split(QLatin1Char('\n'));
        // The expected text has 12 lines: one heading, ten series lines, and a tail that counts
        // the 12 − 10 = 2 series not named.
        QCOMPARE(lines.size(), 12);
        // Each series line reads date, house as Stall-Nr, and serial, separated by commas. The
        // date here is the default one from addSeries.
        QCOMPARE(lines.at(1), QStringLiteral("2024-03-05, Stall-Nr 0, Seriennummer S0"));
        QCOMPARE(lines.at(10), QStringLiteral("2024-03-05, Stall-Nr 9, Seriennummer S9"));
        QCOMPARE(lines.at(11), QStringLiteral("\u2026 (+2)"));
        QCOMPARE(db.count("SELECT count(*) FROM testseries"), qint64(12));
    }

    void deleteSeries_data()
    {
        // Each index picks one of the five series created in deleteSeries. When selectedIdx is
        // empty, only the current row is deleted. Otherwise exactly the selected series go.
        QTest::addColumn<QList<int>>("selectedIdx"); // indexes into the five series
        QTest::addColumn<int>("currentIdx");
        QTest::addColumn<int>("answer");
        QTest::addColumn<QList<int>>("remainingIdx");
        QTest::newRow("three selected") << QList<int>{0, 2, 3} << 2 << int(Dialogs::AnsweredYes) << QList<int>{1, 4};
        QTest::newRow("none selected: the current row") << QList<int>{} << 4 << int(Dialogs::AnsweredYes)
                                                        << QList<int>{0, 1, 2, 3};
        // Answering No keeps all five series and their weighings, so remainingIdx lists every
        // index.
        QTest::newRow("not confirmed") << QList<int>{0, 1} << 0 << int(Dialogs::AnsweredNo) << QList<int>{0, 1, 2, 3, 4};
    }
    void deleteSeries()
    {
        QFETCH(QList<int>, selectedIdx);
        QFETCH(int, currentIdx);
        QFETCH(int, answer);
        QFETCH(QList<int>, remainingIdx);
        AnalysisDb db;
        addFlockAndStatistic(db);
        QList<int> ids;
        for (int i = 0; i < 5; ++i) {
            // The house 10+i, farm 1, serial SN-i and start date 2024-03-0(i+1) are the values the
            // expected question lines are rebuilt from below. Each series gets two weighings, so
            // the measurement count must equal 2 per surviving series.
            ids << db.addSeries(10 + i, 1, QStringLiteral("SN-%1").arg(i),
                                QStringLiteral("2024-03-0%1 07:59:00").arg(i + 1));
            db.addWeighings(ids.last(), {{1000 + i}, {2000 + i}});
        }
        Selection sel;
        for (int i : selectedIdx)
            sel.selectedIds << ids.at(i);
        sel.currentId = ids.at(currentIdx);
        db.dialogs.answer(answer);
        Maintenance m(*db.dm, db.dm->translator(), db.dm->eventLog(), db.dialogs);
        // deleteSeries reports true only when the single question was answered Yes.
        QCOMPARE(m.deleteSeries(sel), answer == Dialogs::AnsweredYes);
        QStringList remaining;
        // The surviving ids are read in _id order and compared as strings with the ids expected to
        // remain.
        QSqlQuery q = db.exec(QStringLiteral("SELECT _id FROM testseries ORDER BY _id"));
        while (q.next())
            remaining << q.value(0).toString();
        QStringList expected;
        for (int i : remainingIdx)
            expected << QString::number(ids.at(i));
        QCOMPARE(remaining, expected);
        QCOMPARE(db.count("SELECT count(*) FROM measurements"), qint64(2 * remainingIdx.size()));
        // No measurement may point at a deleted series, so its weighings go with it.
        QCOMPARE(db.count("SELECT count(*) FROM measurements WHERE testseries_id NOT IN (SELECT _id FROM testseries)"),
                 qint64(0));
        QCOMPARE(db.count("SELECT count(*) FROM flocks"), qint64(1));
        QCOMPARE(db.count("SELECT count(*) FROM statistic"), qint64(1));
        QCOMPARE(db.dialogs.asked.size(), 1);
        QCOMPARE(db.dialogs.asked.at(0).captions, (QStringList{"Ja", "Nein"}));
        QVERIFY(db.dialogs.asked.at(0).safeDefault);
        // The question is about series and names every one of them, each on its own line.
        const QList<int> asked = selectedIdx.isEmpty() ? QList<int>{currentIdx} : selectedIdx;
        // One series takes the singular heading. Several take the plural heading with their count,
        // for example "Wollen Sie die 3 ausgewählten Messreihen wirklich löschen?" for the
        // three-selected row.
        QStringList question{
            asked.size() == 1 ? QStringLiteral("Wollen Sie die ausgewählte Messreihe wirklich löschen?")
                              : QStringLiteral("Wollen Sie die %1 ausgewählten Messreihen wirklich löschen?")
                                    .arg(asked.size())};
        QStringList askedIds;
        for (int i : asked) {
            question << QStringLiteral("2024-03-0%1, Stall-Nr %2, Seriennummer SN-%3")
                            .arg(i + 1)
                            .arg(10 + i)
                            .arg(i);
            askedIds << QString::number(ids.at(i));
        }
        QCOMPARE(db.dialogs.asked.at(0).text, question.join(QLatin1Char('\n')));
        // The log names the series that went, and never claims that all of them went.
        QCOMPARE(logText().contains(QStringLiteral("Löschen der Messreihen ") +
                                    askedIds.join(QStringLiteral(", "))),
                 answer == Dialogs::AnsweredYes);
        // Deleting a selection is never logged with the phrase that deleteAllSeries uses.
        QVERIFY(!logText().contains(QStringLiteral("Löschen aller Messreihen")));
        // A confirmed deletion can be undone; a refused one leaves nothing to undo.
        QCOMPARE(m.canUndo(), answer == Dialogs::AnsweredYes);
    }

    // A failure in the middle of deleting several series leaves all of them in place.
    void deleteSeriesIsAllOrNothing()
    {
        AnalysisDb db;
        const int a = db.addSeries();
        db.addWeighings(a, {{1000}});
        const int b = db.addSeries();
        db.addWeighings(b, {{1000}});
        // This SQLite trigger aborts any DELETE of series b. Whichever series is removed first,
        // the abort must leave both series and both measurements in place, so the deletion has to
        // succeed or fail as one unit.
        db.exec(QStringLiteral("CREATE TRIGGER keep BEFORE DELETE ON testseries WHEN old._id = %1 "
                               "BEGIN SELECT RAISE(ABORT, 'series is locked'); END").arg(b));
        Selection sel;
        sel.selectedIds = {a, b};
        sel.currentId = a;
        db.dialogs.answer(Dialogs::AnsweredYes);
        Maintenance m(*db.dm, db.dm->translator(), db.dm->eventLog(), db.dialogs);
        // The database error surfaces as a DbError thrown out of deleteSeries; the call does not
        // return false.
        QVERIFY_THROWS_EXCEPTION(DbError, m.deleteSeries(sel));
        QCOMPARE(db.count("SELECT count(*) FROM testseries"), qint64(2));
        QCOMPARE(db.count("SELECT count(*) FROM measurements"), qint64(2));
        // A failed deletion writes no log entry at all, so the log line may only follow a
        // successful deletion.
        QVERIFY(!logText().contains(QStringLiteral("Löschen")));
        // Nothing went, so there is nothing to take back.
        QVERIFY(!m.canUndo());
    }

    void deleteAll_data()
    {
        QTest::addColumn<int>("answer");
        QTest::newRow("yes") << int(Dialogs::AnsweredYes);
        QTest::newRow("no") << int(Dialogs::AnsweredNo);
    }
    void deleteAll()
    {
        QFETCH(int, answer);
        AnalysisDb db;
        addFlockAndStatistic(db);
        // Two series hold three weighings in total. Yes empties both testseries and measurements,
        // and No leaves 2 and 3 rows.
        db.addWeighings(db.addSeries(), {{1000}, {1100}});
        db.addWeighings(db.addSeries(), {{1200}});
        db.dialogs.answer(answer);
        Maintenance m(*db.dm, db.dm->translator(), db.dm->eventLog(), db.dialogs);
        const bool yes = answer == Dialogs::AnsweredYes;
        QCOMPARE(m.deleteAllSeries(), yes);
        QCOMPARE(db.count("SELECT count(*) FROM testseries"), qint64(yes ? 0 : 2));
        QCOMPARE(db.count("SELECT count(*) FROM measurements"), qint64(yes ? 0 : 3));
        // Deleting all series must not reach the flocks or statistic tables in either case.
        QCOMPARE(db.count("SELECT count(*) FROM flocks"), qint64(1));
        QCOMPARE(db.count("SELECT count(*) FROM statistic"), qint64(1));
        QCOMPARE(db.dialogs.asked.at(0).text,
                 QStringLiteral("Sind Sie sich sicher, dass Sie ALLE Messreihen aus der Datenbank löschen wollen?"));
        QVERIFY(db.dialogs.asked.at(0).safeDefault);
        // Only the confirmed case is logged, and it is logged with the phrase for deleting all
        // series.
        QCOMPARE(logText().contains(QStringLiteral("Löschen aller Messreihen")), yes);
    }

    // Every row of both tables, column by column, to compare before and after.
    static QStringList dump(AnalysisDb& db)
    {
        // Each row is prefixed with its table name and taken in _id order. Two dumps are therefore
        // equal only when every id and every column value match. SELECT * keeps the comparison
        // independent of the column list.
        QStringList rows;
        for (const char* table : {"testseries", "measurements"}) {
            QSqlQuery q = db.exec(QStringLiteral("SELECT * FROM %1 ORDER BY _id").arg(QLatin1String(table)));
            while (q.next()) {
                QStringList fields{QLatin1String(table)};
                for (int c = 0; c < q.record().count(); ++c)
                    fields << q.value(c).toString();
                rows << fields.join(QLatin1Char('|'));
            }
        }
        return rows;
    }

    // The last deletion of each kind comes back exactly as it was, ids included, and only once.
    void undoBringsBackTheLastDeletion_data()
    {
        // "kind" names which deletion is made. "button" is the undo text expected afterwards, with
        // singular wording for one series and a count for several.
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("button");
        QTest::newRow("one weighing") << "weighing"
                                      << "Gelöschte Messung wiederherstellen";
        QTest::newRow("one series") << "series"
                                    << "Gelöschte Messreihe wiederherstellen";
        QTest::newRow("two series") << "two"
                                    << "2 gelöschte Messreihen wiederherstellen";
        QTest::newRow("all series") << "all"
                                    << "3 gelöschte Messreihen wiederherstellen";
    }
    void undoBringsBackTheLastDeletion()
    {
        QFETCH(QString, kind);
        AnalysisDb db;
        QList<int> ids;
        for (int i = 0; i < 3; ++i) {
            ids << db.addSeries(10 + i, 1, QStringLiteral("SN-%1").arg(i));
            // Counts 1 and 2 and genders 1 and 2 give the weighings non-default column values,
            // which an exact restore must bring back as well.
            db.addWeighings(ids.last(), {{1000 + i, 1, 1}, {2000 + i, 2, 2}});
        }
        const QStringList before = dump(db);
        Maintenance m(*db.dm, db.dm->translator(), db.dm->eventLog(), db.dialogs);
        QVERIFY(!m.canUndo());
        Selection sel;
        // The current row is the second series. It is deleted in the "one series" row. In the "two
        // series" row, the selection of the first and third series takes its place.
        sel.currentId = ids.at(1);
        if (kind == QLatin1String("weighing")) {
            db.dialogs.answer(Dialogs::AnsweredYes);
            db.dialogs.answer(Dialogs::AnsweredYes);
            // If ids follow insertion order, measurement _id 3 is the first weighing of the second
            // series. Both confirmations are queued because deleteWeighing asks twice.
            QVERIFY(m.deleteWeighing(ids.at(1), 3));
        } else if (kind == QLatin1String("all")) {
            db.dialogs.answer(Dialogs::AnsweredYes);
            QVERIFY(m.deleteAllSeries());
        } else {
            if (kind == QLatin1String("two")) sel.selectedIds = {ids.at(0), ids.at(2)};
            db.dialogs.answer(Dialogs::AnsweredYes);
            QVERIFY(m.deleteSeries(sel));
        }
        // The deletion must have changed the dump; otherwise the equality after the undo would
        // prove nothing.
        QVERIFY(dump(db) != before);
        QVERIFY(m.canUndo());
        // undoText gives the undo button its caption, worded for what is kept.
        QTEST(m.undoText(), "button");
        m.undoLastDelete();
        QCOMPARE(dump(db), before);
        QVERIFY(!m.canUndo());
        // The undo is logged under its own phrase.
        QVERIFY(logText().contains(QStringLiteral("Löschen rückgängig gemacht")));
        // Used up: a second undo changes nothing.
        m.undoLastDelete();
        QCOMPARE(dump(db), before);
    }

    // Only the last deletion is kept; a forgotten one and one whose ids were taken meanwhile
    // do not come back, and the failed attempt changes nothing.
    void undoKeepsOnlyWhatCanComeBack()
    {
        AnalysisDb db;
        // Two series, a and b, each with one weighing, deleted one after the other through the
        // current row.
        const int a = db.addSeries(7, 1, QStringLiteral("A"));
        db.addWeighings(a, {{1000}});
        const int b = db.addSeries(8, 1, QStringLiteral("B"));
        db.addWeighings(b, {{1100}});
        Maintenance m(*db.dm, db.dm->translator(), db.dm->eventLog(), db.dialogs);
        Selection sel;
        sel.currentId = a;
        db.dialogs.answer(Dialogs::AnsweredYes);
        QVERIFY(m.deleteSeries(sel));
        sel.currentId = b;
        db.dialogs.answer(Dialogs::AnsweredYes);
        QVERIFY(m.deleteSeries(sel));
        // Only b, the last deletion, comes back. Deleting b replaced what was kept for a, so a
        // stays gone.
        m.undoLastDelete();
        QCOMPARE(db.count(QStringLiteral("SELECT count(*) FROM testseries WHERE _id = %1").arg(b)),
                 qint64(1));
        QCOMPARE(db.count(QStringLiteral("SELECT count(*) FROM testseries WHERE _id = %1").arg(a)),
                 qint64(0));

        sel.currentId = b;
        db.dialogs.answer(Dialogs::AnsweredYes);
        QVERIFY(m.deleteSeries(sel));
        // forgetUndo drops the kept deletion, so the following undo does nothing and no series
        // returns.
        m.forgetUndo();
        QVERIFY(!m.canUndo());
        m.undoLastDelete();
        QCOMPARE(db.count("SELECT count(*) FROM testseries"), qint64(0));

        const int c = db.addSeries(9, 1, QStringLiteral("C"));
        db.addWeighings(c, {{1200}});
        sel.currentId = c;
        db.dialogs.answer(Dialogs::AnsweredYes);
        QVERIFY(m.deleteSeries(sel));
        // Something else takes the id meanwhile.
        db.exec(
            QStringLiteral("INSERT INTO testseries (_id, testseries_id, dev_sn) VALUES (%1, 5, 'X')").arg(c));
        // The clash surfaces as a DbError. The kept deletion is discarded, so canUndo turns false.
        QVERIFY_THROWS_EXCEPTION(DbError, m.undoLastDelete());
        QVERIFY(!m.canUndo());
        // Only the intruding row remains and none of c's weighings reappear, so the failed restore
        // was rolled back completely.
        QCOMPARE(db.count("SELECT count(*) FROM testseries"), qint64(1));
        QCOMPARE(db.count("SELECT count(*) FROM measurements"), qint64(0));
    }
};

QTEST_MAIN(TestMaintenance)
#include "tst_maintenance.moc"
