// The layout designer hosted by the preview: its panel, its tool bar and the mouse work on
// the page image. The rules on the objects live in Designer.
#include "core/app/dialogs.h"
#include "ui/report/designerpanel.h"
#include "ui/report/printpreview.h"
#include "ui/report/ruler.h"
#include "ui/report/pageview.h"
#include "ui/report/previewtoolbar.h"

#include <QColorDialog>
#include <QFontDialog>
#include <QFontMetrics>
#include <QPainter>
#include <QStatusBar>
#include <QToolButton>

QWidget* PrintPreview::buildDesignerPanel()
{
    m_designerPanel = new DesignerPanel(m_dialogs, this);
    DesignerPanel* panel = m_designerPanel;
    connect(panel, &DesignerPanel::newText, this, &PrintPreview::neuerText);
    connect(panel, &DesignerPanel::newLine, this, &PrintPreview::neueLinie);
    connect(panel, &DesignerPanel::newRectangle, this, &PrintPreview::neuesRechteck);
    connect(panel, &DesignerPanel::portrait, this, &PrintPreview::hochformat);
    connect(panel, &DesignerPanel::landscape, this, &PrintPreview::querformat);
    connect(panel, &DesignerPanel::closeRequested, this, &PrintPreview::designerSchliessen);
    connect(panel, &DesignerPanel::deleteRequested, this, &PrintPreview::objektLoeschen);
    // Clicking an object in the list goes through the same steps as a mouse press on the page,
    // using m_anfang, the point of the last press, as the click position handed to MausDown.
    connect(panel, &DesignerPanel::objectClicked, this, [this](int n) {
        showGroups(n);
        m_designer.MausDown(m_anfang.x(), m_anfang.y(), n);
        redraw();
        EingabefelderAktualisieren(n);
    });
    connect(panel, &DesignerPanel::fieldLeft, this, &PrintPreview::applyField);
    connect(panel, &DesignerPanel::chooseFont, this, &PrintPreview::schriftart);
    connect(panel, &DesignerPanel::chooseFontColour, this, &PrintPreview::schriftfarbe);
    connect(panel, &DesignerPanel::chooseFrameColour, this, &PrintPreview::rahmenfarbe);
    connect(panel, &DesignerPanel::chooseFillColour, this, &PrintPreview::fuellfarbe);
    connect(panel, &DesignerPanel::saveRequested, this, &PrintPreview::speichernButton);
    // The sample starts as the designer's normal font, plain style and black; speichernButton and
    // schriftart later copy whatever the sample holds onto the selected objects.
    setSample(m_designer.normalFontName, m_designer.normalFontSize, 0, Qt::black);
    showGroups(-1);
    return panel;
}

// Keeps the four sample values exactly as given; only the displayed font clamps the size to at
// least 1, so a size of 0 stays 0 in m_sampleSize and is later copied to objects unchanged.
void PrintPreview::setSample(const QString& name, int size, int style, const QColor& colour)
{
    m_sampleName = name;
    m_sampleSize = size;
    m_sampleStyle = style;
    m_sampleColour = colour;
    QFont f(name);
    f.setPointSize(qMax(1, size));
    ReportCodec::applyFontStyle(f, style);
    m_designerPanel->setFontSample(f, name, colour);
}

void PrintPreview::showGroups(int n)
{
    // Any index outside the list, such as the -1 used for "no object", shows the empty state;
    // otherwise text objects ("T") get the text fields and lines and rectangles the shape fields.
    if (n < 0 || n >= m_designer.Objekte.size()) {
        m_designerPanel->showNoObject();
        return;
    }
    m_designerPanel->showObjectFields(m_designer.Objekte.at(n).ObjektTyp == QLatin1String("T"));
}

// Rebuilds the whole list each time; any type other than "T" or "L" is labelled as a rectangle,
// and the row of objektnummer becomes the current one.
void PrintPreview::refreshList()
{
    QStringList lines;
    for (const tObjekte& o : m_designer.Objekte) {
        QString word;
        if (o.ObjektTyp == QLatin1String("T"))
            word = tr(QStringLiteral("Textobjekt"));
        else if (o.ObjektTyp == QLatin1String("L"))
            word = tr(QStringLiteral("Linienobjekt"));
        else
            word = tr(QStringLiteral("Rechteckobjekt"));
        lines << word + QLatin1Char(' ') + QString::number(o.listNumber);
    }
    m_designerPanel->setObjects(lines, m_designer.objektnummer);
}

