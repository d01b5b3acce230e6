/*
 * Tests the cloud upload against a local simulator of the service and a local TLS server, checking
 * what reaches the service, what the farmer is told and which series end up marked as sent. Most
 * tests build a World, whose members used here are an application context, a simulator, fake
 * dialogs, a progress panel, a shell recording opened addresses and a data directory. They add
 * series, run a CloudUpload and compare the simulator's recorded requests, the dialog texts and
 * the sent marks. The `_data` functions supply rows that QtTest runs one by one through the slot
 * of the same name. The process-wide default TLS configuration and the Settings values are changed
 * in some tests and are either restored or set before they are read.
 */
#include "exchange/cloudworld.h"

// The cloud service as the upload meets it: TLS, dropped connections, the numbers and answers it
// takes or refuses, passwords and addresses, the questions before an upload, the probe of the
// settings and the administrator requests.
class TestCloudService : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // QtTest calls each `_data` slot first and then runs its partner once for each row it added,
    // so the paired slots below are always kept together and in step.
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

void TestCloudService::tlsCertificateIsVerified_data()
{
    QTest::addColumn<bool>("trusted"); // the service's certificate is among the trusted ones
    // With no Content-Length, the client can only know the body has ended when the server closes
    // the connection; this row checks that such a body is still read whole.
    QTest::addColumn<bool>("unsized"); // an HTTP/1.0 answer without length, ended by closing
    QTest::newRow("unknown certificate: refused") << false << false;
    QTest::newRow("trusted certificate: accepted") << true << false;
    QTest::newRow("trusted certificate, answer without length") << true << true;
}

// Certificates are verified: a service whose certificate nobody vouches for gets no request.
void TestCloudService::tlsCertificateIsVerified()
{
    QFETCH(bool, trusted);
    QFETCH(bool, unsized);
    // Without a TLS backend, neither the server nor the client could speak TLS, so the test is
    // skipped rather than failed.
    if (!QSslSocket::supportsSsl()) QSKIP("this Qt has no TLS backend");
    TlsService service;
    service.unsized = unsized;
    // Port 0 lets the system pick a free port, which `serverPort()` then reports for the client's
    // address.
    QVERIFY(service.server.listen(QHostAddress::LocalHost, 0));

    // The default configuration is shared by the whole process, so it is saved here and put back
    // right after the post; otherwise the added test CA would still be trusted in the next row and
    // in later tests.
    const QSslConfiguration before = QSslConfiguration::defaultConfiguration();
    if (trusted) {
        QSslConfiguration conf = before;
        // Only the trusted rows add the test certificate as a CA; the untrusted row keeps the
        // system's CAs, which do not vouch for it.
        conf.addCaCertificate(QSslCertificate(QByteArray(TestCert)));
        QSslConfiguration::setDefaultConfiguration(conf);
    }
    CloudClient client(QStringLiteral("https://127.0.0.1:%1/android").arg(service.server.serverPort()));
    const CloudClient::Reply r =
        awaitTask(client.post(QStringLiteral("pw"), QStringLiteral("reset_scale"), QStringLiteral("{}")));
    // Restored before any QVERIFY can return early, so a failing row cannot leave the added CA in
    // place.
    QSslConfiguration::setDefaultConfiguration(before);

    // On failure, `r.error` is printed, so a refused handshake in a trusted row shows its reason.
    QVERIFY2(r.ok == trusted, qPrintable(r.error));
    if (trusted) {
        QCOMPARE(r.body, QByteArray(R"({"success":true})"));
        QVERIFY(service.received.contains("procedure=reset_scale"));
    } else {
        // For the refused certificate the request must never reach the server: the client reports
        // an error, gets no body, and the server records nothing.
        QVERIFY(!r.error.isEmpty());
        QVERIFY(r.body.isEmpty());
        QVERIFY(service.received.isEmpty());
    }
}

void TestCloudService::droppedConnectionsAreNotResent_data()
{
    QTest::addColumn<QString>("procedure");
    QTest::newRow("device") << "insert_device";
    QTest::newRow("reset") << "reset_scale";
}

