// The push of upload mode "2" against a real PostgreSQL server of the test's own, as the data
// change: edits here after or during a push, rows the server cannot take, deletions, corrected
// identities, the views and statistics, the flocks and the server's schema.

#include "pushfixture.h"

class TestCentralPushContent : public QObject
{
    Q_OBJECT
    CentralServer m_server;

    CentralPush::Result push(Farm& farm, Recorder* rec = nullptr)
    {
        CentralPush p(*farm.dm, farm.dm->translator(), farm.dm->eventLog(), farm.config());
        p.setProgress(rec);
        startAndWait(&p, &CentralPush::finished, [&p] { p.start(); });
        return p.result();
    }

private Q_SLOTS:
    void initTestCase()
    {
        QString why;
        bool skip = false;
        if (!m_server.start(true, why, skip)) {
            if (skip) QSKIP(qPrintable(why));
            QFAIL(qPrintable(why));
        }
    }

    // The local file changed after the push, by whatever program: the next push finds every
    // difference by content (not by count, not by a mark) and makes the server's series equal,
    // in one transaction; weighings that did not change are not sent again.
    void editsAfterThePush_data()
    {
        QTest::addColumn<QString>("edit"); // on the local file; %1 is the edited series
        QTest::addColumn<bool>("weighingsChange");
        QTest::addColumn<bool>("checkIn"); // a flock is checked in before the next push as well
        QTest::newRow("gender corrected")
            << "UPDATE measurements SET gender1 = 2 WHERE testseries_id = %1" << true << false;
        QTest::newRow("weighings deleted")
            << "DELETE FROM measurements WHERE testseries_id = %1 AND number > 45" << true << false;
        QTest::newRow("weighings deleted, then a flock checked in")
            << "DELETE FROM measurements WHERE testseries_id = %1 AND number > 45" << true << true;
        QTest::newRow("one weight corrected")
            << "UPDATE measurements SET value = value + 1 WHERE testseries_id = %1 AND number = 7" << true
            << false;
        QTest::newRow("birds of a weighing corrected")
            << "UPDATE measurements SET mt = 2 WHERE testseries_id = %1 AND number = 9" << true << false;
        QTest::newRow("weighing added")
            << "INSERT INTO measurements (testseries_id, value, mt, timestamp, number, gender1) "
               "VALUES (%1, 1234, 1, '2025-05-12 08:00:00', 51, 1)"
            << true << false;
        QTest::newRow("house changed")
            << "UPDATE testseries SET houses_id = 9 WHERE _id = %1" << false << false;
        QTest::newRow("comment written")
            << "UPDATE testseries SET comment = 'nachgewogen' WHERE _id = %1" << false << false;
    }
    void editsAfterThePush()
    {
        QFETCH(QString, edit);
        QFETCH(bool, weighingsChange);
        QFETCH(bool, checkIn);
        const QString db = m_server.freshDatabase();
        Farm farm(m_server, db, QStringLiteral("Hof X"));
        const int edited = farm.addSeries(QStringLiteral("7101-0001"), 3, 4, T0, 50);
        const int kept = farm.addSeries(QStringLiteral("7101-0001"), 4, 4, T0.addDays(1), 20);
        QVERIFY(push(farm).complete());
        const QString keptBefore = serverWeighings(m_server, db, kept);

        QVERIFY(exec(farm, edit.arg(edited)));
        if (checkIn) {
            YesToAll yes;
            FlockBook book(*farm.dm);
            QCOMPARE(book.save(flockInHouse4(QStringLiteral("Durchgang 3")), yes),
                     FlockBook::SaveResult::CheckedIn);
        }
        const CentralPush::Result r = push(farm);
        QVERIFY2(r.complete(), qPrintable(r.stopText + r.reasons.join(QLatin1Char('\n'))));
        QCOMPARE(r.planned, checkIn ? 2 : 1);
        QCOMPARE(r.replaced, weighingsChange ? 1 : 0);
        QCOMPARE(r.sent, weighingsChange ? 1 : 0);
        QCOMPARE(r.already, r.planned - r.sent);
        QCOMPARE(serverWeighings(m_server, db, edited), localWeighings(farm, edited));
        QCOMPARE(serverWeighings(m_server, db, kept), keptBefore);
        QSqlQuery q(farm.dm->connection());
        QVERIFY(q.exec(QStringLiteral("SELECT printf('%s|%s|%s', houses_id, coalesce(comment, ''), "
                                      "coalesce(flocks_id, '')) FROM testseries WHERE _id = %1")
                           .arg(edited)));
        QVERIFY(q.next());
        QCOMPARE(m_server.pg.value(QStringLiteral("SELECT format('%s|%s|%s', house, coalesce(comment, ''), "
                                                  "coalesce(flock_local_id::text, '')) FROM floka.series "
                                                  "WHERE local_id = %1")
                                       .arg(edited),
                                   db),
                 q.value(0).toString());
        const ServerContents c = ServerContents::of(m_server, db);
        QCOMPARE(c.series, 2);
        QCOMPARE(c.halfSeries, 0);
        QCOMPARE(farm.markedCount(), 2);

        // Equal now: nothing more to send.
        const CentralPush::Result again = push(farm);
        QVERIFY(again.complete());
        QCOMPARE(again.planned, 0);
    }

