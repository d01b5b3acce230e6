// floka-cli on a database that is damaged, and on one that lies where nothing can be written:
// every command that reads says what happened in its exit code, and nothing is written into
// either file. What only reads (info, stats, export, the phone pages) works on a read-only
// medium; what stores refuses before it starts.

#include "core/db/appcontext.h"
#include "support/cliprocess.h"
#include "support/fakedialogs.h"
#include "support/testenv.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QProcess>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QTcpServer>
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

// A data folder whose database holds series 1 of house 3 with 2000 weighings, closed as the
// program leaves it (write-ahead log folded in, no log or shared memory beside it).
bool fillDatabase(const TempDataDir& dir)
{
    dir.writeSettings(QStringLiteral("[General]\nlang=de\n"));
    FakeDialogs dialogs;
    AppContext dm(dialogs);
    if (dm.journalMode() != QLatin1String("wal")) return false;
    const int id = dm.insert_testseries(1, 3, QDateTime(QDate(2025, 5, 12), QTime(6, 0)),
                                        QStringLiteral("8001-0001"), 1747029600, 1, 1);
    QSqlQuery q(dm.connection());
    return id == 1 && q.exec(QStringLiteral(
                          "WITH RECURSIVE s(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM s WHERE i < 2000) "
                          "INSERT INTO measurements (testseries_id, value, mt, number, gender1, timestamp) "
                          "SELECT 1, 1000 + i % 700, 1, i, 1, '2025-05-12 06:00:00' FROM s"));
}

// Runs floka-cli with the data folder mounted read-only in a namespace of its own: what a copied
// backup on a stick or a share mounted read-only is. Empty when no such mount can be made here.
QStringList readOnlyMount(const QString& folder)
{
    if (QStandardPaths::findExecutable(QStringLiteral("unshare")).isEmpty()) return {};
    return QStringList{QStringLiteral("unshare"),
                       QStringLiteral("-rm"),
                       QStringLiteral("sh"),
                       QStringLiteral("-c"),
                       QStringLiteral("mount -o bind,ro \"$0\" \"$0\" || exit 97; exec \"$@\""),
                       folder};
}

} // namespace

