// "Gewichtsanalyse" in the main window: the farmer checks in the flock of the selected series'
// house and the list then names the flock beside each of its series.
#include "analysis/analysisdb.h"
#include "windowfind.h"
#include "ui/flocks/checkinpanels.h"
#include "ui/flocks/flockoverviewwindow.h"
#include "ui/flocks/checkinwindow.h"
#include "ui/main/mainwindow.h"

#include <QAction>
#include <QApplication>
#include <QDateEdit>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTimer>
#include <QtTest>

// Drives the main window's "Gewichtsanalyse1" action end to end: a modal check-in window is filled
// in or read by a zero-delay timer, and the series list, the flock table and the shown messages
// are checked once the action returns.
class TestFlockMainEntry : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void checkInFromTheMainWindow()
    {
        // The clock is pinned to 20 March 2024, so the dates the check-in window presets are known
        // to the test.
        FakeClock clock(QDateTime(QDate(2024, 3, 20), QTime(9, 0)));
        AnalysisDb db;
        // Series a (house 3, 2 March) is newer than series b (house 4, 1 March), so a is expected
        // in row 0 of the list and is the selected series.
        const int a = db.addSeries(3, 1, QStringLiteral("2313-0001"), QStringLiteral("2024-03-02 07:00:00"));
        db.addWeighings(a, {W{1000, 1, 3, QStringLiteral("2024-03-02 08:00:00")},
                            W{1100, 1, 3, QStringLiteral("2024-03-02 08:01:00")}});
        const int b = db.addSeries(4, 1, QStringLiteral("2313-0001"), QStringLiteral("2024-03-01 07:00:00"));
        db.addWeighings(b, {W{1500, 1, 3, QStringLiteral("2024-03-01 08:00:00")}});

        MainWindow w(*db.dm);
        w.resize(1400, 860);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        w.activate();
        auto* analyse = w.findChild<QAction*>(QStringLiteral("Gewichtsanalyse1"));
        QVERIFY(analyse);
        QVERIFY(analyse->isEnabled());
        // Column 6 of the list carries the series id and column 1 the flock name, as the checks
        // below read them.
        auto* list = w.findChild<QTableView*>(QStringLiteral("dbtestseries"));
        // The newest series (house 3) is current after the listing.
        QCOMPARE(list->model()->index(0, 6).data().toInt(), a);
        // Before any check-in, house 3's series has no flock to name.
        QCOMPARE(list->model()->index(0, 1).data().toString(), QString());

        int houseSeen = -1;
        bool overviewShown = false;
        // The check-in window is modal: fill it in once it shows, save, go on to the overview.
        QTimer::singleShot(0, this, [&] {
            // The timer fires inside the modal loop that analyse->trigger() starts, so at that
            // moment the active modal widget is the check-in window.
            auto* in = qobject_cast<CheckInWindow*>(QApplication::activeModalWidget());
            QVERIFY(in);
            QTest::keyClicks(WindowFind::child<QLineEdit>(in->fields(), "e_name"), QStringLiteral("Durchgang 12"));
            QTest::keyClicks(WindowFind::child<QLineEdit>(in->fields(), "e_herrkunft"), QStringLiteral("Nord"));
            QTest::keyClicks(WindowFind::child<QLineEdit>(in->fields(), "e_rasse"), QStringLiteral("Ross 308"));
            WindowFind::child<QDateEdit>(in->fields(), "dtpStart")->setDate(QDate(2024, 3, 1));
            // Hatched before the check-in: the preset hatch date follows today's date.
            WindowFind::child<QDateEdit>(in->fields(), "dtpschlupf")->setDate(QDate(2024, 2, 20));
            QTest::mouseClick(WindowFind::child<QPushButton>(in->buttons(), "btn_Speichern"), Qt::LeftButton);
            // Read while the window is still open, right after saving: the stored flock's number
            // must be house 3, the house of the selected series, not house 4.
            houseSeen = int(db.count(QStringLiteral("SELECT number FROM flocks")));
            // Queued before the click below opens the next modal window, so it runs inside that
            // window's loop; closing the overview lets that loop, and then trigger(), return.
            QTimer::singleShot(0, this, [&] {
                auto* ov = qobject_cast<FlockOverviewWindow*>(QApplication::activeModalWidget());
                overviewShown = ov != nullptr;
                if (ov) ov->close();
            });
            // This click opens the overview modally; control comes back only after the nested
            // timer has closed it.
            QTest::mouseClick(WindowFind::child<QPushButton>(in->buttons(), "btnformular"), Qt::LeftButton);
        });
        // Returns only after every modal window opened from it is closed, so the checks below see
        // the finished state.
        analyse->trigger();

        QCOMPARE(houseSeen, 3);
        QVERIFY(overviewShown);
        // Exactly one message, the save confirmation; any further dialog would make this list
        // longer.
        QCOMPARE(db.dialogs.messages(),
                 QStringList{QStringLiteral("Sie haben erfolgreich Ihre Herdenstammdaten gespeichert")});
        // Reloaded: the flock column names the flock beside house 3's series only.
        QCOMPARE(list->model()->index(0, 6).data().toInt(), a);
        // After the reload, row 0 is still series a and now carries the flock's name; row 1, house
        // 4's series, stays blank.
        QCOMPARE(list->model()->index(0, 1).data().toString(), QStringLiteral("Durchgang 12"));
        QCOMPARE(list->model()->index(1, 1).data().toString(), QString());
    }

    // Opened again, the window names the house in its title and shows the flock in it as stored,
    // not empty fields and today's dates; saving then corrects that flock.
    void reopenedCheckInShowsTheHousesFlock()
    {
        // The first opening must preset the check-in date to this pinned day.
        FakeClock clock(QDateTime(QDate(2024, 3, 20), QTime(9, 0)));
        AnalysisDb db;
        const int a = db.addSeries(3, 1, QStringLiteral("2313-0001"), QStringLiteral("2024-03-02 07:00:00"));
        db.addWeighings(a, {W{1000, 1, 3, QStringLiteral("2024-03-02 08:00:00")}});
        MainWindow w(*db.dm);
        w.resize(1400, 860);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        w.activate();
        auto* analyse = w.findChild<QAction*>(QStringLiteral("Gewichtsanalyse1"));
        // The same action shows this text in the main window.
        QCOMPARE(analyse->text(), QStringLiteral("Herde einstallen"));

        // The window's title and fields as they were on opening, before act changes anything.
        struct Seen
        {
            QString title, name, origin, breed;
            QDate checkIn, hatch;
        };
        // Looks at the modal window, then types or cancels.
        const auto open = [&](const std::function<void(CheckInWindow*)>& act) {
            // Captured by reference in the timer lambda and filled before trigger() returns,
            // because the modal loop runs the timer.
            Seen seen;
            QTimer::singleShot(0, this, [&] {
                auto* in = qobject_cast<CheckInWindow*>(QApplication::activeModalWidget());
                QVERIFY(in);
                seen = {in->windowTitle(),
                        WindowFind::child<QLineEdit>(in->fields(), "e_name")->text(),
                        WindowFind::child<QLineEdit>(in->fields(), "e_herrkunft")->text(),
                        WindowFind::child<QLineEdit>(in->fields(), "e_rasse")->text(),
                        WindowFind::child<QDateEdit>(in->fields(), "dtpStart")->date(),
                        WindowFind::child<QDateEdit>(in->fields(), "dtpschlupf")->date()};
                // act must close the window, here by reject(); otherwise trigger() would not
                // return.
                act(in);
            });
            analyse->trigger();
            return seen;
        };
        const Seen first = open([](CheckInWindow* in) {
            QTest::keyClicks(WindowFind::child<QLineEdit>(in->fields(), "e_name"), QStringLiteral("Durchgang 12"));
            QTest::keyClicks(WindowFind::child<QLineEdit>(in->fields(), "e_herrkunft"), QStringLiteral("Nord"));
            QTest::keyClicks(WindowFind::child<QLineEdit>(in->fields(), "e_rasse"), QStringLiteral("Ross 308"));
            WindowFind::child<QDateEdit>(in->fields(), "dtpStart")->setDate(QDate(2024, 3, 1));
            WindowFind::child<QDateEdit>(in->fields(), "dtpschlupf")->setDate(QDate(2024, 2, 20));
            QTest::mouseClick(WindowFind::child<QPushButton>(in->buttons(), "btn_Speichern"), Qt::LeftButton);
            // Saving has already written the flock; reject() only closes the modal window.
            in->reject();
        });
        QVERIFY2(first.title.endsWith(QStringLiteral(" - Herde für Stall-Nr 3")), qPrintable(first.title));
        QCOMPARE(first.name, QString());
        // With no flock stored yet, the check-in date is the pinned today.
        QCOMPARE(first.checkIn, QDate(2024, 3, 20));

        // Only the origin is changed; every other field keeps what the window loaded from the
        // stored flock.
        const Seen again = open([](CheckInWindow* in) {
            WindowFind::child<QLineEdit>(in->fields(), "e_herrkunft")->setText(QStringLiteral("Süd"));
            QTest::mouseClick(WindowFind::child<QPushButton>(in->buttons(), "btn_Speichern"), Qt::LeftButton);
            in->reject();
        });
        QVERIFY(again.title.endsWith(QStringLiteral("Stall-Nr 3")));
        QCOMPARE(again.name, QStringLiteral("Durchgang 12"));
        QCOMPARE(again.origin, QStringLiteral("Nord"));
        QCOMPARE(again.breed, QStringLiteral("Ross 308"));
        // The dates come from the stored flock, not from today's pinned date.
        QCOMPARE(again.checkIn, QDate(2024, 3, 1));
        QCOMPARE(again.hatch, QDate(2024, 2, 20));
        // The second save corrected the one flock of the house (after its question).
        QCOMPARE(db.count(QStringLiteral("SELECT count(*) FROM flocks")), qint64(1));
        // The one flock carries the new origin and still the dates from the first save.
        QCOMPARE(db.count(QStringLiteral("SELECT count(*) FROM flocks WHERE origin = 'Süd' "
                                         "AND check_in = '2024-03-01' AND hatchdate = '2024-02-20'")),
                 qint64(1));
    }
};

// QTEST_MAIN is used because real windows are shown and exposed.
QTEST_MAIN(TestFlockMainEntry)
#include "tst_mainentry.moc"
