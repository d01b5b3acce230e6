// "Waage einlesen" in the main window against the simulated scale: the new series appear in
// the list and the first of them is evaluated.
#include "core/app/appinfo.h"
#include "core/db/appcontext.h"
#include "core/scale/readoutsession.h"
#include "core/scale/telegram.h"
#include "fakedialogs.h"
#include "scalesim.h"
#include "testenv.h"
#include "ui/main/mainwindow.h"

#include <QAction>
#include <QTableView>
#include <QtTest>
#include <memory>

class TstReadButton : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void readingTheScaleListsTheNewSeries()
    {
        TempDataDir dir;
        dir.writeSettings(QStringLiteral("[General]\ncomport=COM5\ngeschlecht=3\n"));
        FakeDialogs dialogs;
        AppContext dm(dialogs);
        AppInfo::setDebugMode(false);

        const QString sn = QStringLiteral("MAIN0005");
        ScaleScenario sc;
        sc.serial = sn;
        sc.offset = 0;
        const qint64 day = 86400;
        const qint64 now = QDateTime::currentSecsSinceEpoch();
        for (int i = 0; i < 3; ++i) {
            SimSeries s;
            s.id = quint16(i + 1);
            s.ut = (now / day - 5 + i) * day + 6 * 3600;
            s.stall = 10004;
            ScaleScenario::generate(s, 30 + 10 * i, 20);
            sc.series << s;
        }
        // The scale is known: its first series is already stored, under its number plus the
        // scale's offset (0) plus one.
        QVERIFY(dm.insert_testseries(2, 4, Telegram::localTime(sc.series[0].ut, 1), sn, sc.series[0].ut, 1,
                                     1) > 0);
        ScaleSimulator sim(sc);
        QString error;
        QVERIFY2(sim.start(dir.path(), 5, &error), qPrintable(error));

        MainWindow w(dm);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QTRY_VERIFY(w.findChild<QTableView*>(QStringLiteral("dbtestseries"))->model()->rowCount() == 1);

        dialogs.answer(Dialogs::AnsweredYes); // store the new series
        QAction* read = w.findChild<QAction*>(QStringLiteral("scale_wage"));
        QVERIFY(read && read->isEnabled());
        read->trigger();

        QCOMPARE(w.findChild<QTableView*>(QStringLiteral("dbtestseries"))->model()->rowCount(), 3);
        QVERIFY(dialogs.messages().join(QLatin1Char('\n')).contains(QStringLiteral("erfolgreich eingelesen")));
        // The list's first row is evaluated at once.
        QVERIFY(w.evaluation().hasData());
        QVERIFY(w.findChild<QTableView*>(QStringLiteral("dbmeasurements"))->model()->rowCount() > 0);
    }
};

QTEST_MAIN(TstReadButton)
#include "tst_readbutton.moc"
