/*
 * Runs the print preview dialog. A page store of records is rendered onto one of two fixed white
 * images, 695×983 for portrait and 983×695 for "Quer", which are shown in a PageView between two
 * rulers and paged with the tool bar, Page Up/Down or Ctrl+wheel. The same store feeds printing
 * and PDF output through ReportRenderer::print, after which the factors go back to screen values.
 * Layout files are saved and loaded in the user's folder, and loading resets the page count, the
 * navigation and, while the designer panel is open, the designer's objects. While m_mussdrucken is
 * set, close and reject are refused.
 */
#include "ui/report/printpreview.h"

#include "core/app/dialogs.h"
#include "core/app/errors.h"
#include "core/app/settings.h"
#include "core/app/username.h"
#include "core/app/waitcursor.h"
#include "core/report/layoutfile.h"
#include "core/report/papersize.h"
#include "core/report/reportmail.h"
#include "core/report/reportrenderer.h"
#include "ui/common/windowsize.h"
#include "ui/report/ruler.h"
#include "ui/report/pageview.h"
#include "ui/report/previewtoolbar.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDate>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QGuiApplication>
#include <QLabel>
#include <QPainter>
#include <QPdfWriter>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QStandardPaths>
#include <QStatusBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWheelEvent>

PrintPreview::PrintPreview(Dialogs& dialogs, QWidget* parent) : QDialog(parent), m_dialogs(dialogs)
{
    setObjectName(QStringLiteral("DruckVorschau"));
    setWindowTitle(tr(QStringLiteral("Druckvorschau")));
    setWindowFlags(windowFlags() | Qt::WindowMaximizeButtonHint | Qt::WindowMinimizeButtonHint);
    m_store.setDialogs(&m_dialogs);
    // Both images exist from the start with fixed pixel sizes, and SpeicherLesen only refills the
    // one that the orientation picks. PageView holds a pointer to one of them, which stays valid
    // because they are members.
    HochDrucken = QImage(695, 983, QImage::Format_RGB32);
    QuerDrucken = QImage(983, 695, QImage::Format_RGB32);
    HochDrucken.fill(Qt::white);
    QuerDrucken.fill(Qt::white);
    PixelsPerInch = screenPpi();
    // The designer measures with the same screen resolution as the preview; SpeicherLesen copies
    // it again before loading records.
    m_designer.PixelsPerInch = PixelsPerInch;
    m_sampleName = m_designer.normalFontName;
    m_sampleSize = m_designer.normalFontSize;
    m_log.newFileEachDay = true; // the day's file the rest of the program logs to
    buildUi();
    // A report is read page by page: the preview takes the whole screen until the user gives
    // it a size of his own; a smaller window never reaches beyond the screen.
    WindowSize::restore(this, Keys::WindowPreview, QSize(1200, 900), true);
}

PrintPreview::~PrintPreview()
{
    // The dialog hides itself once this part is gone, which takes the focus out of a position
    // field: nothing of it may reach this object any more.
    disconnect(m_designerPanel, nullptr, this, nullptr);
}

QString PrintPreview::tr(const QString& german) const
{
    return m_dialogs.tr(german);
}

double PrintPreview::screenPpi() const
{
    const QScreen* s = QGuiApplication::primaryScreen();
    // With no primary screen, 96 dots per inch is used.
    return s ? s->logicalDotsPerInchY() : 96.0;
}

void PrintPreview::buildUi()
{
    auto* top = new QVBoxLayout(this);
    top->setContentsMargins(0, 0, 0, 0);
    top->setSpacing(0);
    top->addWidget(buildToolBar());

    auto* middle = new QHBoxLayout;
    middle->setSpacing(0);
    middle->addWidget(buildPageArea(), 1);
    middle->addWidget(buildDesignerPanel());
    // The panel is built but starts hidden. designerOffen reads its visibility to decide whether
    // loading a page also loads designer objects.
    m_designerPanel->hide();
    top->addLayout(middle, 1);

    m_statusBar = new QStatusBar(this);
    m_statusBar->setObjectName(QStringLiteral("StatusBar1"));
    m_statusBar->setSizeGripEnabled(false);
    // Three status panels; updateStatus writes only the first two, X and Y.
    const int widths[3] = {70, 70, 50};
    for (int i = 0; i < 3; ++i) {
        m_statusPanels[i] = new QLabel(m_statusBar);
        m_statusPanels[i]->setObjectName(QStringLiteral("StatusPanel%1").arg(i));
        m_statusPanels[i]->setMinimumWidth(widths[i]);
        m_statusPanels[i]->setIndent(4);
        m_statusBar->addWidget(m_statusPanels[i]);
    }
    top->addWidget(m_statusBar);
}

