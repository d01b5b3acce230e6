// The preview's output offscreen: .qdx save and reload through scripted dialogs, PDF, printing
// with a page range, the close lock, a report opened at start and the mail button.
#include "previewworld.h"

class TestPreviewOutput : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        // The preview's page images are drawn at the screen's resolution; the expected images
        // are computed with the same value, so any resolution works.
        QVERIFY(QGuiApplication::primaryScreen());
    }

    // Saved as bericht.qdx (label without extension), loaded into a second preview: the same
    // page count, the same streams and the same screen pages.
    void saveAndReloadLayoutFile()
    {
        World w;
        w.buildReport(Pages);
        const QString chosen = w.dir.file(QStringLiteral("bericht"));
        w.dialogs.answerText(chosen);
        w.preview.berichtSpeichern();
        QVERIFY(w.dialogs.errors().isEmpty());
        QCOMPARE(w.label("LabelDateiname")->text(), QStringLiteral("bericht"));
        QFile f(chosen + QStringLiteral(".qdx"));
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray bytes = f.readAll();
        QCOMPARE(bytes.at(0), 'H');
        QCOMPARE(bytes.count(char(177)), Pages);

        World w2;
        w2.preview.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w2.preview));
        // An empty preview first: boxes "0 ", print disabled.
        QCOMPARE(w2.label("StaticText2")->text(), QStringLiteral("0 "));
        QVERIFY(!w2.button("SpeedButton1")->isEnabled());
        w2.dialogs.answerText(f.fileName());
        w2.preview.berichtLaden();
        QVERIFY(w2.dialogs.errors().isEmpty());
        QCOMPARE(w2.label("StaticText1")->text(), QStringLiteral("1 "));
        QCOMPARE(w2.label("StaticText2")->text(), QStringLiteral("%1 ").arg(Pages));
        QCOMPARE(w2.label("LabelDateiname")->text(), QStringLiteral("bericht.qdx"));
        QVERIFY(w2.button("SpeedButton1")->isEnabled());
        QVERIFY(w2.button("SpeedButton3")->isEnabled());
        for (int p = 1; p <= Pages; ++p)
            QCOMPARE(w2.preview.store().page(p), w.preview.store().page(p));
        QCOMPARE(w2.preview.store().max, Pages); // what "<max>" shows on the loaded pages
        // The report's picture record names the histogram, which this report never had: the file
        // holds none, and a loaded report shows an empty frame there instead of whatever
        // histogram the window drew last.
        PageStore asLoaded = w.preview.store();
        asLoaded.fromFile = true;
        QCOMPARE(
            w2.preview.visibleImage()->convertToFormat(QImage::Format_RGB32),
            ReportRenderer::screenPage(asLoaded, 1, QGuiApplication::primaryScreen()->logicalDotsPerInchY())
                .convertToFormat(QImage::Format_RGB32));
        w2.preview.naechsteSeite();
        QVERIFY(w2.shows(2));
    }

    void loadingAMissingFileSaysSo()
    {
        World w;
        w.preview.show();
        w.dialogs.answerText(w.dir.file(QStringLiteral("gibtsnicht.qdx")));
        w.preview.berichtLaden();
        QCOMPARE(w.dialogs.errors(), QStringList{QStringLiteral("Die Datei wurde nicht gefunden!")});
        QCOMPARE(w.label("StaticText2")->text(), QStringLiteral("0 "));
    }

    void saveAsPdf()
    {
        World w;
        w.buildReport(Pages);
        w.preview.setMussAusgedrucktWerden(true);
        const QString chosen = w.dir.file(QStringLiteral("auswertung"));
        w.dialogs.answerText(chosen);
        w.preview.alsPdfSpeichern();
        QVERIFY(w.dialogs.errors().isEmpty());
        QCOMPARE(countPdfPages(chosen + QStringLiteral(".pdf")), Pages);
        QVERIFY(!w.preview.MussAusgedrucktWerden());
    }

    void printRange_data()
    {
        QTest::addColumn<bool>("range");
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("to");
        QTest::addColumn<int>("sheets");
        QTest::newRow("all pages") << false << 0 << 0 << Pages;
        QTest::newRow("2 to 3") << true << 2 << 3 << 2;
        QTest::newRow("to-page beyond the count is capped") << true << 4 << 99 << 2;
        QTest::newRow("last page alone") << true << Pages << Pages << 1;
    }
    void printRange()
    {
        QFETCH(bool, range);
        QFETCH(int, from);
        QFETCH(int, to);
        QFETCH(int, sheets);
        World w;
        w.buildReport(Pages);
        w.preview.setMussAusgedrucktWerden(true);
        const QString out = w.dir.file(QStringLiteral("druck.pdf"));
        int dialogMax = -1;
        w.preview.printDialog = [&](QPrinter& p) {
            dialogMax = p.toPage();
            p.setOutputFormat(QPrinter::PdfFormat);
            p.setOutputFileName(out);
            if (range) {
                p.setPrintRange(QPrinter::PageRange);
                p.setFromTo(from, to);
            }
            return true;
        };
        QTest::mouseClick(w.button("SpeedButton1"), Qt::LeftButton);
        QCOMPARE(dialogMax, Pages); // the dialog offers pages 1 to the page count
        QCOMPARE(countPdfPages(out), sheets);
        QVERIFY(!w.preview.MussAusgedrucktWerden());
        // The screen page is drawn at screen factors afterwards.
        w.preview.naechsteSeite();
        QVERIFY(w.shows(2));
    }

    // A cancelled print dialog prints nothing and leaves the window locked; printing unlocks it.
    void closeLockAndCancelledPrint()
    {
        World w;
        w.buildReport(2);
        w.preview.setMussAusgedrucktWerden(true);
        w.preview.printDialog = [](QPrinter&) { return false; };
        w.preview.drucken();
        QVERIFY(w.preview.MussAusgedrucktWerden());
        QVERIFY(!w.preview.close());
        QVERIFY(w.preview.isVisible());
        QTest::keyClick(&w.preview, Qt::Key_Escape);
        QVERIFY(w.preview.isVisible());
        const QString out = w.dir.file(QStringLiteral("x.pdf"));
        w.preview.printDialog = [&](QPrinter& p) {
            p.setOutputFormat(QPrinter::PdfFormat);
            p.setOutputFileName(out);
            return true;
        };
        w.preview.drucken();
        QCOMPARE(countPdfPages(out), 2);
        QVERIFY(w.preview.close());
    }

    // Without a printer, printing says so and offers the PDF; declining leaves the window
    // locked, and the log says the print failed.
    void printingWithoutPrinterOffersPdf_data()
    {
        QTest::addColumn<int>("answer");
        QTest::newRow("PDF instead") << int(Dialogs::AnsweredYes);
        QTest::newRow("no PDF") << int(Dialogs::AnsweredNo);
    }
    void printingWithoutPrinterOffersPdf()
    {
        QFETCH(int, answer);
        if (!QPrinterInfo::availablePrinterNames().isEmpty()) QSKIP("this computer has a printer set up");
        World w;
        w.preview.printerNames = nullptr; // the system's list
        w.buildReport(2);
        w.preview.setMussAusgedrucktWerden(true);
        const QString pdf = w.dir.file(QStringLiteral("statt-druck.pdf"));
        w.dialogs.answer(answer);
        w.dialogs.answerText(pdf);
        QTest::mouseClick(w.button("SpeedButton1"), Qt::LeftButton);
        QVERIFY(w.dialogs.messages().value(0).contains(QStringLiteral("kein Drucker eingerichtet")));
        QVERIFY(w.log().contains(QStringLiteral("Drucken fehlgeschlagen: kein Drucker eingerichtet")));
        const bool pdfChosen = answer == Dialogs::AnsweredYes;
        QCOMPARE(countPdfPages(pdf), pdfChosen ? 2 : -1);
        QCOMPARE(w.preview.MussAusgedrucktWerden(), !pdfChosen);
        QVERIFY(w.dialogs.errors().isEmpty());
    }

    // A printer that refuses the job: the user is told, the log says failed, and the window
    // stays locked.
    void failedPrintIsSaidAndLogged()
    {
        World w;
        w.buildReport(2);
        w.preview.setMussAusgedrucktWerden(true);
        const QString unwritable = w.dir.file(QStringLiteral("fehlt/ordner/druck.pdf"));
        w.preview.printDialog = [&](QPrinter& p) {
            p.setOutputFormat(QPrinter::PdfFormat);
            p.setOutputFileName(unwritable);
            return true;
        };
        QTest::mouseClick(w.button("SpeedButton1"), Qt::LeftButton);
        QCOMPARE(w.dialogs.errors().size(), 1);
        QVERIFY(w.dialogs.errors().first().contains(QStringLiteral("nicht gedruckt")));
        QVERIFY(w.log().contains(QStringLiteral("Drucken fehlgeschlagen: ") + unwritable));
        QVERIFY(w.preview.MussAusgedrucktWerden());
        // A print that works is logged with its sheets.
        const QString out = w.dir.file(QStringLiteral("druck.pdf"));
        w.preview.printDialog = [&](QPrinter& p) {
            p.setOutputFormat(QPrinter::PdfFormat);
            p.setOutputFileName(out);
            return true;
        };
        QTest::mouseClick(w.button("SpeedButton1"), Qt::LeftButton);
        QVERIFY(w.log().contains(QStringLiteral("Drucken: 2 Seiten an ") + out));
        QVERIFY(!w.preview.MussAusgedrucktWerden());
    }

    // A PDF is proposed in the user's documents folder under a name in the UI language, on the
    // paper of the setting, and its place is confirmed.
    void pdfPaperPlaceAndName_data()
    {
        QTest::addColumn<QString>("paper");
        QTest::addColumn<QSizeF>("points");
        QTest::newRow("A4") << QStringLiteral("A4") << QSizeF(595, 842);
        QTest::newRow("Letter") << QStringLiteral("Letter") << QSizeF(612, 792);
    }
    void pdfPaperPlaceAndName()
    {
        QFETCH(QString, paper);
        QFETCH(QSizeF, points);
        World w;
        Settings().setValue(Keys::PdfPaper, paper);
        w.buildReport(1);
        const QString chosen = w.dir.file(QStringLiteral("stall3"));
        w.dialogs.answerText(chosen);
        w.preview.alsPdfSpeichern();
        const QString proposed = w.dialogs.asked.value(0).text.section(QLatin1Char('|'), 1);
        const QString docs = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
        QCOMPARE(QFileInfo(proposed).absolutePath(),
                 QDir(docs.isEmpty() ? QDir::homePath() : docs).absolutePath());
        QVERIFY2(QFileInfo(proposed).fileName().startsWith(QStringLiteral("Bericht ")), qPrintable(proposed));
        QVERIFY(!proposed.startsWith(w.dir.path()));
        const QSizeF size = pdfPageSize(chosen + QStringLiteral(".pdf"));
        QVERIFY2(qAbs(size.width() - points.width()) < 1 && qAbs(size.height() - points.height()) < 1,
                 qPrintable(QStringLiteral("%1 x %2").arg(size.width()).arg(size.height())));
        QCOMPARE(w.dialogs.messages().size(), 1);
        QVERIFY(
            w.dialogs.messages().first().contains(QDir::toNativeSeparators(chosen + QStringLiteral(".pdf"))));
        // The paper box shows the setting and changes it.
        auto* paperBox = w.child<QComboBox>("PaperBox");
        QCOMPARE(paperBox->currentText(), paper);
        paperBox->setCurrentIndex(1 - paperBox->currentIndex());
        Q_EMIT paperBox->activated(paperBox->currentIndex());
        QCOMPARE(Settings().value(Keys::PdfPaper),
                 paper == QLatin1String("A4") ? QStringLiteral("Letter") : QStringLiteral("A4"));
    }

    // A layout file named on the command line is shown at the first activation.
    void startFileLoadedAtActivation()
    {
        World w;
        PageStore s;
        QVERIFY(DemoReport::compose(s, 3));
        const QString path = w.dir.file(QStringLiteral("start.qdx"));
        LayoutFile::save(s, path, false, 3);
        QCOMPARE(PrintPreview::startFileFromArguments({QStringLiteral("--data-dir"), w.dir.path(), path}),
                 path);
        QCOMPARE(PrintPreview::startFileFromArguments({QStringLiteral("--data-dir"), w.dir.path()}),
                 QString());

        w.preview.setStartFile(path);
        w.preview.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w.preview));
        QCOMPARE(w.label("StaticText1")->text(), QStringLiteral("1 "));
        QCOMPARE(w.label("StaticText2")->text(), QStringLiteral("3 "));
        QCOMPARE(w.label("LabelDateiname")->text(), QStringLiteral("start.qdx"));
        QVERIFY(w.button("SpeedButton1")->isEnabled());
        QVERIFY(w.shows(1));
    }

    void mailButton_data()
    {
        QTest::addColumn<int>("exitCode");
        QTest::newRow("mail program accepts") << 0;
        QTest::newRow("mail program fails") << 3;
    }
    void mailButton()
    {
        QFETCH(int, exitCode);
        World w;
        w.buildReport(1);
        QTemporaryDir tools;
        ReportMail::setProgram(fakeMailProgram(tools, exitCode));
        const QString path = w.dir.file(QStringLiteral("bericht.qdx"));
        w.dialogs.answerText(path);
        w.preview.berichtSpeichern();
        w.dialogs.answerText(path);
        w.preview.berichtMailen();
        // The mail program runs on its own; the preview hears when it has ended.
        auto* sending = w.preview.findChild<ReportMail::Sending*>();
        QVERIFY(sending);
        QSignalSpy ended(sending, &ReportMail::Sending::finished);
        QVERIFY(ended.wait(120000));
        ReportMail::setProgram(QString());

        QFile args(tools.filePath(QStringLiteral("args.txt")));
        QVERIFY(args.open(QIODevice::ReadOnly));
        const QStringList a = QString::fromUtf8(args.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        QVERIFY(a.contains(QStringLiteral("Druckvorschau: bericht.qdx")));
        QCOMPARE(a.at(a.indexOf(QStringLiteral("--attach")) + 1), path);
        if (exitCode == 0)
            QVERIFY(w.dialogs.messages().isEmpty());
        else
            QCOMPARE(w.dialogs.messages(),
                     QStringList{QStringLiteral("Fehler beim Versenden der eMail: (3)!!")});
    }
};

// A common laptop screen, lower than the preview's own size.
FLOKA_TEST_MAIN_ON_SCREEN(TestPreviewOutput, 1280, 800)
#include "tst_previewoutput.moc"
