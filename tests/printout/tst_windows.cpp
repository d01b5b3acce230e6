// The printing windows offscreen, found by object name: the print button's report in the real
// preview, the print header window (open, copy into Logos/, save, cancel, captions), the About
// box per distributor with its links, window branding, and the manual.

#include "printoutdb.h"
#include "support/windowfind.h"

#include "core/app/settings.h"
#include "core/app/shell.h"
#include "core/printout/branding.h"
#include "core/printout/builtinpictures.h"
#include "core/printout/datamatrix.h"
#include "core/printout/evaluationreport.h"
#include "core/report/reportcodec.h"
#include "core/report/reportpictures.h"
#include "ui/printout/aboutbox.h"
#include "ui/printout/logowindow.h"
#include "ui/printout/manualwindow.h"
#include "core/i18n/translator.h"
#include "ui/printout/printout.h"
#include "ui/report/printpreview.h"

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QLibrary>
#include <QLineEdit>
#include <QTextBrowser>
#include <QTextDocument>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>
#include <QtTest>

namespace {

class RecordingShell : public Shell
{
public:
    // Installs itself as the Shell instance when built and sets the instance to null when
    // destroyed, so an object must outlive the clicks it should record, and only one should exist
    // at a time.
    RecordingShell() { Shell::setInstance(this); }
    ~RecordingShell() override { Shell::setInstance(nullptr); }
    bool openUrl(const QString& url) override
    {
        opened << url;
        return true;
    }
    // URLs in the order openUrl received them, duplicates kept.
    QStringList opened;
};

// Builds a picture of one colour in RGB32; the logo tests save such pictures at distinct sizes so
// a later size check shows which file ended up where.
QImage solid(QSize s, QColor c)
{
    QImage img(s, QImage::Format_RGB32);
    img.fill(c);
    return img;
}

} // namespace

// Tests of the printing windows run offscreen; each slot builds its own fixture or database, and
// windows are reached by object name or by a queued check that runs inside their modal loop.
class TestWindows : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Runs before every test function: the picture slots and the logo remembered by
    // LogoSettingsWindow persist across tests, so each test starts with no pictures and no
    // remembered logo.
    void init()
    {
        ReportPictures::clearAll();
        LogoSettingsWindow::forgetLogo();
    }

    void reportInPreview_data();
    void reportInPreview();
    void printButtonShowsPreview();
    void printNothing();
    void printOffersTheHeaderOnce();
    void logoWindowCaptions();
    void logoWindowOpenAndSave();
    void logoWindowKeepsExistingFile();
    void logoWindowCancel();
    void logoWindowSettingsNotWritable();
    void aboutBox_data();
    void aboutBox();
    void aboutLinks();
    void aboutEscCloses();
    void branding_data();
    void branding();
    void manual_data();
    void manual();
    void startUp();
};

void TestWindows::reportInPreview_data()
{
    // Row counts chosen so the report fills exactly one page or three; pages is the count the
    // preview must show and store.
    QTest::addColumn<int>("rows");
    QTest::addColumn<int>("pages");
    QTest::newRow("one page") << 100 << 1;
    QTest::newRow("three pages") << 261 << 3;
}

