/*
 * Drives the exchange windows, CloudDeviceWindow, ResetScaleWindow and UploadSettingsWindow, and
 * the floating UploadProgressPanel through clicks and typing against the local CloudSim service.
 * Each slot that uses the service makes a fresh TempDataDir, starts CloudSim, sets how it answers
 * each request name, and writes settings that point the endpoint at it before AppContext and the
 * window are built. startAndWait performs a click and waits for the window's finished signal. The
 * checks then read widgets by object name, the requests CloudSim recorded, and the errors,
 * messages and questions collected by FakeDialogs. looks repeats the windows in five languages,
 * checks captions and sizes, and saves screenshots.
 */
#include "cloudsim.h"
#include "core/app/settings.h"
#include "core/db/appcontext.h"
#include "core/exchange/cloudupload.h"
#include "core/i18n/translator.h"
#include "exchange/awaittask.h"
#include "support/fakedialogs.h"
#include "support/testenv.h"
#include "ui/exchange/clouddevicewindow.h"
#include "ui/exchange/resetscale.h"
#include "ui/exchange/uploadprogresspanel.h"
#include "ui/exchange/uploadsettingswindow.h"

#include <QRadioButton>
#include <QTcpServer>

#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSqlQuery>
#include <QToolButton>
#include <QtTest>

// The device and reset windows and the progress panel, driven like a person would, against the
// local cloud service.
class TestExchangeWindows : public QObject
{
    Q_OBJECT
private:
    template <typename T>
    static T* child(QWidget& w, const char* name)
    {
        // findChild searches all descendants by object name, so nested layouts do not matter.
        T* c = w.findChild<T*>(QLatin1String(name));
        if (!c)
            qFatal("widget %s not found", name);
        return c;
    }

private Q_SLOTS:
    void deviceWindow_data();
    void deviceWindow();
    void resetWindow_data();
    void resetWindow();
    void progressPanel();
    void uploadSettingsTest_data();
    void uploadSettingsTest();
    void uploadSettingsSaved();
    void ownDatabaseLine_data();
    void ownDatabaseLine();
    void panelGoneAfterFailure_data();
    void panelGoneAfterFailure();
    void looks_data();
    void looks();
};

void TestExchangeWindows::deviceWindow_data()
{
    QTest::addColumn<QString>("behaviour");
    // Each behaviour name is read by CloudSim::parseBehaviour and decides how the simulated
    // insert_device request is answered.
    QTest::addColumn<QString>("status"); // empty: the status label stays hidden
    QTest::newRow("accepted") << "ok" << "Gerät wurde erfolgreich hinzugefügt";
    QTest::newRow("refused") << "success-false" << "Fehler beim hochladen";
    QTest::newRow("connection dropped") << "broken" << "";
}

