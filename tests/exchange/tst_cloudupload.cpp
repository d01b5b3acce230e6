#include "cloudsim.h"
#include "core/app/settings.h"
#include "core/app/shell.h"
#include "core/db/appcontext.h"
#include "core/db/gender.h"
#include "core/exchange/cloudsettings.h"
#include "core/exchange/cloudupload.h"
#include "core/i18n/translator.h"
#include "exchange/awaittask.h"
#include "support/fakedialogs.h"
#include "support/testenv.h"

#include <QDir>
#include <QFile>
#include <QSqlQuery>
#include <QSslKey>
#include <QSslServer>
#include <QSslSocket>
#include <QTcpServer>
#include <QTimer>
#include <QtTest>

namespace {

struct RecordingShell : Shell
{
    QStringList opened;
    bool openUrl(const QString& url) override
    {
        opened << url;
        return true;
    }
};

struct RecordingProgress : UploadProgress
{
    bool shown = false;
    int max = -1;
    int min = -1;
    int steps = 0;
    int ticks = 0;
    void showPanel() override { shown = true; }
    void hidePanel() override { shown = false; }
    void setMaximum(int m) override { max = m; }
    void setMinimum(int m) override { min = m; }
    int maximum() const override { return max; }
    void stepIt() override { ++steps; }
    void animate() override { ++ticks; }
};

// One test's world: a data folder pointing at a fresh cloud service, a database, dialogs.
struct World
{
    TempDataDir dir;
    CloudSim sim;
    FakeDialogs dialogs;
    RecordingShell shell;
    RecordingProgress progress;
    std::unique_ptr<AppContext> dm;

    explicit World(const QString& extraSettings = QString(), const QString& mode = QStringLiteral("1"))
    {
        if (!sim.start()) qFatal("cloudsim cannot listen");
        // The local service speaks plain http, which has to be allowed.
        dir.writeSettings(QStringLiteral("[Cloud]\nendpoint=") + sim.endpoint() + QStringLiteral("\nmode=") +
                          mode + QStringLiteral("\nurl=https://portal.example.net/farm\nallow_insecure=1\n") +
                          extraSettings);
        dm = std::make_unique<AppContext>(dialogs);
        Shell::setInstance(&shell);
    }
    ~World() { Shell::setInstance(nullptr); }

    // A test series with n weighings of 1000 + i grams; returns its _id.
    int addSeries(int n, int house = 7, const QString& sn = QStringLiteral("1234-5678"), int farm = 3)
    {
        const int id = dm->insert_testseries(17, house, QDateTime(QDate(2024, 3, 5), QTime(6, 30)), sn,
                                             1709620200, 1, farm);
        dm->beginTransaction();
        for (int i = 0; i < n; ++i)
            dm->insert_measure(id, 1000 + i, genderOfCode(i % 3 + 1), i + 1, 1,
                               QDateTime(QDate(2024, 3, 5), QTime(6, 30)).addSecs(i));
        dm->commit();
        return id;
    }
    bool sent(int id)
    {
        QSqlQuery q(dm->connection());
        q.exec(QStringLiteral("SELECT send FROM testseries WHERE _id = %1").arg(id));
        return q.next() && q.value(0).toInt() == 1;
    }
    void exec(const QString& sql)
    {
        QSqlQuery q(dm->connection());
        if (!q.exec(sql)) qFatal("test SQL failed");
    }
    // Every read of the weighings fails from the one with _id `firstBad` on, as a page damaged
    // under the running program does: the table goes behind a view whose weight turns into an
    // integer overflow there. The rows before it read as they are.
    void failWeighingReadsFrom(int firstBad)
    {
        exec(QStringLiteral("ALTER TABLE measurements RENAME TO measurements_kept"));
        exec(QStringLiteral("CREATE VIEW measurements AS SELECT _id, testseries_id, CASE WHEN _id >= %1 THEN "
                            "abs(-9223372036854775807 - 1) ELSE value END AS value, mt, timestamp, number, "
                            "gender1, gender FROM measurements_kept")
                 .arg(firstBad));
    }
    int firstWeighingOf(int id)
    {
        QSqlQuery q(dm->connection());
        if (!q.exec(QStringLiteral("SELECT min(_id) FROM measurements WHERE testseries_id = %1").arg(id)) ||
            !q.next())
            qFatal("test SQL failed");
        return q.value(0).toInt();
    }
    // Series the service holds for a house, with their weighing counts.
    QList<int> heldForHouse(int house) const
    {
        QList<int> r;
        for (const CloudSim::Series& s : sim.series())
            if (s.header.value(QStringLiteral("house_id")).toInt() == house) r << int(s.weighings.size());
        return r;
    }
    // Sizes of the weighing chunks the service received.
    QList<int> chunkSizes() const
    {
        QList<int> r;
        for (const auto& q : sim.requests(QStringLiteral("insert_measurements_array")))
            r << int(q.array().size());
        return r;
    }
};

// A self-signed certificate for 127.0.0.1, valid 2000 to 2999, and its key: test material only.
const char TestCert[] = "-----BEGIN CERTIFICATE-----\n"
                        "MIIBUDCB9qADAgECAhRlgoqGRjhRorrv4BnjPcnDH2invTAKBggqhkjOPQQDAjAU\n"
                        "MRIwEAYDVQQDDAkxMjcuMC4wLjEwIBcNMDAwMTAxMDAwMDAwWhgPMjk5OTEyMzEw\n"
                        "MDAwMDBaMBQxEjAQBgNVBAMMCTEyNy4wLjAuMTBZMBMGByqGSM49AgEGCCqGSM49\n"
                        "AwEHA0IABDp0r3JbnPvnT+NIBTsTr6cmlCEQVUAHmPjB82xekzFa3pd6jr63vKO1\n"
                        "VLtjtVUka0MKOKHUE+5oa+mh0Z/rRZGjJDAiMA8GA1UdEwEB/wQFMAMBAf8wDwYD\n"
                        "VR0RBAgwBocEfwAAATAKBggqhkjOPQQDAgNJADBGAiEAp5C7SWMNeAn/w//Cu8H/\n"
                        "rqDS9vzOme2yWFmOi2Z/9j0CIQDUcSlWhNK4CpifTAkUZtt6QHYs5z/sBfvxchwc\n"
                        "kD9oBg==\n"
                        "-----END CERTIFICATE-----\n";
const char TestKey[] = "-----BEGIN PRIVATE KEY-----\n"
                       "MIGHAgEAMBMGByqGSM49AgEGCCqGSM49AwEHBG0wawIBAQQggWaUqvCGaB+D/Td9\n"
                       "5NaM9WAd3it9y+rSnwfGoA2qXqKhRANCAAQ6dK9yW5z750/jSAU7E6+nJpQhEFVA\n"
                       "B5j4wfNsXpMxWt6Xeo6+t7yjtVS7Y7VVJGtDCjih1BPuaGvpodGf60WR\n"
                       "-----END PRIVATE KEY-----\n";

// A minimal HTTPS service on 127.0.0.1: it keeps what it was sent and answers {"success":true}.
struct TlsService
{
    QSslServer server;
    QByteArray received;
    // Answer as an HTTP/1.0 service: no length, the end of the answer is the end of the
    // connection, closed without the TLS goodbye as such services often do.
    bool unsized = false;

    TlsService()
    {
        QSslConfiguration conf = QSslConfiguration::defaultConfiguration();
        conf.setLocalCertificate(QSslCertificate(QByteArray(TestCert)));
        conf.setPrivateKey(QSslKey(QByteArray(TestKey), QSsl::Ec));
        server.setSslConfiguration(conf);
        QObject::connect(&server, &QTcpServer::pendingConnectionAvailable, [this] {
            auto* s = qobject_cast<QSslSocket*>(server.nextPendingConnection());
            if (!s) return;
            QObject::connect(s, &QSslSocket::readyRead, [this, s] {
                received += s->readAll();
                const qsizetype end = received.indexOf("\r\n\r\n");
                if (end < 0) return;
                qsizetype length = 0;
                for (const QByteArray& line : received.left(end).split('\n'))
                    if (line.toLower().startsWith("content-length:"))
                        length = line.mid(15).trimmed().toLongLong();
                if (received.size() < end + 4 + length) return;
                if (unsized) {
                    s->write("HTTP/1.0 200 OK\r\nContent-Type: application/json\r\n\r\n{\"success\":true}");
                    s->flush();
                    // The encrypted bytes are on their way; the socket goes without its goodbye.
                    QTimer::singleShot(50, s, [s] { s->abort(); });
                    return;
                }
                s->write("HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: 16\r\n"
                         "Connection: close\r\n\r\n{\"success\":true}");
                s->disconnectFromHost();
            });
        });
    }
};

// Everything the event log of a data folder holds.
QString logText(const TempDataDir& dir)
{
    QString all;
    const QDir logs(dir.file(QStringLiteral("Protokoll")));
    for (const QString& f : logs.entryList(QDir::Files, QDir::Name)) {
        QFile file(logs.filePath(f));
        if (file.open(QIODevice::ReadOnly)) all += QString::fromUtf8(file.readAll());
    }
    return all;
}

CloudSim::Behaviour answer(const QString& text)
{
    CloudSim::Behaviour b;
    if (!CloudSim::parseBehaviour(text, b)) qFatal("bad behaviour in test table");
    return b;
}

// The menu command, run to its end.
CloudUpload::Outcome runMenuCommand(CloudUpload& up)
{
    startAndWait(&up, &CloudUpload::finished, [&up] { up.start(); });
    return up.outcome();
}

} // namespace