void TestWindows::reportInPreview()
{
    QFETCH(int, rows);
    QFETCH(int, pages);
    ReportFixture f;
    f.fill(rows);
    PrintPreview preview(f.dialogs);
    // Builds the German report straight into the preview's store, so the page count box and the
    // store's max must both equal pages.
    QVERIFY(Printout::buildEvaluationReport(*f.dm, f.eval, UiLanguage::German, preview));
    QCOMPARE(preview.pageCountBox(), pages);
    QCOMPARE(preview.store().max, pages);
    QCOMPARE(preview.ausrichtung(), QStringLiteral("Hoch"));

    // Shown as the print button shows it; the last page is reachable with the next button.
    QTimer::singleShot(0, &preview, [&] {
        // Queued with zero delay before zeigen, so it runs inside the modal loop zeigen enters; it
        // must end with reject or zeigen would not return.
        QCOMPARE(preview.currentPageBox(), 1);
        QVERIFY(preview.windowState() & Qt::WindowMaximized);
        // SpeedButton3 is enabled only when a page after the first exists, so it is off for the
        // one-page row.
        QCOMPARE(WindowFind::child<QToolButton>(&preview, "SpeedButton3")->isEnabled(), pages > 1);
        // "@" mails a layout file chosen from the report folder, which the report on screen is
        // not: it is not offered here, the PDF is.
        QVERIFY(!WindowFind::child<QToolButton>(&preview, "SpeedButton6")->isVisible());
        QVERIFY(WindowFind::child<QToolButton>(&preview, "SpeedButtonPdf")->isVisible());
        // Steps forward pages - 1 times from page 1, landing on the last page: none for one page,
        // two for three.
        for (int i = 1; i < pages; ++i)
            preview.naechsteSeite();
        QCOMPARE(preview.currentPageBox(), pages);
        QVERIFY(preview.visibleImage());
        // Leaves the maximized state and resizes, so the saved grab is always 900 by 1100 whatever
        // the screen.
        preview.setWindowState(Qt::WindowNoState); // a picture of known size
        preview.resize(900, 1100);
        QVERIFY(preview.grab().save(qEnvironmentVariable("FLOKA_BINARY_DIR", QStringLiteral(".")) +
                                    QStringLiteral("/preview-") + QString::number(pages) +
                                    QStringLiteral(".png")));
        // Rejecting ends the modal loop and lets zeigen below return.
        static_cast<QDialog&>(preview).reject();
    });
    // Blocks until the queued check above rejects the dialog.
    preview.zeigen();
}

void TestWindows::printButtonShowsPreview()
{
    ReportFixture f;
    f.fill(20);
    QWidget parent;
    bool seen = false;
    // Queued before printEvaluation, which blocks in the preview's modal loop; the check runs
    // there once the loop turns.
    QTimer::singleShot(0, [&] {
        auto* p = qobject_cast<PrintPreview*>(QApplication::activeModalWidget());
        // On the first turn the preview may not yet be the active modal widget, so top-level
        // widgets are scanned for a visible PrintPreview instead.
        if (!p) { // not yet modal on the first turn of the loop
            for (QWidget* w : QApplication::topLevelWidgets())
                if (auto* d = qobject_cast<PrintPreview*>(w); d && d->isVisible()) p = d;
        }
        // A failed QVERIFY here only returns from the lambda, leaving seen false, so the check
        // after printEvaluation fails the test instead.
        QVERIFY(p);
        seen = true;
        QCOMPARE(p->pageCountBox(), 1);
        QVERIFY(p->visibleImage());
        QVERIFY(QApplication::overrideCursor() == nullptr); // busy cursor gone while the preview shows
        static_cast<QDialog*>(p)->reject();
    });
    // Queues the answer to the one question asked before printing; the test later checks exactly
    // one question was asked and that its text opens with the header prompt.
    f.dialogs.answer(Dialogs::AnsweredNo); // not now: the maker's header lines stay
    QVERIFY(Printout::printEvaluation(*f.dm, f.eval, UiLanguage::English, &parent));
    QVERIFY(seen);
    QCOMPARE(f.dialogs.asked.size(), 1);
    QVERIFY(f.dialogs.asked.first().text.startsWith(QStringLiteral("Die Kopfzeile Ihrer Ausdrucke")));
}

// The first print with the maker's header lines offers the print header window, once; a header
// the farmer saved is never questioned.
void TestWindows::printOffersTheHeaderOnce()
{
    {
        // A fresh database still carries the maker's header lines; answering Yes opens the print
        // header window, which the queued check finds and rejects.
        AnalysisDb db;
        db.dialogs.answer(Dialogs::AnsweredYes);
        bool shown = false;
        QTimer::singleShot(0, [&] {
            auto* w = qobject_cast<LogoSettingsWindow*>(QApplication::activeModalWidget());
            QVERIFY(w);
            shown = true;
            w->reject();
        });
        // Returns true when the offer was made and the window shown.
        QVERIFY(Printout::offerPrintHeader(*db.dm, nullptr));
        QVERIFY(shown);
        QCOMPARE(db.dialogs.asked.size(), 1);
        // The second call asks nothing and returns false, so the first offer is remembered even
        // though the window was cancelled.
        QVERIFY(!Printout::offerPrintHeader(*db.dm, nullptr)); // asked before
        QCOMPARE(db.dialogs.asked.size(), 1);
    }
    {
        AnalysisDb db;
        // A saved txt1 line counts as the farmer's own header, so no question is asked at all.
        db.dir.writeSettings(QStringLiteral("[General]\ntxt1=Hof Meyer\n"));
        QVERIFY(!Printout::offerPrintHeader(*db.dm, nullptr));
        QVERIFY(db.dialogs.asked.isEmpty());
    }
}

