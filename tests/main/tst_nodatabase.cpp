// The main window on a database that did not open, and on one a newer version wrote: one clear
// message at start, then a window that says what is missing instead of failing on every
// activation.
#include "core/db/appcontext.h"
#include "core/db/schema.h"
#include "support/fakedialogs.h"
#include "support/testenv.h"
#include "ui/main/mainwindow.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTest>

class TstNoDatabase : public QObject
{
    Q_OBJECT

    static QString log(const TempDataDir& dir)
    {
        QFile f(dir.file(QStringLiteral("Protokoll/P20240305.txt")));
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }

private Q_SLOTS:
    void unopenedDatabaseShowsAnEmptyState_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("not a database") << "garbage";
        QTest::newRow("a folder") << "folder";
        // Asked whether to make it a new database, and answered No (the default).
        QTest::newRow("an empty file") << "empty";
    }
    void unopenedDatabaseShowsAnEmptyState()
    {
        QFETCH(QString, kind);
        FakeClock clock;
        TempDataDir dir;
        const QString path = dir.file(QStringLiteral("floka.db"));
        if (kind == QLatin1String("folder")) {
            QVERIFY(QDir().mkpath(path));
        } else {
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            if (kind == QLatin1String("garbage")) f.write(QByteArray(8192, '#'));
        }
        FakeDialogs dialogs;
        AppContext dm(dialogs);
        QVERIFY(!dm.isOpen());
        if (kind == QLatin1String("empty")) {
            QCOMPARE(dialogs.messages().size(), 1);
            QVERIFY(dialogs.asked.first().safeDefault);
            QVERIFY(dialogs.messages().first().contains(path));
            QCOMPARE(QFileInfo(path).size(), 0);
        } else {
            QCOMPARE(dialogs.errors().size(), 1);
            QVERIFY(dialogs.errors().first().contains(path));
        }

        MainWindow w(dm);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QTRY_VERIFY(log(dir).contains(QStringLiteral("Start des Programms")));
        // Later activations (after every modal window) add nothing.
        w.activate();
        w.reload();
        QCOMPARE(dialogs.asked.size(), 1);
        auto* info = w.findChild<QLabel*>(QStringLiteral("statusInfo"));
        QVERIFY(info);
        QVERIFY2(info->text().contains(path), qPrintable(info->text()));
        // What to do about it, where the reason of a database that did not open is shown.
        if (kind == QLatin1String("empty"))
            QVERIFY2(info->toolTip().contains(QLatin1String("Sicherung")), qPrintable(info->toolTip()));
        auto* scale = w.findChild<QAction*>(QStringLiteral("scale_wage"));
        QVERIFY(scale);
        QVERIFY(!scale->isEnabled());
        // The one-time repair did not run on a missing database, so it runs once one is there.
        QFile ini(dir.file(QStringLiteral("settings.ini")));
        QVERIFY(!ini.exists() || (ini.open(QIODevice::ReadOnly) && !ini.readAll().contains("update=1")));
    }

    void newerDatabaseIsNotRepaired()
    {
        FakeClock clock;
        TempDataDir dir;
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("fixture"));
            db.setDatabaseName(dir.file(QStringLiteral("floka.db")));
            QVERIFY(db.open());
            Schema::create(db);
            QSqlQuery(db).exec(QStringLiteral("INSERT INTO testseries (testseries_id, dev_sn, date) "
                                              "VALUES (3, '2313-0001', '2024-03-01 08:00:00')"));
            Schema::setStoredVersion(db, Schema::CurrentVersion + 1);
            db.close();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("fixture"));
        FakeDialogs dialogs;
        AppContext dm(dialogs);
        QVERIFY(dm.isReadOnly());
        QCOMPARE(dialogs.messages().size(), 1);
        MainWindow w(dm);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QTRY_VERIFY(log(dir).contains(QStringLiteral("Start des Programms")));
        // Its series are listed; its version stays the newer one.
        QCOMPARE(w.currentSeriesId(), 1);
        QCOMPARE(Schema::storedVersion(dm.connection()), Schema::CurrentVersion + 1);
        QCOMPARE(dialogs.asked.size(), 1);
        // What would store or delete is not offered, and the status bar says why.
        for (const char* name : {"scale_wage", "loeschen1", "AlleLschen1"}) {
            auto* a = w.findChild<QAction*>(QLatin1String(name));
            QVERIFY2(a && !a->isEnabled(), name);
        }
        auto* info = w.findChild<QLabel*>(QStringLiteral("statusInfo"));
        QVERIFY(info);
        QVERIFY2(info->text().contains(QDir::toNativeSeparators(dm.databasePath())), qPrintable(info->text()));
        QVERIFY(!info->toolTip().isEmpty());
    }
};

QTEST_MAIN(TstNoDatabase)
#include "tst_nodatabase.moc"
