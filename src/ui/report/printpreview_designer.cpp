// The layout designer hosted by the preview: its panel, its tool bar and the mouse work on
// the page image. The rules on the objects live in Designer.
#include "core/app/dialogs.h"
#include "ui/report/designerpanel.h"
#include "ui/report/printpreview.h"
#include "ui/report/ruler.h"
#include "ui/report/pageview.h"

#include <QAction>
#include <QColorDialog>
#include <QFileInfo>
#include <QFontDialog>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPushButton>
#include <QStatusBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

void setSwatch(QLabel* l, const QColor& c)
{
    DesignerPanel::setSwatch(l, c);
}

} // namespace

QFrame* TDruckVorschau::buildDesignerPanel()
{
    auto* panel = new DesignerPanel(m_dialogs, this, this);
    ListBox1 = panel->objects;
    LoeschenAction = panel->deleteAction;
    GroupPos = panel->positionGroup;
    GroupFont = panel->fontGroup;
    GroupColour = panel->colourGroup;
    SpeichernBtn = panel->saveButton;
    Edit1 = panel->xEdit;
    Edit2 = panel->yEdit;
    Edit3 = panel->heightEdit;
    Edit4 = panel->widthEdit;
    TextEdit = panel->textEdit;
    FontSample = panel->fontSample;
    RahmenSwatch = panel->frameSwatch;
    FuellSwatch = panel->fillSwatch;
    connect(panel, &DesignerPanel::newText, this, &TDruckVorschau::neuerText);
    connect(panel, &DesignerPanel::newLine, this, &TDruckVorschau::neueLinie);
    connect(panel, &DesignerPanel::newRectangle, this, &TDruckVorschau::neuesRechteck);
    connect(panel, &DesignerPanel::portrait, this, &TDruckVorschau::hochformat);
    connect(panel, &DesignerPanel::landscape, this, &TDruckVorschau::querformat);
    connect(panel, &DesignerPanel::closeRequested, this, &TDruckVorschau::designerSchliessen);
    connect(LoeschenAction, &QAction::triggered, this, &TDruckVorschau::objektLoeschen);
    connect(panel, &DesignerPanel::objectClicked, this, [this](int n) {
        showGroups(n);
        m_designer.MausDown(m_anfang.x(), m_anfang.y(), n);
        redraw();
        EingabefelderAktualisieren(n);
    });
    connect(panel, &DesignerPanel::chooseFont, this, &TDruckVorschau::schriftart);
    connect(panel, &DesignerPanel::chooseFontColour, this, &TDruckVorschau::schriftfarbe);
    connect(panel, &DesignerPanel::chooseFrameColour, this, &TDruckVorschau::rahmenfarbe);
    connect(panel, &DesignerPanel::chooseFillColour, this, &TDruckVorschau::fuellfarbe);
    connect(panel, &DesignerPanel::saveRequested, this, &TDruckVorschau::speichernButton);
    setSample(m_designer.normalFontName, m_designer.normalFontSize, 0, Qt::black);
    showGroups(-1);
    return panel;
}

void TDruckVorschau::setSample(const QString& name, int size, int style, const QColor& colour)
{
    m_sampleName = name;
    m_sampleSize = size;
    m_sampleStyle = style;
    m_sampleColour = colour;
    QFont f(name);
    f.setPointSize(qMax(1, size));
    ReportCodec::applyFontStyle(f, style);
    FontSample->setFont(f);
    FontSample->setText(name);
    QPalette pal = FontSample->palette();
    pal.setColor(QPalette::WindowText, colour);
    FontSample->setPalette(pal);
}

void TDruckVorschau::showGroups(int n)
{
    if (n < 0 || n >= m_designer.Objekte.size()) {
        GroupPos->hide();
        SpeichernBtn->hide();
        GroupFont->hide();
        GroupColour->hide();
        return;
    }
    GroupPos->show();
    SpeichernBtn->show();
    const bool text = m_designer.Objekte.at(n).ObjektTyp == QLatin1String("T");
    GroupFont->setVisible(text);
    GroupColour->setVisible(!text);
}