class TestCloudUpload : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void nothingUnsent();
    void chunks_data();
    void chunks();
    void seriesWithoutWeighingsIsSkipped();
    void readErrorPartWay_data();
    void readErrorPartWay();
    void partialSeriesIsNamed_data();
    void partialSeriesIsNamed();
    void unreadableAnswerIsSaidInTheUsersLanguage();
    void weighingPayloadIsExact();
    void headerPayloadAndRequestForm();
    void refusedHeader_data();
    void refusedHeader();
    void brokenAnswers_data();
    void brokenAnswers();
    void slowServiceKeepsTheEventLoopRunning();
    void answersWithoutLength();
    void marksThatCannotBeWritten_data();
    void marksThatCannotBeWritten();
    void tlsCertificateIsVerified_data();
    void tlsCertificateIsVerified();
    void droppedConnectionsAreNotResent_data();
    void droppedConnectionsAreNotResent();
    void farmNumbers_data();
    void farmNumbers();
    void insecureEndpoint();
    void answersThenCleanRun_data();
    void answersThenCleanRun();
    void passwords_data();
    void passwords();
    void destinationQuestion_data();
    void destinationQuestion();
    void typedQuestions_data();
    void typedQuestions();
    void urls_data();
    void urls();
    void ownPasswordIsKeptPrivate();
    void probe_data();
    void probe();
    void unsetAddressIsSaidFirst();
    void deviceAndReset_data();
    void deviceAndReset();
    void devicePassword();
};

void TestCloudUpload::nothingUnsent()
{
    World w;
    const int id = w.addSeries(3);
    w.exec(QStringLiteral("UPDATE testseries SET send = 1 WHERE _id = %1").arg(id));
    CloudUpload up(*w.dm, w.dm->translator(), w.dm->eventLog(), w.dialogs, &w.progress);
    w.dialogs.answer(Dialogs::AnsweredYes); // upload?
    QCOMPARE(runMenuCommand(up), CloudUpload::Outcome::UpToDate);
    QVERIFY(w.sim.requests().isEmpty());
    QVERIFY(!w.progress.shown);
    QCOMPARE(w.progress.max, 0);
    QCOMPARE(w.progress.min, 0);
    QCOMPARE(w.dialogs.messages(), QStringList({"Wollen Sie Ihre Daten hochladen?",
                                                "Ihre Datenbank ist auf dem aktuellsten Stand!"}));
    QCOMPARE(w.dialogs.asked.last().captions, QStringList({"OK"}));
    QCOMPARE(w.shell.opened, QStringList({"https://portal.example.net/farm"}));
}

void TestCloudUpload::chunks_data()
{
    QTest::addColumn<int>("weighings");
    QTest::addColumn<QStringList>("chunkAnswers");
    QTest::addColumn<QList<int>>("sizes");
    QTest::addColumn<bool>("sent");
    QTest::addColumn<int>("refusals"); // "Fehler beim Einlesen der Messungen" shown

    QTest::newRow("250 all accepted") << 250 << QStringList() << QList<int>{100, 100, 50} << true << 0;
    QTest::newRow("250 third refused")
        << 250 << QStringList{"ok", "ok", "success-false"} << QList<int>{100, 100, 50} << false << 1;
    QTest::newRow("250 third Result 0")
        << 250 << QStringList{"ok", "ok", "result-0"} << QList<int>{100, 100, 50} << false << 0;
    // The series stops at its first refused chunk: nothing more of it goes out.
    QTest::newRow("250 first refused")
        << 250 << QStringList{"success-false"} << QList<int>{100} << false << 1;
    QTest::newRow("250 second Result 0")
        << 250 << QStringList{"ok", "result-0"} << QList<int>{100, 100} << false << 0;
    QTest::newRow("exactly 100") << 100 << QStringList() << QList<int>{100} << true << 0;
    QTest::newRow("101") << 101 << QStringList() << QList<int>{100, 1} << true << 0;
    QTest::newRow("200") << 200 << QStringList() << QList<int>{100, 100} << true << 0;
    QTest::newRow("one") << 1 << QStringList() << QList<int>{1} << true << 0;
}

void TestCloudUpload::chunks()
{
    QFETCH(int, weighings);
    QFETCH(QStringList, chunkAnswers);
    QFETCH(QList<int>, sizes);
    QFETCH(bool, sent);
    QFETCH(int, refusals);

    World w;
    const int id = w.addSeries(weighings);
    QList<CloudSim::Behaviour> script;
    for (const QString& a : chunkAnswers)
        script << answer(a);
    w.sim.script(QStringLiteral("insert_measurements_array"), script);

    CloudUpload up(*w.dm, w.dm->translator(), w.dm->eventLog(), w.dialogs, &w.progress);
    QCOMPARE(awaitTask(up.sendDataTestseries()), sent);
    QCOMPARE(up.sentSeries(), sent ? 1 : 0);
    QCOMPARE(up.notSentSeries(), sent ? 0 : 1);
    QVERIFY(!up.noData());
    QCOMPARE(w.chunkSizes(), sizes);
    QCOMPARE(w.sent(id), sent);
    QCOMPARE(w.dialogs.errors().count(QStringLiteral("Fehler beim Einlesen der Messungen")), refusals);
    QCOMPARE(w.progress.max, 1);
    QCOMPARE(w.progress.steps, 1);
    QVERIFY(w.progress.shown);
    int posted = 0;
    for (int size : sizes)
        posted += size;
    QCOMPARE(w.progress.ticks, posted);

    // every weighing went out at most once, in database order, carrying the service's id of the series
    const int lastId = 1001;
    int expectedValue = 1000;
    for (const auto& r : w.sim.requests(QStringLiteral("insert_measurements_array")))
        for (const QJsonValue& v : r.array()) {
            QCOMPARE(v.toObject().value(QStringLiteral("value")).toInt(), expectedValue++);
            QCOMPARE(v.toObject().value(QStringLiteral("testseries_id")).toInt(), lastId);
        }
    QCOMPARE(expectedValue, 1000 + posted);
    // A series the service did not take whole, of which it holds some weighings, is named in
    // the run's remarks: its next upload sends it whole under a new header.
    QCOMPARE(up.partialSeries().size(), !sent && w.chunkSizes().size() > 1 ? 1 : 0);
}

// A series without weighings has nothing for the service: no header is posted for it, at any
// run, it stays unsent (it may still be filled), and the run names it.
void TestCloudUpload::seriesWithoutWeighingsIsSkipped()
{
    World w;
    const int empty = w.addSeries(0, 1);
    const int full = w.addSeries(5, 2);
    CloudUpload up(*w.dm, w.dm->translator(), w.dm->eventLog(), w.dialogs, &w.progress);
    w.dialogs.answer(Dialogs::AnsweredYes);
    QCOMPARE(runMenuCommand(up), CloudUpload::Outcome::Uploaded);
    QVERIFY(!w.sent(empty));
    QVERIFY(w.sent(full));
    QCOMPARE(w.progress.steps, 1);
    QCOMPARE(up.withoutWeighings(), QStringList{"17 (1234-5678)"});
    QCOMPARE(w.dialogs.messages().last(),
             QStringLiteral("Die Daten wurden erfolgreich in die Datenbank gespeichert!\n"
                            "Messreihen ohne Wägungen wurden nicht gesendet: 17 (1234-5678)"));

    w.dialogs.asked.clear();
    CloudUpload again(*w.dm, w.dm->translator(), w.dm->eventLog(), w.dialogs, &w.progress);
    w.dialogs.answer(Dialogs::AnsweredYes);
    QCOMPARE(runMenuCommand(again), CloudUpload::Outcome::UpToDate);
    QCOMPARE(w.dialogs.messages().last(),
             QStringLiteral("Ihre Datenbank ist auf dem aktuellsten Stand!\n"
                            "Messreihen ohne Wägungen wurden nicht gesendet: 17 (1234-5678)"));
    const auto headers = w.sim.requests(QStringLiteral("insert_testseries"));
    QCOMPARE(headers.size(), 1);
    QCOMPARE(headers[0].object().value(QStringLiteral("house_id")).toInt(), 2);
    QCOMPARE(w.chunkSizes(), QList<int>{5});

    // Filled later, it goes like any other.
    w.exec(QStringLiteral("INSERT INTO measurements (testseries_id, value, mt, timestamp, number, gender1) "
                          "VALUES (%1, 990, 1, '2024-03-05 07:00:00', 1, 1)")
               .arg(empty));
    CloudUpload filled(*w.dm, w.dm->translator(), w.dm->eventLog(), w.dialogs, &w.progress);
    QVERIFY(awaitTask(filled.sendDataTestseries()));
    QVERIFY(w.sent(empty));
    QVERIFY(filled.withoutWeighings().isEmpty());
}