void PrintPreview::redraw()
{
    // The landscape image wins when both flags are set; with neither visible there is nothing to
    // draw on and the call does nothing.
    QImage* img = m_querVisible ? &QuerDrucken : (m_hochVisible ? &HochDrucken : nullptr);
    if (!img)
        return;
    {
        QPainter p(img);
        m_designer.AllesNeuZeichnen(p, img->size(), selektieren);
    }
    m_pageView->update();
}

void PrintPreview::EingabefelderAktualisieren(int n)
{
    // An index outside the list leaves the panel's fields as they were.
    if (n < 0 || n >= m_designer.Objekte.size())
        return;
    const tObjekte& o = m_designer.Objekte.at(n);
    m_designerPanel->setPosition(o.PosX, o.PosY, o.Hoehe, o.Breite);
    m_designerPanel->setObjectText(o.Text);
    setSample(o.FontName, o.FontSize, o.FontStyle, o.FontColor);
    m_designerPanel->setFrameColour(o.PenColor);
    m_designerPanel->setFillColour(o.BrushColor);
}

// On text that is not an integer the user sees an error naming that text and the caller gets
// false; v then holds what toInt returned for it.
bool PrintPreview::fieldValue(DesignerPanel::Field which, int& v)
{
    const QString text = m_designerPanel->fieldText(which);
    bool ok = false;
    v = text.toInt(&ok);
    if (!ok) m_dialogs.showError(tr(QStringLiteral("'%1' ist kein gültiger Ganzzahlwert.")).arg(text));
    return ok;
}

void PrintPreview::applyField(DesignerPanel::Field which)
{
    // An empty field is ignored silently, while any other non-integer text shows the error from
    // fieldValue; either way no object changes.
    if (m_designerPanel->fieldText(which).isEmpty()) return;
    int v = 0;
    if (!fieldValue(which, v)) return;
    // The value goes to every selected object; height and width apply only to lines and
    // rectangles, not to text objects.
    for (tObjekte& o : m_designer.Objekte) {
        if (!o.Selektiert)
            continue;
        const bool shape = o.ObjektTyp != QLatin1String("T");
        switch (which) {
        case DesignerPanel::Field::X:
            o.PosX = v;
            break;
        case DesignerPanel::Field::Y:
            o.PosY = v;
            break;
        case DesignerPanel::Field::Height:
            if (shape)
                o.Hoehe = v;
            break;
        case DesignerPanel::Field::Width:
            if (shape)
                o.Breite = v;
            break;
        }
    }
    redraw();
}

// --- tool bar of the designer ----------------------------------------------------------------

void PrintPreview::berichtvorlageErstellen()
{
    // The report on screen is kept aside and comes back when the designer closes.
    if (!designerOffen() && pageCountBox() > 0) {
        m_reportBeforeDesigner = m_store;
        // The page box, not the store's own count, decides how many pages come back when the
        // designer closes.
        m_reportBeforeDesigner->pageCount = pageCountBox();
        m_dateinameBeforeDesigner = dateiname;
        m_statusBar->showMessage(
            tr(QStringLiteral("Der Bericht bleibt erhalten und wird wieder angezeigt, wenn Sie "
                              "die Berichtvorlage schließen.")),
            10000);
    }
    // The designer always starts on an empty portrait layout on page 1, with the file name cleared
    // and paging forward switched off.
    dateiname.clear();
    showFileName(QString());
    m_designerPanel->show();
    hochformat();
    m_toolBar->setCurrentPage(1);
    setPageCountBox(1);
    m_toolBar->setReportActionsEnabled(true);
    m_toolBar->setNextEnabled(false);
}

void PrintPreview::hochformat()
{
    newLayout(true);
}

void PrintPreview::querformat()
{
    newLayout(false);
}