void TDruckVorschau::refreshList()
{
    ListBox1->clear();
    for (const tObjekte& o : m_designer.Objekte) {
        QString word;
        if (o.ObjektTyp == QLatin1String("T"))
            word = tr(QStringLiteral("Textobjekt"));
        else if (o.ObjektTyp == QLatin1String("L"))
            word = tr(QStringLiteral("Linienobjekt"));
        else
            word = tr(QStringLiteral("Rechteckobjekt"));
        ListBox1->addItem(word + QLatin1Char(' ') + QString::number(o.listNumber));
    }
    ListBox1->setCurrentRow(m_designer.objektnummer);
    LoeschenAction->setEnabled(ListBox1->count() > 0);
}

void TDruckVorschau::redraw()
{
    QImage* img = m_querVisible ? &QuerDrucken : (m_hochVisible ? &HochDrucken : nullptr);
    if (!img)
        return;
    {
        QPainter p(img);
        m_designer.AllesNeuZeichnen(p, img->size(), selektieren);
    }
    PaintBox1->update();
}

void TDruckVorschau::EingabefelderAktualisieren(int n)
{
    if (n < 0 || n >= m_designer.Objekte.size())
        return;
    const tObjekte& o = m_designer.Objekte.at(n);
    showField(Edit1, o.PosX);
    showField(Edit2, o.PosY);
    showField(Edit3, o.Hoehe);
    showField(Edit4, o.Breite);
    TextEdit->setText(o.Text);
    setSample(o.FontName, o.FontSize, o.FontStyle, o.FontColor);
    setSwatch(RahmenSwatch, o.PenColor);
    setSwatch(FuellSwatch, o.BrushColor);
}

void TDruckVorschau::showField(QLineEdit* e, int v)
{
    // A field holds three typed digits, but a value shown in it is shown whole: a line drawn
    // leftwards is -100 wide, and a cut "-10" would be written back when the field is left.
    const QString t = QString::number(v);
    e->setMaxLength(qMax(3, int(t.size())));
    e->setText(t);
}

bool TDruckVorschau::fieldValue(QLineEdit* e, int& v)
{
    bool ok = false;
    v = e->text().toInt(&ok);
    if (!ok)
        m_dialogs.showError(tr(QStringLiteral("'%1' ist kein gültiger Ganzzahlwert.")).arg(e->text()));
    return ok;
}

void TDruckVorschau::applyField(int which)
{
    QLineEdit* edits[4] = {Edit1, Edit2, Edit3, Edit4};
    QLineEdit* e = edits[which];
    if (e->text().isEmpty())
        return;
    int v = 0;
    if (!fieldValue(e, v))
        return;
    for (tObjekte& o : m_designer.Objekte) {
        if (!o.Selektiert)
            continue;
        const bool shape = o.ObjektTyp != QLatin1String("T");
        switch (which) {
        case 0: o.PosX = v; break;
        case 1: o.PosY = v; break;
        case 2:
            if (shape)
                o.Hoehe = v;
            break;
        case 3:
            if (shape)
                o.Breite = v;
            break;
        }
    }
    redraw();
}

// --- tool bar of the designer ----------------------------------------------------------------

void TDruckVorschau::berichtvorlageErstellen()
{
    // The report on screen is kept aside and comes back when the designer closes.
    if (!designerOffen() && pageCountBox() > 0) {
        m_reportBeforeDesigner = m_store;
        m_reportBeforeDesigner->pageCount = pageCountBox();
        m_dateinameBeforeDesigner = dateiname;
        StatusBar1->showMessage(
            tr(QStringLiteral("Der Bericht bleibt erhalten und wird wieder angezeigt, wenn Sie "
                              "die Berichtvorlage schließen.")),
            10000);
    }
    dateiname.clear();
    LabelDateiname->clear();
    Panel5->show();
    hochformat();
    StaticText1->setText(QStringLiteral("1 "));
    setPageCountBox(1);
    SpeedButton1->setEnabled(true);
    SpeedButtonPdf->setEnabled(true);
    SpeedButton4->setEnabled(true);
    SpeedButton3->setEnabled(false);
}

