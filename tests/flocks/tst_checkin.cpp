/*
 * Tests that FlockBook ties weighing series to flocks and writes one statistic row per weighing
 * day, and that its readers, GrowthCompare and FlockOverview present those rows. Before each test
 * function and data row, init() gives a fresh AnalysisDb, and cleanup() drops it afterwards, so no
 * state carries over between tests. The helpers seed series and flock rows straight into the
 * database. FlockBook is then driven through save(), checkOut() or InsertStats(), with
 * ScriptedQuestions or DialogFlockQuestions answering the update question. Results are read back
 * by SQL and by FlockBook's readers. The recorded dialogs show which message or error each call
 * raised.
 */
#include "analysis/analysisdb.h"
#include "core/app/errors.h"
#include "core/flocks/dailystatistics.h"
#include "core/flocks/flockbook.h"
#include "core/flocks/flockoverview.h"
#include "core/flocks/growthcompare.h"
#include "core/flocks/growthforecast.h"
#include "core/i18n/translator.h"

#include <QSqlRecord>
#include <QtTest>

// Check-in, update and check-out of flocks and the daily statistic rows, on a real database.
namespace {

// Questions answered as the test says, counted.
class ScriptedQuestions : public FlockQuestions
{
public:
    // Answer that confirmUpdate() returns; a test sets it false to make save() end with Declined.
    bool update = true;
    // Number of confirmUpdate() calls so far; tests expect 0 for a first check-in or a refused
    // input.
    int asked = 0;
    bool confirmUpdate() override
    {
        ++asked;
        return update;
    }
    // Never supplies a check-out date, so nothing in these tests comes from this question.
    std::optional<QString> checkOutDate(const QString&) override { return std::nullopt; }
};

// Valid input shared by most tests: hatched 28 Feb 2024, in on 1 Mar 2024, so hatch lies before
// check-in and save() accepts it. Tests change single fields to get a refusal or a second flock.
FlockInput input(int house = 3)
{
    FlockInput in;
    in.house = house;
    in.name = QStringLiteral("Durchgang 12");
    in.origin = QStringLiteral("Brüterei Nord");
    in.breed = QStringLiteral("Ross 308");
    in.hatch = QDate(2024, 2, 28);
    in.checkIn = QDate(2024, 3, 1);
    return in;
}

// Builds one W per value, each with the same trailing fields and a time of 08:00 on day. day must
// be a bare yyyy-MM-dd date, because the time is appended to it. Its default is the day after
// input()'s check-in.
QList<W> weights(std::initializer_list<int> values, const QString& day = QStringLiteral("2024-03-02"))
{
    QList<W> l;
    for (int v : values)
        l << W{v, 1, 3, day + QStringLiteral(" 08:00:00")};
    return l;
}

} // namespace

class TestFlockCheckIn : public QObject
{
    Q_OBJECT

    std::unique_ptr<AnalysisDb> db;

    // Adds a series for house at date and returns its id. Tests use that id to read
    // testseries.flocks_id back, with 0 standing for a series tied to no flock.
    int series(int house, const QString& date, const QList<W>& ws)
    {
        const int id = db->addSeries(house, 1, QStringLiteral("2313-0001"), date);
        db->addWeighings(id, ws);
        return id;
    }
    // A flock written as an older program or a script leaves it.
    int flockRow(int house, const QString& checkIn, const QString& checkOut = QString())
    {
        db->exec(
            QStringLiteral(
                "INSERT INTO flocks (number, description, check_in, check_out) VALUES (%1, 'x', '%2', %3)")
                .arg(house)
                .arg(checkIn, checkOut.isEmpty() ? QStringLiteral("NULL")
                                                 : QLatin1Char('\'') + checkOut + QLatin1Char('\'')));
        return int(db->count(QStringLiteral("SELECT max(_id) FROM flocks")));
    }
    // Returns every statistic row as a list of column values. Rows are ordered by date and then by
    // _id, so duplicate days keep their insert order.
    QList<QList<QVariant>>
    statistic(const QString& columns = QStringLiteral("date, houeses_id, scount, sumUp"))
    {
        QSqlQuery q = db->exec(QStringLiteral("SELECT %1 FROM statistic ORDER BY date, _id").arg(columns));
        QList<QList<QVariant>> rows;
        while (q.next()) {
            QList<QVariant> r;
            for (int i = 0; i < q.record().count(); ++i)
                r << q.value(i);
            rows << r;
        }
        return rows;
    }

private Q_SLOTS:
    // Qt Test calls this before each test function and each data row, so every case starts from an
    // empty database and a fresh dialog record.
    void init() { db = std::make_unique<AnalysisDb>(); }
    void cleanup() { db.reset(); }

