// Readouts where something the numbering depends on is lost on the line or is unusually large:
// a telegram of the series list, the answer with the number offset, offsets near the 32-bit
// limits, and series an earlier readout skipped. Each ends in a clear failure that stores
// nothing; a clean run afterwards stores every series exactly once, under its right number.
#include "readoutfixture.h"

namespace {

// n series of a few weighings each, one a day, the last one yesterday.
ScaleScenario manySeries(int n)
{
    ScaleScenario sc;
    sc.serial = kSn;
    sc.timezone = 1;
    sc.offset = kOffset - 1;
    const qint64 now = QDateTime::currentSecsSinceEpoch();
    for (int i = 0; i < n; ++i) {
        SimSeries s;
        s.id = quint16(i + 1);
        s.ut = (now / kDay - n + i) * kDay + 6 * 3600;
        s.tz = 1;
        s.stall = 120001 + quint32(i);
        ScaleScenario::generate(s, 4 + i % 3, 20);
        sc.series << s;
    }
    return sc;
}

QList<int> upTo(int n)
{
    QList<int> l;
    for (int i = 1; i <= n; ++i)
        l << i;
    return l;
}

} // namespace

class TstLost : public ReadoutFixture
{
    Q_OBJECT

    // The stored numbers of the scale's series, as the database holds them (64 bits).
    QList<qint64> storedNumbers()
    {
        QList<qint64> r;
        QSqlQuery q(m_dm->connection());
        q.prepare(
            QStringLiteral("SELECT testseries_id FROM testseries WHERE dev_sn = :sn ORDER BY testseries_id"));
        q.bindValue(QStringLiteral(":sn"), kSn);
        if (!q.exec()) return {};
        while (q.next())
            r << q.value(0).toLongLong();
        return r;
    }

private Q_SLOTS:
    void init() { setUp(); }
    void cleanup() { tearDown(); }

    void lostOnTheLine_data()
    {
        QTest::addColumn<int>("series"); // the scale holds 1..series
        QTest::addColumn<int>("known");  // of these, 1..known are stored already
        // Which answer has a bad checksum, is lost, is said twice: 1 S, 2 U, 3 V, 4 o, 5 G start, 6... G
        QTest::addColumn<int>("badChecksum");
        QTest::addColumn<int>("dropped");
        QTest::addColumn<int>("repeated");
        QTest::addColumn<QString>("logLine");
        QTest::addColumn<QString>("box"); // what the farmer is told: the scale answered, but...
        const QString damagedList = QStringLiteral(
            "Die Waage hat geantwortet, aber die Liste ihrer Messreihen kam nicht vollständig an.");
        const QString noNumbering =
            QStringLiteral("Die Waage hat geantwortet, aber die Nummerierung ihrer Messreihen kam nicht an.");
        const QString listLost =
            QStringLiteral("Liste der Messreihen unvollständig: 1 Telegramm(e) verworfen");
        const QString noOffset = QStringLiteral("Kein Nummern-Offset von der Waage erhalten");
        // 18 new series come in two list telegrams of 15 and 3; the first one is spoilt.
        QTest::newRow("list telegram with a bad checksum, known scale")
            << 20 << 2 << 6 << 0 << 0 << listLost << damagedList;
        // The only list telegram is spoilt: the list would look empty.
        QTest::newRow("only list telegram with a bad checksum, new scale")
            << 3 << 0 << 6 << 0 << 0 << listLost << damagedList;
        QTest::newRow("list start said twice, known scale")
            << 20 << 2 << 0 << 0 << 5 << QStringLiteral("Listenanfang doppelt erhalten") << damagedList;
        QTest::newRow("offset answer lost, known scale") << 3 << 1 << 0 << 4 << 0 << noOffset << noNumbering;
        QTest::newRow("offset answer lost, new scale") << 3 << 0 << 0 << 4 << 0 << noOffset << noNumbering;
    }
    void lostOnTheLine()
    {
        QFETCH(int, series);
        QFETCH(int, known);
        QFETCH(int, badChecksum);
        QFETCH(int, dropped);
        QFETCH(int, repeated);
        QFETCH(QString, logLine);
        QFETCH(QString, box);
        ScaleScenario sc = manySeries(series);
        storeAsKnown(sc, known);
        sc.faults.badChecksumAt = badChecksum;
        sc.faults.dropAnswerAt = dropped;
        sc.faults.repeatAnswerAt = repeated;
        startScale(sc);

        // The faulty readout: the farmer is told the scale answered but something did not
        // arrive whole (not that it was not found), and gives up.
        m_dialogs->answer(Dialogs::AnsweredCancel);
        ReadoutSession::Outcome outcome{};
        QCOMPARE(runSession(&outcome), ReadoutState::Close);
        QCOMPARE(outcome, ReadoutSession::Outcome::Cancelled);
        QVERIFY2(m_dialogs->messages().size() == 1 && m_dialogs->messages().first().startsWith(box),
                 qPrintable(m_dialogs->messages().join(QLatin1Char('|'))));
        QCOMPARE(storedIds(), upTo(known));
        QVERIFY2(logText().contains(logLine), qPrintable(logText().right(3000)));

        // The clean readout stores every series once, under its number with the offset.
        m_sim->setFaults(SimFaults());
        m_dialogs->asked.clear();
        m_dialogs->answer(known > 0 ? Dialogs::AnsweredYes : Dialogs::AnsweredAll);
        QCOMPARE(runSession(&outcome), ReadoutState::Close);
        QCOMPARE(outcome, ReadoutSession::Outcome::Stored);
        QCOMPARE(m_dialogs->messages().last(), QStringLiteral("Sie haben die Daten erfolgreich eingelesen!"));
        QCOMPARE(storedIds(), upTo(series));
        verifyAgainstScale(sc, kOffset, upTo(known));
    }

