// The chick weighing without a window: the balance's lines, stability, the procedure in its
// three modes, and storing the series.
#include "core/app/settings.h"
#include "core/chick/balanceline.h"
#include "core/chick/chickseries.h"
#include "core/chick/chicksession.h"
#include "core/chick/sinebeeper.h"
#include "core/chick/stabilityring.h"
#include "core/chick/tonestream.h"
#include "core/db/appcontext.h"
#include "core/i18n/translator.h"
#include "fakebeeper.h"
#include "fakedialogs.h"
#include "testenv.h"

#include <QAudioDevice>
#include <QMediaDevices>
#include <QSqlQuery>
#include <QtTest>
#include <cmath>
#include <ctime>
#include <memory>

namespace {

// The characters the session keeps of a raw line.
QByteArray kept(const QByteArray& raw, const BalanceLine::Format& f)
{
    QByteArray k;
    for (char c : raw)
        if (f.keeps(c)) k.append(c);
    return k;
}

struct Stored
{
    int id = 0;
    int seriesNumber = 0;
    QString devSn;
    QList<double> values;
    QList<int> numbers;
};

} // namespace

class TstChickCore : public QObject
{
    Q_OBJECT

    std::unique_ptr<TempDataDir> m_dir;
    std::unique_ptr<FakeDialogs> m_dialogs;
    std::unique_ptr<AppContext> m_dm;
    std::unique_ptr<FakeBeeper> m_beeper;
    std::unique_ptr<ChickSession> m_s;

    // A session on a port that does not exist, with the balance's own mark deciding stability.
    // No event loop runs, so no tick reads: the lines come from the test.
    void open(const QString& mode, int konst = 0)
    {
        m_dir = std::make_unique<TempDataDir>();
        m_dir->writeSettings(
            QStringLiteral("[kern]\ncomport=250\nstabilkonst=%1\nscale=ds8\nmode=%2\n").arg(konst).arg(mode));
        m_dialogs = std::make_unique<FakeDialogs>();
        m_dm = std::make_unique<AppContext>(*m_dialogs);
        m_beeper = std::make_unique<FakeBeeper>();
        m_s = std::make_unique<ChickSession>(*m_dm, *m_dialogs, *m_beeper);
        m_s->FormActivate();
        m_s->setTareText(QStringLiteral("0"));
        m_s->setHouseText(QStringLiteral("12"));
    }

    // One line of a ds8 balance: the unit comes with a steady reading only.
    void line(double grams, bool stable = true)
    {
        m_s->evaluateLine(QByteArray::number(grams, 'f', 2) + (stable ? "g" : ""));
    }

    // Empty pan until the procedure waits for animals.
    void toPlaceAnimals()
    {
        line(0);
        line(0);
        QCOMPARE(m_s->state(), ChickState::PlaceAnimals);
    }

    QList<Stored> stored()
    {
        QList<Stored> r;
        QSqlQuery q(m_dm->connection());
        q.exec(QStringLiteral("SELECT _id, testseries_id, dev_sn FROM testseries ORDER BY _id"));
        while (q.next())
            r.append({q.value(0).toInt(), q.value(1).toInt(), q.value(2).toString(), {}, {}});
        for (Stored& s : r) {
            QSqlQuery m(m_dm->connection());
            m.exec(
                QStringLiteral("SELECT value, number FROM measurements WHERE testseries_id = %1 ORDER BY _id")
                    .arg(s.id));
            while (m.next()) {
                s.values << m.value(0).toDouble();
                s.numbers << m.value(1).toInt();
            }
        }
        return r;
    }

private Q_SLOTS:
    // Local time is Berlin's, so that local time and UTC differ.
    void initTestCase()
    {
        qputenv("TZ", "Europe/Berlin");
        tzset();
    }

    void cleanup()
    {
        m_s.reset();
        m_dm.reset();
        m_dialogs.reset();
        m_dir.reset();
    }