    // Series a and b fall on or after the 1 March check-in in house 3. before lies ahead of the
    // check-in, and other is in house 4, so only a and b should be tied to the new flock.
    void checkInTiesTheHouseSeriesAndCountsEachDay()
    {
        const int a = series(3, QStringLiteral("2024-03-02 07:00:00"), weights({900, 1000, 1100, 1200}));
        const int b = series(3, QStringLiteral("2024-03-09 07:00:00"),
                             weights({1500, 1600}, QStringLiteral("2024-03-09")));
        const int before =
            series(3, QStringLiteral("2024-02-20 07:00:00"), weights({400}, QStringLiteral("2024-02-20")));
        const int other = series(4, QStringLiteral("2024-03-02 07:30:00"), weights({2000}));
        FlockBook book(*db->dm);
        ScriptedQuestions q;
        // No flock is in yet, so save() must check in without asking: asked stays 0 and only the
        // success message is shown.
        QCOMPARE(book.save(input(), q), FlockBook::SaveResult::CheckedIn);
        QCOMPARE(q.asked, 0);
        QCOMPARE(db->dialogs.messages(),
                 QStringList{QStringLiteral("Sie haben erfolgreich Ihre Herdenstammdaten gespeichert")});

        QCOMPARE(db->count(QStringLiteral("SELECT count(*) FROM flocks")), 1);
        // Each input field lands in its own column; check_out must stay NULL, because the flock is
        // still in.
        QSqlQuery f = db->exec(QStringLiteral(
            "SELECT _id, number, hatchdate, race, origin, check_in, description, check_out FROM flocks"));
        QVERIFY(f.next());
        const int flock = f.value(0).toInt();
        QCOMPARE(f.value(1).toInt(), 3);
        QCOMPARE(f.value(2).toString(), QStringLiteral("2024-02-28"));
        QCOMPARE(f.value(3).toString(), QStringLiteral("Ross 308"));
        QCOMPARE(f.value(4).toString(), QStringLiteral("Brüterei Nord"));
        QCOMPARE(f.value(5).toString(), QStringLiteral("2024-03-01"));
        QCOMPARE(f.value(6).toString(), QStringLiteral("Durchgang 12"));
        QVERIFY(f.value(7).isNull());

        // ifnull turns an untied series into 0, which no real flock id takes.
        auto tiedTo = [&](int id) {
            return db->count(
                QStringLiteral("SELECT ifnull(flocks_id, 0) FROM testseries WHERE _id = %1").arg(id));
        };
        QCOMPARE(tiedTo(a), flock);
        QCOMPARE(tiedTo(b), flock);
        // Series before the check-in and those of other houses belong to no flock of this one.
        QCOMPARE(tiedTo(before), 0);
        QCOMPARE(tiedTo(other), 0);

        // One row per weighing day. Counts: 4 birds on 2 March and 2 on 9 March. sumUp is 0
        // because each day has a single series.
        QCOMPARE(statistic(), (QList<QList<QVariant>>{{QStringLiteral("2024-03-02"), 3, 4, 0},
                                                      {QStringLiteral("2024-03-09"), 3, 2, 0}}));
    }

    // Worked case for the first row: mean (900+1000+1100+1200)/4 = 1050. Squared deviations sum to
    // 50000; dividing by n-1 = 3 and taking the root gives 129.10. CV = 129.10/1050 = 12.30 %. The
    // uniformity band 945..1155 holds 1000 and 1100, i.e. 2 of 4 = 50 %.
    void dailyFigures_data()
    {
        QTest::addColumn<QList<int>>("values");
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("min");
        QTest::addColumn<int>("max");
        QTest::addColumn<double>("avg");
        QTest::addColumn<double>("stda");
        QTest::addColumn<double>("cv");
        QTest::addColumn<double>("uni");
        QTest::addColumn<int>("mt");          // birds per weighing
        QTest::addColumn<bool>("spread");     // sdeviation and scv were computed (else NULL)
        QTest::addColumn<bool>("uniformity"); // suniformity was computed (else NULL)
        // sqrt(50000 / 3) = 129.0994..., CV 12.2952...%
        QTest::newRow("four birds, rounded to two decimals")
            << QList<int>{900, 1000, 1100, 1200} << 4 << 900 << 1200 << 1050.0 << 129.10 << 12.30 << 50.0 << 1
            << true << true;
        // Mean 1000 gives a band of 900..1100, and both edges count as inside, so all three birds
        // make 100 %. Standard deviation is sqrt(20000/2) = 100, CV 10 %.
        QTest::newRow("0.9 and 1.1 x mean are uniform")
            << QList<int>{900, 1000, 1100} << 3 << 900 << 1100 << 1000.0 << 100.0 << 10.0 << 100.0 << 1
            << true << true;
        // With 899 and 1101 only the 1000 bird is inside the band: 1 of 3 = 33.33 %. Standard
        // deviation is sqrt(2·101²/2) = 101, CV 10.1 %.
        QTest::newRow("just outside the band") << QList<int>{899, 1000, 1101} << 3 << 899 << 1101 << 1000.0
                                               << 101.0 << 10.1 << 33.33 << 1 << true << true;
        // The expected uniformity is a computed 0, not a NULL: the uniformity flag stays true.
        QTest::newRow("mean of 1 g: no uniformity")
            << QList<int>{1, 1, 1} << 3 << 1 << 1 << 1.0 << 0.0 << 0.0 << 0.0 << 1 << true << true;
        // Mean 2, so the band 1.8..2.2 holds only the 2: 33.33 %. Standard deviation is
        // sqrt((1+0+1)/2) = 1, CV 50 %.
        QTest::newRow("mean of 2 g has one")
            << QList<int>{1, 2, 3} << 3 << 1 << 3 << 2.0 << 1.0 << 50.0 << 33.33 << 1 << true << true;
        // A single bird leaves n-1 = 0, so spread stays NULL. Uniformity is still 100 %, since the
        // bird equals the mean.
        QTest::newRow("one bird: no spread")
            << QList<int>{1500} << 1 << 1500 << 1500 << 1500.0 << 0.0 << 0.0 << 100.0 << 1 << false << true;
        QTest::newRow("series without weighings")
            << QList<int>{} << 0 << 0 << 0 << 0.0 << 0.0 << 0.0 << 0.0 << 1 << false << false;
        // Group weighings say nothing about single birds: no spread, no uniformity.
        QTest::newRow("group weighings") << QList<int>{4500, 4800} << 6 << 1500 << 1600 << 1550.0 << 0.0
                                         << 0.0 << 0.0 << 3 << false << false;
    }