// The administrator posts go through the same client: a dropped connection shows one error and
// the service saw the request once.
void TestCloudService::droppedConnectionsAreNotResent()
{
    QFETCH(QString, procedure);
    World w;
    // The "broken" answer makes the simulator drop the connection without replying to this
    // procedure.
    w.sim.setAnswer(procedure, answer(QStringLiteral("broken")));
    CloudUpload up(*w.dm, w.dm->translator(), w.dm->eventLog(), w.dialogs);
    const QString status = procedure == QLatin1String("insert_device")
                               ? awaitTask(up.registerDevice(QStringLiteral("1"), QStringLiteral("2")))
                               : awaitTask(up.resetScale(QStringLiteral("1")));
    // A null status is how these posts report that they failed and that their error was already
    // shown.
    QVERIFY(status.isNull());
    // Exactly one request: the dropped post is not retried.
    QCOMPARE(w.sim.requests(procedure).size(), 1);
    QCOMPARE(w.dialogs.errors(), QStringList{"Der Clouddienst hat die Verbindung ohne Antwort beendet."});
    // and the next post goes out normally
    w.sim.setAnswer(procedure, answer(QStringLiteral("ok")));
    // After the drop, the same CloudUpload must still be usable; the next post gets the normal
    // success status text.
    QCOMPARE(awaitTask(up.resetScale(QStringLiteral("2"))),
             QStringLiteral("Gerät wurde erfolgreich hinzugefügt"));
}

void TestCloudService::farmNumbers_data()
{
    // The value is pasted into SQL as it stands, so NULL and quoted text reach the column exactly
    // as written in the row.
    QTest::addColumn<QString>("farm"); // SQL for farms_id of the first series
    QTest::addColumn<int>("sentFarm"); // the farm_id it is sent with; -1: not sent
    // NULL, an empty text and a blank text all count as no farm number and are sent as 0; only
    // text that is not an integer keeps the series back.
    QTest::newRow("none") << "NULL" << 0;
    QTest::newRow("empty text") << "''" << 0;
    QTest::newRow("blank") << "'  '" << 0;
    QTest::newRow("a number as text") << "'12'" << 12;
    QTest::newRow("not a number") << "'Nord'" << -1;
}

// A series without a farm number goes out with 0; one whose farm is no number at all stays
// unsent with a log line naming it, and the others go out all the same.
void TestCloudService::farmNumbers()
{
    QFETCH(QString, farm);
    QFETCH(int, sentFarm);
    World w;
    // The first argument is the number of weighings and the second is the house number, which
    // identifies the series in the header the service receives.
    const int odd = w.addSeries(2, 1);
    const int normal = w.addSeries(3, 2);
    w.exec(QStringLiteral("UPDATE testseries SET farms_id = %1 WHERE _id = %2").arg(farm).arg(odd));
    CloudUpload up(*w.dm, w.dm->translator(), w.dm->eventLog(), w.dialogs, &w.progress);
    w.dialogs.answer(Dialogs::AnsweredYes);
    const CloudUpload::Outcome outcome = runMenuCommand(up);
    QVERIFY(w.sent(normal));
    // The odd series is sent exactly when the row expects a farm_id, that is, whenever `sentFarm`
    // is not -1.
    QCOMPARE(w.sent(odd), sentFarm >= 0);
    const auto headers = w.sim.requests(QStringLiteral("insert_testseries"));
    if (sentFarm >= 0) {
        QCOMPARE(outcome, CloudUpload::Outcome::Uploaded);
        QCOMPARE(headers.size(), 2);
        // The odd series was added first, so when it is sent its header is the first request, and
        // its farm_id carries the expected number.
        QCOMPARE(headers[0].object().value(QStringLiteral("farm_id")).toInt(-1), sentFarm);
        QVERIFY(w.dialogs.errors().isEmpty());
    } else {
        QCOMPARE(outcome, CloudUpload::Outcome::Failed);
        QCOMPARE(headers.size(), 1);
        // When the odd series is kept back, the only header is the normal series' header,
        // recognised by its house number 2.
        QCOMPARE(headers[0].object().value(QStringLiteral("house_id")).toInt(), 2);
        QCOMPARE(w.dialogs.messages().last(),
                 QStringLiteral(
                     "Nicht alle Messreihen wurden hochgeladen: 1 gesendet, 1 nicht gesendet. Die nicht "
                     "gesendeten werden beim nächsten Upload erneut gesendet."));
        // After a partial failure, no portal page is opened.
        QVERIFY(w.shell.opened.isEmpty());
        // The log line names the series by id, serial number and number, and quotes the text that
        // failed to convert.
        QVERIFY(logText(w.dir).contains(
            QStringLiteral("Messreihe %1 (Seriennummer 1234-5678, Nr. 17) nicht hochgeladen: "
                           "'Nord' ist kein gültiger ganzzahliger Wert")
                .arg(odd)));
    }
}