    void lineFormats_data()
    {
        QTest::addColumn<QString>("format");
        QTest::addColumn<QByteArray>("raw");
        QTest::addColumn<bool>("accepted");
        QTest::addColumn<double>("weight");
        QTest::addColumn<bool>("marked");
        QTest::newRow("ewj steady") << "ewj" << QByteArray("ST,+   12.34 g") << true << 12.34 << true;
        QTest::newRow("ewj unsteady") << "ewj" << QByteArray("US,+   12.34 g") << true << 12.34 << false;
        QTest::newRow("ewj negative") << "ewj" << QByteArray("ST,-    5.00 g") << true << -5.0 << true;
        QTest::newRow("ewj two marks") << "ewj" << QByteArray("ST,ST   1.00 g") << false << 0.0 << false;
        QTest::newRow("ds8 steady") << "ds8" << QByteArray("+    41.50 g") << true << 41.5 << true;
        QTest::newRow("ds8 unsteady") << "ds8" << QByteArray("+    41.50  ") << true << 41.5 << false;
        QTest::newRow("ds8 two units") << "ds8" << QByteArray("41.50 gg") << false << 0.0 << false;
        QTest::newRow("one decimal") << "ds8" << QByteArray("458.5 g") << true << 458.5 << true;
        QTest::newRow("two points") << "ds8" << QByteArray("12.3.4 g") << false << 0.0 << false;
        QTest::newRow("no point") << "ewj" << QByteArray("ST,+  12 g") << false << 0.0 << false;
        QTest::newRow("two minus signs") << "ds8" << QByteArray("--1.0 g") << false << 0.0 << false;
        QTest::newRow("empty") << "ds8" << QByteArray("") << false << 0.0 << false;
    }
    void lineFormats()
    {
        QFETCH(QString, format);
        QFETCH(QByteArray, raw);
        QFETCH(bool, accepted);
        QFETCH(double, weight);
        QFETCH(bool, marked);
        const BalanceLine::Format* f = BalanceLine::formatNamed(format);
        QVERIFY(f);
        const BalanceLine::Reading r = f->evaluate(kept(raw, *f));
        QCOMPARE(r.accepted, accepted);
        if (accepted) {
            QVERIFY2(std::fabs(r.weight - weight) < 1e-9, qPrintable(QString::number(r.weight)));
            QCOMPARE(r.marks == 1, marked);
        }
    }

    // With constant 0 the balance's mark decides; the live display shows the steady "g".
    void markDecidesWithConstantZero_data()
    {
        QTest::addColumn<QByteArray>("raw");
        QTest::addColumn<QString>("lang");
        QTest::addColumn<QString>("live");
        // The live weight is written as the window's language writes numbers and grams.
        QTest::newRow("ST") << QByteArray("ST,+   12.34 g") << QStringLiteral("de")
                            << QStringLiteral("12,34 g");
        QTest::newRow("US") << QByteArray("US,+   12.34 g") << QStringLiteral("de")
                            << QStringLiteral("12,34");
        QTest::newRow("ST, English") << QByteArray("ST,+   12.3 g") << QStringLiteral("en")
                                     << QStringLiteral("12.30 g");
        QTest::newRow("ST, Russian") << QByteArray("ST,+   12.3 g") << QStringLiteral("ru")
                                     << QStringLiteral("12,30 г");
    }
    void markDecidesWithConstantZero()
    {
        QFETCH(QByteArray, raw);
        QFETCH(QString, lang);
        QFETCH(QString, live);
        m_dir = std::make_unique<TempDataDir>();
        m_dir->writeSettings(
            QStringLiteral("[General]\nlang=%1\n[kern]\ncomport=250\nstabilkonst=0\nscale=ewj\n").arg(lang));
        QVERIFY(TranslatorFile::installShipped(m_dir->path(), qEnvironmentVariable("FLOKA_BINARY_DIR")));
        FakeDialogs dialogs;
        AppContext dm(dialogs);
        FakeBeeper beeper;
        ChickSession s(dm, dialogs, beeper);
        QString shown;
        connect(&s, &ChickSession::liveWeight, this, [&](const QString& t) { shown = t; });
        s.FormActivate();
        s.evaluateLine(kept(raw, BalanceLine::EwjFormat()));
        QCOMPARE(shown, live);
    }