// The weighings of a series cannot be read to their end (a damaged page): the run ends there
// with the database's message, nothing of that series goes out, it stays unsent, and so do the
// series after it; what was sent whole before it stays marked.
void TestCloudUpload::readErrorPartWay_data()
{
    QTest::addColumn<int>("readable"); // weighings of the damaged series read before the error
    QTest::newRow("after 150 of 250") << 150;
    QTest::newRow("at the first") << 0;
}

void TestCloudUpload::readErrorPartWay()
{
    QFETCH(int, readable);
    World w;
    const int before = w.addSeries(50, 1);
    const int damaged = w.addSeries(250, 2);
    const int after = w.addSeries(5, 3);
    w.failWeighingReadsFrom(w.firstWeighingOf(damaged) + readable);

    CloudUpload up(*w.dm, w.dm->translator(), w.dm->eventLog(), w.dialogs, &w.progress);
    w.dialogs.answer(Dialogs::AnsweredYes);
    QCOMPARE(runMenuCommand(up), CloudUpload::Outcome::Failed);
    QVERIFY(w.sent(before));
    QVERIFY(!w.sent(damaged));
    QVERIFY(!w.sent(after));
    QCOMPARE(w.heldForHouse(1), QList<int>{50});
    QVERIFY(w.heldForHouse(2).isEmpty());
    QVERIFY(w.heldForHouse(3).isEmpty());
    QCOMPARE(w.chunkSizes(), QList<int>{50});
    const QStringList errs = w.dialogs.errors();
    QCOMPARE(errs.size(), 1);
    QVERIFY2(errs.first().contains(QLatin1String("integer overflow")), qPrintable(errs.first()));
    QCOMPARE(up.sentSeries(), 1);
    QCOMPARE(up.notSentSeries(), 2);
    QVERIFY(w.shell.opened.isEmpty());
}

// A series that the service took part of: the run's remarks name it, with how much the service
// holds, since its next upload posts it whole under a new header; a clean run sends it whole.
void TestCloudUpload::partialSeriesIsNamed_data()
{
    QTest::addColumn<QStringList>("chunkAnswers");
    QTest::addColumn<QString>("remark"); // German; empty: no remark
    const QString again = QStringLiteral(
        " Beim nächsten Upload wird sie ganz gesendet; der Clouddienst hält sie dann womöglich doppelt.");
    QTest::newRow("second chunk refused")
        << QStringList{"ok", "success-false"}
        << QStringLiteral("Messreihe 17 (1234-5678): vom Clouddienst angenommene Wägungen: 100 von 250, dann "
                          "wurde das Senden abgebrochen.") +
               again;
    QTest::newRow("second chunk without answer")
        << QStringList{"ok", "broken"}
        << QStringLiteral(
               "Messreihe 17 (1234-5678): sicher angenommene Wägungen: 100 von 250; ob die folgenden "
               "(100) ankamen, ist unbekannt.") +
               again;
    QTest::newRow("first chunk without answer")
        << QStringList{"broken"}
        << QStringLiteral(
               "Messreihe 17 (1234-5678): sicher angenommene Wägungen: 0 von 250; ob die folgenden "
               "(100) ankamen, ist unbekannt.") +
               again;
    // The header alone is there: no weighing of the series can be twice.
    QTest::newRow("first chunk refused") << QStringList{"success-false"} << QString();
}

void TestCloudUpload::partialSeriesIsNamed()
{
    QFETCH(QStringList, chunkAnswers);
    QFETCH(QString, remark);
    World w;
    const int id = w.addSeries(250, 5);
    QList<CloudSim::Behaviour> script;
    for (const QString& a : chunkAnswers)
        script << answer(a);
    w.sim.script(QStringLiteral("insert_measurements_array"), script);

    CloudUpload up(*w.dm, w.dm->translator(), w.dm->eventLog(), w.dialogs, &w.progress);
    w.dialogs.answer(Dialogs::AnsweredYes);
    QCOMPARE(runMenuCommand(up), CloudUpload::Outcome::Failed);
    QVERIFY(!w.sent(id));
    QCOMPARE(w.chunkSizes().size(), chunkAnswers.size()); // nothing after the first failed chunk
    const QString shown = w.dialogs.asked.last().text;
    if (remark.isEmpty()) {
        QVERIFY(up.partialSeries().isEmpty());
        QVERIFY2(!shown.contains(QLatin1String("doppelt")), qPrintable(shown));
    } else {
        QCOMPARE(up.partialSeries(), QStringList{remark});
        QVERIFY2(shown.endsWith(QLatin1Char('\n') + remark), qPrintable(shown));
        QVERIFY(logText(w.dir).contains(QStringLiteral("womöglich doppelt")));
    }

    CloudUpload clean(*w.dm, w.dm->translator(), w.dm->eventLog(), w.dialogs, &w.progress);
    QVERIFY(awaitTask(clean.sendDataTestseries()));
    QVERIFY(w.sent(id));
    QVERIFY(w.heldForHouse(5).contains(250));
}

// An answer whose keys are missing is said in the user's language, not with the JSON model's
// German words; the raw answer is in the log for whoever looks after the service.
void TestCloudUpload::unreadableAnswerIsSaidInTheUsersLanguage()
{
    World w(QStringLiteral("[General]\nlang=en\n"));
    QVERIFY(TranslatorFile::installShipped(w.dir.path(), qEnvironmentVariable("FLOKA_BINARY_DIR")));
    w.dm->translator().startLanguage(QStringLiteral("en"));
    const int id = w.addSeries(3);
    w.sim.setAnswer(QStringLiteral("insert_measurements_array"), answer(QStringLiteral("missing:success")));
    CloudUpload up(*w.dm, w.dm->translator(), w.dm->eventLog(), w.dialogs, &w.progress);
    w.dialogs.answer(Dialogs::AnsweredYes);
    QCOMPARE(runMenuCommand(up), CloudUpload::Outcome::Failed);
    QVERIFY(!w.sent(id));
    const QStringList errs = w.dialogs.errors();
    QCOMPARE(errs.size(), 1);
    QVERIFY2(errs.first().startsWith(QLatin1String("The answer of the cloud service could not be read")),
             qPrintable(errs.first()));
    QVERIFY2(!errs.first().contains(QLatin1String("Unbekannter")), qPrintable(errs.first()));
    const QString log = logText(w.dir);
    QVERIFY2(log.contains(QLatin1String("insert_measurements_array")) &&
                 log.contains(QLatin1String("{\"Result\":1}")),
             qPrintable(log));
}

void TestCloudUpload::weighingPayloadIsExact()
{
    World w;
    const int id = w.addSeries(0);
    w.exec(QStringLiteral(
               "INSERT INTO measurements (testseries_id, value, timestamp, number, mt, gender1) VALUES "
               "(%1, 1234.9, '2024-03-05 06:31:02', 1, 1, 2),"
               "(%1, 4500, '2024-03-05 06:32:00', 2, 3, 3),"
               "(%1, 999.99, '2024-03-05 23:59:59', 3, 1, 1)")
               .arg(id));
    CloudUpload up(*w.dm, w.dm->translator(), w.dm->eventLog(), w.dialogs, &w.progress);
    QVERIFY(awaitTask(up.sendDataTestseries()));
    const auto chunks = w.sim.requests(QStringLiteral("insert_measurements_array"));
    QCOMPARE(chunks.size(), 1);
    QCOMPARE(
        chunks[0].json,
        QStringLiteral(
            R"([{"testseries_id":1001,"value":1234,"timestamp":"2024-03-05 06:31:02","mt":1,"gender":2},)"
            R"({"testseries_id":1001,"value":4500,"timestamp":"2024-03-05 06:32:00","mt":3,"gender":3},)"
            R"({"testseries_id":1001,"value":999,"timestamp":"2024-03-05 23:59:59","mt":1,"gender":1}])"));
    QVERIFY(w.sent(id));
    QCOMPARE(w.sim.seriesById(1001).weighings.size(), 3);
}