QWidget* PrintPreview::buildToolBar()
{
    m_toolBar = new PreviewToolBar(m_dialogs, this);
    // The box shows the stored paper before paperChosen is connected, and activated would not fire
    // for this programmatic change anyway.
    m_toolBar->setPaper(pdfPaper());
    connect(m_toolBar, &PreviewToolBar::paperChosen, this, &PrintPreview::choosePaper);
    connect(m_toolBar, &PreviewToolBar::previousClicked, this, &PrintPreview::vorherigeSeite);
    connect(m_toolBar, &PreviewToolBar::nextClicked, this, &PrintPreview::naechsteSeite);
    connect(m_toolBar, &PreviewToolBar::printClicked, this, &PrintPreview::drucken);
    connect(m_toolBar, &PreviewToolBar::pdfClicked, this, &PrintPreview::alsPdfSpeichern);
    connect(m_toolBar, &PreviewToolBar::saveClicked, this, &PrintPreview::berichtSpeichern);
    connect(m_toolBar, &PreviewToolBar::loadClicked, this, &PrintPreview::berichtLaden);
    connect(m_toolBar, &PreviewToolBar::mailClicked, this, &PrintPreview::berichtMailen);
    connect(m_toolBar, &PreviewToolBar::designerClicked, this, &PrintPreview::berichtvorlageErstellen);

    // Page Up / Page Down, as the hidden menu entries "Vor" and "zurück".
    auto* vor = new QAction(QStringLiteral("Vor"), this);
    vor->setObjectName(QStringLiteral("Vor"));
    vor->setShortcut(QKeySequence(Qt::Key_PageUp));
    connect(vor, &QAction::triggered, this, [this] {
        // Page Up steps back and Page Down steps forward, each only while the matching arrow is
        // enabled, so a key at the first or last page does nothing.
        if (m_toolBar->canGoBack()) vorherigeSeite();
    });
    addAction(vor);
    auto* zurueck = new QAction(QStringLiteral("zurück"), this);
    zurueck->setObjectName(QStringLiteral("zurueck"));
    zurueck->setShortcut(QKeySequence(Qt::Key_PageDown));
    connect(zurueck, &QAction::triggered, this, [this] {
        if (m_toolBar->canGoForward()) naechsteSeite();
    });
    addAction(zurueck);
    return m_toolBar;
}

void PrintPreview::choosePaper(QPageSize::PageSizeId paper)
{
    try {
        // Only the setting is written; writePdf reads it afresh through pdfPaper at each save. A
        // settings failure is shown, but the box keeps the user's choice.
        Settings().setValue(Keys::PdfPaper, PaperSize::settingName(paper));
    } catch (const FlokaError& e) {
        m_dialogs.showError(e.text());
    }
}

void PrintPreview::showFileName(const QString& path)
{
    // Only the file-name part is shown; an empty path clears the label.
    m_toolBar->setFileName(path.isEmpty() ? QString() : QFileInfo(path).fileName());
}

