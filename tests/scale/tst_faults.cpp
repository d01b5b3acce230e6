// Readouts against a simulated scale that misbehaves: a noisy line, a scale that falls silent or
// repeats itself, a port that vanishes, is held by another program, a database that refuses a
// series. Never a half series in the database, a box the farmer understands, a log line for
// the technician.
#include "readoutfixture.h"

#include <QSerialPort>
#include <QSqlDatabase>

#include <atomic>
#include <chrono>
#include <thread>

// What goes wrong in the first readout of everyListedSeriesIsStored.
enum class Fault {
    ListAgain,
    LoneListStart,
    OutOfOrderStarts,
    DatabaseLocked,
    ZeroWordMidSeries,
    StartWordMidSeries,
    ForeignBlock,
    CountBeyondMemory,
    ClockSetBack,
    FalseStartBytes,
    LateVersion,
};
// How a line fails the farmer: the scale never answers, the line drops while a series is
// downloaded, nothing is there to connect to (a refused connection, a missing port).
enum class LineFailure { NeverAnswers, ClosesMidDownload, NothingThere };

class TstFaults : public ReadoutFixture
{
    Q_OBJECT

private Q_SLOTS:
    void init() { setUp(); }
    void cleanup() { tearDown(); }

    void connectionLostInSecondSeries()
    {
        ScaleScenario sc = threeSeries();
        // Series 1 takes two blocks; the third block is the first of series 2.
        sc.faults.vanishAfterBlocks = 3;
        startScale(sc);
        m_dialogs->answer(Dialogs::AnsweredAll); // new scale: all
        m_dialogs->answer(Dialogs::AnsweredOk);  // interruption: try again
        m_dialogs->answer(Dialogs::AnsweredYes); // now a known scale: store the new ones
        QList<int> storedAtInterruption;
        m_dialogs->on(QStringLiteral("Die Waage wurde beim Einspeichern der Messreihen unterbrochen."), [&] {
            storedAtInterruption = storedIds();
            // Plugged in again.
            ScaleScenario again = sc;
            again.faults = SimFaults();
            startScale(again);
        });
        ReadoutSession::Outcome outcome{};
        QCOMPARE(runSession(&outcome), ReadoutState::Close);
        QCOMPARE(storedAtInterruption, (QList<int>{1}));
        // The retry finds the scale again although the lost port left half a telegram behind.
        QCOMPARE(m_dialogs->messages().mid(1),
                 (QStringList{QStringLiteral(
                                  "Die Waage wurde beim Einspeichern der Messreihen unterbrochen. Überprüfen "
                                  "Sie ob die Waage korrekt angeschlossen ist und probieren Sie es nochmal."),
                              QStringLiteral("Neue Messdaten! Wollen Sie diese speichern?"),
                              QStringLiteral("Sie haben die Daten erfolgreich eingelesen!")}));
        QCOMPARE(outcome, ReadoutSession::Outcome::Stored);
        QCOMPARE(storedIds(), (QList<int>{1, 2, 3}));
        verifyAgainstScale(sc);
        // No half series: every series row has all its weighings.
        QSqlQuery q(m_dm->connection());
        q.exec(QStringLiteral("SELECT count(*) FROM measurements"));
        q.next();
        QCOMPARE(q.value(0).toInt(), 180);
        // The technician reads what happened to the second series.
        const QString log = logText();
        QVERIFY2(log.contains(QStringLiteral("Verbindung zur Waage verloren")), qPrintable(log.right(3000)));
        QVERIFY2(log.contains(QStringLiteral("Messreihe 102 nicht gespeichert (Verbindung verloren)")),
                 qPrintable(log.right(3000)));
    }

    void noisyLine()
    {
        // Garbage before every answer, and the first answer (the serial number) corrupted:
        // the serial-number box, a search, and then a clean readout.
        ScaleScenario sc = threeSeries();
        sc.faults.strayBytes = 7;
        sc.faults.badChecksumAt = 1;
        startScale(sc);
        m_dialogs->answer(Dialogs::AnsweredOk); // "Seriennummer nicht gefunden!": Ok searches
        m_dialogs->answer(Dialogs::AnsweredAll);
        ReadoutSession::Outcome outcome{};
        QCOMPARE(runSession(&outcome), ReadoutState::Close);
        QCOMPARE(outcome, ReadoutSession::Outcome::Stored);
        QVERIFY(m_dialogs->messages().at(0).startsWith(QStringLiteral("Seriennummer nicht gefunden!")));
        QCOMPARE(storedIds(), (QList<int>{1, 2, 3}));
        verifyAgainstScale(sc);
    }

