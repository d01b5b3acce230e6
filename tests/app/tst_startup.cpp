#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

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
        QCOMPARE(first.state(), QProcess::Running);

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
    }
};

QTEST_GUILESS_MAIN(TestStartup)
#include "tst_startup.moc"