QWidget* PrintPreview::buildPageArea()
{
    // The page with its two rulers and the unit box in their corner, on a grey ground.
    m_pageArea = new QScrollArea(this);
    m_pageArea->setObjectName(QStringLiteral("DruckForm"));
    m_pageArea->setBackgroundRole(QPalette::Dark);
    // The selector reaches the area widget inside the scroll area's viewport and paints the ground
    // around the page grey.
    m_pageArea->setStyleSheet(
        QStringLiteral("QScrollArea#DruckForm > QWidget > QWidget { background: grey; }"));
    auto* area = new QWidget;
    area->setObjectName(QStringLiteral("Frame1"));
    auto* grid = new QGridLayout(area);
    grid->setSpacing(0);
    grid->setContentsMargins(8, 8, 8, 8);
    m_unitButton = new QToolButton(area);
    m_unitButton->setObjectName(QStringLiteral("Panel14"));
    m_unitButton->setText(QStringLiteral("cm"));
    m_unitButton->setFixedSize(17, 17);
    m_unitButton->setStyleSheet(QStringLiteral("font-size: 7pt; padding: 0px;"));
    connect(m_unitButton, &QToolButton::clicked, this, [this] {
        // The button's text is the unit state that Lineal and updateStatus read, toggling between
        // "cm" and "pix". Both rulers are redrawn at once for the current orientation.
        m_unitButton->setText(m_unitButton->text() == QLatin1String("cm") ? QStringLiteral("pix")
                                                                          : QStringLiteral("cm"));
        Lineal(m_store.ausrichtung, m_unitButton->text());
    });
    m_topRuler = new Ruler(Ruler::Kind::Oben, area);
    m_topRuler->setObjectName(QStringLiteral("LinealOben"));
    m_leftRuler = new Ruler(Ruler::Kind::Links, area);
    m_leftRuler->setObjectName(QStringLiteral("LinealLinks"));
    m_pageView = new PageView(area);
    m_pageView->setObjectName(QStringLiteral("PaintBox1"));
    m_pageView->setImage(nullptr);
    grid->addWidget(m_unitButton, 0, 0);
    grid->addWidget(m_topRuler, 0, 1, Qt::AlignLeft | Qt::AlignBottom);
    grid->addWidget(m_leftRuler, 1, 0, Qt::AlignRight | Qt::AlignTop);
    grid->addWidget(m_pageView, 1, 1, Qt::AlignLeft | Qt::AlignTop);
    // Stretch in the third column and row pushes the rulers and the page to the top-left corner
    // instead of spreading them.
    grid->setColumnStretch(2, 1);
    grid->setRowStretch(2, 1);
    m_pageArea->setWidget(area);
    m_pageArea->setWidgetResizable(true);
    // The viewport's filter catches wheel events before the scroll area scrolls; eventFilter
    // decides between paging and scrolling.
    m_pageArea->viewport()->installEventFilter(this);
    connect(m_pageView, &PageView::mouseDown, this, [this](Qt::MouseButton b, QPoint p) {
        // Only left and right presses reach pageMouseDown, and other buttons are dropped. Moves
        // and releases pass on whatever button is involved.
        if (b == Qt::LeftButton || b == Qt::RightButton)
            pageMouseDown(p);
    });
    connect(m_pageView, &PageView::mouseMoved, this, &PrintPreview::pageMouseMove);
    connect(m_pageView, &PageView::mouseUp, this, [this](Qt::MouseButton, QPoint p) { pageMouseUp(p); });
    return m_pageArea;
}

// --- engine operations ----------------------------------------------------------------------

void PrintPreview::Printtext(bool save, QPainter* Canvas, int seite, int x, int y, int groesse,
                             int FontStyle, const QString& FontName, const QString& Text,
                             const QString& Richtung, const QColor& Farbe)
{
    // Each Print* method builds one record string. With save, the record is appended to page seite
    // of the store; otherwise it is rendered at once on Canvas with the current factors. With
    // neither save nor a Canvas, nothing happens.
    const QString rec = ReportCodec::textRecord(x, y, groesse, FontStyle, FontName, Text, Richtung, Farbe);
    if (save) {
        m_store.appendRecord(seite, rec);
    } else if (Canvas) {
        // Only text records get the page count box's value, as a string, in the context; line and
        // rectangle records get an empty one.
        RenderContext ctx{FaktorX, FaktorY, PixelsPerInch, QString::number(pageCountBox()), m_store.max};
        ReportRenderer::render(*Canvas, rec, ctx);
    }
}

void PrintPreview::PrintLine(bool save, QPainter* Canvas, int seite, int x1, int y1, int x2, int y2,
                             int pen)
{
    const QString rec = ReportCodec::lineRecord(x1, y1, x2, y2, pen);
    if (save) {
        m_store.appendRecord(seite, rec);
    } else if (Canvas) {
        RenderContext ctx{FaktorX, FaktorY, PixelsPerInch, QString(), m_store.max};
        ReportRenderer::render(*Canvas, rec, ctx);
    }
}

void PrintPreview::PrintRectangle(bool save, QPainter* Canvas, int seite, int x1, int y1, int x2, int y2,
                                  const QColor& HFarbe, const QColor& VFarbe, int Style)
{
    const QString rec = ReportCodec::rectangleRecord(x1, y1, x2, y2, HFarbe, VFarbe, Style);
    if (save) {
        m_store.appendRecord(seite, rec);
    } else if (Canvas) {
        RenderContext ctx{FaktorX, FaktorY, PixelsPerInch, QString(), m_store.max};
        ReportRenderer::render(*Canvas, rec, ctx);
    }
}

void PrintPreview::Logo(int seite, int bild, int x1, int y1, int x2, int y2)
{
    // Logos go straight to the store; there is no immediate drawing path.
    m_store.Logo(seite, bild, x1, y1, x2, y2);
}

const QImage* PrintPreview::visibleImage() const
{
    // Landscape is checked first. With neither flag set the result is null, and setImage then
    // hides the view.
    if (m_querVisible)
        return &QuerDrucken;
    if (m_hochVisible)
        return &HochDrucken;
    return nullptr;
}

bool PrintPreview::designerOffen() const
{
    // isHidden tests the panel's own flag, so the answer holds even while the dialog itself is not
    // shown.
    return !m_designerPanel->isHidden();
}