    // A balance kind the program does not know is said, never read as another kind's lines.
    void unknownBalanceKindIsRefused()
    {
        m_dir = std::make_unique<TempDataDir>();
        m_dir->writeSettings(QStringLiteral("[General]\nlang=en\n[kern]\ncomport=250\nstabilkonst=0\nscale=xyz\n"));
        FakeDialogs dialogs;
        AppContext dm(dialogs);
        FakeBeeper beeper;
        ChickSession s(dm, dialogs, beeper);
        QString shown;
        connect(&s, &ChickSession::liveWeight, this, [&](const QString& t) { shown = t; });
        s.FormActivate();
        QCOMPARE(dialogs.errors().size(), 1);
        QVERIFY2(dialogs.errors().first().contains(QStringLiteral("\"xyz\"")) &&
                     dialogs.errors().first().contains(QStringLiteral("ewj, ds8")),
                 qPrintable(dialogs.errors().first()));
        s.evaluateLine(QByteArrayLiteral("7.25g"));
        QVERIFY2(shown.isEmpty(), qPrintable(shown));
    }

    void stabilityRing_data()
    {
        QTest::addColumn<int>("konst");
        QTest::addColumn<QList<double>>("readings");
        QTest::addColumn<bool>("stable");
        QTest::addColumn<double>("mean");
        const QList<double> ten(10, 41.5);
        QTest::newRow("10: ten equal") << 10 << ten << true << 41.5;
        QTest::newRow("10: nine equal, a zero left")
            << 10 << QList<double>(9, 41.5) << false << 41.5 * 9 / 10;
        QList<double> spread;
        for (int i = 0; i < 10; ++i)
            spread << (i % 2 ? 41.6 : 41.4);
        QTest::newRow("10: spread of 0.2") << 10 << spread << false << 41.5;
        QList<double> narrow;
        for (int i = 0; i < 10; ++i)
            narrow << (i % 2 ? 41.59 : 41.41);
        QTest::newRow("10: spread of 0.18") << 10 << narrow << true << 41.5;
        // 41.30 - 41.10 is a little less than 0.2 in binary fractions: the balance's hundredths decide.
        QList<double> exact;
        for (int i = 0; i < 10; ++i)
            exact << (i % 2 ? 41.30 : 41.10);
        QTest::newRow("10: spread of exactly 0.20") << 10 << exact << false << 41.2;
        QList<double> justBelow;
        for (int i = 0; i < 10; ++i)
            justBelow << (i % 2 ? 41.29 : 41.10);
        QTest::newRow("10: spread of 0.19") << 10 << justBelow << true << 41.195;
        QList<double> twelve = QList<double>(2, 80.0) + ten;
        QTest::newRow("10: older readings drop out") << 10 << twelve << true << 41.5;
        QTest::newRow("32: thirty-one equal") << 32 << QList<double>(31, 41.5) << false << 41.5 * 31 / 32;
        QTest::newRow("32: thirty-two equal") << 32 << QList<double>(32, 41.5) << true << 41.5;
        QTest::newRow("1: one reading") << 1 << QList<double>{12.0} << true << 12.0;
    }
    void stabilityRing()
    {
        QFETCH(int, konst);
        QFETCH(QList<double>, readings);
        QFETCH(bool, stable);
        QFETCH(double, mean);
        StabilityRing ring;
        ring.restart(konst);
        bool last = false;
        double ge = 0;
        for (double r : readings) {
            ge = r;
            last = ring.isStable(ge);
        }
        QCOMPARE(last, stable);
        QVERIFY2(std::fabs(ge - mean) < 1e-9, qPrintable(QString::number(ge, 'f', 6)));
    }