    void largeOffsets_data()
    {
        QTest::addColumn<quint32>("offset"); // the scale's answer to "o"; the numbers start at offset + 2
        QTest::newRow("numbers past 2^31") << quint32(2147483647u);
        QTest::newRow("largest offset") << quint32(4294967295u);
    }
    void largeOffsets()
    {
        QFETCH(quint32, offset);
        ScaleScenario sc = manySeries(3);
        sc.offset = offset;
        startScale(sc);
        m_dialogs->answer(Dialogs::AnsweredAll);
        ReadoutSession::Outcome outcome{};
        QCOMPARE(runSession(&outcome), ReadoutState::Close);
        QCOMPARE(outcome, ReadoutSession::Outcome::Stored);
        const qint64 first = qint64(offset) + 2;
        QCOMPARE(storedNumbers(), (QList<qint64>{first, first + 1, first + 2}));
        verifyAgainstScale(sc, first - 1);
        // The scale is known by those numbers: a second readout finds nothing new.
        QCOMPARE(runSession(&outcome), ReadoutState::Close);
        QCOMPARE(outcome, ReadoutSession::Outcome::NothingNew);
        QCOMPARE(storedNumbers().size(), 3);
    }

    void rescanStoresSkippedSeries()
    {
        // An earlier readout stored series 3 but lost 1 and 2: a normal readout never offers them
        // again, the whole list does.
        const ScaleScenario sc = manySeries(4);
        storeAsKnown(sc, QList<int>{2});
        startScale(sc);
        m_dialogs->answer(Dialogs::AnsweredYes);
        ReadoutSession::Outcome outcome{};
        QCOMPARE(runSession(&outcome), ReadoutState::Close);
        QCOMPARE(outcome, ReadoutSession::Outcome::Stored);
        QCOMPARE(storedIds(), (QList<int>{3, 4}));

        m_dialogs->answer(Dialogs::AnsweredYes);
        QCOMPARE(runSession(&outcome, rescan), ReadoutState::Close);
        QCOMPARE(outcome, ReadoutSession::Outcome::Stored);
        QCOMPARE(storedIds(), upTo(4));
        verifyAgainstScale(sc, kOffset, {3});
        // Everything stored: the whole list offers nothing more.
        QCOMPARE(runSession(&outcome, rescan), ReadoutState::Close);
        QCOMPARE(outcome, ReadoutSession::Outcome::NothingNew);
        QCOMPARE(storedIds(), upTo(4));
    }
};

QTEST_GUILESS_MAIN(TstLost)
#include "tst_lost.moc"