void TestCloudService::insecureEndpoint()
{
    // Plain http without allow_insecure: nothing goes out, and the farmer is told why.
    World w;
    // The simulator listens on plain http, so turning off allow_insecure makes its address
    // unacceptable; the upload must refuse before any request is made.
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

void TestCloudService::answersThenCleanRun_data()
{
    // When empty, no answers are scripted and the simulator answers everything normally.
    QTest::addColumn<QString>("procedure"); // whose answers are scripted; empty: none
    QTest::addColumn<QStringList>("answers");
    QTest::addColumn<bool>("closeAfterReply");
    QTest::addColumn<int>("sent");    // series sent whole by the first run
    // Where a row has 0 here, the run must report Uploaded; any other value means Failed.
    QTest::addColumn<int>("notSent"); // series the first run reported as not sent; -1: the run stopped
    // Three series of 250, 5 and 120 weighings, sent in this order.
    QTest::newRow("header refused") << "insert_testseries" << QStringList{"success-false"} << false << 2 << 1;
    QTest::newRow("header Result 0") << "insert_testseries" << QStringList{"ok", "result-0"} << false << 2
                                     << 1;
    // The scripted answers meet the chunks of the 250-weighing series in order; a refusal at the
    // second or third chunk leaves that one series unsent, after the service has already stored
    // part of its weighings.
    QTest::newRow("middle chunk refused")
        << "insert_measurements_array" << QStringList{"ok", "success-false"} << false << 2 << 1;
    QTest::newRow("last chunk Result 0")
        << "insert_measurements_array" << QStringList{"ok", "ok", "result-0"} << false << 2 << 1;
    // Sent 1 and not sent 2 mean the three answers fall on the first chunk of each series in turn,
    // so a refused chunk must end its series, and the series of 5 gets the "ok".
    QTest::newRow("chunks of two series refused")
        << "insert_measurements_array" << QStringList{"success-false", "ok", "success-false"} << false << 1
        << 2;
    // A dropped connection stops the whole run: nothing is marked sent, and the not-sent report is
    // skipped (-1).
    QTest::newRow("connection dropped at a chunk")
        << "insert_measurements_array" << QStringList{"ok", "broken"} << false << 0 << -1;
    // Closing after every reply must not cost anything: all three series go through, so the client
    // has to open a new connection for each post.
    QTest::newRow("service closes silently after each reply") << "" << QStringList{} << true << 3 << 0;
}

// The service misbehaves in one run; a clean run afterwards leaves every series sent, and the
// service holds each one's weighings complete exactly once.
void TestCloudService::answersThenCleanRun()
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
        // The success message must appear only when every series went through.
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
        // The first run must leave the simulator with no stale requests counted.
        QCOMPARE(w.sim.staleRequests(), 0);
    }

    // The clean run must not close after each reply, and the earlier dialogs are cleared, so the
    // errors checked below belong only to this run.
    w.sim.setCloseAfterReply(false);
    w.dialogs.asked.clear();
    CloudUpload clean(*w.dm, w.dm->translator(), w.dm->eventLog(), w.dialogs, &w.progress);
    w.dialogs.answer(Dialogs::AnsweredYes);
    // If the first run already sent all three series, nothing is left to send, and the run reports
    // UpToDate rather than Uploaded.
    QCOMPARE(runMenuCommand(clean),
             sent == 3 ? CloudUpload::Outcome::UpToDate : CloudUpload::Outcome::Uploaded);
    QVERIFY(w.dialogs.errors().isEmpty());
    for (int i = 0; i < ids.size(); ++i) {
        QVERIFY(w.sent(ids[i]));
        int complete = 0;
        for (const CloudSim::Series& s : w.sim.series()) {
            if (s.header.value(QStringLiteral("house_id")).toInt() != 10 + i) continue;
            // Partial copies from refused chunks may remain, but no copy may hold more weighings
            // than the series has, which would mean some were sent twice under one header.
            QVERIFY(s.weighings.size() <= sizes[i]); // nothing twice under one id
            if (s.weighings.size() == sizes[i]) ++complete;
        }
        // Exactly one complete copy per series: the clean run resends the unsent series in full,
        // and does not resend those already marked as sent.
        QCOMPARE(complete, 1);
    }
}

