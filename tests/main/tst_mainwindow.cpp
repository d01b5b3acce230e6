// The main window on a real database file, offscreen: clicks on the series list, the gender and
// unit choices, the filter boxes, the interval and activation.
#include "mainwindowfixture.h"

// Drives the main window offscreen on a real database through the fixture's helpers, which open
// the window, click series rows by id, replay gesture scripts and read the statistics grid and the
// log. Each test opens a fresh window after init() has set the fixture up; settings written before
// openWindow() are read at that first activation. Several tests queue answers on m_db->dialogs
// before triggering an action, because the action asks its questions synchronously and takes the
// queued answers in order. The statistics grid is read through cell(row, column): row 0 holds min
// and max, row 1 the mean and the bird count, row 2 the standard deviation and the coefficient of
// variation, and row 3 the uniformity.
class TstMainWindow : public MainWindowFixture
{
    Q_OBJECT

private Q_SLOTS:
    // QtTest calls init() before each test function and before each data row, so every case starts
    // from a freshly set-up database and settings folder.
    void init() { setUp(); }
    // Runs after each test function or data row, so a window or file left over by one case cannot
    // leak into the next.
    void cleanup() { tearDown(); }

    void rowClickFillsTheStatistics()
    {
        openWindow();
        // The saved gender "3" (the default) is applied at the first activation.
        QVERIFY(child<QRadioButton>("rb_alle")->isChecked());
        clickSeries(m_four);
        // A plain click replaces any selection, so exactly one row is selected.
        QCOMPARE(selectedRows(), 1);
        // Assuming the four weighings are 900, 1000, 1100 and 1200 g, the spread is the sample
        // form: squared deviations 2·150² + 2·50² = 50000, divided by 3 gives 16666.7, and its
        // root gives 129.10; 129.10 / 1050 gives 12.30%.
        const QStringList expected = {QStringLiteral("Min"), QStringLiteral("900g"), QString(), QStringLiteral("Max"),
                                      QStringLiteral("1200g"), QStringLiteral("Durchschnitt"),
                                      QStringLiteral("1050.00g \u00f8"), QString(), QStringLiteral("Anzahl"),
                                      QStringLiteral("4"), QStringLiteral("Standardabweichung"),
                                      QStringLiteral("129.10g"), QString(), QStringLiteral("Variationskoeffizient"),
                                      QStringLiteral("12.30%"), QStringLiteral("Uniformit\u00e4t"),
                                      QStringLiteral("50.00%")};
        QStringList got;
        // Rows 0 to 2 are read in full and row 3 only in its first two columns, giving 3·5 + 2 =
        // 17 cells, one per expected entry.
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
        // The order is the click order, not the list order, so the window keeps its own record of
        // how the selection was built.
        QCOMPARE(m_w->selectionOrder(), (QList<int>{m_four, m_multi, m_noHouse}));
        // 4 + (3 + 1) + 3 birds in 4 + 2 + 3 weighings.
        QCOMPARE(cell(1, 4), QStringLiteral("11"));
        QCOMPARE(child<QTableView>("dbmeasurements")->model()->rowCount(), 9);
        QCOMPARE(m_w->evaluation().histo.birds(), 11);

        // Ctrl+click on a selected row takes it out again.
        clickSeries(m_multi, Qt::ControlModifier);
        QCOMPARE(m_w->selectionOrder(), (QList<int>{m_four, m_noHouse}));
        // With multi removed, 4 + 3 birds remain, spread over 4 + 3 weighings, as the next line
        // checks.
        QCOMPARE(cell(1, 4), QStringLiteral("7"));
        QCOMPARE(child<QTableView>("dbmeasurements")->model()->rowCount(), 7);
    }

