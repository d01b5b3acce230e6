// Whole readouts against the simulated scale on a pty, with scripted answers and a real
// database file: what ends up stored, and what the farmer is told.
#include "core/app/settings.h"
#include "core/db/datamodule.h"
#include "core/scale/readoutsession.h"
#include "core/scale/scalelink.h"
#include "core/scale/telegram.h"
#include "fakedialogs.h"
#include "scalesim.h"
#include "testenv.h"

#include <QSerialPort>
#include <QSqlQuery>
#include <QtTest>
#include <functional>
#include <memory>

namespace {

const QString kSn = QStringLiteral("2315001");
const qint64 kDay = 86400;
// The scale answers "o" with 99; the program numbers its series from 100 on.
const int kOffset = 100;

// Dialogs that can act at the moment a given box appears (unplug, replug, ...).
class HookDialogs : public FakeDialogs
{
public:
    QString hookOn;
    std::function<void()> hook;
    int MyMessageDlg(const QString& msg, DlgType type, Buttons buttons, const QStringList& captions) override
    {
        if (hook && !hookOn.isEmpty() && msg.startsWith(hookOn)) {
            auto h = std::move(hook);
            hook = nullptr;
            h();
        }
        return FakeDialogs::MyMessageDlg(msg, type, buttons, captions);
    }
};

// Three series of the scale: 40, 100 and 40 weighings, 10, 5 and 2 days ago, with markers.
ScaleScenario threeSeries(const QString& version = QStringLiteral("V1.8.2"))
{
    ScaleScenario sc;
    sc.serial = kSn;
    sc.version = version;
    sc.timezone = 1;
    sc.offset = kOffset - 1;
    const qint64 now = QDateTime::currentSecsSinceEpoch();
    const int sizes[] = {40, 100, 40};
    const int ago[] = {10, 5, 2};
    for (int i = 0; i < 3; ++i) {
        SimSeries s;
        s.id = quint16(i + 1);
        s.ut = (now / kDay - ago[i]) * kDay + 6 * 3600;
        s.tz = 1;
        s.stall = 120034 + quint32(i);
        ScaleScenario::generate(s, sizes[i], 20);
        // Two birds at once now and then.
        s.weighings[3].m = 2;
        s.weighings[3].grams = 4100;
        sc.series << s;
    }
    return sc;
}

struct StoredSeries
{
    int id = 0;
    int testseriesId = 0;
    int farm = 0;
    int house = 0;
    QString date;
    qint64 utc = 0;
    int tz = 0;
    int weighings = 0;
};

} // namespace

class TstReadout : public QObject
{
    Q_OBJECT

    std::unique_ptr<TempDataDir> m_dir;
    std::unique_ptr<HookDialogs> m_dialogs;
    std::unique_ptr<Tdm> m_dm;
    std::unique_ptr<ScaleSimulator> m_sim;

    void startScale(const ScaleScenario& sc, int com = 7)
    {
        m_sim = std::make_unique<ScaleSimulator>(sc);
        QString error;
        QVERIFY2(m_sim->start(m_dir->path(), com, &error), qPrintable(error));
    }

    int runSession(ReadoutSession::Outcome* outcome = nullptr, ReadoutSession** keep = nullptr)
    {
        ScaleLink link(*m_dm, *m_dialogs);
        ReadoutSession s(*m_dm, *m_dialogs, link);
        const int end = s.run();
        if (outcome)
            *outcome = s.outcome();
        s.sessionClosed();
        Q_UNUSED(keep);
        return end;
    }

    QList<StoredSeries> stored()
    {
        QList<StoredSeries> r;
        QSqlQuery q(m_dm->con);
        q.exec(QStringLiteral("SELECT t._id, t.testseries_id, t.farms_id, t.houses_id, t.date, t.utc, t.timezone,"
                              " (SELECT count(*) FROM measurements m WHERE m.testseries_id = t._id)"
                              " FROM testseries t WHERE t.dev_sn = '%1' ORDER BY t.testseries_id")
                   .arg(kSn));
        while (q.next()) {
            StoredSeries s;
            s.id = q.value(0).toInt();
            s.testseriesId = q.value(1).toInt();
            s.farm = q.value(2).toInt();
            s.house = q.value(3).toInt();
            s.date = q.value(4).toString();
            s.utc = q.value(5).toLongLong();
            s.tz = q.value(6).toInt();
            s.weighings = q.value(7).toInt();
            r << s;
        }
        return r;
    }