    // Each data row weighs one day in house 3, ties it to an open flock, computes the day, and
    // checks the stored columns as well as what statisticRows() reads back.
    void dailyFigures()
    {
        QFETCH(QList<int>, values);
        QFETCH(int, mt);
        QFETCH(bool, spread);
        QFETCH(bool, uniformity);
        QList<W> ws;
        for (int v : values)
            ws << W{v, mt, 3, QStringLiteral("2024-03-02 08:00:00")};
        series(3, QStringLiteral("2024-03-02 07:00:00"), ws);
        const int flock = flockRow(3, QStringLiteral("2024-03-01"));
        FlockBook book(*db->dm);
        // InsertStats is called directly, without save(), so the check covers the day figures
        // alone.
        book.InsertStats(3, QDate(2024, 3, 1));
        const auto rows = statistic(QStringLiteral("scount, smin, smax, savg, sdeviation, scv, suniformity"));
        QCOMPARE(rows.size(), 1);
        const QList<QVariant>& r = rows.first();
        QTEST(r.at(0).toInt(), "count");
        QTEST(r.at(1).toInt(), "min");
        QTEST(r.at(2).toInt(), "max");
        QTEST(r.at(3).toDouble(), "avg");
        QTEST(r.at(4).toDouble(), "stda");
        QTEST(r.at(5).toDouble(), "cv");
        QTEST(r.at(6).toDouble(), "uni");
        // A figure the day does not have is NULL, not a 0 that reads as measured.
        QCOMPARE(!r.at(4).isNull(), spread);
        QCOMPARE(!r.at(5).isNull(), spread);
        QCOMPARE(!r.at(6).isNull(), uniformity);
        // value(0) yields a default row if none was read. The flock check would then fail instead
        // of crashing.
        const StatisticRow read = FlockBook(*db->dm).statisticRows(flock).value(0);
        QCOMPARE(read.flock, flock);
        QCOMPARE(read.sdeviation.has_value(), spread);
        QCOMPARE(read.suniformity.has_value(), uniformity);
    }

    // Two series on the same day must merge into one row, not two.
    void twoSeriesOfOneDayGiveOneRow()
    {
        series(3, QStringLiteral("2024-03-02 07:00:00"), weights({900, 1000}));
        series(3, QStringLiteral("2024-03-02 15:00:00"), weights({1100, 1200}));
        flockRow(3, QStringLiteral("2024-03-01"));
        FlockBook book(*db->dm);
        book.InsertStats(3, QDate(2024, 3, 1));
        // The row covers both series: one day, four birds, flagged as combined.
        QCOMPARE(statistic(QStringLiteral("date, scount, savg, sumUp")),
                 (QList<QList<QVariant>>{{QStringLiteral("2024-03-02"), 4, 1050.0, 1}}));
    }

    // A second save() for a flock still in asks first. If confirmed, it rewrites the master data
    // and recomputes the days; if declined, it writes nothing.
    void savingAgainReplacesTheDaysAndUpdatesTheFlockStillIn()
    {
        series(3, QStringLiteral("2024-03-02 07:00:00"), weights({900, 1000, 1100, 1200}));
        series(3, QStringLiteral("2024-03-09 07:00:00"), weights({1500}, QStringLiteral("2024-03-09")));
        FlockBook book(*db->dm);
        ScriptedQuestions q;
        QCOMPARE(book.save(input(), q), FlockBook::SaveResult::CheckedIn);
        // A weighing added later to the first day is counted when the flock is saved again.
        db->addWeighings(db->count(QStringLiteral("SELECT min(_id) FROM testseries")), weights({1050}));

        FlockInput again = input();
        again.name = QStringLiteral("Durchgang 13");
        again.breed = QStringLiteral("Cobb 500");
        // The flock is still in, so save() asks once and updates in place, instead of checking in
        // a second flock.
        QCOMPARE(book.save(again, q), FlockBook::SaveResult::Updated);
        QCOMPARE(q.asked, 1);
        QCOMPARE(db->dialogs.messages().last(),
                 QStringLiteral("Sie haben erfolgreich Ihre Herdenstammdaten aktualisiert!"));
        QCOMPARE(
            statistic(QStringLiteral("date, scount")),
            (QList<QList<QVariant>>{{QStringLiteral("2024-03-02"), 5}, {QStringLiteral("2024-03-09"), 1}}));
        QCOMPARE(db->count(QStringLiteral(
                     "SELECT count(*) FROM flocks WHERE description = 'Durchgang 13' AND race = 'Cobb 500'")),
                 1);

        // Declined: nothing changes.
        q.update = false;
        FlockInput third = input();
        third.name = QStringLiteral("Durchgang 14");
        QCOMPARE(book.save(third, q), FlockBook::SaveResult::Declined);
        QCOMPARE(db->count(QStringLiteral("SELECT count(*) FROM flocks WHERE description = 'Durchgang 14'")),
                 0);
    }

    // Uses the real DialogFlockQuestions over the recorded dialogs, to check the text, type and
    // buttons of the confirmation box.
    void theUpdateIsAskedWithOneOkButton()
    {
        series(3, QStringLiteral("2024-03-02 07:00:00"), weights({1000}));
        FlockBook book(*db->dm);
        DialogFlockQuestions q(db->dialogs);
        QCOMPARE(book.save(input(), q), FlockBook::SaveResult::CheckedIn);
        // The fake dialogs are answered ahead of the call that asks.
        db->dialogs.answer(Dialogs::AnsweredOk);
        QCOMPARE(book.save(input(), q), FlockBook::SaveResult::Updated);
        // The confirmation of the second save is the second recorded entry.
        const FakeDialogs::Asked asked = db->dialogs.asked.at(1);
        QCOMPARE(
            asked.text,
            QStringLiteral("Es besteht schon ein Eintrag mit der Herde bei der Stallnummer. Wollen Sie die "
                           "Daten wirklich aktualisieren?"));
        QCOMPARE(asked.type, int(Dialogs::ConfirmationMessage));
        QCOMPARE(asked.buttons, Dialogs::Buttons(Dialogs::OkButton));
        // Closing the box without OK declines.
        db->dialogs.answer(Dialogs::AnsweredCancel);
        QCOMPARE(book.save(input(), q), FlockBook::SaveResult::Declined);
    }