void TestExchangeWindows::deviceWindow()
{
    QFETCH(QString, behaviour);
    QFETCH(QString, status);
    TempDataDir dir;
    CloudSim sim;
    QVERIFY(sim.start());
    CloudSim::Behaviour b;
    QVERIFY(CloudSim::parseBehaviour(behaviour, b));
    sim.setAnswer(QStringLiteral("insert_device"), b);
    dir.writeSettings(QStringLiteral("[Cloud]\nallow_insecure=1\nendpoint=") + sim.endpoint() + QStringLiteral("\nurl=https://portal.example.net\n"));
    FakeDialogs dlg;
    AppContext dm(dlg);
    QSqlQuery q(dm.connection());
    // House 2's serial NEW-2 is the one the window is expected to propose, not house 1's OLD-1.
    QVERIFY(q.exec(QStringLiteral("INSERT INTO houseslist (number, dev_sn) VALUES (1, 'OLD-1'), (2, 'NEW-2')")));

    CloudDeviceWindow w(dm, dlg);
    w.show();
    auto* sn = child<QLineEdit>(w, "eseriennummer");
    auto* pw = child<QLineEdit>(w, "epasswort");
    auto* len = child<QLineEdit>(w, "epwlang");
    auto* st = child<QLabel>(w, "lblstatus");
    QCOMPARE(w.windowTitle(), QStringLiteral("Upload-Gerät"));
    QCOMPARE(sn->text(), QStringLiteral("NEW-2"));
    QCOMPARE(pw->text(), QStringLiteral("NEW-2")); // the serial number is the proposed password
    QCOMPARE(len->text(), QStringLiteral("9"));
    QVERIFY(st->isHidden());

    // both fields are needed
    pw->clear();
    // With the password field emptied, the click must only show the hint and send nothing.
    QTest::mouseClick(child<QPushButton>(w, "btnput"), Qt::LeftButton);
    QVERIFY(st->isVisible());
    QCOMPARE(st->text(), QStringLiteral("Bitte beide Felder ausfüllen"));
    QVERIFY(sim.requests().isEmpty());

    len->clear();
    // With the length field empty, generating falls back to a length of 8 and fills the password
    // with 8 characters.
    QTest::mouseClick(child<QPushButton>(w, "btnpwgen"), Qt::LeftButton);
    QCOMPARE(len->text(), QStringLiteral("8"));
    QCOMPARE(pw->text().size(), 8);
    const QString generated = pw->text();

    // The click happens inside startAndWait so that the slot continues only after the round trip
    // to the simulated service has ended.
    startAndWait(&w, &CloudDeviceWindow::requestFinished,
                 [&] { QTest::mouseClick(child<QPushButton>(w, "btnput"), Qt::LeftButton); });
    QVERIFY(!sim.requests(QStringLiteral("insert_device")).isEmpty());
    // The request must carry the generated password under dev_pw.
    QCOMPARE(sim.requests(QStringLiteral("insert_device"))[0].object().value(QStringLiteral("dev_pw")).toString(), generated);
    // An empty status means the dropped connection row, in which the label stays hidden.
    if (status.isEmpty()) {
        QVERIFY(st->isHidden());
        QCOMPARE(dlg.errors().size(), 1); // the failed post itself
        QCOMPARE(child<QLabel>(w, "Label1")->text(), QString());
    } else {
        QVERIFY(st->isVisible());
        QCOMPARE(st->text(), status);
        // On an answer, Label1 shows the configured url with /android appended.
        QCOMPARE(child<QLabel>(w, "Label1")->text(), QStringLiteral("https://portal.example.net/android"));
        QVERIFY(dlg.errors().isEmpty());
    }
}

void TestExchangeWindows::resetWindow_data()
{
    QTest::addColumn<QString>("behaviour");
    QTest::addColumn<QStringList>("memo");
    QTest::newRow("accepted") << "ok" << QStringList{"Bitte das Feld ausfüllen!", "Gerät wurde erfolgreich hinzugefügt"};
    // When the service refuses, the memo shows the raw JSON answer instead of a translated text.
    QTest::newRow("refused: the raw answer")
        << "success-false"
        << QStringList{"Bitte das Feld ausfüllen!", R"({"Result":1,"error":"simulated refusal","success":false})"};
    // The first line in every row comes from the earlier click with an empty serial, which is kept
    // above the answer.
    QTest::newRow("connection dropped") << "broken" << QStringList{"Bitte das Feld ausfüllen!"};
}

