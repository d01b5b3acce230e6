// The technician's settings window behind the access code: reading and writing the scale's
// parameters, the clock, the serial number and the Bluetooth module.
#include "maintenancewindowfixture.h"

// init and cleanup run around each test function, so every test starts from setUp and ends with
// tearDown.
class TstSettingsWindow : public MaintenanceWindowFixture
{
    Q_OBJECT

private Q_SLOTS:
    void init() { setUp(); }
    void cleanup() { tearDown(); }

    void settingsMenuOnlyInDebugMode()
    {
        // The scale is started before either window is built; the farmer window is made with debug
        // mode switched off.
        startScale(scenario());
        AppInfo::setDebugMode(false);
        ScaleWindow farmer(*m_dm);
        // With debug mode off, the farmer's window hides both the scale menu and the settings
        // action. The window from debugReadout shows the menu and labels the action
        // "Einstellungen".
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
        // Null means settings.ini is not written at all. An empty but non-null string writes an
        // empty accesscode, and the two cases are told apart by isNull.
        QTest::addColumn<QString>("configured");  // [Debug] accesscode; empty: not set
        QTest::addColumn<QStringList>("entries"); // a null entry cancels the dialog
        QTest::addColumn<bool>("opens");
        // The count each password prompt shows, in order. Three wrong entries give 3, 2, 1 and the
        // window stays shut.
        QTest::addColumn<QList<int>>("attemptsShown");
        const QString code = QStringLiteral("kolbenwerk");
        QTest::newRow("three wrong") << QString() << QStringList{"a", "b", "c"} << false
                                     << QList<int>{3, 2, 1};
        QTest::newRow("cancelled first") << QString() << QStringList{QString()} << false << QList<int>{3};
        QTest::newRow("cancelled second")
            << QString() << QStringList{"a", QString()} << false << QList<int>{3, 2};
        QTest::newRow("right on the second")
            << QString() << QStringList{"x", code} << true << QList<int>{3, 2};
        // "Kolbenwerk" and the code with a trailing space are both refused; only the exact text
        // opens.
        QTest::newRow("as typed only")
            << QString() << QStringList{"Kolbenwerk", code + QLatin1Char(' '), code} << true
            << QList<int>{3, 2, 1};
        // An empty configured code does not accept an empty entry. The empty answer is refused,
        // and the built-in code opens on the second prompt.
        QTest::newRow("empty code in settings.ini")
            << QStringLiteral("") << QStringList{QStringLiteral(""), code} << true << QList<int>{3, 2};
        // A configured code replaces the built-in one: "kolbenwerk" is refused and "Stall7" opens.
        QTest::newRow("code from settings.ini")
            << QStringLiteral("Stall7") << QStringList{code, "Stall7"} << true << QList<int>{3, 2};
    }
    void accessCode()
    {
        QFETCH(QString, configured);
        QFETCH(QStringList, entries);
        QFETCH(bool, opens);
        QFETCH(QList<int>, attemptsShown);
        if (!configured.isNull())
            m_dir->writeSettings(
                QStringLiteral("[General]\ncomport=COM5\n[Debug]\naccesscode=%1\n").arg(configured));
        startScale(scenario());
        auto w = debugReadout();
        QVERIFY(w);
        // Answers are queued in order before the window asks; a null entry queues a cancel instead
        // of text.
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
        // Builds one expected prompt per count shown. The preset for each prompt is the last entry
        // that was not a cancel. For "cancelled second", entries {"a", null} give presets {"",
        // "a"}.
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
        // Everything in the callback runs while the settings window is open; its results leave
        // through captured locals.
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
            child<QCheckBox>(s, "chbBeep")->click();
            auto* debug = child<QComboBox>(s, "cbDebugMode");
            debug->setCurrentIndex(debug->findText(QStringLiteral("0 | Deaktiviert")));
            auto* tare = child<QComboBox>(s, "cbZwangstara");
            tare->setCurrentIndex(tare->findText(QStringLiteral("Tara automatisch")));
            // Digits only, at most four.
            retype(child<QLineEdit>(s, "edMindGew"), QStringLiteral("1-5x0012"));
            QCOMPARE(child<QLineEdit>(s, "edMindGew")->text(), QStringLiteral("1500"));
            child<QPushButton>(s, "btnDatenAendern")->click();
            // Polls up to 5 s for the confirmation box after "Daten ändern".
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
        // The bytes read 'P', 01 (write), deviation 7, time-out 0x1e = 30, mode 1, beep 1, debug
        // 0, tare 2, then min weight 0x05dc = 1500, high byte first.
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
        QCOMPARE(m_sim->params().toHex(' '), now.answerRecord().toHex(' '));
    }

