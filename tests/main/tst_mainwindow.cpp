// The main window on a real database file, offscreen: clicks on the series list, the gender and
// unit choices, the filter boxes, the pop-up menus and activation.
#include "analysis/analysisdb.h"
#include "core/analysis/histogram.h"
#include "core/app/appinfo.h"
#include "core/app/settings.h"
#include "core/db/appcontext.h"
#include "core/i18n/translator.h"
#include "core/i18n/uilocale.h"
#include "core/report/reportcodec.h"
#include "support/fakedialogs.h"
#include "support/testenv.h"
#include "ui/main/mainwindow.h"
#include "ui/main/weighinglist.h"
#include "ui/report/printpreview.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QFile>
#include <QFrame>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QRadioButton>
#include <QScrollBar>
#include <QSqlError>
#include <QSqlQuery>
#include <QTableView>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <memory>

class TstMainWindow : public QObject
{
    Q_OBJECT

    std::unique_ptr<FakeClock> m_clock;
    std::unique_ptr<AnalysisDb> m_db;
    std::unique_ptr<MainWindow> m_w;

    qint64 count(const QString& sql) { return m_db->count(sql); }

    void openWindow()
    {
        m_w = std::make_unique<MainWindow>(*m_db->dm);
        m_w->resize(1400, 860);
        m_w->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_w.get()));
        // The first activation is queued behind the first showing.
        QTRY_VERIFY(log().contains(QStringLiteral("Start des Programms")));
    }

    template <typename T>
    T* child(const char* name)
    {
        T* c = m_w->findChild<T*>(QLatin1String(name));
        if (!c)
            qFatal("no child %s", name);
        return c;
    }

    QTableView* seriesList() { return child<QTableView>("dbtestseries"); }

    int rowOf(int id)
    {
        QAbstractItemModel* m = seriesList()->model();
        for (int r = 0; r < m->rowCount(); ++r)
            if (m->index(r, 6).data().toInt() == id)
                return r;
        return -1;
    }

    void clickSeries(int id, Qt::KeyboardModifiers mods = Qt::NoModifier)
    {
        const int row = rowOf(id);
        QVERIFY2(row >= 0, "series not listed");
        QTableView* v = seriesList();
        const QRect r = v->visualRect(v->model()->index(row, 2));
        QTest::mouseClick(v->viewport(), Qt::LeftButton, mods, r.center());
    }

    // A right-click as the mouse gives it: press and release on the row, then the menu request.
    void rightClickSeries(int id)
    {
        const int row = rowOf(id);
        QVERIFY2(row >= 0, "series not listed");
        QTableView* v = seriesList();
        const QPoint p = v->visualRect(v->model()->index(row, 2)).center();
        QTest::mousePress(v->viewport(), Qt::RightButton, Qt::NoModifier, p);
        QTest::mouseRelease(v->viewport(), Qt::RightButton, Qt::NoModifier, p);
        QContextMenuEvent menu(QContextMenuEvent::Mouse, p, v->viewport()->mapToGlobal(p));
        QApplication::sendEvent(v->viewport(), &menu);
        QVERIFY(child<QMenu>("PopupMenu1")->isVisible());
        child<QMenu>("PopupMenu1")->hide();
    }

    // The series the fixture's ids stand for, by a name the tables use.
    int idOf(const QString& name)
    {
        return name == QLatin1String("four") ? m_four : name == QLatin1String("multi") ? m_multi : m_noHouse;
    }

    // Plays a gesture on the list: "click X", "ctrl X", "down", "up", "shift-down", "right X".
    void play(const QStringList& gestures)
    {
        QTableView* list = seriesList();
        for (const QString& g : gestures) {
            const QStringList parts = g.split(QLatin1Char(' '));
            if (parts.at(0) == QLatin1String("click"))
                clickSeries(idOf(parts.at(1)));
            else if (parts.at(0) == QLatin1String("ctrl"))
                clickSeries(idOf(parts.at(1)), Qt::ControlModifier);
            else if (parts.at(0) == QLatin1String("right"))
                rightClickSeries(idOf(parts.at(1)));
            else if (parts.at(0) == QLatin1String("down"))
                QTest::keyClick(list, Qt::Key_Down);
            else if (parts.at(0) == QLatin1String("up"))
                QTest::keyClick(list, Qt::Key_Up);
            else if (parts.at(0) == QLatin1String("shift-down"))
                QTest::keyClick(list, Qt::Key_Down, Qt::ShiftModifier);
            else
                QFAIL(qPrintable(QStringLiteral("unknown gesture ") + g));
        }
    }

    // The weighings of an exported file (its weight column), decoded from UTF-16.
    QStringList exportedWeights(const QString& path)
    {
        QFile f(path);
        if (!f.open(QIODevice::ReadOnly)) return {QStringLiteral("<no file>")};
        const QByteArray bytes = f.readAll().mid(2);
        const QString text =
            QString::fromUtf16(reinterpret_cast<const char16_t*>(bytes.constData()), bytes.size() / 2);
        QStringList weights;
        const QStringList lines = text.split(QStringLiteral("\r\n"));
        for (int i = 5; i < lines.size(); ++i) {
            const QStringList fields = lines.at(i).split(QLatin1Char('\t'));
            if (fields.size() == 7 && !fields.at(3).isEmpty()) weights << fields.at(3);
        }
        return weights;
    }

    // The print button's report, page 1's texts; the preview is closed again.
    QStringList printedTexts()
    {
        QStringList texts;
        QTimer::singleShot(0, this, [&] {
            for (QWidget* t : QApplication::topLevelWidgets())
                if (auto* preview = qobject_cast<PrintPreview*>(t); preview && preview->isVisible()) {
                    for (const auto& rec : ReportCodec::parse(preview->store().page(1)))
                        texts << rec.text;
                    preview->setMussAusgedrucktWerden(false);
                    preview->done(QDialog::Rejected);
                }
        });
        child<QAction>("btnprint")->trigger();
        return texts;
    }

    QString cell(int row, int col)
    {
        QTableWidgetItem* it = child<QTableWidget>("statistikgrid1")->item(row, col);
        return it ? it->text() : QString();
    }

    QStringList boxItems(const char* name)
    {
        QComboBox* b = child<QComboBox>(name);
        QStringList r;
        for (int i = 0; i < b->count(); ++i)
            r << b->itemText(i);
        return r;
    }

    QString log()
    {
        QFile f(m_db->dir.file(QStringLiteral("Protokoll/P20240305.txt")));
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }

    int selectedRows() { return int(seriesList()->selectionModel()->selectedRows().size()); }

    // The ids of the fixture's series.
    int m_four = 0, m_multi = 0, m_noHouse = 0;