void PrintPreview::SpeicherLesen(int seite, const QString& Modus, bool BerichtLaden)
{
    if (Modus != QLatin1String("Bildschirm"))
        return; // printing goes through drucken(), which draws every page with the printer's factors
    // Screen rendering always uses factor 1 and the screen's resolution, whatever printing left
    // behind.
    FaktorX = FaktorY = 1.0;
    PixelsPerInch = screenPpi();
    const bool quer = m_store.ausrichtung == QLatin1String("Quer");
    m_querVisible = quer;
    m_hochVisible = !quer;
    // Only the image for the current orientation is cleared and drawn; the other keeps old
    // contents but is not shown.
    QImage& img = quer ? QuerDrucken : HochDrucken;
    img.fill(Qt::white);
    Lineal(m_store.ausrichtung, m_unitButton->text());
    // Unlike the Print* contexts, this one also hands the store to the renderer. Its anzahl and
    // max are read afterwards when loading the designer.
    RenderContext ctx{1.0, 1.0, PixelsPerInch, QString::number(pageCountBox()), m_store.max, &m_store};
    QList<ReportCodec::Record> records;
    {
        // The scope ends the painter before the image is handed to the view, so drawing on the
        // image is finished first.
        QPainter p(&img);
        records = ReportRenderer::render(p, m_store.page(seite), ctx);
    }
    if (BerichtLaden) {
        // With BerichtLaden, the records just drawn become the designer's objects, no object is
        // chosen (-1) and the object list is rebuilt.
        m_designer.PixelsPerInch = PixelsPerInch;
        m_designer.loadRecords(records, ctx.anzahl, ctx.max);
        m_designer.objektnummer = -1;
        refreshList();
    }
    m_pageView->setImage(&img);
}

void PrintPreview::setUpPage(const QString& s, bool init)
{
    // Set first, so that a later first showEvent does not reset the page to an empty landscape
    // one.
    m_initialisiert = true;
    m_store.ausrichtung = s;
    if (init) {
        // With init, the window is moved to the primary screen's corner and sized to it, 30 pixels
        // short in height.
        if (const QScreen* sc = QGuiApplication::primaryScreen()) {
            move(sc->geometry().topLeft());
            resize(sc->geometry().width(), sc->geometry().height() - 30);
        }
    }
    Lineal(s, m_unitButton->text());
    FaktorX = FaktorY = 1.0;
    PixelsPerInch = screenPpi();
}

void PrintPreview::Lineal(const QString& ausrichtung, const QString& einheit)
{
    const bool quer = ausrichtung == QLatin1String("Quer");
    const bool cm = einheit == QLatin1String("cm");
    // Worked numbers, portrait in cm: 695/210×2.5 ≈ 8.27 px per tick, so 85 ticks ≈ 703 px across
    // the 695-wide ruler and 119 ≈ 985 px down the 983-high one. In pixels, a tick every 25 px
    // gives 28×25 = 700 and 40×25 = 1000. Landscape swaps the counts, and 983/297×2.5 gives the
    // same 8.27.
    const int width = quer ? 983 : 695;
    const int height = quer ? 695 : 983;
    double spacing;
    int topTicks, leftTicks;
    if (cm) {
        spacing = (quer ? 983 / 297.0 : 695 / 210.0) * 2.5;
        topTicks = quer ? 119 : 85;
        leftTicks = quer ? 85 : 119;
    } else {
        spacing = 25;
        topTicks = quer ? 40 : 28;
        leftTicks = quer ? 28 : 40;
    }
    m_topRuler->zeichnen(width, cm, spacing, topTicks);
    m_leftRuler->zeichnen(height, cm, spacing, leftTicks);
}

void PrintPreview::LinealZeichnen(int x, int y)
{
    // A call that arrives while one is still running returns at once, so the markers and the
    // status cannot be updated re-entrantly.
    if (m_markerBusy)
        return;
    m_markerBusy = true;
    m_topRuler->marker(x);
    m_leftRuler->marker(y);
    updateStatus(x, y);
    m_markerBusy = false;
}

