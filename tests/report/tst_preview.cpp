// The preview window offscreen: a multi-page report built as the evaluation report builds it,
// navigation, page boxes, the rulers, and the designer's round trip through a layout file.
#include "previewworld.h"

class TestPreview : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        // The preview's page images are drawn at the screen's resolution; the expected images
        // are computed with the same value, so any resolution works.
        QVERIFY(QGuiApplication::primaryScreen());
    }

    void firstPageAndBoxes()
    {
        World w;
        w.buildReport(Pages);
        QVERIFY(w.preview.windowState() & Qt::WindowMaximized);
        QCOMPARE(w.label("StaticText1")->text(), QStringLiteral("1 "));
        QCOMPARE(w.label("StaticText2")->text(), QStringLiteral("%1 ").arg(Pages));
        QVERIFY(!w.button("SpeedButton2")->isEnabled());
        QVERIFY(w.button("SpeedButton3")->isEnabled());
        QVERIFY(w.button("SpeedButton1")->isEnabled());
        QVERIFY(w.button("SpeedButtonPdf")->isEnabled());
        QCOMPARE(w.preview.visibleImage()->size(), QSize(695, 983));
        QVERIFY(w.shows(1));
        // Pages differ, so the comparison above tells pages apart.
        QVERIFY(w.expected(1) != w.expected(2));
    }

    void navigationByButtonsKeysAndWheel()
    {
        World w;
        w.buildReport(Pages);
        for (int p = 2; p <= Pages; ++p) {
            QTest::mouseClick(w.button("SpeedButton3"), Qt::LeftButton);
            QVERIFY2(w.shows(p), qPrintable(QStringLiteral("page %1").arg(p)));
            QVERIFY(w.button("SpeedButton2")->isEnabled());
        }
        QVERIFY(!w.button("SpeedButton3")->isEnabled());
        // Next on the last page keeps it.
        w.preview.naechsteSeite();
        QVERIFY(w.shows(Pages));
        QCOMPARE(w.label("StaticText1")->text(), QStringLiteral("%1 ").arg(Pages));

        // Page Up goes back, Page Down forward.
        QTest::keyClick(&w.preview, Qt::Key_PageUp);
        QVERIFY(w.shows(Pages - 1));
        QVERIFY(w.button("SpeedButton3")->isEnabled());
        QTest::keyClick(&w.preview, Qt::Key_PageDown);
        QVERIFY(w.shows(Pages));

        // Ctrl+wheel: up is back, down is forward, only while the button is enabled.
        QWidget* viewport = w.child<QScrollArea>("DruckForm")->viewport();
        ctrlWheel(viewport, false);
        QVERIFY(w.shows(Pages - 1));
        ctrlWheel(viewport, true);
        ctrlWheel(viewport, true); // next is disabled on the last page
        QVERIFY(w.shows(Pages));

        // Back to page 1; previous there keeps page 1.
        for (int i = 0; i < Pages + 2; ++i)
            QTest::keyClick(&w.preview, Qt::Key_PageUp);
        QVERIFY(w.shows(1));
        QVERIFY(!w.button("SpeedButton2")->isEnabled());
        w.preview.vorherigeSeite();
        QVERIFY(w.shows(1));
        // Navigation never changes the page a client writes.
        QCOMPARE(w.preview.store().seite, Pages);
    }

    void landscapeShowsTheLandscapeImage()
    {
        World w;
        w.buildReport(2, QStringLiteral("Quer"));
        QCOMPARE(w.preview.visibleImage()->size(), QSize(983, 695));
        QVERIFY(w.shows(1));
    }

    // A report with characters beyond Latin-1 (Chinese, gender signs) is saved in the file
    // variant that keeps them, without a warning, and comes back whole.
    void charactersAbove255ComeBackWhole()
    {
        World w;
        w.buildReport(2);
        PageStore& s = w.preview.store();
        s.Printtext(1, 100, 100, 10, 0, QStringLiteral("Arial"), QStringLiteral("\u4f53\u91cd 1234\u2640"),
                    QStringLiteral("L"), Qt::black);
        w.dialogs.answerText(w.dir.file(QStringLiteral("b")));
        w.preview.berichtSpeichern();
        QVERIFY(w.dialogs.errors().isEmpty());
        QVERIFY(w.dialogs.messages().isEmpty());
        QFile f(w.dir.file(QStringLiteral("b.qdx")));
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.read(1), QByteArray("U"));
        World back;
        back.dialogs.answerText(f.fileName());
        back.preview.berichtLaden();
        QVERIFY(back.dialogs.asked.size() == 1); // the open dialog only
        QCOMPARE(back.preview.store().page(1), s.page(1));
        QCOMPARE(back.preview.store().page(2), s.page(2));

        // A report without such characters is saved without a word.
        World plain;
        plain.buildReport(1);
        plain.dialogs.answerText(plain.dir.file(QStringLiteral("c")));
        plain.preview.berichtSpeichern();
        QVERIFY(plain.dialogs.messages().isEmpty());
        QVERIFY(QFile::exists(plain.dir.file(QStringLiteral("c.qdx"))));
    }

    // The designer over a report of eight pages keeps it: closing the designer shows the
    // report again, page 1 of 8, without asking anything.
    void designerKeepsTheReport()
    {
        World w;
        w.buildReport(8);
        QTest::mouseClick(w.button("SpeedButton10"), Qt::LeftButton);
        QVERIFY(w.preview.designerOffen());
        QVERIFY(
            w.child<QStatusBar>("StatusBar1")->currentMessage().contains(QStringLiteral("bleibt erhalten")));
        w.preview.neuerText();
        w.preview.designerSchliessen();
        QCOMPARE(w.preview.pageCountBox(), 8);
        QVERIFY(w.shows(1));
        QVERIFY(w.button("SpeedButton3")->isEnabled());
        w.preview.naechsteSeite();
        QVERIFY(w.shows(2));
        QVERIFY(w.dialogs.asked.isEmpty());
    }

    // Closing the designer of an empty preview leaves the drawn page on screen, not a grey
    // area; "Speichern" says what it did.
    void designerClosesOnItsPageAndSaysWhatItSaved()
    {
        World w;
        w.preview.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w.preview));
        QCOMPARE(w.preview.pageCountBox(), 0);
        w.preview.berichtvorlageErstellen();
        w.preview.speichernButton();
        QVERIFY(w.child<QStatusBar>("StatusBar1")->currentMessage().contains(QStringLiteral("Kein Objekt")));
        w.preview.neuerText();
        w.preview.neueLinie();
        w.preview.speichernButton();
        QCOMPARE(w.child<QStatusBar>("StatusBar1")->currentMessage(),
                 QStringLiteral("Änderungen übernommen. Ausgewählte Objekte: 1"));
        w.preview.designerSchliessen();
        QVERIFY(!w.preview.designerOffen());
        QVERIFY(w.preview.visibleImage());
        QCOMPARE(w.preview.pageCountBox(), 1);
        QVERIFY(w.shows(1));
        QCOMPARE(ReportCodec::parse(w.preview.store().page(1)).size(), 2);
        QVERIFY(w.button("SpeedButton1")->isEnabled());
    }

    // On a 1280 x 800 screen the preview opens maximised and, made smaller, never taller than
    // the screen; the size the user leaves it at comes back.
    void fitsTheScreenAndKeepsItsSize()
    {
        TempDataDir dir;
        FakeDialogs dialogs;
        const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
        QCOMPARE(screen.size(), QSize(1280, 800));
        {
            PrintPreview p(dialogs);
            QVERIFY(p.windowState() & Qt::WindowMaximized);
            p.showNormal();
            QVERIFY2(p.height() <= screen.height() && p.width() <= screen.width(),
                     qPrintable(QStringLiteral("%1x%2").arg(p.width()).arg(p.height())));
            p.resize(1000, 640);
            p.hide();
            QCOMPARE(Settings().value(Keys::WindowPreview), QStringLiteral("1000x640"));
        }
        PrintPreview again(dialogs);
        QVERIFY(!(again.windowState() & Qt::WindowMaximized));
        QCOMPARE(again.size(), QSize(1000, 640));
    }

    // The rulers follow the orientation; a mouse move over the page moves the markers and
    // shows the position in centimetres or pixels; the corner box switches the unit.
    void rulersAndPositionReadout()
    {
        World w;
        w.buildReport(1);
        QCOMPARE(w.ruler("LinealOben")->image().width(), 695);
        QCOMPARE(w.ruler("LinealLinks")->image().height(), 983);
        const QImage clean = w.ruler("LinealOben")->image().copy();

        mouseMoveOnPage(w.preview, QPoint(500, 300));
        // 500 of 695 units across 21 cm, 300 of 983 down 29.7 cm.
        QCOMPARE(w.label("StatusPanel0")->text(), QStringLiteral("X: 15.11 cm"));
        QCOMPARE(w.label("StatusPanel1")->text(), QStringLiteral("Y: 9.06 cm"));
        QCOMPARE(w.ruler("LinealOben")->markerPos(), 500);
        QCOMPARE(w.ruler("LinealLinks")->markerPos(), 300);
        QVERIFY(w.ruler("LinealOben")->image().pixel(500, 5) != clean.pixel(500, 5));

        // Moving on restores the ruler under the old marker.
        mouseMoveOnPage(w.preview, QPoint(520, 300));
        QCOMPARE(w.ruler("LinealOben")->image().pixel(500, 5), clean.pixel(500, 5));

        QTest::mouseClick(w.button("Panel14"), Qt::LeftButton);
        QCOMPARE(w.button("Panel14")->text(), QStringLiteral("pix"));
        mouseMoveOnPage(w.preview, QPoint(123, 456));
        QCOMPARE(w.label("StatusPanel0")->text(), QStringLiteral("X: 123 Pixel"));
        QCOMPARE(w.label("StatusPanel1")->text(), QStringLiteral("Y: 456 Pixel"));
        QTest::mouseClick(w.button("Panel14"), Qt::LeftButton);
        QCOMPARE(w.button("Panel14")->text(), QStringLiteral("cm"));

        World q;
        q.buildReport(1, QStringLiteral("Quer"));
        QCOMPARE(q.ruler("LinealOben")->image().width(), 983);
        QCOMPARE(q.ruler("LinealLinks")->image().height(), 695);
    }

    // A ruler label sits on the ruler's grey exactly as the text alone would: the long mark
    // beneath it does not strike through the digits.
    void rulerLabelsAreReadable_data()
    {
        QTest::addColumn<QString>("unit");
        QTest::addColumn<int>("tick");
        QTest::addColumn<QString>("label");
        QTest::newRow("2 cm") << "cm" << 8 << "2";
        QTest::newRow("7 cm") << "cm" << 28 << "7";
        QTest::newRow("300 pix") << "pix" << 12 << "300";
    }

    void rulerLabelsAreReadable()
    {
        QFETCH(QString, unit);
        QFETCH(int, tick);
        QFETCH(QString, label);
        World w;
        w.buildReport(1);
        if (w.button("Panel14")->text() != unit) QTest::mouseClick(w.button("Panel14"), Qt::LeftButton);
        const double spacing = unit == QLatin1String("cm") ? 695 / 210.0 * 2.5 : 25.0;
        const int pos = int(tick * spacing);

        QFont f(QStringLiteral("Arial"));
        f.setPixelSize(qRound(7 * 96 / 72.0));
        const QFontMetrics fm(f);
        const int width = fm.horizontalAdvance(label);
        const int height = qMin(fm.height(), 17 - 3);
        QImage alone(width, height, QImage::Format_RGB32);
        alone.fill(Ruler::Grau);
        {
            QPainter p(&alone);
            p.setPen(Qt::white);
            p.setFont(f);
            p.drawText(0, fm.ascent(), label);
        }
        const QImage onRuler = w.ruler("LinealOben")->image().copy(pos - width / 2, 3, width, height);
        QCOMPARE(onRuler.convertToFormat(QImage::Format_RGB32), alone);
        // The marks beside the label are still drawn.
        QCOMPARE(w.ruler("LinealOben")->image().pixel(int((tick - 1) * spacing), 8), qRgb(255, 255, 255));
    }

    // The position and size fields take digits only, at most three of them; the keys that
    // edit and move within a field keep working, and everything else is swallowed.
    void designerFieldKeys_data()
    {
        QTest::addColumn<QString>("start");
        QTest::addColumn<QTestEventList>("keys");
        QTest::addColumn<QString>("result");
        auto keys = [](std::initializer_list<std::variant<Qt::Key, char>> l) {
            QTestEventList e;
            for (const auto& k : l) {
                if (std::holds_alternative<char>(k))
                    e.addKeyClick(std::get<char>(k));
                else
                    e.addKeyClick(std::get<Qt::Key>(k));
            }
            return e;
        };
        QTest::newRow("digits") << "" << keys({'1', '2'}) << "12";
        QTest::newRow("at most 999") << "" << keys({'9', '9', '9', '9'}) << "999";
        QTest::newRow("letters, minus, blank swallowed") << "4" << keys({'a', '-', ' ', '5'}) << "45";
        QTest::newRow("backspace") << "45" << keys({Qt::Key_Backspace}) << "4";
        QTest::newRow("left, then a digit") << "45" << keys({Qt::Key_Left, '1'}) << "415";
        QTest::newRow("home, delete") << "45" << keys({Qt::Key_Home, Qt::Key_Delete}) << "5";
        QTest::newRow("home, end, digit") << "45" << keys({Qt::Key_Home, Qt::Key_End, '6'}) << "456";
    }

    void designerFieldKeys()
    {
        QFETCH(QString, start);
        QFETCH(QTestEventList, keys);
        QFETCH(QString, result);
        World w;
        w.preview.show();
        QApplication::setActiveWindow(&w.preview);
        QVERIFY(QTest::qWaitForWindowActive(&w.preview));
        w.preview.berichtvorlageErstellen();
        w.preview.neueLinie();
        for (QLineEdit* e : {w.field("Edit1"), w.field("Edit2"), w.field("Edit3"), w.field("Edit4")}) {
            e->setText(start);
            e->setFocus();
            keys.simulate(e);
            QCOMPARE(e->text(), result);
        }
    }

    // A line drawn leftwards is chosen in the list: its negative width is shown whole, and
    // leaving the fields or pressing "Speichern" leaves the line as it was.
    void leftwardLineKeepsItsWidth()
    {
        World w;
        w.preview.show();
        QApplication::setActiveWindow(&w.preview);
        QVERIFY(QTest::qWaitForWindowActive(&w.preview));
        w.preview.berichtvorlageErstellen();
        // Only a loaded page brings such a line: the fields take no minus sign.
        w.preview.store().setPage(1, ReportCodec::lineRecord(400, 100, 250, 60, 1));
        w.preview.SpeicherLesen(1, QStringLiteral("Bildschirm"), true);
        QListWidget* list = w.child<QListWidget>("ListBox1");
        QCOMPARE(list->count(), 1);
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(0)).center());
        QCOMPARE(w.field("Edit4")->text(), QStringLiteral("-150"));
        QCOMPARE(w.field("Edit3")->text(), QStringLiteral("-40"));
        for (QLineEdit* e : {w.field("Edit1"), w.field("Edit2"), w.field("Edit3"), w.field("Edit4")}) {
            e->setFocus();
            QTest::keyClick(e, Qt::Key_Return); // on to the next field, writing this one
        }
        w.preview.speichernButton();
        const tObjekte& o = w.preview.designer().Objekte.first();
        QCOMPARE(o.Breite, -150);
        QCOMPARE(o.Hoehe, -40);
        QCOMPARE(o.PosX, 400);
        // Typing a digit at its end is refused: three typed characters at most.
        w.field("Edit4")->setFocus();
        w.field("Edit4")->end(false);
        QTest::keyClick(w.field("Edit4"), Qt::Key_7);
        QCOMPARE(w.field("Edit4")->text(), QStringLiteral("-150"));
    }

    // Objects made in the designer are saved into page 1 of a layout file and come back as the
    // same objects when the file is loaded with the designer open.
    void designerRoundTrip()
    {
        World w;
        w.preview.show();
        QApplication::setActiveWindow(&w.preview);
        QVERIFY(QTest::qWaitForWindowActive(&w.preview));
        QTest::mouseClick(w.button("SpeedButton10"), Qt::LeftButton);
        QVERIFY(w.preview.designerOffen());
        QCOMPARE(w.label("StaticText2")->text(), QStringLiteral("1 "));

        w.preview.neuerText();
        w.field("TextEdit")->setText(QStringLiteral("Stall 7"));
        w.preview.speichernButton();
        // Move the text with the position fields: typed digits, Return moves on.
        w.field("Edit1")->clear();
        w.field("Edit1")->setFocus();
        QTest::keyClicks(w.field("Edit1"), QStringLiteral("1x20"));
        QCOMPARE(w.field("Edit1")->text(), QStringLiteral("120")); // the letter is swallowed
        QTest::keyClick(w.field("Edit1"), Qt::Key_Return);
        w.preview.neueLinie();
        w.preview.neuesRechteck();
        w.preview.colourDialog = [](const QColor&) { return QColor(Qt::blue); };
        w.preview.fuellfarbe();

        const QList<tObjekte> before = w.preview.designer().Objekte;
        QCOMPARE(before.size(), 3);
        QCOMPARE(before.at(0).PosX, 120);
        QCOMPARE(before.at(0).Text, QStringLiteral("Stall 7"));
        QCOMPARE(w.child<QListWidget>("ListBox1")->count(), 3);
        // Kept in the build folder to look at the designer panel beside the page.
        w.preview.setWindowState(Qt::WindowNoState);
        w.preview.resize(1200, 900);
        QVERIFY(w.preview.grab().save(qEnvironmentVariable("FLOKA_BINARY_DIR", QStringLiteral(".")) +
                                      QStringLiteral("/preview-designer.png")));

        const QString chosen = w.dir.file(QStringLiteral("vorlage.qdx"));
        w.dialogs.answerText(chosen);
        w.preview.berichtSpeichern();
        QVERIFY(w.dialogs.errors().isEmpty());
        QVERIFY(QFile::exists(chosen));

        // A fresh designer, then the file loaded into it.
        World w2;
        w2.preview.show();
        w2.preview.berichtvorlageErstellen();
        QVERIFY(w2.preview.designer().Objekte.isEmpty());
        w2.dialogs.answerText(chosen);
        w2.preview.berichtLaden();
        const QList<tObjekte> after = w2.preview.designer().Objekte;
        QCOMPARE(after.size(), before.size());
        for (int i = 0; i < before.size(); ++i) {
            const tObjekte& a = before.at(i);
            const tObjekte& b = after.at(i);
            QCOMPARE(b.ObjektTyp, a.ObjektTyp);
            QCOMPARE(b.PosX, a.PosX);
            QCOMPARE(b.PosY, a.PosY);
            if (a.ObjektTyp == QLatin1String("T")) {
                QCOMPARE(b.Text, a.Text);
                QCOMPARE(b.FontSize, a.FontSize);
                QCOMPARE(b.FontColor, a.FontColor);
            } else {
                QCOMPARE(b.Breite, a.Breite);
                QCOMPARE(b.Hoehe, a.Hoehe);
            }
            if (a.ObjektTyp == QLatin1String("R")) {
                QCOMPARE(b.BrushColor, QColor(Qt::blue));
                QCOMPARE(b.PenColor, a.PenColor);
            }
        }
        QCOMPARE(w2.child<QListWidget>("ListBox1")->count(), 3);
        // Saving the loaded layout again gives the same file.
        const QString again = w2.dir.file(QStringLiteral("nochmal.qdx"));
        w2.dialogs.answerText(again);
        w2.preview.berichtSpeichern();
        QFile a(chosen), b(again);
        QVERIFY(a.open(QIODevice::ReadOnly) && b.open(QIODevice::ReadOnly));
        QCOMPARE(b.readAll(), a.readAll());
    }
};

// A common laptop screen, lower than the preview's own size.
FLOKA_TEST_MAIN_ON_SCREEN(TestPreview, 1280, 800)
#include "tst_preview.moc"
