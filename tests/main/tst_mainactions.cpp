// The main window's actions on a real database file, offscreen: export, print, the pop-up menus
// that delete and correct, the keys of the window, and what an action says without data.
#include "mainwindowfixture.h"

class TstMainActions : public MainWindowFixture
{
    Q_OBJECT

private Q_SLOTS:
    // Qt Test calls init before each test function, and before each data row of a data-driven
    // test, so every row starts from the fixture's setUp state rather than from what the previous
    // row left behind.
    void init() { setUp(); }
    void cleanup() { tearDown(); }

    // Exporting one file per series leaves the window's figures those of the whole selection,
    // and a print straight afterwards reports the whole selection.
    void exportingSeparatelyKeepsTheWindowsFigures()
    {
        openWindow();
        clickSeries(m_four);
        clickSeries(m_noHouse, Qt::ControlModifier);
        // (4200 + 4900) g in 7 birds.
        QCOMPARE(cell(1, 4), QStringLiteral("7"));
        // 9100 g over 7 birds gives exactly 1300, which the cell shows with two decimals and the
        // mean sign.
        QCOMPARE(cell(1, 1), QStringLiteral("1300.00g \u00f8"));
        // Queued answers are consumed in the order the export asks: first the together-or-separate
        // question, then one file name per series.
        m_db->dialogs.answer(Dialogs::AnsweredNo); // one file per series
        m_db->dialogs.answerText(m_db->dir.file(QStringLiteral("a.csv")));
        m_db->dialogs.answerText(m_db->dir.file(QStringLiteral("b.csv")));
        child<QAction>("MTool")->trigger();
        QVERIFY(QFile::exists(m_db->dir.file(QStringLiteral("a.csv"))));
        QVERIFY(QFile::exists(m_db->dir.file(QStringLiteral("b.csv"))));
        // The same figures as before the export: writing each series on its own must not replace
        // the window's evaluation with that of the last series written.
        QCOMPARE(cell(1, 4), QStringLiteral("7"));
        QCOMPARE(cell(1, 1), QStringLiteral("1300.00g \u00f8"));
        QCOMPARE(m_w->evaluation().identity.birds, 7);
        QCOMPARE(m_w->evaluation().stats.avg, 1300.0);
        // The print must carry the selection's mean, and values marked with the female and male
        // signs, not those of one series.
        const QStringList texts = printedTexts();
        QVERIFY(texts.contains(QStringLiteral("1300.00")));
        QVERIFY(texts.contains(QStringLiteral("1100\u2640")));
        QVERIFY(texts.contains(QStringLiteral("1700\u2642")));
    }

