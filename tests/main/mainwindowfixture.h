/*
 * Builds a main window over a real database file holding three series, and gives the tests helpers
 * that drive its series list by mouse and keys and read back what it shows, prints, exports and
 * logs. setUp must run first: it creates the clock and the database and fills m_four, m_multi and
 * m_noHouse, which idOf and play resolve names to. openWindow then builds the window on the
 * database's context and waits for its first activation. tearDown destroys the three objects in
 * reverse order of creation.
 */
#pragma once

// The main window on a real database file, offscreen, with three series, and the gestures the
// tests play on it.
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

class MainWindowFixture : public QObject
{
protected:
    // Created first in setUp and destroyed last in tearDown, so it outlives both the database and
    // the window.
    std::unique_ptr<FakeClock> m_clock;
    std::unique_ptr<AnalysisDb> m_db;
    std::unique_ptr<MainWindow> m_w;

    qint64 count(const QString& sql) { return m_db->count(sql); }

    void openWindow()
    {
        // Needs setUp to have run, since the window is built on the database's context.
        m_w = std::make_unique<MainWindow>(*m_db->dm);
        m_w->resize(1400, 860);
        m_w->show();
        // QVERIFY returns from openWindow on failure, so the log wait below is skipped.
        QVERIFY(QTest::qWaitForWindowExposed(m_w.get()));
        // The first activation is queued behind the first showing.
        QTRY_VERIFY(log().contains(QStringLiteral("Start des Programms")));
    }

    template <typename T> T* child(const char* name)
    {
        T* c = m_w->findChild<T*>(QLatin1String(name));
        // qFatal ends the whole test run rather than failing one case, so a renamed child shows at
        // once.
        if (!c) qFatal("no child %s", name);
        return c;
    }

    QTableView* seriesList() { return child<QTableView>("dbtestseries"); }

    int rowOf(int id)
    {
        // Looks for the id in column 6 over the rows the model currently holds, and gives -1 when
        // none matches.
        QAbstractItemModel* m = seriesList()->model();
        for (int r = 0; r < m->rowCount(); ++r)
            if (m->index(r, 6).data().toInt() == id) return r;
        return -1;
    }

    void clickSeries(int id, Qt::KeyboardModifiers mods = Qt::NoModifier)
    {
        const int row = rowOf(id);
        QVERIFY2(row >= 0, "series not listed");
        QTableView* v = seriesList();
        // Aims at the centre of the row's cell in column 2.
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
        // The menu request follows the press and release as its own event, with the Mouse reason
        // and the point mapped to global coordinates.
        QContextMenuEvent menu(QContextMenuEvent::Mouse, p, v->viewport()->mapToGlobal(p));
        QApplication::sendEvent(v->viewport(), &menu);
        QVERIFY(child<QMenu>("PopupMenu1")->isVisible());
        // Hidden again so the next gesture starts with no popup open.
        child<QMenu>("PopupMenu1")->hide();
    }

    // The series the fixture's ids stand for, by a name the tables use.
    int idOf(const QString& name)
    {
        // Any name other than "four" or "multi" resolves to m_noHouse.
        return name == QLatin1String("four") ? m_four : name == QLatin1String("multi") ? m_multi : m_noHouse;
    }

    // Plays a gesture on the list: "click X", "ctrl X", "down", "up", "shift-down", "right X".
    void play(const QStringList& gestures)
    {
        QTableView* list = seriesList();
        for (const QString& g : gestures) {
            // Split at single spaces: "click four" gives the verb "click" and the name "four";
            // "down", "up" and "shift-down" read no name.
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
        // The first two bytes, the mark in front of the UTF-16 text, are dropped; the rest is read
        // as bytes.size() / 2 code units.
        const QByteArray bytes = f.readAll().mid(2);
        const QString text =
            QString::fromUtf16(reinterpret_cast<const char16_t*>(bytes.constData()), bytes.size() / 2);
        QStringList weights;
        const QStringList lines = text.split(QStringLiteral("\r\n"));
        // The first five lines are skipped. A later line counts only with exactly seven
        // tab-separated fields and a non-empty fourth: "a\tb\tc\t1200\te\tf\tg" yields "1200".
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
        // The zero-delay timer fires only once the event loop turns, which here is while the
        // preview that trigger() opens is showing. The lambda reads page 1, calls
        // setMussAusgedrucktWerden(false), then rejects the preview; texts is filled by the time
        // trigger() returns.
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
        // A cell without an item reads as an empty string.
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
        // A missing or unreadable log reads as empty, so openWindow's wait keeps polling until it
        // times out.
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }

    // Counts whole selected rows, not single cells.
    int selectedRows() { return int(seriesList()->selectionModel()->selectedRows().size()); }

    // The ids of the fixture's series.
    int m_four = 0, m_multi = 0, m_noHouse = 0;

    // Three series: four birds of the statistics example, a group weighing, a series without a
    // house.
    void setUp()
    {
        m_clock = std::make_unique<FakeClock>();
        m_db = std::make_unique<AnalysisDb>();
        m_four = m_db->addSeries(7, 1, QStringLiteral("2313-0001"), QStringLiteral("2024-03-01 08:00:00"));
        m_db->addWeighings(m_four, {{900, 1, 1}, {1000, 1, 2}, {1100, 1, 1}, {1200, 1, 2}});
        // m_multi and m_noHouse share the serial "2313-0002", so rows are told apart by id, never
        // by serial.
        m_multi = m_db->addSeries(8, 1, QStringLiteral("2313-0002"), QStringLiteral("2024-03-02 08:00:00"));
        m_db->addWeighings(m_multi, {{4200, 3, 3}, {1500, 1, 1}});
        // A null QVariant leaves the series without a house.
        m_noHouse = m_db->addSeries(QVariant(), 2, QStringLiteral("2313-0002"),
                                    QStringLiteral("2024-03-03 08:00:00"));
        m_db->addWeighings(m_noHouse, {{1300, 1, 1}, {1700, 1, 2}, {1900, 1, 1}});
    }

    void tearDown()
    {
        // The window goes first, while the database it reads still exists.
        m_w.reset();
        m_db.reset();
        m_clock.reset();
    }
};