    // A house restocked: A checked in, weighed and checked out, then B checked in and weighed.
    // Each keeps its own record, series and days; saving again changes only B.
    void aRestockedHouseKeepsBothFlocks()
    {
        // Flock A's three days are 2 March, 9 March and a series added after its save. checkOut()
        // must count that last series.
        series(3, QStringLiteral("2024-03-02 07:00:00"), weights({900, 1000, 1100, 1200}));
        series(3, QStringLiteral("2024-03-09 07:00:00"), weights({1500, 1600}, QStringLiteral("2024-03-09")));
        FlockBook book(*db->dm);
        ScriptedQuestions q;
        QCOMPARE(book.save(input(), q), FlockBook::SaveResult::CheckedIn);
        const int a = book.newestFlock(3);
        // Weighed after the last save, counted by the check-out.
        series(3, QStringLiteral("2024-04-08 07:00:00"), weights({2400, 2600}, QStringLiteral("2024-04-08")));
        QCOMPARE(book.checkOut(a, QDate(2024, 4, 10)), FlockBook::CheckOutResult::Done);
        // A test weighing of the empty house belongs to no flock.
        const int empty =
            series(3, QStringLiteral("2024-04-12 07:00:00"), weights({5000}, QStringLiteral("2024-04-12")));

        FlockInput b = input();
        b.name = QStringLiteral("Durchgang 13");
        b.breed = QStringLiteral("Cobb 500");
        b.hatch = QDate(2024, 4, 14);
        b.checkIn = QDate(2024, 4, 15);
        // The check-out ended the question: B is a new flock, not an update of A.
        QCOMPARE(book.save(b, q), FlockBook::SaveResult::CheckedIn);
        QCOMPARE(q.asked, 0);
        const int bId = book.newestFlock(3);
        QVERIFY(bId != a);
        for (const auto& [day, v] :
             {std::pair{"2024-04-16", 60}, std::pair{"2024-04-23", 180}, std::pair{"2024-04-30", 450}})
            series(3, QStringLiteral("%1 07:00:00").arg(QLatin1String(day)),
                   weights({v, v + 10}, QLatin1String(day)));
        b.checkIn = QDate(2024, 4, 15);
        // B is now in, so this save asks, and the three April series are tied to B alone.
        QCOMPARE(book.save(b, q), FlockBook::SaveResult::Updated);
        QCOMPARE(q.asked, 1);

        // A's record keeps its own name, hatch and both dates; B's update did not reach it.
        const auto fa = book.flock(a);
        QCOMPARE(fa->name, QStringLiteral("Durchgang 12"));
        QCOMPARE(fa->breed, QStringLiteral("Ross 308"));
        QCOMPARE(fa->hatch, QDate(2024, 2, 28));
        QCOMPARE(fa->checkIn, QDate(2024, 3, 1));
        QCOMPARE(fa->checkOut, QDate(2024, 4, 10));
        const auto fb = book.flock(bId);
        QCOMPARE(fb->name, QStringLiteral("Durchgang 13"));
        QCOMPARE(fb->hatch, QDate(2024, 4, 14));
        QVERIFY(!fb->checkOut.isValid());
        QCOMPARE(book.flocksOfHouse(3).size(), 2);

        const auto days = [&](int flock) {
            QList<QPair<QDate, int>> out;
            for (const StatisticRow& r : book.statisticRows(flock))
                out << qMakePair(r.date, r.scount);
            return out;
        };
        QCOMPARE(days(a), (QList<QPair<QDate, int>>{
                              {QDate(2024, 3, 2), 4}, {QDate(2024, 3, 9), 2}, {QDate(2024, 4, 8), 2}}));
        QCOMPARE(days(bId), (QList<QPair<QDate, int>>{
                                {QDate(2024, 4, 16), 2}, {QDate(2024, 4, 23), 2}, {QDate(2024, 4, 30), 2}}));
        // A's newest day is 8 April: (2400+2600)/2 = 2500. B's is 30 April: (450+460)/2 = 455. The
        // largest smax values are 2600 and 460.
        QCOMPARE(book.newestRow(a)->savg, 2500.0);
        QCOMPARE(book.newestRow(bId)->savg, 455.0);
        QCOMPARE(book.maxSmax(a), 2600);
        QCOMPARE(book.maxSmax(bId), 460);
        QCOMPARE(db->count(
                     QStringLiteral("SELECT ifnull(flocks_id, 0) FROM testseries WHERE _id = %1").arg(empty)),
                 0);
        QCOMPARE(db->count(QStringLiteral("SELECT count(*) FROM testseries WHERE flocks_id = %1").arg(a)), 3);
        QCOMPARE(db->count(QStringLiteral("SELECT count(*) FROM testseries WHERE flocks_id = %1").arg(bId)),
                 3);

        // Ages count from each flock's own hatch; B has its three weighing days for a forecast.
        const auto ga = GrowthCompare::forFlock(*db->dm, a, GrowthSettings());
        const auto gb = GrowthCompare::forFlock(*db->dm, bId, GrowthSettings());
        QCOMPARE(ga.days.size(), 3);
        // A hatched 28 Feb 2024, a leap year, so 8 April is 2+31+7 = 40 days on. B hatched 14
        // April, so 16 April is day 2.
        QCOMPARE(ga.days.last().age, std::optional<int>(40));
        QCOMPARE(gb.days.size(), 3);
        QCOMPARE(gb.days.first().age, std::optional<int>(2));
        // The first day has no earlier day to take a gain from.
        QCOMPARE(gb.days.first().gainPerDay, std::nullopt);
        QVERIFY(GrowthForecast::forFlock(gb, 1000).ok());
        // The charts are each flock's own.
        QCOMPARE(GrowthCompare::chartForFlock(*db->dm, ga, GrowthSettings()).rowCount, 3);
        // B's first chart point is its 16 April mean, (60+70)/2 = 65.
        QCOMPARE(GrowthCompare::chartForFlock(*db->dm, gb, GrowthSettings()).points.first().mean, 65.0);
    }