void TestCloudService::passwords_data()
{
    QTest::addColumn<QString>("setting"); // the [Cloud] pw line, or empty for none
    QTest::addColumn<QString>("expected");
    // With no password line, or an empty one, the weighings fall back to the service's own
    // password.
    QTest::newRow("absent") << ""
                            << "HsgoRkeTnW";
    QTest::newRow("empty value") << "pw=\n"
                                 << "HsgoRkeTnW";
    // The characters `&` and `+` must survive unchanged in the password that is read back.
    QTest::newRow("own password") << "pw=s3cret&+x\n"
                                  << "s3cret&+x";
}

void TestCloudService::passwords()
{
    QFETCH(QString, setting);
    QFETCH(QString, expected);
    World w(setting);
    w.addSeries(1);
    CloudUpload up(*w.dm, w.dm->translator(), w.dm->eventLog(), w.dialogs, &w.progress);
    // `weighingPassword()` is the password used for weighings and device registration, as the
    // following comparisons of the recorded requests show.
    QCOMPARE(up.weighingPassword(), expected);
    QVERIFY(awaitTask(up.sendUnsentSeries()));
    // the header always goes with the service's own password, the weighings with ours
    QCOMPARE(w.sim.requests(QStringLiteral("insert_testseries"))[0].password, QStringLiteral("HsgoRkeTnW"));
    QCOMPARE(w.sim.requests(QStringLiteral("insert_measurements_array"))[0].password, expected);
    QCOMPARE(awaitTask(up.registerDevice(QStringLiteral("1"), QStringLiteral("2"))),
             QStringLiteral("Gerät wurde erfolgreich hinzugefügt"));
    // Device registration uses the same password as the weighings, not the one used for headers.
    QCOMPARE(w.sim.requests(QStringLiteral("insert_device"))[0].password, expected);
}