    // Whatever moved the highlight (click, arrow key, Shift+arrow, right-click), every action acts
    // on the series highlighted when it runs: the list lists newest first, noHouse, multi, four.
    void actionsFollowTheHighlightedSeries_data()
    {
        // Each gesture is a short script for play(), such as "click noHouse", "ctrl four", "right
        // four", "down" or "shift-down".
        QTest::addColumn<QStringList>("gestures");
        QTest::addColumn<QStringList>("expected"); // the series the actions must touch
        QTest::addColumn<QString>("action");
        const QStringList actions{QStringLiteral("statistics"), QStringLiteral("delete"),
                                  QStringLiteral("export"), QStringLiteral("print")};
        // Of the 6 cases × 4 actions, print is kept only for the three cases whose script has
        // "down" or "shift-down", so 18 + 3 = 21 rows are made.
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
        // The birds count multi as 4: three in its group weighing and one more, as the Ctrl+click
        // test also shows.
        const QStringList all{QStringLiteral("four"), QStringLiteral("multi"), QStringLiteral("noHouse")};
        const QHash<QString, int> birds{
            {QStringLiteral("four"), 4}, {QStringLiteral("multi"), 4}, {QStringLiteral("noHouse"), 3}};
        // A weighing of each series that no other series has: in files (group weight) and in
        // the report (bird weight with the gender sign).
        const QHash<QString, QString> inFile{{QStringLiteral("four"), QStringLiteral("1100")},
                                             {QStringLiteral("multi"), QStringLiteral("4200")},
                                             {QStringLiteral("noHouse"), QStringLiteral("1700")}};
        // The report shows one bird's weight, so multi's group weighing of 4200 g for 3 birds
        // appears as 1400 x3.
        const QHash<QString, QString> inReport{{QStringLiteral("four"), QStringLiteral("1100\u2640")},
                                               {QStringLiteral("multi"), QStringLiteral("1400 x3")},
                                               {QStringLiteral("noHouse"), QStringLiteral("1700\u2642")}};

        if (action == QLatin1String("statistics")) {
            // Adds up the birds of the expected series; for "noHouse" and "four" that is 3 + 4 =
            // 7.
            int n = 0;
            for (const QString& e : expected)
                n += birds.value(e);
            // The evaluation follows by itself, shortly after the last key press.
            QTRY_COMPARE(cell(1, 4), QString::number(n));
            // effectiveIds() is compared in the expected order, so the evaluation follows the
            // gesture order as well as the set.
            QCOMPARE(m_w->evaluation().sel.effectiveIds(), ids);
            // The weighing list must hold every weighing of the effective series, counted directly
            // in the database.
            QCOMPARE(child<QTableView>("dbmeasurements")->model()->rowCount(),
                     int(count(QStringLiteral("SELECT count(*) FROM measurements WHERE testseries_id IN %1")
                                   .arg(Selection::idList(ids)))));
        } else if (action == QLatin1String("delete")) {
            // The delete confirmation is answered Yes in advance, since trigger() returns only
            // after the question has been asked and answered.
            m_db->dialogs.answer(Dialogs::AnsweredYes);
            child<QAction>("loeschen1")->trigger();
            for (const QString& s : all)
                QCOMPARE(count(QStringLiteral("SELECT count(*) FROM testseries WHERE _id = %1").arg(idOf(s))),
                         qint64(expected.contains(s) ? 0 : 1));
            // The question named every series it deleted, each on its own line.
            const QStringList lines = m_db->dialogs.asked.last().text.split(QLatin1Char('\n'));
            // One leading line of the question plus one line per deleted series; deleting two
            // series gives three lines.
            QCOMPARE(lines.size(), 1 + expected.size());
        } else if (action == QLatin1String("export")) {
            const QString path = m_db->dir.file(QStringLiteral("selection.csv"));
            // With more than one series the export first asks whether to write them together; the
            // answer is queued only in that case, so a stray answer is never left over.
            if (expected.size() > 1) m_db->dialogs.answer(Dialogs::AnsweredYes); // together
            m_db->dialogs.answerText(path);
            child<QAction>("MTool")->trigger();
            // Fails if the export asked a question that had no queued answer.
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
        // A narrow window makes the series list wider than its view, so the horizontal scroll bar
        // gets a range.
        m_w->resize(640, 700);
        QTableView* list = seriesList();
        // The range appears only after the layout has been updated, hence the retrying check.
        QTRY_VERIFY(list->horizontalScrollBar()->maximum() > 0);
        clickSeries(m_noHouse);
        // Scrolls fully right, so a return to 0 after the key press can only come from the
        // keyboard move.
        list->horizontalScrollBar()->setValue(list->horizontalScrollBar()->maximum());
        QTest::keyClick(list, Qt::Key_Down);
        // The evaluation follows by itself (multi: 4 birds, noHouse 3), then the list is scrolled.
        QTRY_COMPARE(cell(1, 4), QStringLiteral("4"));
        QCOMPARE(m_w->currentSeriesId(), m_multi);
        QCOMPARE(list->horizontalScrollBar()->value(), 0);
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
        // The keyboard gesture is evaluated after a delay, so the test waits until the evaluation
        // covers both series before reading the grid.
        QTRY_COMPARE(m_w->evaluation().sel.effectiveIds().size(), 2);
        // An en dash in the spread, coefficient of variation and uniformity cells marks figures
        // that are not shown when a group weighing is mixed in.
        const QString dash = QStringLiteral("\u2013");
        QCOMPARE(cell(2, 1), dash);
        QCOMPARE(cell(2, 4), dash);
        QCOMPARE(cell(3, 1), dash);
    }

    // An unknown gender setting means all weighings, and the buttons say so.
    void badGenderSettingMeansAll_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("checked");
        // Text, zero, five and empty are not valid gender codes and fall back to all.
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
        // The spaces around 2 still select males, so the setting is trimmed before it is read.
        QTest::newRow("male") << " 2 "
                              << "rb_mannlich";
    }
    void badGenderSettingMeansAll()
    {
        QFETCH(QString, value);
        QFETCH(QString, checked);
        // Replaces the settings file before the window opens, because the gender is read only at
        // the first activation.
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
        // Column 0 of the series list holds the series date in the UI language.
        QCOMPARE(seriesList()->model()->index(rowOf(m_four), 0).data().toString(), date);
        QVERIFY2(child<QLabel>("lbldate")->text().endsWith(QLatin1Char(' ') + weighed),
                 qPrintable(child<QLabel>("lbldate")->text()));
        // Only the start is compared, because for some languages the mean is shown without the g
        // and ø suffix.
        QVERIFY2(cell(1, 1).startsWith(mean), qPrintable(cell(1, 1)));
        // The status bar dates the program as the lists date the series.
        const QString fileDate = UiLanguage::shortDate(AppInfo::fileDate(), UiLanguage::locale(UiLanguage::positionOfCode(lang)));
        QVERIFY2(child<QLabel>("statusVersion")->text().endsWith(QLatin1Char(' ') + fileDate),
                 qPrintable(child<QLabel>("statusVersion")->text()));
        const QStringList texts = printedTexts();
        QVERIFY2(texts.contains(date), qPrintable(texts.join(QLatin1Char('|'))));
        // The first seven characters are the number alone, 1050,00 or 1050.00, which the report
        // must show whatever suffix follows.
        QVERIFY(texts.contains(mean.left(7)));
        // Sets the process-wide default locale back to C, so a locale chosen in this row does not
        // carry into the next one.
        QLocale::setDefault(QLocale::c());
    }

