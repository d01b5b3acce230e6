// The main window on a real database file, offscreen: clicks on the series list, the gender and
// unit choices, the filter boxes, the pop-up menus and activation.
#include "analysis/analysisdb.h"
#include "core/analysis/histogram.h"
#include "core/app/settings.h"
#include "core/db/datamodule.h"
#include "support/fakedialogs.h"
#include "support/testenv.h"
#include "ui/main/mainwindow.h"
#include "ui/report/druckvorschau.h"
#include "core/report/reportcodec.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QFrame>
#include <QHeaderView>
#include <QMenu>
#include <QMenuBar>
#include <QRadioButton>
#include <QSqlError>
#include <QSqlQuery>
#include <QTableView>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <memory>

class TstMainWindow : public QObject
{
    Q_OBJECT

    std::unique_ptr<FakeClock> m_clock;
    std::unique_ptr<AnalysisDb> m_db;
    std::unique_ptr<TfrmMain> m_w;

    qint64 count(const QString& sql) { return m_db->count(sql); }

    void openWindow()
    {
        m_w = std::make_unique<TfrmMain>(*m_db->dm);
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

    void keyboardMovesTheRowButKeepsTheStatistics()
    {
        openWindow();
        QTableView* list = seriesList();
        clickSeries(m_four);
        const int startRow = rowOf(m_four);
        const int key = startRow + 1 < list->model()->rowCount() ? Qt::Key_Down : Qt::Key_Up;
        QTest::keyClick(list, Qt::Key(key));
        QVERIFY(m_w->currentSeriesId() != m_four);
        // Only a click recomputes: the four birds are still evaluated.
        QCOMPARE(cell(1, 4), QStringLiteral("4"));
        QCOMPARE(child<QTableView>("dbmeasurements")->model()->rowCount(), 4);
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
        m_db->dialogs.answer(Dialogs::mrNo);
        child<QAction>("loeschen1")->trigger();
        QCOMPARE(count(QStringLiteral("SELECT count(*) FROM testseries")), 3);

        m_db->dialogs.answer(Dialogs::mrYes);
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
        m_db->dialogs.answer(Dialogs::mrYes);
        m_db->dialogs.answer(Dialogs::mrYes);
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
        m_db->dialogs.answer(Dialogs::mrYes); // together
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
                if (auto* preview = qobject_cast<TDruckVorschau*>(t); preview && preview->isVisible()) {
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

    void emptyDatabaseHidesThePanels()
    {
        QSqlQuery q(m_db->dm->con);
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