void TDruckVorschau::hochformat()
{
    m_designer.clear();
    ListBox1->clear();
    LoeschenAction->setEnabled(false);
    showGroups(-1);
    Panel14->setText(QStringLiteral("pix"));
    HochDrucken.fill(Qt::white);
    m_hochVisible = true;
    m_querVisible = false;
    PaintBox1->setImage(&HochDrucken);
    Initialisieren(QStringLiteral("Hoch"), false);
}

void TDruckVorschau::querformat()
{
    m_designer.clear();
    ListBox1->clear();
    LoeschenAction->setEnabled(false);
    showGroups(-1);
    Panel14->setText(QStringLiteral("pix"));
    QuerDrucken.fill(Qt::white);
    m_querVisible = true;
    m_hochVisible = false;
    PaintBox1->setImage(&QuerDrucken);
    Initialisieren(QStringLiteral("Quer"), false);
}

void TDruckVorschau::designerSchliessen()
{
    // Without a report to go back to, the drawn layout stays on screen as a page to print.
    if (!m_reportBeforeDesigner) BerichtvorlageSpeichern();
    dateiname.clear();
    LabelDateiname->clear();
    Panel5->hide();
    Panel14->setText(QStringLiteral("cm"));
    m_hochVisible = m_querVisible = false;
    PaintBox1->setImage(nullptr);
    StatusBar1->clearMessage();
    if (m_reportBeforeDesigner) {
        m_store = *m_reportBeforeDesigner;
        m_reportBeforeDesigner.reset();
        dateiname = m_dateinameBeforeDesigner;
        LabelDateiname->setText(dateiname.isEmpty() ? QString() : QFileInfo(dateiname).fileName());
    }
    Initialisieren(m_store.ausrichtung, false);
    setPageCountBox(qMax(1, m_store.pageCount));
    ersteSeiteZeigen();
}

void TDruckVorschau::neuerText()
{
    const QImage* img = visibleImage();
    if (!img)
        return;
    GroupFont->show();
    GroupPos->show();
    SpeichernBtn->show();
    GroupColour->hide();
    const QString text = tr(QStringLiteral("Neues Textfeld"));
    tObjekte probe;
    probe.FontName = m_designer.normalFontName;
    probe.FontSize = m_designer.normalFontSize;
    const int tw = QFontMetrics(m_designer.FontSetzen(probe)).horizontalAdvance(text);
    const int x = img->width() / 2 - tw / 2;
    const int y = img->height() / 2;
    const int n = m_designer.NeuestextObjekt(x, y, m_designer.normalFontSize, 0, m_designer.normalFontName, text,
                                             Qt::black, true);
    refreshList();
    redraw();
    EingabefelderAktualisieren(n);
}

void TDruckVorschau::neueLinie()
{
    const QImage* img = visibleImage();
    if (!img)
        return;
    GroupPos->show();
    GroupColour->show();
    SpeichernBtn->show();
    GroupFont->hide();
    const int w = img->width(), h = img->height();
    const int n = m_designer.NeuesLinienObjekt(w / 2 - 100, h / 2, w / 2 + 100, h / 2, true);
    refreshList();
    redraw();
    EingabefelderAktualisieren(n);
}

void TDruckVorschau::neuesRechteck()
{
    const QImage* img = visibleImage();
    if (!img)
        return;
    GroupPos->show();
    GroupColour->show();
    SpeichernBtn->show();
    GroupFont->hide();
    setSwatch(RahmenSwatch, Qt::black);
    setSwatch(FuellSwatch, Qt::white);
    const int w = img->width(), h = img->height();
    // The new rectangle takes the colours its swatches show; it is drawn in the selection
    // colour only while it is selected.
    const int n = m_designer.NeuesRechteckObjekt(w / 2 - 100, h / 2 - 100, w / 2 + 100, h / 2 + 100, Qt::black,
                                                 Qt::white, true);
    refreshList();
    redraw();
    EingabefelderAktualisieren(n);
}