    // A right-click on the weighing list acts on the weighing under the mouse.
    void weighingPopupActsOnTheRowUnderTheMouse()
    {
        openWindow();
        clickSeries(m_four);
        // Column 7 of this model holds the weighing's database id, which the SQL checks below
        // compare against.
        QTableView* weighings = child<QTableView>("dbmeasurements");
        // Row 0 is made current first, so a deletion of row 2 can only come from the row under the
        // mouse, not from the current index.
        weighings->setCurrentIndex(weighings->model()->index(0, 0));
        const int target = weighings->model()->index(2, 7).data().toInt();
        const QPoint p = weighings->visualRect(weighings->model()->index(2, 1)).center();
        QTest::mousePress(weighings->viewport(), Qt::RightButton, Qt::NoModifier, p);
        QTest::mouseRelease(weighings->viewport(), Qt::RightButton, Qt::NoModifier, p);
        // A mouse press and release in a test raises no context-menu event, so the event is sent
        // explicitly at the same point.
        QContextMenuEvent menu(QContextMenuEvent::Mouse, p, weighings->viewport()->mapToGlobal(p));
        QApplication::sendEvent(weighings->viewport(), &menu);
        // The menu opened by the event is hidden, and its delete action is then triggered
        // directly.
        child<QMenu>("PopupMenu2")->hide();
        // The weighing deletion asks two questions; both are answered Yes in advance.
        m_db->dialogs.answer(Dialogs::AnsweredYes);
        m_db->dialogs.answer(Dialogs::AnsweredYes);
        child<QAction>("loeschen")->trigger();
        // Row 2's weighing is gone and m_four keeps its other 3 weighings, so exactly one row was
        // deleted.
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
        // Column 4 shows the sex of a weighing as "m" or "f".
        QCOMPARE(m->index(1, 4).data().toString(), QStringLiteral("m"));
        // The ids of rows 1 and 2 are kept to recognise these weighings after the list is rebuilt.
        const int second = m->index(1, 7).data().toInt();
        const int third = m->index(2, 7).data().toInt();

        weighings->setCurrentIndex(m->index(1, 0));
        m_db->dialogs.answer(Dialogs::AnsweredYes); // edit it
        m_db->dialogs.answer(Dialogs::AnsweredNo);  // "Weiblich"
        child<QAction>("Gender1")->trigger();
        // The stored gender1 of the edited weighing must now be 1.
        QCOMPARE(count(QStringLiteral("SELECT gender1 FROM measurements WHERE _id = %1").arg(second)), 1);
        QCOMPARE(m_w->currentSeriesId(), m_noHouse);
        // The model is fetched again after each change rather than reusing the earlier pointer.
        m = weighings->model();
        QCOMPARE(m->index(1, 7).data().toInt(), second);
        // Row 1 still holds the same weighing, now shown as "f".
        QCOMPARE(m->index(1, 4).data().toString(), QStringLiteral("f"));

        weighings->setCurrentIndex(m->index(1, 0));
        m_db->dialogs.answer(Dialogs::AnsweredYes);
        m_db->dialogs.answer(Dialogs::AnsweredYes);
        child<QAction>("loeschen")->trigger();
        QCOMPARE(count(QStringLiteral("SELECT count(*) FROM measurements WHERE _id = %1").arg(second)), 0);
        m = weighings->model();
        // After the deletion 2 rows remain and the former row 2 moves up to row 1, with its weight
        // 1900 in column 2.
        QCOMPARE(m->rowCount(), 2);
        QCOMPARE(m->index(1, 7).data().toInt(), third);
        QCOMPARE(m->index(1, 2).data().toString(), QStringLiteral("1900"));
        QVERIFY(!m_db->dialogs.unansweredQuestion);
    }

    void deletingThroughThePopupMenus()
    {
        openWindow();
        clickSeries(m_four);
        clickSeries(m_multi, Qt::ControlModifier);
        // "No" leaves everything as it was.
        m_db->dialogs.answer(Dialogs::AnsweredNo);
        // Deleting series asks a single question, so one answer is queued.
        child<QAction>("loeschen1")->trigger();
        QCOMPARE(count(QStringLiteral("SELECT count(*) FROM testseries")), 3);

        m_db->dialogs.answer(Dialogs::AnsweredYes);
        child<QAction>("loeschen1")->trigger();
        // Only noHouse remains; its 3 weighings are all that is left in measurements.
        QCOMPARE(count(QStringLiteral("SELECT count(*) FROM testseries")), 1);
        QCOMPARE(count(QStringLiteral("SELECT count(*) FROM measurements")), 3);
        QCOMPARE(seriesList()->model()->rowCount(), 1);
        // With the housed series gone, the house filter offers only "Alle".
        QCOMPARE(boxItems("cbfilterboxstall"), QStringList{QStringLiteral("Alle")});

        // One weighing of the remaining series.
        clickSeries(m_noHouse);
        QTableView* weighings = child<QTableView>("dbmeasurements");
        weighings->setCurrentIndex(weighings->model()->index(1, 0));
        const int victim = weighings->model()->index(1, 7).data().toInt();
        m_db->dialogs.answer(Dialogs::AnsweredYes);
        m_db->dialogs.answer(Dialogs::AnsweredYes);
        // A weighing deletion asks twice; both queued Yes answers must be used up, as the check
        // below confirms.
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
        // Yes writes the selection into one file; the queued text is then taken as its name.
        m_db->dialogs.answer(Dialogs::AnsweredYes); // together
        m_db->dialogs.answerText(path);
        exportAction->trigger();
        QVERIFY(!m_db->dialogs.unansweredQuestion);
        // The name is given without extension and the file is expected under it with ".csv" added.
        QFile f(path + QStringLiteral(".csv"));
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray bytes = f.readAll();
        // The file begins with the little-endian UTF-16 byte order mark FF FE.
        QVERIFY(bytes.startsWith("\xff\xfe"));
        // The text after the 2-byte mark is read as UTF-16, half as many code units as remaining
        // bytes.
        const QString text = QString::fromUtf16(reinterpret_cast<const char16_t*>(bytes.constData() + 2),
                                                (bytes.size() - 2) / 2);
        // Both series' weighings, and nothing of the unselected one.
        for (const char* w : {"900", "1200", "1300", "1900"})
            QVERIFY2(text.contains(QLatin1String(w)), w);
        QVERIFY(!text.contains(QLatin1String("4200")));
        QVERIFY(!text.contains(QLatin1String("1400")));
        // The house text follows the list (noHouse, listed first, has no house), not the clicks.
        QString proposal;
        // For each question of kind "save", the part after the first '|' is the proposed path; the
        // loop keeps the last one.
        for (const auto& a : m_db->dialogs.asked)
            if (a.kind == QLatin1String("save")) proposal = a.text.section(QLatin1Char('|'), 1);
        QVERIFY2(QFileInfo(proposal).fileName().startsWith(QStringLiteral("Export_Stall-7_")),
                 qPrintable(proposal));
        // The file's first line carries the same house text as the proposed name.
        QVERIFY(text.startsWith(QStringLiteral("Datei:\t_7_\t")));
    }

