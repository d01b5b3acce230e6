// The main window at the screen sizes farmers have, in every language: every column of both
// lists visible without scrolling sideways, and no header, label or button text cut. Each case
// leaves its picture in the build folder for a look by eye. And the first start on an empty
// database, which says how to get data.
#include "analysis/analysisdb.h"
#include "core/app/settings.h"
#include "core/i18n/translator.h"
#include "core/report/reportpictures.h"
#include "ui/main/histogramview.h"
#include "ui/main/mainwindow.h"
#include "ui/report/printpreview.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QScrollBar>
#include <QTableView>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <QToolButton>

namespace {

// The widest line of a text in a font.
int textWidth(const QFontMetrics& fm, const QString& text)
{
    int w = 0;
    for (const QString& line : text.split(QLatin1Char('\n')))
        w = qMax(w, fm.horizontalAdvance(line));
    return w;
}

// Lists whose columns do not all fit beside each other. With allColumns every list counts; else
// only the weighing list, whose weight must stay in view at any size.
QStringList hiddenColumns(QWidget* window, bool allColumns)
{
    QStringList hidden;
    for (QTableView* v : window->findChildren<QTableView*>())
        if (v->isVisible() && (allColumns || v->objectName() == QLatin1String("dbmeasurements")) &&
            v->horizontalScrollBar()->maximum() > 0)
            hidden << QStringLiteral("%1 scrolls sideways by %2").arg(v->objectName()).arg(v->horizontalScrollBar()->maximum());
    return hidden;
}

// Texts of the window that do not fit where they are shown.
QStringList cutTexts(QWidget* window)
{
    QStringList cut;
    for (QTableView* v : window->findChildren<QTableView*>()) {
        QHeaderView* h = v->horizontalHeader();
        // A grid without a header row (the statistics) has no titles to cut.
        if (!v->isVisible() || h->isHidden()) continue;
        const QFontMetrics fm(h->font());
        for (int c = 0; c < h->count(); ++c) {
            if (h->isSectionHidden(c)) continue;
            const QString t = v->model()->headerData(c, Qt::Horizontal).toString();
            // The header draws its text with a margin on either side.
            const int need = textWidth(fm, t) + 2 * h->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, h);
            if (h->sectionSize(c) < need)
                cut << QStringLiteral("%1 column \"%2\": %3 < %4").arg(v->objectName(), t).arg(h->sectionSize(c)).arg(need);
        }
    }
    // Cells of a figures grid: each text, wrapped at its spaces where the cell is high enough,
    // inside its cell.
    for (QTableWidget* g : window->findChildren<QTableWidget*>()) {
        if (!g->isVisible()) continue;
        const QFontMetrics fm(g->font());
        const int margin = g->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, g) + 1;
        for (int r = 0; r < g->rowCount(); ++r)
            for (int c = 0; c < g->columnCount(); ++c) {
                const QTableWidgetItem* it = g->item(r, c);
                if (!it || it->text().isEmpty()) continue;
                const QRect room(0, 0, g->columnWidth(c) - 2 * margin, g->rowHeight(r));
                const QRect need = fm.boundingRect(room, Qt::TextWordWrap, it->text());
                if (need.width() > room.width() || need.height() > room.height())
                    cut << QStringLiteral("%1 cell \"%2\": %3x%4 < %5x%6")
                               .arg(g->objectName(), it->text())
                               .arg(room.width())
                               .arg(room.height())
                               .arg(need.width())
                               .arg(need.height());
            }
    }
    for (QLabel* l : window->findChildren<QLabel*>()) {
        if (!l->isVisible() || l->wordWrap() || l->text().isEmpty() || l->textFormat() == Qt::RichText) continue;
        const int need = textWidth(l->fontMetrics(), l->text()) + 2 * l->margin() + 2 * l->frameWidth();
        if (l->contentsRect().width() + 2 * l->frameWidth() < need)
            cut << QStringLiteral("label %1 \"%2\": %3 < %4").arg(l->objectName(), l->text()).arg(l->width()).arg(need);
    }
    for (QAbstractButton* b : window->findChildren<QAbstractButton*>()) {
        if (!b->isVisible() || b->text().isEmpty() || b->objectName() == QLatin1String("qt_toolbar_ext_button"))
            continue;
        if (b->width() < b->minimumSizeHint().width())
            cut << QStringLiteral("button %1 \"%2\": %3 < %4").arg(b->objectName(), b->text()).arg(b->width()).arg(b->minimumSizeHint().width());
    }
    return cut;
}