class TstDbCli : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void damagedOrReadOnly_data()
    {
        QTest::addColumn<QString>("place");       // damaged: pages overwritten; readonly: a read-only mount
        QTest::addColumn<QStringList>("command"); // after --data-dir; OUT a folder outside, SCALE a listening port
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("said"); // a piece of standard output and error
        const QStringList info{QStringLiteral("info")};
        const QStringList stats{QStringLiteral("stats"), QStringLiteral("--series"), QStringLiteral("1")};
        const QStringList import{QStringLiteral("target"), QStringLiteral("import"),
                                 sourcePath(QStringLiteral("resources/targets/example-made-up.csv")),
                                 QStringLiteral("--name"), QStringLiteral("Kurve")};
        const QStringList serve{QStringLiteral("serve"), QStringLiteral("--listen"), QStringLiteral("127.0.0.1:0")};
        const QStringList exportTo{QStringLiteral("export"), QStringLiteral("--series"), QStringLiteral("1"),
                                   QStringLiteral("--out"), QStringLiteral("OUT")};
        const QStringList readout{QStringLiteral("readout"), QStringLiteral("--port"), QStringLiteral("SCALE"),
                                  QStringLiteral("--all"), QStringLiteral("--yes")};
        QTest::newRow("info, damaged") << "damaged" << info << 1 << "ist beschädigt";
        QTest::newRow("stats, damaged") << "damaged" << stats << 1 << "ist beschädigt";
        QTest::newRow("target import, damaged") << "damaged" << import << 1 << "ist beschädigt";
        // Refused before it listens: no phone is given a link to pages that cannot be trusted.
        QTest::newRow("serve, damaged") << "damaged" << serve << 1 << "ist beschädigt";
        QTest::newRow("readout, damaged") << "damaged" << readout << 1 << "ist beschädigt";
        QTest::newRow("info, read-only medium") << "readonly" << info << 0 << "Nur zum Lesen geöffnet";
        QTest::newRow("stats, read-only medium") << "readonly" << stats << 0 << "Anzahl\t2000";
        QTest::newRow("target import, read-only medium") << "readonly" << import << 1 << "nur zum Lesen";
        // An export only reads: the folder it writes to is elsewhere, settings.ini stays as it is.
        QTest::newRow("export, read-only medium") << "readonly" << exportTo << 0 << "Geschrieben:";
        // Refused before the scale is called: nothing is downloaded that cannot be stored.
        QTest::newRow("readout, read-only medium")
            << "readonly" << readout << 1 << "ist nur zum Lesen geöffnet; es kann nichts darin gespeichert werden";
    }
    void damagedOrReadOnly()
    {
        QFETCH(QString, place);
        QFETCH(QStringList, command);
        QFETCH(int, exitCode);
        QFETCH(QString, said);

        TempDataDir dir;
        QVERIFY(fillDatabase(dir));
        const QString db = dir.file(QStringLiteral("floka.db"));
        CliOptions options;
        // The test's own port stands in for the scale, and is watched for a call.
        options.keepEventLoop = true;
        if (place == QLatin1String("damaged")) {
            QVERIFY(damageDatabasePages(db));
        } else {
            options.wrapper = readOnlyMount(dir.path());
            if (options.wrapper.isEmpty()) QSKIP("unshare is needed for a read-only mount");
        }
        QTemporaryDir outside;
        QTcpServer scale;
        QVERIFY(scale.listen(QHostAddress::LocalHost));
        for (QString& a : command) {
            if (a == QLatin1String("OUT")) a = outside.path() + QLatin1Char('/');
            if (a == QLatin1String("SCALE")) a = QStringLiteral("tcp://127.0.0.1:%1").arg(scale.serverPort());
        }
        const QByteArray before = digestOf(db);
        const QByteArray settingsBefore = digestOf(dir.file(QStringLiteral("settings.ini")));
        // The database and whatever SQLite keeps beside it (its log, its shared memory).
        const QStringList dbFiles{QStringLiteral("floka.db*")};
        const QStringList files = QDir(dir.path()).entryList(dbFiles, QDir::Files);
        const CliRun r = runCli(QStringList{QStringLiteral("--data-dir"), dir.path()} + command, options);
        if (r.exitCode == 97) QSKIP("no read-only mount can be made here");
        QVERIFY2(r.exitCode == exitCode, qPrintable(report(r)));
        QVERIFY2(QString(r.out + r.err).contains(said), qPrintable(report(r)));
        if (place == QLatin1String("damaged") && command.first() == QLatin1String("info"))
            QVERIFY2(!r.out.contains(QLatin1String("Messreihen:")), qPrintable(report(r)));
        if (command.first() == QLatin1String("export"))
            QCOMPARE(QDir(outside.path()).entryList(QDir::Files).size(), 1);
        QVERIFY2(!scale.waitForNewConnection(200) && !scale.hasPendingConnections(), "the scale was called");
        QCOMPARE(digestOf(db), before);
        QCOMPARE(digestOf(dir.file(QStringLiteral("settings.ini"))), settingsBefore);
        QCOMPARE(QDir(dir.path()).entryList(dbFiles, QDir::Files), files);
    }

    // The pages for the phone read a backup on a read-only medium as the window does: every page
    // answers, and nothing is written.
    void serveReadsAReadOnlyFolder()
    {
        TempDataDir dir;
        QVERIFY(fillDatabase(dir));
        const QString db = dir.file(QStringLiteral("floka.db"));
        const QByteArray before = digestOf(db);
        CliOptions options;
        options.wrapper = readOnlyMount(dir.path());
        if (options.wrapper.isEmpty()) QSKIP("unshare is needed for a read-only mount");
        QProcess p;
        startCli(p, {QStringLiteral("--data-dir"), dir.path(), QStringLiteral("serve"), QStringLiteral("--listen"),
                     QStringLiteral("127.0.0.1:0")},
                 options);
        QVERIFY(p.waitForStarted());
        QString link;
        QTRY_VERIFY_WITH_TIMEOUT(p.canReadLine() || p.state() == QProcess::NotRunning, 30000);
        if (p.state() == QProcess::NotRunning && p.exitCode() == 97) QSKIP("no read-only mount can be made here");
        link = QString::fromUtf8(p.readLine()).trimmed();
        QVERIFY2(link.startsWith(QLatin1String("http://127.0.0.1:")),
                 qPrintable(link + QString::fromUtf8(p.readAllStandardError())));

        QNetworkAccessManager nam;
        auto status = [&nam](const QUrl& url) {
            QNetworkRequest rq(url);
            rq.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
            QNetworkReply* reply = nam.get(rq);
            QSignalSpy done(reply, &QNetworkReply::finished);
            done.wait(30000);
            const int code = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
            reply->deleteLater();
            return code;
        };
        // The link sets the access cookie, then the pages answer from the read-only file.
        QCOMPARE(status(QUrl(link)), 303);
        const QUrl base = QUrl(link).resolved(QUrl(QStringLiteral("/")));
        QCOMPARE(status(base), 200);
        QCOMPARE(status(base.resolved(QUrl(QStringLiteral("/house/3/series")))), 200);

        p.terminate();
        QVERIFY(p.waitForFinished(30000));
        QCOMPARE(p.exitCode(), 0);
        QCOMPARE(digestOf(db), before);
    }
};

QTEST_GUILESS_MAIN(TstDbCli)
#include "tst_cli.moc"