    // The flock still in is the only one a save changes; a declined question changes nothing.
    void anUpdateLeavesTheEarlierFlockAlone()
    {
        // An earlier flock already out on 20 Feb. checkOut() with that same date ties its 10 Feb
        // series, giving it one day.
        const int a = flockRow(3, QStringLiteral("2024-01-01"), QStringLiteral("2024-02-20"));
        series(3, QStringLiteral("2024-02-10 07:00:00"), weights({2000}, QStringLiteral("2024-02-10")));
        FlockBook book(*db->dm);
        QCOMPARE(book.checkOut(a, QDate(2024, 2, 20)), FlockBook::CheckOutResult::Done);
        ScriptedQuestions q;
        QCOMPARE(book.save(input(), q), FlockBook::SaveResult::CheckedIn);
        FlockInput again = input();
        again.name = QStringLiteral("Durchgang 99");
        again.checkOut = QDate(2024, 4, 1);
        // The new flock is in, so this save updates it, check-out date included. Flock a keeps
        // description 'x' and its own dates.
        QCOMPARE(book.save(again, q), FlockBook::SaveResult::Updated);
        QCOMPARE(
            db->count(QStringLiteral("SELECT count(*) FROM flocks WHERE description = 'x' AND check_in = "
                                     "'2024-01-01' AND check_out = '2024-02-20'")),
            1);
        QCOMPARE(
            db->count(QStringLiteral("SELECT count(*) FROM flocks WHERE description = 'Durchgang 99' AND "
                                     "check_out = '2024-04-01'")),
            1);
        QCOMPARE(book.statisticRows(a).size(), 1);
        // Checked out too: the next save is a third flock.
        FlockInput third = input();
        third.name = QStringLiteral("Durchgang 100");
        third.checkIn = QDate(2024, 4, 2);
        third.hatch = QDate(2024, 4, 1);
        // The updated flock left on 1 April, so a check-in on 2 April is a third flock, and the
        // question count stays at 1.
        QCOMPARE(book.save(third, q), FlockBook::SaveResult::CheckedIn);
        QCOMPARE(book.flocksOfHouse(3).size(), 3);
        QCOMPARE(q.asked, 1);
    }

    // A flock comes in on the day the previous one left at the earliest; on that day a series
    // stays with the flock that counted it.
    void theNextFlockComesInAfterTheCheckOut_data()
    {
        QTest::addColumn<QDate>("checkIn");
        QTest::addColumn<int>("result");
        QTest::addColumn<int>("newFlockDays"); // days counted for the new flock
        QTest::newRow("a day before the check-out")
            << QDate(2024, 4, 9) << int(FlockBook::SaveResult::BadDates) << 0;
        QTest::newRow("on the day of the check-out")
            << QDate(2024, 4, 10) << int(FlockBook::SaveResult::CheckedIn) << 1;
        QTest::newRow("a week later") << QDate(2024, 4, 17) << int(FlockBook::SaveResult::CheckedIn) << 0;
    }
    // Flock A leaves on 10 April. Its 06:00 series of that day is counted at its save. The 15:00
    // arrival series comes later, and B's check-in date decides where it goes.
    void theNextFlockComesInAfterTheCheckOut()
    {
        QFETCH(QDate, checkIn);
        // Dates in messages as the UI language writes them.
        db->dir.writeSettings(QStringLiteral("[General]\nlang=de\n"));
        const int early =
            series(3, QStringLiteral("2024-04-10 06:00:00"), weights({2500}, QStringLiteral("2024-04-10")));
        FlockBook book(*db->dm);
        ScriptedQuestions q;
        FlockInput a = input();
        a.checkOut = QDate(2024, 4, 10);
        QCOMPARE(book.save(a, q), FlockBook::SaveResult::CheckedIn);
        const int aId = book.newestFlock(3);
        // The chicks weighed on arrival, after the old flock's last save.
        const int arrival =
            series(3, QStringLiteral("2024-04-10 15:00:00"), weights({42, 44}, QStringLiteral("2024-04-10")));
        // Drops the dialogs of A's save, so only B's outcome is compared below.
        db->dialogs.asked.clear();
        FlockInput b = input();
        b.name = QStringLiteral("Durchgang 13");
        b.hatch = checkIn.addDays(-1);
        b.checkIn = checkIn;
        QTEST(int(book.save(b, q)), "result");
        QFETCH(int, result);
        QFETCH(int, newFlockDays);
        // A check-in before A's check-out is refused, and no second flock is written.
        if (result == int(FlockBook::SaveResult::BadDates)) {
            QCOMPARE(db->dialogs.messages(),
                     QStringList{QStringLiteral(
                         "Der Check-In liegt vor dem Check-Out der vorigen Herde (10.04.2024).")});
            QCOMPARE(book.flocksOfHouse(3).size(), 1);
            return;
        }
        const int bId = book.newestFlock(3);
        // Check-in on 10 April: B takes the arrival series as one day. A week later that series
        // lies before B's stay and stays untied.
        QCOMPARE(book.statisticRows(bId).size(), newFlockDays);
        QCOMPARE(db->count(QStringLiteral("SELECT flocks_id FROM testseries WHERE _id = %1").arg(early)),
                 aId);
        QCOMPARE(
            db->count(
                QStringLiteral("SELECT ifnull(flocks_id, 0) FROM testseries WHERE _id = %1").arg(arrival)),
            newFlockDays ? bId : 0);
        // A's only day still counts just the one early bird; the arrival birds were never added to
        // it.
        QCOMPARE(book.statisticRows(aId).value(0).scount, 1);
    }