    void genderChangeRelistsAndDropsTheSelection()
    {
        openWindow();
        clickSeries(m_four);
        clickSeries(m_noHouse, Qt::ControlModifier);
        QCOMPARE(selectedRows(), 2);
        // Changing the gender lists the series anew, so both selected rows are dropped.
        QTest::mouseClick(child<QRadioButton>("rb_mannlich"), Qt::LeftButton);
        QCOMPARE(selectedRows(), 0);
        QVERIFY(m_w->selectionOrder().isEmpty());
        // The first row is current again and only its males count.
        const int first = seriesList()->model()->index(seriesList()->currentIndex().row(), 6).data().toInt();
        QCOMPARE(m_w->currentSeriesId(), first);
        clickSeries(m_four);
        // Only the two male birds of four count, and the lighter of them weighs 1000 g.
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
        // Column 2 of the weighing list holds the weight; the first weighing of four is 900 g.
        QCOMPARE(weighings->index(0, 2).data().toString(), QStringLiteral("900"));
        QVERIFY(child<QComboBox>("tenkg")->currentText().endsWith(QLatin1String("g")));

        // Switching the unit stores it in the settings and makes the two unit actions exclusive.
        child<QAction>("lbs1")->trigger();
        QCOMPARE(Settings().value(Keys::Unit), QStringLiteral("lbs"));
        QVERIFY(child<QAction>("lbs1")->isChecked());
        QVERIFY(!child<QAction>("Gramm1")->isChecked());
        // Clicking again rebuilds the weighing list in the new unit, so the model is fetched anew.
        clickSeries(m_four);
        weighings = child<QTableView>("dbmeasurements")->model();
        // 900 g / 453.59237 g per pound gives 1.98416, shown with three decimals as 1.984.
        QCOMPARE(weighings->index(0, 2).data().toString(), QStringLiteral("1.984"));
        QVERIFY(child<QComboBox>("tenkg")->currentText().endsWith(QLatin1String("lbs")));
        QVERIFY(cell(0, 1).endsWith(QLatin1String("lbs")));

        child<QAction>("Gramm1")->trigger();
        clickSeries(m_four);
        // After switching back, the fourth weighing of four shows 1200 in grams again.
        QCOMPARE(child<QTableView>("dbmeasurements")->model()->index(3, 2).data().toString(), QStringLiteral("1200"));
    }