    void silentScaleHalfWay()
    {
        // The scale stops answering in the middle of series 2 but stays plugged in.
        ScaleScenario sc = threeSeries();
        sc.faults.silentAfterBlocks = 4;
        startScale(sc);
        m_dialogs->answer(Dialogs::AnsweredAll);
        m_dialogs->answer(Dialogs::AnsweredCancel);
        ReadoutSession::Outcome outcome{};
        QCOMPARE(runSession(&outcome), ReadoutState::Close);
        QCOMPARE(outcome, ReadoutSession::Outcome::Interrupted);
        QCOMPARE(storedIds(), (QList<int>{1}));
        QVERIFY2(m_dialogs->messages().last().startsWith(QStringLiteral("Die Waage wurde beim Einspeichern")),
                 qPrintable(m_dialogs->messages().last()));
        QVERIFY2(logText().contains(QStringLiteral(
                     "Messreihe 102 nicht gespeichert (keine Antwort auf die Blockanforderung)")),
                 qPrintable(logText().right(2000)));
    }

    void repeatedAnswer_data()
    {
        QTest::addColumn<int>("at"); // 1 S, 2 U, 3 V, 4 o, 5-7 G, 8... i
        QTest::addColumn<QString>("logLine");
        QTest::newRow("series list") << 6 << QStringLiteral("Messreihe doppelt gemeldet: 101");
        // The first block again while the second is awaited.
        QTest::newRow("memory block") << 8 << QStringLiteral("Block verworfen: Adresse 400 statt 480");
    }
    void repeatedAnswer()
    {
        // The scale says something twice: every series is stored once and exactly as the
        // scale holds it.
        QFETCH(int, at);
        QFETCH(QString, logLine);
        ScaleScenario sc = threeSeries();
        sc.faults.repeatAnswerAt = at;
        startScale(sc);
        m_dialogs->answer(Dialogs::AnsweredAll);
        ReadoutSession::Outcome outcome{};
        QCOMPARE(runSession(&outcome), ReadoutState::Close);
        QCOMPARE(outcome, ReadoutSession::Outcome::Stored);
        QCOMPARE(storedIds(), (QList<int>{1, 2, 3}));
        verifyAgainstScale(sc);
        QVERIFY2(logText().contains(logLine), qPrintable(logText().right(2000)));
    }

    void databaseRefusesASeries()
    {
        // The database will not take the second series: its error is shown, the other series
        // are stored whole, nothing of the refused one remains, and no box speaks of success.
        const ScaleScenario sc = threeSeries();
        QSqlQuery q(m_dm->connection());
        QVERIFY(q.exec(
            QStringLiteral("CREATE TRIGGER refuse BEFORE INSERT ON testseries WHEN NEW.testseries_id = 102"
                           " BEGIN SELECT RAISE(ABORT, 'series refused'); END")));
        startScale(sc);
        m_dialogs->answer(Dialogs::AnsweredAll);
        ReadoutSession::Outcome outcome{};
        QCOMPARE(runSession(&outcome), ReadoutState::Close);
        QCOMPARE(outcome, ReadoutSession::Outcome::Failed);
        QCOMPARE(storedIds(), (QList<int>{1, 3}));
        verifyAgainstScale(sc);
        QVERIFY2(m_dialogs->errors().join(QLatin1Char('|')).contains(QStringLiteral("series refused")),
                 qPrintable(m_dialogs->errors().join(QLatin1Char('|'))));
        // Which series is missing, and that it is not lost.
        QCOMPARE(m_dialogs->messages().last(),
                 QStringLiteral(
                     "Nicht alle Messreihen konnten gespeichert werden: 2 von 3 gespeichert.\n"
                     "Nicht gespeicherte Messreihen: 102. Die nächste Auslesung versucht es noch einmal."));
        QVERIFY(
            !m_dialogs->messages().contains(QStringLiteral("Sie haben die Daten erfolgreich eingelesen!")));
        QVERIFY(logText().contains(QStringLiteral("Messreihe nicht gespeichert 102")));

        // The database takes it again: the next ordinary readout offers series 2, although it
        // started before series 3, the newest stored one.
        QVERIFY(q.exec(QStringLiteral("DROP TRIGGER refuse")));
        m_dialogs->answer(Dialogs::AnsweredYes);
        QCOMPARE(runSession(&outcome), ReadoutState::Close);
        QCOMPARE(outcome, ReadoutSession::Outcome::Stored);
        QCOMPARE(storedIds(), (QList<int>{1, 2, 3}));
        verifyAgainstScale(sc);
    }