void PrintPreview::updateStatus(int x, int y)
{
    // The default locale supplies the decimal separator for the cm values.
    const QLocale loc;
    if (m_unitButton->text() != QLatin1String("cm")) {
        m_statusPanels[0]->setText(tr(QStringLiteral("X: %1 Pixel")).arg(x));
        m_statusPanels[1]->setText(tr(QStringLiteral("Y: %1 Pixel")).arg(y));
        return;
    }
    double cx, cy;
    // A top ruler image 983 wide is taken as landscape, anything else as portrait. Portrait
    // example: x = 695 gives 695/695×210/10 = 21.00 cm, and y = 983 gives 29.70 cm.
    if (m_topRuler->image().width() == 983) {
        cx = x / 983.0 * 297 / 10;
        cy = y / 695.0 * 210 / 10;
    } else {
        cx = x / 695.0 * 210 / 10;
        cy = y / 983.0 * 297 / 10;
    }
    m_statusPanels[0]->setText(tr(QStringLiteral("X: %1 cm")).arg(loc.toString(cx, 'f', 2)));
    m_statusPanels[1]->setText(tr(QStringLiteral("Y: %1 cm")).arg(loc.toString(cy, 'f', 2)));
}

QString PrintPreview::WinBenutzername()
{
    return currentUserName();
}

void PrintPreview::SendMailMAPI(const QString& Subject, const QString& Body, const QString& FileName,
                                const QString& /*SenderName*/, const QString& /*SenderEMail*/,
                                const QString& /*RecepientName*/, const QString& RecepientEMail)
{
    // The desktop's mail program takes the sender from its own account settings.
    ReportMail::Sending* sending = ReportMail::send(Subject, Body, FileName, RecepientEMail, this);
    connect(sending, &ReportMail::Sending::finished, this, [this](int result) {
        // Only a nonzero result is reported, and its number is shown in the message.
        if (result != 0)
            m_dialogs.inform(tr(QStringLiteral("Fehler beim Versenden der eMail: (%1)!!")).arg(result),
                             Dialogs::ErrorMessage);
    });
}

void PrintPreview::setPageCountBox(int n)
{
    // The label and the store's pageCount are set together. printPages and writePdf still copy the
    // box into the store again before rendering.
    m_toolBar->setPageCount(n);
    m_store.pageCount = n;
}

int PrintPreview::pageCountBox() const
{
    return m_toolBar->pageCount();
}

int PrintPreview::currentPageBox() const
{
    return m_toolBar->currentPage();
}

void PrintPreview::disablePageNavigation()
{
    m_toolBar->setNavigation(false, false);
}

void PrintPreview::setButtons(int pages)
{
    // The start of a report: back is off, forward needs more than one page, and print, PDF and
    // save need at least one page.
    m_toolBar->setNavigation(false, pages > 1);
    m_toolBar->setReportActionsEnabled(pages != 0);
}

void PrintPreview::ersteSeiteZeigen()
{
    m_toolBar->setCurrentPage(1);
    setButtons(pageCountBox());
    // Shows page one without loading designer objects.
    SpeicherLesen(1, QStringLiteral("Bildschirm"), false);
}

int PrintPreview::zeigen()
{
    ersteSeiteZeigen();
    // Shows page one, then runs the dialog modally and returns exec's result.
    return exec();
}

void PrintPreview::showPage(int n)
{
    m_toolBar->setCurrentPage(n);
    SpeicherLesen(n, QStringLiteral("Bildschirm"), false);
}

void PrintPreview::naechsteSeite()
{
    // Stepping forward always allows stepping back again. The page is capped at
    // PageStore::MaxPages and at the count: with 3 pages, page 2 goes to 3 and disables next. With
    // a count of 0, the page becomes 1 and next turns off.
    m_toolBar->setPreviousEnabled(true);
    int page = qMin(currentPageBox() + 1, PageStore::MaxPages);
    if (page >= pageCountBox()) {
        page = qMax(pageCountBox(), 1);
        m_toolBar->setNextEnabled(false);
    }
    showPage(page);
}

void PrintPreview::vorherigeSeite()
{
    m_toolBar->setNextEnabled(true);
    // From page 2 or below, the page lands on 1 and back turns off; a current page of 0 also ends
    // at 1.
    int page = currentPageBox() - 1;
    if (page <= 1) {
        page = 1;
        m_toolBar->setPreviousEnabled(false);
    }
    showPage(page);
}

// --- printing ----------------------------------------------------------------------------

bool PrintPreview::PrintFormat(QPrinter& printer)
{
    const int count = pageCountBox();
    // The range is set on the printer as well, so a printDialog callback sees pages 1 to count, or
    // 1 to 1 when there are no pages. When that callback is set, it replaces the QPrintDialog and
    // its answer alone decides.
    printer.setFromTo(1, qMax(1, count));
    if (printDialog)
        return printDialog(printer);
    QPrintDialog dlg(&printer, this);
    // Page ranges are allowed and the dialog's print-to-file choice is switched off; the result is
    // true only when the user accepts.
    dlg.setOption(QAbstractPrintDialog::PrintPageRange, true);
    dlg.setOption(QAbstractPrintDialog::PrintToFile, false);
    dlg.setMinMax(1, qMax(1, count));
    dlg.setFromTo(1, qMax(1, count));
    return dlg.exec() == QDialog::Accepted;
}