    // Mode "1", tare 0: a crate of 500.0 g, then a steady 458.5 g: one animal of 41.5 g, and the
    // series, whose count was 0, is complete and stored once the load has settled.
    void removalModeRecordsTheDrop()
    {
        open(QStringLiteral("1"));
        toPlaceAnimals();
        line(500.0);
        QCOMPARE(m_s->state(), ChickState::Weighing);
        line(480.0, false);
        QCOMPARE(m_s->animalCount(), 0);
        line(458.5);
        QCOMPARE(m_s->state(), ChickState::SeriesComplete);
        QVERIFY2(m_s->status().endsWith(QStringLiteral(". Fertig")), qPrintable(m_s->status()));
        QCOMPARE(m_s->currentSlot().weights, QList<double>{41.5});
        const QList<QPair<int, int>> tail = m_beeper->tones.mid(m_beeper->tones.size() - 3);
        QCOMPARE(tail, (QList<QPair<int, int>>{{1000, 200}, {1000, 100}, {1000, 100}}));
        line(458.5);
        QCOMPARE(m_s->state(), ChickState::SeriesStored);
        QCOMPARE(m_s->seriesNumber(), 2);
        const QList<Stored> s = stored();
        QCOMPARE(s.size(), 1);
        QCOMPARE(s.first().devSn, QStringLiteral("Dari440"));
        QCOMPARE(s.first().seriesNumber, 1);
        QCOMPARE(s.first().values, QList<double>{41.5});
        QCOMPARE(s.first().numbers, QList<int>{1});
    }

    // Only a drop of more than 5 g and less than 60 g is one animal.
    void removalModeDrops_data()
    {
        QTest::addColumn<double>("drop");
        QTest::addColumn<bool>("recorded");
        QTest::newRow("4.9 g") << 4.9 << false;
        QTest::newRow("5 g") << 5.0 << false;
        QTest::newRow("5.1 g") << 5.1 << true;
        QTest::newRow("59.9 g") << 59.9 << true;
        QTest::newRow("60 g") << 60.0 << false;
        QTest::newRow("75 g") << 75.0 << false;
    }
    void removalModeDrops()
    {
        QFETCH(double, drop);
        QFETCH(bool, recorded);
        open(QStringLiteral("1"));
        toPlaceAnimals();
        line(500.0);
        line(500.0 - drop);
        QCOMPARE(m_s->animalCount(), recorded ? 1 : 0);
        if (recorded) QVERIFY(std::fabs(m_s->currentSlot().weights.value(0) - drop) < 1e-9);
    }

    // Mode "0": each animal is recorded once, however long it lies on the pan; the next one
    // counts only after the pan was cleared.
    void normalModeRecordsEachAnimalOnce()
    {
        open(QStringLiteral("0"));
        toPlaceAnimals();
        line(41.62);
        QCOMPARE(m_s->state(), ChickState::Weighing);
        for (int i = 0; i < 6; ++i)
            line(41.62);
        QCOMPARE(m_s->animalCount(), 1);
        QCOMPARE(m_s->state(), ChickState::Recorded);
        line(20.0, false);
        QCOMPARE(m_s->state(), ChickState::Recorded);
        line(0.0);
        QCOMPARE(m_s->state(), ChickState::Weighing);
        QCOMPARE(m_beeper->tones.last(), qMakePair(700, 10));
        line(0.0);
        line(0.3); // dirt on the pan is no animal
        line(38.95, false);
        QCOMPARE(m_s->animalCount(), 1);
        for (int i = 0; i < 4; ++i)
            line(38.95);
        QCOMPARE(m_s->animalCount(), 2);
        QCOMPARE(m_s->currentSlot().weights, (QList<double>{41.62, 38.95}));
        m_s->endSeries();
        const QList<Stored> s = stored();
        QCOMPARE(s.size(), 1);
        QCOMPARE(s.first().values, (QList<double>{41.62, 38.95}));
        QCOMPARE(s.first().numbers, (QList<int>{1, 2}));
    }

    // Mode "0" records a steady weight only when it is positive and above the tolerance: a
    // tared bowl lifted off reads negative, and is no chick.
    void normalModeRecordsOnlyPositiveWeights_data()
    {
        QTest::addColumn<double>("weight");
        QTest::addColumn<bool>("recorded");
        QTest::newRow("bowl lifted: -15.30 g") << -15.30 << false;
        QTest::newRow("-5.00 g") << -5.0 << false;
        QTest::newRow("4.99 g") << 4.99 << false;
        QTest::newRow("5.00 g") << 5.0 << true;
        QTest::newRow("41.20 g") << 41.20 << true;
    }
    void normalModeRecordsOnlyPositiveWeights()
    {
        QFETCH(double, weight);
        QFETCH(bool, recorded);
        open(QStringLiteral("0"));
        toPlaceAnimals();
        for (int i = 0; i < 4; ++i)
            line(weight);
        QCOMPARE(m_s->state(), recorded ? ChickState::Recorded : ChickState::Weighing);
        QCOMPARE(m_s->currentSlot().weights, recorded ? QList<double>{weight} : QList<double>{});
    }