// Questions answered through UploadQuestions decide the run, and none of them reaches the
// message boxes, whatever their wording.
struct ScriptedUploadQuestions : UploadQuestions
{
    // The defaults are cancel and no upload, so a test that sets nothing can never start an upload
    // by accident.
    Destination destination = Destination::Cancel;
    bool upload = false;
    // Records the order of the questions, which lets the test check that the upload question
    // follows the destination question only when the cloud was chosen.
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

void TestCloudService::typedQuestions_data()
{
    QTest::addColumn<int>("destination");
    QTest::addColumn<bool>("upload");
    QTest::addColumn<int>("outcome");
    QTest::addColumn<QString>("storedMode");
    QTest::addColumn<QStringList>("asked");
    // Only the success message box may appear, and only after an upload; every question goes
    // through ScriptedUploadQuestions.
    QTest::addColumn<int>("boxes"); // message boxes left: the success message only
    using D = UploadQuestions::Destination;
    // The stored mode is "1" for the cloud, "2" for the own database and "0" when cancelled; "0"
    // means ask again next time.
    QTest::newRow("cloud, upload") << int(D::Cloud) << true << int(CloudUpload::Outcome::Uploaded) << "1"
                                   << QStringList{"destination", "upload"} << 1;
    QTest::newRow("cloud, not now") << int(D::Cloud) << false << int(CloudUpload::Outcome::Cancelled) << "1"
                                    << QStringList{"destination", "upload"} << 0;
    QTest::newRow("database") << int(D::Database) << true << int(CloudUpload::Outcome::OwnDatabase) << "2"
                              << QStringList{"destination"} << 0;
    QTest::newRow("cancel") << int(D::Cancel) << true << int(CloudUpload::Outcome::Cancelled) << "0"
                            << QStringList{"destination"} << 0;
}

void TestCloudService::typedQuestions()
{
    QFETCH(int, destination);
    QFETCH(bool, upload);
    QFETCH(int, outcome);
    QFETCH(QString, storedMode);
    QFETCH(QStringList, asked);
    QFETCH(int, boxes);

    // The second argument is the starting cloud mode; "0" makes the run ask for the destination.
    World w(QString(), QStringLiteral("0"));
    const int id = w.addSeries(2);
    // A queued OK answers the success message box that follows a successful upload.
    w.dialogs.answer(Dialogs::AnsweredOk); // the success message
    ScriptedUploadQuestions q;
    q.destination = UploadQuestions::Destination(destination);
    q.upload = upload;
    CloudUpload up(*w.dm, w.dm->translator(), w.dm->eventLog(), w.dialogs, &w.progress);
    // With questions set, the destination and upload questions go to `q` instead of the message
    // boxes.
    up.setQuestions(&q);
    QCOMPARE(int(runMenuCommand(up)), outcome);
    QCOMPARE(q.asked, asked);
    QCOMPARE(Settings().value(Keys::CloudMode), storedMode);
    QCOMPARE(w.sent(id), outcome == int(CloudUpload::Outcome::Uploaded));
    // Counts every message box shown, showing that no question fell back to a box.
    QCOMPARE(int(w.dialogs.asked.size()), boxes);
}

void TestCloudService::destinationQuestion_data()
{
    QTest::addColumn<QString>("mode");
    QTest::addColumn<QList<int>>("answers");
    QTest::addColumn<int>("outcome");
    QTest::addColumn<QString>("storedMode");
    QTest::addColumn<int>("headers");

    // In mode "0" the first box chooses the destination (Yes for the cloud, No for the own
    // database, Cancel to cancel), and choosing the cloud is followed by the upload question.
    QTest::newRow("0: Ja, then upload") << "0" << QList<int>{Dialogs::AnsweredYes, Dialogs::AnsweredYes}
                                        << int(CloudUpload::Outcome::Uploaded) << "1" << 1;
    QTest::newRow("0: Ja, then Nein") << "0" << QList<int>{Dialogs::AnsweredYes, Dialogs::AnsweredNo}
                                      << int(CloudUpload::Outcome::Cancelled) << "1" << 0;
    QTest::newRow("0: Datenbank") << "0" << QList<int>{Dialogs::AnsweredNo}
                                  << int(CloudUpload::Outcome::OwnDatabase) << "2" << 0;
    QTest::newRow("0: Abbrechen") << "0" << QList<int>{Dialogs::AnsweredCancel}
                                  << int(CloudUpload::Outcome::Cancelled) << "0" << 0;
    // Mode "2" asks nothing and goes straight to the own database; mode "1" asks only whether to
    // upload now.
    QTest::newRow("2: the own database")
        << "2" << QList<int>{} << int(CloudUpload::Outcome::OwnDatabase) << "2" << 0;
    QTest::newRow("1: Nein") << "1" << QList<int>{Dialogs::AnsweredNo} << int(CloudUpload::Outcome::Cancelled)
                             << "1" << 0;
}

void TestCloudService::destinationQuestion()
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
    // Every box that was shown found a queued answer, so the answers given in the row match the
    // questions asked.
    QVERIFY(!w.dialogs.unansweredQuestion);
    if (mode == QLatin1String("0")) {
        const auto& q = w.dialogs.asked.first();
        QCOMPARE(q.text,
                 QStringLiteral(
                     "Wollen Sie unseren Clouddienst nutzen oder die Daten in Ihrer Datenbank speichern?"));
        // The three buttons carry their own captions, and the check ties each caption to Yes, No
        // and Cancel in that order.
        QCOMPARE(q.captions, QStringList({"In die Cloud hochladen", "Eigene Datenbank", "Abbrechen"}));
        QCOMPARE(q.buttons, Dialogs::Buttons(Dialogs::YesButton) | Dialogs::NoButton | Dialogs::CancelButton);
    }
    if (outcome == int(CloudUpload::Outcome::Uploaded)) {
        QCOMPARE(w.dialogs.messages().last(),
                 QStringLiteral("Die Daten wurden erfolgreich in die Datenbank gespeichert!"));
        // Pressing OK on the success message hides the progress panel, and the portal page is
        // opened afterwards.
        QVERIFY(!w.progress.shown); // OK hides the panel
        QCOMPARE(w.shell.opened, QStringList{"https://portal.example.net/farm"});
    }
    if (storedMode == QLatin1String("2")) {
        // and every later run goes to the own database too, without asking again, and sends
        // nothing to the cloud service
        w.dialogs.asked.clear();
        // A fresh CloudUpload reads the stored mode "2", so it asks nothing and sends nothing.
        CloudUpload later(*w.dm, w.dm->translator(), w.dm->eventLog(), w.dialogs, &w.progress);
        QCOMPARE(runMenuCommand(later), CloudUpload::Outcome::OwnDatabase);
        QVERIFY(w.dialogs.asked.isEmpty());
        QVERIFY(w.sim.requests().isEmpty());
    }
}