int PrintPreview::printPages(QPrinter& printer, int from, int to)
{
    // The store's page count is refreshed from the box before rendering. The renderer returns the
    // number of sheets it drew, and drucken treats 0 as failure.
    m_store.pageCount = pageCountBox();
    const int sheets = ReportRenderer::print(printer, m_store, from, to).pages;
    // Back to the screen whether or not anything was printed.
    FaktorX = FaktorY = 1.0;
    PixelsPerInch = screenPpi();
    return sheets;
}

void PrintPreview::logLine(const QString& text)
{
    // The box the user sees says what happened; the log is a second record.
    m_log.writeIfPossible(text);
}

void PrintPreview::offerPdfInstead()
{
    logLine(QStringLiteral("Drucken fehlgeschlagen: kein Drucker eingerichtet"));
    if (m_dialogs.askYesNo(
            tr(QStringLiteral("Auf diesem Computer ist kein Drucker eingerichtet. Wollen Sie den "
                              "Bericht stattdessen als PDF-Datei speichern?"))) == Dialogs::AnsweredYes)
        alsPdfSpeichern();
}

void PrintPreview::drucken()
{
    // The layout is saved before the printer check and before the dialog, so it happens even when
    // printing stops early.
    BerichtvorlageSpeichern();
    // Without a printer the print dialog would list nothing and printing would do nothing.
    const QStringList printers = printerNames ? printerNames() : QPrinterInfo::availablePrinterNames();
    if (printers.isEmpty()) {
        offerPdfInstead();
        return;
    }
    QPrinter printer(QPrinter::HighResolution);
    printer.setPageOrientation(m_store.ausrichtung == QLatin1String("Quer") ? QPageLayout::Landscape
                                                                            : QPageLayout::Portrait);
    if (!PrintFormat(printer)) return;
    int from = 1, to = pageCountBox();
    // Only a page range chosen in the dialog narrows the pages: a from-page below 1 becomes 1, and
    // a to-page of 0 keeps the page count.
    if (printer.printRange() == QPrinter::PageRange) {
        from = qMax(1, printer.fromPage());
        to = printer.toPage() > 0 ? printer.toPage() : to;
    }
    const int sheets = printPages(printer, from, to); // the to-page is capped at the page count there
    // The log and message name the output file when the dialog chose PDF output, otherwise the
    // printer.
    const QString where =
        printer.outputFormat() == QPrinter::PdfFormat ? printer.outputFileName() : printer.printerName();
    if (sheets == 0) {
        logLine(QStringLiteral("Drucken fehlgeschlagen: %1").arg(where));
        m_dialogs.showError(tr(QStringLiteral("Der Bericht konnte nicht gedruckt werden: %1")).arg(where));
        return;
    }
    // Only a print that was handed over unlocks the window.
    m_mussdrucken = false;
    logLine(QStringLiteral("Drucken: %1 Seiten an %2 übergeben").arg(sheets).arg(where));
}

QPageSize::PageSizeId PrintPreview::pdfPaper() const
{
    QString kept;
    // A settings failure leaves the name empty, and PaperSize::forSetting picks the paper from
    // that.
    try {
        kept = Settings().value(Keys::PdfPaper);
    } catch (const FlokaError&) {
        // Without settings the system's paper.
    }
    return PaperSize::forSetting(kept);
}