    // A check-out date that would overlap a stay is refused; the flock stays as it was.
    void checkOutWithinTheStay_data()
    {
        QTest::addColumn<QDate>("date");
        QTest::addColumn<int>("result");
        QTest::addColumn<QString>("message");
        QTest::newRow("before the check-in")
            << QDate(2024, 2, 29) << int(FlockBook::CheckOutResult::BeforeCheckIn)
            << "Das Check-Out liegt vor dem Check-In.";
        QTest::newRow("after the next flock came")
            << QDate(2024, 5, 2) << int(FlockBook::CheckOutResult::AfterNextCheckIn)
            << "Das Check-Out liegt nach dem Check-In der nächsten Herde (01.05.2024).";
        QTest::newRow("the next flock's check-in day")
            << QDate(2024, 5, 1) << int(FlockBook::CheckOutResult::Done) << "";
        QTest::newRow("earlier: later days leave the flock")
            << QDate(2024, 3, 5) << int(FlockBook::CheckOutResult::Done) << "";
    }
    // A is in from 1 March to 20 April and the next flock from 1 May. The first checkOut() ties
    // the 2 and 9 March series to A, so every data row starts from two days.
    void checkOutWithinTheStay()
    {
        QFETCH(QDate, date);
        QFETCH(QString, message);
        db->dir.writeSettings(QStringLiteral("[General]\nlang=de\n"));
        const int a = flockRow(3, QStringLiteral("2024-03-01"), QStringLiteral("2024-04-20"));
        flockRow(3, QStringLiteral("2024-05-01"));
        series(3, QStringLiteral("2024-03-02 07:00:00"), weights({1000}));
        const int late =
            series(3, QStringLiteral("2024-03-09 07:00:00"), weights({1500}, QStringLiteral("2024-03-09")));
        FlockBook book(*db->dm);
        book.checkOut(a, QDate(2024, 4, 20));
        QCOMPARE(book.statisticRows(a).size(), 2);
        const auto r = book.checkOut(a, date);
        QTEST(int(r), "result");
        QCOMPARE(book.checkOutRefusal(a, r), message);
        const bool done = r == FlockBook::CheckOutResult::Done;
        QCOMPARE(book.flock(a)->checkOut, done ? date : QDate(2024, 4, 20));
        // A refused date changes nothing. A 5 March check-out drops the 9 March day and unties its
        // series. Any date on or after 9 March keeps it.
        const bool lateStays = !done || date >= QDate(2024, 3, 9);
        QCOMPARE(book.statisticRows(a).size(), lateStays ? 2 : 1);
        QCOMPARE(
            db->count(QStringLiteral("SELECT ifnull(flocks_id, 0) FROM testseries WHERE _id = %1").arg(late)),
            lateStays ? a : 0);
        // An id with no flock row gives NoFlock.
        QCOMPARE(book.checkOut(99, date), FlockBook::CheckOutResult::NoFlock);
    }

    // House 4's flock is checked in after house 3's, so it is the newest flock overall. Re-saving
    // house 3 must still tie the house 3 series to the house 3 flock.
    void anotherHousesNewerFlockTakesNoSeries()
    {
        const int a = series(3, QStringLiteral("2024-03-02 07:00:00"), weights({1000}));
        series(4, QStringLiteral("2024-03-02 08:00:00"), weights({1000}));
        FlockBook book(*db->dm);
        ScriptedQuestions q;
        QCOMPARE(book.save(input(3), q), FlockBook::SaveResult::CheckedIn);
        QCOMPARE(book.save(input(4), q), FlockBook::SaveResult::CheckedIn);
        QCOMPARE(book.save(input(3), q), FlockBook::SaveResult::Updated);
        QCOMPARE(db->count(QStringLiteral("SELECT flocks_id FROM testseries WHERE _id = %1").arg(a)),
                 book.newestFlock(3));
        QVERIFY(book.newestFlock(3) != book.newestFlock(4));
    }

