// Readouts against a simulated scale that breaks off one answer halfway or spoils its checksum,
// at the serial number, the version, the series list or a memory block: the farmer's box,
// no half series in the database, a log line for the technician, and a whole readout on retry.
#include "readoutfixture.h"

class TstBroken : public ReadoutFixture
{
    Q_OBJECT

private Q_SLOTS:
    void init() { setUp(); }
    void cleanup() { tearDown(); }

    void brokenAnswer_data()
    {
        QTest::addColumn<bool>("half"); // true: the answer breaks off; false: wrong checksum
        QTest::addColumn<int>("at");    // which answer: 1 S, 2 U, 3 V, 4 o, 5-7 G, 8... i
        QTest::addColumn<QList<int>>("answers");
        QTest::addColumn<QString>("box");     // the box the farmer sees for it
        QTest::addColumn<QString>("logLine"); // what the technician finds in the log
        const QString interrupted =
            QStringLiteral("Die Waage wurde beim Einspeichern der Messreihen unterbrochen.");
        QTest::newRow("half serial number")
            << true << 1 << QList<int>{Dialogs::AnsweredOk, Dialogs::AnsweredAll}
            << QStringLiteral("Seriennummer nicht gefunden!")
            << QStringLiteral("Keine Seriennummer von der Waage erhalten COM7");
        QTest::newRow("half version")
            << true << 3 << QList<int>{Dialogs::AnsweredOk, Dialogs::AnsweredAll}
            << QStringLiteral("Die Waage hat geantwortet, aber ihre Versionsnummer kam nicht an.")
            << QStringLiteral("Keine Versionsnummer von der Waage erhalten");
        QTest::newRow("half header list")
            << true << 6 << QList<int>{Dialogs::AnsweredOk, Dialogs::AnsweredAll}
            << QStringLiteral(
                   "Die Waage hat geantwortet, aber die Liste ihrer Messreihen kam nicht vollständig an.")
            << QStringLiteral("Liste der Messreihen nicht vollständig erhalten");
        // The second block of the first series: it is asked for again and the series goes on,
        // without a box (an empty box column) and without a row stored twice.
        QTest::newRow("half block") << true << 9 << QList<int>{Dialogs::AnsweredAll} << QString()
                                    << QStringLiteral("Block 480 noch einmal angefordert");
        QTest::newRow("block with a bad checksum") << false << 9 << QList<int>{Dialogs::AnsweredAll} << QString()
                                                   << QStringLiteral("Block 480 noch einmal angefordert");
    }

    void brokenAnswer()
    {
        // One answer of the scale arrives broken; the farmer is told, nothing half is stored,
        // the log says what happened, and trying again reads the scale whole.
        QFETCH(bool, half);
        QFETCH(int, at);
        QFETCH(QList<int>, answers);
        QFETCH(QString, box);
        QFETCH(QString, logLine);
        ScaleScenario sc = threeSeries();
        if (half)
            sc.faults.halfAnswerAt = at;
        else
            sc.faults.badChecksumAt = at;
        startScale(sc);
        for (int a : answers)
            m_dialogs->answer(a);
        QList<int> storedAtBox{-1};
        if (!box.isEmpty()) m_dialogs->on(box, [&] { storedAtBox = storedIds(); });
        ReadoutSession::Outcome outcome{};
        QCOMPARE(runSession(&outcome), ReadoutState::Close);
        if (box.isEmpty()) {
            QVERIFY2(m_dialogs->messages().filter(QStringLiteral("unterbrochen")).isEmpty(),
                     qPrintable(m_dialogs->messages().join(QLatin1Char('|'))));
            QCOMPARE(m_dialogs->messages().last(),
                     QStringLiteral("Sie haben die Daten erfolgreich eingelesen!"));
        } else {
            QCOMPARE(storedAtBox, QList<int>{});
            QVERIFY2(m_dialogs->messages().filter(box).size() == 1,
                     qPrintable(m_dialogs->messages().join(QLatin1Char('|'))));
        }
        QCOMPARE(outcome, ReadoutSession::Outcome::Stored);
        QCOMPARE(storedIds(), (QList<int>{1, 2, 3}));
        verifyAgainstScale(sc);
        QVERIFY2(logText().contains(logLine), qPrintable(logText().right(3000)));
        QVERIFY(!m_dialogs->unansweredQuestion);
    }
};

QTEST_GUILESS_MAIN(TstBroken)
#include "tst_broken.moc"