    // Faults after which every series the scale listed must end up stored exactly once: the
    // first readout as far as it gets, then one ordinary readout on a clean line.
    void everyListedSeriesIsStored_data()
    {
        QTest::addColumn<int>("transport");
        QTest::addColumn<int>("fault");
        QTest::addColumn<QList<int>>("afterFirst");
        QTest::addColumn<int>("firstOutcome");
        QTest::addColumn<QString>("logLine");
        using O = ReadoutSession::Outcome;
        for (const auto& [transport, over] : transports()) {
            const auto row = [&](const char* name) -> QTestData& {
                return QTest::addRow("%s over %s", name, over) << int(transport);
            };
            // The scale sends its whole list, or only a list start, again in the middle of series 2.
            row("list again after block 3")
                << int(Fault::ListAgain) << QList<int>{1, 2, 3, 4} << int(O::Stored)
                << QStringLiteral("Listentelegramm außerhalb der angeforderten Liste ignoriert: G 00");
            row("lone list start after block 3")
                << int(Fault::LoneListStart) << QList<int>{1, 2, 3, 4} << int(O::Stored)
                << QStringLiteral("Listentelegramm außerhalb der angeforderten Liste ignoriert: G 00");
            // Series 3 started before series 2 (the clock was set back) and fails to download: the
            // next readout must ask back far enough to list it.
            row("out-of-order starts, one series not read")
                << int(Fault::OutOfOrderStarts) << QList<int>{1, 2} << int(O::Interrupted)
                << QStringLiteral("Messreihe 103 nicht gespeichert (Startblock falsch)");
            // Another program holds the database longer than the busy timeout while series 2 is stored.
            row("database locked past the busy timeout")
                << int(Fault::DatabaseLocked) << QList<int>{1, 3, 4} << int(O::Failed)
                << QStringLiteral("Messreihe nicht gespeichert 102");
            // Series 2 ends early in memory (an end word, or another series' start word, after
            // 30 of its 100 weighings): read twice, never stored short, named and left pending.
            row("zero word in the middle of series 2")
                << int(Fault::ZeroWordMidSeries) << QList<int>{1, 3, 4} << int(O::NotAllStored)
                << QStringLiteral("Messreihe 102: 30 statt 100 Wägungen gelesen");
            row("start word in the middle of series 2")
                << int(Fault::StartWordMidSeries) << QList<int>{1, 3, 4} << int(O::NotAllStored)
                << QStringLiteral("Messreihe 102 nicht gespeichert (unvollständig)");
            // The scale answers series 2's second block once with another series' first block:
            // the series is read again and stored whole.
            row("another series' block in series 2")
                << int(Fault::ForeignBlock) << QList<int>{1, 2, 3, 4} << int(O::Stored)
                << QStringLiteral("Messreihe 102 wird noch einmal gelesen");
            // The list says 140 weighings, the memory holds 100.
            row("count larger than the memory")
                << int(Fault::CountBeyondMemory) << QList<int>{1, 3, 4} << int(O::NotAllStored)
                << QStringLiteral("Messreihe 102: 100 statt 140 Wägungen gelesen");
            // The first readout finds series 1 and 2; then the scale's clock is set back, so that
            // series 3 starts before series 2. The gap in the numbers must bring it in.
            row("clock set back between two readouts")
                << int(Fault::ClockSetBack) << QList<int>{1, 2} << int(O::Stored)
                << QStringLiteral("letzter Header gefunden keiner");
            // A start byte in the noise before every second block answer: no answer is lost.
            row("false start bytes before blocks") << int(Fault::FalseStartBytes) << QList<int>{1, 2, 3, 4}
                                                   << int(O::Stored) << QStringLiteral("Telegramm verworfen");
            // The version comes after 6 s, within its 10 s but past the 4.9 s answer countdown.
            row("version answer after 6 s") << int(Fault::LateVersion) << QList<int>{1, 2, 3, 4}
                                            << int(O::Stored) << QStringLiteral("Keine Antwort der Waage");
        }
    }