void TestExchangeWindows::resetWindow()
{
    QFETCH(QString, behaviour);
    QFETCH(QStringList, memo);
    TempDataDir dir;
    CloudSim sim;
    QVERIFY(sim.start());
    CloudSim::Behaviour b;
    QVERIFY(CloudSim::parseBehaviour(behaviour, b));
    sim.setAnswer(QStringLiteral("reset_scale"), b);
    dir.writeSettings(QStringLiteral("[Cloud]\nallow_insecure=1\nendpoint=") + sim.endpoint() + QLatin1Char('\n'));
    FakeDialogs dlg;
    AppContext dm(dlg);
    ResetScaleWindow w(dm, dlg);
    w.show();
    // The reset window has a fixed size of 240 by 416.
    QCOMPARE(w.size(), QSize(240, 416));
    QTest::mouseClick(child<QPushButton>(w, "btnput"), Qt::LeftButton);
    // An empty serial must not lead to any request.
    QVERIFY(sim.requests().isEmpty());
    child<QLineEdit>(w, "lb_sn")->setText(QStringLiteral("3001-0042"));
    startAndWait(&w, &ResetScaleWindow::requestFinished,
                 [&] { QTest::mouseClick(child<QPushButton>(w, "btnput"), Qt::LeftButton); });
    // The request body holds only the serial number under "sn".
    QCOMPARE(sim.requests(QStringLiteral("reset_scale"))[0].json, QStringLiteral(R"({"sn":"3001-0042"})"));
    QCOMPARE(child<QPlainTextEdit>(w, "Memo1")->toPlainText().split(QLatin1Char('\n')), memo);
    // Only a dropped connection is reported through an error dialog.
    QCOMPARE(dlg.errors().size(), behaviour == QLatin1String("broken") ? 1 : 0);
}

void TestExchangeWindows::progressPanel()
{
    QWidget main;
    main.resize(800, 600);
    UploadProgressPanel panel(&main);
    main.show();
    QVERIFY(panel.isHidden());
    // The panel is driven through its UploadProgress interface, as an upload would drive it.
    UploadProgress& p = panel;
    p.setMaximum(3);
    QCOMPARE(p.maximum(), 3);
    p.showPanel();
    QVERIFY(panel.isVisible());
    // Shown, the panel must lie wholly inside its parent window.
    QVERIFY(main.rect().contains(panel.geometry()));
    auto* bar = child<QProgressBar>(panel, "progressupload");
    p.stepIt();
    p.stepIt();
    QCOMPARE(bar->value(), 2);
    QCOMPARE(bar->maximum(), 3);
    p.stepIt();
    p.stepIt(); // never past the end
    QCOMPARE(bar->value(), 3);
    QTest::mouseClick(child<QToolButton>(panel, "bitbcnclose"), Qt::LeftButton);
    QVERIFY(panel.isHidden());

    // nothing to send: a full bar
    p.setMaximum(0);
    // With a maximum of 0 and the minimum set to it, the bar must show as full. The check that the
    // maximum is above 0 rules out a 0..0 range, which QProgressBar draws as a busy indicator.
    p.setMinimum(p.maximum());
    QCOMPARE(bar->value(), bar->maximum());
    QVERIFY(bar->maximum() > 0);

    // dragging keeps it inside the window
    p.showPanel();
    QTest::mousePress(&panel, Qt::LeftButton, {}, QPoint(5, 5));
    // The move event is built by hand so that it carries LeftButton in its buttons while the press
    // is held, as in a real drag far past the window's corner.
    QMouseEvent move(QEvent::MouseMove, QPointF(2000, 2000), panel.mapToGlobal(QPointF(2000, 2000)), Qt::NoButton,
                     Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&panel, &move);
    // The drag is clamped so that the panel's bottom-right corner meets that of the window.
    QCOMPARE(panel.geometry().bottomRight(), main.rect().bottomRight());
}

void TestExchangeWindows::uploadSettingsTest_data()
{
    QTest::addColumn<QString>("lang");
    // Spaces alone count as an address that is not set, and "cloud" in the cn row stands for text
    // that is not a usable address.
    QTest::addColumn<QString>("address"); // "sim", "dead" (nothing listens) or typed as it stands
    QTest::addColumn<QString>("says");    // the start of the status; %1 the address
    QTest::addColumn<bool>("reached");    // the local service got the probe
    QTest::newRow("de, not set") << "de" << "" << "Die Adresse des Clouddienstes ist nicht eingestellt." << false;
    QTest::newRow("en, not set") << "en" << "  " << "The address of the cloud service is not set." << false;
    QTest::newRow("en, nobody there") << "en" << "dead" << "The request to the cloud service %1 failed:" << false;
    QTest::newRow("es, nobody there") << "es" << "dead" << "La solicitud al servicio en la nube %1 ha fallado:" << false;
    QTest::newRow("zh, no address") << "cn" << "cloud" << "云服务地址无效：cloud" << false;
    QTest::newRow("de, answers") << "de" << "sim" << "Der Clouddienst unter %1 antwortet und nimmt das Passwort an." << true;
    QTest::newRow("ru, answers") << "ru" << "sim" << "Облачный сервис по адресу %1 отвечает и принимает пароль." << true;
}