    void printButtonShowsTheReport()
    {
        openWindow();
        clickSeries(m_four);
        clickSeries(m_noHouse, Qt::ControlModifier);
        // -1 makes the comparison fail if no visible preview was ever found.
        int pages = -1;
        QString firstPageText;
        // The preview is modal: look at it from inside its event loop, then close it.
        QTimer::singleShot(0, this, [&] {
            for (QWidget* t : QApplication::topLevelWidgets())
                if (auto* preview = qobject_cast<PrintPreview*>(t); preview && preview->isVisible()) {
                    pages = preview->pageCountBox();
                    // The first page's stored content is parsed into records and their texts
                    // joined with '|' for the substring checks below.
                    for (const auto& rec : ReportCodec::parse(preview->store().page(1)))
                        firstPageText += rec.text + QLatin1Char('|');
                    preview->setMussAusgedrucktWerden(false);
                    // Rejecting the dialog ends its event loop, so the print action returns and
                    // the test continues.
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
        // The row m_multi occupies now, to check later that the list stays on that row.
        const int row = rowOf(m_multi);
        m_db->dialogs.answer(Dialogs::AnsweredNo);
        child<QAction>("loeschen1")->trigger();
        QCOMPARE(count(QStringLiteral("SELECT count(*) FROM testseries")), 3);
        // After No, nothing about a deletion is logged and no undo is offered.
        QVERIFY(!log().contains(QStringLiteral("Löschen")));
        QVERIFY(child<QToolButton>("btnUndo")->isHidden());

        m_db->dialogs.answer(Dialogs::AnsweredYes);
        child<QAction>("loeschen1")->trigger();
        // The last question asked must be the deletion question, with the safe answer, No, as its
        // default.
        const auto& q = m_db->dialogs.asked.last();
        QVERIFY(q.safeDefault);
        QVERIFY2(
            q.text.startsWith(QStringLiteral("Wollen Sie die ausgewählte Messreihe wirklich löschen?\n")),
            qPrintable(q.text));
        QCOMPARE(count(QStringLiteral("SELECT count(*) FROM testseries WHERE _id = %1").arg(m_multi)), 0);
        // The log names the deleted series id and does not report deleting all series.
        QVERIFY(log().contains(QStringLiteral("Löschen der Messreihen %1").arg(m_multi)));
        QVERIFY(!log().contains(QStringLiteral("Löschen aller Messreihen")));
        // The row that took its place is the current and selected one, and the figures are its.
        QCOMPARE(m_w->currentSeriesId(), m_four);
        QCOMPARE(seriesList()->currentIndex().row(), row);
        QCOMPARE(m_w->selectionOrder(), QList<int>{m_four});
        // The figures show m_four's 4 birds alone, not the deleted series.
        QCOMPARE(cell(1, 4), QStringLiteral("4"));

        QToolButton* undo = child<QToolButton>("btnUndo");
        QVERIFY(undo->isVisible());
        QCOMPARE(undo->text(), QStringLiteral("Gelöschte Messreihe wiederherstellen"));
        // Undo restores the series together with its 2 weighings, while the current series stays
        // m_four.
        QTest::mouseClick(undo, Qt::LeftButton);
        QCOMPARE(
            count(QStringLiteral("SELECT count(*) FROM measurements WHERE testseries_id = %1").arg(m_multi)),
            2);
        QVERIFY(rowOf(m_multi) >= 0);
        QCOMPARE(m_w->currentSeriesId(), m_four);
        QVERIFY(undo->isHidden());

        // A change of data in between ends the offer.
        clickSeries(m_noHouse);
        // Deleting noHouse offers undo again; the weighing edit below must then withdraw it.
        m_db->dialogs.answer(Dialogs::AnsweredYes);
        child<QAction>("loeschen1")->trigger();
        QVERIFY(undo->isVisible());
        clickSeries(m_four);
        QTableView* weighings = child<QTableView>("dbmeasurements");
        weighings->setCurrentIndex(weighings->model()->index(0, 0));
        m_db->dialogs.answer(Dialogs::AnsweredYes);
        m_db->dialogs.answer(Dialogs::AnsweredNo); // "Weiblich"
        child<QAction>("Gender1")->trigger();
        // Both the button and the undoDelete action must be withdrawn, so the deletion cannot come
        // back through either.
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
        QTest::newRow("gender of a weighing")
            << "Gender1" << QList<int>{Dialogs::AnsweredYes, Dialogs::AnsweredYes} << 7;
        QTest::newRow("deleting a weighing")
            << "loeschen" << QList<int>{Dialogs::AnsweredYes, Dialogs::AnsweredYes} << 6;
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
        // Row 4 of the 7 combined rows is made current and its id kept for the checks below.
        weighings->setCurrentIndex(weighings->model()->index(4, 0));
        const int id = weighings->model()->index(4, 7).data().toInt();
        for (int a : answers)
            m_db->dialogs.answer(a);
        child<QAction>(qPrintable(action))->trigger();
        QVERIFY(!m_db->dialogs.unansweredQuestion);
        // Both series stay selected, in the order they were clicked.
        QCOMPARE(m_w->selectionOrder(), (QList<int>{m_four, m_noHouse}));
        QCOMPARE(selectedRows(), 2);
        QTEST(weighings->model()->rowCount(), "weighingsAfter");
        // The weighing list keeps row 4 as its current row after the list is rebuilt.
        QCOMPARE(weighings->currentIndex().row(), 4);
        if (action == QLatin1String("Gender1")) {
            QCOMPARE(weighings->model()->index(4, 7).data().toInt(), id);
            // Here Yes at the second question leaves the same weighing in row 4, shown as "m".
            QCOMPARE(weighings->model()->index(4, 4).data().toString(), QStringLiteral("m"));
        } else {
            // After a deletion, row 4 holds the next weighing, not the deleted one.
            QVERIFY(weighings->model()->index(4, 7).data().toInt() != id);
        }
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
        // Shortcuts reach the window only while it is active, so the test waits for activation.
        m_w->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(m_w.get()));
        clickSeries(m_four);
        // Keys are sent to the series list, a widget inside the main window.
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
            // With one series selected, only the file name is asked for, so only that answer is
            // queued.
            m_db->dialogs.answerText(m_db->dir.file(QStringLiteral("keyed.csv")));
            press();
            QVERIFY(QFile::exists(m_db->dir.file(QStringLiteral("keyed.csv"))));
        } else if (effect == QLatin1String("delete") || effect == QLatin1String("undo")) {
            m_db->dialogs.answer(Dialogs::AnsweredYes);
            // Both rows press Delete first; the undo row then presses Ctrl+Z to bring m_four back.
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
        // Each action gets two rows; the expected message is the action's own text, a newline,
        // then the reason.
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
        // Both tables are emptied before and after adding the males series, so in the empty case
        // no series or weighing remains.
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
        // The setting is written before the window opens, so the window starts with it.
        m_db->dir.writeSettings(QStringLiteral("[General]\r\ngeschlecht=1\r\n"));
        openWindow();
        // With data, only the males series is selected before the action runs.
        if (!emptyDatabase) clickSeries(males);
        child<QAction>(qPrintable(action))->trigger();
        // Exactly one question came up, an information message with the expected text.
        QCOMPARE(m_db->dialogs.messages(), QStringList{expected});
        QCOMPARE(m_db->dialogs.asked.size(), 1);
        QCOMPARE(m_db->dialogs.asked.first().type, int(Dialogs::InformationMessage));
        // Nothing else came up: no preview, no file, no check-in window.
        for (QWidget* t : QApplication::topLevelWidgets())
            QVERIFY2(!t->isVisible() || t == m_w.get(), qPrintable(t->objectName()));
    }
};

// QTEST_MAIN supplies main, creating the application and running every private slot of the class;
// the moc include is needed because the Q_OBJECT class is declared in this .cpp file.
QTEST_MAIN(TstMainActions)
#include "tst_mainactions.moc"