    // The scale's own numbers of the stored series.
    QList<int> storedIds(int offset = kOffset)
    {
        QList<int> ids;
        for (const StoredSeries& s : stored())
            ids << s.testseriesId - offset;
        return ids;
    }

    // Every stored weighing equals what the scale holds: weight, birds, gender, number, time.
    void verifyAgainstScale(const ScaleScenario& sc, int offset = kOffset)
    {
        for (const StoredSeries& st : stored()) {
            const SimSeries& sim = sc.series.at(st.testseriesId - offset - 1);
            QCOMPARE(st.weighings, sim.weighings.size());
            QCOMPARE(st.farm, int(sim.stall / 10000));
            QCOMPARE(st.house, int(sim.stall % 10000));
            QCOMPARE(st.utc, sim.ut);
            QCOMPARE(st.date, Telegram::timeText(Telegram::localTime(sim.ut, sim.tz)));
            QSqlQuery q(m_dm->con);
            q.prepare(QStringLiteral("SELECT number, value, mt, gender1, timestamp FROM measurements"
                                     " WHERE testseries_id = :t ORDER BY number"));
            q.bindValue(QStringLiteral(":t"), st.id);
            QVERIFY(q.exec());
            int i = 0;
            while (q.next()) {
                const SimWeighing& w = sim.weighings.at(i);
                QCOMPARE(q.value(0).toInt(), i + 1);
                QCOMPARE(q.value(1).toInt(), w.grams);
                QCOMPARE(q.value(2).toInt(), w.m);
                QCOMPARE(q.value(3).toInt(), w.m > 1 ? 3 : w.g);
                QCOMPARE(q.value(4).toString(), Telegram::timeText(Telegram::localTime(w.at, sim.tz)));
                ++i;
            }
            QCOMPARE(i, sim.weighings.size());
        }
    }

    void storeAsKnown(const ScaleScenario& sc, int upTo)
    {
        for (int i = 0; i < upTo; ++i) {
            const SimSeries& s = sc.series.at(i);
            QVERIFY(m_dm->insert_testseries(s.id + kOffset, 1, Telegram::localTime(s.ut, s.tz), kSn, s.ut, s.tz, 1) > 0);
        }
    }

private Q_SLOTS:
    void init()
    {
        m_dir = std::make_unique<TempDataDir>();
        m_dir->writeSettings(QStringLiteral("[General]\ncomport=COM7\n"));
        m_dialogs = std::make_unique<HookDialogs>();
        m_dm = std::make_unique<Tdm>(*m_dialogs);
        ReadoutSession::setVersionWarning(true);
    }
    void cleanup()
    {
        m_sim.reset();
        m_dm.reset();
        m_dialogs.reset();
        m_dir.reset();
    }

    void knownScaleWithNewSeries()
    {
        const ScaleScenario sc = threeSeries();
        storeAsKnown(sc, 1);
        startScale(sc);
        m_dialogs->answer(Dialogs::mrYes); // "Neue Messdaten! Wollen Sie diese speichern?"
        ReadoutSession::Outcome outcome{};
        QCOMPARE(runSession(&outcome), 99);
        QCOMPARE(outcome, ReadoutSession::Outcome::Stored);
        QCOMPARE(m_dialogs->messages(), (QStringList{QStringLiteral("Neue Messdaten! Wollen Sie diese speichern?"),
                                                     QStringLiteral("Sie haben die Daten erfolgreich eingelesen!")}));
        QCOMPARE(storedIds(), (QList<int>{1, 2, 3}));
        // Only what was new was asked for: the list started after the stored series.
        bool askedSince = false;
        for (const QByteArray& c : m_sim->commands())
            if (c.startsWith('G'))
                askedSince = Telegram::u32(c, 1) == quint32(sc.series[0].ut + 1);
        QVERIFY(askedSince);
        QList<StoredSeries> st = stored();
        st.removeFirst(); // the one stored by the test has no weighings
        for (const StoredSeries& s : st)
            QCOMPARE(s.weighings, sc.series.at(s.testseriesId - kOffset - 1).weighings.size());
        QCOMPARE(st.at(0).farm, 12);
        QCOMPARE(st.at(0).house, 35);
        QVERIFY(!m_dialogs->unansweredQuestion);
    }