void TestCloudUpload::headerPayloadAndRequestForm()
{
    World w;
    w.addSeries(1, 7, QStringLiteral("SN \"7\" & Co+1"), 3);
    w.addSeries(1, 8);
    CloudUpload up(*w.dm, w.dm->translator(), w.dm->eventLog(), w.dialogs, &w.progress);
    QVERIFY(awaitTask(up.sendDataTestseries()));
    const auto all = w.sim.requests();
    QCOMPARE(all.size(), 4);
    const auto& h = all[0];
    QCOMPARE(h.procedure, QStringLiteral("insert_testseries"));
    const QString expected =
        QStringLiteral("{\"dev_sn\":\"SN \\\"7\\\" & Co+1\",\"farm_id\":3,\"house_id\":7,"
                       "\"date\":\"2024-03-05\",\"dev_testseries_id\":17}");
    QCOMPARE(h.json, expected);
    // the three fields in their order, values percent-encoded
    QVERIFY(h.body.startsWith("password=HsgoRkeTnW&procedure=insert_testseries&json=%7B%22dev_sn%22"));
    QVERIFY(!h.body.contains(' '));
    QCOMPARE(h.header("Content-Type"), QByteArray("application/x-www-form-urlencoded"));
    QCOMPARE(h.header("Accept"),
             QByteArray("text/html,application/xhtml+xml,application/xml;q=0.9,*/*;q=0.8"));
    QCOMPARE(h.header("User-Agent"), QByteArray("Mozilla/3.0 (compatible; Indy Library)"));
    QCOMPARE(h.path, QStringLiteral("/android"));
    // one connection per post, so no post goes out on a connection the service has given up
    for (const auto& r : all)
        QCOMPARE(r.header("Connection").toLower(), QByteArray("close"));
    // the session cookie of the first answer comes back with every later request
    QVERIFY(h.header("Cookie").isEmpty());
    for (int i = 1; i < all.size(); ++i)
        QCOMPARE(all[i].header("Cookie"), QByteArray("floka_session=1"));
}

void TestCloudUpload::refusedHeader_data()
{
    QTest::addColumn<QString>("headerAnswer");
    QTest::addColumn<QString>("message");
    QTest::newRow("success false") << "success-false"
                                   << "Error beim Einlesen der Header";
    QTest::newRow("Result 0") << "result-0"
                              << "Fehler beim Einlesen der Header";
}

void TestCloudUpload::refusedHeader()
{
    QFETCH(QString, headerAnswer);
    QFETCH(QString, message);
    World w;
    const int refused = w.addSeries(3, 1);
    const int accepted = w.addSeries(2, 2);
    w.sim.script(QStringLiteral("insert_testseries"), {answer(headerAnswer)});
    CloudUpload up(*w.dm, w.dm->translator(), w.dm->eventLog(), w.dialogs, &w.progress);
    w.dialogs.answer(Dialogs::AnsweredYes);
    QCOMPARE(runMenuCommand(up), CloudUpload::Outcome::Failed);
    QCOMPARE(w.dialogs.errors(), QStringList{message});
    // no weighings for the refused one; the next series still goes
    QCOMPARE(w.chunkSizes(), QList<int>{2});
    QVERIFY(!w.sent(refused));
    QVERIFY(w.sent(accepted));
    QCOMPARE(w.progress.steps, 1);
    QVERIFY(!w.progress.shown); // the counts are in the message; no panel is left standing
    QVERIFY(w.shell.opened.isEmpty());
}

void TestCloudUpload::brokenAnswers_data()
{
    QTest::addColumn<QString>("procedure");
    QTest::addColumn<QString>("behaviour");
    // The post's own error, which stops the run alone: null for none, empty for any text, else
    // how it begins.
    QTest::addColumn<QString>("postError");
    QTest::addColumn<QString>("stopError"); // what stops the run when the post itself went well

    const QString none;
    const QString any = QLatin1String("");
    const QString dropped = QStringLiteral("Der Clouddienst hat die Verbindung ohne Antwort beendet.");
    const QString late = QStringLiteral("Der Clouddienst hat nicht rechtzeitig geantwortet");
    const QString unreadable = QStringLiteral("Die Antwort des Clouddienstes konnte nicht gelesen werden; "
                                              "der Upload wurde abgebrochen. Die Antwort "
                                              "steht im Protokoll.");
    QTest::newRow("header: Result missing") << "insert_testseries"
                                            << "missing:Result" << none << unreadable;
    QTest::newRow("header: lastId missing") << "insert_testseries"
                                            << "missing:lastId" << none << unreadable;
    QTest::newRow("header: success missing") << "insert_testseries"
                                             << "missing:success" << none << unreadable;
    QTest::newRow("header: connection dropped") << "insert_testseries"
                                                << "broken" << dropped << none;
    QTest::newRow("header: HTTP 500") << "insert_testseries"
                                      << "http-error" << any << none;
    QTest::newRow("header: not JSON") << "insert_testseries"
                                      << "not-json" << none << unreadable;
    QTest::newRow("header: redirect not followed") << "insert_testseries"
                                                   << "redirect" << none << unreadable;
    QTest::newRow("header: hangs") << "insert_testseries"
                                   << "hang" << late << none;
    QTest::newRow("chunk: success missing") << "insert_measurements_array"
                                            << "missing:success" << none << unreadable;
    QTest::newRow("chunk: Result missing") << "insert_measurements_array"
                                           << "missing:Result" << none << unreadable;
    QTest::newRow("chunk: refused without error") << "insert_measurements_array"
                                                  << "success-false-no-error" << none << unreadable;
    QTest::newRow("chunk: connection dropped") << "insert_measurements_array"
                                               << "broken" << dropped << none;
    QTest::newRow("chunk: HTTP 500") << "insert_measurements_array"
                                     << "http-error" << any << none;
    QTest::newRow("chunk: hangs") << "insert_measurements_array"
                                  << "hang" << late << none;
    QTest::newRow("dead service") << ""
                                  << "dead" << any << none;
}

void TestCloudUpload::brokenAnswers()
{
    QFETCH(QString, procedure);
    QFETCH(QString, behaviour);
    QFETCH(QString, postError);
    QFETCH(QString, stopError);

    quint16 deadPort = 0;
    if (behaviour == QLatin1String("dead")) {
        // a port that was free a moment ago: nothing listens there any more
        QTcpServer probe;
        QVERIFY(probe.listen(QHostAddress::LocalHost, 0));
        deadPort = probe.serverPort();
        probe.close();
    }
    World w;
    if (deadPort)
        Settings().setValue(Keys::CloudEndpoint, QStringLiteral("http://127.0.0.1:%1/android").arg(deadPort));
    const int id = w.addSeries(3);
    const int other = w.addSeries(3, 8);
    if (!deadPort) w.sim.setAnswer(procedure, answer(behaviour));

    CloudUpload up(*w.dm, w.dm->translator(), w.dm->eventLog(), w.dialogs, &w.progress);
    // the hanging service is given up on quickly here; every other answer has the normal limit,
    // so that a slow machine does not turn it into a timeout
    if (behaviour == QLatin1String("hang")) up.client().setTimeoutMs(300);
    w.dialogs.answer(Dialogs::AnsweredYes);
    QCOMPARE(runMenuCommand(up), CloudUpload::Outcome::Failed);
    // the run stopped: the second series was not offered and nothing is marked sent
    QVERIFY(!w.sent(id));
    QVERIFY(!w.sent(other));
    // A failed post is not repeated, not even by the network layer when the connection dropped
    // after the request went out: the service got the header (and the chunk) exactly once.
    const auto headers = w.sim.requests(QStringLiteral("insert_testseries"));
    QCOMPARE(headers.size(), deadPort ? 0 : 1);
    for (const auto& h : headers)
        QCOMPARE(h.object().value(QStringLiteral("house_id")).toInt(), 7);
    QCOMPARE(w.sim.requests(QStringLiteral("insert_measurements_array")).size(),
             procedure == QLatin1String("insert_measurements_array") ? 1 : 0);
    // Both series hold weighings and are unsent, whichever way the run stopped.
    QCOMPARE(up.sentSeries(), 0);
    QCOMPARE(up.notSentSeries(), 2);
    // One message: the post's own error says what happened; an empty answer's "missing key"
    // would only add a German line that says nothing.
    const QStringList errs = w.dialogs.errors();
    QCOMPARE(errs.size(), 1);
    if (postError.isNull()) {
        // Below it, for a chunk, the remark on what the service may hold (partialSeriesIsNamed).
        QCOMPARE(errs.first().section(QLatin1Char('\n'), 0, 0), stopError);
        QCOMPARE(errs.first().contains(QLatin1Char('\n')),
                 procedure == QLatin1String("insert_measurements_array"));
    } else {
        QVERIFY(!errs.first().isEmpty());
        QVERIFY2(errs.first().startsWith(postError), qPrintable(errs.first()));
        QVERIFY2(!errs.first().contains(QLatin1String("Unbekannter Key")), qPrintable(errs.first()));
    }
    QCOMPARE(w.sim.strayRequests(), 0);
    QVERIFY(w.shell.opened.isEmpty());
}