    // Each row breaks one rule. House 0, an empty name, a hatch after check-in, or a check-out
    // before check-in each give their own result and message.
    void refusedInputWritesNothing_data()
    {
        QTest::addColumn<int>("house");
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("result");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QDate>("hatch");
        QTest::addColumn<QDate>("checkOut");
        const QDate hatch = input().hatch;
        QTest::newRow("no house") << 0 << "Herde" << int(FlockBook::SaveResult::NoHouse)
                                  << "Es befinden sich keine Daten" << hatch << QDate();
        QTest::newRow("empty name") << 3 << "" << int(FlockBook::SaveResult::MissingField)
                                    << "Es wurden nicht alle Felder ausgefüllt" << hatch << QDate();
        // Check-in on 1 March 2024.
        QTest::newRow("hatched after the check-in")
            << 3 << "Herde" << int(FlockBook::SaveResult::BadDates)
            << "Das Schlupfdatum liegt nach dem Check-In." << QDate(2024, 3, 2) << QDate();
        QTest::newRow("checked out before the check-in")
            << 3 << "Herde" << int(FlockBook::SaveResult::BadDates) << "Das Check-Out liegt vor dem Check-In."
            << hatch << QDate(2024, 2, 29);
    }
    // Whatever the refusal, save() shows only its message and asks nothing. It writes no flock and
    // no statistic row, and ties no series.
    void refusedInputWritesNothing()
    {
        QFETCH(int, house);
        QFETCH(QString, name);
        series(3, QStringLiteral("2024-03-02 07:00:00"), weights({1000}));
        FlockInput in = input(house);
        in.name = name;
        QFETCH(QDate, hatch);
        QFETCH(QDate, checkOut);
        in.hatch = hatch;
        if (checkOut.isValid()) in.checkOut = checkOut;
        FlockBook book(*db->dm);
        ScriptedQuestions q;
        QTEST(int(book.save(in, q)), "result");
        QFETCH(QString, message);
        QCOMPARE(db->dialogs.messages(), QStringList{message});
        QCOMPARE(q.asked, 0);
        QCOMPARE(db->count(QStringLiteral("SELECT count(*) FROM flocks")), 0);
        QCOMPARE(db->count(QStringLiteral("SELECT count(*) FROM statistic")), 0);
        QCOMPARE(db->count(QStringLiteral("SELECT count(*) FROM testseries WHERE flocks_id IS NOT NULL")), 0);
    }

    // The trigger makes SQLite refuse any flock insert. save() must report Failed with the
    // database's text, not a success, and it computes no days.
    void aRefusedFlockInsertIsNoSuccess()
    {
        series(3, QStringLiteral("2024-03-02 07:00:00"), weights({1000}));
        db->exec(QStringLiteral(
            "CREATE TRIGGER refuse BEFORE INSERT ON flocks BEGIN SELECT RAISE(FAIL, 'disk says no'); END"));
        FlockBook book(*db->dm);
        ScriptedQuestions q;
        QCOMPARE(book.save(input(), q), FlockBook::SaveResult::Failed);
        QVERIFY(db->dialogs.errors().value(0).contains(QStringLiteral("disk says no")));
        QVERIFY(db->dialogs.messages().isEmpty());
        QCOMPARE(db->count(QStringLiteral("SELECT count(*) FROM statistic")), 0);
    }

    // An open flock, an old 2 March row with count 99, and a trigger that fails the 9 March
    // insert. InsertStats must throw DbError and leave everything as it was, so the run is undone
    // as a whole.
    void aFailingDayLeavesNothingHalfWritten()
    {
        const int a = series(3, QStringLiteral("2024-03-02 07:00:00"), weights({1000}));
        series(3, QStringLiteral("2024-03-09 07:00:00"), weights({1500}, QStringLiteral("2024-03-09")));
        db->exec(QStringLiteral(
            "INSERT INTO flocks (number, check_in, description) VALUES (3, '2024-03-01', 'x')"));
        db->exec(
            QStringLiteral("INSERT INTO statistic (date, houeses_id, scount) VALUES ('2024-03-02', 3, 99)"));
        db->exec(
            QStringLiteral("CREATE TRIGGER refuse BEFORE INSERT ON statistic WHEN NEW.date = '2024-03-09' "
                           "BEGIN SELECT RAISE(FAIL, 'full'); END"));
        FlockBook book(*db->dm);
        QVERIFY_THROWS_EXCEPTION(DbError, book.InsertStats(3, QDate(2024, 3, 1), QDate(2024, 4, 1)));
        // The old row of the first day, the series' flock and the open flock are as they were.
        QCOMPARE(statistic(QStringLiteral("date, scount")),
                 (QList<QList<QVariant>>{{QStringLiteral("2024-03-02"), 99}}));
        QCOMPARE(
            db->count(QStringLiteral("SELECT ifnull(flocks_id, 0) FROM testseries WHERE _id = %1").arg(a)),
            0);
        QCOMPARE(db->count(QStringLiteral("SELECT count(*) FROM flocks WHERE check_out IS NULL")), 1);
    }

    // Cells 0..6 are min, max, mean, count, uniformity, deviation and CV of one day, formatted in
    // the chosen unit.
    void overviewBlockInTheDisplayUnit_data()
    {
        QTest::addColumn<QString>("unit");
        QTest::addColumn<QStringList>("values");
        QTest::addColumn<bool>("computed"); // spread and uniformity of the day
        QTest::newRow("grams") << "g" << QStringList{"1100g", "1300g",   QStringLiteral("1200.00g \u00f8"),
                                                     "3",     "100.00%", "100.00g",
                                                     "8.33%"}
                               << true;
        // A group-weighing day has neither: "–", never "0.00".
        QTest::newRow("grams, group weighing")
            << "g"
            << QStringList{"1100g",     "1300g",    QStringLiteral("1200.00g \u00f8"), "3", NotComputed,
                           NotComputed, NotComputed}
            << false;
        // Stored grams are shown in pounds, not as grams named pounds.
        QTest::newRow("pounds") << "lbs"
                                << QStringList{"2.425lbs", "2.866lbs", QStringLiteral("2.646lbs \u00f8"),
                                               "3",        "100.00%",  "0.22lbs",
                                               "8.33%"}
                                << true;
    }
    void overviewBlockInTheDisplayUnit()
    {
        QFETCH(QString, unit);
        StatisticRow r;
        r.smin = 1100;
        r.smax = 1300;
        r.savg = 1200;
        r.scount = 3;
        r.suniformity = 100;
        r.sdeviation = 100;
        r.scv = 8.33;
        QFETCH(bool, computed);
        if (!computed) {
            r.suniformity.reset();
            r.sdeviation.reset();
            r.scv.reset();
        }
        // The identity translator returns each key unchanged, so labels are compared as their
        // untranslated keys.
        const auto same = [](const QString& s) { return s; };
        const StatBlock b =
            FlockOverview::statBlock(same, r, WeightUnit::fromName(unit), UiLanguage::English, QLocale::c());
        QCOMPARE(b.rows, 7);
        QCOMPARE(b.cols, 2);
        QStringList values;
        for (int i = 0; i < 7; ++i)
            values << b.cell(i, 1);
        QTEST(values, "values");
        QCOMPARE(b.cell(4, 0), QStringLiteral("Uniformität"));
        // A house without rows shows zeros.
        const StatBlock empty = FlockOverview::statBlock(same, std::nullopt, WeightUnit::fromName(unit),
                                                          UiLanguage::English, QLocale::c());
        QCOMPARE(empty.cell(3, 1), QStringLiteral("0"));
        QCOMPARE(empty.cell(4, 1), QStringLiteral("0%"));
    }

