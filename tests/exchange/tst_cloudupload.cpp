#include "exchange/cloudworld.h"

// The upload of unsent series: chunks, refusals, broken answers, what is marked sent.
class TestCloudUpload : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void nothingUnsent();
    void chunks_data();
    void chunks();
    void seriesWithoutWeighingsIsSkipped();
    void droppedWhileWaiting();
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
    QCOMPARE(awaitTask(up.sendUnsentSeries()), sent);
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
    QVERIFY(awaitTask(filled.sendUnsentSeries()));
    QVERIFY(w.sent(empty));
    QVERIFY(filled.withoutWeighings().isEmpty());
}

// The upload dropped while it waits for the service (its window closed): it ends there, tells
// nobody, and marks nothing; the next run sends the series whole.
void TestCloudUpload::droppedWhileWaiting()
{
    World w;
    const int id = w.addSeries(150);
    w.sim.setAnswer(QStringLiteral("insert_testseries"), answer(QStringLiteral("late:200")));
    {
        auto up = std::make_unique<CloudUpload>(*w.dm, w.dm->translator(), w.dm->eventLog(), w.dialogs,
                                                &w.progress);
        QSignalSpy ended(up.get(), &CloudUpload::finished);
        w.dialogs.answer(Dialogs::AnsweredYes);
        up->start();
        QVERIFY(up->isRunning());
        up.reset();
        QCOMPARE(ended.size(), 0);
    }
    // Whatever was still queued for the upload finds nobody to resume.
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
    QVERIFY(!w.sent(id));
    QVERIFY(w.sim.requests(QStringLiteral("insert_measurements_array")).isEmpty());

    w.sim.setAnswer(QStringLiteral("insert_testseries"), answer(QStringLiteral("ok")));
    CloudUpload again(*w.dm, w.dm->translator(), w.dm->eventLog(), w.dialogs, &w.progress);
    w.dialogs.answer(Dialogs::AnsweredYes);
    QCOMPARE(runMenuCommand(again), CloudUpload::Outcome::Uploaded);
    QVERIFY(w.sent(id));
    QVERIFY(w.heldForHouse(7).contains(150));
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
    QVERIFY(awaitTask(clean.sendUnsentSeries()));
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
    QVERIFY(awaitTask(up.sendUnsentSeries()));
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
    QVERIFY(awaitTask(up.sendUnsentSeries()));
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
        sent = awaitTask(up.sendUnsentSeries());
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
    QVERIFY(awaitTask(up.sendUnsentSeries()));
    tick.stop();
    QVERIFY(ticks > 0);
    QVERIFY(w.dialogs.errors().isEmpty());
    QCOMPARE(w.sim.requests(QStringLiteral("insert_testseries")).size(), 1);
    QCOMPARE(w.chunkSizes(), (QList<int>{100, 50}));
    QVERIFY(w.sent(id));
}

QTEST_GUILESS_MAIN(TestCloudUpload)
#include "tst_cloudupload.moc"
