// floka-cli on a database that is damaged, and on one that lies where nothing can be written:
// every command that reads says what happened in its exit code, and nothing is written into
// either file.

#include "core/db/datamodule.h"
#include "support/cliprocess.h"
#include "support/fakedialogs.h"
#include "support/testenv.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QtTest>
#include <memory>

namespace {

QByteArray digestOf(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256)
                                       : QByteArray();
}

QString report(const CliRun& r)
{
    return QStringLiteral("exit %1\n--- out\n%2--- err\n%3").arg(r.exitCode).arg(r.out, r.err);
}

} // namespace

class TstDbCli : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void damagedOrReadOnly_data()
    {
        QTest::addColumn<QString>("place");       // damaged: pages overwritten; readonly: a read-only mount
        QTest::addColumn<QStringList>("command"); // after --data-dir
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("said"); // a piece of standard output and error
        const QStringList info{QStringLiteral("info")};
        const QStringList stats{QStringLiteral("stats"), QStringLiteral("--series"), QStringLiteral("1")};
        const QStringList import{QStringLiteral("target"), QStringLiteral("import"),
                                 sourcePath(QStringLiteral("resources/targets/example-made-up.csv")),
                                 QStringLiteral("--name"), QStringLiteral("Kurve")};
        QTest::newRow("info, damaged") << "damaged" << info << 1 << "ist beschädigt";
        QTest::newRow("stats, damaged") << "damaged" << stats << 1 << "ist beschädigt";
        QTest::newRow("target import, damaged") << "damaged" << import << 1 << "ist beschädigt";
        QTest::newRow("info, read-only medium") << "readonly" << info << 0 << "Nur zum Lesen geöffnet";
        QTest::newRow("stats, read-only medium") << "readonly" << stats << 0 << "Anzahl\t2000";
        QTest::newRow("target import, read-only medium") << "readonly" << import << 1 << "nur zum Lesen";
    }
    void damagedOrReadOnly()
    {
        QFETCH(QString, place);
        QFETCH(QStringList, command);
        QFETCH(int, exitCode);
        QFETCH(QString, said);

        TempDataDir dir;
        dir.writeSettings(QStringLiteral("[General]\nlang=de\n"));
        const QString db = dir.file(QStringLiteral("floka.db"));
        {
            FakeDialogs dialogs;
            Tdm dm(dialogs);
            QCOMPARE(dm.journalMode(), QStringLiteral("wal"));
            const int id = dm.insert_testseries(1, 3, QDateTime(QDate(2025, 5, 12), QTime(6, 0)),
                                                QStringLiteral("8001-0001"), 1747029600, 1, 1);
            QCOMPARE(id, 1);
            QSqlQuery q(dm.connection());
            QVERIFY(q.exec(QStringLiteral(
                "WITH RECURSIVE s(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM s WHERE i < 2000) "
                "INSERT INTO measurements (testseries_id, value, mt, number, gender1, timestamp) "
                "SELECT 1, 1000 + i % 700, 1, i, 1, '2025-05-12 06:00:00' FROM s")));
        }
        CliOptions options;
        if (place == QLatin1String("damaged")) {
            QFile f(db);
            QVERIFY(f.open(QIODevice::ReadWrite));
            const qint64 page = 4096, middle = f.size() / page / 2;
            for (qint64 p : {middle, middle + 1}) {
                QVERIFY(f.seek(p * page));
                QCOMPARE(f.write(QByteArray(64, '\xa5')), 64);
            }
        } else {
            // The data folder mounted read-only in a namespace of the command's own: what a copied
            // backup on a stick or a share mounted read-only is.
            if (QStandardPaths::findExecutable(QStringLiteral("unshare")).isEmpty())
                QSKIP("unshare is needed for a read-only mount");
            options.wrapper =
                QStringList{QStringLiteral("unshare"),
                            QStringLiteral("-rm"),
                            QStringLiteral("sh"),
                            QStringLiteral("-c"),
                            QStringLiteral("mount -o bind,ro \"$0\" \"$0\" || exit 97; exec \"$@\""),
                            dir.path()};
        }
        const QByteArray before = digestOf(db);
        // The database and whatever SQLite keeps beside it (its log, its shared memory).
        const QStringList dbFiles{QStringLiteral("floka.db*")};
        const QStringList files = QDir(dir.path()).entryList(dbFiles, QDir::Files);
        const CliRun r = runCli(QStringList{QStringLiteral("--data-dir"), dir.path()} + command, options);
        if (r.exitCode == 97) QSKIP("no read-only mount can be made here");
        QVERIFY2(r.exitCode == exitCode, qPrintable(report(r)));
        QVERIFY2(QString(r.out + r.err).contains(said), qPrintable(report(r)));
        if (place == QLatin1String("damaged") && command.first() == QLatin1String("info"))
            QVERIFY2(!r.out.contains(QLatin1String("Messreihen:")), qPrintable(report(r)));
        QCOMPARE(digestOf(db), before);
        QCOMPARE(QDir(dir.path()).entryList(dbFiles, QDir::Files), files);
    }
};

QTEST_GUILESS_MAIN(TstDbCli)
#include "tst_cli.moc"