void TestWindows::printNothing()
{
    ReportFixture f;
    f.series = f.addSeries();
    // A series with no weighings: printEvaluation returns false and asks no question.
    f.evaluate(); // no weighings
    QVERIFY(!Printout::printEvaluation(*f.dm, f.eval, UiLanguage::German, nullptr));
    QVERIFY(f.dialogs.asked.isEmpty());
}

void TestWindows::logoWindowCaptions()
{
    AnalysisDb db;
    // distributor zu selects brand 1; txt1 is saved, txt2 is saved empty and txt3 is absent.
    db.dir.writeSettings(QStringLiteral("[General]\ndistributor=zu\ntxt1=Hof Meyer\ntxt2=\n"));
    LogoSettingsWindow w(*db.dm);
    // Before show the captions are the short ones, after show the longer ones with a colon, so the
    // window sets its captions when it is shown.
    QCOMPARE(w.findChild<QPushButton*>(QStringLiteral("btn_Speichern"))->text(),
             QStringLiteral("Speichern"));
    QCOMPARE(w.findChild<QLabel*>(QStringLiteral("Label5"))->text(), QStringLiteral("Kopfzeile Ausdruck"));
    QCOMPARE(w.findChild<QLabel*>(QStringLiteral("Label2"))->text(), QStringLiteral("Straße"));
    w.show();
    QCOMPARE(w.findChild<QLabel*>(QStringLiteral("Label5"))->text(),
             QStringLiteral("Kopfzeile Ihrer Firma beim Ausdruck"));
    QCOMPARE(w.findChild<QLabel*>(QStringLiteral("Label2"))->text(), QStringLiteral("Straße:"));
    QCOMPARE(w.findChild<QPushButton*>(QStringLiteral("btnoeffnenpic"))->text(), QStringLiteral("Öffnen"));
    QCOMPARE(w.findChild<QPushButton*>(QStringLiteral("bnt_cancel"))->text(), QStringLiteral("Abbrechen"));
    QCOMPARE(w.findChild<QLineEdit*>(QStringLiteral("Edit1"))->text(), QStringLiteral("Hof Meyer"));
    // Edit2 was saved empty and stays empty instead of falling back to the brand's line, unlike
    // Edit3 which was never saved.
    QCOMPARE(w.findChild<QLineEdit*>(QStringLiteral("Edit2"))->text(), QString()); // present and empty
    // A line never saved shows the selected brand's.
    QCOMPARE(w.findChild<QLineEdit*>(QStringLiteral("Edit3"))->text(), Branding::brand(1).town);
    // Brand 1's product name opens the window caption.
    QVERIFY(w.windowTitle().startsWith(QStringLiteral("Kelvardscale - ")));
    QCOMPARE(w.findChild<QLabel*>(QStringLiteral("ImageLogo"))->size(), QSize(62, 62));
    QVERIFY(w.grab().save(qEnvironmentVariable("FLOKA_BINARY_DIR", QStringLiteral(".")) +
                          QStringLiteral("/logo-window.png")));
    w.close();
}