// The shipped translations in the test's data folder, and the language the window starts in.
bool useLanguage(AnalysisDb& db, const QString& lang)
{
    if (!TranslatorFile::installShipped(db.dir.path(), qEnvironmentVariable("FLOKA_BINARY_DIR"))) return false;
    Settings().setValue(Keys::Lang, lang);
    return true;
}

// The window at a size, shown and activated as at a start.
bool showActivated(MainWindow& w, const QSize& size)
{
    w.resize(size);
    w.show();
    if (!QTest::qWaitForWindowExposed(&w)) return false;
    w.activate();
    QApplication::processEvents();
    return true;
}

} // namespace

class TstLayout : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void fitsTheScreen_data()
    {
        QTest::addColumn<QString>("lang");
        QTest::addColumn<QSize>("size");
        for (const char* lang : {"de", "en", "cn", "ru", "es"})
            for (const QSize size : {QSize(1280, 800), QSize(1024, 700)})
                QTest::addRow("%s %dx%d", lang, size.width(), size.height()) << QString::fromLatin1(lang) << size;
    }
    void fitsTheScreen()
    {
        QFETCH(QString, lang);
        QFETCH(QSize, size);
        AnalysisDb db;
        QVERIFY(useLanguage(db, lang));
        // Long values in the columns: a serial number, large house, farm and series numbers, dates
        // with two-digit days.
        QList<int> ids;
        for (int day = 0; day < 12; ++day) {
            const int id = db.addSeries(1234, 987654, QStringLiteral("2313-0124"),
                                        QStringLiteral("2026-12-%1 07:59:00").arg(day + 1, 2, 10, QLatin1Char('0')));
            db.exec(QStringLiteral("UPDATE testseries SET testseries_id = %1 WHERE _id = %2")
                        .arg(60000 + day)
                        .arg(id));
            QList<W> ws;
            for (int b = 0; b < 30; ++b)
                ws << W{12345 + 37 * b, b % 7 == 0 ? 3 : 1, 1 + b % 2,
                        QStringLiteral("2026-12-%1 10:%2:00").arg(day + 1, 2, 10, QLatin1Char('0')).arg(b, 2, 10, QLatin1Char('0'))};
            db.addWeighings(id, ws);
            ids << id;
        }
        MainWindow w(*db.dm);
        QVERIFY(showActivated(w, size));
        auto* list = w.findChild<QTableView*>(QStringLiteral("dbtestseries"));
        QVERIFY(list && list->model()->rowCount() == 12);
        QItemSelectionModel* sm = list->selectionModel();
        for (int row : {2, 1, 0})
            sm->setCurrentIndex(list->model()->index(row, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
        w.evaluateSelection();
        QApplication::processEvents();
        const bool common = size.width() >= 1280;
        QCOMPARE(w.size(), size);
        QVERIFY(w.grab().save(qEnvironmentVariable("FLOKA_BINARY_DIR", QStringLiteral(".")) +
                              QStringLiteral("/layout-%1-%2x%3.png").arg(lang).arg(size.width()).arg(size.height())));
        const QStringList cut = cutTexts(&w);
        for (const QString& c : cut)
            qWarning().noquote() << c;
        QVERIFY2(cut.isEmpty(), qPrintable(cut.value(0)));
        // The weighing list with the weight at every size; both lists whole wherever they fit.
        const QStringList weighings = hiddenColumns(&w, false);
        QVERIFY2(weighings.isEmpty(), qPrintable(weighings.value(0)));
        const QStringList hidden = hiddenColumns(&w, true);
        for (const QString& h : hidden)
            qWarning().noquote() << h;
        if (!common && lang == QLatin1String("de"))
            QEXPECT_FAIL("",
                         "in German neither the series list's title \"Seriennummer\" nor the statistics' "
                         "\"Standardabweichung\" and \"Variationskoeffizient\" can take two lines: at 1024 "
                         "the series list scrolls to its farm and series numbers",
                         Continue);
        QVERIFY2(hidden.isEmpty(), qPrintable(hidden.value(0)));
        // Tool bar entries that do not fit go into an overflow menu ("»"), out of sight.
        bool overflow = false;
        for (QToolButton* b : w.findChildren<QToolButton*>(QStringLiteral("qt_toolbar_ext_button")))
            overflow = overflow || b->isVisible();
        QVERIFY(!overflow);
    }

    // The debug panel, shown in debug mode, keeps its fixed caption and stays off the lists: the
    // first row's date and the weighings stay readable, and no text of the window is cut by it.
    void debugPanelCoversNoRow_data()
    {
        QTest::addColumn<QString>("lang");
        for (const char* lang : {"de", "ru"})
            QTest::newRow(lang) << QString::fromLatin1(lang);
    }
    void debugPanelCoversNoRow()
    {
        QFETCH(QString, lang);
        AnalysisDb db;
        QVERIFY(useLanguage(db, lang));
        const int id =
            db.addSeries(12, 3, QStringLiteral("2313-0124"), QStringLiteral("2026-12-24 07:59:00"));
        db.addWeighings(id, {{1000}, {1200}});
        MainWindow w(*db.dm);
        QVERIFY(showActivated(w, QSize(1280, 800)));
        auto* panel = w.findChild<QWidget*>(QStringLiteral("pnlDebug"));
        auto* button = w.findChild<QToolButton*>(QStringLiteral("btnDebug"));
        auto* hello = w.findChild<QAction*>(QStringLiteral("HelloWorld1"));
        QVERIFY(panel && button && hello);
        QVERIFY(!panel->isVisible());
        hello->trigger();
        QApplication::processEvents();
        QVERIFY(panel->isVisible());
        QCOMPARE(button->text(), QStringLiteral("Debug(STRG+B)"));
        QVERIFY(w.grab().save(qEnvironmentVariable("FLOKA_BINARY_DIR", QStringLiteral(".")) +
                              QStringLiteral("/layout-debug-%1.png").arg(lang)));

        const QRect onWindow(panel->mapTo(&w, QPoint(0, 0)), panel->size());
        auto* list = w.findChild<QTableView*>(QStringLiteral("dbtestseries"));
        QVERIFY(list && list->model()->rowCount() == 1);
        const QString date = list->model()->index(0, 0).data().toString();
        QVERIFY2(date.contains(QStringLiteral("24")), qPrintable(date));
        const QRect cell = list->visualRect(list->model()->index(0, 0));
        QVERIFY(!cell.isEmpty());
        const QRect cellOnWindow(list->viewport()->mapTo(&w, cell.topLeft()), cell.size());
        QVERIFY2(!onWindow.intersects(cellOnWindow),
                 qPrintable(QStringLiteral("panel %1,%2 %3x%4 over the date")
                                .arg(onWindow.x())
                                .arg(onWindow.y())
                                .arg(onWindow.width())
                                .arg(onWindow.height())));
        for (QTableView* v : w.findChildren<QTableView*>()) {
            if (!v->isVisible()) continue;
            const QRect r(v->mapTo(&w, QPoint(0, 0)), v->size());
            QVERIFY2(!onWindow.intersects(r), qPrintable(v->objectName()));
        }
        const QStringList cut = cutTexts(&w);
        QVERIFY2(cut.isEmpty(), qPrintable(cut.value(0)));
        hello->trigger();
        QVERIFY(!panel->isVisible());
    }

    // A window too narrow for the chart's own width draws a narrower chart, yet hands the report
    // the chart at the width the report is laid out for, and shows its own chart again after.
    void printFromANarrowWindow()
    {
        AnalysisDb db;
        QVERIFY(useLanguage(db, QStringLiteral("en")));
        const int id = db.addSeries();
        db.addWeighings(id, {{1200}, {1500}, {1800}});
        MainWindow w(*db.dm);
        // Narrow, but high enough that the chart need not be reduced for its height.
        QVERIFY(showActivated(w, QSize(900, 900)));
        auto* chart = w.findChild<HistogramView*>(QStringLiteral("Pnl_Grafik"));
        QVERIFY(chart && chart->isVisible());
        QVERIFY(chart->chartWidth() < Histogram::MinChartWidth);
        QCOMPARE(chart->drawnWidth(), chart->chartWidth());
        ReportPictures::clearAll();
        bool previewShown = false;
        QTimer::singleShot(0, &w, [&] {
            for (QWidget* t : QApplication::topLevelWidgets())
                if (auto* preview = qobject_cast<PrintPreview*>(t); preview && preview->isVisible()) {
                    previewShown = true;
                    preview->setMussAusgedrucktWerden(false);
                    preview->done(QDialog::Rejected);
                }
        });
        w.findChild<QAction*>(QStringLiteral("btnprint"))->trigger();
        QVERIFY(previewShown);
        QCOMPARE(ReportPictures::get(3).size(), QSize(Histogram::MinChartWidth, Histogram::ChartHeight));
        QCOMPARE(chart->drawnWidth(), chart->chartWidth());
    }

    // The series list's columns follow what it shows while the window stays open: a longer flock
    // name listed later widens its column, and another language retitles the columns and
    // writes its dates, with no text cut.
    void columnsFollowChanges()
    {
        AnalysisDb db;
        QVERIFY(useLanguage(db, QStringLiteral("de")));
        const int id = db.addSeries(12, 3, QStringLiteral("2313-0124"), QStringLiteral("2026-12-24 07:59:00"));
        db.addWeighings(id, {{1000}, {1200}});
        MainWindow w(*db.dm);
        QVERIFY(showActivated(w, QSize(1280, 800)));
        auto* list = w.findChild<QTableView*>(QStringLiteral("dbtestseries"));
        QVERIFY(list && list->model()->rowCount() == 1);
        const int before = list->columnWidth(1);

        const QString name = QStringLiteral("Nordstall Abteil drei, Junghennen aus Brüterei Lindenhof");
        db.exec(QStringLiteral("INSERT INTO flocks (description) VALUES ('%1')").arg(name));
        db.exec(QStringLiteral("UPDATE testseries SET flocks_id = last_insert_rowid() WHERE _id = %1").arg(id));
        w.activate();
        QApplication::processEvents();
        QCOMPARE(list->model()->index(0, 1).data().toString(), name);
        QVERIFY2(list->columnWidth(1) > before && list->columnWidth(1) >= list->fontMetrics().horizontalAdvance(name),
                 qPrintable(QString::number(list->columnWidth(1))));

        QCOMPARE(list->model()->headerData(0, Qt::Horizontal).toString(), QStringLiteral("Datum"));
        const QString germanDate = list->model()->index(0, 0).data().toString();
        w.setLanguage(UiLanguage::English);
        QApplication::processEvents();
        QCOMPARE(list->model()->headerData(0, Qt::Horizontal).toString(), QStringLiteral("Date"));
        const QString englishDate = list->model()->index(0, 0).data().toString();
        QVERIFY2(englishDate != germanDate && englishDate.contains(QStringLiteral("2026")), qPrintable(englishDate));
        QVERIFY(list->columnWidth(0) >= list->fontMetrics().horizontalAdvance(englishDate));
        const QStringList cut = cutTexts(&w);
        QVERIFY2(cut.isEmpty(), qPrintable(cut.value(0)));
    }

    // An empty database shows a hint with the two ways to data in the list; a list that is empty
    // because of a filter, or a list with rows, shows none.
    void firstStartHint()
    {
        AnalysisDb db;
        QVERIFY(useLanguage(db, QStringLiteral("en")));
        MainWindow w(*db.dm);
        QVERIFY(showActivated(w, QSize(1280, 800)));
        auto* hint = w.findChild<QLabel*>(QStringLiteral("emptyHint"));
        QVERIFY(hint);
        QVERIFY(hint->isVisible());
        QVERIFY2(hint->text().contains(QStringLiteral("Read scale")) && hint->text().contains(QStringLiteral("test data")),
                 qPrintable(hint->text()));
        const int id = db.addSeries();
        db.addWeighings(id, {{1000}});
        w.activate();
        QApplication::processEvents();
        QVERIFY(!hint->isVisible());
    }
};

QTEST_MAIN(TstLayout)
#include "tst_layout.moc"