// Both orientation buttons land here, so switching orientation discards every object already
// drawn; the unit shows "pix" because designer coordinates are pixels of the page image.
void PrintPreview::newLayout(bool portrait)
{
    m_designer.clear();
    m_designerPanel->clearObjects();
    showGroups(-1);
    m_unitButton->setText(QStringLiteral("pix"));
    QImage& page = portrait ? HochDrucken : QuerDrucken;
    // Only the chosen image is cleared and made visible; the other keeps its old content but is no
    // longer shown or drawn on.
    page.fill(Qt::white);
    m_hochVisible = portrait;
    m_querVisible = !portrait;
    m_pageView->setImage(&page);
    setUpPage(portrait ? QStringLiteral("Hoch") : QStringLiteral("Quer"), false);
}

void PrintPreview::designerSchliessen()
{
    // Without a report to go back to, the drawn layout stays on screen as a page to print.
    if (!m_reportBeforeDesigner) BerichtvorlageSpeichern();
    dateiname.clear();
    showFileName(QString());
    m_designerPanel->hide();
    m_unitButton->setText(QStringLiteral("cm"));
    m_hochVisible = m_querVisible = false;
    m_pageView->setImage(nullptr);
    m_statusBar->clearMessage();
    // The kept report and its file name come back, and the optional is reset so that a later close
    // without a kept report saves the layout instead.
    if (m_reportBeforeDesigner) {
        m_store = *m_reportBeforeDesigner;
        m_reportBeforeDesigner.reset();
        dateiname = m_dateinameBeforeDesigner;
        showFileName(dateiname);
    }
    setUpPage(m_store.ausrichtung, false);
    // At least one page is set even when the store reports none.
    setPageCountBox(qMax(1, m_store.pageCount));
    ersteSeiteZeigen();
}

void PrintPreview::neuerText()
{
    const QImage* img = visibleImage();
    if (!img)
        return;
    m_designerPanel->showObjectFields(true);
    const QString text = tr(QStringLiteral("Neues Textfeld"));
    tObjekte probe;
    probe.FontName = m_designer.normalFontName;
    probe.FontSize = m_designer.normalFontSize;
    // The text is centred horizontally by its measured width in the normal font; for example, an
    // 800-pixel-wide image and a 120-pixel-wide text give x = 400 - 60 = 340, and y is the
    // vertical middle.
    const int tw = QFontMetrics(m_designer.FontSetzen(probe)).horizontalAdvance(text);
    const int x = img->width() / 2 - tw / 2;
    const int y = img->height() / 2;
    const int n = m_designer.NeuestextObjekt(x, y, m_designer.normalFontSize, 0, m_designer.normalFontName, text,
                                             Qt::black, true);
    refreshList();
    redraw();
    EingabefelderAktualisieren(n);
}

void PrintPreview::neueLinie()
{
    const QImage* img = visibleImage();
    if (!img)
        return;
    m_designerPanel->showObjectFields(false);
    const int w = img->width(), h = img->height();
    const int n = m_designer.NeuesLinienObjekt(w / 2 - 100, h / 2, w / 2 + 100, h / 2, true);
    refreshList();
    redraw();
    EingabefelderAktualisieren(n);
}

void PrintPreview::neuesRechteck()
{
    const QImage* img = visibleImage();
    if (!img)
        return;
    m_designerPanel->showObjectFields(false);
    m_designerPanel->setFrameColour(Qt::black);
    m_designerPanel->setFillColour(Qt::white);
    const int w = img->width(), h = img->height();
    // The new rectangle takes the colours its swatches show; it is drawn in the selection
    // colour only while it is selected.
    const int n = m_designer.NeuesRechteckObjekt(w / 2 - 100, h / 2 - 100, w / 2 + 100, h / 2 + 100, Qt::black,
                                                 Qt::white, true);
    refreshList();
    redraw();
    EingabefelderAktualisieren(n);
}

void PrintPreview::objektLoeschen()
{
    // Deletes the row selected in the panel's list, not objektnummer, and only after a yes answer.
    const int row = m_designerPanel->currentObject();
    if (row < 0 || row >= m_designer.Objekte.size())
        return;
    if (m_dialogs.askYesNo(tr(QStringLiteral("Möchten Sie das Objekt wirklich löschen?"))) != Dialogs::AnsweredYes)
        return;
    m_designer.removeObject(row);
    refreshList();
    showGroups(-1);
    redraw();
}

