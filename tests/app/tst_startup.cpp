#include "core/app/instanceguard.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QFile>
#include <QProcess>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QSysInfo>
#include <QTemporaryDir>
#include <QtTest>

#include <unistd.h>

// Start-up of the real executables: data folder creation and the single-instance guard.
class TestStartup : public QObject
{
    Q_OBJECT
private:
    static QString binary(const QString& name) { return qEnvironmentVariable("FLOKA_BINARY_DIR") + QLatin1Char('/') + name; }

    static bool waitFor(const std::function<bool()>& cond, int ms)
    {
        QElapsedTimer t;
        t.start();
        while (!cond()) {
            if (t.elapsed() > ms)
                return false;
            QTest::qWait(50);
        }
        return true;
    }

private Q_SLOTS:
    // Asked from a terminal for its version or help, the program answers and ends: no data
    // folder is made and no window opens.
    void versionAndHelpStartNothing_data()
    {
        QTest::addColumn<QString>("option");
        QTest::addColumn<QString>("says");
        QTest::newRow("--version") << QStringLiteral("--version") << QStringLiteral("floka 1");
        QTest::newRow("-v") << QStringLiteral("-v") << QStringLiteral("floka 1");
        QTest::newRow("--help") << QStringLiteral("--help") << QStringLiteral("--data-dir DIR");
        QTest::newRow("-h after the folder") << QStringLiteral("-h") << QStringLiteral("Usage: floka");
    }
    void versionAndHelpStartNothing()
    {
        QFETCH(QString, option);
        QFETCH(QString, says);
        QTemporaryDir tmp;
        const QString data = tmp.filePath(QStringLiteral("never"));
        QProcess p;
        p.start(binary(QStringLiteral("floka")), {QStringLiteral("--data-dir"), data, option});
        QVERIFY(p.waitForFinished(20000));
        QCOMPARE(p.exitStatus(), QProcess::NormalExit);
        QCOMPARE(p.exitCode(), 0);
        const QString out = QString::fromUtf8(p.readAllStandardOutput());
        QVERIFY2(out.contains(says), qPrintable(out));
        QVERIFY(!QFileInfo::exists(data));
    }

    void secondInstanceEndsSilently()
    {
        QTemporaryDir tmp;
        const QString data = tmp.filePath(QStringLiteral("new/data"));
        QProcess first;
        first.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        first.start(binary(QStringLiteral("floka")), {QStringLiteral("--data-dir"), data});
        QVERIFY(first.waitForStarted());
        // The first instance creates the folder and its database.
        QVERIFY(waitFor([&] { return QFile::exists(data + QStringLiteral("/floka.db")); }, 20000));
        QCOMPARE(first.state(), QProcess::Running);

        QProcess second;
        second.start(binary(QStringLiteral("floka")), {QStringLiteral("--data-dir"), data});
        QVERIFY(second.waitForFinished(20000));
        QCOMPARE(second.exitStatus(), QProcess::NormalExit);
        QCOMPARE(second.exitCode(), 0);
        QVERIFY(second.readAllStandardOutput().isEmpty());
        QVERIFY(second.readAllStandardError().isEmpty());
        QCOMPARE(first.state(), QProcess::Running);
        // The running program was asked to show its window and noted it in its log.
        QVERIFY(waitFor(
            [&] {
                const QStringList logs =
                    QDir(data + QStringLiteral("/Protokoll")).entryList({QStringLiteral("*.txt")});
                for (const QString& name : logs) {
                    QFile f(data + QStringLiteral("/Protokoll/") + name);
                    if (f.open(QIODevice::ReadOnly) && f.readAll().contains("Erneuter Programmstart"))
                        return true;
                }
                return false;
            },
            20000));

        // Another data folder is another instance.
        QProcess other;
        other.start(binary(QStringLiteral("floka")), {QStringLiteral("--data-dir"), tmp.filePath(QStringLiteral("other"))});
        QVERIFY(waitFor([&] { return QFile::exists(tmp.filePath(QStringLiteral("other/floka.db"))); }, 20000));
        QCOMPARE(other.state(), QProcess::Running);

        other.kill();
        other.waitForFinished();
        first.kill();
        first.waitForFinished();
        // A lock left by a killed process does not keep the next start out.
        QProcess third;
        third.start(binary(QStringLiteral("floka")), {QStringLiteral("--data-dir"), data});
        QTest::qWait(1500);
        QCOMPARE(third.state(), QProcess::Running);
        third.kill();
        third.waitForFinished();
    }