void TestCloudService::urls_data()
{
    QTest::addColumn<QString>("settings");
    QTest::addColumn<QString>("url0");
    QTest::addColumn<QString>("url1");
    // `serviceUrl(0)` is the portal address with "/android" added, and `serviceUrl(1)` is the
    // portal address itself.
    QTest::newRow("set") << "url=https://portal.example.net/farm"
                         << "https://portal.example.net/farm/android"
                         << "https://portal.example.net/farm";
    // A trailing slash on the portal does not produce a double slash before "android".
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

void TestCloudService::urls()
{
    QFETCH(QString, settings);
    QFETCH(QString, url0);
    QFETCH(QString, url1);
    TempDataDir dir;
    // The settings file is written before AppContext is created, so the values are in place when
    // they are read.
    dir.writeSettings(QStringLiteral("[Cloud]\n") + settings + QLatin1Char('\n'));
    FakeDialogs dlg;
    AppContext dm(dlg);
    CloudUpload up(dm, dm.translator(), dm.eventLog(), dlg);
    QCOMPARE(up.serviceUrl(0), url0);
    QCOMPARE(up.serviceUrl(1), url1);
    // no address is made up for the service
    if (!settings.contains(QLatin1String("endpoint="))) QVERIFY(up.endpoint().isEmpty());
}

// The password typed in the settings goes into a file only its owner may read, never into
// settings.ini, and is what the weighings are sent with; removing it brings the service's back.
void TestCloudService::ownPasswordIsKeptPrivate()
{
    World w;
    w.addSeries(1);
    // An identity translation keeps the texts as written.
    const auto tr = [](const QString& s) { return s; };
    CloudSettings::storePassword(QStringLiteral("geheim 42"), tr);
    const QFileInfo file(CloudSettings::passwordFile());
    QVERIFY(file.exists());
    // None of the group or other read and write bits may be set; only the owner may have access.
    QCOMPARE(file.permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther | QFileDevice::WriteGroup |
                                   QFileDevice::WriteOther),
             QFileDevice::Permissions());
    QFile ini(Settings().path());
    QVERIFY(ini.open(QIODevice::ReadOnly));
    // The password text must not appear anywhere in the settings file.
    QVERIFY(!ini.readAll().contains("geheim"));
    QVERIFY(CloudSettings::hasStoredPassword());

    CloudUpload up(*w.dm, w.dm->translator(), w.dm->eventLog(), w.dialogs, &w.progress);
    QCOMPARE(up.weighingPassword(), QStringLiteral("geheim 42"));
    QVERIFY(awaitTask(up.sendUnsentSeries()));
    QCOMPARE(w.sim.requests(QStringLiteral("insert_measurements_array"))[0].password,
             QStringLiteral("geheim 42"));

    // Storing an empty password removes the stored one, and the weighings fall back to the
    // service's password.
    CloudSettings::storePassword(QString(), tr);
    QVERIFY(!CloudSettings::hasStoredPassword());
    QCOMPARE(up.weighingPassword(), QStringLiteral("HsgoRkeTnW"));
}