void PrintPreview::speichernButton()
{
    // Every selected object takes the font sample, with the name cut to 100 characters; text
    // objects also take the panel's text cut to 250 characters and are measured again, while
    // shapes take the width and height fields.
    int applied = 0;
    for (tObjekte& o : m_designer.Objekte) {
        if (!o.Selektiert)
            continue;
        o.FontName = m_sampleName.left(100);
        o.FontSize = m_sampleSize;
        o.FontStyle = m_sampleStyle;
        o.FontColor = m_sampleColour;
        if (o.ObjektTyp == QLatin1String("T")) {
            o.Text = m_designerPanel->objectText().left(250);
            m_designer.measure(o);
        } else {
            int w = 0, h = 0;
            // A bad width or height field stops the loop after its error; objects later in the
            // list keep their old values, and the status message counts only the objects changed.
            if (!fieldValue(DesignerPanel::Field::Width, w) || !fieldValue(DesignerPanel::Field::Height, h))
                break; // objects handled before keep their changes
            o.Breite = w;
            o.Hoehe = h;
        }
        ++applied;
    }
    redraw();
    // The page may look the same afterwards: say what was done.
    m_statusBar->showMessage(
        applied == 0 ? tr(QStringLiteral("Kein Objekt ausgewählt: nichts geändert"))
                     : tr(QStringLiteral("Änderungen übernommen. Ausgewählte Objekte: %1")).arg(applied),
        8000);
}

void PrintPreview::schriftart()
{
    // The dialog starts from the sample rather than from an object, and the test hook in
    // fontDialog replaces the platform dialog when it is set.
    QFont f(m_sampleName);
    f.setPointSize(qMax(1, m_sampleSize));
    ReportCodec::applyFontStyle(f, m_sampleStyle);
    bool ok = false;
    if (fontDialog) {
        ok = fontDialog(f);
    } else {
        f = QFontDialog::getFont(&ok, f, this);
    }
    if (ok) {
        // QFont reports a point size of -1 for a font set in pixels; in that case the previous
        // sample size is kept.
        setSample(f.family(), f.pointSize() > 0 ? f.pointSize() : m_sampleSize, ReportCodec::fontStyleOf(f),
                  m_sampleColour);
        // Unlike the save button, this copies only the font onto selected objects and leaves their
        // text alone; shapes still read width and height from the fields and stop at the first bad
        // value.
        for (tObjekte& o : m_designer.Objekte) {
            if (!o.Selektiert)
                continue;
            o.FontName = m_sampleName.left(100);
            o.FontSize = m_sampleSize;
            o.FontStyle = m_sampleStyle;
            o.FontColor = m_sampleColour;
            if (o.ObjektTyp == QLatin1String("T")) {
                m_designer.measure(o);
            } else {
                int w = 0, h = 0;
                if (!fieldValue(DesignerPanel::Field::Width, w) ||
                    !fieldValue(DesignerPanel::Field::Height, h))
                    break;
                o.Breite = w;
                o.Hoehe = h;
            }
        }
    }
    redraw();
}

void PrintPreview::schriftfarbe()
{
    // The platform's font dialog has no colour, so text colour has a button of its own.
    const QColor c = chooseColour(m_sampleColour);
    // The sample takes the colour even when no text object is selected; lines and rectangles keep
    // their font colour.
    if (c.isValid()) {
        setSample(m_sampleName, m_sampleSize, m_sampleStyle, c);
        for (tObjekte& o : m_designer.Objekte)
            if (o.Selektiert && o.ObjektTyp == QLatin1String("T"))
                o.FontColor = c;
    }
    redraw();
}

QColor PrintPreview::chooseColour(const QColor& start)
{
    return colourDialog ? colourDialog(start) : QColorDialog::getColor(start, this);
}

QColor PrintPreview::chooseObjectColour(const QColor& shown, QColor tObjekte::*member)
{
    // Unlike the font actions, this changes only the current object, not every selected one; with
    // no current object it returns an invalid colour without opening a dialog.
    const int n = m_designer.objektnummer;
    if (n < 0 || n >= m_designer.Objekte.size()) return QColor();
    const QColor c = chooseColour(shown);
    // The member pointer chooses between the frame colour (PenColor) and the fill colour
    // (BrushColor); the page is redrawn even when the dialog was cancelled.
    if (c.isValid()) m_designer.Objekte[n].*member = c;
    redraw();
    return c;
}

void PrintPreview::rahmenfarbe()
{
    const QColor c = chooseObjectColour(m_designerPanel->frameColour(), &tObjekte::PenColor);
    if (c.isValid()) m_designerPanel->setFrameColour(c);
}