// "Testen" tries the address and password typed on the page, saved or not, and says in the
// user's language what happened; an address that is not set is said without any connection.
void TestExchangeWindows::uploadSettingsTest()
{
    QFETCH(QString, lang);
    QFETCH(QString, address);
    QFETCH(QString, says);
    QFETCH(bool, reached);
    TempDataDir dir;
    QVERIFY(TranslatorFile::installShipped(dir.path(), qEnvironmentVariable("FLOKA_BINARY_DIR")));
    CloudSim sim;
    QVERIFY(sim.start());
    dir.writeSettings(QStringLiteral("[Cloud]\nallow_insecure=1\nmode=1\n"));
    if (address == QLatin1String("sim")) {
        address = sim.endpoint();
    } else if (address == QLatin1String("dead")) {
        // Listening on port 0 gets a free port; closing the server again leaves a port where
        // nothing listens, so the probe fails on connecting.
        QTcpServer gone;
        QVERIFY(gone.listen(QHostAddress::LocalHost, 0));
        address = QStringLiteral("http://127.0.0.1:%1/android").arg(gone.serverPort());
        gone.close();
    }
    FakeDialogs dlg;
    AppContext dm(dlg);
    // The language is started before the window is built, so its captions and status texts are
    // already translated.
    dm.translator().startLanguage(lang);
    UploadSettingsWindow w(dm, dlg);
    w.show();
    // mode=1 in the settings selects the cloud radio button.
    QVERIFY(child<QRadioButton>(w, "rbCloud")->isChecked());
    child<QLineEdit>(w, "edEndpoint")->setText(address);
    child<QLineEdit>(w, "edPassword")->setText(QStringLiteral("typed-pw"));
    startAndWait(&w, &UploadSettingsWindow::checkFinished,
                 [&] { QTest::mouseClick(child<QPushButton>(w, "btnTest"), Qt::LeftButton); });
    const QString status = child<QLabel>(w, "lblStatus")->text();
    // %1 is filled with the trimmed address, as the status shows it.
    const QString expected = says.contains(QLatin1String("%1")) ? says.arg(address.trimmed()) : says;
    QVERIFY2(status.startsWith(expected), qPrintable(status));
    // Only a reachable address gets exactly one probe; unset and invalid addresses are reported
    // without any request.
    QCOMPARE(sim.requests().size(), reached ? 1 : 0);
    if (reached) {
        QCOMPARE(sim.requests()[0].password, QStringLiteral("typed-pw"));
        // The probe is sent with the typed password and an empty JSON array as its body.
        QCOMPARE(sim.requests()[0].json, QStringLiteral("[]"));
    }
    // A test probe must not upload any series.
    QVERIFY(sim.series().isEmpty());
    // trying saves nothing
    QVERIFY(Settings().value(Keys::CloudEndpoint).isEmpty());
    QVERIFY(!CloudSettings::hasStoredPassword());
    QVERIFY(dlg.asked.isEmpty());
}

