// The two maintenance windows offscreen against the simulated scale: the farmer's "Parameter"
// window reached through "Parameter ändern", and the technician's settings behind the access
// code in the readout window's debug menu. Every check looks at what reached the scale.
#include "core/app/appinfo.h"
#include "core/app/settings.h"
#include "core/db/appcontext.h"
#include "core/i18n/translator.h"
#include "core/scale/readoutsession.h"
#include "core/scale/scalelink.h"
#include "core/scale/scalemaintenance.h"
#include "core/scale/telegram.h"
#include "fakedialogs.h"
#include "scalesim.h"
#include "testenv.h"
#include "ui/main/mainwindow.h"
#include "ui/scale/scaleparameterswindow.h"
#include "ui/scale/scalesettingswindow.h"
#include "ui/scale/scalewindow.h"
#include "windowfind.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QSqlQuery>
#include <QTimer>
#include <QToolButton>
#include <QtTest>
#include <functional>
#include <memory>

namespace {

// The simulated scale's serial number. The serial tests expect the scale to keep it on refusal,
// and reading the number must show it.
const QString kSn = QStringLiteral("MAINT0042");
// The untranslated error shown when the scale does not report its parameters. Translated runs
// check that their text differs from it.
const QString kNoParams = QStringLiteral("Fehler: Parameter konnten nicht ausgelesen werden");

// Dialogs that also note what each password dialog showed in its field.
class MaintenanceDialogs : public FakeDialogs
{
public:
    // One entry per password dialog, in order: the text the field held when the dialog was shown,
    // before the fake answer replaced it.
    QStringList presets;
    bool askPassword(const QString& caption, const QString& prompt, QString& value, Reference ref) override
    {
        // Recorded before the base class runs, because the base class writes the queued answer
        // into the same value.
        presets << value;
        return FakeDialogs::askPassword(caption, prompt, value, ref);
    }
};

// What the scale holds before the technician changes it.
ScaleParams scaleParams()
{
    // These are the values settingsShowAndWriteTheParameters expects in the window: deviation 3 as
    // "3%", 250 g, time-out 12, beep 0 unticked, mode 0, debug 1 as "1 | Normal", tare 1 as "Tara
    // Abfrage", and the six calibration labels.
    ScaleParams p;
    p.calXMax = 52000;
    p.calXMin = 1200;
    p.calYMax = 20000;
    p.calYMin = 35;
    p.mode = 0;
    p.debug = 1;
    p.beep = 0;
    p.timeout = 12;
    p.tare = 1;
    p.ad1kg = 8431608;
    p.adTara = 8388608;
    p.deviation = 3;
    p.minWeight = 250;
    return p;
}

// A scale with one stored series (which "Parameter ändern" must leave on it).
ScaleScenario scenario()
{
    ScaleScenario sc;
    sc.serial = kSn;
    // Time zone 2 is what the "Parameter" window must show when the readout connected.
    sc.timezone = 2;
    sc.params = scaleParams().answerRecord();
    SimSeries s;
    // Integer division drops the time of day, so the series starts at 06:00 UTC two days back. For
    // a current day number N this is (N - 2) * 86400 + 21600.
    s.ut = (QDateTime::currentSecsSinceEpoch() / 86400 - 2) * 86400 + 6 * 3600;
    ScaleScenario::generate(s, 30, 20);
    sc.series << s;
    return sc;
}

QWidget* shownWindow(const QString& name)
{
    return WindowFind::shown(name);
}

using WindowFind::child;
using WindowFind::retype;

} // namespace

// Builds the main, readout and maintenance windows against a pty simulator on COM5. Everything is
// checked through what reached the scale and what the fake dialogs showed.
class TstMaintenanceWindows : public QObject
{
    Q_OBJECT

    std::unique_ptr<TempDataDir> m_dir;
    std::unique_ptr<MaintenanceDialogs> m_dialogs;
    std::unique_ptr<AppContext> m_dm;
    std::unique_ptr<ScaleSimulator> m_sim;

    void startScale(const ScaleScenario& sc)
    {
        m_sim = std::make_unique<ScaleSimulator>(sc);
        QString error;
        // Number 5 matches comport=COM5, which init() writes for the windows to find. There is no
        // TCP variant here.
        QVERIFY2(m_sim->start(m_dir->path(), 5, &error), qPrintable(error));
    }

    // Commands the scale received that start with these bytes.
    QList<QByteArray> received(const QByteArray& start) const
    {
        QList<QByteArray> r;
        for (const QByteArray& c : m_sim->commands())
            if (c.startsWith(start)) r << c;
        return r;
    }

    // Runs fn once the window of that name is on screen. The windows are modal: fn runs inside
    // their event loop and must close the window.
    void whenShown(const QString& name, std::function<void(QWidget*)> fn)
    {
        // The timer is parented to the test object so openSettings() can find and delete a watcher
        // that never fired. It polls every 10 ms.
        auto* t = new QTimer(this);
        t->setInterval(10);
        connect(t, &QTimer::timeout, this, [t, name, fn] {
            if (QWidget* w = shownWindow(name)) {
                // The timer is stopped and scheduled for deletion before fn runs. fn runs nested
                // event loops (waits, the modal window), during which the timer would otherwise
                // fire again and call fn a second time.
                t->stop();
                t->deleteLater();
                fn(w);
            }
        });
        t->start();
    }

    // The readout window in debug mode once its session is over: the technician's tools are there.
    std::unique_ptr<ScaleWindow> debugReadout()
    {
        // Debug mode is set before the window is built. settingsMenuOnlyInDebugMode shows that a
        // window built without it has no settings menu.
        AppInfo::setDebugMode(true);
        auto w = std::make_unique<ScaleWindow>(*m_dm);
        w->show();
        // Waits up to 30 seconds for the session to end in the Debug outcome, and gives nullptr if
        // it does not.
        const bool over = QTest::qWaitFor(
            [&] {
                return w->session().outcome() == ReadoutSession::Outcome::Debug && !w->session().running();
            },
            30000);
        if (!over) return nullptr;
        return w;
    }