QString PrintPreview::proposedPdfName() const
{
    // Without a loaded file the name carries the current date as yyyy-MM-dd. With one,
    // completeBaseName drops only the last suffix, so "a.b.qdx" gives "a.b.pdf".
    const QString base = dateiname.isEmpty()
                             ? tr(QStringLiteral("Bericht %1"))
                                   .arg(QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd")))
                             : QFileInfo(dateiname).completeBaseName();
    return base + QStringLiteral(".pdf");
}

int PrintPreview::writePdf(const QString& path)
{
    m_store.pageCount = pageCountBox();
    QPdfWriter pdf(path);
    // 600 dpi and zero margins; the paper is read from the setting on each call.
    pdf.setResolution(600);
    pdf.setPageSize(QPageSize(pdfPaper()));
    pdf.setPageMargins(QMarginsF(0, 0, 0, 0));
    pdf.setCreator(QStringLiteral("Floka"));
    // Writes every page from 1 to the box's count and returns the renderer's sheet count.
    return ReportRenderer::print(pdf, m_store, 1, pageCountBox()).pages;
}

void PrintPreview::alsPdfSpeichern()
{
    // The layout is saved before the file dialog, even if the user then cancels.
    BerichtvorlageSpeichern();
    // A PDF is for the user to keep and send: his documents folder, not the program's data.
    QString dir = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    // With no documents location the home folder is used, and mkpath makes sure the folder exists
    // before the file dialog opens in it.
    if (dir.isEmpty()) dir = QDir::homePath();
    QDir().mkpath(dir);
    QString path =
        m_dialogs.saveFileName(tr(QStringLiteral("Als PDF speichern")), QDir(dir).filePath(proposedPdfName()),
                               tr(QStringLiteral("PDF-Dateien (*.pdf)")));
    if (path.isEmpty())
        return;
    // ".pdf" is appended only when missing, checked without regard to case: "Report" becomes
    // "Report.pdf", while "a.PDF" stays as it is.
    if (!path.endsWith(QLatin1String(".pdf"), Qt::CaseInsensitive)) path += QStringLiteral(".pdf");
    int pages = 0;
    {
        // The wait cursor lasts only while writing; the scope ends it before any message box
        // opens.
        WaitCursor busy;
        pages = writePdf(path);
    }
    // Failure means either no page was drawn or no file exists on disk afterwards.
    if (pages == 0 || !QFileInfo(path).exists()) {
        logLine(QStringLiteral("PDF fehlgeschlagen: %1").arg(path));
        m_dialogs.showError(tr(QStringLiteral("Die PDF-Datei konnte nicht geschrieben werden: %1")).arg(path));
        return;
    }
    // Most users print to PDF: a saved PDF counts as printed.
    m_mussdrucken = false;
    logLine(QStringLiteral("PDF: %1 Seiten in %2").arg(pages).arg(path));
    m_dialogs.inform(tr(QStringLiteral("Der Bericht wurde als PDF-Datei gespeichert:")) +
                                 QLatin1Char('\n') + QDir::toNativeSeparators(path),
                             Dialogs::InformationMessage);
}

// --- layout files -------------------------------------------------------------------------

QString PrintPreview::userFolder(const QString& user)
{
    try {
        // An empty result means the folder could not be made and the error has already been shown;
        // every caller stops on empty.
        return LayoutFile::ensureUserFolder(user);
    } catch (const FlokaError& e) {
        m_dialogs.showError(e.text());
        return QString();
    }
}

QString PrintPreview::layoutFilter() const
{
    return tr(QStringLiteral("QDx Berichte (*.qdx)"));
}

void PrintPreview::berichtSpeichern()
{
    BerichtvorlageSpeichern();
    // The layout is saved first; an empty folder or a cancelled dialog ends the method without
    // writing a file.
    const QString dir = userFolder(Benutzer);
    if (dir.isEmpty())
        return;
    const QString chosen = m_dialogs.saveFileName(tr(QStringLiteral("Bericht speichern")), dir,
                                                  layoutFilter());
    if (chosen.isEmpty())
        return;
    const int count = pageCountBox();
    WaitCursor busy;
    // The label shows the name as chosen. withExtension gives the path its extension, and
    // dateiname takes that path only once save returns without throwing.
    showFileName(chosen);
    const QString path = LayoutFile::withExtension(chosen);
    try {
        // The landscape flag of the visible image is stored with the pages.
        LayoutFile::save(m_store, path, m_querVisible, count);
        dateiname = path;
    } catch (const FlokaError& e) {
        m_dialogs.showError(e.text());
    }
}

int PrintPreview::ladeBerichtdatei(const QString& path)
{
    WaitCursor busy;
    int pages = 0;
    try {
        // On a load error the message is shown and 0 is returned before anything below runs, so
        // the file name, the boxes and the view keep their old state.
        pages = LayoutFile::DateiLaden(m_store, path, &m_dialogs, windowTitle());
    } catch (const FlokaError& e) {
        m_dialogs.showError(e.text());
        return 0;
    }
    dateiname = path;
    showFileName(path);
    // The file does not keep the report's page total; its pages are the whole report, so the
    // page texts ("Seite 2 / <max>") show their count, not the total of whatever report was
    // built before.
    m_store.max = pages;
    // The order matters. The page setup comes first, then the current and total boxes, then the
    // buttons, and last the render, because the render context reads the page count box. While the
    // designer is open, the page's objects are loaded into it.
    setUpPage(m_store.ausrichtung, false);
    m_toolBar->setCurrentPage(1);
    setPageCountBox(pages);
    setButtons(pages);
    SpeicherLesen(1, QStringLiteral("Bildschirm"), designerOffen());
    return pages;
}

void PrintPreview::berichtLaden()
{
    const QString dir = userFolder(Benutzer);
    if (dir.isEmpty())
        return;
    const QString path = m_dialogs.openFileName(tr(QStringLiteral("Bericht laden")), dir,
                                                layoutFilter());
    if (path.isEmpty())
        return;
    // A name typed into the open dialog may not exist, and that gets a message; mailing a missing
    // file returns without one.
    if (!QFileInfo::exists(path)) {
        m_dialogs.showMessage(tr(QStringLiteral("Die Datei wurde nicht gefunden!")));
        return;
    }
    ladeBerichtdatei(path);
}

void PrintPreview::berichtMailen()
{
    const QString dir = userFolder(Benutzer);
    if (dir.isEmpty())
        return;
    const QString path = m_dialogs.openFileName(tr(QStringLiteral("Bericht per eMail verschicken")), dir,
                                                layoutFilter());
    if (path.isEmpty() || !QFileInfo::exists(path))
        return;
    // The subject carries the file name. Body and names are empty, as is the recipient address,
    // and SendMailMAPI ignores the sender arguments.
    SendMailMAPI(tr(QStringLiteral("Druckvorschau: %1")).arg(QFileInfo(path).fileName()), QString(), path, QString(),
                 QString(), QString(), QString());
}

QString PrintPreview::startFileFromArguments(const QStringList& args)
{
    // Returns the first argument that is not an option. "--data-dir" also skips the value after
    // it, and other arguments starting with '-' are skipped alone. Example: {"--data-dir", "x",
    // "-v", "a.qdx"} gives "a.qdx", and with no such argument the result is empty.
    for (int i = 0; i < args.size(); ++i) {
        const QString& a = args.at(i);
        if (a == QLatin1String("--data-dir")) {
            ++i; // its value
            continue;
        }
        if (a.startsWith(QLatin1Char('-')))
            continue;
        return a;
    }
    return QString();
}

// --- window lifecycle ---------------------------------------------------------------------

void PrintPreview::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    // Until setUpPage has run once, a show sets up an empty landscape page: both boxes at 0,
    // print, PDF, save and forward off, and closing allowed.
    if (!m_initialisiert) {
        setUpPage(QStringLiteral("Quer"), false);
        m_mussdrucken = false;
        m_toolBar->setCurrentPage(0);
        setPageCountBox(0);
        m_toolBar->setReportActionsEnabled(false);
        m_toolBar->setNextEnabled(false);
    }
    showFileName(dateiname);
    // A file named on the command line is shown once, at the first activation; later
    // activations show the report a client has just built.
    if (!m_startLoaded && !m_startFile.isEmpty()) {
        m_startLoaded = true;
        ladeBerichtdatei(m_startFile);
    }
    // The user name is read again on every show; the save, load and mail folders are derived from
    // it.
    Benutzer = WinBenutzername();
    // Another preview may have changed the paper meanwhile.
    m_toolBar->setPaper(pdfPaper());
}