    void settingsRefuseToWrite_data()
    {
        QTest::addColumn<QString>("clear"); // the field emptied before "Daten ändern"
        QTest::addColumn<int>("scaleTare"); // forced tare the scale reports
        QTest::addColumn<QString>("error");
        QTest::newRow("empty time-out")
            << QStringLiteral("edTimeout") << 1 << QStringLiteral("'' ist kein gültiger ganzzahliger Wert");
        QTest::newRow("empty minimum weight")
            << QStringLiteral("edMindGew") << 1 << QStringLiteral("'' ist kein gültiger ganzzahliger Wert");
        // The scale reports forced tare 3, which the 0–2 box cannot show, so writing is refused
        // even with no field changed.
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
            // qPrintable's buffer lives until the end of the full expression, so it is still valid
            // inside the child call.
            if (!clear.isEmpty()) retype(child<QLineEdit>(s, qPrintable(clear)), QString());
            child<QPushButton>(s, "btnDatenAendern")->click();
            // Whatever the scale would say has arrived.
            QTest::qWait(200);
        }));
        // Exactly one error box, no write frame, and the simulator's parameters unchanged.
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
        // The caption keeps the German name in brackets in every language except German; Chinese
        // uses full-width brackets.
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
        // Installs the shipped translations, stores the language in Settings and switches the
        // translator before the scale and window start.
        QVERIFY(TranslatorFile::installShipped(m_dir->path(), qEnvironmentVariable("FLOKA_BINARY_DIR")));
        Settings().setValue(Keys::Lang, lang);
        m_dm->translator().startLanguage(lang);
        ScaleScenario sc = scenario();
        ScaleParams p = scaleParams();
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
            // The caption is the QFormLayout label for the tare box. If the box is not in a form
            // layout, caption stays empty and the comparison fails.
            auto* form = qobject_cast<QFormLayout*>(tare->parentWidget()->layout());
            if (auto* label = form ? qobject_cast<QLabel*>(form->labelForField(tare)) : nullptr)
                caption = label->text();
            entry = tare->currentText();
            for (QAbstractButton* b : s->findChildren<QAbstractButton*>())
                texts << b->text() << b->toolTip();
            // The AD and Kal labels are left out of the language check.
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
        // The expected error is the translated template filled with the caption of this language
        // and the range 0 to 2.
        QCOMPARE(m_dialogs->errors(),
                 QStringList{m_dm->tr(QStringLiteral("Der Wert für \"%1\" muss zwischen %2 und %3 liegen."))
                                 .arg(tareCaption)
                                 .arg(0)
                                 .arg(2)});
        // A German word passes only when the text also holds it in brackets, either ASCII or
        // full-width.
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
        // A second session whose scale never answers the parameter request. The old simulator and
        // window are reset before it starts.
        ScaleScenario silent = scenario();
        silent.faults.noParamsAnswer = true;
        m_sim.reset();
        w.reset();
        startScale(silent);
        auto again = debugReadout();
        QVERIFY(again);
        // An empty callback: opening must fail, so the callback is never needed.
        QVERIFY(!openSettingsWithCode(*again, {}));
        // Only errors raised after this point are compared, so the earlier tare error does not
        // count.
        const QStringList after = m_dialogs->errors().mid(before);
        QCOMPARE(after,
                 QStringList{m_dm->tr(QStringLiteral("Fehler: Parameter konnten nicht ausgelesen werden"))});
        if (lang != QLatin1String("de")) QVERIFY(after.first() != kNoParams);
    }

    // One read request goes out, and its missing answer gives exactly the kNoParams error.
    void noAnswerToTheParameters()
    {
        ScaleScenario sc = scenario();
        sc.faults.noParamsAnswer = true;
        startScale(sc);
        auto w = debugReadout();
        QVERIFY(w);
        QVERIFY(!openSettingsWithCode(*w, {}));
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
        // With refuseSerial set, the simulated scale rejects the new serial number.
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
            QTest::qWait(300);
        }));
        QCOMPARE(caption, QStringLiteral("SN Schreiben && BT INIT"));
        // The frame is "S", 01, a length byte of 8, then the 8 characters of "NEU-4711", 11 bytes
        // in all.
        QCOMPARE(received(QByteArray("S\x01", 2)), QList<QByteArray>{QByteArray("S\x01\x08NEU-4711", 11)});
        // The Bluetooth command "B" goes out only after the scale accepted the number. After a
        // refusal the serial stays kSn and the only box is the error.
        QCOMPARE(received(QByteArray("B")).size(), refuse ? 0 : 1);
        QCOMPARE(m_sim->serial(), refuse ? kSn : QStringLiteral("NEU-4711"));
        const QStringList boxes = m_dialogs->messages();
        if (refuse) {
            QCOMPARE(boxes, QStringList{QStringLiteral("Fehler: Seriennummer wurde nicht übernommen!")});
        } else {
            QCOMPARE(boxes,
                     (QStringList{
                         QStringLiteral("Seriennummer wurde übernommen! Bitte starten Sie die Waage neu."),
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
            conversionError = m_dialogs->errors().value(0);
            retype(tz, QStringLiteral("-5"));
            child<QPushButton>(s, "btnUhrzeitSetzen")->click();
            // Polls up to 5 s until the simulator holds time zone -5.
            tzChanged = QTest::qWaitFor([&] { return m_sim->timeZone() == -5; }, 5000);
            // Typing 7 and then reading the clock must replace the field with the scale's -5.
            retype(tz, QStringLiteral("7"));
            child<QPushButton>(s, "btnUhrzeitAuslesen")->click();
            (void)QTest::qWaitFor([&] { return tz->text() == QLatin1String("-5"); }, 3000);
            tzShown = tz->text();

            // Cleared so the wait only ends when the read has filled the field.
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
        // Only one "U" 01 frame exists, so the "-" attempt sent nothing.
        const QList<QByteArray> set = received(QByteArray("U\x01", 2));
        QCOMPARE(set.size(), 1);
        // The time zone travels as a signed byte: -5 becomes 256 − 5 = 251 = 0xFB.
        QCOMPARE(quint8(set.first().at(2)), quint8(0xFB));
        // Reading the clock shows the scale's time zone.
        QCOMPARE(tzShown, QStringLiteral("-5"));
        QCOMPARE(serialShown, kSn);
        QVERIFY(serialChanged);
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
        // The first opening only edits the time-out to 45 and never writes it.
        QVERIFY(openSettingsWithCode(
            *w, [&](ScaleSettingsWindow* s) { retype(child<QLineEdit>(s, "edTimeout"), "45"); }));
        QString timeout;
        // Both openings use the same window object. The time-out shows 12 again because each
        // opening reads the parameters anew, which gives two read requests.
        ScaleSettingsWindow* first = w->findChild<ScaleSettingsWindow*>();
        ScaleSettingsWindow* second = nullptr;
        QVERIFY(openSettingsWithCode(*w, [&](ScaleSettingsWindow* s) {
            timeout = child<QLineEdit>(s, "edTimeout")->text();
            second = s;
        }));
        QCOMPARE(second, first);
        QCOMPARE(timeout, QStringLiteral("12"));
        QCOMPARE(received(QByteArray("P\x00", 2)).size(), 2);
    }
};

QTEST_MAIN(TstSettingsWindow)
#include "tst_settingswindow.moc"