    // A folder the user cannot write is no second instance: the start says which folder, why,
    // and how to choose another, and ends with a failure code.
    void unwritableDataFolderSaysWhy()
    {
        QTemporaryDir tmp;
        QFile::setPermissions(tmp.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
                                              QFile::ReadGroup | QFile::ExeGroup | QFile::ReadOther |
                                              QFile::ExeOther);
        const QString data = tmp.filePath(QStringLiteral("readonly"));
        QVERIFY(QDir().mkpath(data));
        QVERIFY(QFile::setPermissions(data, QFile::ReadOwner | QFile::ExeOwner | QFile::ReadGroup |
                                                QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther));
        QProcess p;
        if (::geteuid() == 0) {
            // The administrator may write anywhere: the program runs as an ordinary user, as on a farm PC.
            if (QStandardPaths::findExecutable(QStringLiteral("setpriv")).isEmpty())
                QSKIP("setpriv is needed to start the program as an ordinary user");
            // A build inside a private home folder cannot be started by another user at all.
            const int reachable = QProcess::execute(
                QStringLiteral("setpriv"), {QStringLiteral("--reuid=65534"), QStringLiteral("--regid=65534"),
                                            QStringLiteral("--clear-groups"), QStringLiteral("test"),
                                            QStringLiteral("-x"), binary(QStringLiteral("floka"))});
            if (reachable != 0)
                QSKIP("the build folder is not open to an ordinary user");
            p.start(QStringLiteral("setpriv"),
                    {QStringLiteral("--reuid=65534"), QStringLiteral("--regid=65534"),
                     QStringLiteral("--clear-groups"), binary(QStringLiteral("floka")),
                     QStringLiteral("--data-dir"), data});
        } else {
            p.start(binary(QStringLiteral("floka")), {QStringLiteral("--data-dir"), data});
        }
        QVERIFY(p.waitForFinished(20000));
        QCOMPARE(p.exitStatus(), QProcess::NormalExit);
        QCOMPARE(p.exitCode(), 1);
        const QString err = QString::fromLocal8Bit(p.readAllStandardError());
        QVERIFY2(err.contains(data), qPrintable(err));
        QVERIFY2(err.contains(QStringLiteral("Permission denied")), qPrintable(err));
        QVERIFY2(err.contains(QStringLiteral("--data-dir")) && err.contains(QStringLiteral("FLOKA_HOME")),
                 qPrintable(err));
        QVERIFY(QDir(data).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden).isEmpty());
    }

    void guardInOneProcess()
    {
        QTemporaryDir tmp;
        InstanceGuard first(tmp.path());
        QCOMPARE(first.acquire(), InstanceGuard::Outcome::First);
        QVERIFY(first.listen());
        QSignalSpy raised(&first, &InstanceGuard::raiseRequested);

        {
            InstanceGuard second(tmp.path());
            QCOMPARE(second.acquire(), InstanceGuard::Outcome::Second);
            QVERIFY(second.errorText().isEmpty());
            QVERIFY(second.notifyFirst());
            QVERIFY(raised.wait(5000));
        }
        // A lock held for an hour is still held: only a dead owner makes it stale.
        const QString lockPath = tmp.filePath(QStringLiteral("floka.lock"));
        QFile lockFile(lockPath);
        QVERIFY(lockFile.open(QIODevice::ReadWrite));
        const QDateTime hourAgo = QDateTime::currentDateTime().addSecs(-3600);
        QVERIFY(lockFile.setFileTime(hourAgo, QFileDevice::FileModificationTime));
        lockFile.close();
        InstanceGuard late(tmp.path());
        QCOMPARE(late.acquire(), InstanceGuard::Outcome::Second);

        // Another folder is another program.
        QTemporaryDir other;
        InstanceGuard elsewhere(other.path());
        QCOMPARE(elsewhere.acquire(), InstanceGuard::Outcome::First);
        QVERIFY(InstanceGuard::serverName(tmp.path()) != InstanceGuard::serverName(other.path()));
    }

    void lockOfAnEndedProgramIsTakenOver()
    {
        QTemporaryDir tmp;
        // The lock file an ended program left behind: its process is gone.
        QProcess gone;
        gone.start(QStringLiteral("true"));
        QVERIFY(gone.waitForFinished());
        const qint64 pid = gone.processId() > 0 ? gone.processId() : 999999;
        QFile f(tmp.filePath(QStringLiteral("floka.lock")));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(QByteArray::number(pid) + "\nfloka\n" + QSysInfo::machineHostName().toUtf8() + "\n");
        f.close();
        InstanceGuard g(tmp.path());
        QCOMPARE(g.acquire(), InstanceGuard::Outcome::First);
        // No one answers for a folder without a running program.
        InstanceGuard nobody(tmp.path() + QStringLiteral("/none"));
        QVERIFY(!nobody.notifyFirst(500));
    }

    void dataFolderFromEnvironmentAndErrors()
    {
        QTemporaryDir tmp;
        QProcess cli;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("FLOKA_HOME"), tmp.filePath(QStringLiteral("home")));
        cli.setProcessEnvironment(env);
        cli.start(binary(QStringLiteral("floka-cli")), {QStringLiteral("info")});
        QVERIFY(cli.waitForFinished(20000));
        QCOMPARE(cli.exitCode(), 0);
        QVERIFY(QString::fromUtf8(cli.readAllStandardOutput()).contains(tmp.filePath(QStringLiteral("home/floka.db"))));

        // A data folder below a plain file cannot be created: the error names it.
        QFile blocker(tmp.filePath(QStringLiteral("file")));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        cli.start(binary(QStringLiteral("floka-cli")), {QStringLiteral("--data-dir"), tmp.filePath(QStringLiteral("file/sub")), QStringLiteral("info")});
        QVERIFY(cli.waitForFinished(20000));
        QCOMPARE(cli.exitCode(), 1);
        QVERIFY(QString::fromUtf8(cli.readAllStandardError()).contains(QStringLiteral("file/sub")));
        // The window program says the same, with the way out, and ends with a failure code.
        QProcess gui;
        gui.start(binary(QStringLiteral("floka")),
                  {QStringLiteral("--data-dir"), tmp.filePath(QStringLiteral("file/sub"))});
        QVERIFY(gui.waitForFinished(20000));
        QCOMPARE(gui.exitCode(), 1);
        const QString err = QString::fromLocal8Bit(gui.readAllStandardError());
        QVERIFY2(err.contains(QStringLiteral("file/sub")) && err.contains(QStringLiteral("Not a directory")),
                 qPrintable(err));
        QVERIFY2(err.contains(QStringLiteral("FLOKA_HOME")), qPrintable(err));
    }
};

QTEST_GUILESS_MAIN(TestStartup)
#include "tst_startup.moc"