// What "Speichern" keeps: the destination (which can be changed back and forth), the address,
// and the password in a file of its own that is never shown again.
void TestExchangeWindows::uploadSettingsSaved()
{
    TempDataDir dir;
    CloudSim sim;
    QVERIFY(sim.start());
    dir.writeSettings(QStringLiteral("[Cloud]\nallow_insecure=1\n"));
    FakeDialogs dlg;
    AppContext dm(dlg);
    {
        // The window lives in its own block, so it is gone before the saved settings are read.
        UploadSettingsWindow w(dm, dlg);
        w.show();
        QVERIFY(child<QRadioButton>(w, "rbAsk")->isChecked()); // nothing chosen yet
        QVERIFY(child<QLineEdit>(w, "edEndpoint")->text().isEmpty());
        // Forgetting is disabled while no password is stored.
        QVERIFY(!child<QToolButton>(w, "btnForgetPassword")->isEnabled());
        child<QRadioButton>(w, "rbCloud")->click();
        child<QLineEdit>(w, "edEndpoint")->setText(sim.endpoint());
        // keyClicks types the password key by key, as a person would.
        QTest::keyClicks(child<QLineEdit>(w, "edPassword"), QStringLiteral("Stall-7!"));
        QTest::mouseClick(child<QPushButton>(w, "btnSave"), Qt::LeftButton);
        QCOMPARE(child<QLabel>(w, "lblStatus")->text(), QStringLiteral("Die Einstellungen wurden gespeichert."));
        // After saving, the password field is emptied, so the stored password is not shown again.
        QVERIFY(child<QLineEdit>(w, "edPassword")->text().isEmpty());
    }
    // Mode "1" is the cloud service.
    QCOMPARE(Settings().value(Keys::CloudMode), QStringLiteral("1"));
    QCOMPARE(Settings().value(Keys::CloudEndpoint), sim.endpoint());
    QFile ini(Settings().path());
    QVERIFY(ini.open(QIODevice::ReadOnly));
    // The password must not appear anywhere in the settings file.
    QVERIFY(!ini.readAll().contains("Stall-7"));
    // Masking out owner and user read and write bits must leave nothing, so no group or other
    // permission is set on the password file.
    QCOMPARE(QFileInfo(CloudSettings::passwordFile()).permissions() & ~(QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                                      QFileDevice::ReadUser | QFileDevice::WriteUser),
             QFileDevice::Permissions());

    UploadSettingsWindow w(dm, dlg);
    w.show();
    auto* pw = child<QLineEdit>(w, "edPassword");
    QVERIFY(pw->text().isEmpty());
    // A window opened later leaves the field empty and says by its placeholder that a password is
    // stored.
    QCOMPARE(pw->placeholderText(), QStringLiteral("gespeichert; zum Ändern neu eingeben"));
    QVERIFY(child<QRadioButton>(w, "rbCloud")->isChecked());
    // the saved password is what the test and the upload use
    startAndWait(&w, &UploadSettingsWindow::checkFinished,
                 [&] { QTest::mouseClick(child<QPushButton>(w, "btnTest"), Qt::LeftButton); });
    // The probe uses the stored password even though the field is empty.
    QCOMPARE(sim.requests().last().password, QStringLiteral("Stall-7!"));

    // the own database instead: the next upload goes there without asking
    child<QRadioButton>(w, "rbOwnDatabase")->click();
    // Switching the destination takes effect only through saveSettings, which must report success.
    QVERIFY(w.saveSettings());
    QCOMPARE(Settings().value(Keys::CloudMode), QStringLiteral("2"));
    CloudUpload up(dm, dm.translator(), dm.eventLog(), dlg);
    startAndWait(&up, &CloudUpload::finished, [&up] { up.start(); });
    // With mode 2 the upload goes to the own database without putting any question to the user.
    QCOMPARE(up.outcome(), CloudUpload::Outcome::OwnDatabase);
    QVERIFY(dlg.asked.isEmpty());
    // and back to being asked
    child<QRadioButton>(w, "rbAsk")->click();
    QVERIFY(w.saveSettings());
    // Mode "0" means asking at the next upload.
    QCOMPARE(Settings().value(Keys::CloudMode), QStringLiteral("0"));

    QTest::mouseClick(child<QToolButton>(w, "btnForgetPassword"), Qt::LeftButton);
    QVERIFY(!CloudSettings::hasStoredPassword());
    QCOMPARE(pw->placeholderText(), QStringLiteral("keines gespeichert: das Standardpasswort des Dienstes"));
    // Once the stored password is forgotten, the password in use is CloudUpload::DefaultPassword.
    QCOMPARE(CloudSettings::password(Settings()), CloudUpload::DefaultPassword);
}