    // Another program changes a series while it is being pushed (the window stores a weighing,
    // corrects a gender, writes a comment): the push does not mark it as held, and the next
    // push makes the server equal to the file; a series left alone is not read again.
    void changedDuringThePush_data()
    {
        QTest::addColumn<QString>("edit"); // %1 is the series being sent
        QTest::addColumn<bool>("weighingsChange");
        QTest::newRow("weighing added")
            << "INSERT INTO measurements (testseries_id, value, mt, timestamp, number, gender1) "
               "VALUES (%1, 1234, 1, '2025-05-13 08:00:00', 30001, 1)"
            << true;
        QTest::newRow("gender corrected")
            << "UPDATE measurements SET gender1 = 2 WHERE testseries_id = %1 AND number = 5" << true;
        QTest::newRow("comment written")
            << "UPDATE testseries SET comment = 'nachgewogen' WHERE _id = %1" << false;
    }
    void changedDuringThePush()
    {
        QFETCH(QString, edit);
        QFETCH(bool, weighingsChange);
        const QString db = m_server.freshDatabase();
        Farm farm(m_server, db, QStringLiteral("Hof W"));
        const int kept = farm.addSeries(QStringLiteral("7301-0001"), 1, 2, T0, 40);
        const int edited = farm.addSeries(QStringLiteral("7301-0001"), 2, 2, T0.addDays(1), 30000);

        Recorder rec;
        rec.cutSeries = 2;
        rec.onFirstBlockOfSeries = [&] {
            QSqlDatabase other =
                QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("window"));
            other.setDatabaseName(farm.dm->databasePath());
            QVERIFY(other.open());
            QSqlQuery q(other);
            QVERIFY2(q.exec(edit.arg(edited)), qPrintable(q.lastError().text()));
            q.finish();
            other.close();
        };
        QSqlDatabase::removeDatabase(QStringLiteral("window"));
        const CentralPush::Result r = push(farm, &rec);
        QSqlDatabase::removeDatabase(QStringLiteral("window"));
        QVERIFY2(r.complete(), qPrintable(r.stopText + r.reasons.join(QLatin1Char('\n'))));
        QCOMPARE(r.sent, 2);
        QVERIFY(!farm.markOf(kept).isEmpty());
        QVERIFY(farm.markOf(edited).isEmpty());