    void allStored()
    {
        const ScaleScenario sc = threeSeries();
        storeAsKnown(sc, 3);
        startScale(sc);
        ReadoutSession::Outcome outcome{};
        QCOMPARE(runSession(&outcome), 99);
        QCOMPARE(outcome, ReadoutSession::Outcome::NothingNew);
        QCOMPARE(m_dialogs->messages().size(), 1);
        QVERIFY(m_dialogs->messages().at(0).startsWith(
            QStringLiteral("Keine neuen Messdaten verfügbar! Der letzte Datensatz war am ")));
        const QDateTime last = Telegram::localTime(sc.series[2].ut, 1);
        QVERIFY2(m_dialogs->messages().at(0).contains(QLocale().toString(last, QLocale::ShortFormat)),
                 qPrintable(m_dialogs->messages().at(0)));
        QCOMPARE(storedIds(), (QList<int>{1, 2, 3}));
    }

    void newScale_data()
    {
        QTest::addColumn<int>("choice");
        QTest::addColumn<QStringList>("dates");
        QTest::addColumn<QList<int>>("expected");
        QTest::addColumn<int>("inputsAsked");
        QTest::newRow("Ja alle") << int(Dialogs::mrAll) << QStringList() << QList<int>{1, 2, 3} << 0;
        // The day of the second series, as the farmer types it.
        const QDate second = QDateTime::fromSecsSinceEpoch(QDateTime::currentSecsSinceEpoch(), QTimeZone::utc()).date().addDays(-5);
        QTest::newRow("Ja ab Datum") << int(Dialogs::mrYes) << QStringList{second.toString(QStringLiteral("dd.MM.yyyy"))}
                                     << QList<int>{2, 3} << 1;
        QTest::newRow("Ja ab Datum, ISO date") << int(Dialogs::mrYes)
                                               << QStringList{second.addDays(-1).toString(Qt::ISODate)}
                                               << QList<int>{2, 3} << 1;
        const QString later = second.addDays(20).toString(QStringLiteral("dd.MM.yyyy"));
        QTest::newRow("three dates after the newest") << int(Dialogs::mrYes) << QStringList{later, later, later}
                                                      << QList<int>{} << 3;
        QTest::newRow("one late date, then a good one")
            << int(Dialogs::mrYes) << QStringList{later, second.addDays(3).toString(QStringLiteral("dd.MM.yyyy"))}
            << QList<int>{3} << 2;
        QTest::newRow("Abbrechen") << int(Dialogs::mrCancel) << QStringList() << QList<int>{} << 0;
    }
    void newScale()
    {
        QFETCH(int, choice);
        QFETCH(QStringList, dates);
        QFETCH(QList<int>, expected);
        QFETCH(int, inputsAsked);
        const ScaleScenario sc = threeSeries();
        startScale(sc);
        m_dialogs->answer(choice);
        for (const QString& d : dates)
            m_dialogs->answerText(d);
        ReadoutSession::Outcome outcome{};
        QCOMPARE(runSession(&outcome), 99);
        QCOMPARE(storedIds(), expected);
        verifyAgainstScale(sc);
        int inputs = 0;
        for (const auto& a : m_dialogs->asked)
            if (a.kind == QLatin1String("input")) {
                ++inputs;
                QCOMPARE(a.text, QStringLiteral("Messreihen ab Datum|Geben Sie das Datum ein, abdem Sie ihre Messdaten "
                                                "einspeichern wollen: zB."));
            }
        QCOMPARE(inputs, inputsAsked);
        const QString first = m_dialogs->messages().value(0);
        QVERIFY(first.startsWith(QStringLiteral("Neue Waage! Wollen sie ALLE Daten speichern oder ab einem bestimmten Datum?")));
        QCOMPARE(m_dialogs->asked.at(0).captions,
                 (QStringList{QStringLiteral("Ja ab Datum"), QStringLiteral("Abbrechen"), QStringLiteral("Ja alle")}));
        QCOMPARE(outcome, expected.isEmpty() ? ReadoutSession::Outcome::Declined : ReadoutSession::Outcome::Stored);
    }