    void everyListedSeriesIsStored()
    {
        QFETCH(int, transport);
        QFETCH(int, fault);
        m_transport = Transport(transport);
        QFETCH(QList<int>, afterFirst);
        QFETCH(int, firstOutcome);
        QFETCH(QString, logLine);
        const Fault f = Fault(fault);
        ScaleScenario sc = threeSeries();
        SimSeries fourth = sc.series.at(2);
        fourth.id = 4;
        fourth.ut = (QDateTime::currentSecsSinceEpoch() / kDay - 1) * kDay + 6 * 3600;
        for (SimWeighing& w : fourth.weighings)
            w.at += fourth.ut - sc.series.at(2).ut;
        sc.series << fourth;
        if (f == Fault::OutOfOrderStarts || f == Fault::ClockSetBack) {
            // Series 3 started before series 1 and 2, or (the clock set back) before series 2.
            const qint64 back = f == Fault::OutOfOrderStarts ? 12 * kDay : 4 * kDay;
            sc.series[2].ut -= back;
            for (SimWeighing& w : sc.series[2].weighings)
                w.at -= back;
        }
        ScaleScenario first = sc;
        if (f == Fault::ListAgain) first.faults.listAgainAfterBlocks = 3;
        if (f == Fault::LoneListStart) first.faults.listStartAfterBlocks = 3;
        if (f == Fault::OutOfOrderStarts) first.series[2].start = SimSeries::Start::WrongId;
        if (f == Fault::ZeroWordMidSeries || f == Fault::StartWordMidSeries) {
            first.series[1].cut =
                f == Fault::ZeroWordMidSeries ? SimSeries::Cut::ZeroWord : SimSeries::Cut::StartWord;
            first.series[1].cutAfter = 30;
        }
        // Series 1 takes blocks 1 and 2; block 4 is the second of series 2.
        if (f == Fault::ForeignBlock) first.faults.foreignBlockAt = 4;
        if (f == Fault::CountBeyondMemory) first.series[1].anzahl = 140;
        if (f == Fault::ClockSetBack) first.series = first.series.mid(0, 2);
        if (f == Fault::FalseStartBytes) first.faults.falseStartEveryBlock = 2;
        if (f == Fault::LateVersion) {
            first.faults.lateLetters = "V";
            first.faults.lateMs = 6000;
        }
        startScale(first);

        std::thread locker;
        std::atomic<bool> lockTaken{false};
        auto configure = [&](ReadoutSession& s) {
            if (f != Fault::DatabaseLocked) return;
            QObject::connect(&s, &ReadoutSession::seriesStored, [&] {
                if (locker.joinable()) return;
                const QString path = m_dm->databasePath();
                locker = std::thread([path, &lockTaken] {
                    {
                        QSqlDatabase db =
                            QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("locker"));
                        db.setDatabaseName(path);
                        db.open();
                        QSqlQuery q(db);
                        q.exec(QStringLiteral("BEGIN IMMEDIATE"));
                        lockTaken = true;
                        // Longer than the program waits for a lock, shorter than two such waits.
                        std::this_thread::sleep_for(
                            std::chrono::milliseconds(AppContext::BusyTimeoutMs + 1500));
                        q.exec(QStringLiteral("ROLLBACK"));
                        db.close();
                    }
                    QSqlDatabase::removeDatabase(QStringLiteral("locker"));
                });
                while (!lockTaken)
                    std::this_thread::sleep_for(std::chrono::milliseconds(5));
            });
        };
        m_dialogs->answer(Dialogs::AnsweredAll);
        if (f == Fault::OutOfOrderStarts) {
            m_dialogs->answer(Dialogs::AnsweredOk);     // "Fehler: Messreihen-ID des Startblocks falsch"
            m_dialogs->answer(Dialogs::AnsweredCancel); // interrupted: no retry now
        }
        ReadoutSession::Outcome outcome{};
        QCOMPARE(runSession(&outcome, configure), ReadoutState::Close);
        if (locker.joinable()) locker.join();
        QCOMPARE(int(outcome), firstOutcome);
        QCOMPARE(storedIds(), afterFirst);
        verifyAgainstScale(sc);
        QVERIFY2(logText().contains(logLine), qPrintable(logText().right(3000)));
        const QString success = QStringLiteral("Sie haben die Daten erfolgreich eingelesen!");
        if (firstOutcome != int(ReadoutSession::Outcome::Stored)) {
            // No word of success while a listed series is missing; a missing one is named.
            QVERIFY(!m_dialogs->messages().contains(success));
            if (f == Fault::DatabaseLocked)
                QVERIFY2(m_dialogs->messages().last().contains(QStringLiteral(
                             "Nicht gespeicherte Messreihen: 102. Die nächste Auslesung versucht es "
                             "noch einmal.")),
                         qPrintable(m_dialogs->messages().last()));
            if (firstOutcome == int(ReadoutSession::Outcome::NotAllStored))
                QCOMPARE(
                    m_dialogs->messages().last(),
                    QStringLiteral("Nicht alle Messreihen konnten gespeichert werden: 3 von 4 gespeichert.\n"
                                   "Nicht vollständig gelesene Messreihen: 102. Sie wurden nicht "
                                   "gespeichert; die nächste Auslesung fragt sie wieder an."));
        }
        // Noise costs no answer: every block came at the first request.
        if (f == Fault::FalseStartBytes)
            QVERIFY2(!logText().contains(QStringLiteral("noch einmal angefordert")),
                     qPrintable(logText().right(3000)));