void TestWindows::logoWindowOpenAndSave()
{
    AnalysisDb db;
    const QString source = db.dir.file(QStringLiteral("hof.png"));
    // A wide 300 by 100 picture, so the report header below has to make room for a wide logo.
    QVERIFY(solid(QSize(300, 100), Qt::darkGreen).save(source));
    LogoSettingsWindow w(*db.dm);
    w.show();
    // Queues the file dialog's answer, so clicking Open picks source with no real dialog.
    db.dialogs.answerText(source);
    QTest::mouseClick(w.findChild<QPushButton*>(QStringLiteral("btnoeffnenpic")), Qt::LeftButton);
    // Open copies the chosen picture into Logos under the data folder and remembers the copy's
    // path, not the source's.
    const QString copy = db.dir.file(QStringLiteral("Logos/hof.png"));
    QVERIFY(QFileInfo::exists(copy));
    QCOMPARE(LogoSettingsWindow::rememberedLogo(), copy);
    QVERIFY(!w.findChild<QLabel*>(QStringLiteral("Image1"))->pixmap().isNull());

    w.findChild<QLineEdit*>(QStringLiteral("Edit1"))->setText(QStringLiteral("Geflügelhof Meyer"));
    // Clearing Edit4 must save an empty line, not keep the old one.
    w.findChild<QLineEdit*>(QStringLiteral("Edit4"))->setText(QString());
    QTest::mouseClick(w.findChild<QPushButton*>(QStringLiteral("btn_Speichern")), Qt::LeftButton);
    // Saving shows exactly one success message, accepts the dialog and writes the logo path and
    // header lines to the settings.
    QCOMPARE(db.dialogs.messages(),
             QStringList{QStringLiteral("Ihre Angaben wurden erfolgreich gespeichert")});
    QCOMPARE(w.result(), int(QDialog::Accepted));
    const Settings s;
    QCOMPARE(s.value(Keys::Png), copy);
    QCOMPARE(s.value(Keys::HeaderLine1), QStringLiteral("Geflügelhof Meyer"));
    QCOMPARE(s.value(Keys::HeaderLine4), QString());

    // The next report lays its header out around the wide logo.
    ReportFixture f;
    // A new fixture whose settings point png at the copied logo, so the report uses it.
    f.dir.writeSettings(QStringLiteral("[General]\npng=%1\n").arg(copy));
    f.fill(10);
    PageStore store;
    EvaluationReport r(*f.dm, f.dm->translator(), f.dm->eventLog(), f.eval, store);
    QVERIFY(r.writeReport());
    bool wide = false;
    // Looks on page 1 for a picture record (kind B) showing picture 5 whose right edge, v[3], lies
    // at 207.
    for (const auto& rec : ReportCodec::parse(store.page(1)))
        wide |= rec.kind == QLatin1Char('B') && rec.v[0] == 5 && rec.v[3] == 207;
    QVERIFY(wide);
}

void TestWindows::logoWindowKeepsExistingFile()
{
    AnalysisDb db;
    // Logos/logo.png already exists at 50 by 50; a different 80 by 40 picture with the same name
    // is then chosen from elsewhere.
    QVERIFY(QDir(db.dir.path()).mkpath(QStringLiteral("Logos")));
    const QString existing = db.dir.file(QStringLiteral("Logos/logo.png"));
    QVERIFY(solid(QSize(50, 50), Qt::red).save(existing));
    QVERIFY(QDir(db.dir.path()).mkpath(QStringLiteral("elsewhere")));
    const QString source = db.dir.file(QStringLiteral("elsewhere/logo.png"));
    QVERIFY(solid(QSize(80, 40), Qt::blue).save(source));

    LogoSettingsWindow w(*db.dm);
    w.show();
    db.dialogs.answerText(source);
    w.choosePicture();
    // The file already in Logos keeps its size and is the one remembered, so a clash of names
    // never overwrites it.
    QCOMPARE(QImage(existing).size(), QSize(50, 50)); // not overwritten
    QCOMPARE(LogoSettingsWindow::rememberedLogo(), existing);

    // A chosen file that is no picture: nothing is remembered and the user is told.
    LogoSettingsWindow::forgetLogo();
    const QString bogus = db.dir.file(QStringLiteral("elsewhere/notes.png"));
    QFile b(bogus);
    QVERIFY(b.open(QIODevice::WriteOnly));
    // A .png name with text contents, so loading it as a picture fails.
    b.write("not a picture");
    b.close();
    db.dialogs.answerText(bogus);
    w.choosePicture();
    QVERIFY(LogoSettingsWindow::rememberedLogo().isEmpty());
    // Exactly one error is shown, opening with the German cannot-load text.
    QCOMPARE(db.dialogs.errors().size(), 1);
    QVERIFY(db.dialogs.errors().first().startsWith(QStringLiteral("Das Bild kann nicht geladen werden:")));

    // Cancelling the file choice changes nothing.
    db.dialogs.cancelInput();
    w.choosePicture();
    QVERIFY(LogoSettingsWindow::rememberedLogo().isEmpty());
}