void TestExchangeWindows::ownDatabaseLine_data()
{
    QTest::addColumn<QString>("lang");
    QTest::addColumn<QString>("central"); // the [Central] section
    QTest::addColumn<QString>("line");
    QTest::newRow("de, nothing set") << "de" << "" << "Server: nicht eingestellt";
    // A database name alone is not enough; without a host the line still says not set.
    QTest::newRow("en, only the database") << "en" << "database=floka\n" << "Server: not set";
    QTest::newRow("ru, nothing set") << "ru" << "" << "Сервер: не задан";
    // The expected line shows user@host:port/database, with database floka although the section
    // sets no database key.
    QTest::newRow("de, a server") << "de" << "host=db.example\nport=5433\nuser=farm\n"
                                  << "Server: farm@db.example:5433/floka";
}

// The own database's line says where the series would go, and says so plainly when no
// server was set up yet.
void TestExchangeWindows::ownDatabaseLine()
{
    QFETCH(QString, lang);
    QFETCH(QString, central);
    QFETCH(QString, line);
    TempDataDir dir;
    QVERIFY(TranslatorFile::installShipped(dir.path(), qEnvironmentVariable("FLOKA_BINARY_DIR")));
    dir.writeSettings(QStringLiteral("[Cloud]\nmode=2\n[Central]\n") + central);
    FakeDialogs dlg;
    AppContext dm(dlg);
    dm.translator().startLanguage(lang);
    UploadSettingsWindow w(dm, dlg);
    w.show();
    QCOMPARE(child<QLabel>(w, "lblCentralTarget")->text(), line);
}

void TestExchangeWindows::panelGoneAfterFailure_data()
{
    QTest::addColumn<QString>("headerAnswer");
    QTest::addColumn<QString>("chunkAnswer");
    // headerAnswer answers insert_testseries and chunkAnswer answers insert_measurements_array, so
    // the last row fails only when the weighings are sent.
    QTest::newRow("server error") << "http-error" << "ok";
    QTest::newRow("connection dropped") << "broken" << "ok";
    QTest::newRow("header refused") << "success-false" << "ok";
    QTest::newRow("weighings refused") << "ok" << "success-false";
}

// The panel appears while the series go out and is gone once a failure has been said.
void TestExchangeWindows::panelGoneAfterFailure()
{
    QFETCH(QString, headerAnswer);
    QFETCH(QString, chunkAnswer);
    TempDataDir dir;
    CloudSim sim;
    QVERIFY(sim.start());
    CloudSim::Behaviour b;
    QVERIFY(CloudSim::parseBehaviour(headerAnswer, b));
    sim.setAnswer(QStringLiteral("insert_testseries"), b);
    QVERIFY(CloudSim::parseBehaviour(chunkAnswer, b));
    sim.setAnswer(QStringLiteral("insert_measurements_array"), b);
    dir.writeSettings(QStringLiteral("[Cloud]\nallow_insecure=1\nmode=1\nendpoint=") + sim.endpoint() + QLatin1Char('\n'));
    FakeDialogs dlg;
    AppContext dm(dlg);
    const int id = dm.insert_testseries(17, 3, QDateTime(QDate(2024, 3, 5), QTime(6, 30)), QStringLiteral("1234-5678"),
                                        1709620200, 1, 2);
    QSqlQuery q(dm.connection());
    // One measurement for the new series gives the upload something to send after the header.
    QVERIFY(q.exec(QStringLiteral("INSERT INTO measurements (testseries_id, value, timestamp, mt, number, gender1) "
                                  "VALUES (%1, 1500, '2024-03-05 06:31:00', 1, 1, 0)").arg(id)));

    QWidget main;
    main.resize(800, 600);
    UploadProgressPanel panel(&main);
    main.show();
    bool shownWhileSending = false;
    // Each request that reaches the service samples whether the panel is visible; the OR keeps the
    // result true once it was seen.
    connect(&sim, &CloudSim::received, &panel, [&] { shownWhileSending = shownWhileSending || panel.isVisible(); });
    // The answer Yes is queued for the question whether to upload now.
    dlg.answer(Dialogs::AnsweredYes); // upload now
    // Passing the panel lets the upload show it while sending and hide it when done.
    CloudUpload up(dm, dm.translator(), dm.eventLog(), dlg, &panel);
    startAndWait(&up, &CloudUpload::finished, [&up] { up.start(); });
    QCOMPARE(up.outcome(), CloudUpload::Outcome::Failed);
    QVERIFY(shownWhileSending);
    QVERIFY(panel.isHidden());
    // The failure may be reported either as an error dialog or as a message.
    QVERIFY(!dlg.errors().isEmpty() || !dlg.messages().isEmpty());
}