// An HTTP/1.0 service gives no length and ends its answer by closing the connection: the answer
// is read to that end and taken, and nothing is sent twice.
void TestCloudUpload::answersWithoutLength()
{
    World w;
    const int a = w.addSeries(130, 1);
    const int b = w.addSeries(20, 2);
    w.sim.setAnswer(QStringLiteral("insert_testseries"), answer(QStringLiteral("unsized")));
    w.sim.setAnswer(QStringLiteral("insert_measurements_array"), answer(QStringLiteral("unsized")));
    CloudUpload up(*w.dm, w.dm->translator(), w.dm->eventLog(), w.dialogs, &w.progress);
    bool sent = false;
    try {
        sent = awaitTask(up.sendDataTestseries());
    } catch (const FlokaError& e) {
        QFAIL(qPrintable(e.text()));
    }
    QVERIFY2(sent, qPrintable(w.dialogs.errors().join(QLatin1Char('|'))));
    QVERIFY(w.dialogs.errors().isEmpty());
    QVERIFY(w.sent(a) && w.sent(b));
    QCOMPARE(up.sentSeries(), 2);
    QCOMPARE(w.sim.requests(QStringLiteral("insert_testseries")).size(), 2);
    QCOMPARE(w.chunkSizes(), (QList<int>{100, 30, 20}));
    QCOMPARE(w.sim.series().size(), 2);
}

void TestCloudUpload::marksThatCannotBeWritten_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("file written by a newer version") << "newer";
    QTest::newRow("file that takes no writes") << "query-only";
}

// A file that cannot take the marks is refused before the first post: a series posted and not
// marked would be posted again at every run. Every series with weighings counts as not sent.
void TestCloudUpload::marksThatCannotBeWritten()
{
    QFETCH(QString, how);
    World w;
    w.addSeries(3, 1);
    w.addSeries(4, 2);
    w.addSeries(0, 3);
    if (how == QLatin1String("newer")) {
        w.exec(QStringLiteral("PRAGMA user_version = 99"));
        w.dm.reset();
        w.dm = std::make_unique<AppContext>(w.dialogs);
        QVERIFY(w.dm->isReadOnly());
    } else {
        w.exec(QStringLiteral("PRAGMA query_only = 1"));
    }
    w.dialogs.asked.clear();
    CloudUpload up(*w.dm, w.dm->translator(), w.dm->eventLog(), w.dialogs, &w.progress);
    w.dialogs.answer(Dialogs::AnsweredYes);
    QCOMPARE(runMenuCommand(up), CloudUpload::Outcome::Failed);
    QVERIFY(w.sim.requests().isEmpty());
    QCOMPARE(up.sentSeries(), 0);
    QCOMPARE(up.notSentSeries(), 2);
    const QStringList errs = w.dialogs.errors();
    QCOMPARE(errs.size(), 1);
    QVERIFY2(errs.first().contains(QStringLiteral("kann nicht beschrieben werden")),
             qPrintable(errs.first()));
}

// A slow answer within the time limit is waited for; meanwhile the event loop runs (timers fire,
// windows repaint), and the post still returns its answer to the caller in order.
void TestCloudUpload::slowServiceKeepsTheEventLoopRunning()
{
    World w;
    const int id = w.addSeries(150);
    w.sim.setAnswer(QStringLiteral("insert_testseries"), answer(QStringLiteral("late:200")));
    w.sim.setAnswer(QStringLiteral("insert_measurements_array"), answer(QStringLiteral("late:200")));
    int ticks = 0;
    QTimer tick;
    QObject::connect(&tick, &QTimer::timeout, [&ticks] { ++ticks; });
    tick.start(10);
    CloudUpload up(*w.dm, w.dm->translator(), w.dm->eventLog(), w.dialogs, &w.progress);
    QVERIFY(awaitTask(up.sendDataTestseries()));
    tick.stop();
    QVERIFY(ticks > 0);
    QVERIFY(w.dialogs.errors().isEmpty());
    QCOMPARE(w.sim.requests(QStringLiteral("insert_testseries")).size(), 1);
    QCOMPARE(w.chunkSizes(), (QList<int>{100, 50}));
    QVERIFY(w.sent(id));
}

void TestCloudUpload::tlsCertificateIsVerified_data()
{
    QTest::addColumn<bool>("trusted"); // the service's certificate is among the trusted ones
    QTest::addColumn<bool>("unsized"); // an HTTP/1.0 answer without length, ended by closing
    QTest::newRow("unknown certificate: refused") << false << false;
    QTest::newRow("trusted certificate: accepted") << true << false;
    QTest::newRow("trusted certificate, answer without length") << true << true;
}

// Certificates are verified: a service whose certificate nobody vouches for gets no request.
void TestCloudUpload::tlsCertificateIsVerified()
{
    QFETCH(bool, trusted);
    QFETCH(bool, unsized);
    if (!QSslSocket::supportsSsl()) QSKIP("this Qt has no TLS backend");
    TlsService service;
    service.unsized = unsized;
    QVERIFY(service.server.listen(QHostAddress::LocalHost, 0));

    const QSslConfiguration before = QSslConfiguration::defaultConfiguration();
    if (trusted) {
        QSslConfiguration conf = before;
        conf.addCaCertificate(QSslCertificate(QByteArray(TestCert)));
        QSslConfiguration::setDefaultConfiguration(conf);
    }
    CloudClient client(QStringLiteral("https://127.0.0.1:%1/android").arg(service.server.serverPort()));
    const CloudClient::Reply r =
        awaitTask(client.post(QStringLiteral("pw"), QStringLiteral("reset_scale"), QStringLiteral("{}")));
    QSslConfiguration::setDefaultConfiguration(before);

    QVERIFY2(r.ok == trusted, qPrintable(r.error));
    if (trusted) {
        QCOMPARE(r.body, QByteArray(R"({"success":true})"));
        QVERIFY(service.received.contains("procedure=reset_scale"));
    } else {
        QVERIFY(!r.error.isEmpty());
        QVERIFY(r.body.isEmpty());
        QVERIFY(service.received.isEmpty());
    }
}

void TestCloudUpload::droppedConnectionsAreNotResent_data()
{
    QTest::addColumn<QString>("procedure");
    QTest::newRow("device") << "insert_device";
    QTest::newRow("reset") << "reset_scale";
}

// The administrator posts go through the same client: a dropped connection shows one error and
// the service saw the request once.
void TestCloudUpload::droppedConnectionsAreNotResent()
{
    QFETCH(QString, procedure);
    World w;
    w.sim.setAnswer(procedure, answer(QStringLiteral("broken")));
    CloudUpload up(*w.dm, w.dm->translator(), w.dm->eventLog(), w.dialogs);
    const QString status = procedure == QLatin1String("insert_device")
                               ? awaitTask(up.registerDevice(QStringLiteral("1"), QStringLiteral("2")))
                               : awaitTask(up.resetScale(QStringLiteral("1")));
    QVERIFY(status.isNull());
    QCOMPARE(w.sim.requests(procedure).size(), 1);
    QCOMPARE(w.dialogs.errors(), QStringList{"Der Clouddienst hat die Verbindung ohne Antwort beendet."});
    // and the next post goes out normally
    w.sim.setAnswer(procedure, answer(QStringLiteral("ok")));
    QCOMPARE(awaitTask(up.resetScale(QStringLiteral("2"))),
             QStringLiteral("Gerät wurde erfolgreich hinzugefügt"));
}

void TestCloudUpload::farmNumbers_data()
{
    QTest::addColumn<QString>("farm"); // SQL for farms_id of the first series
    QTest::addColumn<int>("sentFarm"); // the farm_id it is sent with; -1: not sent
    QTest::newRow("none") << "NULL" << 0;
    QTest::newRow("empty text") << "''" << 0;
    QTest::newRow("blank") << "'  '" << 0;
    QTest::newRow("a number as text") << "'12'" << 12;
    QTest::newRow("not a number") << "'Nord'" << -1;
}