void TestWindows::logoWindowCancel()
{
    AnalysisDb db;
    // Header line saved as Alt, edited to Neu and cancelled: the dialog is rejected, the setting
    // stays Alt and no question is asked.
    db.dir.writeSettings(QStringLiteral("[General]\ntxt1=Alt\n"));
    LogoSettingsWindow w(*db.dm);
    w.show();
    w.findChild<QLineEdit*>(QStringLiteral("Edit1"))->setText(QStringLiteral("Neu"));
    QTest::mouseClick(w.findChild<QPushButton*>(QStringLiteral("bnt_cancel")), Qt::LeftButton);
    QCOMPARE(w.result(), int(QDialog::Rejected));
    QCOMPARE(Settings().value(Keys::HeaderLine1), QStringLiteral("Alt"));
    QVERIFY(db.dialogs.asked.isEmpty());
}

void TestWindows::logoWindowSettingsNotWritable()
{
    AnalysisDb db;
    // settings.ini is a folder: it reads as empty but cannot be written.
    QVERIFY(QDir(db.dir.path()).mkpath(QStringLiteral("settings.ini")));
    LogoSettingsWindow w(*db.dm);
    w.show();
    w.findChild<QLineEdit*>(QStringLiteral("Edit1"))->setText(QStringLiteral("Neu"));
    QTest::mouseClick(w.findChild<QPushButton*>(QStringLiteral("btn_Speichern")), Qt::LeftButton);
    // A failed save shows one error and no success message, keeps the window open and keeps the
    // typed text for another try.
    QCOMPARE(db.dialogs.errors().size(), 1);
    QVERIFY(db.dialogs.messages().isEmpty()); // no success message
    QVERIFY(w.isVisible());
    QCOMPARE(w.findChild<QLineEdit*>(QStringLiteral("Edit1"))->text(), QStringLiteral("Neu"));
}

void TestWindows::aboutBox_data()
{
    QTest::addColumn<QString>("distributor");
    QTest::addColumn<QString>("company");
    QTest::addColumn<QString>("tel");
    QTest::addColumn<QString>("closing");
    QTest::addColumn<QString>("captionStart");

    // Brand 0's company, expected for qa, tamsel and an empty distributor alike.
    const QString maker = Branding::brand(0).company;
    // For wy the company line is empty and the telephone line is just the label with no number;
    // aboutBox also checks the address and link lines are empty.
    QTest::newRow("wy") << "wy"
                        << ""
                        << "Tel."
                        << "\u00a9 Dorvan AG"
                        << "FLOKA - ";
    QTest::newRow("zu") << "zu"
                        << "Kelvard Trading Company"
                        << "Tel. " + Branding::brand(1).telephone << "\u00a9 Kelvard Trading Company"
                        << "Kelvardscale - ";
    QTest::newRow("yo") << "yo"
                        << "Dorvan AG"
                        << "Tel. " + Branding::brand(2).telephone << "\u00a9 Dorvan AG"
                        << "Pivoscale 2 - ";
    QTest::newRow("qa") << "qa" << maker << "Tel. " + Branding::brand(0).telephone << "\u00a9 " + maker
                        << "FLOKA - ";
    QTest::newRow("tamsel: built-in lines")
        << "tamsel" << maker << "Tel. " + Branding::brand(0).telephone << "\u00a9 " + maker << "FLOKA - ";
    // With no distributor the window keeps its own caption instead of a product name.
    QTest::newRow("empty: caption kept")
        << "" << maker << "Tel. " + Branding::brand(0).telephone << "\u00a9 " + maker << "Über das Programm";
}