void PrintPreview::fuellfarbe()
{
    const QColor c = chooseObjectColour(m_designerPanel->fillColour(), &tObjekte::BrushColor);
    if (c.isValid()) m_designerPanel->setFillColour(c);
}

void PrintPreview::BerichtvorlageSpeichern()
{
    if (!designerOffen())
        return;
    // The orientation written with the layout comes from which page image is visible.
    m_store.ausrichtung = m_querVisible ? QStringLiteral("Quer") : QStringLiteral("Hoch");
    m_designer.BerichtvorlageSpeichern(m_store);
}

// --- mouse on the page ------------------------------------------------------------------------

void PrintPreview::pageMouseDown(QPoint p)
{
    if (!designerOffen())
        return;
    m_pageView->setFocus();
    // m_anfang keeps the press point as the start of a rubber band and for list clicks; m_temp
    // holds the hit object's position, or the press point when nothing was hit.
    m_anfang = m_temp = p;
    const int n = m_designer.ObjektGefunden(p.x(), p.y());
    if (n >= 0) {
        m_temp = QPoint(m_designer.Objekte.at(n).PosX, m_designer.Objekte.at(n).PosY);
        m_designerPanel->setCurrentObject(n);
    } else {
        m_designerPanel->setCurrentObject(-1);
    }
    showGroups(n);
    m_designer.MausDown(p.x(), p.y(), n);
    redraw();
    EingabefelderAktualisieren(n);
}

void PrintPreview::pageMouseMove(Qt::MouseButtons b, QPoint p)
{
    // The rulers follow the mouse whether or not the designer is open.
    LinealZeichnen(p.x(), p.y());
    // Zeichnenoch stops a move from starting while another is still running; only a drag with the
    // left button alone does anything.
    if (!designerOffen() || Zeichnenoch || b != Qt::LeftButton)
        return;
    Zeichnenoch = true;
    // With no current object the drag draws a selection band from the press point and records its
    // far corner in m_temp for the release.
    if (m_designer.objektnummer < 0) {
        selektieren = true;
        m_temp = p;
        m_pageView->setBand(QRect(m_anfang, p));
    } else {
        m_pageView->setCursor(Qt::SizeAllCursor);
        m_designer.dragTo(p.x(), p.y());
        // While dragging, the selected objects are drawn in their moved state over the page image,
        // which is redrawn only on release.
        m_pageView->setOverlay([this](QPainter& painter) {
            for (const tObjekte& o : m_designer.Objekte)
                if (o.Selektiert)
                    m_designer.drawObject(painter, o, Designer::VerschobenesObjekt, Qt::white);
        });
        EingabefelderAktualisieren(m_designer.objektnummer);
    }
    Zeichnenoch = false;
}

void PrintPreview::pageMouseUp(QPoint)
{
    if (!designerOffen())
        return;
    // selektieren is set only by a band drag, so a plain click or an object drag skips selection.
    if (selektieren) {
        const QList<int> chosen = m_designer.selectInBand(m_anfang, m_temp);
        for (int k = 0; k < chosen.size(); ++k) {
            const tObjekte& o = m_designer.Objekte.at(chosen.at(k));
            // The first chosen object sets the position fields and the font sample; each later one
            // narrows the shared position and resets the sample to the normal font as soon as its
            // font differs.
            if (k == 0) {
                m_designerPanel->showSelectionFields();
                m_designerPanel->startSelectionPosition(o.PosX, o.PosY);
                setSample(o.FontName, o.FontSize, o.FontStyle, o.FontColor);
                continue;
            }
            m_designerPanel->keepSharedPosition(o.PosX, o.PosY);
            if (o.FontName != m_sampleName || o.FontSize != m_sampleSize || o.FontStyle != m_sampleStyle ||
                o.FontColor != m_sampleColour) {
                setSample(m_designer.normalFontName, m_designer.normalFontSize, 0, Qt::black);
                m_designerPanel->clearFontSample();
            }
        }
        m_pageView->setBand(QRect());
    }
    m_pageView->unsetCursor();
    // Removing the overlay and redrawing puts the objects back on the page image in their final
    // places, and the band state is cleared last.
    m_pageView->setOverlay({});
    redraw();
    selektieren = false;
}