void TDruckVorschau::objektLoeschen()
{
    const int row = ListBox1->currentRow();
    if (row < 0 || row >= m_designer.Objekte.size())
        return;
    if (m_dialogs.MyMessageDlgYN(tr(QStringLiteral("Möchten Sie das Objekt wirklich löschen?"))) != Dialogs::mrYes)
        return;
    m_designer.removeObject(row);
    refreshList();
    showGroups(-1);
    redraw();
}

void TDruckVorschau::speichernButton()
{
    int applied = 0;
    for (tObjekte& o : m_designer.Objekte) {
        if (!o.Selektiert)
            continue;
        o.FontName = m_sampleName.left(100);
        o.FontSize = m_sampleSize;
        o.FontStyle = m_sampleStyle;
        o.FontColor = m_sampleColour;
        if (o.ObjektTyp == QLatin1String("T")) {
            o.Text = TextEdit->text().left(250);
            m_designer.measure(o);
        } else {
            int w = 0, h = 0;
            if (!fieldValue(Edit4, w) || !fieldValue(Edit3, h))
                break; // objects handled before keep their changes
            o.Breite = w;
            o.Hoehe = h;
        }
        ++applied;
    }
    redraw();
    // The page may look the same afterwards: say what was done.
    StatusBar1->showMessage(
        applied == 0 ? tr(QStringLiteral("Kein Objekt ausgewählt: nichts geändert"))
                     : tr(QStringLiteral("Änderungen übernommen. Ausgewählte Objekte: %1")).arg(applied),
        8000);
}

void TDruckVorschau::schriftart()
{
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
        setSample(f.family(), f.pointSize() > 0 ? f.pointSize() : m_sampleSize, ReportCodec::fontStyleOf(f),
                  m_sampleColour);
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
                if (!fieldValue(Edit4, w) || !fieldValue(Edit3, h))
                    break;
                o.Breite = w;
                o.Hoehe = h;
            }
        }
    }
    redraw();
}

void TDruckVorschau::schriftfarbe()
{
    // The platform's font dialog has no colour, so text colour has a button of its own.
    const QColor c = chooseColour(m_sampleColour);
    if (c.isValid()) {
        setSample(m_sampleName, m_sampleSize, m_sampleStyle, c);
        for (tObjekte& o : m_designer.Objekte)
            if (o.Selektiert && o.ObjektTyp == QLatin1String("T"))
                o.FontColor = c;
    }
    redraw();
}

QColor TDruckVorschau::chooseColour(const QColor& start)
{
    return colourDialog ? colourDialog(start) : QColorDialog::getColor(start, this);
}

void TDruckVorschau::chooseObjectColour(QLabel* swatch, QColor tObjekte::*member)
{
    const int n = m_designer.objektnummer;
    if (n < 0 || n >= m_designer.Objekte.size())
        return;
    const QColor c = chooseColour(swatch->property("colour").value<QColor>());
    if (c.isValid()) {
        setSwatch(swatch, c);
        m_designer.Objekte[n].*member = c;
    }
    redraw();
}

void TDruckVorschau::rahmenfarbe()
{
    chooseObjectColour(RahmenSwatch, &tObjekte::PenColor);
}

void TDruckVorschau::fuellfarbe()
{
    chooseObjectColour(FuellSwatch, &tObjekte::BrushColor);
}

void TDruckVorschau::BerichtvorlageSpeichern()
{
    if (!designerOffen())
        return;
    m_store.ausrichtung = m_querVisible ? QStringLiteral("Quer") : QStringLiteral("Hoch");
    m_designer.BerichtvorlageSpeichern(m_store);
}

// --- mouse on the page ------------------------------------------------------------------------