void TestExchangeWindows::looks_data()
{
    QTest::addColumn<QString>("lang");
    // The codes match the translations installed below, with cn for Chinese.
    for (const char* code : {"de", "en", "cn", "ru", "es"})
        QTest::newRow(code) << QString::fromLatin1(code);
}

// In every language: the captions are that language's, and every visible label, button and edit
// lies inside the window and is wide and tall enough for its text; the screenshots stay in the
// build folder to be looked at.
void TestExchangeWindows::looks()
{
    QFETCH(QString, lang);
    TempDataDir dir;
    QVERIFY(TranslatorFile::installShipped(dir.path(), qEnvironmentVariable("FLOKA_BINARY_DIR")));
    CloudSim sim;
    QVERIFY(sim.start());
    dir.writeSettings(QStringLiteral("[Cloud]\nallow_insecure=1\nendpoint=") + sim.endpoint() + QStringLiteral("\nurl=https://www.example.com/cloud/floka/public\n"));
    FakeDialogs dlg;
    AppContext dm(dlg);
    dm.translator().startLanguage(lang);
    QSqlQuery q(dm.connection());
    QVERIFY(q.exec(QStringLiteral("INSERT INTO houseslist (number, dev_sn) VALUES (1, '3001-0042')")));

    // The window's title and the captions of its labels and buttons are the translations of
    // these German texts, and in another language than German none of them is German.
    const auto speaks = [&](QWidget& win, const QStringList& german) {
        // The window title plus the texts of every visible label and button are collected before
        // comparing.
        QStringList shown{win.windowTitle()};
        for (QWidget* c : win.findChildren<QWidget*>()) {
            if (!c->isVisible()) continue;
            if (auto* l = qobject_cast<QLabel*>(c)) shown << l->text();
            if (auto* b = qobject_cast<QAbstractButton*>(c)) shown << b->text();
        }
        for (const QString& g : german) {
            // dm.tr gives the shown form of each German source text in the current language.
            QVERIFY2(shown.contains(dm.tr(g)),
                     qPrintable(dm.tr(g) + QStringLiteral(" not in ") + shown.join(QLatin1Char('|'))));
            if (lang != QLatin1String("de")) QVERIFY2(!shown.contains(g), qPrintable(g));
        }
    };
    const auto fits = [](QWidget& win) {
        for (QWidget* c : win.findChildren<QWidget*>()) {
            // Only visible labels, buttons and line edits are measured; other widgets are skipped.
            if (!c->isVisible() || !(qobject_cast<QLabel*>(c) || qobject_cast<QAbstractButton*>(c) || qobject_cast<QLineEdit*>(c)))
                continue;
            // A child's geometry is relative to its direct parent, so its origin is mapped to
            // window coordinates before comparing with the window's rect.
            const QRect r(c->mapTo(&win, QPoint(0, 0)), c->size());
            QVERIFY2(win.rect().contains(r), qPrintable(c->objectName() + QStringLiteral(" outside the window")));
            // minimumSizeHint is the smallest size at which the widget's text still fits.
            const QSize need = c->minimumSizeHint();
            QVERIFY2(c->width() >= need.width() && c->height() >= need.height(),
                     qPrintable(QStringLiteral("%1 (%2) is %3x%4, needs %5x%6")
                                    .arg(c->objectName(), c->metaObject()->className())
                                    .arg(c->width()).arg(c->height()).arg(need.width()).arg(need.height())));
        }
    };
    // The screenshots go under FLOKA_BINARY_DIR, or the current directory when it is unset, named
    // by language and window.
    const QString out = qEnvironmentVariable("FLOKA_BINARY_DIR", QStringLiteral(".")) +
                        QStringLiteral("/exchange-") + lang + QLatin1Char('-');

    CloudDeviceWindow dev(dm, dlg);
    dev.show();
    // One click with the proposed serial and password brings up the status label, so its
    // translated text is part of the captions checked.
    startAndWait(&dev, &CloudDeviceWindow::requestFinished,
                 [&] { QTest::mouseClick(child<QPushButton>(dev, "btnput"), Qt::LeftButton); });
    QCOMPARE(child<QLabel>(dev, "lblstatus")->text(),
             dm.tr(QStringLiteral("Gerät wurde erfolgreich hinzugefügt")));
    QVERIFY(dev.grab().save(out + QStringLiteral("device.png")));
    speaks(dev, {QStringLiteral("Upload-Gerät"), QStringLiteral("FLOKA 3.0 Gerät hinzufügen"),
                 QStringLiteral("Seriennummer"), QStringLiteral("Passwort"),
                 QStringLiteral("Passwort generieren"), QStringLiteral("Hinzufügen"),
                 QStringLiteral("Abbrechen"), QStringLiteral("Gerät wurde erfolgreich hinzugefügt")});
    fits(dev);

    ResetScaleWindow reset(dm, dlg);
    reset.show();
    // The first click with an empty serial puts the hint line into Memo1 before the serial is
    // entered.
    QTest::mouseClick(child<QPushButton>(reset, "btnput"), Qt::LeftButton);
    child<QLineEdit>(reset, "lb_sn")->setText(QStringLiteral("3001-0042"));
    startAndWait(&reset, &ResetScaleWindow::requestFinished,
                 [&] { QTest::mouseClick(child<QPushButton>(reset, "btnput"), Qt::LeftButton); });
    QVERIFY(reset.grab().save(out + QStringLiteral("reset.png")));
    speaks(reset, {QStringLiteral("Waage zurücksetzen"), QStringLiteral("Seriennummer"),
                   QStringLiteral("Speichern"), QStringLiteral("Abbrechen")});
    QCOMPARE(child<QPlainTextEdit>(reset, "Memo1")->toPlainText().split(QLatin1Char('\n')),
             (QStringList{dm.tr(QStringLiteral("Bitte das Feld ausfüllen!")),
                          dm.tr(QStringLiteral("Gerät wurde erfolgreich hinzugefügt"))}));
    fits(reset);

    UploadSettingsWindow settings(dm, dlg);
    settings.show();
    // A test probe fills the status label before the screenshot and the checks.
    startAndWait(&settings, &UploadSettingsWindow::checkFinished,
                 [&] { QTest::mouseClick(child<QPushButton>(settings, "btnTest"), Qt::LeftButton); });
    QVERIFY(settings.grab().save(out + QStringLiteral("upload-settings.png")));
    speaks(settings, {QStringLiteral("Upload-Einstellungen"), QStringLiteral("Beim nächsten Upload fragen"),
                      QStringLiteral("Clouddienst"), QStringLiteral("Eigene Datenbank"),
                      QStringLiteral("Adresse des Dienstes"), QStringLiteral("Passwort"),
                      QStringLiteral("Einstellungen der eigenen Datenbank …"), QStringLiteral("Testen"),
                      QStringLiteral("Speichern"), QStringLiteral("Schließen")});
    fits(settings);

    QWidget main;
    main.resize(640, 360);
    // The panel is a child of main, so the screenshot is taken of main, and fits measures the
    // panel's own children.
    UploadProgressPanel panel(&main);
    main.show();
    panel.setMaximum(4);
    panel.showPanel();
    panel.stepIt();
    QVERIFY(main.grab().save(out + QStringLiteral("progress.png")));
    fits(panel);
}

// QTEST_MAIN runs the slots under QApplication, since these slots show widgets.
QTEST_MAIN(TestExchangeWindows)
#include "tst_windows.moc"