    // readDate accepts the locale's short form and ISO dates. Text that is no date, or a day that
    // does not exist, gives an invalid QDate.
    void checkOutDateAsTyped_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QDate>("date");
        QTest::newRow("German short form") << "de_DE"
                                           << "30.05.2024" << QDate(2024, 5, 30);
        QTest::newRow("English (US) short form") << "en_US"
                                                 << "5/30/2024" << QDate(2024, 5, 30);
        QTest::newRow("ISO in any locale") << "en_US"
                                           << "2024-05-30" << QDate(2024, 5, 30);
        QTest::newRow("no locale") << "C"
                                   << "2024-05-30" << QDate(2024, 5, 30);
        QTest::newRow("not a date") << "de_DE"
                                    << "bald" << QDate();
        QTest::newRow("no such day") << "de_DE"
                                     << "31.02.2024" << QDate();
    }
    void checkOutDateAsTyped()
    {
        QFETCH(QString, locale);
        QFETCH(QString, typed);
        const QLocale l(locale);
        QTEST(FlockOverview::readDate(typed, l), "date");
        // What the window presets is read back as the same day.
        QCOMPARE(FlockOverview::readDate(FlockOverview::shortDate(QDate(2024, 5, 30), l), l),
                 QDate(2024, 5, 30));
    }

    // Two identical rows for 2 March are kept and read as separate rows, not merged or refused.
    // Flock other has no rows, so newestRow gives nothing.
    void duplicatesOfOlderDatabasesAreReadAsTheyAre()
    {
        const int flock = flockRow(3, QStringLiteral("2024-03-01"));
        const int other = flockRow(4, QStringLiteral("2024-03-01"));
        for (int i = 0; i < 2; ++i)
            db->exec(QStringLiteral(
                         "INSERT INTO statistic (date, houeses_id, smax, savg, scount, flocks_id) VALUES "
                         "('2024-03-02', 3, 1200, 1050, 4, %1)")
                         .arg(flock));
        db->exec(
            QStringLiteral("INSERT INTO statistic (date, houeses_id, smax, savg, scount, flocks_id) VALUES "
                           "('2024-03-03', 3, 1300, 1100, 5, %1)")
                .arg(flock));
        FlockBook book(*db->dm);
        QCOMPARE(book.statisticRows(flock).size(), 3);
        // The largest smax is 1300, from 3 March, which is also the newest row: count 5.
        QCOMPARE(book.maxSmax(flock), 1300);
        QCOMPARE(book.newestRow(flock)->scount, 5);
        QVERIFY(!book.newestRow(other));
    }

    // A step that fails part way through a flock's days is an error, never fewer days.
    void aReadErrorAmongTheDaysIsNoShorterList()
    {
        const int flock = flockRow(3, QStringLiteral("2024-03-01"));
        // Rows go into the renamed table, and a view takes the old name, so the readers query it
        // unchanged.
        db->exec(QStringLiteral("ALTER TABLE statistic RENAME TO statistic_rows"));
        // The third row's value cannot be computed: SQLite fails that step, after two good rows.
        db->exec(QStringLiteral(
            "CREATE VIEW statistic AS SELECT _id, date, houeses_id, smin, smax, "
            "CASE WHEN _id = 3 THEN abs(-9223372036854775807 - 1) ELSE savg END AS savg, sdeviation, scv, "
            "suniformity, scount, sumUp, flocks_id FROM statistic_rows"));
        // In the fresh table the four rows take _id 1 to 4, so the third row inserted, 4 March, is
        // the one that fails.
        for (int d = 2; d <= 5; ++d)
            db->exec(QStringLiteral(
                         "INSERT INTO statistic_rows (date, houeses_id, savg, scount, flocks_id) VALUES "
                         "('2024-03-0%1', 3, 100, 1, %2)")
                         .arg(d)
                         .arg(flock));
        FlockBook book(*db->dm);
        // Both readers must throw, instead of returning the two rows read before the failure.
        QVERIFY_THROWS_EXCEPTION(DbError, book.statisticRows(flock));
        QVERIFY_THROWS_EXCEPTION(DbError, GrowthCompare::forFlock(*db->dm, flock, GrowthSettings()));
    }
};

// Runs the tests without a GUI application object.
QTEST_GUILESS_MAIN(TestFlockCheckIn)
#include "tst_checkin.moc"