void TestCloudService::probe_data()
{
    // "sim" becomes the simulator's address and "dead" becomes a port where nobody listens; any
    // other value is used as the address as it stands.
    QTest::addColumn<QString>("address"); // "sim", "dead", or the address itself
    QTest::addColumn<bool>("allowInsecure");
    QTest::addColumn<QString>("behaviour");
    QTest::addColumn<bool>("ok");
    // Whether a request left the client, whatever its outcome; a probe that stops at checking the
    // address never sends one.
    QTest::addColumn<bool>("sent");
    QTest::addColumn<QString>("says"); // the start of the text
    QTest::newRow("answers") << "sim" << true << "ok" << true << true
                             << "Der Clouddienst unter http://127.0.0.1:";
    QTest::newRow("not set") << "" << true << "ok" << false << false
                             << "Die Adresse des Clouddienstes ist nicht eingestellt.";
    QTest::newRow("blank") << "   " << true << "ok" << false << false
                           << "Die Adresse des Clouddienstes ist nicht eingestellt.";
    QTest::newRow("no address") << "cloud" << true << "ok" << false << false
                                << "Ungültige Adresse des Clouddienstes: cloud";
    QTest::newRow("plain http") << "sim" << false << "ok" << false << false
                                << "Die Adresse des Clouddienstes ist unverschlüsselt";
    // A connection that finds no listener still counts as sent: the request was attempted and
    // failed.
    QTest::newRow("nobody there") << "dead" << true << "ok" << false << true
                                  << "Die Anfrage an den Clouddienst http://127.0.0.1:";
    QTest::newRow("refused") << "sim" << true << "success-false" << false << true
                             << "Der Clouddienst unter http://127.0.0.1:";
    // "not-json" stands for an answer that is not JSON, reported as a web page at that address.
    QTest::newRow("web page") << "sim" << true << "not-json" << false << true << "Unter http://127.0.0.1:";
    QTest::newRow("server error") << "sim" << true << "http-error" << false << true
                                  << "Die Anfrage an den Clouddienst http://127.0.0.1:";
}

void TestCloudService::probe()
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
        // Binding to a free port and closing it at once leaves a port on localhost with no
        // listener.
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
    // Only requests to the simulator's own address are recorded; the dead port and the refused
    // addresses leave the list empty.
    QCOMPARE(posts.size(), address.startsWith(w.sim.endpoint()) && sent ? 1 : 0);
    for (const auto& r : posts) {
        QCOMPARE(r.procedure, QStringLiteral("insert_measurements_array"));
        QCOMPARE(r.json, QStringLiteral("[]"));
        QCOMPARE(r.password, QStringLiteral("pw1"));
    }
    // No series may appear at the service after a probe.
    QVERIFY(w.sim.series().isEmpty());
}

// Without a service address the upload says so before it asks or sends anything, and leaves
// no panel behind.
void TestCloudService::unsetAddressIsSaidFirst()
{
    World w;
    // Clearing the endpoint makes the upload stop at its first check.
    Settings().setValue(Keys::CloudEndpoint, QString());
    const int id = w.addSeries(2);
    CloudUpload up(*w.dm, w.dm->translator(), w.dm->eventLog(), w.dialogs, &w.progress);
    QCOMPARE(runMenuCommand(up), CloudUpload::Outcome::Failed);
    // The missing address is reported before any question, so not even the upload question is
    // shown.
    QVERIFY(w.dialogs.messages().isEmpty()); // not even "upload now?"
    QCOMPARE(w.dialogs.errors().size(), 1);
    QVERIFY2(w.dialogs.errors().first().startsWith(
                 QStringLiteral("Die Adresse des Clouddienstes ist nicht eingestellt.")),
             qPrintable(w.dialogs.errors().first()));
    QVERIFY(w.sim.requests().isEmpty());
    QVERIFY(!w.sent(id));
    QVERIFY(!w.progress.shown);
    QVERIFY(w.shell.opened.isEmpty());
}

void TestCloudService::deviceAndReset_data()
{
    QTest::addColumn<QString>("behaviour");
    // Null means the post failed and its error was shown.
    QTest::addColumn<QString>("deviceStatus"); // null: the post failed and its error was shown
    QTest::addColumn<QString>("resetLine");
    QTest::newRow("accepted") << "ok"
                              << "Gerät wurde erfolgreich hinzugefügt"
                              << "Gerät wurde erfolgreich hinzugefügt";
    // For a refusal, registration returns a fixed failure text, while the reset returns the
    // service's answer body as it stands.
    QTest::newRow("refused") << "success-false"
                             << "Fehler beim hochladen"
                             << R"({"Result":1,"error":"simulated refusal","success":false})";
    QTest::newRow("dropped") << "broken" << QString() << QString();
}