void TestWindows::aboutBox()
{
    QFETCH(QString, distributor);
    QFETCH(QString, company);
    QFETCH(QString, tel);
    QFETCH(QString, closing);
    QFETCH(QString, captionStart);

    AnalysisDb db;
    // The distributor is written before the box is built, so the box reads it when constructed.
    db.dir.writeSettings(QStringLiteral("[General]\ndistributor=%1\n").arg(distributor));
    AboutBox w(db.dm->translator());
    w.show();
    auto text = [&](const char* name) { return w.findChild<QLabel*>(QLatin1String(name))->text(); };
    QCOMPARE(text("lblCompany"), company);
    QCOMPARE(text("lblTel"), tel);
    QCOMPARE(text("lblClosing"), closing);
    QVERIFY(w.windowTitle().startsWith(captionStart));
    // Only wy is checked for blank street, town, country, mail and web lines.
    if (distributor == QLatin1String("wy")) {
        for (const char* n : {"lblStreet", "lblTown", "lblCountry", "lblMail", "lblWeb"})
            QVERIFY2(text(n).isEmpty(), n);
    }
    // The program lines name what really runs.
    QCOMPARE(text("lblDatabase"), QStringLiteral("SQLite: ") + AboutBox::sqliteVersion());
    // The reported SQLite version must begin with 3.
    QVERIFY(AboutBox::sqliteVersion().startsWith(QLatin1Char('3')));
    QVERIFY(text("lblTool").contains(QStringLiteral("Qt ") + QString::fromLatin1(qVersion())));
    // The About box has a fixed size of 443 by 394.
    QCOMPARE(w.size(), QSize(443, 394));
    QVERIFY(!w.findChild<QLabel*>(QStringLiteral("Image1"))->pixmap().isNull());
    // No empty lower part: the space left below the last line is no more than the space left
    // between the contact lines and the separator.
    const QWidget* web = w.findChild<QWidget*>(QStringLiteral("lblWeb"));
    const QWidget* bevel = w.findChild<QWidget*>(QStringLiteral("Bevel1"));
    const QWidget* last = w.findChild<QWidget*>(QStringLiteral("lblClosing"));
    // above is the gap from lblWeb's bottom to the separator's top, below the gap from
    // lblClosing's bottom to the window's bottom; below may exceed above by at most 12, so with
    // above 10, below 22 passes and 23 fails.
    const int above = bevel->geometry().top() - web->geometry().bottom();
    const int below = w.height() - last->geometry().bottom();
    QVERIFY2(below <= above + 12, qPrintable(QStringLiteral("%1 px empty below, %2 px above the separator").arg(below).arg(above)));
    // Every line fits the fixed window.
    for (QLabel* l : w.findChildren<QLabel*>())
        if (!l->text().isEmpty())
            QVERIFY2(l->fontMetrics().horizontalAdvance(l->text()) <= w.width(), qPrintable(l->text()));
    // Saved as about-<distributor>.png, with none standing for the empty distributor.
    QVERIFY(w.grab().save(
        qEnvironmentVariable("FLOKA_BINARY_DIR", QStringLiteral(".")) + QStringLiteral("/about-") +
        (distributor.isEmpty() ? QStringLiteral("none") : distributor) + QStringLiteral(".png")));
    w.close();
}

void TestWindows::aboutLinks()
{
    AnalysisDb db;
    db.dir.writeSettings(QStringLiteral("[General]\ndistributor=yo\n"));
    // The recording shell exists before the clicks, so both links are recorded instead of opened.
    RecordingShell shell;
    AboutBox w(db.dm->translator());
    w.show();
    auto* mail = w.findChild<LinkLabel*>(QStringLiteral("lblMail"));
    auto* web = w.findChild<LinkLabel*>(QStringLiteral("lblWeb"));
    QTest::mouseClick(mail, Qt::LeftButton);
    QTest::mouseClick(web, Qt::LeftButton);
    // The mail link opens mailto: plus brand 2's address and the web link brand 2's web address as
    // it stands, in click order.
    QCOMPARE(shell.opened,
             (QStringList{QStringLiteral("mailto:") + Branding::brand(2).email, Branding::brand(2).web}));

    // Hovering shows the link as clickable; leaving restores it.
    QVERIFY(!mail->font().bold());
    // A synthetic enter event makes the label bold with a pointing hand cursor; the leave event
    // below drops bold and restores the arrow, while italic and underline stay on throughout.
    QEnterEvent enter(QPointF(2, 2), QPointF(2, 2), QPointF(2, 2));
    QApplication::sendEvent(mail, &enter);
    QVERIFY(mail->font().bold());
    QVERIFY(mail->font().italic() && mail->font().underline());
    QCOMPARE(mail->cursor().shape(), Qt::PointingHandCursor);
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(mail, &leave);
    QVERIFY(!mail->font().bold());
    QVERIFY(mail->font().italic() && mail->font().underline());
    QCOMPARE(mail->cursor().shape(), Qt::ArrowCursor);
}