private Q_SLOTS:
    void init()
    {
        m_clock = std::make_unique<FakeClock>();
        m_db = std::make_unique<AnalysisDb>();
        // Four birds of the statistics example, a group weighing, a series without a house.
        m_four = m_db->addSeries(7, 1, QStringLiteral("2313-0001"), QStringLiteral("2024-03-01 08:00:00"));
        m_db->addWeighings(m_four, {{900, 1, 1}, {1000, 1, 2}, {1100, 1, 1}, {1200, 1, 2}});
        m_multi = m_db->addSeries(8, 1, QStringLiteral("2313-0002"), QStringLiteral("2024-03-02 08:00:00"));
        m_db->addWeighings(m_multi, {{4200, 3, 3}, {1500, 1, 1}});
        m_noHouse = m_db->addSeries(QVariant(), 2, QStringLiteral("2313-0002"), QStringLiteral("2024-03-03 08:00:00"));
        m_db->addWeighings(m_noHouse, {{1300, 1, 1}, {1700, 1, 2}, {1900, 1, 1}});
    }

    void cleanup()
    {
        m_w.reset();
        m_db.reset();
        m_clock.reset();
    }

    void rowClickFillsTheStatistics()
    {
        openWindow();
        // The saved gender "3" (the default) is applied at the first activation.
        QVERIFY(child<QRadioButton>("rb_alle")->isChecked());
        clickSeries(m_four);
        QCOMPARE(selectedRows(), 1);
        const QStringList expected = {QStringLiteral("Min"), QStringLiteral("900g"), QString(), QStringLiteral("Max"),
                                      QStringLiteral("1200g"), QStringLiteral("Durchschnitt"),
                                      QStringLiteral("1050.00g \u00f8"), QString(), QStringLiteral("Anzahl"),
                                      QStringLiteral("4"), QStringLiteral("Standardabweichung"),
                                      QStringLiteral("129.10g"), QString(), QStringLiteral("Variationskoeffizient"),
                                      QStringLiteral("12.30%"), QStringLiteral("Uniformit\u00e4t"),
                                      QStringLiteral("50.00%")};
        QStringList got;
        for (int r = 0; r < 4; ++r)
            for (int c = 0; c < 5; ++c)
                if (r < 3 || c < 2)
                    got << cell(r, c);
        QCOMPARE(got, expected);
        QVERIFY(child<QFrame>("Pnlstat")->isVisible());
        QCOMPARE(child<QTableView>("dbmeasurements")->model()->rowCount(), 4);
        QCOMPARE(m_w->evaluation().histo.birds(), 4);
    }

    void ctrlClickSelectsExactlyThoseSeries()
    {
        openWindow();
        clickSeries(m_four);
        clickSeries(m_multi, Qt::ControlModifier);
        clickSeries(m_noHouse, Qt::ControlModifier);
        QCOMPARE(selectedRows(), 3);
        QCOMPARE(m_w->get_testseriesIDs(), (QList<int>{m_four, m_multi, m_noHouse}));
        // 4 + (3 + 1) + 3 birds in 4 + 2 + 3 weighings.
        QCOMPARE(cell(1, 4), QStringLiteral("11"));
        QCOMPARE(child<QTableView>("dbmeasurements")->model()->rowCount(), 9);
        QCOMPARE(m_w->evaluation().histo.birds(), 11);

        // Ctrl+click on a selected row takes it out again.
        clickSeries(m_multi, Qt::ControlModifier);
        QCOMPARE(m_w->get_testseriesIDs(), (QList<int>{m_four, m_noHouse}));
        QCOMPARE(cell(1, 4), QStringLiteral("7"));
        QCOMPARE(child<QTableView>("dbmeasurements")->model()->rowCount(), 7);
    }

    // Whatever moved the highlight (click, arrow key, Shift+arrow, right-click), every action acts
    // on the series highlighted when it runs: the list lists newest first, noHouse, multi, four.
    void actionsFollowTheHighlightedSeries_data()
    {
        QTest::addColumn<QStringList>("gestures");
        QTest::addColumn<QStringList>("expected"); // the series the actions must touch
        QTest::addColumn<QString>("action");
        const QStringList actions{QStringLiteral("statistics"), QStringLiteral("delete"),
                                  QStringLiteral("export"), QStringLiteral("print")};
        const QList<std::pair<const char*, std::pair<QStringList, QStringList>>> cases{
            {"click", {{"click noHouse"}, {"noHouse"}}},
            {"arrow key", {{"click noHouse", "down"}, {"multi"}}},
            {"Shift+Down", {{"click noHouse", "shift-down"}, {"noHouse", "multi"}}},
            {"right-click outside the selection", {{"click noHouse", "right four"}, {"four"}}},
            {"right-click inside the selection",
             {{"click noHouse", "ctrl four", "right noHouse"}, {"noHouse", "four"}}},
            {"arrow key after Ctrl+clicks", {{"click four", "ctrl noHouse", "down"}, {"multi"}}},
        };
        // The report reads the same evaluation as the export: printed after the keyboard gestures.
        for (const auto& [name, c] : cases)
            for (const QString& a : actions)
                if (a != QLatin1String("print") || c.first.contains(QLatin1String("down"))
                    || c.first.contains(QLatin1String("shift-down")))
                    QTest::newRow(qPrintable(QStringLiteral("%1, %2").arg(QLatin1String(name), a)))
                    << c.first << c.second << a;
    }
    void actionsFollowTheHighlightedSeries()
    {
        QFETCH(QStringList, gestures);
        QFETCH(QStringList, expected);
        QFETCH(QString, action);
        openWindow();
        play(gestures);
        QList<int> ids;
        for (const QString& n : expected)
            ids << idOf(n);
        const QStringList all{QStringLiteral("four"), QStringLiteral("multi"), QStringLiteral("noHouse")};
        const QHash<QString, int> birds{
            {QStringLiteral("four"), 4}, {QStringLiteral("multi"), 4}, {QStringLiteral("noHouse"), 3}};
        // A weighing of each series that no other series has: in files (group weight) and in
        // the report (bird weight with the gender sign).
        const QHash<QString, QString> inFile{{QStringLiteral("four"), QStringLiteral("1100")},
                                             {QStringLiteral("multi"), QStringLiteral("4200")},
                                             {QStringLiteral("noHouse"), QStringLiteral("1700")}};
        const QHash<QString, QString> inReport{{QStringLiteral("four"), QStringLiteral("1100\u2640")},
                                               {QStringLiteral("multi"), QStringLiteral("1400 x3")},
                                               {QStringLiteral("noHouse"), QStringLiteral("1700\u2642")}};

        if (action == QLatin1String("statistics")) {
            int n = 0;
            for (const QString& e : expected)
                n += birds.value(e);
            // The evaluation follows by itself, shortly after the last key press.
            QTRY_COMPARE(cell(1, 4), QString::number(n));
            QCOMPARE(m_w->evaluation().sel.effectiveIds(), ids);
            QCOMPARE(child<QTableView>("dbmeasurements")->model()->rowCount(),
                     int(count(QStringLiteral("SELECT count(*) FROM measurements WHERE testseries_id IN %1")
                                   .arg(Selection::idList(ids)))));
        } else if (action == QLatin1String("delete")) {
            m_db->dialogs.answer(Dialogs::AnsweredYes);
            child<QAction>("loeschen1")->trigger();
            for (const QString& s : all)
                QCOMPARE(count(QStringLiteral("SELECT count(*) FROM testseries WHERE _id = %1").arg(idOf(s))),
                         qint64(expected.contains(s) ? 0 : 1));
            // The question named every series it deleted, each on its own line.
            const QStringList lines = m_db->dialogs.asked.last().text.split(QLatin1Char('\n'));
            QCOMPARE(lines.size(), 1 + expected.size());
        } else if (action == QLatin1String("export")) {
            const QString path = m_db->dir.file(QStringLiteral("selection.csv"));
            if (expected.size() > 1) m_db->dialogs.answer(Dialogs::AnsweredYes); // together
            m_db->dialogs.answerText(path);
            child<QAction>("MTool")->trigger();
            QVERIFY(!m_db->dialogs.unansweredQuestion);
            const QStringList weights = exportedWeights(path);
            for (const QString& s : all)
                QCOMPARE(weights.contains(inFile.value(s)), expected.contains(s));
        } else {
            const QStringList texts = printedTexts();
            for (const QString& s : all)
                QCOMPARE(texts.contains(inReport.value(s)), expected.contains(s));
        }
    }

    // After a keyboard move the list comes back to its first column, as after a click.
    void keyboardMoveScrollsBackToTheFirstColumn()
    {
        openWindow();
        m_w->resize(640, 700);
        QTableView* list = seriesList();
        QTRY_VERIFY(list->horizontalScrollBar()->maximum() > 0);
        clickSeries(m_noHouse);
        list->horizontalScrollBar()->setValue(list->horizontalScrollBar()->maximum());
        QTest::keyClick(list, Qt::Key_Down);
        // The evaluation follows by itself (multi: 4 birds, noHouse 3), then the list is scrolled.
        QTRY_COMPARE(cell(1, 4), QStringLiteral("4"));
        QCOMPARE(m_w->currentSeriesId(), m_multi);
        QCOMPARE(list->horizontalScrollBar()->value(), 0);
    }

    // Exporting one file per series leaves the window's figures those of the whole selection,
    // and a print straight afterwards reports the whole selection.
    void exportingSeparatelyKeepsTheWindowsFigures()
    {
        openWindow();
        clickSeries(m_four);
        clickSeries(m_noHouse, Qt::ControlModifier);
        // (4200 + 4900) g in 7 birds.
        QCOMPARE(cell(1, 4), QStringLiteral("7"));
        QCOMPARE(cell(1, 1), QStringLiteral("1300.00g \u00f8"));
        m_db->dialogs.answer(Dialogs::AnsweredNo); // one file per series
        m_db->dialogs.answerText(m_db->dir.file(QStringLiteral("a.csv")));
        m_db->dialogs.answerText(m_db->dir.file(QStringLiteral("b.csv")));
        child<QAction>("MTool")->trigger();
        QVERIFY(QFile::exists(m_db->dir.file(QStringLiteral("a.csv"))));
        QVERIFY(QFile::exists(m_db->dir.file(QStringLiteral("b.csv"))));
        QCOMPARE(cell(1, 4), QStringLiteral("7"));
        QCOMPARE(cell(1, 1), QStringLiteral("1300.00g \u00f8"));
        QCOMPARE(m_w->evaluation().DatenbankData.Anzahl, 7);
        QCOMPARE(m_w->evaluation().Auswertung.avg, 1300.0);
        const QStringList texts = printedTexts();
        QVERIFY(texts.contains(QStringLiteral("1300.00")));
        QVERIFY(texts.contains(QStringLiteral("1100\u2640")));
        QVERIFY(texts.contains(QStringLiteral("1700\u2642")));
    }

    // A group weighing anywhere in the selection: no spread, whichever row was clicked last.
    void mixedSelectionShowsNoSpread_data()
    {
        QTest::addColumn<QStringList>("gestures");
        QTest::newRow("group weighing clicked first") << QStringList{"click multi", "ctrl four"};
        QTest::newRow("group weighing clicked last") << QStringList{"click four", "ctrl multi"};
        QTest::newRow("Shift+Down onto the group weighing") << QStringList{"click noHouse", "shift-down"};
    }
    void mixedSelectionShowsNoSpread()
    {
        QFETCH(QStringList, gestures);
        openWindow();
        play(gestures);
        QTRY_COMPARE(m_w->evaluation().sel.effectiveIds().size(), 2);
        const QString dash = QStringLiteral("\u2013");
        QCOMPARE(cell(2, 1), dash);
        QCOMPARE(cell(2, 4), dash);
        QCOMPARE(cell(3, 1), dash);
    }

    // A right-click on the weighing list acts on the weighing under the mouse.
    void weighingPopupActsOnTheRowUnderTheMouse()
    {
        openWindow();
        clickSeries(m_four);
        QTableView* weighings = child<QTableView>("dbmeasurements");
        weighings->setCurrentIndex(weighings->model()->index(0, 0));
        const int target = weighings->model()->index(2, 7).data().toInt();
        const QPoint p = weighings->visualRect(weighings->model()->index(2, 1)).center();
        QTest::mousePress(weighings->viewport(), Qt::RightButton, Qt::NoModifier, p);
        QTest::mouseRelease(weighings->viewport(), Qt::RightButton, Qt::NoModifier, p);
        QContextMenuEvent menu(QContextMenuEvent::Mouse, p, weighings->viewport()->mapToGlobal(p));
        QApplication::sendEvent(weighings->viewport(), &menu);
        child<QMenu>("PopupMenu2")->hide();
        m_db->dialogs.answer(Dialogs::AnsweredYes);
        m_db->dialogs.answer(Dialogs::AnsweredYes);
        child<QAction>("loeschen")->trigger();
        QCOMPARE(count(QStringLiteral("SELECT count(*) FROM measurements WHERE _id = %1").arg(target)), 0);
        QCOMPARE(
            count(QStringLiteral("SELECT count(*) FROM measurements WHERE testseries_id = %1").arg(m_four)),
            3);
    }

    // A weighing changed or deleted through the list's menu shows as it now is, in its row.
    void weighingListShowsEditsAndDeletions()
    {
        openWindow();
        // The newest series: the list makes it current again after every change.
        clickSeries(m_noHouse);
        QTableView* weighings = child<QTableView>("dbmeasurements");
        QAbstractItemModel* m = weighings->model();
        QCOMPARE(m->rowCount(), 3);
        QCOMPARE(m->index(1, 4).data().toString(), QStringLiteral("m"));
        const int second = m->index(1, 7).data().toInt();
        const int third = m->index(2, 7).data().toInt();

        weighings->setCurrentIndex(m->index(1, 0));
        m_db->dialogs.answer(Dialogs::AnsweredYes); // edit it
        m_db->dialogs.answer(Dialogs::AnsweredNo);  // "Weiblich"
        child<QAction>("Gender1")->trigger();
        QCOMPARE(count(QStringLiteral("SELECT gender1 FROM measurements WHERE _id = %1").arg(second)), 1);
        QCOMPARE(m_w->currentSeriesId(), m_noHouse);
        m = weighings->model();
        QCOMPARE(m->index(1, 7).data().toInt(), second);
        QCOMPARE(m->index(1, 4).data().toString(), QStringLiteral("f"));

        weighings->setCurrentIndex(m->index(1, 0));
        m_db->dialogs.answer(Dialogs::AnsweredYes);
        m_db->dialogs.answer(Dialogs::AnsweredYes);
        child<QAction>("loeschen")->trigger();
        QCOMPARE(count(QStringLiteral("SELECT count(*) FROM measurements WHERE _id = %1").arg(second)), 0);
        m = weighings->model();
        QCOMPARE(m->rowCount(), 2);
        QCOMPARE(m->index(1, 7).data().toInt(), third);
        QCOMPARE(m->index(1, 2).data().toString(), QStringLiteral("1900"));
        QVERIFY(!m_db->dialogs.unansweredQuestion);
    }

    // An unknown gender setting means all weighings, and the buttons say so.
    void badGenderSettingMeansAll_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("checked");
        QTest::newRow("text") << "abc"
                              << "rb_alle";
        QTest::newRow("zero") << "0"
                              << "rb_alle";
        QTest::newRow("five") << "5"
                              << "rb_alle";
        QTest::newRow("empty") << ""
                               << "rb_alle";
        QTest::newRow("female") << "1"
                                << "rb_weiblich";
        QTest::newRow("male") << " 2 "
                              << "rb_mannlich";
    }
    void badGenderSettingMeansAll()
    {
        QFETCH(QString, value);
        QFETCH(QString, checked);
        m_db->dir.writeSettings(QStringLiteral("[General]\r\ngeschlecht=") + value + QStringLiteral("\r\n"));
        openWindow();
        QVERIFY(child<QRadioButton>(qPrintable(checked))->isChecked());
        clickSeries(m_four);
        // The figures agree with the button: all four birds, or the two of one gender.
        QCOMPARE(cell(1, 4), checked == QLatin1String("rb_alle") ? QStringLiteral("4") : QStringLiteral("2"));
    }

    // Dates and numbers follow the UI language, whatever the system's locale.
    void datesAndNumbersInTheUiLanguage_data()
    {
        QTest::addColumn<QString>("lang");
        QTest::addColumn<QString>("date");
        QTest::addColumn<QString>("mean");
        QTest::addColumn<QString>("weighed"); // the date of the weighings, under the statistics
        QTest::newRow("German") << "de"
                                << "01.03.2024"
                                << "1050,00g \u00f8"
                                << "05.03.2024";
        QTest::newRow("English") << "en"
                                 << "3/1/2024"
                                 << "1050.00g \u00f8"
                                 << "3/5/2024";
        QTest::newRow("Russian") << "ru"
                                 << "01.03.2024"
                                 << "1050,00"
                                 << "05.03.2024";
        QTest::newRow("Spanish") << "es"
                                 << "1/3/2024"
                                 << "1050,00g \u00f8"
                                 << "5/3/2024";
        QTest::newRow("Chinese") << "cn"
                                 << "2024/3/1"
                                 << "1050.00"
                                 << "2024/3/5";
    }
    void datesAndNumbersInTheUiLanguage()
    {
        QFETCH(QString, lang);
        QFETCH(QString, date);
        QFETCH(QString, mean);
        QFETCH(QString, weighed);
        m_db->dir.writeSettings(QStringLiteral("[General]\r\nlang=") + lang + QStringLiteral("\r\n"));
        openWindow();
        clickSeries(m_four);
        QCOMPARE(seriesList()->model()->index(rowOf(m_four), 0).data().toString(), date);
        QVERIFY2(child<QLabel>("lbldate")->text().endsWith(QLatin1Char(' ') + weighed),
                 qPrintable(child<QLabel>("lbldate")->text()));
        QVERIFY2(cell(1, 1).startsWith(mean), qPrintable(cell(1, 1)));
        // The status bar dates the program as the lists date the series.
        const QString fileDate = UiLanguage::shortDate(AppInfo::fileDate(), UiLanguage::locale(UiLanguage::positionOfCode(lang)));
        QVERIFY2(child<QLabel>("statusVersion")->text().endsWith(QLatin1Char(' ') + fileDate),
                 qPrintable(child<QLabel>("statusVersion")->text()));
        const QStringList texts = printedTexts();
        QVERIFY2(texts.contains(date), qPrintable(texts.join(QLatin1Char('|'))));
        QVERIFY(texts.contains(mean.left(7)));
        QLocale::setDefault(QLocale::c());
    }

    void genderChangeRelistsAndDropsTheSelection()
    {
        openWindow();
        clickSeries(m_four);
        clickSeries(m_noHouse, Qt::ControlModifier);
        QCOMPARE(selectedRows(), 2);
        QTest::mouseClick(child<QRadioButton>("rb_mannlich"), Qt::LeftButton);
        QCOMPARE(selectedRows(), 0);
        QVERIFY(m_w->get_testseriesIDs().isEmpty());
        // The first row is current again and only its males count.
        const int first = seriesList()->model()->index(seriesList()->currentIndex().row(), 6).data().toInt();
        QCOMPARE(m_w->currentSeriesId(), first);
        clickSeries(m_four);
        QCOMPARE(cell(1, 4), QStringLiteral("2"));
        QCOMPARE(cell(0, 1), QStringLiteral("1000g"));
    }

    void poundsChangeFormatsAndCaptions()
    {
        // A fixed interval: its caption carries the unit.
        m_db->dir.writeSettings(QStringLiteral("[General]\r\ninterval=2\r\n"));
        openWindow();
        clickSeries(m_four);
        QAbstractItemModel* weighings = child<QTableView>("dbmeasurements")->model();
        QCOMPARE(weighings->index(0, 2).data().toString(), QStringLiteral("900"));
        QVERIFY(child<QComboBox>("tenkg")->currentText().endsWith(QLatin1String("g")));

        child<QAction>("lbs1")->trigger();
        QCOMPARE(Settings().value(Keys::Unit), QStringLiteral("lbs"));
        QVERIFY(child<QAction>("lbs1")->isChecked());
        QVERIFY(!child<QAction>("Gramm1")->isChecked());
        clickSeries(m_four);
        weighings = child<QTableView>("dbmeasurements")->model();
        QCOMPARE(weighings->index(0, 2).data().toString(), QStringLiteral("1.984"));
        QVERIFY(child<QComboBox>("tenkg")->currentText().endsWith(QLatin1String("lbs")));
        QVERIFY(cell(0, 1).endsWith(QLatin1String("lbs")));

        child<QAction>("Gramm1")->trigger();
        clickSeries(m_four);
        QCOMPARE(child<QTableView>("dbmeasurements")->model()->index(3, 2).data().toString(), QStringLiteral("1200"));
    }

    void filterBoxesListDistinctNonEmptyValues()
    {
        openWindow();
        QCOMPARE(boxItems("cbfilterboxstall"), (QStringList{QStringLiteral("Alle"), QStringLiteral("7"), QStringLiteral("8")}));
        QCOMPARE(boxItems("cbfilterbox"),
                 (QStringList{QStringLiteral("Alle"), QStringLiteral("2313-0001"), QStringLiteral("2313-0002")}));
        QCOMPARE(boxItems("cbfilterfarm"), (QStringList{QStringLiteral("Alle"), QStringLiteral("1"), QStringLiteral("2")}));

        // Choosing a serial number lists only its series.
        QComboBox* sn = child<QComboBox>("cbfilterbox");
        sn->setCurrentIndex(2);
        Q_EMIT sn->activated(2);
        QCOMPARE(seriesList()->model()->rowCount(), 2);
        QCOMPARE(rowOf(m_four), -1);
    }

    void multitierColumnOnlyForGroupWeighings()
    {
        openWindow();
        QTableView* weighings = child<QTableView>("dbmeasurements");
        clickSeries(m_multi);
        QVERIFY(!weighings->isColumnHidden(3));
        clickSeries(m_four);
        QVERIFY(weighings->isColumnHidden(3));
        for (int c : {5, 6, 7})
            QVERIFY(weighings->isColumnHidden(c));
    }

    void deletingThroughThePopupMenus()
    {
        openWindow();
        clickSeries(m_four);
        clickSeries(m_multi, Qt::ControlModifier);
        // "No" leaves everything as it was.
        m_db->dialogs.answer(Dialogs::AnsweredNo);
        child<QAction>("loeschen1")->trigger();
        QCOMPARE(count(QStringLiteral("SELECT count(*) FROM testseries")), 3);

        m_db->dialogs.answer(Dialogs::AnsweredYes);
        child<QAction>("loeschen1")->trigger();
        QCOMPARE(count(QStringLiteral("SELECT count(*) FROM testseries")), 1);
        QCOMPARE(count(QStringLiteral("SELECT count(*) FROM measurements")), 3);
        QCOMPARE(seriesList()->model()->rowCount(), 1);
        QCOMPARE(boxItems("cbfilterboxstall"), QStringList{QStringLiteral("Alle")});

        // One weighing of the remaining series.
        clickSeries(m_noHouse);
        QTableView* weighings = child<QTableView>("dbmeasurements");
        weighings->setCurrentIndex(weighings->model()->index(1, 0));
        const int victim = weighings->model()->index(1, 7).data().toInt();
        m_db->dialogs.answer(Dialogs::AnsweredYes);
        m_db->dialogs.answer(Dialogs::AnsweredYes);
        child<QAction>("loeschen")->trigger();
        QCOMPARE(count(QStringLiteral("SELECT count(*) FROM measurements WHERE _id = %1").arg(victim)), 0);
        QCOMPARE(count(QStringLiteral("SELECT count(*) FROM measurements")), 2);
        QVERIFY(!m_db->dialogs.unansweredQuestion);
    }

    void exportButtonWritesTheSelection()
    {
        openWindow();
        clickSeries(m_four);
        clickSeries(m_noHouse, Qt::ControlModifier);
        QAction* exportAction = child<QAction>("MTool");
        QVERIFY(exportAction->isEnabled());
        const QString path = m_db->dir.file(QStringLiteral("together"));
        m_db->dialogs.answer(Dialogs::AnsweredYes); // together
        m_db->dialogs.answerText(path);
        exportAction->trigger();
        QVERIFY(!m_db->dialogs.unansweredQuestion);
        QFile f(path + QStringLiteral(".csv"));
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray bytes = f.readAll();
        QVERIFY(bytes.startsWith("\xff\xfe"));
        const QString text = QString::fromUtf16(reinterpret_cast<const char16_t*>(bytes.constData() + 2),
                                                (bytes.size() - 2) / 2);
        // Both series' weighings, and nothing of the unselected one.
        for (const char* w : {"900", "1200", "1300", "1900"})
            QVERIFY2(text.contains(QLatin1String(w)), w);
        QVERIFY(!text.contains(QLatin1String("4200")));
        QVERIFY(!text.contains(QLatin1String("1400")));
        // The house text follows the list (noHouse, listed first, has no house), not the clicks.
        QString proposal;
        for (const auto& a : m_db->dialogs.asked)
            if (a.kind == QLatin1String("save"))
                proposal = a.text.section(QLatin1Char('|'), 1);
        QVERIFY2(QFileInfo(proposal).fileName().startsWith(QStringLiteral("Export_Stall-7_")),
                 qPrintable(proposal));
        QVERIFY(text.startsWith(QStringLiteral("Datei:\t_7_\t")));
    }

    void printButtonShowsTheReport()
    {
        openWindow();
        clickSeries(m_four);
        clickSeries(m_noHouse, Qt::ControlModifier);
        int pages = -1;
        QString firstPageText;
        // The preview is modal: look at it from inside its event loop, then close it.
        QTimer::singleShot(0, this, [&] {
            for (QWidget* t : QApplication::topLevelWidgets())
                if (auto* preview = qobject_cast<PrintPreview*>(t); preview && preview->isVisible()) {
                    pages = preview->pageCountBox();
                    for (const auto& rec : ReportCodec::parse(preview->store().page(1)))
                        firstPageText += rec.text + QLatin1Char('|');
                    preview->setMussAusgedrucktWerden(false);
                    preview->done(QDialog::Rejected);
                }
        });
        child<QAction>("btnprint")->trigger();
        QCOMPARE(pages, 1);
        // The report lists both series' weighings.
        for (const char* w : {"900", "1200", "1300", "1900"})
            QVERIFY2(firstPageText.contains(QLatin1String(w)), w);
    }

    // Deleting a series asks about that series with "No" as the default, logs what went, keeps
    // the list where it was and offers to take the deletion back until something else changes.
    void deletingKeepsThePlaceAndCanBeTakenBack()
    {
        openWindow();
        clickSeries(m_multi); // the middle row: noHouse, multi, four
        const int row = rowOf(m_multi);
        m_db->dialogs.answer(Dialogs::AnsweredNo);
        child<QAction>("loeschen1")->trigger();
        QCOMPARE(count(QStringLiteral("SELECT count(*) FROM testseries")), 3);
        QVERIFY(!log().contains(QStringLiteral("Löschen")));
        QVERIFY(child<QToolButton>("btnUndo")->isHidden());

        m_db->dialogs.answer(Dialogs::AnsweredYes);
        child<QAction>("loeschen1")->trigger();
        const auto& q = m_db->dialogs.asked.last();
        QVERIFY(q.safeDefault);
        QVERIFY2(
            q.text.startsWith(QStringLiteral("Wollen Sie die ausgewählte Messreihe wirklich löschen?\n")),
            qPrintable(q.text));
        QCOMPARE(count(QStringLiteral("SELECT count(*) FROM testseries WHERE _id = %1").arg(m_multi)), 0);
        QVERIFY(log().contains(QStringLiteral("Löschen der Messreihen %1").arg(m_multi)));
        QVERIFY(!log().contains(QStringLiteral("Löschen aller Messreihen")));
        // The row that took its place is the current and selected one, and the figures are its.
        QCOMPARE(m_w->currentSeriesId(), m_four);
        QCOMPARE(seriesList()->currentIndex().row(), row);
        QCOMPARE(m_w->get_testseriesIDs(), QList<int>{m_four});
        QCOMPARE(cell(1, 4), QStringLiteral("4"));

        QToolButton* undo = child<QToolButton>("btnUndo");
        QVERIFY(undo->isVisible());
        QCOMPARE(undo->text(), QStringLiteral("Gelöschte Messreihe wiederherstellen"));
        QTest::mouseClick(undo, Qt::LeftButton);
        QCOMPARE(
            count(QStringLiteral("SELECT count(*) FROM measurements WHERE testseries_id = %1").arg(m_multi)),
            2);
        QVERIFY(rowOf(m_multi) >= 0);
        QCOMPARE(m_w->currentSeriesId(), m_four);
        QVERIFY(undo->isHidden());

        // A change of data in between ends the offer.
        clickSeries(m_noHouse);
        m_db->dialogs.answer(Dialogs::AnsweredYes);
        child<QAction>("loeschen1")->trigger();
        QVERIFY(undo->isVisible());
        clickSeries(m_four);
        QTableView* weighings = child<QTableView>("dbmeasurements");
        weighings->setCurrentIndex(weighings->model()->index(0, 0));
        m_db->dialogs.answer(Dialogs::AnsweredYes);
        m_db->dialogs.answer(Dialogs::AnsweredNo); // "Weiblich"
        child<QAction>("Gender1")->trigger();
        QVERIFY(undo->isHidden());
        QVERIFY(!child<QAction>("undoDelete")->isEnabled());
        QVERIFY(!m_db->dialogs.unansweredQuestion);
    }

    // A correction or a deletion leaves the list where it was: the same series selected and the
    // weighing list on the same row.
    void correctionsKeepTheSelection_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<QList<int>>("answers");
        QTest::addColumn<int>("weighingsAfter"); // rows of the two series' weighings afterwards
        QTest::newRow("gender of a weighing") << "Gender1" << QList<int>{Dialogs::AnsweredYes, Dialogs::AnsweredYes} << 7;
        QTest::newRow("deleting a weighing") << "loeschen" << QList<int>{Dialogs::AnsweredYes, Dialogs::AnsweredYes} << 6;
    }
    void correctionsKeepTheSelection()
    {
        QFETCH(QString, action);
        QFETCH(QList<int>, answers);
        openWindow();
        m_w->resize(1000, 500);
        clickSeries(m_four);
        clickSeries(m_noHouse, Qt::ControlModifier);
        QTableView* weighings = child<QTableView>("dbmeasurements");
        weighings->setCurrentIndex(weighings->model()->index(4, 0));
        const int id = weighings->model()->index(4, 7).data().toInt();
        for (int a : answers)
            m_db->dialogs.answer(a);
        child<QAction>(qPrintable(action))->trigger();
        QVERIFY(!m_db->dialogs.unansweredQuestion);
        QCOMPARE(m_w->get_testseriesIDs(), (QList<int>{m_four, m_noHouse}));
        QCOMPARE(selectedRows(), 2);
        QTEST(weighings->model()->rowCount(), "weighingsAfter");
        QCOMPARE(weighings->currentIndex().row(), 4);
        if (action == QLatin1String("Gender1")) {
            QCOMPARE(weighings->model()->index(4, 7).data().toInt(), id);
            QCOMPARE(weighings->model()->index(4, 4).data().toString(), QStringLiteral("m"));
        } else {
            QVERIFY(weighings->model()->index(4, 7).data().toInt() != id);
        }
    }

    // A long list is offered to its view a batch at a time as it is scrolled, while the figures
    // count every weighing; a correction far down keeps its row.
    void longWeighingListGrowsAsItIsScrolled()
    {
        const int n = 2 * WeighingListPanel::BatchRows + 100;
        const int big =
            m_db->addSeries(9, 3, QStringLiteral("2313-0009"), QStringLiteral("2024-03-04 08:00:00"));
        m_db->exec(
            QStringLiteral("WITH RECURSIVE r(k) AS (SELECT 0 UNION ALL SELECT k + 1 FROM r WHERE k < %1 - 1) "
                           "INSERT INTO measurements (testseries_id, value, mt, gender1, timestamp, number) "
                           "SELECT %2, 1000 + k % 500, 1, 1, '2024-03-04 08:00:00', k + 1 FROM r")
                .arg(n)
                .arg(big));
        openWindow();
        clickSeries(big);
        QCOMPARE(cell(1, 4), QString::number(n));
        QTableView* weighings = child<QTableView>("dbmeasurements");
        QAbstractItemModel* m = weighings->model();
        QCOMPARE(m->rowCount(), WeighingListPanel::BatchRows);
        // Ctrl+End goes to the last weighing of the series, not to the last one offered so far;
        // Ctrl+Home back to the first.
        weighings->setFocus();
        weighings->setCurrentIndex(m->index(0, 0));
        QTest::keyClick(weighings, Qt::Key_End, Qt::ControlModifier);
        QCOMPARE(m->rowCount(), n);
        QCOMPARE(weighings->currentIndex().row(), n - 1);
        QCOMPARE(m->index(n - 1, 0).data().toInt(), n);
        QTest::keyClick(weighings, Qt::Key_Home, Qt::ControlModifier);
        QCOMPARE(weighings->currentIndex().row(), 0);
        // Scrolling offers the rest a batch at a time (the series is listed anew).
        clickSeries(m_four);
        clickSeries(big);
        m = weighings->model();
        QCOMPARE(m->rowCount(), WeighingListPanel::BatchRows);
        weighings->scrollToBottom();
        QApplication::processEvents();
        QCOMPARE(m->rowCount(), 2 * WeighingListPanel::BatchRows);
        for (int i = 0; i < 10 && m->rowCount() < n; ++i) {
            weighings->scrollToBottom();
            QApplication::processEvents();
        }
        QCOMPARE(m->rowCount(), n);
        QCOMPARE(m->index(n - 1, 0).data().toInt(), n);

        const int row = WeighingListPanel::BatchRows + 50;
        weighings->setCurrentIndex(m->index(row, 0));
        const int id = m->index(row, 7).data().toInt();
        QCOMPARE(m->index(row, 4).data().toString(), QStringLiteral("f"));
        m_db->dialogs.answer(Dialogs::AnsweredYes);
        m_db->dialogs.answer(Dialogs::AnsweredYes);
        child<QAction>("Gender1")->trigger();
        QVERIFY(!m_db->dialogs.unansweredQuestion);
        QCOMPARE(count(QStringLiteral("SELECT gender1 FROM measurements WHERE _id = %1").arg(id)), 2);
        m = weighings->model();
        QCOMPARE(weighings->currentIndex().row(), row);
        QCOMPARE(m->index(row, 7).data().toInt(), id);
        QCOMPARE(m->index(row, 4).data().toString(), QStringLiteral("m"));
    }

    // The keys of the main window do what their buttons do.
    void keysOfTheMainWindow_data()
    {
        QTest::addColumn<QKeySequence>("key");
        QTest::addColumn<QString>("effect");
        QTest::newRow("Ctrl+P prints") << QKeySequence(Qt::CTRL | Qt::Key_P) << "print";
        QTest::newRow("Ctrl+E exports") << QKeySequence(Qt::CTRL | Qt::Key_E) << "export";
        QTest::newRow("Delete asks, then deletes") << QKeySequence(Qt::Key_Delete) << "delete";
        QTest::newRow("F5 reloads") << QKeySequence(Qt::Key_F5) << "reload";
        QTest::newRow("Ctrl+Z takes a deletion back") << QKeySequence(Qt::CTRL | Qt::Key_Z) << "undo";
    }
    void keysOfTheMainWindow()
    {
        QFETCH(QKeySequence, key);
        QFETCH(QString, effect);
        openWindow();
        m_w->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(m_w.get()));
        clickSeries(m_four);
        const auto press = [&] { QTest::keySequence(seriesList(), key); };
        if (effect == QLatin1String("print")) {
            bool shown = false;
            QTimer::singleShot(0, this, [&] {
                for (QWidget* t : QApplication::topLevelWidgets())
                    if (auto* preview = qobject_cast<PrintPreview*>(t); preview && preview->isVisible()) {
                        shown = true;
                        preview->setMussAusgedrucktWerden(false);
                        preview->done(QDialog::Rejected);
                    }
            });
            press();
            QVERIFY(shown);
            return; // the print header's offer is left unanswered, as in the other print tests
        } else if (effect == QLatin1String("export")) {
            m_db->dialogs.answerText(m_db->dir.file(QStringLiteral("keyed.csv")));
            press();
            QVERIFY(QFile::exists(m_db->dir.file(QStringLiteral("keyed.csv"))));
        } else if (effect == QLatin1String("delete") || effect == QLatin1String("undo")) {
            m_db->dialogs.answer(Dialogs::AnsweredYes);
            QTest::keySequence(seriesList(), QKeySequence(Qt::Key_Delete));
            QVERIFY(m_db->dialogs.asked.last().safeDefault);
            QCOMPARE(count(QStringLiteral("SELECT count(*) FROM testseries WHERE _id = %1").arg(m_four)), 0);
            if (effect == QLatin1String("undo")) {
                press();
                QCOMPARE(count(QStringLiteral("SELECT count(*) FROM testseries WHERE _id = %1").arg(m_four)),
                         1);
            }
        } else {
            // A series stored by someone else shows after the key.
            const int added =
                m_db->addSeries(9, 3, QStringLiteral("2313-0009"), QStringLiteral("2024-03-04 08:00:00"));
            QCOMPARE(rowOf(added), -1);
            press();
            QVERIFY(rowOf(added) >= 0);
        }
        QVERIFY(!m_db->dialogs.unansweredQuestion);
    }

    // Print, export and the flock check-in say why they do nothing rather than doing nothing.
    void actionsWithoutDataSayWhy_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<bool>("emptyDatabase");
        QTest::addColumn<QString>("expected");
        const QString none =
            QStringLiteral("Die Datenbank enthält noch keine Messreihen. Lesen Sie zuerst die Waage ein.");
        const QString sex =
            QStringLiteral("Die gewählten Messreihen enthalten keine Wägungen des gewählten Geschlechts.");
        const QList<std::pair<const char*, const char*>> actions{
            {"btnprint", "Nichts zu drucken."},
            {"MTool", "Nichts zu exportieren."},
            {"Gewichtsanalyse1", "Die Herde kann nicht eingestallt werden."}};
        for (const auto& [a, what] : actions) {
            QTest::newRow(qPrintable(QStringLiteral("%1, empty database").arg(QLatin1String(a))))
                << a << true << QLatin1String(what) + QLatin1Char('\n') + none;
            QTest::newRow(qPrintable(QStringLiteral("%1, no bird of the sex").arg(QLatin1String(a))))
                << a << false << QLatin1String(what) + QLatin1Char('\n') + sex;
        }
    }
    void actionsWithoutDataSayWhy()
    {
        QFETCH(QString, action);
        QFETCH(bool, emptyDatabase);
        QFETCH(QString, expected);
        if (emptyDatabase) {
            m_db->exec(QStringLiteral("DELETE FROM measurements"));
            m_db->exec(QStringLiteral("DELETE FROM testseries"));
        }
        // Only males in the newest series.
        const int males =
            m_db->addSeries(5, 1, QStringLiteral("2313-0005"), QStringLiteral("2024-03-04 09:00:00"));
        m_db->addWeighings(males, {{1000, 1, 2}});
        if (emptyDatabase) m_db->exec(QStringLiteral("DELETE FROM measurements"));
        if (emptyDatabase) m_db->exec(QStringLiteral("DELETE FROM testseries"));
        m_db->dir.writeSettings(QStringLiteral("[General]\r\ngeschlecht=1\r\n"));
        openWindow();
        if (!emptyDatabase) clickSeries(males);
        child<QAction>(qPrintable(action))->trigger();
        QCOMPARE(m_db->dialogs.messages(), QStringList{expected});
        QCOMPARE(m_db->dialogs.asked.size(), 1);
        QCOMPARE(m_db->dialogs.asked.first().type, int(Dialogs::InformationMessage));
        // Nothing else came up: no preview, no file, no check-in window.
        for (QWidget* t : QApplication::topLevelWidgets())
            QVERIFY2(!t->isVisible() || t == m_w.get(), qPrintable(t->objectName()));
    }

    // The histogram interval is the one the user chose last, also after a restart; a new data
    // folder starts with the range fitted to the birds.
    void intervalChoiceSurvivesARestart_data()
    {
        QTest::addColumn<QStringList>("choices");
        QTest::addColumn<int>("expected");
        QTest::newRow("new data folder") << QStringList{} << int(Histogram::AutoItem);
        QTest::newRow("a fixed range") << QStringList{"box 0"} << 0;
        QTest::newRow("back to Automatisch") << QStringList{"box 3", "box 9"} << int(Histogram::AutoItem);
        QTest::newRow("an arrow") << QStringList{"box 0", "right"} << 1;
    }
    void intervalChoiceSurvivesARestart()
    {
        QFETCH(QStringList, choices);
        QFETCH(int, expected);
        openWindow();
        clickSeries(m_four);
        for (const QString& c : choices) {
            if (c == QLatin1String("right")) {
                QWidget* arrow = child<QWidget>("pnlpfeilRgerade");
                QVERIFY(arrow->isVisible());
                QTest::mouseClick(arrow, Qt::LeftButton);
            } else {
                const int i = c.section(QLatin1Char(' '), 1).toInt();
                QComboBox* box = child<QComboBox>("tenkg");
                box->setCurrentIndex(i);
                Q_EMIT box->activated(i);
            }
        }
        // Started again on the same data folder.
        const qint64 starts = log().count(QStringLiteral("Start des Programms"));
        m_w.reset();
        m_w = std::make_unique<MainWindow>(*m_db->dm);
        m_w->show();
        QTRY_COMPARE(log().count(QStringLiteral("Start des Programms")), starts + 1);
        QCOMPARE(child<QComboBox>("tenkg")->currentIndex(), expected);
        clickSeries(m_four);
        const Histogram& h = m_w->evaluation().histo;
        const Histogram::Range r =
            expected == Histogram::AutoItem ? Histogram::fitted(900, 1200) : Histogram::interval(expected);
        QCOMPARE(h.rangeStart, r.start);
        QCOMPARE(h.rangeEnd, r.end);
    }

    void emptyDatabaseHidesThePanels()
    {
        QSqlQuery q(m_db->dm->connection());
        QVERIFY(q.exec(QStringLiteral("DELETE FROM measurements")));
        QVERIFY(q.exec(QStringLiteral("DELETE FROM testseries")));
        openWindow();
        for (const char* name : {"Pnlstat", "Pnl_Grafik_Anzeige", "pnldbgrid"})
            QVERIFY2(child<QFrame>(name)->isHidden(), name);
        QCOMPARE(m_w->currentSeriesId(), 0);
    }

    void activationLogsEachTimeButReadsSettingsOnce()
    {
        openWindow();
        QVERIFY(child<QRadioButton>("rb_alle")->isChecked());
        QCOMPARE(log().count(QStringLiteral("Start des Programms")), 1);
        m_db->dir.writeSettings(QStringLiteral("[General]\r\ngeschlecht=2\r\nlang=ru\r\n"));
        m_w->FormActivate();
        QCOMPARE(log().count(QStringLiteral("Start des Programms")), 2);
        // Gender and language came from the first reading only.
        QVERIFY(child<QRadioButton>("rb_alle")->isChecked());
    }

    void debugModeShowsTheAdminMenu()
    {
        openWindow();
        QAction* admin = nullptr;
        for (QAction* a : m_w->menuBar()->actions())
            if (a->menu() && a->menu()->objectName() == QLatin1String("Admin1"))
                admin = a;
        QVERIFY(admin);
        QVERIFY(!admin->isVisible());
        QTest::keyClick(m_w.get(), Qt::Key_Y, Qt::ControlModifier);
        QVERIFY(admin->isVisible());
        QVERIFY(log().contains(QStringLiteral("Debugmodus aktiviert")));
        QTest::keyClick(m_w.get(), Qt::Key_Y, Qt::ControlModifier);
        QVERIFY(!admin->isVisible());
        QVERIFY(log().contains(QStringLiteral("Debugmodus Deaktiviert")));
    }
};

QTEST_MAIN(TstMainWindow)
#include "tst_mainwindow.moc"