void TestCloudService::deviceAndReset()
{
    QFETCH(QString, behaviour);
    QFETCH(QString, deviceStatus);
    QFETCH(QString, resetLine);
    World w;
    w.sim.setAnswer(QStringLiteral("insert_device"), answer(behaviour));
    w.sim.setAnswer(QStringLiteral("reset_scale"), answer(behaviour));
    CloudUpload up(*w.dm, w.dm->translator(), w.dm->eventLog(), w.dialogs);
    // The quotation mark in the serial number and the space in the password test the JSON escaping
    // of the body sent.
    QCOMPARE(awaitTask(up.registerDevice(QStringLiteral("12\"34"), QStringLiteral("pw x"))), deviceStatus);
    QCOMPARE(awaitTask(up.resetScale(QStringLiteral("5678"))), resetLine);
    QCOMPARE(w.sim.requests(QStringLiteral("insert_device"))[0].json,
             QStringLiteral(R"({"dev_sn":"12\"34","dev_pw":"pw x"})"));
    QCOMPARE(w.sim.requests(QStringLiteral("reset_scale"))[0].json, QStringLiteral(R"({"sn":"5678"})"));
    // A dropped connection shows one error for each of the two posts; the other answers show none.
    QCOMPARE(w.dialogs.errors().size(), deviceStatus.isNull() ? 2 : 0);
    if (behaviour == QLatin1String("ok")) {
        QCOMPARE(w.sim.devices().size(), 1);
        QCOMPARE(w.sim.devices()[0].value(QStringLiteral("dev_sn")).toString(), QStringLiteral("12\"34"));
        QCOMPARE(w.sim.resets(), QStringList{"5678"});
    }
}

void TestCloudService::devicePassword()
{
    // A fixed seed makes the passwords the same on every run, so the counts checked below do not
    // depend on chance.
    QRandomGenerator rng(42);
    QString len;
    // An empty length is filled in with "8", and that length is used for the password.
    const QString pw = CloudUpload::generatePassword(len, rng);
    QCOMPARE(len, QStringLiteral("8"));
    QCOMPARE(pw.size(), 8);
    len = QStringLiteral("9");
    QCOMPARE(CloudUpload::generatePassword(len, rng).size(), 9);
    QCOMPARE(CloudUpload::PasswordAlphabet.size(), 60);
    // every character of the alphabet can come, o and O never
    QSet<QChar> seen;
    len = QStringLiteral("3000");
    // With 3000 characters from a seeded generator, the test expects every one of the 60 alphabet
    // characters to occur, and each character must come from the alphabet.
    for (QChar c : CloudUpload::generatePassword(len, rng)) {
        QVERIFY(CloudUpload::PasswordAlphabet.contains(c));
        seen.insert(c);
    }
    QCOMPARE(seen.size(), 60);
    // The alphabet leaves out 'o' and 'O', so they can never appear.
    QVERIFY(!seen.contains(QLatin1Char('o')) && !seen.contains(QLatin1Char('O')));

    // the newest device row proposes the serial number
    TempDataDir dir;
    FakeDialogs dlg;
    AppContext dm(dlg);
    // With no device rows, the proposal is a null string.
    QCOMPARE(CloudUpload::newestDeviceSn(dm), QString());
    QSqlQuery q(dm.connection());
    QVERIFY(q.exec(
        QStringLiteral("INSERT INTO houseslist (number, dev_sn) VALUES (1, 'A-1'), (2, 'B-2'), (3, 'C-3')")));
    // After C-3 is deleted, B-2 is the newest remaining row, which the proposal must return.
    QVERIFY(q.exec(QStringLiteral("DELETE FROM houseslist WHERE dev_sn = 'C-3'")));
    QCOMPARE(CloudUpload::newestDeviceSn(dm), QStringLiteral("B-2"));
}

// Runs the tests with a core application only, so no display is needed.
QTEST_GUILESS_MAIN(TestCloudService)
#include "tst_cloudservice.moc"