void PrintPreview::setLayoutMailShown(bool on)
{
    m_toolBar->setMailShown(on);
}

void PrintPreview::hideEvent(QHideEvent* e)
{
    // Only a hide the program itself caused stores the window size; spontaneous hides from the
    // window system do not.
    if (!e->spontaneous()) WindowSize::remember(this, Keys::WindowPreview);
    QDialog::hideEvent(e);
}

void PrintPreview::closeEvent(QCloseEvent* e)
{
    // While a print is owed the close is ignored; drucken and alsPdfSpeichern clear the flag only
    // when they succeed.
    if (m_mussdrucken) {
        e->ignore();
        return;
    }
    QDialog::closeEvent(e);
}

void PrintPreview::reject()
{
    // Escape and the dialog's cancel path come here, so the same flag blocks them.
    if (m_mussdrucken)
        return;
    QDialog::reject();
}

bool PrintPreview::eventFilter(QObject* o, QEvent* e)
{
    if (o == m_pageArea->viewport() && e->type() == QEvent::Wheel) {
        auto* w = static_cast<QWheelEvent*>(e);
        // With exactly Ctrl held, the wheel pages where the arrows allow, rolling down to go
        // forward. Any other wheel event scrolls 50 pixels per event. Returning true keeps the
        // scroll area's own scrolling out.
        const bool down = w->angleDelta().y() < 0;
        if (w->modifiers() == Qt::ControlModifier) {
            if (down && m_toolBar->canGoForward())
                naechsteSeite();
            else if (!down && m_toolBar->canGoBack())
                vorherigeSeite();
        } else {
            QScrollBar* bar = m_pageArea->verticalScrollBar();
            bar->setValue(bar->value() + (down ? 50 : -50));
        }
        return true;
    }
    return QDialog::eventFilter(o, e);
}
