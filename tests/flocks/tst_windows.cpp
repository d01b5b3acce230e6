/*
 * Drives the check-in window, the flock overview and the target curves window offscreen with Qt
 * Test, and checks both widget contents and the rows they leave in the database. init gives each
 * test slot a fresh AnalysisDb and a FakeClock set to 20 April 2024, 09:00; cleanup destroys them
 * again. Helpers seed the data: series adds one weighing series, twoFlocks and rossCurve build a
 * shared scene, and cutTexts gathers every visible text that does not fit its widget. Dialog
 * answers are queued on db->dialogs before the click that asks for them, and what was asked, shown
 * or reported is read back afterwards. Slots ending in _data feed rows to the slot of the same
 * name.
 */
#include "analysis/analysisdb.h"
#include "windowfind.h"
#include "core/app/settings.h"
#include "core/flocks/flockbook.h"
#include "core/flocks/flockoverview.h"
#include "core/flocks/flockreport.h"
#include "core/flocks/growthcompare.h"
#include "core/flocks/targetbook.h"
#include "core/i18n/translator.h"
#include "core/i18n/uilocale.h"
#include "core/report/pagestore.h"
#include "ui/flocks/checkinpanels.h"
#include "ui/flocks/comparepanels.h"
#include "ui/flocks/flockoverviewwindow.h"
#include "ui/flocks/growthpanels.h"
#include "ui/flocks/checkinwindow.h"
#include "ui/flocks/overviewpanels.h"
#include "ui/flocks/targetcurveswindow.h"
#include "ui/report/printpreview.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDoubleSpinBox>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableWidget>
#include <QtTest>

// The check-in window and the flock overview, driven offscreen as the farmer uses them.
class TestFlockWindows : public QObject
{
    Q_OBJECT

    std::unique_ptr<AnalysisDb> db;
    // Fixed clock for the test; the check-in window's default start date of 20 April is expected
    // to come from it.
    std::unique_ptr<FakeClock> clock;

    // Adds one series for the house at 07:00 on the day, then one weighing per value at 08:00, and
    // returns the series id. An empty value list leaves a series with no weighings, which
    // daysWithoutFiguresShowADash relies on.
    int series(int house, const QString& day, std::initializer_list<int> values)
    {
        const int id =
            db->addSeries(house, 1, QStringLiteral("2313-0001"), day + QStringLiteral(" 07:00:00"));
        // The second and third fields of W stay 1 and 3 for every value, so only the weight
        // varies.
        QList<W> ws;
        for (int v : values)
            ws << W{v, 1, 3, day + QStringLiteral(" 08:00:00")};
        // Weighings are added only after the series exists, because they need its id.
        db->addWeighings(id, ws);
        return id;
    }
    // Two houses with flocks: house 3 weighed on three days, house 4 on one.
    void twoFlocks()
    {
        // Means per day are 1050, 1050 and 1200 g. The flock's hatch date is 28 February 2024, a
        // leap year, so these days are ages 3, 4 and 5.
        series(3, QStringLiteral("2024-03-02"), {900, 1000, 1100, 1200});
        series(3, QStringLiteral("2024-03-03"), {1000, 1100});
        series(3, QStringLiteral("2024-03-04"), {1100, 1200, 1300});
        // House 4 has a single day of two birds, so its statistics grid shows a count of 2.
        series(4, QStringLiteral("2024-03-02"), {2000, 2200});
        // House 3's flock is inserted first; targetInTheOverview queries flocks_id = 1 for it.
        db->exec(QStringLiteral(
            "INSERT INTO flocks (number, description, hatchdate, origin, race, check_in) VALUES "
            "(3, 'Durchgang 12', '2024-02-28', 'Nord', 'Ross 308', '2024-03-01'),"
            "(4, 'Hennen', '2024-02-20', 'Süd', 'Lohmann', '2024-03-01')"));
        // Statistics are built per house from 1 March, the check-in date of both flocks, so every
        // series seeded above lies inside its flock.
        FlockBook book(*db->dm);
        book.InsertStats(3, QDate(2024, 3, 1));
        book.InsertStats(4, QDate(2024, 3, 1));
    }
    // A curve named like house 3's breed: on days 3, 4 and 5 of the flock (means 1050, 1050,
    // 1200) the targets are 1100, 1150 and 1200, so day 4 is 8.7 % behind.
    void rossCurve()
    {
        QString error;
        // The curve has points at days 0, 3 and 5, so day 4 (1150) lies halfway between 1100 and
        // 1200. A failing QVERIFY here returns only from this helper: the failure is recorded, but
        // the calling test goes on.
        QVERIFY(TargetBook(*db->dm).importCsv(QStringLiteral("Ross 308"), "day,mixed\n0,40\n3,1100\n5,1200\n",
                                              error));
    }
    // Writes into the test's own directory and returns the full path. Failing to open the file
    // aborts the whole run with qFatal instead of letting a test read a missing file. The file is
    // closed when f goes out of scope.
    QString writeFile(const QString& name, const QByteArray& text)
    {
        const QString path = db->dir.file(name);
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly)) qFatal("cannot write %s", qPrintable(path));
        f.write(text);
        return path;
    }
    // Finds a descendant by objectName, searching recursively. A missing child stops the run with
    // qFatal rather than handing back null. Unlike WindowFind::child, it takes the widget by
    // reference.
    template <typename T> static T* child(QWidget& w, const char* name)
    {
        T* c = w.findChild<T*>(QString::fromLatin1(name));
        if (!c) qFatal("no child %s", name);
        return c;
    }
    // Every visible text of the window is shown whole.
    static QStringList cutTexts(QWidget& w)
    {
        // Each entry names the widget and its text so the failure message shows what is cut off.
        // An empty list means everything fits.
        QStringList problems;
        // Only visible, non-empty, non-wrapping labels are checked, since a wrapping label can
        // grow in height instead of cutting its text.
        for (QLabel* l : w.findChildren<QLabel*>())
            if (l->isVisible() && !l->text().isEmpty() && !l->wordWrap() &&
                l->fontMetrics().horizontalAdvance(l->text()) > l->contentsRect().width())
                problems << QStringLiteral("label %1: %2").arg(l->objectName(), l->text());
        // A button counts as cut when it is narrower than its own size hint.
        for (QAbstractButton* b : w.findChildren<QAbstractButton*>())
            if (b->isVisible() && !b->text().isEmpty() && b->width() < b->sizeHint().width())
                problems << QStringLiteral("button %1: %2").arg(b->objectName(), b->text());
        // Hidden tables are skipped because their column widths may not be laid out yet.
        for (QTableWidget* t : w.findChildren<QTableWidget*>()) {
            if (!t->isVisible()) continue;
            // Any horizontal scroll range at all counts as a problem: the whole table must fit
            // sideways.
            if (t->horizontalScrollBar()->maximum() > 0)
                problems << QStringLiteral("%1 needs scrolling sideways").arg(t->objectName());
            // Each visible cell's text must fit its column with 4 px to spare. Empty cells (null
            // items) and hidden columns are skipped.
            for (int r = 0; r < t->rowCount(); ++r)
                for (int c = 0; c < t->columnCount(); ++c)
                    if (!t->isColumnHidden(c) && t->item(r, c) &&
                        QFontMetrics(t->font()).horizontalAdvance(t->item(r, c)->text()) >
                            t->columnWidth(c) - 4)
                        problems << QStringLiteral("%1 cell %2,%3: %4")
                                        .arg(t->objectName())
                                        .arg(r)
                                        .arg(c)
                                        .arg(t->item(r, c)->text());
            // Header titles are measured with the header's own font and must fit the column width,
            // with no margin.
            if (t->horizontalHeader()->isVisible())
                for (int c = 0; c < t->columnCount(); ++c)
                    if (!t->isColumnHidden(c) && t->horizontalHeaderItem(c) &&
                        t->horizontalHeader()->fontMetrics().horizontalAdvance(
                            t->horizontalHeaderItem(c)->text()) > t->columnWidth(c))
                        problems << QStringLiteral("%1 title %2")
                                        .arg(t->objectName(), t->horizontalHeaderItem(c)->text());
        }
        // All kinds of problems come back in a single list, so one test can report every one of
        // them at once.
        return problems;
    }