    // Mode "2" records nothing; empty fields record nothing either.
    void nothingRecorded_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<QString>("tare");
        QTest::newRow("mode 2") << QStringLiteral("2") << QStringLiteral("0");
        QTest::newRow("mode 0, empty tare") << QStringLiteral("0") << QString();
        QTest::newRow("mode 1, tare not a number") << QStringLiteral("1") << QStringLiteral("abc");
    }
    void nothingRecorded()
    {
        QFETCH(QString, mode);
        QFETCH(QString, tare);
        open(mode);
        m_s->setTareText(tare);
        line(0);
        line(0);
        for (double w : {500.0, 500.0, 458.5, 458.5, 0.0, 41.0, 41.0})
            line(w);
        QCOMPARE(m_s->animalCount(), 0);
        QVERIFY(m_dialogs->errors().isEmpty());
        if (tare.isEmpty() || tare == QLatin1String("abc"))
            QCOMPARE(m_s->status(), QStringLiteral("Bitte Einstellungen ausfüllen"));
    }

    // A series reaches 1001 weighings: it is ended and stored, and the status says why.
    void fullSeriesIsStored()
    {
        open(QStringLiteral("0"));
        toPlaceAnimals();
        line(40.0);
        for (int i = 0; i < ChickSlot::kMaxWeighings; ++i) {
            line(40.0 + (i % 7));
            line(0.0);
        }
        QCOMPARE(m_s->seriesNumber(), 2);
        QVERIFY2(m_s->status().contains(QStringLiteral("1001")), qPrintable(m_s->status()));
        const QList<Stored> s = stored();
        QCOMPARE(s.size(), 1);
        QCOMPARE(s.first().values.size(), ChickSlot::kMaxWeighings);
        QCOMPARE(s.first().numbers.last(), ChickSlot::kMaxWeighings);
    }

    // The last series number of a session is stored, then the session stops.
    void fullSessionStops()
    {
        open(QStringLiteral("0"));
        m_s->setSeriesNumber(ChickSession::kMaxSeries);
        toPlaceAnimals();
        line(40.0);
        line(40.0);
        m_s->endSeries();
        QCOMPARE(m_s->state(), ChickState::Halted);
        QCOMPARE(m_s->seriesNumber(), ChickSession::kMaxSeries);
        for (double w : {0.0, 0.0, 0.0, 45.0, 45.0, 45.0})
            line(w);
        QCOMPARE(m_s->animalCount(), 0);
        // "Abschließen" pressed again and again stores nothing more.
        const QString full = m_s->status();
        m_s->endSeries();
        m_s->endSeries();
        QCOMPARE(m_s->state(), ChickState::Halted);
        QCOMPARE(m_s->status(), full);
        QVERIFY(m_s->sessionFull());
        const QList<Stored> s = stored();
        QCOMPARE(s.size(), 1);
        QCOMPARE(s.first().seriesNumber, ChickSession::kMaxSeries);
        QCOMPARE(s.first().values, (QList<double>{40.0}));
        // A window opened again starts a new session.
        m_s->FormActivate();
        QVERIFY(!m_s->sessionFull());
        QCOMPARE(m_s->seriesNumber(), 1);
    }

    // A series is stored whole or not at all, and the failure is shown once.
    void storingIsAllOrNothing_data()
    {
        QTest::addColumn<QString>("trigger");
        QTest::newRow("third weighing refused")
            << QStringLiteral("CREATE TRIGGER refuse BEFORE INSERT ON measurements WHEN NEW.number = 3 "
                              "BEGIN SELECT RAISE(ABORT, 'refused'); END");
        QTest::newRow("series row refused") << QStringLiteral(
            "CREATE TRIGGER refuse BEFORE INSERT ON testseries BEGIN SELECT RAISE(ABORT, 'refused'); END");
    }
    void storingIsAllOrNothing()
    {
        QFETCH(QString, trigger);
        open(QStringLiteral("0"));
        QSqlQuery q(m_dm->connection());
        QVERIFY(q.exec(trigger));
        ChickSlot slot;
        slot.house = 4;
        slot.last = QDateTime(QDate(2026, 5, 4), QTime(9, 30));
        slot.weights = {41.0, 42.0, 43.0, 44.0};
        slot.times = QList<QDateTime>(4, slot.last);
        QString error;
        QVERIFY(!ChickSeries::storeSeries(*m_dm, m_dm->eventLog(), slot, 1, nullptr, &error));
        QVERIFY(error.contains(QStringLiteral("refused")));
        QVERIFY(stored().isEmpty());
        QVERIFY(q.exec(QStringLiteral("SELECT count(*) FROM measurements")) && q.next());
        QCOMPARE(q.value(0).toInt(), 0);
        // The connection is usable again: the next series is stored.
        QVERIFY(q.exec(QStringLiteral("DROP TRIGGER refuse")));
        QVERIFY(ChickSeries::storeSeries(*m_dm, m_dm->eventLog(), slot, 2));
        QCOMPARE(stored().size(), 1);
    }

    // The UTC column holds the real UTC seconds of the last weighing; the time zone column the
    // local offset in hours.
    void utcIsRealUtc()
    {
        open(QStringLiteral("0"));
        FakeClock clock(QDateTime(QDate(2026, 7, 5), QTime(14, 7, 31)));
        ChickSlot slot;
        slot.last = clock.t;
        slot.weights = {40.125};
        slot.times = {clock.t};
        QVERIFY(ChickSeries::storeSeries(*m_dm, m_dm->eventLog(), slot, 3));
        QSqlQuery q(m_dm->connection());
        QVERIFY(q.exec(QStringLiteral("SELECT UTC, timezone, date FROM testseries")) && q.next());
        const qint64 expected = QDateTime(QDate(2026, 7, 5), QTime(12, 7, 31), Qt::UTC).toSecsSinceEpoch();
        QCOMPARE(q.value(0).toLongLong(), expected);
        QCOMPARE(q.value(1).toInt(), 2);
        QCOMPARE(q.value(2).toString(), QStringLiteral("2026-07-05 14:07:31"));
        QCOMPARE(stored().first().values, QList<double>{40.13});
    }

    // Without an audio output the tones stay silent, and that is logged once, not per tone or
    // per window.
    void silentWithoutAudioOutput()
    {
        if (!QMediaDevices::audioOutputs().isEmpty()) QSKIP("this machine has an audio output");
        QStringList logged;
        SineBeeper a([&](const QString& l) { logged << l; });
        SineBeeper b([&](const QString& l) { logged << l; });
        a.beep(1000, 200);
        a.beep(700, 10);
        b.beep(1000, 80);
        QVERIFY(!a.hasOutput());
        QCOMPARE(logged.size(), 1);
    }

    // What the sound card pulls from the tone stream: every read is served in full (silence
    // between tones, so the sink never runs dry and never restarts late), a run begins with the
    // lead-in, and every tone comes out whole and in order, however the reads cut it.
    void toneStreamPlaysEveryToneWhole_data()
    {
        QTest::addColumn<int>("chunk");
        QTest::newRow("10 ms reads") << 882;
        QTest::newRow("odd-sized reads") << 333;
        QTest::newRow("large reads") << 16384;
    }
    void toneStreamPlaysEveryToneWhole()
    {
        QFETCH(int, chunk);
        const int rate = 44100;
        ToneStream stream(rate);
        const QByteArray tick = SineBeeper::render(700, 10, rate);
        const QByteArray beep = SineBeeper::render(1000, 80, rate);
        stream.queue(tick);
        QVERIFY(stream.open(QIODevice::ReadOnly));
        QByteArray played;
        const auto pull = [&](int reads) {
            for (int i = 0; i < reads; ++i) {
                QVERIFY(stream.bytesAvailable() > 0);
                const QByteArray got = stream.read(chunk);
                QCOMPARE(got.size(), chunk & ~1);
                played += got;
            }
        };
        pull(3);
        // A double beep queued while the sink plays silence.
        pull(40);
        stream.queue(beep);
        stream.queue(beep);
        pull(int((beep.size() * 2 + 8000) / chunk) + 2);
        QCOMPARE(stream.pending(), qsizetype(0));
        QVERIFY(stream.silentMs() > 0);

        const qsizetype leadIn = qsizetype(rate) * ToneStream::kLeadInMs / 1000 * 2;
        QVERIFY(played.left(leadIn).count('\0') == leadIn);
        QCOMPARE(played.indexOf(tick), leadIn);
        const qsizetype first = played.indexOf(beep, leadIn + tick.size());
        QVERIFY(first > leadIn + tick.size());
        QCOMPARE(played.indexOf(beep, first + 1), first + beep.size());
    }

    // The mode button goes round placing, removal, display only; the stored value is the
    // number older settings files hold. A value the program does not know records nothing and
    // moves on to placing rather than sticking.
    void setMode_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<ChickMode>("mode");
        QTest::addColumn<ChickMode>("next");
        QTest::addColumn<QString>("storedNext");
        QTest::newRow("0") << "0" << ChickMode::Placing << ChickMode::Removal << "1";
        QTest::newRow("1") << "1" << ChickMode::Removal << ChickMode::DisplayOnly << "2";
        QTest::newRow("2") << "2" << ChickMode::DisplayOnly << ChickMode::Placing << "0";
        QTest::newRow("other") << "7" << ChickMode::DisplayOnly << ChickMode::Placing << "0";
        QTest::newRow("empty") << "" << ChickMode::DisplayOnly << ChickMode::Placing << "0";
    }
    void setMode()
    {
        QFETCH(QString, stored);
        QFETCH(ChickMode, mode);
        QFETCH(ChickMode, next);
        QFETCH(QString, storedNext);
        open(stored);
        QCOMPARE(m_s->mode(), mode);
        QSignalSpy announced(m_s.get(), &ChickSession::modeChanged);
        QCOMPARE(m_s->nextMode(m_s->mode()), next);
        QCOMPARE(m_s->mode(), next);
        QCOMPARE(Settings().value(Keys::BalanceMode), storedNext);
        QCOMPARE(announced.size(), 1);
        QCOMPARE(announced.at(0).at(0).value<ChickMode>(), next);
    }

    // The tone is a sine of the asked pitch and length, followed by a short pause.
    void toneIsASine_data()
    {
        QTest::addColumn<int>("hz");
        QTest::addColumn<int>("ms");
        QTest::newRow("1000 Hz 200 ms") << 1000 << 200;
        QTest::newRow("700 Hz 10 ms") << 700 << 10;
        QTest::newRow("1200 Hz 150 ms") << 1200 << 150;
    }
    void toneIsASine()
    {
        QFETCH(int, hz);
        QFETCH(int, ms);
        const int rate = 44100;
        const QByteArray pcm = SineBeeper::render(hz, ms, rate);
        const int toneSamples = rate * ms / 1000;
        QCOMPARE(pcm.size(), (toneSamples + rate * SineBeeper::kPauseMs / 1000) * 2);
        const auto* s = reinterpret_cast<const qint16*>(pcm.constData());
        int crossings = 0;
        int peak = 0;
        for (int i = 1; i < toneSamples; ++i) {
            if ((s[i - 1] < 0) != (s[i] < 0)) ++crossings;
            peak = qMax(peak, qAbs(int(s[i])));
        }
        // Two sign changes per period.
        const double measured = crossings / 2.0 / (ms / 1000.0);
        QVERIFY2(std::fabs(measured - hz) <= hz * 0.05 + 100, qPrintable(QString::number(measured)));
        QVERIFY(peak > 5000);
        for (int i = toneSamples; i < pcm.size() / 2; ++i)
            QCOMPARE(s[i], qint16(0));
    }
};

QTEST_GUILESS_MAIN(TstChickCore)
#include "tst_core.moc"