    // "Einstellungen" of the readout window; inside runs while the settings window is shown and
    // before it is closed with "Schließen". True when the window was shown.
    bool openSettings(ScaleWindow& readout, const std::function<void(ScaleSettingsWindow*)>& inside = {})
    {
        bool shown = false;
        whenShown(QStringLiteral("frmSettings"), [&](QWidget* w) {
            shown = true;
            if (inside) inside(qobject_cast<ScaleSettingsWindow*>(w));
            // The window is always closed with "Schließen" so the modal loop ends and the trigger
            // call can return.
            child<QPushButton>(w, "btnSchliessen")->click();
        });
        auto* menu = readout.findChild<QMenuBar*>(QStringLiteral("mnuScale"));
        auto* action = readout.findChild<QAction*>(QStringLiteral("Einstellungen1"));
        // A menu or action that is hidden or disabled counts as "not opened", and nothing is
        // triggered.
        if (!menu || !menu->isVisible() || !action || !action->isVisible() || !action->isEnabled())
            return false;
        action->trigger();
        // The window opens once the scale has sent its parameters (or says it did not).
        (void)QTest::qWaitFor([&] { return shown; }, 2500);
        // A window that did not open leaves its watcher behind: it must not fire in a later step.
        for (QTimer* t : findChildren<QTimer*>())
            delete t;
        return shown;
    }

    // Opens the settings with the right code.
    bool openSettingsWithCode(ScaleWindow& readout, const std::function<void(ScaleSettingsWindow*)>& inside)
    {
        // Queues the default code for the first password dialog. Tests that configure their own
        // code queue entries themselves instead.
        m_dialogs->answerText(QStringLiteral("kolbenwerk"));
        return openSettings(readout, inside);
    }

private Q_SLOTS:
    void init()
    {
        m_dir = std::make_unique<TempDataDir>();
        // Points the windows at COM5, the port startScale() creates.
        m_dir->writeSettings(QStringLiteral("[General]\ncomport=COM5\n"));
        m_dialogs = std::make_unique<MaintenanceDialogs>();
        m_dm = std::make_unique<AppContext>(*m_dialogs);
        // Debug mode and the version warning are set through static calls and outlive a window.
        // They are reset here so one test's choice does not carry into the next.
        AppInfo::setDebugMode(false);
        ReadoutSession::setVersionWarning(true);
    }
    void cleanup()
    {
        // The simulator goes before the context and the data directory it lives in.
        AppInfo::setDebugMode(false);
        m_sim.reset();
        m_dm.reset();
        m_dialogs.reset();
        m_dir.reset();
    }