private Q_SLOTS:
    // A new database and clock for each slot, so no test sees data or settings left by another.
    void init()
    {
        db = std::make_unique<AnalysisDb>();
        clock = std::make_unique<FakeClock>(QDateTime(QDate(2024, 4, 20), QTime(9, 0)));
    }
    // The clock is released before the database, the reverse of the order in which init creates
    // them.
    void cleanup()
    {
        clock.reset();
        db.reset();
    }

    void checkInFromTheWindow()
    {
        // One series on 12 April, after the check-in date set below, so saving must link it to the
        // new flock.
        series(3, QStringLiteral("2024-04-12"), {900, 1000, 1100});
        // Only the house is set; everything else keeps its default.
        SelectionIdentity sel;
        sel.house = 3;
        CheckInWindow w(*db->dm, sel);
        w.show();
        FlockFieldsPanel* panel = w.fields();
        // The fields as the user sees them, by their names.
        struct
        {
            QLineEdit *e_name, *e_herrkunft, *e_rasse;
            QDateEdit *dtpStart, *dtpschlupf, *dtpend;
            QCheckBox* checkoutaktiv;
            QLabel* lbl_nohouse;
        } fields{WindowFind::child<QLineEdit>(panel, "e_name"),      WindowFind::child<QLineEdit>(panel, "e_herrkunft"),
                 WindowFind::child<QLineEdit>(panel, "e_rasse"),     WindowFind::child<QDateEdit>(panel, "dtpStart"),
                 WindowFind::child<QDateEdit>(panel, "dtpschlupf"),  WindowFind::child<QDateEdit>(panel, "dtpend"),
                 WindowFind::child<QCheckBox>(panel, "checkoutaktiv"), WindowFind::child<QLabel>(panel, "lbl_nohouse")};
        const auto* f = &fields;
        // The start date defaults to the clock's date.
        QCOMPARE(f->dtpStart->date(), QDate(2024, 4, 20));
        // The hatch date defaults to 14 days before the start: 20 April minus 14 is 6 April.
        QCOMPARE(f->dtpschlupf->date(), QDate(2024, 4, 6));
        // The check-out date stays hidden until its checkbox is ticked.
        QVERIFY(!f->dtpend->isVisible());
        QVERIFY(!f->lbl_nohouse->isVisible());
        // Offscreen the window may not become active, so the focus check also passes when it is
        // inactive.
        QCOMPARE(QApplication::focusWidget() == f->e_name || f->e_name->hasFocus() || !w.isActiveWindow(),
                 true);

        QTest::keyClicks(f->e_name, QStringLiteral("Durchgang 12"));
        QTest::keyClicks(f->e_herrkunft, QStringLiteral("Nord"));
        QTest::keyClicks(f->e_rasse, QStringLiteral("Ross 308"));
        f->dtpStart->setDate(QDate(2024, 4, 10));
        // The click lands 4 px from the left, at half height, to hit the box itself; the check-out
        // field must appear only after it.
        QTest::mouseClick(f->checkoutaktiv, Qt::LeftButton, {}, QPoint(4, f->checkoutaktiv->height() / 2));
        QVERIFY(f->dtpend->isVisible());
        f->dtpend->setDate(QDate(2024, 5, 30));
        // Saving goes through the window's button bar, not the fields panel.
        QTest::mouseClick(WindowFind::child<QPushButton>(w.buttons(), "btn_Speichern"), Qt::LeftButton);

        QCOMPARE(w.lastResult(), FlockBook::SaveResult::CheckedIn);
        QCOMPARE(db->dialogs.messages(),
                 QStringList{QStringLiteral("Sie haben erfolgreich Ihre Herdenstammdaten gespeichert")});
        // The hatch date stored is the untouched default of 6 April, next to the typed fields and
        // the chosen check-in and check-out dates.
        QCOMPARE(
            db->count(QStringLiteral(
                "SELECT count(*) FROM flocks WHERE number = 3 AND description = 'Durchgang 12' "
                "AND check_in = '2024-04-10' AND hatchdate = '2024-04-06' AND check_out = '2024-05-30'")),
            1);
        // The 12 April series now has a statistic row for house 3.
        QCOMPARE(db->count(QStringLiteral(
                     "SELECT count(*) FROM statistic WHERE houeses_id = 3 AND date = '2024-04-12'")),
                 1);
        // Exactly one series gets a flock id, the only one seeded.
        QCOMPARE(db->count(QStringLiteral("SELECT count(*) FROM testseries WHERE flocks_id IS NOT NULL")), 1);
    }

    void aSelectionWithoutHouseShowsNoHouse()
    {
        // A default SelectionIdentity carries no house, so saving must refuse.
        CheckInWindow w(*db->dm, SelectionIdentity());
        w.show();
        QTest::keyClicks(WindowFind::child<QLineEdit>(w.fields(), "e_name"), QStringLiteral("x"));
        QTest::mouseClick(WindowFind::child<QPushButton>(w.buttons(), "btn_Speichern"), Qt::LeftButton);
        QCOMPARE(w.lastResult(), FlockBook::SaveResult::NoHouse);
        QVERIFY(WindowFind::child<QLabel>(w.fields(), "lbl_nohouse")->isVisible());
        // A refused save writes no flock at all.
        QCOMPARE(db->count(QStringLiteral("SELECT count(*) FROM flocks")), 0);
        // A new activation hides it again.
        w.hide();
        // Hiding and showing the window again counts as a new activation and must clear the label.
        w.show();
        QVERIFY(!WindowFind::child<QLabel>(w.fields(), "lbl_nohouse")->isVisible());
    }

    void formularLeadsToTheOverview()
    {
        SelectionIdentity sel;
        sel.house = 3;
        CheckInWindow w(*db->dm, sel);
        w.show();
        // The form button closes the window with the OpenOverview result instead of saving.
        QTest::mouseClick(WindowFind::child<QPushButton>(w.buttons(), "btnformular"), Qt::LeftButton);
        QCOMPARE(w.result(), CheckInWindow::OpenOverview);
        QVERIFY(!w.isVisible());
    }

    void overviewShowsTheCurrentFlocksHouse()
    {
        twoFlocks();
        FlockOverviewWindow w(*db->dm);
        w.show();
        QTableWidget* list = WindowFind::child<QTableWidget>(&w, "dbhorde");
        // One row per flock; column 0 is hidden, and the titles below start at column 1.
        QCOMPARE(list->rowCount(), 2);
        QVERIFY(list->isColumnHidden(0));
        QStringList titles;
        for (int c = 1; c < list->columnCount(); ++c)
            titles << list->horizontalHeaderItem(c)->text();
        QCOMPARE(titles, (QStringList{"Bezeichnung", "Stall-Nr", "Schlupfdatum", "Herkunft", "Tierart",
                                      "Checkin", "Checkout"}));
        // Row 0 is house 3's flock; its hatch date sits in column 3 and its empty check-out in
        // column 7.
        QCOMPARE(list->item(0, 1)->text(), QStringLiteral("Durchgang 12"));
        QCOMPARE(list->item(0, 3)->text(), QStringLiteral("2024-02-28"));
        QCOMPARE(list->item(0, 7)->text(), QString());

        // The newest day of house 3: 1100, 1200, 1300.
        QTableWidget* grid = WindowFind::child<QTableWidget>(&w, "statistikgrid12");
        // Seven rows of name and value for the newest series, 1100, 1200 and 1300 g: the sample
        // standard deviation is sqrt((100² + 0 + 100²) / 2) = 100 g, and the CV is 100 / 1200 =
        // 8.33 %.
        QCOMPARE(grid->rowCount(), 7);
        QCOMPARE(grid->columnCount(), 2);
        QStringList cells;
        for (int r = 0; r < 7; ++r)
            cells << grid->item(r, 0)->text() + QLatin1Char('=') + grid->item(r, 1)->text();
        QCOMPARE(cells, (QStringList{"Min=1100g", "Max=1300g", QStringLiteral("Durchschnitt=1200.00g ø"),
                                     "Anzahl=3", "Uniformität=100.00%", "Standardabweichung=100.00g",
                                     "Variationskoeffizient=8.33%"}));
        // The statistics grid uses a 15 point font.
        QCOMPARE(grid->font().pointSize(), 15);
        QVERIFY(WindowFind::child<QLabel>(&w, "gbstatistic")->text().endsWith(
            QStringLiteral(" - Statistik der letzten Messreihe")));
        QVERIFY(w.chartView()->hasChart());
        // The chart follows the selected flock: house 3, one point per weighing day, so 3 points.
        QCOMPARE(w.chartView()->chart().house, 3);
        QCOMPARE(w.chartView()->chart().points.size(), 3);

        // Another flock, by the keyboard as by the mouse.
        list->setFocus();
        // Moving down with the keyboard selects house 4, and both the chart and the grid follow;
        // house 4's count is 2.
        QTest::keyClick(list, Qt::Key_Down);
        QCOMPARE(w.chartView()->chart().house, 4);
        QCOMPARE(grid->item(3, 1)->text(), QStringLiteral("2"));

        // The chart the window shows is the core's drawing at the widget's size.
        const QImage img = w.chartView()->image();
        QCOMPARE(img.size(), w.chartView()->size());
        // The mask drops alpha, so the test only requires a black pixel at (50, height − 30).
        QCOMPARE(img.pixel(50, img.height() - 30) & 0xffffff, 0u);
    }

    void checkOutFromThePopup_data()
    {
        // A null string queues a cancelled input dialog instead of an answer.
        QTest::addColumn<QString>("typed"); // null: cancelled
        // The check_out value expected in the database, with '' standing for NULL through ifnull.
        QTest::addColumn<QString>("stored");
        // The first error message expected; empty when none should be reported.
        QTest::addColumn<QString>("error");
        QTest::newRow("a date") << "2024-05-30"
                                << "2024-05-30"
                                << "";
        QTest::newRow("cancelled") << QString() << ""
                                   << "";
        QTest::newRow("not a date") << "bald"
                                    << ""
                                    << "Kein gültiges Datum: bald";
    }
    void checkOutFromThePopup()
    {
        QFETCH(QString, typed);
        QFETCH(QString, stored);
        QFETCH(QString, error);
        twoFlocks();
        FlockOverviewWindow w(*db->dm);
        w.show();
        // Row 1 is house 4's flock; the answer is queued before the action asks for it.
        WindowFind::child<QTableWidget>(&w, "dbhorde")->setCurrentCell(1, 1);
        if (typed.isNull())
            db->dialogs.cancelInput();
        else
            db->dialogs.answerText(typed);
        WindowFind::child<QAction>(&w, "Checkout")->trigger();
        // Only the part after the first '|' of the recorded text is compared with the prompt.
        QCOMPARE(db->dialogs.asked.first().kind, QStringLiteral("input"));
        QCOMPARE(db->dialogs.asked.first().text.section(QLatin1Char('|'), 1),
                 QStringLiteral("Geben Sie das Check-out Datum ein, um den Stall freizugeben."));
        // Ordered by number, so house 3 comes first and house 4 second.
        QSqlQuery q =
            db->exec(QStringLiteral("SELECT number, ifnull(check_out, '') FROM flocks ORDER BY number"));
        QVERIFY(q.next());
        QCOMPARE(q.value(1).toString(), QString()); // house 3 untouched
        QVERIFY(q.next());
        QCOMPARE(q.value(1).toString(), stored);
        // value(0) on an empty error list gives an empty string, which matches the "" rows.
        QCOMPARE(db->dialogs.errors().value(0), error);
        // The list shows what is stored, on the same flock.
        QCOMPARE(w.list()->currentHouse(), 4);
        QCOMPARE(WindowFind::child<QTableWidget>(&w, "dbhorde")->item(1, 7)->text(), stored);
    }

    // House 3 restocked: flock A weighed and checked out, flock B checked in from the window
    // and weighed. The check-in window starts B empty, the overview shows each flock's own days.
    void aRestockedHouseInTheWindows()
    {
        // Flock A's days: 2 March (4 birds) and 9 March (2 birds).
        series(3, QStringLiteral("2024-03-02"), {900, 1000, 1100, 1200});
        series(3, QStringLiteral("2024-03-09"), {1500, 1600});
        db->exec(QStringLiteral(
            "INSERT INTO flocks (number, description, hatchdate, origin, race, check_in) VALUES "
            "(3, 'Durchgang 12', '2024-02-28', 'Nord', 'Ross 308', '2024-03-01')"));
        FlockBook book(*db->dm);
        // The third date becomes A's check-out; the test reads it back as 10 April at the end.
        book.InsertStats(3, QDate(2024, 3, 1), QDate(2024, 4, 10));
        // A's id, kept to compare with the next flock and to check later that it was left
        // unchanged.
        const int a = book.newestFlock(3);

        SelectionIdentity sel;
        sel.house = 3;
        CheckInWindow in(*db->dm, sel);
        in.show();
        auto* name = WindowFind::child<QLineEdit>(in.fields(), "e_name");
        // A checked-out flock is not offered for editing: the fields are for the next one.
        QCOMPARE(name->text(), QString());
        QTest::keyClicks(name, QStringLiteral("Durchgang 13"));
        QTest::keyClicks(WindowFind::child<QLineEdit>(in.fields(), "e_herrkunft"), QStringLiteral("Ost"));
        QTest::keyClicks(WindowFind::child<QLineEdit>(in.fields(), "e_rasse"), QStringLiteral("Cobb 500"));
        WindowFind::child<QDateEdit>(in.fields(), "dtpStart")->setDate(QDate(2024, 4, 12));
        WindowFind::child<QDateEdit>(in.fields(), "dtpschlupf")->setDate(QDate(2024, 4, 11));
        // B's check-in of 12 April comes after A's check-out of 10 April, so the house is free.
        QTest::mouseClick(WindowFind::child<QPushButton>(in.buttons(), "btn_Speichern"), Qt::LeftButton);
        QCOMPARE(in.lastResult(), FlockBook::SaveResult::CheckedIn);
        // Exactly one dialog was shown: the success message, with no update question.
        QCOMPARE(db->dialogs.asked.size(), 1); // the success message, no update question
        const int b = book.newestFlock(3);
        QVERIFY(b != a);
        // B's days come after its hatch on 11 April: 13 April (2 birds) and 19 April (3 birds).
        series(3, QStringLiteral("2024-04-13"), {50, 54});
        series(3, QStringLiteral("2024-04-19"), {150, 160, 170});
        // Opened again: B is in the house and shown for correction; saving counts its new days.
        in.hide();
        // On reopening, B is the flock in the house, so its fields are filled in.
        in.show();
        QCOMPARE(name->text(), QStringLiteral("Durchgang 13"));
        // The answer to the update question is queued before the click, so saving becomes an
        // update.
        db->dialogs.answer(Dialogs::AnsweredOk);
        QTest::mouseClick(WindowFind::child<QPushButton>(in.buttons(), "btn_Speichern"), Qt::LeftButton);
        QCOMPARE(in.lastResult(), FlockBook::SaveResult::Updated);

        FlockOverviewWindow w(*db->dm);
        w.show();
        QTableWidget* list = WindowFind::child<QTableWidget>(&w, "dbhorde");
        QTableWidget* grid = WindowFind::child<QTableWidget>(&w, "statistikgrid12");
        QTableWidget* days = WindowFind::child<QTableWidget>(&w, "gridDays");
        QCOMPARE(list->rowCount(), 2);
        // Each day as age/birds (a small sample marked): the ages count from the flock's own hatch.
        const auto shown = [&]() {
            QStringList l;
            for (int r = 0; r < days->rowCount(); ++r)
                l << days->item(r, 1)->text() + QLatin1Char('/') + days->item(r, 2)->text();
            return l;
        };
        list->setCurrentCell(0, 1);
        QCOMPARE(list->item(0, 1)->text(), QStringLiteral("Durchgang 12"));
        QCOMPARE(list->item(0, 7)->text(), QStringLiteral("2024-04-10"));
        // A hatched on 28 February 2024: 2 and 9 March.
        QCOMPARE(shown(), (QStringList{"3/4 *", "10/2 *"}));
        // Grid row 2 is the mean of A's newest day, (1500 + 1600) / 2 = 1550.
        QCOMPARE(grid->item(2, 1)->text(), QStringLiteral("1550.00g ø"));
        // Two points only, so B's days are not drawn on A's chart.
        QCOMPARE(w.chartView()->chart().points.size(), 2);

        list->setCurrentCell(1, 1);
        QCOMPARE(list->item(1, 1)->text(), QStringLiteral("Durchgang 13"));
        // B hatched on 11 April: 13 and 19 April.
        QCOMPARE(shown(), (QStringList{"2/2 *", "8/3 *"}));
        // B's newest day: 150, 160 and 170 g give a mean of 160 and a count of 3.
        QCOMPARE(grid->item(2, 1)->text(), QStringLiteral("160.00g ø"));
        QCOMPARE(grid->item(3, 1)->text(), QStringLiteral("3"));
        QCOMPARE(w.chartView()->chart().points.size(), 2);

        // A's check-out cannot be moved into B's stay.
        list->setCurrentCell(0, 1);
        // Earlier dialogs are cleared so messages().value(0) is the check-out message alone.
        db->dialogs.asked.clear();
        // 15 April lies after B's check-in of 12 April.
        db->dialogs.answerText(QStringLiteral("2024-04-15"));
        WindowFind::child<QAction>(&w, "Checkout")->trigger();
        QVERIFY2(db->dialogs.messages().value(0).startsWith(
                     QStringLiteral("Das Check-Out liegt nach dem Check-In der nächsten Herde (")),
                 qPrintable(db->dialogs.messages().join(QLatin1Char('\n'))));
        // The refused check-out leaves A's date at 10 April.
        QCOMPARE(book.flock(a)->checkOut, QDate(2024, 4, 10));
        // A still has its own 2 statistic rows; none of B's days moved to it.
        QCOMPARE(book.statisticRows(a).size(), 2);
    }

    void targetInTheOverview()
    {
        twoFlocks();
        rossCurve();
        FlockOverviewWindow w(*db->dm);
        w.show();
        // House 3's flock is selected when the window opens.
        QCOMPARE(w.list()->currentHouse(), 3);
        // The breed's curve is taken: the chart draws it and the days compare with it.
        QVERIFY(w.chartView()->chart().hasTarget());
        // Point 1 is the age-4 day, whose target is interpolated between days 3 and 5.
        QCOMPARE(w.chartView()->chart().points.at(1).target, std::optional<double>(1150));
        QTableWidget* days = WindowFind::child<QTableWidget>(&w, "gridDays");
        // One row per weighing day of house 3: ages 3, 4 and 5.
        QCOMPARE(days->rowCount(), 3);
        QStringList ages, targets;
        for (int r = 0; r < 3; ++r) {
            ages << days->item(r, 1)->text();
            targets << days->item(r, 5)->text();
        }
        QCOMPARE(ages, (QStringList{"3", "4", "5"}));
        QCOMPARE(targets, (QStringList{"1100", "1150", "1200"}));
        // Day 4 is more than 5 % behind, day 3 has a CV of 12.3 %, day 5 is on target; all
        // days are small samples.
        QCOMPARE(days->item(1, 6)->text(), QStringLiteral("-8.7 %"));
        // Column 9 is the CV of day 3: 900 to 1200 g have a sample standard deviation of about
        // 129.1 g, and 129.1 / 1050 ≈ 12.3 %.
        QCOMPARE(days->item(0, 9)->text(), QStringLiteral("12.3 %"));
        // Day 3 is only −4.5 % from its target of 1100 but is still flagged, for its CV; day 4 is
        // flagged for its deviation.
        QCOMPARE(days->item(0, 0)->background().color(), GrowthDaysPanel::alertColor());
        QCOMPARE(days->item(1, 0)->background().color(), GrowthDaysPanel::alertColor());
        // Day 5, with a mean of 1200 against 1200 and a CV of 8.33 %, is not flagged.
        QVERIFY(days->item(2, 0)->background().color() != GrowthDaysPanel::alertColor());
        // A count of 4 is a small sample, marked with '*' and given a tooltip.
        QCOMPARE(days->item(0, 2)->text(), QStringLiteral("4 *"));
        QCOMPARE(days->item(0, 2)->toolTip(), QStringLiteral("Kleine Stichprobe"));

        // The tooltip names the point under the mouse, and nothing between points.
        GrowthChartView* chart = w.chartView();
        // The test assumes the plot leaves 50 px at each side and spans three age steps, so 50 +
        // 2·xScale falls on the age-4 point and 1.5·xScale falls between two points.
        const double xScale = (chart->width() - 100) / 3.0;
        const QString tip = chart->tooltipAt(QPoint(50 + int(2 * xScale), 100));
        QVERIFY2(tip.contains(QStringLiteral("Alter: 4")) && tip.contains(QStringLiteral("Sollgewicht: ")),
                 qPrintable(tip));
        QVERIFY(chart->tooltipAt(QPoint(50 + int(1.5 * xScale), 100)).isEmpty());

        // "No target curve" is kept for the flock and the chart is drawn as before.
        QComboBox* cb = WindowFind::child<QComboBox>(&w, "cbTarget");
        // Index 0 is the breed's curve chosen by default; index 1 is "no target curve", and index
        // 2 brings a curve back.
        QCOMPARE(cb->currentIndex(), 0);
        cb->setCurrentIndex(1);
        // setCurrentIndex alone does not emit activated, which is the signal the window reacts to,
        // so the test emits it by hand.
        Q_EMIT cb->activated(1);
        QVERIFY(!w.chartView()->chart().hasTarget());
        // The choice of no curve is stored as a flock_targets row with a NULL curve_id for house
        // 3's flock.
        QCOMPARE(db->count(QStringLiteral(
                     "SELECT count(*) FROM flock_targets WHERE flocks_id = 1 AND curve_id IS NULL")),
                 1);
        // Without a curve, day 4 loses its target and its deviation alert, but day 3 keeps its
        // alert for the CV.
        QCOMPARE(days->item(1, 5)->text(), QString());
        QVERIFY(days->item(1, 0)->background().color() != GrowthDaysPanel::alertColor());
        QCOMPARE(days->item(0, 0)->background().color(), GrowthDaysPanel::alertColor());
        // The day of age stays without a curve.
        QCOMPARE(days->item(1, 1)->text(), QStringLiteral("4"));
        cb->setCurrentIndex(2);
        Q_EMIT cb->activated(2);
        QVERIFY(w.chartView()->chart().hasTarget());

        // The day table as a file.
        const QString out = db->dir.file(QStringLiteral("days.csv"));
        db->dialogs.answerText(out);
        WindowFind::child<QPushButton>(&w, "btnExport")->click();
        QFile f(out);
        QVERIFY(f.open(QIODevice::ReadOnly));
        // The file must match the core's CSV of flock 1's days built with the current growth
        // settings, byte for byte.
        QCOMPARE(f.readAll(),
                 GrowthCompare::csv(GrowthCompare::forFlock(*db->dm, 1, GrowthSettings::load()).days));
        QVERIFY(db->dialogs.errors().isEmpty());

        // The print preview gets the flock's page with its chart.
        PrintPreview preview(db->dialogs);
        // Page 2 holds the houses side by side.
        QCOMPARE(w.buildReport(preview), 2);
        QVERIFY(preview.store().page(1).contains(QStringLiteral("Durchgang 12")));
        QVERIFY(preview.store().page(2).contains(QStringLiteral("Ställe im Vergleich")));
        // The chart is stored as a picture under FlockReport::ChartPicture.
        QVERIFY(!preview.store().picture(FlockReport::ChartPicture).isNull());
    }

    // A day's figure it does not have reads "–" in the days table, never 0.00; a day without
    // weighings still shows the target of its age.
    void daysWithoutFiguresShowADash()
    {
        series(3, QStringLiteral("2024-03-02"), {900, 1000, 1100, 1200});
        // A second series on 3 March whose two weighings have 3 as the second field of W.
        const int group =
            db->addSeries(3, 1, QStringLiteral("2313-0001"), QStringLiteral("2024-03-03 07:00:00"));
        // The expected mean of 1550.0 equals (4500 + 4800) / 6, so each of these weighings counts
        // as three birds.
        db->addWeighings(group, {W{4500, 3, 3, QStringLiteral("2024-03-03 08:00:00")},
                                 W{4800, 3, 3, QStringLiteral("2024-03-03 08:05:00")}});
        // A series on 4 March with no weighings gives a day row with no figures.
        series(3, QStringLiteral("2024-03-04"), {});
        db->exec(QStringLiteral(
            "INSERT INTO flocks (number, description, hatchdate, origin, race, check_in) VALUES "
            "(3, 'Durchgang 12', '2024-02-28', 'Nord', 'Ross 308', '2024-03-01')"));
        FlockBook(*db->dm).InsertStats(3, QDate(2024, 3, 1));
        QString error;
        // The curve rises 146 g a day from 40 g, giving 478, 624 and 770 g at ages 3, 4 and 5, the
        // targets expected below.
        QVERIFY(
            TargetBook(*db->dm).importCsv(QStringLiteral("Ross 308"), "day,mixed\n0,40\n10,1500\n", error));
        FlockOverviewWindow w(*db->dm);
        w.show();
        QTableWidget* days = WindowFind::child<QTableWidget>(&w, "gridDays");
        QCOMPARE(days->rowCount(), 3);
        const auto row = [days](int r) {
            QStringList l;
            // Column 3 holds the mean, column 5 the target and column 9 the CV; columns 4 and 10
            // are also expected to show a dash for days without figures.
            for (int c : {3, 4, 5, 9, 10})
                l << days->item(r, c)->text();
            return l;
        };
        // The dash is the shared NotComputed text, never a number.
        const QString dash = NotComputed;
        QCOMPARE(row(0).at(3), QStringLiteral("12.3 %"));
        // Group weighings: a mean, but no spread, CI or uniformity.
        QCOMPARE(row(1), (QStringList{QStringLiteral("1550.0"), dash, QStringLiteral("624"), dash, dash}));
        // No weighing on day 5 of age: no figure, but the target.
        QCOMPARE(row(2), (QStringList{dash, dash, QStringLiteral("770"), dash, dash}));
        // A day without figures is never flagged, even with a target.
        QVERIFY(days->item(2, 0)->background().color() != GrowthDaysPanel::alertColor());
    }

    void targetCurvesWindow()
    {
        TargetCurvesWindow w(*db->dm);
        w.show();
        // The curve list starts empty in a fresh database.
        QTableWidget* grid = WindowFind::child<QTableWidget>(w.curves(), "gridCurves");
        QCOMPARE(grid->rowCount(), 0);
        // Delete stays disabled while no curve is listed.
        QVERIFY(!WindowFind::child<QPushButton>(w.curves(), "btnDelete")->isEnabled());
        // The empty list says how a curve gets in, naming the button and the columns.
        QLabel* hint = WindowFind::child<QLabel>(w.curves(), "emptyHint");
        QVERIFY(hint->isVisible());
        QVERIFY(hint->text().contains(QStringLiteral("\"Importieren...\"")));
        QVERIFY(hint->text().contains(QStringLiteral("day")) &&
                hint->text().contains(QStringLiteral("mixed")));
        // The hint covers exactly the grid's viewport, in the grid's place.
        QCOMPARE(hint->geometry(), grid->viewport()->rect());

        // A broken file: the error names the line, nothing is listed.
        db->dialogs.answerText(writeFile(QStringLiteral("bad.csv"), "day,mixed\n0,40\n0,50\n"));
        db->dialogs.answerText(QStringLiteral("Kaputt"));
        WindowFind::child<QPushButton>(w.curves(), "btnImport")->click();
        QCOMPARE(db->dialogs.errors(),
                 QStringList{QStringLiteral("Zeile 3: der Tag 0 steht schon in Zeile 2.")});
        // A failed import lists nothing.
        QCOMPARE(grid->rowCount(), 0);

        // The example curve is read from the source tree.
        db->dialogs.answerText(sourcePath(QStringLiteral("resources/targets/example-made-up.csv")));
        db->dialogs.answerText(QStringLiteral("Example (made up)"));
        WindowFind::child<QPushButton>(w.curves(), "btnImport")->click();
        QCOMPARE(grid->rowCount(), 1);
        // The hint hides as soon as a curve is listed.
        QVERIFY(hint->isHidden());
        QCOMPARE(grid->item(0, 0)->text(), QStringLiteral("Example (made up)"));
        QCOMPARE(grid->item(0, 1)->text(), QStringLiteral("9"));
        QCOMPARE(grid->item(0, 3)->text(), QStringLiteral("56"));

        db->dialogs.answerText(QStringLiteral("Beispiel"));
        WindowFind::child<QPushButton>(w.curves(), "btnRename")->click();
        QCOMPARE(grid->item(0, 0)->text(), QStringLiteral("Beispiel"));
        // The lookup in lower case still finds "Beispiel".
        QVERIFY(TargetBook(*db->dm).curveNamed(QStringLiteral("beispiel")));

        // Deleting asks first; "No" keeps the curve.
        db->dialogs.answer(Dialogs::AnsweredNo);
        WindowFind::child<QPushButton>(w.curves(), "btnDelete")->click();
        QCOMPARE(grid->rowCount(), 1);
        db->dialogs.answer(Dialogs::AnsweredYes);
        WindowFind::child<QPushButton>(w.curves(), "btnDelete")->click();
        QCOMPARE(grid->rowCount(), 0);
        QVERIFY(TargetBook(*db->dm).list().isEmpty());
        // No question was left without a queued answer.
        QVERIFY(!db->dialogs.unansweredQuestion);

        // The limits are kept in settings.ini as they change.
        QCOMPARE(WindowFind::child<QDoubleSpinBox>(w.limits(), "sbBand")->value(), 5.0);
        QCOMPARE(WindowFind::child<QSpinBox>(w.limits(), "sbSmallSample")->value(), 100);
        WindowFind::child<QDoubleSpinBox>(w.limits(), "sbBand")->setValue(7.5);
        WindowFind::child<QSpinBox>(w.limits(), "sbSmallSample")->setValue(40);
        WindowFind::child<QCheckBox>(w.limits(), "cbUniformity15")->setChecked(true);
        // Loading right after the changes shows that each change is saved at once, with no save
        // button.
        const GrowthSettings g = GrowthSettings::load();
        QCOMPARE(g.bandPct, 7.5);
        QCOMPARE(g.smallSample, 40);
        QVERIFY(g.uniformity15);
    }

    void lookInEveryLanguage_data()
    {
        QTest::addColumn<QString>("lang");
        // Each language code becomes one data row, named after the code.
        for (const char* l : {"de", "en", "zh", "ru", "es"})
            QTest::newRow(l) << QString::fromLatin1(l);
    }

    // House 3 grows exactly along its curve (40 g + 50 g a day), house 4 at 90 % of it, house 5
    // weighed once by two scales 7 % apart.
    void forecastAndHousesSideBySide()
    {
        QString error;
        // The curve rises 50 g a day from 40 g, so it reaches 2040 g at day 40.
        QVERIFY(
            TargetBook(*db->dm).importCsv(QStringLiteral("Ross 308"), "day,mixed\n0,40\n40,2040\n", error));
        const QDate hatch(2024, 3, 1);
        // Ages 10 to 16 from 1 March. House 3 sits on the curve and house 4 on 90 % of it, since
        // 36 + 45a = 0.9 · (40 + 50a); each day has three birds, 10 g apart.
        for (int age = 10; age <= 16; ++age) {
            const QString day = hatch.addDays(age).toString(Qt::ISODate);
            const int mean = 40 + 50 * age;
            series(3, day, {mean - 10, mean, mean + 10});
            const int behind = 36 + 45 * age; // 90 %
            series(4, day, {behind - 10, behind, behind + 10});
        }
        const QString last = hatch.addDays(16).toString(Qt::ISODate);
        // On the last day, 17 March, house 5's first scale has a mean of 800 and its second a mean
        // of 856; 856 / 800 is 1.07, 7 % apart.
        series(5, last, {790, 800, 810});
        const int other =
            db->addSeries(5, 1, QStringLiteral("2313-0002"), last + QStringLiteral(" 09:00:00"));
        db->addWeighings(other, {W{846, 1, 3, last + QStringLiteral(" 09:10:00")},
                                 W{856, 1, 3, last + QStringLiteral(" 09:10:00")},
                                 W{866, 1, 3, last + QStringLiteral(" 09:10:00")}});
        db->exec(QStringLiteral(
            "INSERT INTO flocks (number, description, hatchdate, origin, race, check_in) VALUES "
            "(3, 'Durchgang 12', '2024-03-01', 'Nord', 'Ross 308', '2024-03-01'),"
            "(4, 'Durchgang 13', '2024-03-01', 'Nord', 'Ross 308', '2024-03-01'),"
            "(5, 'Durchgang 14', '2024-03-01', 'Nord', 'Ross 308', '2024-03-01')"));
        FlockBook book(*db->dm);
        // All three flocks are checked in on 1 March, the hatch date, so every series above
        // belongs to one of them.
        for (int h = 3; h <= 5; ++h)
            book.InsertStats(h, hatch);

        FlockOverviewWindow w(*db->dm);
        w.show();
        // Dates and numbers as the window writes them in the UI language.
        const QLocale l = UiLanguage::locale(UiLanguage::positionOfCode(Settings().value(Keys::Lang)));
        QCOMPARE(w.list()->currentHouse(), 3);
        // 2040 g on day 40 of the curve: 10 April. Three birds a day, 24 days ahead: a real range,
        // whose later end lies beyond the curve's last day.
        QSpinBox* weight = child<QSpinBox>(w, "sbForecastWeight");
        // The spin box starts at 2500.
        QCOMPARE(weight->value(), 2500);
        weight->setValue(2040);
        // The weight is stored in the settings as text as soon as it changes.
        QCOMPARE(Settings().value(Keys::GrowthForecastWeight), QStringLiteral("2040"));
        const QString line = child<QLabel>(w, "lblForecast")->text();
        // Day 40 from 1 March is 10 April.
        const QString date = FlockOverview::shortDate(QDate(2024, 4, 10), l);
        QVERIFY2(
            line.startsWith(QStringLiteral("2040 g voraussichtlich am %1, Alter 40 (Bereich ").arg(date)),
            qPrintable(line));
        // The upper end of the range is '–', since it lies beyond the curve's last day.
        QVERIFY2(line.endsWith(QStringLiteral(" bis –; entlang der Sollkurve)")), qPrintable(line));
        // The projection runs dashed from day 16 to day 40 and is drawn.
        const GrowthChart& c = w.chartView()->chart();
        // The projection starts at day 16, the newest weighing, and ends at the curve point (40,
        // 2040).
        QCOMPARE(c.projection.first().first, 16.0);
        QCOMPARE(c.projection.last(), (std::pair<double, double>(40.0, 2040.0)));
        QVERIFY(c.xmax >= 40);
        const QImage img = w.chartView()->image();
        int orange = 0;
        // Only the right half of the image is searched, where the projection lies; more than 20
        // pixels of its colour count as drawn.
        for (int y = 0; y < img.height(); ++y)
            for (int x = img.width() / 2; x < img.width(); ++x)
                orange += QColor(img.pixel(x, y)) == GrowthChart::projectionColor();
        QVERIFY(orange > 20);
        // A weight already passed, and the window remembers the weight asked for.
        weight->setValue(500);
        QCOMPARE(child<QLabel>(w, "lblForecast")->text(),
                 QStringLiteral("500 g ist schon erreicht: 840 g am %1.")
                     .arg(FlockOverview::shortDate(QDate(2024, 3, 17), l)));
        QVERIFY(w.chartView()->chart().projection.isEmpty());
        // A new window reads the remembered 500 back from the settings.
        FlockOverviewWindow again(*db->dm);
        again.show();
        QCOMPARE(child<QSpinBox>(again, "sbForecastWeight")->value(), 500);

        // Houses side by side on the newest weighing day: house 4 is 10 points behind the others.
        w.tabs()->setCurrentIndex(2);
        QTableWidget* houses = child<QTableWidget>(w, "gridHouses");
        // The comparison defaults to the newest weighing day, 17 March.
        QCOMPARE(w.comparison()->date(), QDate(2024, 3, 17));
        QCOMPARE(houses->rowCount(), 3);
        QStringList order, deviations;
        for (int r = 0; r < 3; ++r) {
            order << houses->item(r, 0)->text();
            deviations << houses->item(r, 4)->text();
        }
        // The expected deviations of −10, −1.4 and 0 % show that rows are listed most behind
        // first.
        QCOMPARE(order, (QStringList{"4", "5", "3"}));
        // House 5's day mean is (800 + 856) / 2 = 828 g against 840 g.
        QCOMPARE(deviations,
                 (QStringList{l.toString(-10.0, 'f', 1) + QStringLiteral(" %"),
                              l.toString((828 - 840) * 100.0 / 840, 'f', 1) + QStringLiteral(" %"),
                              l.toString(0.0, 'f', 1) + QStringLiteral(" %")}));
        // Only house 4's lag of 10 points is flagged, both by text and by colour.
        QCOMPARE(houses->item(0, 11)->text(), QStringLiteral("liegt zurück"));
        QCOMPARE(houses->item(0, 0)->background().color(), HouseComparePanel::laggingColor());
        QCOMPARE(houses->item(1, 11)->text(), QString());
        // Column 2 is the age on the compared day, 16.
        QCOMPARE(houses->item(0, 2)->text(), QStringLiteral("16"));
        // House 3's column 6 shows 50.0, matching its 50 g a day.
        QCOMPARE(houses->item(2, 6)->text(), l.toString(50.0, 'f', 1));
        // The two scales of house 5, 7 % apart, beyond the 5 % shown.
        QTableWidget* scales = child<QTableWidget>(w, "gridScales");
        QCOMPARE(child<QDoubleSpinBox>(w, "sbScaleDiff")->value(), 5.0);
        QCOMPARE(scales->rowCount(), 1);
        QCOMPARE(scales->item(0, 2)->text(), QStringLiteral("2313-0001"));
        QCOMPARE(scales->item(0, 4)->text(), QStringLiteral("2313-0002"));
        // (856 − 800) / 800 gives 7.0 %, above the default 5 % limit, so the pair raises an alarm.
        QCOMPARE(scales->item(0, 6)->text(), l.toString(7.0, 'f', 1) + QStringLiteral(" %"));
        QCOMPARE(scales->item(0, 7)->text(), QStringLiteral("Alarm"));
        // A wider limit is kept and lifts the alert.
        child<QDoubleSpinBox>(w, "sbScaleDiff")->setValue(8);
        QCOMPARE(Settings().value(Keys::GrowthScaleDiff), QStringLiteral("8"));
        QCOMPARE(scales->item(0, 7)->text(), QString());
        // A lag limit of 12 points clears house 4's flag for its 10 point lag.
        child<QDoubleSpinBox>(w, "sbLagPoints")->setValue(12);
        QCOMPARE(houses->item(0, 11)->text(), QString());
        // A day before any weighing: the houses are listed, their figures "–".
        WindowFind::child<QDateEdit>(&w, "dtCompare")->setDate(QDate(2024, 3, 5));
        QCOMPARE(houses->rowCount(), 3);
        QCOMPARE(houses->item(0, 3)->text(), NotComputed);
        QCOMPARE(houses->item(0, 4)->text(), NotComputed);
        QCOMPARE(scales->rowCount(), 0);

        // The report carries the forecast line and the comparison page.
        weight->setValue(2040);
        PrintPreview preview(db->dialogs);
        QCOMPARE(w.buildReport(preview), 2);
        QVERIFY(preview.store().page(1).contains(line));
        const QString page2 = preview.store().page(2);
        QVERIFY(page2.contains(QStringLiteral("Ställe im Vergleich")));
        QVERIFY(page2.contains(QStringLiteral("Durchgang 13")));
        QVERIFY(page2.contains(QStringLiteral("2313-0002")));
    }

    void lookInEveryLanguage()
    {
        // Both windows as the farmer sees them, kept as pictures in the build folder; no text is
        // cut off, and they fit a 1280x800 screen.
        QFETCH(QString, lang);
        // Shipped translations are installed into the test directory from the build directory
        // named by the environment.
        QVERIFY(TranslatorFile::installShipped(db->dir.path(), qEnvironmentVariable("FLOKA_BINARY_DIR")));
        // The language is stored in the settings and started on the translator before any window
        // is built.
        Settings().setValue(Keys::Lang, lang);
        db->dm->translator().startLanguage(lang);
        twoFlocks();
        // Pictures are saved with this prefix, in the current directory when the variable is
        // unset.
        const QString out =
            qEnvironmentVariable("FLOKA_BINARY_DIR", QStringLiteral(".")) + QStringLiteral("/flocks-");
        QStringList problems;

        SelectionIdentity sel;
        sel.house = 3;
        CheckInWindow in(*db->dm, sel);
        in.show();
        // The check-out field and the no-house label are forced visible so their texts are
        // measured and pictured too.
        WindowFind::child<QCheckBox>(in.fields(), "checkoutaktiv")->click();
        WindowFind::child<QLabel>(in.fields(), "lbl_nohouse")->show();
        // Waiting zero milliseconds processes pending events so the layout settles before the
        // grab.
        QTest::qWait(0);
        QVERIFY(in.grab().save(out + QStringLiteral("checkin-") + lang + QStringLiteral(".png")));
        problems << cutTexts(in);
        if (in.width() > 1280 || in.height() > 800)
            problems << QStringLiteral("check-in window %1x%2").arg(in.width()).arg(in.height());
        // Outside German, the hatch label must differ from the German text, which shows that
        // translations are applied.
        if (lang != QLatin1String("de"))
            QVERIFY(in.fields()->findChild<QLabel*>(QStringLiteral("lblSchlupf"))->text() !=
                    QStringLiteral("Schlupfdatum"));

        // The curve fills the target columns, so the widest texts of the days table are measured.
        rossCurve();
        FlockOverviewWindow ov(*db->dm);
        ov.show();
        QTest::qWait(0);
        QVERIFY(ov.grab().save(out + QStringLiteral("overview-") + lang + QStringLiteral(".png")));
        problems << cutTexts(ov);
        // The days against the target, and the curves window.
        ov.tabs()->setCurrentIndex(1);
        QTest::qWait(0);
        QVERIFY(WindowFind::child<QTableWidget>(&ov, "gridDays")->isVisible());
        QVERIFY(ov.grab().save(out + QStringLiteral("days-") + lang + QStringLiteral(".png")));
        problems << cutTexts(ov);
        // The houses side by side.
        ov.tabs()->setCurrentIndex(2);
        QTest::qWait(0);
        QVERIFY(WindowFind::child<QTableWidget>(&ov, "gridHouses")->isVisible());
        // Two houses appear in the comparison, one for each flock of twoFlocks.
        QCOMPARE(WindowFind::child<QTableWidget>(&ov, "gridHouses")->rowCount(), 2);
        QVERIFY(ov.grab().save(out + QStringLiteral("compare-") + lang + QStringLiteral(".png")));
        problems << cutTexts(ov);
        // The overview goes back to its first tab before its size is checked.
        ov.tabs()->setCurrentIndex(0);
        TargetCurvesWindow curves(*db->dm);
        curves.show();
        QTest::qWait(0);
        QVERIFY(curves.grab().save(out + QStringLiteral("curves-") + lang + QStringLiteral(".png")));
        problems << cutTexts(curves);
        if (lang != QLatin1String("de")) QVERIFY(curves.limits()->title() != QStringLiteral("Grenzen"));
        if (ov.width() > 1280 || ov.height() > 800)
            problems << QStringLiteral("overview %1x%2").arg(ov.width()).arg(ov.height());
        // The chart's heading ends before the uniformity title begins.
        const GrowthChartView* chart = ov.chartView();
        // The heading is measured in a 12 px font.
        QFont font;
        font.setPixelSize(12);
        const QFontMetrics fm(font);
        const QString heading =
            db->dm->tr(QStringLiteral("Gewichtsanalyse")) + QStringLiteral(" 3 2024-03-02 - 2024-03-04");
        // The uniformity title is taken to start 85 px from the right edge, or 122 px in Russian;
        // the heading starts a third of the width plus 20 px in.
        const int uniLeft = chart->width() - (lang == QLatin1String("ru") ? 122 : 85);
        if (chart->width() / 3 + 20 + fm.horizontalAdvance(heading) >= uniLeft)
            problems << QStringLiteral("chart heading runs into the uniformity title");
        // A second check uses the measured width of the translated title, 2 px from the right
        // edge.
        const int uniWidth =
            fm.horizontalAdvance(db->dm->tr(QStringLiteral("Uniformität")) + QStringLiteral("[%]"));
        if (chart->width() / 3 + 20 + fm.horizontalAdvance(heading) >= chart->width() - 2 - uniWidth)
            problems << QStringLiteral("chart heading runs into the uniformity title");
        // All collected problems fail the row together, one per line.
        QVERIFY2(problems.isEmpty(), qPrintable(problems.join(QLatin1Char('\n'))));
    }
};

// QTEST_MAIN supplies main and the application object; the moc include is needed because the
// Q_OBJECT class is defined in this file.
QTEST_MAIN(TestFlockWindows)
#include "tst_windows.moc"