    void oldFirmwareListsTwoWeeksAndWarnsOnce()
    {
        ScaleScenario sc = threeSeries(QStringLiteral("V1.7.9"));
        sc.series[0].ut -= 10 * kDay; // 20 days ago: beyond the two weeks
        for (SimWeighing& w : sc.series[0].weighings)
            w.at -= 10 * kDay;
        startScale(sc);
        m_dialogs->answer(Dialogs::mrOk);  // the update warning
        m_dialogs->answer(Dialogs::mrAll); // new scale: all
        QCOMPARE(runSession(), 99);
        // An old scale has no number offset.
        QCOMPARE(storedIds(0), (QList<int>{2, 3}));
        verifyAgainstScale(sc, 0);
        const QString warning = QStringLiteral("Ihre Waagenversion benötigt ein Update für diese Software! Aus "
                                               "Sicherheitsgründen werden nur die Daten der letzten 2 Wochen eingelesen.");
        QCOMPARE(m_dialogs->messages().count(warning), 1);
        // The old scale is never asked for a number offset.
        for (const QByteArray& c : m_sim->commands())
            QVERIFY(!c.startsWith('o'));

        // The second readout in the same run does not warn again.
        m_dialogs->asked.clear();
        QCOMPARE(runSession(), 99);
        QCOMPARE(m_dialogs->messages().count(warning), 0);
        QVERIFY(m_dialogs->messages().value(0).startsWith(QStringLiteral("Keine neuen Messdaten verfügbar!")));
    }

    void scaleOnAnotherPortIsFound()
    {
        const ScaleScenario sc = threeSeries();
        storeAsKnown(sc, 3);
        startScale(sc, 9); // configured: COM7
        m_dialogs->answer(Dialogs::mrOk); // "Waage konnte nicht gefunden werden!": Ok
        // "Die Waage wird gesucht!" has one button and is confirmed.
        ReadoutSession::Outcome outcome{};
        QCOMPARE(runSession(&outcome), 99);
        QCOMPARE(outcome, ReadoutSession::Outcome::NothingNew);
        QCOMPARE(Settings().value(Keys::Comport), QStringLiteral("9"));
        QVERIFY(m_dialogs->messages().at(0).startsWith(QStringLiteral("Waage konnte nicht gefunden werden!")));
        QCOMPARE(m_dialogs->messages().at(1), QStringLiteral("Die Waage wird gesucht!"));
    }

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
                 (QStringList{QStringLiteral("Die Waage wurde beim Einspeichern der Messreihen unterbrochen. Überprüfen "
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
    }

    void wrongStartBlock_data()
    {
        QTest::addColumn<int>("fault");
        QTest::addColumn<QString>("box");
        QTest::newRow("missing") << int(SimSeries::Start::Missing) << QStringLiteral("Fehler: Startblock nicht gefunden");
        QTest::newRow("wrong id") << int(SimSeries::Start::WrongId)
                                  << QStringLiteral("Fehler: Messreihen-ID des Startblocks falsch");
    }
    void wrongStartBlock()
    {
        QFETCH(int, fault);
        QFETCH(QString, box);
        ScaleScenario sc = threeSeries();
        sc.series[1].start = SimSeries::Start(fault);
        startScale(sc);
        m_dialogs->answer(Dialogs::mrAll);
        m_dialogs->answer(Dialogs::mrCancel); // interruption box: Abbrechen
        ReadoutSession::Outcome outcome{};
        QCOMPARE(runSession(&outcome), 99);
        QCOMPARE(outcome, ReadoutSession::Outcome::Interrupted);
        QVERIFY(m_dialogs->messages().contains(box));
        QVERIFY(m_dialogs->messages().last().startsWith(QStringLiteral("Die Waage wurde beim Einspeichern")));
        QCOMPARE(storedIds(), (QList<int>{1}));
        verifyAgainstScale(sc);
    }

    void noisyLine()
    {
        // Garbage before every answer, and the first answer (the serial number) corrupted:
        // the serial-number box, a search, and then a clean readout.
        ScaleScenario sc = threeSeries();
        sc.faults.strayBytes = 7;
        sc.faults.badChecksumAt = 1;
        startScale(sc);
        m_dialogs->answer(Dialogs::mrOk);  // "Seriennummer nicht gefunden!": Ok searches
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
    }

    void noScale()
    {
        // Nothing on the configured port and nothing to search: the farmer is told and cancels.
        m_dialogs->answer(Dialogs::mrCancel);
        ReadoutSession::Outcome outcome{};
        QCOMPARE(runSession(&outcome), 99);
        QCOMPARE(outcome, ReadoutSession::Outcome::Cancelled);
        QCOMPARE(m_dialogs->asked.at(0).captions, (QStringList{QStringLiteral("Ok"), QStringLiteral("Abbrechen")}));
        QVERIFY(m_dialogs->messages().at(0).startsWith(QStringLiteral("Waage konnte nicht gefunden werden!")));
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
        QCOMPARE(storedIds(), QList<int>{});
    }
};

QTEST_GUILESS_MAIN(TstReadout)
#include "tst_readout.moc"