void TestWindows::aboutEscCloses()
{
    AnalysisDb db;
    AboutBox w(db.dm->translator());
    w.show();
    QVERIFY(w.isVisible());
    // Escape alone hides the box.
    QTest::keyClick(&w, Qt::Key_Escape);
    QVERIFY(!w.isVisible());
}

void TestWindows::branding_data()
{
    QTest::addColumn<int>("number");
    QTest::addColumn<int>("kind");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<bool>("loaded");

    using K = Printout::LogoWindow;
    QTest::newRow("main, maker") << 0 << int(K::Main) << QSize(261, 70) << true;
    QTest::newRow("main, Kelvard") << 1 << int(K::Main) << QSize(70, 70) << true;
    QTest::newRow("main, Dorvan") << 2 << int(K::Main) << QSize(257, 70) << true;
    QTest::newRow("print header, Quenlo") << 3 << int(K::PrintHeader) << QSize(224, 62) << true;
    QTest::newRow("check-in, maker") << 0 << int(K::FlockCheckIn) << QSize(261, 62) << true;
    // For the maker's About window the label still gets its 435 by 108 size but no picture is
    // loaded, even though a logo file exists.
    QTest::newRow("About, maker keeps built-in") << 0 << int(K::About) << QSize(435, 108) << false;
    QTest::newRow("About, Dorvan") << 2 << int(K::About) << QSize(435, 108) << true;
    QTest::newRow("parameter, Kelvard") << 1 << int(K::Parameter) << QSize(62, 62) << true;
}

void TestWindows::branding()
{
    QFETCH(int, number);
    QFETCH(int, kind);
    QFETCH(QSize, size);
    QFETCH(bool, loaded);

    // Writes the brand's built-in window logo to Logos/<logoFolder>/<logoFile> in a temporary data
    // folder, so InfoDistributor has a file to find.
    TempDataDir dir;
    const BrandInfo& b = Branding::brand(number);
    QVERIFY(QDir(dir.path()).mkpath(QStringLiteral("Logos/") + b.logoFolder));
    QVERIFY(BuiltinPictures::windowLogo(number).save(
        dir.file(QStringLiteral("Logos/") + b.logoFolder + QLatin1Char('/') + b.logoFile)));

    QWidget form;
    form.setWindowTitle(QStringLiteral("unchanged"));
    QLabel logo(&form);
    // Returns the brand's product, sets a caption that starts with the product and ends with the
    // telephone, and sizes the label for the window kind.
    const QString product = Printout::InfoDistributor(&form, number, Printout::LogoWindow(kind), &logo);
    QCOMPARE(product, b.product);
    QVERIFY(form.windowTitle().startsWith(b.product + QStringLiteral(" - ")));
    QVERIFY(form.windowTitle().endsWith(QStringLiteral("  Tel. ") + b.telephone));
    QCOMPARE(logo.size(), size);
    QCOMPARE(!logo.pixmap().isNull(), loaded);
    // For brands other than the maker's, a loaded picture must fit within the label's box in both
    // directions.
    if (loaded && number != 0) // fitted pictures keep their shape inside the box
        QVERIFY(logo.pixmap().width() <= size.width() && logo.pixmap().height() <= size.height());

    // No brand: nothing changes.
    QWidget other;
    other.setWindowTitle(QStringLiteral("unchanged"));
    // Brand 4, called with no kind or label, returns an empty product and leaves the caption
    // untouched.
    QVERIFY(Printout::InfoDistributor(&other, 4).isEmpty());
    QCOMPARE(other.windowTitle(), QStringLiteral("unchanged"));
}