        // An ordinary readout on a clean line: what is missing is offered and stored once.
        startScale(sc);
        m_dialogs->asked.clear();
        if (afterFirst.size() < 4) m_dialogs->answer(Dialogs::AnsweredYes);
        QCOMPARE(runSession(&outcome), ReadoutState::Close);
        QCOMPARE(outcome, afterFirst.size() < 4 ? ReadoutSession::Outcome::Stored
                                                : ReadoutSession::Outcome::NothingNew);
        QCOMPARE(storedIds(), (QList<int>{1, 2, 3, 4}));
        verifyAgainstScale(sc);
        QSqlQuery q(m_dm->connection());
        q.exec(QStringLiteral("SELECT count(*) FROM measurements"));
        q.next();
        QCOMPARE(q.value(0).toInt(), 220);
        QVERIFY(!m_dialogs->unansweredQuestion);
    }

    void deadLineEndsHonestly_data()
    {
        QTest::addColumn<int>("transport");
        QTest::addColumn<int>("failure");
        QTest::addColumn<int>("outcome");
        QTest::addColumn<QList<int>>("storedAfter");
        QTest::addColumn<QString>("box");    // the start of the last box the farmer saw
        QTest::addColumn<QString>("reason"); // what that box says about the port, if anything
        using O = ReadoutSession::Outcome;
        for (const auto& [transport, over] : transports()) {
            const auto row = [&](const char* name) -> QTestData& {
                return QTest::addRow("%s over %s", name, over) << int(transport);
            };
            row("accepts and never answers")
                << int(LineFailure::NeverAnswers) << int(O::Cancelled) << QList<int>{}
                << QStringLiteral("Seriennummer nicht gefunden!") << QString();
            row("closes in the second series")
                << int(LineFailure::ClosesMidDownload) << int(O::Interrupted) << QList<int>{1}
                << QStringLiteral("Die Waage wurde beim Einspeichern") << QString();
            row("nothing to connect to")
                << int(LineFailure::NothingThere) << int(O::Cancelled) << QList<int>{}
                << QStringLiteral("Waage konnte nicht gefunden werden!")
                << (transport == Transport::Tcp
                        ? QStringLiteral("Der Netzwerk-Server lehnt die Verbindung ab: ")
                        : QString());
        }
    }
    void deadLineEndsHonestly()
    {
        // A network serial server fails in the ways a cable does, and the farmer hears the same:
        // nothing half stored, no word of success, a box that says what went wrong.
        QFETCH(int, transport);
        QFETCH(int, failure);
        QFETCH(int, outcome);
        QFETCH(QList<int>, storedAfter);
        QFETCH(QString, box);
        QFETCH(QString, reason);
        m_transport = Transport(transport);
        ScaleScenario sc = threeSeries();
        const LineFailure f = LineFailure(failure);
        if (f == LineFailure::NeverAnswers) sc.faults.silent = true;
        if (f == LineFailure::ClosesMidDownload) sc.faults.vanishAfterBlocks = 3;
        startScale(sc);
        if (f == LineFailure::NothingThere) m_sim.reset(); // the pty is gone, the TCP port closed
        if (f == LineFailure::ClosesMidDownload) m_dialogs->answer(Dialogs::AnsweredAll);
        m_dialogs->answer(Dialogs::AnsweredCancel);
        ReadoutSession::Outcome o{};
        QCOMPARE(runSession(&o), ReadoutState::Close);
        QCOMPARE(int(o), outcome);
        QCOMPARE(storedIds(), storedAfter);
        QSqlQuery q(m_dm->connection());
        q.exec(QStringLiteral("SELECT count(*) FROM measurements"));
        q.next();
        QCOMPARE(q.value(0).toInt(), storedAfter.isEmpty() ? 0 : sc.series.at(0).weighings.size());
        const QString last = m_dialogs->messages().last();
        QVERIFY2(last.startsWith(box), qPrintable(last));
        if (!reason.isEmpty()) QVERIFY2(last.contains(reason + scaleAddress()), qPrintable(last));
        QVERIFY(
            !m_dialogs->messages().contains(QStringLiteral("Sie haben die Daten erfolgreich eingelesen!")));
        if (f == LineFailure::ClosesMidDownload)
            QVERIFY2(
                logText().contains(QStringLiteral("Messreihe 102 nicht gespeichert (Verbindung verloren)")),
                qPrintable(logText().right(2000)));
    }

    void repeatedStartWithAnotherStartIsReported_data()
    {
        QTest::addColumn<bool>("keepBoth");
        QTest::newRow("keep the stored one only") << false;
        QTest::newRow("keep both") << true;
    }
    void repeatedStartWithAnotherStartIsReported()
    {
        // Series 2 stored earlier with another start than the scale lists now under its number
        // (its memory was cleared and numbering began again): never stored over the old one, no
        // word of success while it is not stored, and the farmer may keep both.
        QFETCH(bool, keepBoth);
        const ScaleScenario sc = threeSeries();
        QVERIFY(m_dm->insert_testseries(kOffset + 1, 1, Telegram::localTime(sc.series[0].ut, 1), kSn,
                                        sc.series[0].ut, 1, 1) > 0);
        QVERIFY(m_dm->insert_testseries(kOffset + 2, 1, Telegram::localTime(sc.series[1].ut - 3 * kDay, 1),
                                        kSn, sc.series[1].ut - 3 * kDay, 1, 1) > 0);
        startScale(sc);
        m_dialogs->answer(keepBoth ? Dialogs::AnsweredYes : Dialogs::AnsweredNo); // keep both?
        m_dialogs->answer(Dialogs::AnsweredYes);                            // store the new ones
        ReadoutSession::Outcome outcome{};
        QCOMPARE(runSession(&outcome), ReadoutState::Close);
        QVERIFY(m_dialogs->messages().at(0).startsWith(
            QStringLiteral("Die Waage meldet Messreihen unter einer Nummer, die schon mit einem anderen "
                           "Beginn gespeichert ist: 102. Beide behalten")));
        QVERIFY(!m_dialogs->unansweredQuestion);
        // The one listed with the start the scale gives now, and its weighings.
        QSqlQuery q(m_dm->connection());
        q.prepare(
            QStringLiteral("SELECT count(*) FROM measurements m JOIN testseries t ON t._id = m.testseries_id"
                           " WHERE t.testseries_id = :id AND t.utc = :utc"));
        q.bindValue(QStringLiteral(":id"), kOffset + 2);
        q.bindValue(QStringLiteral(":utc"), sc.series[1].ut);
        QVERIFY(q.exec() && q.next());
        if (!keepBoth) {
            QCOMPARE(outcome, ReadoutSession::Outcome::NotAllStored);
            QCOMPARE(storedIds(), (QList<int>{1, 2, 3}));
            QCOMPARE(q.value(0).toInt(), 0);
            QCOMPARE(m_dialogs->messages().last(),
                     QStringLiteral("Nicht alle Messreihen konnten gespeichert werden: 1 von 2 gespeichert.\n"
                                    "Die Waage meldet Messreihen unter einer Nummer, die schon mit einem "
                                    "anderen Beginn gespeichert ist; sie wurden nicht gespeichert: 102"));
            return;
        }
        QCOMPARE(outcome, ReadoutSession::Outcome::Stored);
        QCOMPARE(storedIds(), (QList<int>{1, 2, 2, 3}));
        QCOMPARE(q.value(0).toInt(), sc.series[1].weighings.size());
        QCOMPARE(m_dialogs->messages().last(), QStringLiteral("Sie haben die Daten erfolgreich eingelesen!"));
        // Both are known now: the next readout has nothing to ask.
        m_dialogs->asked.clear();
        QCOMPARE(runSession(&outcome), ReadoutState::Close);
        QCOMPARE(outcome, ReadoutSession::Outcome::NothingNew);
        QCOMPARE(storedIds(), (QList<int>{1, 2, 2, 3}));
        QVERIFY(!m_dialogs->unansweredQuestion);
    }

    void boxDuringDownloadHoldsTheSession()
    {
        // The farmer leaves the start-block box open longer than a block may take: nothing runs
        // out meanwhile, and the interruption is asked once, after the box.
        ScaleScenario sc = threeSeries();
        sc.series[2].start = SimSeries::Start::WrongId;
        startScale(sc);
        m_dialogs->answer(Dialogs::AnsweredAll);
        m_dialogs->on(QStringLiteral("Fehler: Messreihen-ID des Startblocks falsch"),
                      [] { QTest::qWait(6500); });
        m_dialogs->answer(Dialogs::AnsweredOk);     // the box
        m_dialogs->answer(Dialogs::AnsweredCancel); // interrupted: no retry now
        ReadoutSession::Outcome outcome{};
        QCOMPARE(runSession(&outcome), ReadoutState::Close);
        QVERIFY(m_dialogs->allRan());
        QCOMPARE(outcome, ReadoutSession::Outcome::Interrupted);
        QCOMPARE(storedIds(), (QList<int>{1, 2}));
        const QStringList boxes = m_dialogs->messages();
        QCOMPARE(boxes.filter(QStringLiteral("Die Waage wurde beim Einspeichern")).size(), 1);
        QCOMPARE(boxes.last().left(33), QStringLiteral("Die Waage wurde beim Einspeichern"));
        QVERIFY(!m_dialogs->unansweredQuestion);
        QCOMPARE(logText().count(QStringLiteral("Messreihe 103 nicht gespeichert")), 1);
        // No wait ran out while the box was open, so nothing was asked for again.
        QVERIFY2(!logText().contains(QStringLiteral("noch einmal angefordert")),
                 qPrintable(logText().right(2000)));
    }

    void portBusy()
    {
        const ScaleScenario sc = threeSeries();
        startScale(sc);
        // Another program holds the port.
        QSerialPort other;
        other.setPortName(QFileInfo(m_sim->portEntry()).canonicalFilePath());
        QVERIFY(other.open(QIODevice::ReadWrite));
        m_dialogs->answer(Dialogs::AnsweredCancel);
        ReadoutSession::Outcome outcome{};
        QCOMPARE(runSession(&outcome), ReadoutState::Close);
        QCOMPARE(outcome, ReadoutSession::Outcome::Cancelled);
        QVERIFY2(m_dialogs->messages().at(0).contains(
                     QStringLiteral("Die Schnittstelle wird von einem anderen Programm benutzt: COM7")),
                 qPrintable(m_dialogs->messages().at(0)));
        QVERIFY2(logText().contains(QStringLiteral("Comport kann nicht geöffnet werden COM7 (belegt, %1): ")
                                        .arg(m_sim->devicePath())),
                 qPrintable(logText()));
        QCOMPARE(storedIds(), QList<int>{});
    }
};

QTEST_GUILESS_MAIN(TstFaults)
#include "tst_faults.moc"
