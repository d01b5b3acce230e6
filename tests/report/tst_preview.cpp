// The preview window offscreen: a multi-page report built as the evaluation report builds it,
// navigation, page boxes, .qdx save and reload through scripted dialogs, PDF, printing with a
// page range, the close lock, and the designer's round trip through a layout file.
#include "core/app/settings.h"
#include "core/report/demoreport.h"
#include "core/report/designer.h"
#include "core/report/layoutfile.h"
#include "core/report/reportcodec.h"
#include "core/report/reportmail.h"
#include "core/report/reportrenderer.h"
#include "screensize.h"
#include "support/fakedialogs.h"
#include "support/testenv.h"
#include "support/windowfind.h"
#include "ui/report/printpreview.h"
#include "ui/report/ruler.h"
#include "ui/report/pageview.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPrinter>
#include <QPrinterInfo>
#include <QRegularExpression>
#include <QScreen>
#include <QScrollArea>
#include <QStandardPaths>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QToolButton>
#include <QWheelEvent>
#include <QtTest>
#include <variant>

namespace {

constexpr int Pages = 5;

int countPdfPages(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    static const QRegularExpression page(QStringLiteral("/Type\\s*/Page(?![s])"));
    return int(QString::fromLatin1(f.readAll()).count(page));
}

// One preview with its scripted dialogs and a data folder of its own.
struct World
{
    TempDataDir dir;
    FakeDialogs dialogs;
    PrintPreview preview{dialogs};

    // The print tests hand the report to a printer the dialog sets up; one counts as present.
    World()
    {
        preview.printerNames = [] { return QStringList{QStringLiteral("Stallbuero")}; };
    }

    // Every line the event log holds in the data folder.
    QString log() const
    {
        QString all;
        const QDir d(dir.file(QStringLiteral("Protokoll")));
        for (const QString& f : d.entryList(QDir::Files)) {
            QFile file(d.filePath(f));
            if (file.open(QIODevice::ReadOnly)) all += QString::fromLatin1(file.readAll());
        }
        return all;
    }

    // The client's calling order: page 1 emptied, Initialisieren, pages written, page count box
    // kept in step; then page 1 on screen.
    void buildReport(int pages, const QString& orientation = QStringLiteral("Hoch"))
    {
        PageStore& s = preview.store();
        s.clearPage(1);
        preview.Initialisieren(orientation, false);
        QVERIFY(DemoReport::compose(s, pages, orientation));
        preview.setPageCountBox(pages);
        preview.ersteSeiteZeigen();
        preview.show();
        QVERIFY(QTest::qWaitForWindowExposed(&preview));
    }

    QImage expected(int page) const
    {
        return ReportRenderer::screenPage(const_cast<PrintPreview&>(preview).store(), page,
                                          QGuiApplication::primaryScreen()->logicalDotsPerInchY());
    }

    // The preview's widgets, found by object name as a user names the controls.
    template <typename T> T* child(const char* name) { return WindowFind::child<T>(&preview, name); }
    QToolButton* button(const char* name) { return child<QToolButton>(name); }
    QLabel* label(const char* name) { return child<QLabel>(name); }
    QLineEdit* field(const char* name) { return child<QLineEdit>(name); }
    Ruler* ruler(const char* name) { return child<Ruler>(name); }

    bool shows(int page) const
    {
        const QImage* img = preview.visibleImage();
        return img && preview.currentPageBox() == page && img->convertToFormat(QImage::Format_RGB32) ==
                                                           expected(page).convertToFormat(QImage::Format_RGB32);
    }
};

// The size of the first page of a PDF file in points, from its MediaBox.
QSizeF pdfPageSize(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return {};
    static const QRegularExpression box(
        QStringLiteral("/MediaBox\\s*\\[\\s*0\\s+0\\s+([0-9.]+)\\s+([0-9.]+)"));
    const QRegularExpressionMatch m = box.match(QString::fromLatin1(f.readAll()));
    return m.hasMatch() ? QSizeF(m.captured(1).toDouble(), m.captured(2).toDouble()) : QSizeF();
}

void ctrlWheel(QWidget* target, bool down)
{
    const QPoint pos(10, 10);
    QWheelEvent e(pos, target->mapToGlobal(pos), QPoint(), QPoint(0, down ? -120 : 120), Qt::NoButton,
                  Qt::ControlModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(target, &e);
}

void mouseMoveOnPage(PrintPreview& preview, QPoint pos)
{
    auto* page = WindowFind::child<PageView>(&preview, "PaintBox1");
    QMouseEvent e(QEvent::MouseMove, QPointF(pos), page->mapToGlobal(QPointF(pos)), Qt::NoButton,
                  Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(page, &e);
}

// A stand-in mail program: records its arguments and ends with the given code.
QString fakeMailProgram(const QTemporaryDir& dir, int exitCode)
{
    const QString path = dir.filePath(QStringLiteral("mailer.sh"));
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        return QString();
    f.write(QStringLiteral("#!/bin/sh\nfor a in \"$@\"; do echo \"$a\"; done > \"%1\"\nexit %2\n")
                .arg(dir.filePath(QStringLiteral("args.txt")))
                .arg(exitCode)
                .toUtf8());
    f.close();
    f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return path;
}

} // namespace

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
            QCOMPARE(w.dialogs.messages(), QStringList{QStringLiteral("Fehler beim Versenden der eMail: (3)!!")});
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