void TestWindows::manual_data()
{
    QTest::addColumn<int>("language");
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("heading");
    QTest::addColumn<QString>("term");
    QTest::addColumn<QString>("picture"); // the report page, in the manual's language
    QTest::newRow("German") << int(UiLanguage::German) << "manual.de.md" << "Handbuch" << "Uniformität"
                            << "report-page-de.png";
    QTest::newRow("English") << int(UiLanguage::English) << "manual.md" << "user manual" << "uniformity"
                             << "report-page-en.png";
    QTest::newRow("Chinese") << int(UiLanguage::Chinese) << "manual.cn.md" << "用户手册" << "雏鸡称重"
                             << "report-page-cn.png";
    QTest::newRow("Russian") << int(UiLanguage::Russian) << "manual.ru.md" << "руководство" << "цыплят"
                             << "report-page-ru.png";
    QTest::newRow("Spanish") << int(UiLanguage::Spanish) << "manual.es.md" << "manual de usuario" << "pollitos"
                             << "report-page-es.png";
}

void TestWindows::manual()
{
    QFETCH(int, language);
    QFETCH(QString, file);
    QFETCH(QString, heading);
    QFETCH(QString, term);
    QFETCH(QString, picture);
    RecordingShell shell;
    // The build puts the manuals beside the programs.
    const QString path = Printout::manualPath(UiLanguage::Position(language));
    // The path must end in the language's own manual file name.
    QVERIFY2(path.endsWith(QLatin1Char('/') + file), qPrintable(path));

    QWidget main;
    // The manual opens in a window of the program; the recording shell confirms no outside viewer
    // was asked to open it.
    ManualWindow* window = Printout::openManual(nullptr, UiLanguage::Position(language), &main);
    QVERIFY(window);
    QVERIFY(window->isVisible());
    QVERIFY(shell.opened.isEmpty()); // no outside viewer
    QVERIFY(window->browser()->toPlainText().contains(heading));
    // The report picture the manual shows, in its language, is found beside it.
    QVERIFY(QFile::exists(path.left(path.lastIndexOf(QLatin1Char('/')) + 1) + picture));
    QVERIFY(window->browser()->toMarkdown().contains(picture));
    // The picture is looked up as the document's image resource, resolved against its base URL,
    // and must have loaded as a non-null image.
    const QVariant image = window->browser()->document()->resource(
        QTextDocument::ImageResource, window->browser()->document()->baseUrl().resolved(QUrl(picture)));
    QVERIFY(image.isValid() && !image.value<QImage>().isNull());

    // Search finds the term from the top, wraps around to it, and says when a text is absent.
    QVERIFY(window->findText(term));
    const int first = window->browser()->textCursor().selectionStart();
    QCOMPARE(window->browser()->textCursor().selectedText().toLower(), term.toLower());
    // Searches again until the selection is back at the first match's start, which only happens if
    // the search wraps around; a failed search also ends the loop.
    while (window->findText(term) && window->browser()->textCursor().selectionStart() != first) {
    }
    QCOMPARE(window->browser()->textCursor().selectionStart(), first);
    auto* notFound = window->findChild<QLabel*>(QStringLiteral("ManualNotFound"));
    // The not-found label stays hidden until a search fails, then shows.
    QVERIFY(notFound && notFound->isHidden());
    QVERIFY(!window->findText(QStringLiteral("xyzzy-not-in-the-manual")));
    QVERIFY(!notFound->isHidden());

    // Opening again raises the same window instead of a second one.
    QCOMPARE(Printout::openManual(nullptr, UiLanguage::Position(language), &main), window);
    QCOMPARE(main.findChildren<ManualWindow*>().size(), 1);
}

void TestWindows::startUp()
{
    ReportPictures::clearAll();
    // startUp fills each listed picture slot, while slot 3 stays empty until a report is written.
    Printout::startUp();
    for (int n : {1, 2, 4, 7, 11, 12, 13, 14})
        QVERIFY2(!ReportPictures::get(n).isNull(), qPrintable(QString::number(n)));
    QVERIFY(ReportPictures::get(3).isNull()); // the histogram comes with the first report
    QLibrary lib(QStringLiteral("libdmtx.so.0"));
    // DataMatrix::present must agree with whether libdmtx.so.0 can be loaded on this machine, so
    // the check holds with or without the library.
    QCOMPARE(DataMatrix::present(), lib.load());
}

QTEST_MAIN(TestWindows)
#include "tst_windows.moc"