        const CentralPush::Result again = push(farm);
        QVERIFY2(again.complete(), qPrintable(again.stopText));
        QCOMPARE(again.planned, 1);
        QCOMPARE(again.replaced, weighingsChange ? 1 : 0);
        QCOMPARE(again.already, weighingsChange ? 0 : 1);
        QCOMPARE(serverWeighings(m_server, db, edited), localWeighings(farm, edited));
        QCOMPARE(m_server.pg.value(
                     QStringLiteral("SELECT coalesce(comment, '') FROM floka.series WHERE local_id = %1")
                         .arg(edited),
                     db),
                 edit.contains(QLatin1String("comment")) ? QStringLiteral("nachgewogen") : QString());
        QCOMPARE(farm.markedCount(), 2);
        QCOMPARE(push(farm).planned, 0);
    }

    // Series the server lost (restored from an older backup) are sent again, though they are
    // marked here; what the server still holds is not.
    void seriesLostOnTheServer()
    {
        const QString db = m_server.freshDatabase();
        Farm farm(m_server, db, QStringLiteral("Hof L"));
        for (int i = 1; i <= 3; ++i)
            farm.addSeries(QStringLiteral("7201-0001"), i, 2, T0.addDays(i), 10 * i);
        QVERIFY(push(farm).complete());
        QVERIFY(m_server.pg.psql(QStringLiteral("DELETE FROM floka.series WHERE series_no IN (1, 3)"),
                                 nullptr, db));
        QCOMPARE(ServerContents::of(m_server, db).series, 1);
        QCOMPARE(farm.markedCount(), 3);

        const CentralPush::Result r = push(farm);
        QVERIFY2(r.complete(), qPrintable(r.stopText));
        QCOMPARE(r.planned, 2);
        QCOMPARE(r.sent, 2);
        QCOMPARE(r.replaced, 0);
        const ServerContents c = ServerContents::of(m_server, db);
        QCOMPARE(c.series, 3);
        QCOMPARE(c.weighings, 60);
        QCOMPARE(c.halfSeries, 0);
        QCOMPARE(push(farm).planned, 0);
    }

    // A value the server cannot take holds up neither its series nor the others, nor the
    // flocks, at any push: a NUL is dropped (and logged), a number beyond the server's column
    // is sent empty and said once, naming the series.
    void rowsTheServerCannotTake_data()
    {
        QTest::addColumn<QString>("edit");     // on the local file; %1 is the series with the bad value
        QTest::addColumn<QString>("onServer"); // what the server holds of it afterwards
        QTest::addColumn<QString>("expected");
        QTest::addColumn<QString>("note"); // a piece of the one note said, or empty: no note
        QTest::addColumn<QString>("logged");
        QTest::newRow("NUL in a flock's name") << "INSERT INTO flocks (number, description, hatchdate, "
                                                  "check_in) VALUES (2, 'Durch' || char(0) || "
                                                  "'gang', '2025-05-10', '2025-05-11')"
                                               << "SELECT name FROM floka.flocks"
                                               << "Durchgang"
                                               << ""
                                               << "NUL-Zeichen";
        QTest::newRow("NUL in a comment")
            << "UPDATE testseries SET comment = 'vor' || char(0) || 'nach' WHERE _id = %1"
            << "SELECT comment FROM floka.series WHERE series_no = 1"
            << "vornach"
            << ""
            << "NUL-Zeichen";
        QTest::newRow("no serial number")
            << "UPDATE testseries SET dev_sn = NULL WHERE _id = %1"
            << "SELECT format('[%s]', dev_sn) FROM floka.series WHERE series_no = 1"
            << "[]"
            << ""
            << "";
        QTest::newRow("farm number beyond the server's integers")
            << "UPDATE testseries SET farms_id = 99999999999 WHERE _id = %1"
            << "SELECT coalesce(farm::text, 'empty') FROM floka.series WHERE series_no = 1"
            << "empty"
            << "farms_id 99999999999"
            << "farms_id 99999999999";
        QTest::newRow("gender beyond the server's range")
            << "UPDATE measurements SET gender1 = 70000 WHERE testseries_id = %1 AND number = 3"
            << "SELECT count(*) FROM floka.weighings w JOIN floka.series s ON s.id = w.series_id "
               "WHERE s.series_no = 1 AND w.gender IS NULL"
            << "1"
            << "gender1 70000"
            << "gender1 70000";
        QTest::newRow("flock's house beyond the server's integers")
            << "INSERT INTO flocks (number, description, hatchdate, check_in) VALUES (3000000000, 'Weit', "
               "'2025-05-10', '2025-05-11')"
            << "SELECT coalesce(house::text, 'empty') FROM floka.flocks"
            << "empty"
            << "number 3000000000"
            << "";
    }
    void rowsTheServerCannotTake()
    {
        QFETCH(QString, edit);
        QFETCH(QString, onServer);
        QFETCH(QString, expected);
        QFETCH(QString, note);
        QFETCH(QString, logged);
        const QString db = m_server.freshDatabase();
        Farm farm(m_server, db, QStringLiteral("Hof N"));
        const int bad = farm.addSeries(QStringLiteral("7301-0001"), 1, 2, T0, 10);
        farm.addSeries(QStringLiteral("7301-0001"), 2, 2, T0.addDays(1), 10);
        QVERIFY(exec(farm, edit.contains(QLatin1String("%1")) ? edit.arg(bad) : edit));

        Recorder rec;
        const CentralPush::Result r = push(farm, &rec);
        QVERIFY2(r.complete(), qPrintable(r.stopText + r.reasons.join(QLatin1Char('\n'))));
        QCOMPARE(r.sent, 2);
        QCOMPARE(ServerContents::of(m_server, db).weighings, 20);
        QCOMPARE(m_server.pg.value(onServer, db), expected);
        QCOMPARE(rec.notes.size(), note.isEmpty() ? 0 : 1);
        if (!note.isEmpty()) {
            QVERIFY2(rec.notes.first().contains(note), qPrintable(rec.notes.first()));
            if (edit.contains(QLatin1String("testseries")) || edit.contains(QLatin1String("measurements")))
                QVERIFY2(rec.notes.first().contains(QLatin1String("7301-0001")),
                         qPrintable(rec.notes.first()));
        }
        if (!logged.isEmpty()) QVERIFY2(eventLog(farm).contains(logged), qPrintable(eventLog(farm)));

        // Stored as far as it can be: the next push has nothing to send and nothing to say.
        Recorder next;
        const CentralPush::Result again = push(farm, &next);
        QVERIFY(again.complete());
        QCOMPARE(again.planned, 0);
        QVERIFY2(next.notes.isEmpty(), qPrintable(next.notes.join(QLatin1Char('\n'))));
    }

    // A table another connection keeps locked stops the push after the lock time-out with a
    // message naming that table (also where the statement that waited names several), instead of
    // waiting for ever; the next push sends everything.
    void lockedTable_data()
    {
        QTest::addColumn<QString>("table");
        QTest::addColumn<bool>("seriesMarked"); // the series went before the push met the lock
        QTest::newRow("series") << "floka.series" << false;
        QTest::newRow("daily statistics") << "floka.daily_statistics" << true;
        QTest::newRow("sites") << "floka.sites" << false;
    }
    void lockedTable()
    {
        QFETCH(QString, table);
        QFETCH(bool, seriesMarked);
        const QString db = m_server.freshDatabase();
        Farm farm(m_server, db, QStringLiteral("Hof T"));
        const int id = farm.addSeries(QStringLiteral("7401-0001"), 1, 1, T0, 10);
        farm.dir.writeSettings(QStringLiteral("[General]\nlang=de\n[Central]\nhost=%1\nport=%2\ndatabase=%3\n"
                                              "user=%4\npassfile=%5\nsite=Hof T\nlock_timeout=1\n")
                                   .arg(m_server.pg.socketDir())
                                   .arg(m_server.pg.port())
                                   .arg(db, FarmRole, farm.passfile));
        QCOMPARE(farm.config().lockTimeoutSeconds, 1);
        {
            PgConnection admin(farm.config(), {});
            CentralSchema::ensure(admin, {});
            // The site exists, so that only the lock stops the push.
            admin.exec("INSERT INTO floka.sites (name) VALUES ('Hof T')");
            admin.begin();
            admin.exec(
                QStringLiteral("LOCK TABLE %1 IN ACCESS EXCLUSIVE MODE").arg(table).toUtf8().constData());
            const CentralPush::Result r = push(farm);
            QVERIFY(r.stopped());
            QCOMPARE(int(r.stopKind), int(CentralError::Kind::TimedOut));
            QVERIFY2(r.stopText.contains(QStringLiteral("Tabelle %1 ").arg(table)) &&
                         r.stopText.contains(QLatin1String("1 Sekunden")),
                     qPrintable(r.stopText));
            QCOMPARE(farm.markOf(id).isEmpty(), !seriesMarked);
            admin.rollbackQuietly();
        }
        QVERIFY(push(farm).complete());
        QVERIFY(!farm.markOf(id).isEmpty());
    }

    // The local file fails part-way through a series' weighings (a damaged page): the push ends
    // with the file's message, the server keeps nothing of that series, nothing of it or after
    // it is marked, and a push of the mended file sends it whole.
    void readErrorPartWay()
    {
        const QString db = m_server.freshDatabase();
        Farm farm(m_server, db, QStringLiteral("Hof F"));
        const int before = farm.addSeries(QStringLiteral("7601-0001"), 1, 1, T0, 20);
        const int damaged = farm.addSeries(QStringLiteral("7601-0001"), 2, 1, T0.addDays(1), 300);
        const int after = farm.addSeries(QStringLiteral("7601-0001"), 3, 1, T0.addDays(2), 5);
        QSqlQuery q(farm.dm->connection());
        QVERIFY(q.exec(QStringLiteral("SELECT min(_id) + 120 FROM measurements WHERE testseries_id = %1")
                           .arg(damaged)) &&
                q.next());
        const int firstBad = q.value(0).toInt();
        q.finish();
        // A view in the table's place whose weight turns into an integer overflow from there on.
        QVERIFY(exec(farm, QStringLiteral("ALTER TABLE measurements RENAME TO measurements_kept")));
        QVERIFY(exec(
            farm, QStringLiteral("CREATE VIEW measurements AS SELECT _id, testseries_id, CASE WHEN _id >= %1 "
                                 "THEN abs(-9223372036854775807 - 1) ELSE value END AS value, mt, timestamp, "
                                 "number, gender1, gender FROM measurements_kept")
                      .arg(firstBad)));

        const CentralPush::Result r = push(farm);
        QVERIFY(r.stopped());
        QCOMPARE(int(r.stopKind), int(CentralError::Kind::Local));
        QVERIFY2(r.stopText.contains(QLatin1String("integer overflow")), qPrintable(r.stopText));
        QVERIFY(!r.complete());
        QVERIFY(!farm.markOf(before).isEmpty());
        QVERIFY(farm.markOf(damaged).isEmpty());
        QVERIFY(farm.markOf(after).isEmpty());
        QCOMPARE(
            m_server.count(
                db, QStringLiteral("SELECT count(*) FROM floka.series WHERE local_id = %1").arg(damaged)),
            0);
        QCOMPARE(ServerContents::of(m_server, db).halfSeries, 0);
        QVERIFY(eventLog(farm).contains(QLatin1String("integer overflow")));

        QVERIFY(exec(farm, QStringLiteral("DROP VIEW measurements")));
        QVERIFY(exec(farm, QStringLiteral("ALTER TABLE measurements_kept RENAME TO measurements")));
        const CentralPush::Result mended = push(farm);
        QVERIFY2(mended.complete(), qPrintable(mended.stopText));
        QCOMPARE(serverWeighings(m_server, db, damaged), localWeighings(farm, damaged));
        QCOMPARE(ServerContents::of(m_server, db).weighings, 325);
    }

    // A series deleted here goes on the server too, with its weighings and its day, each in a
    // transaction of its own; another site's series with the same local ids stay.
    void deletedHereGoesThere()
    {
        const QString db = m_server.freshDatabase();
        {
            Farm neighbour(m_server, db, QStringLiteral("Nachbarhof"));
            for (int i = 1; i <= 3; ++i)
                neighbour.addSeries(QStringLiteral("7701-0001"), i, 2, T0.addDays(i), 10);
            QVERIFY(push(neighbour).complete());
        }
        Farm farm(m_server, db, QStringLiteral("Hof E"));
        QList<int> ids;
        for (int i = 1; i <= 3; ++i)
            ids << farm.addSeries(QStringLiteral("7702-0001"), i, 2, T0.addDays(i), 10 * i);
        QVERIFY(push(farm).complete());
        const QString houseDays = QStringLiteral(
            "SELECT string_agg(day::text, ',' ORDER BY day) FROM floka.house_day WHERE site = 'Hof E'");
        QCOMPARE(m_server.pg.value(houseDays, db), QStringLiteral("2025-05-13,2025-05-14,2025-05-15"));

        QVERIFY(exec(farm, QStringLiteral("DELETE FROM measurements WHERE testseries_id = %1").arg(ids[1])));
        QVERIFY(exec(farm, QStringLiteral("DELETE FROM testseries WHERE _id = %1").arg(ids[1])));
        const CentralPush::Result r = push(farm);
        QVERIFY2(r.complete(), qPrintable(r.stopText + r.reasons.join(QLatin1Char('\n'))));
        QCOMPARE(r.deleted, 1);
        QCOMPARE(r.planned, 0);
        QCOMPARE(m_server.pg.value(houseDays, db), QStringLiteral("2025-05-13,2025-05-15"));
        QCOMPARE(m_server.count(
                     db, QStringLiteral("SELECT count(*) FROM floka.series s JOIN floka.sites t ON t.id = "
                                        "s.site_id WHERE t.name = 'Hof E'")),
                 2);
        const ServerContents c = ServerContents::of(m_server, db);
        QCOMPARE(c.series, 5);
        QCOMPARE(c.weighings, 30 + 10 + 30);
        QCOMPARE(c.halfSeries, 0);
        QVERIFY(eventLog(farm).contains(QLatin1String("1 Messreihen auf dem Server entfernt")));

        const CentralPush::Result again = push(farm);
        QVERIFY(again.complete());
        QCOMPARE(again.deleted, 0);
        QCOMPARE(again.planned, 0);
    }

    // A series' start, serial number or number corrected here (by a script, by the maintenance
    // window): the server's series follows it, still once, with its weighings once.
    void correctedIdentity_data()
    {
        QTest::addColumn<QString>("edit");     // %1: the series
        QTest::addColumn<QString>("onServer"); // dev_sn|series_no|started_at afterwards
        QTest::newRow("start") << "UPDATE testseries SET date = '2025-05-12 07:45:00' WHERE _id = %1"
                               << "7801-0001|5|2025-05-12 07:45:00";
        QTest::newRow("serial number") << "UPDATE testseries SET dev_sn = '7801-0002' WHERE _id = %1"
                                       << "7801-0002|5|2025-05-12 06:30:00";
        QTest::newRow("series number") << "UPDATE testseries SET testseries_id = 6 WHERE _id = %1"
                                       << "7801-0001|6|2025-05-12 06:30:00";
    }
    void correctedIdentity()
    {
        QFETCH(QString, edit);
        QFETCH(QString, onServer);
        const QString db = m_server.freshDatabase();
        Farm farm(m_server, db, QStringLiteral("Hof I"));
        const int id = farm.addSeries(QStringLiteral("7801-0001"), 5, 2, T0, 100);
        QVERIFY(push(farm).complete());
        QVERIFY(exec(farm, edit.arg(id)));
        const CentralPush::Result r = push(farm);
        QVERIFY2(r.complete(), qPrintable(r.stopText + r.reasons.join(QLatin1Char('\n'))));
        QCOMPARE(r.planned, 1);
        const ServerContents c = ServerContents::of(m_server, db);
        QCOMPARE(c.series, 1);
        QCOMPARE(c.weighings, 100);
        QCOMPARE(
            m_server.pg.value(QStringLiteral("SELECT format('%s|%s|%s', dev_sn, series_no, started_at) FROM "
                                             "floka.series WHERE local_id = %1")
                                  .arg(id),
                              db),
            onServer);
        QCOMPARE(push(farm).planned, 0);
    }

    // The server's daily figures are the program's: figuresFor() over the same series gives the
    // same count, mean, extremes, SD, CV and uniformity, and leaves out the same ones.
    void viewsMatchFigures()
    {
        const QString db = m_server.freshDatabase();
        Farm farm(m_server, db, QStringLiteral("Hof V"));
        QMap<QPair<int, QDate>, QList<int>> days;
        auto add = [&](int house, const QDateTime& start, int count, int mean, int mt, bool decimals) {
            days[{house, start.date()}]
                << farm.addSeries(QStringLiteral("8001-%1").arg(house), days.size() * 10 + count, house,
                                  start, count, mean, mt, decimals);
        };
        add(1, T0, 400, 1200, 1, false);
        add(1, T0.addSecs(3600), 350, 1260, 1, false); // a second series on the same day
        add(1, T0.addDays(1), 300, 1400, 1, true);     // chick weighing: two decimals
        add(2, T0, 50, 2600, 3, false);                // group weighings: no SD, no uniformity
        add(3, T0, 1, 800, 1, false);                  // a single bird: no SD
        QVERIFY(push(farm).complete());

        PgConnection c(farm.config(), {});
        CentralStats::Filter f;
        f.site = QStringLiteral("Hof V");
        const QList<HouseDay> rows = CentralStats::houseDays(c, f, {});
        QCOMPARE(rows.size(), days.size());
        for (const HouseDay& d : rows) {
            const QList<int> ids = days.value({d.house.value_or(-1), d.day});
            QVERIFY(!ids.isEmpty());
            Selection sel;
            sel.selectedIds = ids;
            sel.currentId = ids.first();
            sel.gender = GenderFilter::All;
            sel.unit = WeightUnit::fromName(QStringLiteral("g"));
            const Figures fig = figuresFor(*farm.dm, sel);
            const SummaryStatistics& a = fig.stats;
            const QString where =
                QStringLiteral("house %1 on %2").arg(*d.house).arg(d.day.toString(Qt::ISODate));
            QVERIFY2(d.series == ids.size(), qPrintable(where));
            QVERIFY2(d.birds == fig.birds && d.weighings == fig.weighings, qPrintable(where));
            QVERIFY2(near(*d.mean, a.avg) && near(*d.minWeight, a.min) && near(*d.maxWeight, a.max),
                     qPrintable(where));
            QVERIFY2(d.sd.has_value() == a.stdaComputed, qPrintable(where));
            if (a.stdaComputed) {
                QVERIFY2(near(*d.sd, a.stda),
                         qPrintable(where + QStringLiteral(" sd %1 / %2").arg(*d.sd).arg(a.stda)));
                QVERIFY2(near(*d.cvPercent, a.varianz * 100), qPrintable(where));
            }
            QVERIFY2(d.uniformityPercent.has_value() == a.unifComputed, qPrintable(where));
            if (a.unifComputed) QVERIFY2(near(*d.uniformityPercent, a.unif), qPrintable(where));
        }
        // The cases the table is made of are all there.
        QVERIFY(std::any_of(rows.begin(), rows.end(), [](const HouseDay& d) { return d.series == 2; }));
        QVERIFY(
            std::any_of(rows.begin(), rows.end(), [](const HouseDay& d) { return !d.uniformityPercent; }));
        QVERIFY(std::any_of(rows.begin(), rows.end(),
                            [](const HouseDay& d) { return d.uniformityPercent && !d.sd; }));
    }

    // Flocks and the stored daily statistics follow the farm: a second push replaces them.
    void flocksAndDailyStatistics()
    {
        const QString db = m_server.freshDatabase();
        Farm farm(m_server, db, QStringLiteral("Hof F"));
        for (int day = 0; day < 3; ++day)
            farm.addSeries(QStringLiteral("9001-0001"), day + 1, 4, T0.addDays(day), 100, 300 + 40 * day);
        YesToAll yes;
        FlockBook book(*farm.dm);
        FlockInput in = flockInHouse4(QStringLiteral("Durchgang 1"));
        QCOMPARE(book.save(in, yes), FlockBook::SaveResult::CheckedIn);
        QVERIFY(push(farm).complete());
        QCOMPARE(m_server.count(db, QStringLiteral("SELECT count(*) FROM floka.flocks")), 1);
        QCOMPARE(
            m_server.pg.value(
                QStringLiteral("SELECT format('%s|%s|%s', name, breed, check_in) FROM floka.flocks"), db),
            QStringLiteral("Durchgang 1|Ross 308|2025-05-12"));
        QCOMPARE(m_server.count(db, QStringLiteral("SELECT count(*) FROM floka.daily_statistics")), 3);
        QSqlQuery q(farm.dm->connection());
        QVERIFY(
            q.exec(QStringLiteral("SELECT group_concat(printf('%s:%d:%.2f', date, scount, savg), ',') FROM "
                                  "(SELECT * FROM statistic ORDER BY date)")));
        QVERIFY(q.next());
        QCOMPARE(
            m_server.pg.value(
                QStringLiteral("SELECT string_agg(format('%s:%s:%s', day, birds, "
                               "to_char(mean, 'FM99990.00')), ',' ORDER BY day) FROM floka.daily_statistics"),
                db),
            q.value(0).toString());

        // A fourth day, the flock saved again (its days computed again) and checked out: the
        // server's copy is replaced, not added to.
        farm.addSeries(QStringLiteral("9001-0001"), 4, 4, T0.addDays(3), 100, 420);
        in.checkOut = T0.date().addDays(4);
        QCOMPARE(book.save(in, yes), FlockBook::SaveResult::Updated);
        QVERIFY(push(farm).complete());
        QCOMPARE(m_server.count(db, QStringLiteral("SELECT count(*) FROM floka.flocks")), 1);
        QCOMPARE(m_server.pg.value(QStringLiteral("SELECT check_out FROM floka.flocks"), db),
                 QStringLiteral("2025-05-16"));
        QCOMPARE(m_server.count(db, QStringLiteral("SELECT count(*) FROM floka.daily_statistics")),
                 qint64(book.statisticRows(book.newestFlock(4)).size()));
        QCOMPARE(m_server.count(db, QStringLiteral("SELECT count(*) FROM floka.daily_statistics")), 4);
    }

    // Series pushed before their flock was checked in: the check-in ties them to the flock here,
    // and the next push gives the server's series the flock too, without sending a weighing
    // twice. Series of another house keep their mark.
    void flockCheckedInAfterThePush()
    {
        const QString db = m_server.freshDatabase();
        Farm farm(m_server, db, QStringLiteral("Hof G"));
        const int a = farm.addSeries(QStringLiteral("9001-0002"), 1, 4, T0, 30);
        const int b = farm.addSeries(QStringLiteral("9001-0002"), 2, 4, T0.addDays(1), 30);
        const int other = farm.addSeries(QStringLiteral("9001-0002"), 3, 5, T0.addDays(1), 30);
        QVERIFY(push(farm).complete());
        QCOMPARE(m_server.count(
                     db, QStringLiteral("SELECT count(*) FROM floka.series WHERE flock_local_id IS NULL")),
                 3);

        YesToAll yes;
        FlockBook book(*farm.dm);
        FlockInput in = flockInHouse4(QStringLiteral("Durchgang 2"));
        QCOMPARE(book.save(in, yes), FlockBook::SaveResult::CheckedIn);
        QVERIFY(farm.markOf(a).isEmpty() && farm.markOf(b).isEmpty());
        QVERIFY(!farm.markOf(other).isEmpty());

        const CentralPush::Result r = push(farm);
        QVERIFY2(r.complete(), qPrintable(r.stopText + r.reasons.join(QLatin1Char('\n'))));
        QCOMPARE(r.planned, 2);
        QCOMPARE(r.already, 2);
        QCOMPARE(r.sent, 0);
        QCOMPARE(farm.markedCount(), 3);
        QSqlQuery q(farm.dm->connection());
        QVERIFY(q.exec(QStringLiteral("SELECT DISTINCT flocks_id FROM testseries WHERE houses_id = 4")));
        QVERIFY(q.next());
        const QString flock = q.value(0).toString();
        QVERIFY(!flock.isEmpty() && !q.next());
        QCOMPARE(
            m_server.pg.value(QStringLiteral("SELECT string_agg(coalesce(flock_local_id::text, '-'), ',' "
                                             "ORDER BY series_no) FROM floka.series"),
                              db),
            QStringLiteral("%1,%1,-").arg(flock));
        QCOMPARE(ServerContents::of(m_server, db).weighings, 90);
        // Saving the flock again changes no series: nothing to push.
        QCOMPARE(book.save(in, yes), FlockBook::SaveResult::Updated);
        QCOMPARE(farm.markedCount(), 3);
    }

    // A restocked house: flock A pushed while it was the only one, then checked out, flock B
    // checked in and weighed. The server keeps A's record and days beside B's, each daily row
    // naming its flock, and every series its own flock.
    void aRestockedHouseSendsBothFlocks()
    {
        const QString db = m_server.freshDatabase();
        Farm farm(m_server, db, QStringLiteral("Hof R"));
        for (int day = 0; day < 3; ++day)
            farm.addSeries(QStringLiteral("9001-0003"), day + 1, 4, T0.addDays(day), 30, 300 + 40 * day);
        YesToAll yes;
        FlockBook book(*farm.dm);
        FlockInput a = flockInHouse4(QStringLiteral("Durchgang A"));
        QCOMPARE(book.save(a, yes), FlockBook::SaveResult::CheckedIn);
        QVERIFY(push(farm).complete());
        const int aId = book.newestFlock(4);
        QCOMPARE(book.checkOut(aId, T0.date().addDays(5)), FlockBook::CheckOutResult::Done);

        for (int day = 10; day < 12; ++day)
            farm.addSeries(QStringLiteral("9001-0003"), day + 1, 4, T0.addDays(day), 30,
                           60 + 40 * (day - 10));
        FlockInput b = flockInHouse4(QStringLiteral("Durchgang B"));
        b.hatch = T0.date().addDays(9);
        b.checkIn = T0.date().addDays(10);
        QCOMPARE(book.save(b, yes), FlockBook::SaveResult::CheckedIn);
        const int bId = book.newestFlock(4);
        const CentralPush::Result r = push(farm);
        QVERIFY2(r.complete(), qPrintable(r.stopText + r.reasons.join(QLatin1Char('\n'))));

        QCOMPARE(m_server.pg.value(
                     QStringLiteral("SELECT string_agg(format('%s|%s|%s|%s|%s', local_id, house, name, "
                                    "check_in, coalesce(check_out::text, '-')), ',' ORDER BY local_id) "
                                    "FROM floka.flocks"),
                     db),
                 QStringLiteral("%1|4|Durchgang A|2025-05-12|2025-05-17,%2|4|Durchgang B|2025-05-22|-")
                     .arg(aId)
                     .arg(bId));
        QSqlQuery q(farm.dm->connection());
        QVERIFY(q.exec(
            QStringLiteral("SELECT group_concat(printf('%d:%s:%d:%.2f', flocks_id, date, scount, savg), ',') "
                           "FROM (SELECT * FROM statistic ORDER BY flocks_id, date)")));
        QVERIFY(q.next());
        const QString local = q.value(0).toString();
        QCOMPARE(local.count(QLatin1Char(',')), 4);
        QCOMPARE(m_server.pg.value(
                     QStringLiteral("SELECT string_agg(format('%s:%s:%s:%s', flock_local_id, day, birds, "
                                    "to_char(mean, 'FM99990.00')), ',' ORDER BY flock_local_id, day) "
                                    "FROM floka.daily_statistics"),
                     db),
                 local);
        QCOMPARE(
            m_server.pg.value(QStringLiteral("SELECT string_agg(coalesce(flock_local_id::text, '-'), ',' "
                                             "ORDER BY series_no) FROM floka.series"),
                              db),
            QStringLiteral("%1,%1,%1,%2,%2").arg(aId).arg(bId));
    }

    // Creating and upgrading the server's tables: once, by whoever comes first; a second run
    // changes nothing and keeps the server's id.
    void schemaIsCreatedOnce()
    {
        const QString db = m_server.freshDatabase();
        Farm farm(m_server, db, QStringLiteral("Hof S"));
        PgConnection c(farm.config(), {});
        QCOMPARE(CentralSchema::version(c), 0);
        const CentralSchema::Ensured first = CentralSchema::ensure(c, {});
        QCOMPARE(first.before, 0);
        QCOMPARE(first.after, CentralSchema::CurrentVersion);
        const CentralSchema::Ensured second = CentralSchema::ensure(c, {});
        QCOMPARE(second.before, CentralSchema::CurrentVersion);
        QCOMPARE(second.serverId, first.serverId);
        QCOMPARE(m_server.count(db, QStringLiteral("SELECT count(*) FROM floka.schema_version")),
                 CentralSchema::CurrentVersion);
        c.exec(QStringLiteral("INSERT INTO floka.schema_version (version, program) VALUES (%1, 'floka 9')")
                   .arg(CentralSchema::CurrentVersion + 1)
                   .toUtf8()
                   .constData());
        QVERIFY_THROWS_EXCEPTION(CentralError, CentralSchema::ensure(c, {}));
    }

    // Tables of version 1, with series pushed by a program of that version: they are upgraded,
    // and their series, which carry no digest, are replaced once and are equal from then on.
    void schemaOfVersion1IsUpgraded()
    {
        const QString db = m_server.freshDatabase();
        Farm farm(m_server, db, QStringLiteral("Hof U"));
        const int id = farm.addSeries(QStringLiteral("7501-0001"), 1, 1, T0, 25);
        {
            PgConnection c(farm.config(), {});
            c.begin();
            for (const QString& sql : CentralSchema::script(1))
                c.exec(sql.toUtf8().constData());
            c.exec("INSERT INTO floka.schema_version (version, program) VALUES (1, 'floka 1')");
            c.exec("INSERT INTO floka.sites (name) VALUES ('Hof U')");
            c.exec("INSERT INTO floka.series (site_id, local_id, dev_sn, series_no, started_at, weighings, "
                   "birds, "
                   "program) SELECT id, 1, '7501-0001', 1, '2025-05-12 06:30:00', 25, 25, 'floka 1' FROM "
                   "floka.sites");
            c.commit();
        }
        const CentralPush::Result r = push(farm);
        QVERIFY2(r.complete(), qPrintable(r.stopText + r.reasons.join(QLatin1Char('\n'))));
        QCOMPARE(r.replaced, 1);
        QCOMPARE(m_server.count(db, QStringLiteral("SELECT max(version) FROM floka.schema_version")),
                 CentralSchema::CurrentVersion);
        QCOMPARE(serverWeighings(m_server, db, id), localWeighings(farm, id));
        const ServerContents c = ServerContents::of(m_server, db);
        QCOMPARE(c.series, 1);
        QCOMPARE(c.halfSeries, 0);
        QCOMPARE(push(farm).planned, 0);
    }

    // Tables of version 2 holding a second copy of a series (its start corrected here after a
    // push): upgraded keeping every series, the copy stored last stays and follows the file,
    // the older copy goes with its weighings; another site's series stays as it was.
    void schemaOfVersion2IsUpgraded()
    {
        const QString db = m_server.freshDatabase();
        Farm farm(m_server, db, QStringLiteral("Hof V"));
        const int id = farm.addSeries(QStringLiteral("7901-0001"), 1, 1, T0.addSecs(3600), 3);
        {
            PgConnection c(farm.config(), {});
            c.begin();
            for (int v = 1; v <= 2; ++v) {
                for (const QString& sql : CentralSchema::script(v))
                    c.exec(sql.toUtf8().constData());
                c.exec("INSERT INTO floka.schema_version (version, program) VALUES ($1, 'floka 2')",
                       {QByteArray::number(v)});
            }
            c.exec("INSERT INTO floka.sites (name) VALUES ('Hof V'), ('Hof Z')");
            const char* insert = "INSERT INTO floka.series (site_id, local_id, dev_sn, series_no, "
                                 "started_at, weighings, birds, "
                                 "program) SELECT id, $2::integer, '7901-0001', 1, $3::timestamp, "
                                 "$4::integer, $4::integer, 'floka 2' "
                                 "FROM floka.sites WHERE name = $1 "
                                 "RETURNING id";
            auto series = [&](const char* site, int local, const char* start, int n) {
                const QByteArray sid =
                    c.exec(insert, {site, QByteArray::number(local), start, QByteArray::number(n)})
                        .text(0, 0)
                        .toLatin1();
                c.exec(
                    "INSERT INTO floka.weighings (series_id, local_id, number, value, mt, gender, taken_at)"
                    " SELECT $1::bigint, i, i, 1000 + i, 1, 1, $2::timestamp + i * interval '1 minute'"
                    " FROM generate_series(1, $3::integer) i",
                    {sid, start, QByteArray::number(n)});
            };
            series("Hof V", id, "2025-05-12 06:30:00", 2); // before the start was corrected
            series("Hof V", id, "2025-05-12 07:30:00", 3);
            series("Hof Z", id, "2025-05-12 06:30:00", 4);
            c.commit();
        }
        const CentralPush::Result r = push(farm);
        QVERIFY2(r.complete(), qPrintable(r.stopText + r.reasons.join(QLatin1Char('\n'))));
        QCOMPARE(m_server.count(db, QStringLiteral("SELECT max(version) FROM floka.schema_version")),
                 CentralSchema::CurrentVersion);
        QCOMPARE(
            m_server.pg.value(QStringLiteral("SELECT string_agg(format('%s:%s:%s', t.name, s.started_at, "
                                             "s.weighings), ',' ORDER BY t.name) FROM floka.series s JOIN "
                                             "floka.sites t ON t.id = s.site_id"),
                              db),
            QStringLiteral("Hof V:2025-05-12 07:30:00:3,Hof Z:2025-05-12 06:30:00:4"));
        QCOMPARE(ServerContents::of(m_server, db).weighings, 7);
        QCOMPARE(ServerContents::of(m_server, db).halfSeries, 0);
        QCOMPARE(r.replaced, 1);
        QCOMPARE(
            m_server.pg.value(QStringLiteral("SELECT string_agg(w.value::text, ',' ORDER BY w.local_id) FROM "
                                             "floka.weighings w JOIN floka.series s ON s.id = w.series_id "
                                             "JOIN floka.sites t ON t.id = s.site_id WHERE t.name = 'Hof Z'"),
                              db),
            QStringLiteral("1001,1002,1003,1004"));
        // The copy that stays was stored before digests were kept: it now holds the file's weighings.
        QSqlQuery q(farm.dm->connection());
        QVERIFY(q.exec(QStringLiteral(
                           "SELECT group_concat(value, ',') FROM (SELECT value FROM measurements WHERE "
                           "testseries_id = %1 ORDER BY _id)")
                           .arg(id)) &&
                q.next());
        QCOMPARE(
            m_server.pg.value(QStringLiteral("SELECT string_agg(w.value::text, ',' ORDER BY w.local_id) FROM "
                                             "floka.weighings w JOIN floka.series s ON s.id = w.series_id "
                                             "JOIN floka.sites t ON t.id = s.site_id WHERE t.name = 'Hof V'"),
                              db),
            q.value(0).toString());
        QCOMPARE(push(farm).planned, 0);
    }
};

QTEST_GUILESS_MAIN(TestCentralPushContent)
#include "tst_pushcontent.moc"
