// The scheduled readout beside an open window: the main window shows a long series list while
// floka-cli reads the simulated scale into the same database; the readout stores its series and
// the window lists it after a reload.
#include "cliprocess.h"
#include "core/app/appinfo.h"
#include "core/db/appcontext.h"
#include "core/db/gender.h"
#include "core/scale/telegram.h"
#include "fakedialogs.h"
#include "scalesim.h"
#include "testenv.h"
#include "ui/main/mainwindow.h"

#include <QProcess>
#include <QSqlQuery>
#include <QTableView>
#include <QtTest>

class TstBesideWindow : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void readoutWhileTheWindowShowsTheList()
    {
        TempDataDir dir;
        dir.writeSettings(QStringLiteral("[General]\ncomport=COM6\ngeschlecht=3\n"));
        FakeDialogs dialogs;
        AppContext dm(dialogs);
        AppInfo::setDebugMode(false);

        // 400 series of other scales, more than a list reads in one go.
        dm.beginTransaction();
        for (int i = 0; i < 400; ++i) {
            const int id = dm.insert_testseries(
                i + 1, 1 + i % 7, QDateTime(QDate(2023, 1, 1), QTime(8, 0)).addDays(i),
                QStringLiteral("OTHER%1").arg(i % 3), 1672560000 + qint64(i) * 86400, 1, 2);
            QVERIFY(id > 0);
            QVERIFY(dm.insert_measure(id, 1500 + i, Gender::Female, 1, 1,
                                      QDateTime(QDate(2023, 1, 1), QTime(8, 0)).addDays(i)));
        }
        dm.commit();

        // The scale holds two series; the first is stored already.
        const QString sn = QStringLiteral("BESIDE06");
        ScaleScenario sc;
        sc.serial = sn;
        sc.offset = 0;
        const qint64 day = 86400;
        const qint64 now = QDateTime::currentSecsSinceEpoch();
        for (int i = 0; i < 2; ++i) {
            SimSeries s;
            s.id = quint16(i + 1);
            s.ut = (now / day - 3 + i) * day + 6 * 3600;
            s.stall = 10004;
            ScaleScenario::generate(s, 40, 20);
            sc.series << s;
        }
        // Under its number plus the scale's offset (0) plus one, as a readout stores it.
        QVERIFY(dm.insert_testseries(2, 4, Telegram::localTime(sc.series[0].ut, 1), sn, sc.series[0].ut, 1,
                                     1) > 0);
        ScaleSimulator sim(sc);
        QString error;
        QVERIFY2(sim.start(dir.path(), 6, &error), qPrintable(error));

        MainWindow w(dm);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        auto* list = w.findChild<QTableView*>(QStringLiteral("dbtestseries"));
        QTRY_COMPARE(list->model()->rowCount(), 401);
        // The farmer scrolls to the end of the list and leaves the window open.
        list->scrollToBottom();
        QCoreApplication::processEvents();

        QProcess cli;
        startCli(cli, {QStringLiteral("--data-dir"), dir.path(), QStringLiteral("--lang"), QStringLiteral("en"),
                       QStringLiteral("readout"), QStringLiteral("--yes")});
        // The window keeps running its event loop meanwhile.
        CliOptions waiting;
        waiting.keepEventLoop = true;
        waiting.timeoutMs = 120000;
        const CliRun run = finishCli(cli, waiting);
        const QString out = run.out;
        const QString err = run.err;
        QVERIFY2(run.exitCode == 0, qPrintable(out + err));
        QVERIFY2(out.contains(QStringLiteral("Saved weighing series: 1")), qPrintable(out + err));
        QVERIFY2(!QString(out + err).contains(QStringLiteral("locked")), qPrintable(out + err));

        QSqlQuery q(dm.connection());
        QVERIFY(q.exec(
            QStringLiteral("SELECT count(*) FROM measurements m JOIN testseries t ON t._id = m.testseries_id"
                           " WHERE t.dev_sn = 'BESIDE06'")));
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toInt(), 40);

        w.reload();
        QCOMPARE(list->model()->rowCount(), 402);
    }
};

QTEST_MAIN(TstBesideWindow)
#include "tst_besidewindow.moc"
