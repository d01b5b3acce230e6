// The "Parameter" window: the time-zone field, the window in every language, and the
// parameter mode that connects like a readout and ends with the window.
#include "maintenancewindowfixture.h"

class TstParameterWindow : public MaintenanceWindowFixture
{
    Q_OBJECT

private Q_SLOTS:
    void init() { setUp(); }
    void cleanup() { tearDown(); }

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
        QVERIFY(TranslatorFile::installShipped(m_dir->path(), qEnvironmentVariable("FLOKA_BINARY_DIR")));
        m_dm->translator().startLanguage(lang);
        Settings().setValue(Keys::Distributor, QStringLiteral("zu"));
        ScaleLink link(m_dm->eventLog());
        ScaleParametersWindow w(*m_dm, link, std::nullopt);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QApplication::setActiveWindow(&w);
        QVERIFY(QTest::qWaitForWindowActive(&w));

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
            if (lang != QLatin1String("de")) QVERIFY2(text != german, name);
        }
        QCOMPARE(child<QLabel>(&w, "lblZeitzone")->text(), m_dm->tr(QStringLiteral("Zeitzone")));
        QCOMPARE(child<QLabel>(&w, "lblSeriennummer")->text(), m_dm->tr(QStringLiteral("Seriennummer")));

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
        QTimer rescue;
        rescue.setSingleShot(true);
        connect(&rescue, &QTimer::timeout, this, [&] {
            if (QWidget* r = shownWindow(QStringLiteral("frmScale"))) {
                readoutLeftOpen = true;
                r->close();
            }
        });
        whenShown(QStringLiteral("frmSN"), [&](QWidget* w) {
            readoutOpenMeanwhile = shownWindow(QStringLiteral("frmScale")) != nullptr;
            tzShown = child<QLineEdit>(w, "edTimezone")->text();
            retype(child<QLineEdit>(w, "edTimezone"), QStringLiteral("-5"));
            sentAt = QDateTime::currentSecsSinceEpoch();
            child<QPushButton>(w, "btnUhrzeitSetzen")->click();
            scaleChanged = QTest::qWaitFor([&] { return m_sim->timeZone() == -5; }, 10000);
            const QList<QByteArray> set = received(QByteArray("U\x01", 2));
            clockCommand = set.value(0);
            if (closeWith.isEmpty())
                w->close();
            else
                child<QPushButton>(w, qPrintable(closeWith))->click();
            rescue.start(20000);
        });
        main.findChild<QAction*>(QStringLiteral("Parameterndern1"))->trigger();

        const QList<FakeDialogs::Asked> asked = m_dialogs->asked;
        QVERIFY(!asked.isEmpty());
        QCOMPARE(asked.first().text, QStringLiteral("Wollen Sie die Parameter der Waage ändern?"));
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
        QVERIFY(received(QByteArray("i")).isEmpty());
        QSqlQuery q(m_dm->connection());
        QVERIFY(q.exec(QStringLiteral("SELECT count(*) FROM testseries")) && q.next());
        QCOMPARE(q.value(0).toInt(), 0);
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
        m_dialogs->answer(Dialogs::AnsweredCancel);
        main.findChild<QAction*>(QStringLiteral("Parameterndern1"))->trigger();
        QCoreApplication::processEvents();
        QCOMPARE(m_dialogs->messages(),
                 QStringList{QStringLiteral("Wollen Sie die Parameter der Waage ändern?")});
        QVERIFY(!shownWindow(QStringLiteral("frmScale")));
        QVERIFY(m_sim->commands().isEmpty());
    }
};

QTEST_MAIN(TstParameterWindow)
#include "tst_parameterwindow.moc"