    void filterBoxesListDistinctNonEmptyValues()
    {
        openWindow();
        // Each filter box starts with "Alle" and then lists each distinct non-empty value once.
        QCOMPARE(boxItems("cbfilterboxstall"), (QStringList{QStringLiteral("Alle"), QStringLiteral("7"), QStringLiteral("8")}));
        QCOMPARE(boxItems("cbfilterbox"),
                 (QStringList{QStringLiteral("Alle"), QStringLiteral("2313-0001"), QStringLiteral("2313-0002")}));
        QCOMPARE(boxItems("cbfilterfarm"), (QStringList{QStringLiteral("Alle"), QStringLiteral("1"), QStringLiteral("2")}));

        // Choosing a serial number lists only its series.
        QComboBox* sn = child<QComboBox>("cbfilterbox");
        // setCurrentIndex() does not emit activated(), which is emitted only for user choices, so
        // the test emits it by hand to run the filter.
        sn->setCurrentIndex(2);
        Q_EMIT sn->activated(2);
        // Index 2 is 2313-0002, which has two series, and four is not among them.
        QCOMPARE(seriesList()->model()->rowCount(), 2);
        QCOMPARE(rowOf(m_four), -1);
    }

    void multitierColumnOnlyForGroupWeighings()
    {
        openWindow();
        QTableView* weighings = child<QTableView>("dbmeasurements");
        clickSeries(m_multi);
        // Column 3 shows the number of birds per weighing and is shown only for a series with
        // group weighings.
        QVERIFY(!weighings->isColumnHidden(3));
        clickSeries(m_four);
        QVERIFY(weighings->isColumnHidden(3));
        // Columns 5 to 7 are hidden for an ordinary series too.
        for (int c : {5, 6, 7})
            QVERIFY(weighings->isColumnHidden(c));
    }