    // Both windows use the same rule. "99" loses its last 9 and keeps "9", while "-5" and a lone
    // "-" stay.
    void timeZoneFieldKeys_data()
    {
        QTest::addColumn<QString>("window");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("left");
        for (const char* w : {"frmSN", "frmSettings"}) {
            const QString win = QString::fromLatin1(w);
            QTest::newRow(qPrintable(win + QStringLiteral(" 13"))) << win << "13"
                                                                   << "1";
            QTest::newRow(qPrintable(win + QStringLiteral(" -12"))) << win << "-12"
                                                                    << "-12";
            QTest::newRow(qPrintable(win + QStringLiteral(" -13"))) << win << "-13"
                                                                    << "-1";
            QTest::newRow(qPrintable(win + QStringLiteral(" 12"))) << win << "12"
                                                                   << "12";
            QTest::newRow(qPrintable(win + QStringLiteral(" 99"))) << win << "99"
                                                                   << "9";
            QTest::newRow(qPrintable(win + QStringLiteral(" -"))) << win << "-"
                                                                  << "-";
            QTest::newRow(qPrintable(win + QStringLiteral(" -5"))) << win << "-5"
                                                                   << "-5";
        }
    }
    void timeZoneFieldKeys()
    {
        // Checked after every key: a number outside -12..12 loses its last character.
        QFETCH(QString, window);
        QFETCH(QString, typed);
        QFETCH(QString, left);
        // The link is never opened and no parameters are passed (nullopt), so each window shows
        // its own preset 1.
        ScaleLink link(m_dm->eventLog());
        std::unique_ptr<QDialog> w;
        if (window == QLatin1String("frmSN"))
            w = std::make_unique<ScaleParametersWindow>(*m_dm, link, std::nullopt);
        else
            w = std::make_unique<ScaleSettingsWindow>(*m_dm, link, std::nullopt);
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w.get()));
        auto* tz = child<QLineEdit>(w.get(), "edTimezone");
        QCOMPARE(tz->text(), QStringLiteral("1")); // the preset
        retype(tz, typed);
        QCOMPARE(tz->text(), left);
    }

    void parameterWindowInEveryLanguage_data()
    {
        QTest::addColumn<QString>("lang");
        for (const char* l : {"de", "en", "zh", "ru", "es"})
            QTest::newRow(l) << QString::fromLatin1(l);
    }
    void parameterWindowInEveryLanguage()
    {
        // Translated captions, the brand's logo, and the serial panel that only the hidden entry
        // (Ctrl+Alt+A) and the hidden button "SN" show: 250 pixels high without it, 430 with it,
        // in every language with nothing cut off.
        QFETCH(QString, lang);
        // Translation files from the build directory named in FLOKA_BINARY_DIR are installed into
        // the data directory. Without them tr() returns the German text and the "differs from
        // German" checks fail.
        QVERIFY(TranslatorFile::installShipped(m_dir->path(), qEnvironmentVariable("FLOKA_BINARY_DIR")));
        m_dm->translator().startLanguage(lang);
        Settings().setValue(Keys::Distributor, QStringLiteral("zu"));
        ScaleLink link(m_dm->eventLog());
        ScaleParametersWindow w(*m_dm, link, std::nullopt);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        // The window is made active so the Ctrl+Alt+A key click reaches it.
        QApplication::setActiveWindow(&w);
        QVERIFY(QTest::qWaitForWindowActive(&w));

        // Expected texts come from tr() of the German source, so the same check holds in every
        // language.
        QCOMPARE(w.windowTitle(), m_dm->tr(QStringLiteral("Parameter ändern")));
        QCOMPARE(child<QLabel>(&w, "ImageLogo")->size(), QSize(62, 62));
        const QList<QPair<const char*, QString>> captions = {
            {"btnSpeichern", QStringLiteral("Speichern")},
            {"btnAbbrechen", QStringLiteral("Abbrechen")},
            {"btnSeriennummerLesen", QStringLiteral("Seriennummer Lesen")},
            {"btnSeriennummerSchreiben", QStringLiteral("SN Schreiben")},
            {"btnBluetoothAktivieren", QStringLiteral("Bluetooth Aktivieren")},
            {"btnBluetoothDeaktivieren", QStringLiteral("Bluetooth Deaktivieren")},
            {"btnUhrzeitSetzen", QStringLiteral("Uhrzeit setzen")},
            {"btnUhrzeitAuslesen", QStringLiteral("Uhrzeit auslesen")}};
        for (const auto& [name, german] : captions) {
            const QString text = child<QPushButton>(&w, name)->text();
            QCOMPARE(text, m_dm->tr(german));
            // Outside German every caption must differ from its source, so a missing translation
            // fails the row and the failure names the button.
            if (lang != QLatin1String("de")) QVERIFY2(text != german, name);
        }
        QCOMPARE(child<QLabel>(&w, "lblZeitzone")->text(), m_dm->tr(QStringLiteral("Zeitzone")));
        QCOMPARE(child<QLabel>(&w, "lblSeriennummer")->text(), m_dm->tr(QStringLiteral("Seriennummer")));

        // Processes events so a toggle's visibility and size take effect. The window must be
        // exactly one of the two heights, and each visible button and label must be at least as
        // wide as its size hint and as high as its minimum, so no text is cut off.
        auto look = [&](bool panel) {
            QCoreApplication::processEvents();
            QCOMPARE(w.serialPanelShown(), panel);
            QCOMPARE(child<QWidget>(&w, "pnlSN")->isVisible(), panel);
            QCOMPARE(w.height(), panel ? ScaleParametersWindow::HeightWithSerial
                                       : ScaleParametersWindow::HeightWithoutSerial);
            for (QWidget* c : w.findChildren<QWidget*>()) {
                if (!c->isVisible()) continue;
                if (qobject_cast<QPushButton*>(c) || qobject_cast<QLabel*>(c))
                    QVERIFY2(c->width() >= c->sizeHint().width() &&
                                 c->height() >= c->minimumSizeHint().height(),
                             qPrintable(c->objectName()));
            }
        };
        look(false);
        QVERIFY(!child<QToolButton>(&w, "btnSN")->isVisible());
        QTest::keyClick(&w, Qt::Key_A, Qt::ControlModifier | Qt::AltModifier);
        look(true);
        // btnSN is hidden until the panel is shown. Clicking it closes the panel, and the key
        // opens it once more.
        child<QToolButton>(&w, "btnSN")->click();
        look(false);
        QTest::keyClick(&w, Qt::Key_A, Qt::ControlModifier | Qt::AltModifier);
        look(true);
    }

    void parameterModeFromTheMainWindow_data()
    {
        QTest::addColumn<QString>("closeWith");
        QTest::newRow("Abbrechen") << QStringLiteral("btnAbbrechen");
        QTest::newRow("Speichern") << QStringLiteral("btnSpeichern");
        QTest::newRow("window closed") << QString();
    }
    // Answers are queued in the order the questions come: first the change question, then the
    // clock question.
    void parameterModeFromTheMainWindow()
    {
        // "Parameter ändern" → the readout connects → the "Parameter" window instead of storing;
        // the farmer sets the clock with time zone -5; closing the window in any way closes
        // the readout window too, and the series stay on the scale.
        QFETCH(QString, closeWith);
        ScaleScenario sc = scenario();
        sc.clock = QDateTime::currentSecsSinceEpoch() - 7200; // two hours off
        startScale(sc);
        MainWindow main(*m_dm);
        main.show();
        QVERIFY(QTest::qWaitForWindowExposed(&main));

        m_dialogs->answer(Dialogs::AnsweredYes); // "Wollen Sie die Parameter der Waage ändern?"
        m_dialogs->answer(Dialogs::AnsweredNo);  // the clock is off: not now, the farmer sets it himself
        QString tzShown;
        bool scaleChanged = false;
        bool readoutOpenMeanwhile = false;
        QByteArray clockCommand;
        qint64 sentAt = 0;
        // Should the readout window stay open, the test closes it rather than wait forever.
        bool readoutLeftOpen = false;
        // Started only after the "Parameter" window closed. If the readout window is still shown
        // 20 seconds later, it closes it so trigger() returns and readoutLeftOpen fails the test
        // instead of a hang.
        QTimer rescue;
        rescue.setSingleShot(true);
        connect(&rescue, &QTimer::timeout, this, [&] {
            if (QWidget* r = shownWindow(QStringLiteral("frmScale"))) {
                readoutLeftOpen = true;
                r->close();
            }
        });
        // Runs inside the modal "Parameter" window, while the readout window that opened it must
        // still be shown.
        whenShown(QStringLiteral("frmSN"), [&](QWidget* w) {
            readoutOpenMeanwhile = shownWindow(QStringLiteral("frmScale")) != nullptr;
            tzShown = child<QLineEdit>(w, "edTimezone")->text();
            retype(child<QLineEdit>(w, "edTimezone"), QStringLiteral("-5"));
            sentAt = QDateTime::currentSecsSinceEpoch();
            child<QPushButton>(w, "btnUhrzeitSetzen")->click();
            // Waits up to ten seconds for the simulator to report the new time zone. The command
            // log is read only afterwards.
            scaleChanged = QTest::qWaitFor([&] { return m_sim->timeZone() == -5; }, 10000);
            const QList<QByteArray> set = received(QByteArray("U\x01", 2));
            clockCommand = set.value(0);
            // An empty closeWith closes the window directly instead of through a button.
            if (closeWith.isEmpty())
                w->close();
            else
                child<QPushButton>(w, qPrintable(closeWith))->click();
            rescue.start(20000);
        });
        // The checks below rely on this call returning only once the modal windows are closed.
        main.findChild<QAction*>(QStringLiteral("Parameterndern1"))->trigger();

        const QList<FakeDialogs::Asked> asked = m_dialogs->asked;
        QVERIFY(!asked.isEmpty());
        QCOMPARE(asked.first().text, QStringLiteral("Wollen Sie die Parameter der Waage ändern?"));
        // The question offers "Ja" and "Abbrechen", and the first queued answer is Yes.
        QCOMPARE(asked.first().captions, (QStringList{QStringLiteral("Ja"), QStringLiteral("Abbrechen")}));
        QVERIFY(readoutOpenMeanwhile);
        // The window showed the scale's own time zone, as reported when the readout connected.
        QCOMPARE(tzShown, QStringLiteral("2"));
        QVERIFY(scaleChanged);
        // -5 goes to the scale as the byte FB, followed by the PC's time in UTC.
        QCOMPARE(clockCommand.size(), 7);
        QCOMPARE(clockCommand.left(3), QByteArray::fromHex("5501FB"));
        QVERIFY(qAbs(qint64(Telegram::u32(clockCommand, 3)) - sentAt) <= 5);
        QVERIFY(qAbs(m_sim->clock() - QDateTime::currentSecsSinceEpoch()) <= 60);
        QCOMPARE(received(QByteArray("U\x01", 2)).size(), 1);

        // Both windows are gone and nothing was stored.
        QVERIFY(!readoutLeftOpen);
        QVERIFY(!shownWindow(QStringLiteral("frmSN")));
        QVERIFY(!shownWindow(QStringLiteral("frmScale")));
        // No command starting with "i" reached the scale and the testseries table is empty, so
        // nothing was read out or stored.
        QVERIFY(received(QByteArray("i")).isEmpty());
        QSqlQuery q(m_dm->connection());
        QVERIFY(q.exec(QStringLiteral("SELECT count(*) FROM testseries")) && q.next());
        QCOMPARE(q.value(0).toInt(), 0);
        // The fake dialogs must not have flagged an unanswered question.
        QVERIFY(!m_dialogs->unansweredQuestion);
    }

    void speichernWritesTheTimeZone()
    {
        // "Speichern" does what it says: the time zone typed goes to the scale with the PC's
        // clock, and the windows close once the scale confirmed it.
        startScale(scenario());
        MainWindow main(*m_dm);
        main.show();
        QVERIFY(QTest::qWaitForWindowExposed(&main));
        m_dialogs->answer(Dialogs::AnsweredYes); // "Wollen Sie die Parameter der Waage ändern?"
        QString answerShown;
        // After "Speichern", waits up to ten seconds for the window to close on its own. If it is
        // still open, the test closes it so trigger() returns, and the asserts below then fail.
        whenShown(QStringLiteral("frmSN"), [&](QWidget* w) {
            retype(child<QLineEdit>(w, "edTimezone"), QStringLiteral("-5"));
            child<QPushButton>(w, "btnSpeichern")->click();
            (void)QTest::qWaitFor([&] { return !shownWindow(QStringLiteral("frmSN")); }, 10000);
            if (QWidget* still = shownWindow(QStringLiteral("frmSN"))) still->close();
        });
        main.findChild<QAction*>(QStringLiteral("Parameterndern1"))->trigger();
        QCOMPARE(m_sim->timeZone(), -5);
        QCOMPARE(received(QByteArray("U\x01", 2)).size(), 1);
        QVERIFY(qAbs(m_sim->clock() - QDateTime::currentSecsSinceEpoch()) <= 60);
        QVERIFY(!shownWindow(QStringLiteral("frmSN")));
        QVERIFY(!shownWindow(QStringLiteral("frmScale")));
        QVERIFY(!m_dialogs->unansweredQuestion);
    }

    void parameterModeDeclined()
    {
        // "Abbrechen" in the question: no readout at all.
        startScale(scenario());
        MainWindow main(*m_dm);
        main.show();
        // Cancel: the only message is the question itself, and the simulator receives no command
        // at all.
        m_dialogs->answer(Dialogs::AnsweredCancel);
        main.findChild<QAction*>(QStringLiteral("Parameterndern1"))->trigger();
        QCoreApplication::processEvents();
        QCOMPARE(m_dialogs->messages(),
                 QStringList{QStringLiteral("Wollen Sie die Parameter der Waage ändern?")});
        QVERIFY(!shownWindow(QStringLiteral("frmScale")));
        QVERIFY(m_sim->commands().isEmpty());
    }

    void settingsMenuOnlyInDebugMode()
    {
        startScale(scenario());
        AppInfo::setDebugMode(false);
        // A readout window built with debug mode off has the settings action invisible and the
        // menu bar hidden. The debug readout built after it shows both.
        ScaleWindow farmer(*m_dm);
        QVERIFY(!farmer.findChild<QAction*>(QStringLiteral("Einstellungen1"))->isVisible());
        QVERIFY(farmer.findChild<QMenuBar*>(QStringLiteral("mnuScale"))->isHidden());
        auto w = debugReadout();
        QVERIFY(w);
        QVERIFY(w->findChild<QMenuBar*>(QStringLiteral("mnuScale"))->isVisible());
        QCOMPARE(w->findChild<QAction*>(QStringLiteral("Einstellungen1"))->text(),
                 QStringLiteral("Einstellungen"));
    }

    void accessCode_data()
    {
        // A null value writes no [Debug] section, so the default code applies. An empty but
        // non-null value writes an empty accesscode, which then accepts an empty entry.
        QTest::addColumn<QString>("configured");  // [Debug] accesscode; empty: not set
        QTest::addColumn<QStringList>("entries"); // a null entry cancels the dialog
        QTest::addColumn<bool>("opens");
        // The attempt count shown in each password prompt, counting down from 3. Its length is the
        // number of dialogs shown, and it never exceeds the number of entries.
        QTest::addColumn<QList<int>>("attemptsShown");
        const QString code = QStringLiteral("kolbenwerk");
        QTest::newRow("three wrong") << QString() << QStringList{"a", "b", "c"} << false
                                     << QList<int>{3, 2, 1};
        QTest::newRow("cancelled first") << QString() << QStringList{QString()} << false << QList<int>{3};
        QTest::newRow("cancelled second")
            << QString() << QStringList{"a", QString()} << false << QList<int>{3, 2};
        QTest::newRow("right on the second")
            << QString() << QStringList{"x", code} << true << QList<int>{3, 2};
        QTest::newRow("as typed only")
            << QString() << QStringList{"Kolbenwerk", code + QLatin1Char(' '), code} << true
            << QList<int>{3, 2, 1};
        QTest::newRow("empty code in settings.ini")
            << QStringLiteral("") << QStringList{QStringLiteral(""), code} << true << QList<int>{3, 2};
        QTest::newRow("code from settings.ini")
            << QStringLiteral("Stall7") << QStringList{code, "Stall7"} << true << QList<int>{3, 2};
    }
    void accessCode()
    {
        QFETCH(QString, configured);
        QFETCH(QStringList, entries);
        QFETCH(bool, opens);
        QFETCH(QList<int>, attemptsShown);
        // isNull() rather than isEmpty(), so the "empty code" row still writes its empty setting.
        if (!configured.isNull())
            m_dir->writeSettings(
                QStringLiteral("[General]\ncomport=COM5\n[Debug]\naccesscode=%1\n").arg(configured));
        startScale(scenario());
        auto w = debugReadout();
        QVERIFY(w);
        // All entries are queued before the menu is triggered. A null entry queues a cancel, which
        // ends the attempts at once.
        for (const QString& e : entries)
            if (e.isNull())
                m_dialogs->cancelInput();
            else
                m_dialogs->answerText(e);
        QCOMPARE(openSettings(*w), opens);

        QStringList prompts;
        QStringList expectedPresets;
        for (const FakeDialogs::Asked& a : m_dialogs->asked)
            if (a.kind == QLatin1String("password")) prompts << a.text;
        QStringList expected;
        QString previous;
        // Each prompt shows the attempts left. The preset is empty for the first dialog and after
        // that the last entry that was not cancelled, e.g. entries {"x", code} give presets ""
        // then "x".
        for (int i = 0; i < attemptsShown.size(); ++i) {
            expected << QStringLiteral(
                            "Debug Einstellungen|Sie haben %1 Versuche um das Passwort einzugeben.")
                            .arg(attemptsShown.at(i));
            expectedPresets << previous;
            if (!entries.at(i).isNull()) previous = entries.at(i);
        }
        QCOMPARE(prompts, expected);
        // Each attempt shows the previous entry again.
        QCOMPARE(m_dialogs->presets, expectedPresets);
        // The parameters are read only behind the code.
        QCOMPARE(received(QByteArray("P\x00", 2)).size(), opens ? 1 : 0);
    }

    void settingsShowAndWriteTheParameters()
    {
        // The window shows what the scale holds; the technician sets deviation 7%, time-out 30,
        // "1: Flash", beep on, "0 | Deaktiviert", "Tara automatisch" and 1500 g.
        startScale(scenario());
        auto w = debugReadout();
        QVERIFY(w);
        QStringList shown;
        QStringList deviations;
        bool acknowledged = false;
        const bool opened = openSettingsWithCode(*w, [&](ScaleSettingsWindow* s) {
            auto* dev = child<QComboBox>(s, "cbAbweichung");
            for (int i = 0; i < dev->count(); ++i)
                deviations << dev->itemText(i) + QLatin1Char('=') + dev->itemData(i).toString();
            shown << dev->currentText() << child<QLineEdit>(s, "edMindGew")->text()
                  << child<QLineEdit>(s, "edTimeout")->text()
                  << (child<QCheckBox>(s, "chbBeep")->isChecked() ? "beep" : "quiet")
                  << child<QComboBox>(s, "cbBetriebsart")->currentText()
                  << child<QComboBox>(s, "cbDebugMode")->currentText()
                  << child<QComboBox>(s, "cbZwangstara")->currentText();
            for (const char* l :
                 {"lblAD1kg", "lblADTara", "lblKalXMin", "lblKalXMax", "lblKalYMax", "lblKalYMin"})
                shown << child<QLabel>(s, l)->text();

            dev->setCurrentIndex(dev->findText(QStringLiteral("7%")));
            retype(child<QLineEdit>(s, "edTimeout"), QStringLiteral("30"));
            auto* mode = child<QComboBox>(s, "cbBetriebsart");
            mode->setCurrentIndex(mode->findText(QStringLiteral("1: Flash")));
            // The click ticks the box because the scale reported beep 0.
            child<QCheckBox>(s, "chbBeep")->click();
            auto* debug = child<QComboBox>(s, "cbDebugMode");
            debug->setCurrentIndex(debug->findText(QStringLiteral("0 | Deaktiviert")));
            auto* tare = child<QComboBox>(s, "cbZwangstara");
            tare->setCurrentIndex(tare->findText(QStringLiteral("Tara automatisch")));
            // Digits only, at most four.
            retype(child<QLineEdit>(s, "edMindGew"), QStringLiteral("1-5x0012"));
            QCOMPARE(child<QLineEdit>(s, "edMindGew")->text(), QStringLiteral("1500"));
            child<QPushButton>(s, "btnDatenAendern")->click();
            acknowledged = QTest::qWaitFor(
                [&] { return m_dialogs->messages().contains(QStringLiteral("Parameter übermittelt")); },
                5000);
        });
        QVERIFY(opened);
        QCOMPARE(deviations.size(), 20);
        QCOMPARE(deviations.first(), QStringLiteral("1%=1"));
        QCOMPARE(deviations.last(), QStringLiteral("20%=20"));
        QCOMPARE(shown, (QStringList{"3%", "250", "12", "quiet", "0: normal", "1 | Normal", "Tara Abfrage",
                                     "AD 1 kg: 8431608", "AD Tara: 8388608", "KalXMin: 1200",
                                     "KalXMax: 52000", "KalYMax: 20000", "KalYMin: 35"}));
        QVERIFY(acknowledged);
        const QList<QByteArray> written = received(QByteArray("P\x01", 2));
        QCOMPARE(written.size(), 1);
        // The same telegram as the core test's write: "P\x01", 07 for deviation 7, 1e for time-out
        // 30, then mode, beep, debug and tare, and 05 dc for 1500 g.
        QCOMPARE(written.first().toHex(' '), QByteArray("50 01 07 1e 01 01 00 02 05 dc"));
        // The scale holds the new values and keeps its calibration.
        ScaleParams now = scaleParams();
        now.deviation = 7;
        now.timeout = 30;
        now.mode = 1;
        now.beep = 1;
        now.debug = 0;
        now.tare = 2;
        now.minWeight = 1500;
        // The whole record is compared, so the calibration values the write does not carry must be
        // what the scale held before.
        QCOMPARE(m_sim->params().toHex(' '), now.answerRecord().toHex(' '));
    }

    void settingsRefuseToWrite_data()
    {
        // Emptied with retype before the button is pressed. An empty QString clears no field.
        QTest::addColumn<QString>("clear"); // the field emptied before "Daten ändern"
        // 3 is a forced-tare value the box, which holds 0 to 2, cannot show, so writing fails the
        // range check even with every field filled.
        QTest::addColumn<int>("scaleTare"); // forced tare the scale reports
        QTest::addColumn<QString>("error");
        QTest::newRow("empty time-out")
            << QStringLiteral("edTimeout") << 1 << QStringLiteral("'' ist kein gültiger ganzzahliger Wert");
        QTest::newRow("empty minimum weight")
            << QStringLiteral("edMindGew") << 1 << QStringLiteral("'' ist kein gültiger ganzzahliger Wert");
        QTest::newRow("tare the box does not hold")
            << QString() << 3 << QStringLiteral("Der Wert für \"Zwangstara\" muss zwischen 0 und 2 liegen.");
    }
    void settingsRefuseToWrite()
    {
        QFETCH(QString, clear);
        QFETCH(int, scaleTare);
        QFETCH(QString, error);
        ScaleScenario sc = scenario();
        ScaleParams p = scaleParams();
        p.tare = scaleTare;
        sc.params = p.answerRecord();
        startScale(sc);
        auto w = debugReadout();
        QVERIFY(w);
        QVERIFY(openSettingsWithCode(*w, [&](ScaleSettingsWindow* s) {
            if (!clear.isEmpty()) retype(child<QLineEdit>(s, qPrintable(clear)), QString());
            child<QPushButton>(s, "btnDatenAendern")->click();
            // Whatever the scale would say has arrived.
            QTest::qWait(200);
        }));
        // Exactly one error box, no "P\x01" command, and the simulator's record is unchanged.
        QCOMPARE(m_dialogs->errors(), QStringList{error});
        QVERIFY(received(QByteArray("P\x01", 2)).isEmpty());
        QCOMPARE(m_sim->params(), p.answerRecord());
    }

    // The technician's window speaks the user's language throughout, its messages too; a
    // parameter's German name stays beside it in brackets, and an error names the field as the
    // window does.
    void settingsInOneLanguage_data()
    {
        QTest::addColumn<QString>("lang");
        QTest::addColumn<QString>("tareCaption");
        QTest::addColumn<QString>("tareEntry"); // the entry of the scale's forced-tare value 1
        for (const char* l : {"de", "en", "zh", "ru"}) {
            const QString lang = QString::fromLatin1(l);
            const char* caption = lang == QLatin1String("de")   ? "Zwangstara"
                                  : lang == QLatin1String("en") ? "Forced tare (Zwangstara)"
                                  : lang == QLatin1String("zh") ? "强制去皮（Zwangstara）"
                                                                : "Принудительное тарирование (Zwangstara)";
            const char* entry = lang == QLatin1String("de")   ? "Tara Abfrage"
                                : lang == QLatin1String("en") ? "tare on request"
                                : lang == QLatin1String("zh") ? "询问后去皮"
                                                              : "тарирование по запросу";
            QTest::newRow(l) << lang << QString::fromUtf8(caption) << QString::fromUtf8(entry);
        }
    }
    void settingsInOneLanguage()
    {
        QFETCH(QString, lang);
        QFETCH(QString, tareCaption);
        QFETCH(QString, tareEntry);
        QVERIFY(TranslatorFile::installShipped(m_dir->path(), qEnvironmentVariable("FLOKA_BINARY_DIR")));
        // The language is both stored in the settings and started in the translator.
        Settings().setValue(Keys::Lang, lang);
        m_dm->translator().startLanguage(lang);
        ScaleScenario sc = scenario();
        ScaleParams p = scaleParams();
        // Tare 1 makes the box show the entry listed in the data column for that value.
        p.tare = 1;
        sc.params = p.answerRecord();
        startScale(sc);
        auto w = debugReadout();
        QVERIFY(w);
        QString title, caption, entry, unchanged;
        QStringList texts;
        QVERIFY(openSettingsWithCode(*w, [&](ScaleSettingsWindow* s) {
            title = s->windowTitle();
            auto* tare = child<QComboBox>(s, "cbZwangstara");
            // The caption is the form layout's label for the box. If the box does not sit in a
            // QFormLayout, the caption stays empty and the comparison fails.
            auto* form = qobject_cast<QFormLayout*>(tare->parentWidget()->layout());
            if (auto* label = form ? qobject_cast<QLabel*>(form->labelForField(tare)) : nullptr)
                caption = label->text();
            entry = tare->currentText();
            // Collects the texts and tooltips of all buttons, the texts of all labels except the
            // AD and calibration readings, and all group titles.
            for (QAbstractButton* b : s->findChildren<QAbstractButton*>())
                texts << b->text() << b->toolTip();
            for (QLabel* l : s->findChildren<QLabel*>())
                if (!l->objectName().startsWith(QLatin1String("lblAD")) &&
                    !l->objectName().startsWith(QLatin1String("lblKal")))
                    texts << l->text();
            for (QGroupBox* g : s->findChildren<QGroupBox*>())
                texts << g->title();
            // Out of range for the box: the error names the field as the window does.
            tare->setCurrentIndex(-1);
            child<QPushButton>(s, "btnDatenAendern")->click();
        }));
        QCOMPARE(title, m_dm->tr(QStringLiteral("Einstellungen")));
        QCOMPARE(caption, tareCaption);
        QCOMPARE(entry, tareEntry);
        QCOMPARE(m_dialogs->errors(),
                 QStringList{m_dm->tr(QStringLiteral("Der Wert für \"%1\" muss zwischen %2 und %3 liegen."))
                                 .arg(tareCaption)
                                 .arg(0)
                                 .arg(2)});
        if (lang != QLatin1String("de")) {
            // No German caption outside the brackets: each text that holds a German word of the
            // window holds it as the bracketed name only.
            for (const char* german : {"Schließen", "Einstellungen", "Seriennummer", "Uhrzeit", "Zeitzone",
                                       "Stabilität", "Daten ändern", "Kalibrierung", "Abweichung"})
                for (const QString& t : texts)
                    QVERIFY2(
                        !t.contains(QString::fromUtf8(german)) ||
                            t.contains(QLatin1Char('(') + QString::fromUtf8(german) + QLatin1Char(')')) ||
                            t.contains(QString::fromUtf8("（") + QString::fromUtf8(german) +
                                       QString::fromUtf8("）")),
                        qPrintable(t));
        }
        // A scale that does not answer: the error in the same language.
        const qsizetype before = m_dialogs->errors().size();
        ScaleScenario silent = scenario();
        silent.faults.noParamsAnswer = true;
        // The first simulator and readout window are destroyed before a silent simulator is
        // started on the same port number.
        m_sim.reset();
        w.reset();
        startScale(silent);
        auto again = debugReadout();
        QVERIFY(again);
        // With no parameter answer the settings window does not open, so no inside function is
        // needed.
        QVERIFY(!openSettingsWithCode(*again, {}));
        const QStringList after = m_dialogs->errors().mid(before);
        QCOMPARE(after,
                 QStringList{m_dm->tr(QStringLiteral("Fehler: Parameter konnten nicht ausgelesen werden"))});
        if (lang != QLatin1String("de")) QVERIFY(after.first() != kNoParams);
    }

    void noAnswerToTheParameters()
    {
        ScaleScenario sc = scenario();
        sc.faults.noParamsAnswer = true;
        startScale(sc);
        auto w = debugReadout();
        QVERIFY(w);
        QVERIFY(!openSettingsWithCode(*w, {}));
        // Exactly one read was sent, so the read is not retried, and the window never opens.
        QCOMPARE(received(QByteArray("P\x00", 2)).size(), 1);
        QCOMPARE(m_dialogs->errors(), QStringList{kNoParams});
    }

    void serialAndBluetoothInit_data()
    {
        QTest::addColumn<bool>("refuse");
        QTest::newRow("acknowledged") << false;
        QTest::newRow("refused") << true;
    }
    void serialAndBluetoothInit()
    {
        // "SN Schreiben && BT INIT" initialises the module only once the scale took the number.
        QFETCH(bool, refuse);
        ScaleScenario sc = scenario();
        sc.faults.refuseSerial = refuse;
        startScale(sc);
        auto w = debugReadout();
        QVERIFY(w);
        QString caption;
        QVERIFY(openSettingsWithCode(*w, [&](ScaleSettingsWindow* s) {
            auto* b = child<QPushButton>(s, "btnSNSchreibenBTInit");
            caption = b->text();
            retype(child<QLineEdit>(s, "edSeriennummer"), QStringLiteral("NEU-4711"));
            b->click();
            // Gives the scale time for its answers to the serial write and, when the number was
            // taken, to the Bluetooth init.
            QTest::qWait(300);
        }));
        QCOMPARE(caption, QStringLiteral("SN Schreiben && BT INIT"));
        // "S\x01", then 0x08, the length of "NEU-4711", then its eight characters: 11 bytes in
        // all.
        QCOMPARE(received(QByteArray("S\x01", 2)), QList<QByteArray>{QByteArray("S\x01\x08NEU-4711", 11)});
        QCOMPARE(received(QByteArray("B")).size(), refuse ? 0 : 1);
        QCOMPARE(m_sim->serial(), refuse ? kSn : QStringLiteral("NEU-4711"));
        const QStringList boxes = m_dialogs->messages();
        if (refuse) {
            QCOMPARE(boxes, QStringList{QStringLiteral("Fehler: Seriennummer wurde nicht übernommen!")});
        } else {
            // When accepted, the serial confirmation comes first and the Bluetooth confirmation
            // second.
            QCOMPARE(
                boxes,
                (QStringList{QStringLiteral("Seriennummer wurde übernommen! Bitte starten Sie die Waage neu."),
                             QStringLiteral("BT Init ok => Waage neustarten")}));
        }
    }

    void settingsClockSerialAndBluetooth()
    {
        // The shared operations with the settings window's own fields.
        startScale(scenario());
        auto w = debugReadout();
        QVERIFY(w);
        QString serialShown;
        QString tzShown;
        bool tzChanged = false;
        bool serialChanged = false;
        QString conversionError;
        QVERIFY(openSettingsWithCode(*w, [&](ScaleSettingsWindow* s) {
            auto* tz = child<QLineEdit>(s, "edTimezone");
            auto* sn = child<QLineEdit>(s, "edSeriennummer");
            // Not a number: the error box, and nothing goes to the scale.
            retype(tz, QStringLiteral("-"));
            child<QPushButton>(s, "btnUhrzeitSetzen")->click();
            // value(0) gives an empty string when no error was shown, which makes the comparison
            // below fail.
            conversionError = m_dialogs->errors().value(0);
            retype(tz, QStringLiteral("-5"));
            child<QPushButton>(s, "btnUhrzeitSetzen")->click();
            tzChanged = QTest::qWaitFor([&] { return m_sim->timeZone() == -5; }, 5000);
            // A 7 is typed first, so the field shows -5 only if reading the clock overwrote it
            // with the scale's time zone.
            retype(tz, QStringLiteral("7"));
            child<QPushButton>(s, "btnUhrzeitAuslesen")->click();
            (void)QTest::qWaitFor([&] { return tz->text() == QLatin1String("-5"); }, 3000);
            tzShown = tz->text();

            // The field is cleared first so the wait can tell when the read's answer has arrived.
            sn->clear();
            child<QPushButton>(s, "btnSeriennummerLesen")->click();
            (void)QTest::qWaitFor([&] { return !sn->text().isEmpty(); }, 3000);
            serialShown = sn->text();
            retype(sn, QStringLiteral("B-2024-001"));
            child<QPushButton>(s, "btnSeriennummerSchreiben")->click();
            serialChanged =
                QTest::qWaitFor([&] { return m_sim->serial() == QLatin1String("B-2024-001"); }, 5000);

            child<QToolButton>(s, "btnBluetooth")->click();
            (void)QTest::qWaitFor(
                [&] {
                    return m_dialogs->messages().contains(QStringLiteral("BT Init ok => Waage neustarten"));
                },
                5000);
        }));
        QCOMPARE(conversionError, QStringLiteral("'-' ist kein gültiger ganzzahliger Wert"));
        QVERIFY(tzChanged);
        const QList<QByteArray> set = received(QByteArray("U\x01", 2));
        QCOMPARE(set.size(), 1);
        // 0xFB is -5 as a signed byte, and only the valid attempt produced a "U\x01" command.
        QCOMPARE(quint8(set.first().at(2)), quint8(0xFB));
        // Reading the clock shows the scale's time zone.
        QCOMPARE(tzShown, QStringLiteral("-5"));
        QCOMPARE(serialShown, kSn);
        QVERIFY(serialChanged);
        // The Bluetooth button sends exactly one "B" command, and its confirmation appears.
        QCOMPARE(received(QByteArray("B")).size(), 1);
        QVERIFY(m_dialogs->messages().contains(QStringLiteral("BT Init ok => Waage neustarten")));
    }

    void settingsAreReadAgainAtEveryOpening()
    {
        // The window is made once per readout window and keeps its fields; a second opening
        // reads the scale again and shows what it holds.
        startScale(scenario());
        auto w = debugReadout();
        QVERIFY(w);
        QVERIFY(openSettingsWithCode(
            *w, [&](ScaleSettingsWindow* s) { retype(child<QLineEdit>(s, "edTimeout"), "45"); }));
        QString timeout;
        ScaleSettingsWindow* first = w->findChild<ScaleSettingsWindow*>();
        ScaleSettingsWindow* second = nullptr;
        QVERIFY(openSettingsWithCode(*w, [&](ScaleSettingsWindow* s) {
            timeout = child<QLineEdit>(s, "edTimeout")->text();
            second = s;
        }));
        // The same window object is shown both times, yet it shows the 12 read again from the
        // scale, and two parameter reads went out.
        QCOMPARE(second, first);
        QCOMPARE(timeout, QStringLiteral("12"));
        QCOMPARE(received(QByteArray("P\x00", 2)).size(), 2);
    }
};

// The windows need a QApplication, unlike the core test's GUI-less main.
QTEST_MAIN(TstMaintenanceWindows)
#include "tst_maintenance_windows.moc"
