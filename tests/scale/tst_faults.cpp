// Readouts against a simulated scale that misbehaves: a noisy line, a scale that falls silent or
// repeats itself, a port that vanishes, is held by another program, a database that refuses a
// series. Never a half series in the database, a box the farmer understands, a log line for
// the technician.
#include "readoutfixture.h"

#include <QSerialPort>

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
        m_dialogs->answer(Dialogs::mrAll); // new scale: all
        m_dialogs->answer(Dialogs::mrOk);  // interruption: try again
        m_dialogs->answer(Dialogs::mrYes); // now a known scale: store the new ones
        QList<int> storedAtInterruption;
        m_dialogs->hookOn = QStringLiteral("Die Waage wurde beim Einspeichern der Messreihen unterbrochen.");
        m_dialogs->hook = [&] {
            storedAtInterruption = storedIds();
            // Plugged in again.
            ScaleScenario again = sc;
            again.faults = SimFaults();
            startScale(again);
        };
        ReadoutSession::Outcome outcome{};
        QCOMPARE(runSession(&outcome), 99);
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
        QSqlQuery q(m_dm->con);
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
        m_dialogs->answer(Dialogs::mrOk); // "Seriennummer nicht gefunden!": Ok searches
        m_dialogs->answer(Dialogs::mrAll);
        ReadoutSession::Outcome outcome{};
        QCOMPARE(runSession(&outcome), 99);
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
        m_dialogs->answer(Dialogs::mrAll);
        m_dialogs->answer(Dialogs::mrCancel);
        ReadoutSession::Outcome outcome{};
        QCOMPARE(runSession(&outcome), 99);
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
        m_dialogs->answer(Dialogs::mrAll);
        ReadoutSession::Outcome outcome{};
        QCOMPARE(runSession(&outcome), 99);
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
        QSqlQuery q(m_dm->con);
        QVERIFY(q.exec(
            QStringLiteral("CREATE TRIGGER refuse BEFORE INSERT ON testseries WHEN NEW.testseries_id = 102"
                           " BEGIN SELECT RAISE(ABORT, 'series refused'); END")));
        startScale(sc);
        m_dialogs->answer(Dialogs::mrAll);
        ReadoutSession::Outcome outcome{};
        QCOMPARE(runSession(&outcome), 99);
        QCOMPARE(outcome, ReadoutSession::Outcome::Failed);
        QCOMPARE(storedIds(), (QList<int>{1, 3}));
        verifyAgainstScale(sc);
        QVERIFY2(m_dialogs->errors().join(QLatin1Char('|')).contains(QStringLiteral("series refused")),
                 qPrintable(m_dialogs->errors().join(QLatin1Char('|'))));
        QCOMPARE(m_dialogs->messages().last(),
                 QStringLiteral("Nicht alle Messreihen konnten gespeichert werden: 2 von 3 gespeichert."));
        QVERIFY(
            !m_dialogs->messages().contains(QStringLiteral("Sie haben die Daten erfolgreich eingelesen!")));
        QVERIFY(logText().contains(QStringLiteral("Messreihe nicht gespeichert 102")));
    }

    void portBusy()
    {
        const ScaleScenario sc = threeSeries();
        startScale(sc);
        // Another program holds the port.
        QSerialPort other;
        other.setPortName(QFileInfo(m_sim->portEntry()).canonicalFilePath());
        QVERIFY(other.open(QIODevice::ReadWrite));
        m_dialogs->answer(Dialogs::mrCancel);
        ReadoutSession::Outcome outcome{};
        QCOMPARE(runSession(&outcome), 99);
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