    // A long list is offered to its view a batch at a time as it is scrolled, while the figures
    // count every weighing; a correction far down keeps its row.
    void longWeighingListGrowsAsItIsScrolled()
    {
        // Two full batches plus 100 rows, so a complete load needs a third, partial batch.
        const int n = 2 * WeighingListPanel::BatchRows + 100;
        const int big =
            m_db->addSeries(9, 3, QStringLiteral("2313-0009"), QStringLiteral("2024-03-04 08:00:00"));
        // The recursive query counts k from 0 to n − 1 and inserts one female weighing each,
        // weights cycling from 1000 to 1499 and numbered k + 1, so column 0 of the last row holds
        // n.
        m_db->exec(
            QStringLiteral("WITH RECURSIVE r(k) AS (SELECT 0 UNION ALL SELECT k + 1 FROM r WHERE k < %1 - 1) "
                           "INSERT INTO measurements (testseries_id, value, mt, gender1, timestamp, number) "
                           "SELECT %2, 1000 + k % 500, 1, 1, '2024-03-04 08:00:00', k + 1 FROM r")
                .arg(n)
                .arg(big));
        openWindow();
        clickSeries(big);
        // The bird count covers all n weighings even though the view holds only the first batch.
        QCOMPARE(cell(1, 4), QString::number(n));
        QTableView* weighings = child<QTableView>("dbmeasurements");
        QAbstractItemModel* m = weighings->model();
        QCOMPARE(m->rowCount(), WeighingListPanel::BatchRows);
        // Ctrl+End goes to the last weighing of the series, not to the last one offered so far;
        // Ctrl+Home back to the first.
        weighings->setFocus();
        weighings->setCurrentIndex(m->index(0, 0));
        // Ctrl+End makes the model fetch every remaining batch before moving to the last row.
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
        // One scroll to the bottom fetches exactly one more batch.
        QCOMPARE(m->rowCount(), 2 * WeighingListPanel::BatchRows);
        // The remaining rows are fetched by further scrolls; ten tries are plenty for the one
        // partial batch left.
        for (int i = 0; i < 10 && m->rowCount() < n; ++i) {
            weighings->scrollToBottom();
            QApplication::processEvents();
        }
        QCOMPARE(m->rowCount(), n);
        QCOMPARE(m->index(n - 1, 0).data().toInt(), n);

        // A row inside the second batch, so keeping the row depends on the reload fetching past
        // the first batch.
        const int row = WeighingListPanel::BatchRows + 50;
        weighings->setCurrentIndex(m->index(row, 0));
        // Column 7 holds the weighing's database id and column 4 its gender letter.
        const int id = m->index(row, 7).data().toInt();
        QCOMPARE(m->index(row, 4).data().toString(), QStringLiteral("f"));
        // The gender change asks two questions, so two Yes answers are queued.
        m_db->dialogs.answer(Dialogs::AnsweredYes);
        m_db->dialogs.answer(Dialogs::AnsweredYes);
        child<QAction>("Gender1")->trigger();
        QVERIFY(!m_db->dialogs.unansweredQuestion);
        // The stored gender1 changed from 1 to 2.
        QCOMPARE(count(QStringLiteral("SELECT gender1 FROM measurements WHERE _id = %1").arg(id)), 2);
        m = weighings->model();
        // The list is reloaded after the change, yet the current row and its id stay where they
        // were.
        QCOMPARE(weighings->currentIndex().row(), row);
        QCOMPARE(m->index(row, 7).data().toInt(), id);
        QCOMPARE(m->index(row, 4).data().toString(), QStringLiteral("m"));
    }