void TDruckVorschau::pageMouseDown(QPoint p)
{
    if (!designerOffen())
        return;
    PaintBox1->setFocus();
    m_anfang = m_temp = p;
    const int n = m_designer.ObjektGefunden(p.x(), p.y());
    if (n >= 0) {
        m_temp = QPoint(m_designer.Objekte.at(n).PosX, m_designer.Objekte.at(n).PosY);
        ListBox1->setCurrentRow(n);
    } else {
        ListBox1->setCurrentRow(-1);
    }
    showGroups(n);
    m_designer.MausDown(p.x(), p.y(), n);
    redraw();
    EingabefelderAktualisieren(n);
}

void TDruckVorschau::pageMouseMove(Qt::MouseButtons b, QPoint p)
{
    LinealZeichnen(p.x(), p.y());
    if (!designerOffen() || Zeichnenoch || b != Qt::LeftButton)
        return;
    Zeichnenoch = true;
    if (m_designer.objektnummer < 0) {
        selektieren = true;
        m_temp = p;
        PaintBox1->setBand(QRect(m_anfang, p));
    } else {
        PaintBox1->setCursor(Qt::SizeAllCursor);
        m_designer.dragTo(p.x(), p.y());
        PaintBox1->setOverlay([this](QPainter& painter) {
            for (const tObjekte& o : m_designer.Objekte)
                if (o.Selektiert)
                    m_designer.drawObject(painter, o, Designer::VerschobenesObjekt, Qt::white);
        });
        EingabefelderAktualisieren(m_designer.objektnummer);
    }
    Zeichnenoch = false;
}

void TDruckVorschau::pageMouseUp(QPoint)
{
    if (!designerOffen())
        return;
    if (selektieren) {
        const QList<int> chosen = m_designer.selectInBand(m_anfang, m_temp);
        for (int k = 0; k < chosen.size(); ++k) {
            const tObjekte& o = m_designer.Objekte.at(chosen.at(k));
            if (k == 0) {
                GroupPos->show();
                GroupFont->show();
                SpeichernBtn->show();
                showField(Edit1, o.PosX);
                showField(Edit2, o.PosY);
                Edit3->clear();
                Edit4->clear();
                setSample(o.FontName, o.FontSize, o.FontStyle, o.FontColor);
                continue;
            }
            if (Edit1->text() != QString::number(o.PosX))
                Edit1->clear();
            if (Edit2->text() != QString::number(o.PosY))
                Edit2->clear();
            if (o.FontName != m_sampleName || o.FontSize != m_sampleSize || o.FontStyle != m_sampleStyle ||
                o.FontColor != m_sampleColour) {
                setSample(m_designer.normalFontName, m_designer.normalFontSize, 0, Qt::black);
                FontSample->clear();
            }
        }
        PaintBox1->setBand(QRect());
    }
    PaintBox1->unsetCursor();
    PaintBox1->setOverlay({});
    redraw();
    selektieren = false;
}

bool TDruckVorschau::designerKey(QObject* o, QEvent* e)
{
    QLineEdit* edits[4] = {Edit1, Edit2, Edit3, Edit4};
    int which = -1;
    for (int i = 0; i < 4; ++i)
        if (o == edits[i])
            which = i;
    if (which < 0)
        return false;
    if (e->type() == QEvent::FocusOut) {
        applyField(which);
        return false;
    }
    if (e->type() != QEvent::KeyPress)
        return false;
    auto* k = static_cast<QKeyEvent*>(e);
    if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) {
        const bool back = k->modifiers() & Qt::ShiftModifier;
        edits[(which + (back ? 3 : 1)) % 4]->setFocus(back ? Qt::BacktabFocusReason : Qt::TabFocusReason);
        return true;
    }
    // Editing and moving within the field keep working; only characters are filtered.
    switch (k->key()) {
    case Qt::Key_Backspace:
    case Qt::Key_Delete:
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_Home:
    case Qt::Key_End:
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
        return false;
    default:
        break;
    }
    const QString t = k->text();
    if (t.size() == 1 && t.at(0).isDigit() && t.at(0).unicode() < 128) {
        // At most three characters typed, even where a longer value is shown.
        const QLineEdit* field = edits[which];
        return field->text().size() - field->selectedText().size() >= 3;
    }
    return true; // any other key is swallowed
}