// A series without a farm number goes out with 0; one whose farm is no number at all stays
// unsent with a log line naming it, and the others go out all the same.
void TestCloudUpload::farmNumbers()
{
    QFETCH(QString, farm);
    QFETCH(int, sentFarm);
    World w;
    const int odd = w.addSeries(2, 1);
    const int normal = w.addSeries(3, 2);
    w.exec(QStringLiteral("UPDATE testseries SET farms_id = %1 WHERE _id = %2").arg(farm).arg(odd));
    CloudUpload up(*w.dm, w.dm->translator(), w.dm->eventLog(), w.dialogs, &w.progress);
    w.dialogs.answer(Dialogs::AnsweredYes);
    const CloudUpload::Outcome outcome = runMenuCommand(up);
    QVERIFY(w.sent(normal));
    QCOMPARE(w.sent(odd), sentFarm >= 0);
    const auto headers = w.sim.requests(QStringLiteral("insert_testseries"));
    if (sentFarm >= 0) {
        QCOMPARE(outcome, CloudUpload::Outcome::Uploaded);
        QCOMPARE(headers.size(), 2);
        QCOMPARE(headers[0].object().value(QStringLiteral("farm_id")).toInt(-1), sentFarm);
        QVERIFY(w.dialogs.errors().isEmpty());
    } else {
        QCOMPARE(outcome, CloudUpload::Outcome::Failed);
        QCOMPARE(headers.size(), 1);
        QCOMPARE(headers[0].object().value(QStringLiteral("house_id")).toInt(), 2);
        QCOMPARE(w.dialogs.messages().last(),
                 QStringLiteral(
                     "Nicht alle Messreihen wurden hochgeladen: 1 gesendet, 1 nicht gesendet. Die nicht "
                     "gesendeten werden beim nächsten Upload erneut gesendet."));
        QVERIFY(w.shell.opened.isEmpty());
        QVERIFY(logText(w.dir).contains(
            QStringLiteral("Messreihe %1 (Seriennummer 1234-5678, Nr. 17) nicht hochgeladen: "
                           "'Nord' ist kein gültiger ganzzahliger Wert")
                .arg(odd)));
    }
}

void TestCloudUpload::insecureEndpoint()
{
    // Plain http without allow_insecure: nothing goes out, and the farmer is told why.
    World w;
    Settings().setValue(Keys::CloudAllowInsecure, QStringLiteral("0"));
    const int id = w.addSeries(3);
    CloudUpload up(*w.dm, w.dm->translator(), w.dm->eventLog(), w.dialogs, &w.progress);
    w.dialogs.answer(Dialogs::AnsweredYes);
    QCOMPARE(runMenuCommand(up), CloudUpload::Outcome::Failed);
    QVERIFY(w.sim.requests().isEmpty());
    QVERIFY(!w.sent(id));
    QCOMPARE(
        w.dialogs.errors(),
        QStringList{
            QStringLiteral("Die Adresse des Clouddienstes ist unverschlüsselt (http://); Passwort und Daten "
                           "würden lesbar übertragen. Nichts wurde gesendet: ") +
            w.sim.endpoint()});
    QVERIFY(w.shell.opened.isEmpty());
    // The administrator requests are refused the same way.
    QVERIFY(awaitTask(up.resetScale(QStringLiteral("1"))).isNull());
    QVERIFY(w.sim.requests().isEmpty());
}

void TestCloudUpload::answersThenCleanRun_data()
{
    QTest::addColumn<QString>("procedure"); // whose answers are scripted; empty: none
    QTest::addColumn<QStringList>("answers");
    QTest::addColumn<bool>("closeAfterReply");
    QTest::addColumn<int>("sent");    // series sent whole by the first run
    QTest::addColumn<int>("notSent"); // series the first run reported as not sent; -1: the run stopped
    // Three series of 250, 5 and 120 weighings, sent in this order.
    QTest::newRow("header refused") << "insert_testseries" << QStringList{"success-false"} << false << 2 << 1;
    QTest::newRow("header Result 0") << "insert_testseries" << QStringList{"ok", "result-0"} << false << 2
                                     << 1;
    QTest::newRow("middle chunk refused")
        << "insert_measurements_array" << QStringList{"ok", "success-false"} << false << 2 << 1;
    QTest::newRow("last chunk Result 0")
        << "insert_measurements_array" << QStringList{"ok", "ok", "result-0"} << false << 2 << 1;
    QTest::newRow("chunks of two series refused")
        << "insert_measurements_array" << QStringList{"success-false", "ok", "success-false"} << false << 1
        << 2;
    QTest::newRow("connection dropped at a chunk")
        << "insert_measurements_array" << QStringList{"ok", "broken"} << false << 0 << -1;
    QTest::newRow("service closes silently after each reply") << "" << QStringList{} << true << 3 << 0;
}

// The service misbehaves in one run; a clean run afterwards leaves every series sent, and the
// service holds each one's weighings complete exactly once.
void TestCloudUpload::answersThenCleanRun()
{
    QFETCH(QString, procedure);
    QFETCH(QStringList, answers);
    QFETCH(bool, closeAfterReply);
    QFETCH(int, sent);
    QFETCH(int, notSent);

    World w;
    const QList<int> sizes{250, 5, 120};
    QList<int> ids;
    for (int i = 0; i < sizes.size(); ++i)
        ids << w.addSeries(sizes[i], 10 + i);
    QList<CloudSim::Behaviour> script;
    for (const QString& a : answers)
        script << answer(a);
    if (!procedure.isEmpty()) w.sim.script(procedure, script);
    w.sim.setCloseAfterReply(closeAfterReply);

    {
        CloudUpload up(*w.dm, w.dm->translator(), w.dm->eventLog(), w.dialogs, &w.progress);
        w.dialogs.answer(Dialogs::AnsweredYes);
        const CloudUpload::Outcome outcome = runMenuCommand(up);
        QVERIFY2(outcome == (notSent == 0 ? CloudUpload::Outcome::Uploaded : CloudUpload::Outcome::Failed),
                 qPrintable(w.dialogs.errors().join(QLatin1Char('|'))));
        int marked = 0;
        for (int id : ids)
            marked += w.sent(id) ? 1 : 0;
        QCOMPARE(marked, sent);
        const QStringList said = w.dialogs.messages();
        QCOMPARE(said.contains(QStringLiteral("Die Daten wurden erfolgreich in die Datenbank gespeichert!")),
                 notSent == 0);
        // The counts first; remarks on series the service took part of may follow.
        if (notSent > 0)
            QVERIFY2(said.last().startsWith(
                         QStringLiteral("Nicht alle Messreihen wurden hochgeladen: %1 gesendet, "
                                        "%2 nicht gesendet. Die nicht gesendeten werden beim "
                                        "nächsten Upload erneut gesendet.")
                             .arg(sent)
                             .arg(notSent)),
                     qPrintable(said.last()));
        if (notSent > 0)
            QVERIFY2(logText(w.dir).contains(QStringLiteral("nicht hochgeladen: ")),
                     qPrintable(logText(w.dir)));
        QCOMPARE(w.sim.staleRequests(), 0);
    }

    w.sim.setCloseAfterReply(false);
    w.dialogs.asked.clear();
    CloudUpload clean(*w.dm, w.dm->translator(), w.dm->eventLog(), w.dialogs, &w.progress);
    w.dialogs.answer(Dialogs::AnsweredYes);
    QCOMPARE(runMenuCommand(clean),
             sent == 3 ? CloudUpload::Outcome::UpToDate : CloudUpload::Outcome::Uploaded);
    QVERIFY(w.dialogs.errors().isEmpty());
    for (int i = 0; i < ids.size(); ++i) {
        QVERIFY(w.sent(ids[i]));
        int complete = 0;
        for (const CloudSim::Series& s : w.sim.series()) {
            if (s.header.value(QStringLiteral("house_id")).toInt() != 10 + i) continue;
            QVERIFY(s.weighings.size() <= sizes[i]); // nothing twice under one id
            if (s.weighings.size() == sizes[i]) ++complete;
        }
        QCOMPARE(complete, 1);
    }
}

void TestCloudUpload::passwords_data()
{
    QTest::addColumn<QString>("setting"); // the [Cloud] pw line, or empty for none
    QTest::addColumn<QString>("expected");
    QTest::newRow("absent") << ""
                            << "HsgoRkeTnW";
    QTest::newRow("empty value") << "pw=\n"
                                 << "HsgoRkeTnW";
    QTest::newRow("own password") << "pw=s3cret&+x\n"
                                  << "s3cret&+x";
}

void TestCloudUpload::passwords()
{
    QFETCH(QString, setting);
    QFETCH(QString, expected);
    World w(setting);
    w.addSeries(1);
    CloudUpload up(*w.dm, w.dm->translator(), w.dm->eventLog(), w.dialogs, &w.progress);
    QCOMPARE(up.GetPw(), expected);
    QVERIFY(awaitTask(up.sendDataTestseries()));
    // the header always goes with the service's own password, the weighings with ours
    QCOMPARE(w.sim.requests(QStringLiteral("insert_testseries"))[0].password, QStringLiteral("HsgoRkeTnW"));
    QCOMPARE(w.sim.requests(QStringLiteral("insert_measurements_array"))[0].password, expected);
    QCOMPARE(awaitTask(up.registerDevice(QStringLiteral("1"), QStringLiteral("2"))),
             QStringLiteral("Gerät wurde erfolgreich hinzugefügt"));
    QCOMPARE(w.sim.requests(QStringLiteral("insert_device"))[0].password, expected);
}