    // The histogram interval is the one the user chose last, also after a restart; a new data
    // folder starts with the range fitted to the birds.
    void intervalChoiceSurvivesARestart_data()
    {
        QTest::addColumn<QStringList>("choices");
        QTest::addColumn<int>("expected");
        // Without any choice the box shows the automatic item, and the range is fitted to the
        // birds.
        QTest::newRow("new data folder") << QStringList{} << int(Histogram::AutoItem);
        QTest::newRow("a fixed range") << QStringList{"box 0"} << 0;
        QTest::newRow("back to Automatisch") << QStringList{"box 3", "box 9"} << int(Histogram::AutoItem);
        // The right arrow moves a fixed interval one step on, from index 0 to 1.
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
                // Takes the number after "box ", so "box 9" gives 9.
                const int i = c.section(QLatin1Char(' '), 1).toInt();
                QComboBox* box = child<QComboBox>("tenkg");
                box->setCurrentIndex(i);
                // As in the filter test, activated() is emitted by hand, because setCurrentIndex()
                // does not emit it.
                Q_EMIT box->activated(i);
            }
        }
        // Started again on the same data folder.
        const qint64 starts = log().count(QStringLiteral("Start des Programms"));
        // The old window is destroyed before the new one is made, so the new one reads the
        // interval from the settings alone.
        m_w.reset();
        m_w = std::make_unique<MainWindow>(*m_db->dm);
        m_w->show();
        QTRY_COMPARE(log().count(QStringLiteral("Start des Programms")), starts + 1);
        QCOMPARE(child<QComboBox>("tenkg")->currentIndex(), expected);
        clickSeries(m_four);
        const Histogram& h = m_w->evaluation().histo;
        // Four weighs from 900 to 1200 g, so the automatic range is the one fitted to those
        // bounds.
        const Histogram::Range r =
            expected == Histogram::AutoItem ? Histogram::fitted(900, 1200) : Histogram::interval(expected);
        QCOMPARE(h.rangeStart, r.start);
        QCOMPARE(h.rangeEnd, r.end);
    }

    void emptyDatabaseHidesThePanels()
    {
        QSqlQuery q(m_db->dm->connection());
        // All weighings and series are removed before the window opens, so it starts with an empty
        // series list.
        QVERIFY(q.exec(QStringLiteral("DELETE FROM measurements")));
        QVERIFY(q.exec(QStringLiteral("DELETE FROM testseries")));
        openWindow();
        for (const char* name : {"Pnlstat", "Pnl_Grafik_Anzeige", "pnldbgrid"})
            QVERIFY2(child<QFrame>(name)->isHidden(), name);
        // With no series the current id is 0.
        QCOMPARE(m_w->currentSeriesId(), 0);
    }

    void activationLogsEachTimeButReadsSettingsOnce()
    {
        openWindow();
        QVERIFY(child<QRadioButton>("rb_alle")->isChecked());
        QCOMPARE(log().count(QStringLiteral("Start des Programms")), 1);
        m_db->dir.writeSettings(QStringLiteral("[General]\r\ngeschlecht=2\r\nlang=ru\r\n"));
        // A second activation writes another start entry to the log.
        m_w->activate();
        QCOMPARE(log().count(QStringLiteral("Start des Programms")), 2);
        // Gender and language came from the first reading only.
        QVERIFY(child<QRadioButton>("rb_alle")->isChecked());
    }

    void debugModeShowsTheAdminMenu()
    {
        openWindow();
        QAction* admin = nullptr;
        // The admin menu is found by the object name of its menu, not by its title, which depends
        // on the language.
        for (QAction* a : m_w->menuBar()->actions())
            if (a->menu() && a->menu()->objectName() == QLatin1String("Admin1"))
                admin = a;
        QVERIFY(admin);
        QVERIFY(!admin->isVisible());
        // Ctrl+Y switches debug mode on and logs it; a second press switches it off again.
        QTest::keyClick(m_w.get(), Qt::Key_Y, Qt::ControlModifier);
        QVERIFY(admin->isVisible());
        QVERIFY(log().contains(QStringLiteral("Debugmodus aktiviert")));
        QTest::keyClick(m_w.get(), Qt::Key_Y, Qt::ControlModifier);
        QVERIFY(!admin->isVisible());
        QVERIFY(log().contains(QStringLiteral("Debugmodus Deaktiviert")));
    }
};

// QTEST_MAIN makes the application object and runs every private slot in turn; the .moc include is
// needed because the Q_OBJECT class is declared in this .cpp file.
QTEST_MAIN(TstMainWindow)
#include "tst_mainwindow.moc"