// Questions answered through UploadQuestions decide the run, and none of them reaches the
// message boxes, whatever their wording.
struct ScriptedUploadQuestions : UploadQuestions
{
    Destination destination = Destination::Cancel;
    bool upload = false;
    QStringList asked;
    Destination chooseDestination() override
    {
        asked << QStringLiteral("destination");
        return destination;
    }
    bool uploadNow() override
    {
        asked << QStringLiteral("upload");
        return upload;
    }
};

void TestCloudUpload::typedQuestions_data()
{
    QTest::addColumn<int>("destination");
    QTest::addColumn<bool>("upload");
    QTest::addColumn<int>("outcome");
    QTest::addColumn<QString>("storedMode");
    QTest::addColumn<QStringList>("asked");
    QTest::addColumn<int>("boxes"); // message boxes left: the success message only
    using D = UploadQuestions::Destination;
    QTest::newRow("cloud, upload") << int(D::Cloud) << true << int(CloudUpload::Outcome::Uploaded) << "1"
                                   << QStringList{"destination", "upload"} << 1;
    QTest::newRow("cloud, not now") << int(D::Cloud) << false << int(CloudUpload::Outcome::Cancelled) << "1"
                                    << QStringList{"destination", "upload"} << 0;
    QTest::newRow("database") << int(D::Database) << true << int(CloudUpload::Outcome::OwnDatabase) << "2"
                              << QStringList{"destination"} << 0;
    QTest::newRow("cancel") << int(D::Cancel) << true << int(CloudUpload::Outcome::Cancelled) << "0"
                            << QStringList{"destination"} << 0;
}

void TestCloudUpload::typedQuestions()
{
    QFETCH(int, destination);
    QFETCH(bool, upload);
    QFETCH(int, outcome);
    QFETCH(QString, storedMode);
    QFETCH(QStringList, asked);
    QFETCH(int, boxes);

    World w(QString(), QStringLiteral("0"));
    const int id = w.addSeries(2);
    w.dialogs.answer(Dialogs::AnsweredOk); // the success message
    ScriptedUploadQuestions q;
    q.destination = UploadQuestions::Destination(destination);
    q.upload = upload;
    CloudUpload up(*w.dm, w.dm->translator(), w.dm->eventLog(), w.dialogs, &w.progress);
    up.setQuestions(&q);
    QCOMPARE(int(runMenuCommand(up)), outcome);
    QCOMPARE(q.asked, asked);
    QCOMPARE(Settings().value(Keys::CloudMode), storedMode);
    QCOMPARE(w.sent(id), outcome == int(CloudUpload::Outcome::Uploaded));
    QCOMPARE(int(w.dialogs.asked.size()), boxes);
}

void TestCloudUpload::destinationQuestion_data()
{
    QTest::addColumn<QString>("mode");
    QTest::addColumn<QList<int>>("answers");
    QTest::addColumn<int>("outcome");
    QTest::addColumn<QString>("storedMode");
    QTest::addColumn<int>("headers");

    QTest::newRow("0: Ja, then upload") << "0" << QList<int>{Dialogs::AnsweredYes, Dialogs::AnsweredYes}
                                        << int(CloudUpload::Outcome::Uploaded) << "1" << 1;
    QTest::newRow("0: Ja, then Nein") << "0" << QList<int>{Dialogs::AnsweredYes, Dialogs::AnsweredNo}
                                      << int(CloudUpload::Outcome::Cancelled) << "1" << 0;
    QTest::newRow("0: Datenbank") << "0" << QList<int>{Dialogs::AnsweredNo}
                                  << int(CloudUpload::Outcome::OwnDatabase) << "2" << 0;
    QTest::newRow("0: Abbrechen") << "0" << QList<int>{Dialogs::AnsweredCancel}
                                  << int(CloudUpload::Outcome::Cancelled) << "0" << 0;
    QTest::newRow("2: the own database")
        << "2" << QList<int>{} << int(CloudUpload::Outcome::OwnDatabase) << "2" << 0;
    QTest::newRow("1: Nein") << "1" << QList<int>{Dialogs::AnsweredNo} << int(CloudUpload::Outcome::Cancelled)
                             << "1" << 0;
}

void TestCloudUpload::destinationQuestion()
{
    QFETCH(QString, mode);
    QFETCH(QList<int>, answers);
    QFETCH(int, outcome);
    QFETCH(QString, storedMode);
    QFETCH(int, headers);

    World w(QString(), mode);
    const int id = w.addSeries(2);
    for (int a : answers)
        w.dialogs.answer(a);
    CloudUpload up(*w.dm, w.dm->translator(), w.dm->eventLog(), w.dialogs, &w.progress);
    QCOMPARE(int(runMenuCommand(up)), outcome);
    QCOMPARE(Settings().value(Keys::CloudMode), storedMode);
    QCOMPARE(w.sim.requests(QStringLiteral("insert_testseries")).size(), headers);
    QCOMPARE(w.sent(id), headers > 0);
    QVERIFY(!w.dialogs.unansweredQuestion);
    if (mode == QLatin1String("0")) {
        const auto& q = w.dialogs.asked.first();
        QCOMPARE(q.text,
                 QStringLiteral(
                     "Wollen Sie unseren Clouddienst nutzen oder die Daten in Ihrer Datenbank speichern?"));
        QCOMPARE(q.captions, QStringList({"In die Cloud hochladen", "Eigene Datenbank", "Abbrechen"}));
        QCOMPARE(q.buttons, Dialogs::Buttons(Dialogs::YesButton) | Dialogs::NoButton | Dialogs::CancelButton);
    }
    if (outcome == int(CloudUpload::Outcome::Uploaded)) {
        QCOMPARE(w.dialogs.messages().last(),
                 QStringLiteral("Die Daten wurden erfolgreich in die Datenbank gespeichert!"));
        QVERIFY(!w.progress.shown); // OK hides the panel
        QCOMPARE(w.shell.opened, QStringList{"https://portal.example.net/farm"});
    }
    if (storedMode == QLatin1String("2")) {
        // and every later run goes to the own database too, without asking again, and sends
        // nothing to the cloud service
        w.dialogs.asked.clear();
        CloudUpload later(*w.dm, w.dm->translator(), w.dm->eventLog(), w.dialogs, &w.progress);
        QCOMPARE(runMenuCommand(later), CloudUpload::Outcome::OwnDatabase);
        QVERIFY(w.dialogs.asked.isEmpty());
        QVERIFY(w.sim.requests().isEmpty());
    }
}

void TestCloudUpload::urls_data()
{
    QTest::addColumn<QString>("settings");
    QTest::addColumn<QString>("url0");
    QTest::addColumn<QString>("url1");
    QTest::newRow("set") << "url=https://portal.example.net/farm"
                         << "https://portal.example.net/farm/android"
                         << "https://portal.example.net/farm";
    QTest::newRow("trailing slash") << "url=https://portal.example.net/"
                                    << "https://portal.example.net/android"
                                    << "https://portal.example.net/";
    // no portal set: the service's own host; no service either: nothing to open
    QTest::newRow("empty, service set") << "url=\nendpoint=https://svc.example.org:8443/api/android?x=1"
                                        << "https://svc.example.org:8443/android"
                                        << "https://svc.example.org:8443/";
    QTest::newRow("nothing set") << "url="
                                 << ""
                                 << "";
}

void TestCloudUpload::urls()
{
    QFETCH(QString, settings);
    QFETCH(QString, url0);
    QFETCH(QString, url1);
    TempDataDir dir;
    dir.writeSettings(QStringLiteral("[Cloud]\n") + settings + QLatin1Char('\n'));
    FakeDialogs dlg;
    AppContext dm(dlg);
    CloudUpload up(dm, dm.translator(), dm.eventLog(), dlg);
    QCOMPARE(up.GetUrl(0), url0);
    QCOMPARE(up.GetUrl(1), url1);
    // no address is made up for the service
    if (!settings.contains(QLatin1String("endpoint="))) QVERIFY(up.endpoint().isEmpty());
}

// The password typed in the settings goes into a file only its owner may read, never into
// settings.ini, and is what the weighings are sent with; removing it brings the service's back.
void TestCloudUpload::ownPasswordIsKeptPrivate()
{
    World w;
    w.addSeries(1);
    const auto tr = [](const QString& s) { return s; };
    CloudSettings::storePassword(QStringLiteral("geheim 42"), tr);
    const QFileInfo file(CloudSettings::passwordFile());
    QVERIFY(file.exists());
    QCOMPARE(file.permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther | QFileDevice::WriteGroup |
                                   QFileDevice::WriteOther),
             QFileDevice::Permissions());
    QFile ini(Settings().path());
    QVERIFY(ini.open(QIODevice::ReadOnly));
    QVERIFY(!ini.readAll().contains("geheim"));
    QVERIFY(CloudSettings::hasStoredPassword());

    CloudUpload up(*w.dm, w.dm->translator(), w.dm->eventLog(), w.dialogs, &w.progress);
    QCOMPARE(up.GetPw(), QStringLiteral("geheim 42"));
    QVERIFY(awaitTask(up.sendDataTestseries()));
    QCOMPARE(w.sim.requests(QStringLiteral("insert_measurements_array"))[0].password, QStringLiteral("geheim 42"));

    CloudSettings::storePassword(QString(), tr);
    QVERIFY(!CloudSettings::hasStoredPassword());
    QCOMPARE(up.GetPw(), QStringLiteral("HsgoRkeTnW"));
}

void TestCloudUpload::probe_data()
{
    QTest::addColumn<QString>("address"); // "sim", "dead", or the address itself
    QTest::addColumn<bool>("allowInsecure");
    QTest::addColumn<QString>("behaviour");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<bool>("sent");
    QTest::addColumn<QString>("says"); // the start of the text
    QTest::newRow("answers") << "sim" << true << "ok" << true << true << "Der Clouddienst unter http://127.0.0.1:";
    QTest::newRow("not set") << "" << true << "ok" << false << false
                             << "Die Adresse des Clouddienstes ist nicht eingestellt.";
    QTest::newRow("blank") << "   " << true << "ok" << false << false
                           << "Die Adresse des Clouddienstes ist nicht eingestellt.";
    QTest::newRow("no address") << "cloud" << true << "ok" << false << false
                                << "Ungültige Adresse des Clouddienstes: cloud";
    QTest::newRow("plain http") << "sim" << false << "ok" << false << false
                                << "Die Adresse des Clouddienstes ist unverschlüsselt";
    QTest::newRow("nobody there") << "dead" << true << "ok" << false << true
                                  << "Die Anfrage an den Clouddienst http://127.0.0.1:";
    QTest::newRow("refused") << "sim" << true << "success-false" << false << true
                             << "Der Clouddienst unter http://127.0.0.1:";
    QTest::newRow("web page") << "sim" << true << "not-json" << false << true
                              << "Unter http://127.0.0.1:";
    QTest::newRow("server error") << "sim" << true << "http-error" << false << true
                                  << "Die Anfrage an den Clouddienst http://127.0.0.1:";
}

void TestCloudUpload::probe()
{
    QFETCH(QString, address);
    QFETCH(bool, allowInsecure);
    QFETCH(QString, behaviour);
    QFETCH(bool, ok);
    QFETCH(bool, sent);
    QFETCH(QString, says);
    World w;
    CloudSim::Behaviour b;
    QVERIFY(CloudSim::parseBehaviour(behaviour, b));
    w.sim.setAnswer(QStringLiteral("insert_measurements_array"), b);
    if (address == QLatin1String("sim")) {
        address = w.sim.endpoint();
    } else if (address == QLatin1String("dead")) {
        QTcpServer gone;
        QVERIFY(gone.listen(QHostAddress::LocalHost, 0));
        address = QStringLiteral("http://127.0.0.1:%1/android").arg(gone.serverPort());
        gone.close();
    }
    const CloudCheck c = awaitTask(
        CloudCheck::probe(address, QStringLiteral("pw1"), allowInsecure, [](const QString& s) { return s; }));
    QVERIFY2(c.text.startsWith(says), qPrintable(c.text));
    QCOMPARE(c.ok, ok);
    QCOMPARE(c.sent, sent);
    // a probe stores nothing: an empty list of weighings, with the password given
    const auto posts = w.sim.requests();
    QCOMPARE(posts.size(), address.startsWith(w.sim.endpoint()) && sent ? 1 : 0);
    for (const auto& r : posts) {
        QCOMPARE(r.procedure, QStringLiteral("insert_measurements_array"));
        QCOMPARE(r.json, QStringLiteral("[]"));
        QCOMPARE(r.password, QStringLiteral("pw1"));
    }
    QVERIFY(w.sim.series().isEmpty());
}

// Without a service address the upload says so before it asks or sends anything, and leaves
// no panel behind.
void TestCloudUpload::unsetAddressIsSaidFirst()
{
    World w;
    Settings().setValue(Keys::CloudEndpoint, QString());
    const int id = w.addSeries(2);
    CloudUpload up(*w.dm, w.dm->translator(), w.dm->eventLog(), w.dialogs, &w.progress);
    QCOMPARE(runMenuCommand(up), CloudUpload::Outcome::Failed);
    QVERIFY(w.dialogs.messages().isEmpty()); // not even "upload now?"
    QCOMPARE(w.dialogs.errors().size(), 1);
    QVERIFY2(w.dialogs.errors().first().startsWith(QStringLiteral("Die Adresse des Clouddienstes ist nicht eingestellt.")),
             qPrintable(w.dialogs.errors().first()));
    QVERIFY(w.sim.requests().isEmpty());
    QVERIFY(!w.sent(id));
    QVERIFY(!w.progress.shown);
    QVERIFY(w.shell.opened.isEmpty());
}

void TestCloudUpload::deviceAndReset_data()
{
    QTest::addColumn<QString>("behaviour");
    QTest::addColumn<QString>("deviceStatus"); // null: the post failed and its error was shown
    QTest::addColumn<QString>("resetLine");
    QTest::newRow("accepted") << "ok"
                              << "Gerät wurde erfolgreich hinzugefügt"
                              << "Gerät wurde erfolgreich hinzugefügt";
    QTest::newRow("refused") << "success-false"
                             << "Fehler beim hochladen"
                             << R"({"Result":1,"error":"simulated refusal","success":false})";
    QTest::newRow("dropped") << "broken" << QString() << QString();
}

void TestCloudUpload::deviceAndReset()
{
    QFETCH(QString, behaviour);
    QFETCH(QString, deviceStatus);
    QFETCH(QString, resetLine);
    World w;
    w.sim.setAnswer(QStringLiteral("insert_device"), answer(behaviour));
    w.sim.setAnswer(QStringLiteral("reset_scale"), answer(behaviour));
    CloudUpload up(*w.dm, w.dm->translator(), w.dm->eventLog(), w.dialogs);
    QCOMPARE(awaitTask(up.registerDevice(QStringLiteral("12\"34"), QStringLiteral("pw x"))), deviceStatus);
    QCOMPARE(awaitTask(up.resetScale(QStringLiteral("5678"))), resetLine);
    QCOMPARE(w.sim.requests(QStringLiteral("insert_device"))[0].json,
             QStringLiteral(R"({"dev_sn":"12\"34","dev_pw":"pw x"})"));
    QCOMPARE(w.sim.requests(QStringLiteral("reset_scale"))[0].json, QStringLiteral(R"({"sn":"5678"})"));
    QCOMPARE(w.dialogs.errors().size(), deviceStatus.isNull() ? 2 : 0);
    if (behaviour == QLatin1String("ok")) {
        QCOMPARE(w.sim.devices().size(), 1);
        QCOMPARE(w.sim.devices()[0].value(QStringLiteral("dev_sn")).toString(), QStringLiteral("12\"34"));
        QCOMPARE(w.sim.resets(), QStringList{"5678"});
    }
}

void TestCloudUpload::devicePassword()
{
    QRandomGenerator rng(42);
    QString len;
    const QString pw = CloudUpload::generatePassword(len, rng);
    QCOMPARE(len, QStringLiteral("8"));
    QCOMPARE(pw.size(), 8);
    len = QStringLiteral("9");
    QCOMPARE(CloudUpload::generatePassword(len, rng).size(), 9);
    QCOMPARE(CloudUpload::PasswordAlphabet.size(), 60);
    // every character of the alphabet can come, o and O never
    QSet<QChar> seen;
    len = QStringLiteral("3000");
    for (QChar c : CloudUpload::generatePassword(len, rng)) {
        QVERIFY(CloudUpload::PasswordAlphabet.contains(c));
        seen.insert(c);
    }
    QCOMPARE(seen.size(), 60);
    QVERIFY(!seen.contains(QLatin1Char('o')) && !seen.contains(QLatin1Char('O')));

    // the newest device row proposes the serial number
    TempDataDir dir;
    FakeDialogs dlg;
    AppContext dm(dlg);
    QCOMPARE(CloudUpload::newestDeviceSn(dm), QString());
    QSqlQuery q(dm.connection());
    QVERIFY(q.exec(
        QStringLiteral("INSERT INTO houseslist (number, dev_sn) VALUES (1, 'A-1'), (2, 'B-2'), (3, 'C-3')")));
    QVERIFY(q.exec(QStringLiteral("DELETE FROM houseslist WHERE dev_sn = 'C-3'")));
    QCOMPARE(CloudUpload::newestDeviceSn(dm), QStringLiteral("B-2"));
}

QTEST_GUILESS_MAIN(TestCloudUpload)
#include "tst_cloudupload.moc"
