/*
 * Keeps the layout designer's objects in one list and applies the rules that act on them. Text,
 * line and rectangle objects are created, each numbered per kind. Objects are selected by click or
 * by band, and dragged using grab offsets that `MausDown` records. The objects can be drawn with
 * ReportRenderer, written to page 1 of a PageStore, and rebuilt from codec records. The shared
 * state is the object list, the current index `objektnummer`, and each object's `Selektiert` and
 * `zcolor`. `dragTo` relies on `MausDown` having run first to set the offsets.
 */
#include "core/report/designer.h"

#include "core/report/pagestore.h"
#include "core/report/reportrenderer.h"

#include <QFontMetrics>
#include <QPainter>

const QColor Designer::SelektiertesObjekt(0, 125, 251);
const QColor Designer::VerschobenesObjekt(113, 184, 255);

QString Designer::kindWord(const QString& typ)
{
    if (typ == QLatin1String("T"))
        return QStringLiteral("Textobjekt");
    if (typ == QLatin1String("L"))
        return QStringLiteral("Linienobjekt");
    return QStringLiteral("Rechteckobjekt");
}

QString Designer::listEntry(int i) const
{
    if (i < 0 || i >= Objekte.size())
        return QString();
    return kindWord(Objekte.at(i).ObjektTyp) + QLatin1Char(' ') + QString::number(Objekte.at(i).listNumber);
}

// Numbers follow the highest number among objects of the same kind. With text objects 1 and 3, the
// next one is 4. If 3 is removed, the next one is 2, so removing the highest object frees its
// number again.
int Designer::nextNumber(const QString& typ) const
{
    int highest = 0;
    for (const tObjekte& o : Objekte)
        if (o.ObjektTyp == typ)
            highest = qMax(highest, o.listNumber);
    return highest + 1;
}

// Every existing object is deselected and gets its own colour back. The new object keeps the
// `Selektiert` it was given and becomes the current object.
int Designer::add(tObjekte o)
{
    o.listNumber = nextNumber(o.ObjektTyp);
    for (tObjekte& e : Objekte) {
        e.Selektiert = false;
        e.zcolor = e.FontColor;
    }
    Objekte.append(o);
    objektnummer = int(Objekte.size()) - 1;
    return objektnummer;
}

QFont Designer::FontSetzen(const tObjekte& o) const
{
    return ReportRenderer::recordFont(o.FontName, o.FontSize, o.FontStyle, PixelsPerInch);
}

void Designer::measure(tObjekte& o) const
{
    // Text objects need a real width and height, because hit testing and band selection use them.
    const QFontMetrics fm(FontSetzen(o));
    o.Breite = fm.horizontalAdvance(o.Text);
    o.Hoehe = fm.height();
}

int Designer::NeuestextObjekt(int x, int y, int groesse, int FontStyle, const QString& FontName, const QString& Text,
                               const QColor& Farbe, bool Selektiert)
{
    tObjekte o;
    o.ObjektTyp = QStringLiteral("T");
    o.PosX = x;
    o.PosY = y;
    // Font names are cut to 100 characters and texts to 250.
    o.FontName = FontName.left(100);
    o.FontSize = groesse;
    o.FontStyle = ReportCodec::IntToFontStyle(FontStyle);
    o.FontColor = o.zcolor = Farbe;
    o.Text = Text.left(250);
    o.Selektiert = Selektiert;
    measure(o);
    return add(o);
}

int Designer::NeuesLinienObjekt(int x1, int y1, int x2, int y2, bool Selektiert)
{
    tObjekte o;
    o.ObjektTyp = QStringLiteral("L");
    o.PosX = x1;
    o.PosY = y1;
    // The extents are stored signed, so a line drawn right to left keeps its direction.
    o.Breite = x2 - x1;
    o.Hoehe = y2 - y1;
    o.FontName = normalFontName;
    o.FontSize = normalFontSize;
    o.FontColor = o.zcolor = o.PenColor = Qt::black;
    o.Selektiert = Selektiert;
    return add(o);
}

int Designer::NeuesRechteckObjekt(int x1, int y1, int x2, int y2, const QColor& rahmen, const QColor& fuellung,
                                   bool Selektiert)
{
    tObjekte o;
    o.ObjektTyp = QStringLiteral("R");
    o.PosX = x1;
    o.PosY = y1;
    o.Breite = x2 - x1;
    o.Hoehe = y2 - y1;
    o.FontName = normalFontName;
    o.FontSize = normalFontSize;
    o.FontColor = o.zcolor = Qt::black;
    o.PenColor = rahmen;
    o.BrushColor = fuellung;
    o.Selektiert = Selektiert;
    return add(o);
}

int Designer::ObjektGefunden(int x, int y) const
{
    int found = -1;
    // Every object is tested and the last hit wins. This is the object drawn last, so it lies on
    // top.
    for (int i = 0; i < Objekte.size(); ++i) {
        const tObjekte& o = Objekte.at(i);
        // Taken as written: a negative extent (a line drawn right to left or upwards) holds no
        // point, such objects are chosen through the list.
        if (o.PosX <= x && x <= o.PosX + o.Breite && o.PosY <= y && y <= o.PosY + o.Hoehe)
            found = i;
    }
    return found;
}

bool Designer::MausDown(int x, int y, int n)
{
    const bool valid = n >= 0 && n < Objekte.size();
    // Pressing an object that is already selected keeps the whole selection, so a group can be
    // dragged together. Any other press clears the selection first.
    const bool full = !valid || !Objekte.at(n).Selektiert;
    if (full)
        for (tObjekte& o : Objekte) {
            o.Selektiert = false;
            o.zcolor = o.FontColor;
        }
    objektnummer = valid ? n : -1;
    if (!valid)
        return true;
    Objekte[n].zcolor = SelektiertesObjekt;
    Objekte[n].Selektiert = true;
    // Offsets are recorded for all selected objects. For example, an object at (100, 50) pressed
    // at (110, 60) gets offsets (10, 10), and `dragTo(200, 100)` then places it at (190, 90).
    for (tObjekte& o : Objekte)
        if (o.Selektiert) {
            o.DiffMoveX = x - o.PosX;
            o.DiffMoveY = y - o.PosY;
        }
    return full;
}

QRect Designer::box(const tObjekte& o)
{
    // Normalises the signed extents. A line starting at (100, 50) with Breite −30 covers x from 70
    // to 100.
    return QRect(QPoint(qMin(o.PosX, o.PosX + o.Breite), qMin(o.PosY, o.PosY + o.Hoehe)),
                 QPoint(qMax(o.PosX, o.PosX + o.Breite), qMax(o.PosY, o.PosY + o.Hoehe)));
}

QList<int> Designer::selectInBand(QPoint a, QPoint b)
{
    const int left = qMin(a.x(), b.x()), right = qMax(a.x(), b.x());
    const int top = qMin(a.y(), b.y()), bottom = qMax(a.y(), b.y());
    QList<int> chosen;
    for (int i = 0; i < Objekte.size(); ++i) {
        tObjekte& o = Objekte[i];
        // The whole object, whichever way a line runs.
        const QRect r = box(o);
        // An object counts only when it lies fully inside the band. Objects outside it are
        // deselected, so each band replaces the previous selection.
        o.Selektiert = r.left() >= left && r.right() <= right && r.top() >= top && r.bottom() <= bottom;
        o.zcolor = o.Selektiert ? SelektiertesObjekt : o.FontColor;
        if (o.Selektiert)
            chosen.append(i);
    }
    return chosen;
}

void Designer::dragTo(int x, int y)
{
    for (tObjekte& o : Objekte)
        if (o.Selektiert) {
            o.PosX = x - o.DiffMoveX;
            o.PosY = y - o.DiffMoveY;
        }
}

bool Designer::removeObject(int n)
{
    if (n < 0 || n >= Objekte.size())
        return false;
    Objekte.removeAt(n);
    // The current index is dropped, because every later object has moved down one place.
    objektnummer = -1;
    return true;
}

void Designer::clear()
{
    Objekte.clear();
    objektnummer = -1;
}

void Designer::drawObjectAt(QPainter& p, const tObjekte& o, QPoint at, const QColor& colour,
                             const QColor& fill) const
{
    if (o.ObjektTyp == QLatin1String("T"))
        ReportRenderer::drawText(p, at.x(), at.y(), FontSetzen(o), o.Text, QStringLiteral("L"), colour);
    else if (o.ObjektTyp == QLatin1String("L"))
        ReportRenderer::drawLine(p, at.x(), at.y(), at.x() + o.Breite, at.y() + o.Hoehe, 1, colour);
    else
        ReportRenderer::drawRectangle(p, at.x(), at.y(), at.x() + o.Breite, at.y() + o.Hoehe, fill, colour, 1);
}

void Designer::drawObject(QPainter& p, const tObjekte& o, const QColor& colour, const QColor& fill) const
{
    drawObjectAt(p, o, QPoint(o.PosX, o.PosY), colour, fill);
}

void Designer::AllesNeuZeichnen(QPainter& p, QSize page, bool bandRunning)
{
    p.fillRect(QRect(QPoint(0, 0), page), Qt::white);
    // With nothing current and no band running, the stored drawing colours fall back to each
    // object's font colour.
    if (objektnummer < 0 && !bandRunning)
        for (tObjekte& o : Objekte)
            o.zcolor = o.FontColor;
    for (const tObjekte& o : Objekte) {
        // Selected rectangles are drawn with a white fill, whatever their own fill colour is.
        if (o.Selektiert)
            drawObject(p, o, SelektiertesObjekt, Qt::white);
        else if (o.ObjektTyp == QLatin1String("T"))
            drawObject(p, o, o.FontColor, Qt::white);
        else
            drawObject(p, o, o.PenColor, o.BrushColor);
    }
}

void Designer::BerichtvorlageSpeichern(PageStore& store) const
{
    // Objects are written in list order, so later objects overlay earlier ones when the page is
    // rendered.
    store.clearPage(1);
    for (const tObjekte& o : Objekte) {
        if (o.ObjektTyp == QLatin1String("T"))
            store.Printtext(1, o.PosX, o.PosY, o.FontSize, o.FontStyle, o.FontName, o.Text, QStringLiteral("L"),
                            o.FontColor);
        else if (o.ObjektTyp == QLatin1String("L"))
            store.PrintLine(1, o.PosX, o.PosY, o.PosX + o.Breite, o.PosY + o.Hoehe, 1);
        else
            store.PrintRectangle(1, o.PosX, o.PosY, o.PosX + o.Breite, o.PosY + o.Hoehe, o.BrushColor, o.PenColor, 1);
    }
}

// The old objects are cleared first. The records then go through the normal creation methods, so
// texts are re-measured, list numbers start again per kind and nothing is left selected. Text
// records take their colour from v[4]. Rectangle records take their fill from v[4] and their
// border from v[5].
void Designer::loadRecords(const QList<ReportCodec::Record>& records, const QString& anzahl, int max)
{
    clear();
    for (const ReportCodec::Record& r : records) {
        switch (r.kind.unicode()) {
        case 'T':
            NeuestextObjekt(r.v[0], r.v[1], r.v[2], r.v[3], r.fontName,
                            ReportCodec::substitutePlaceholders(r.text, anzahl, max), ReportCodec::FarbenCol(r.v[4]),
                            false);
            break;
        case 'L':
            NeuesLinienObjekt(r.v[0], r.v[1], r.v[2], r.v[3], false);
            break;
        case 'R':
            NeuesRechteckObjekt(r.v[0], r.v[1], r.v[2], r.v[3], ReportCodec::FarbenCol(r.v[5]),
                                ReportCodec::FarbenCol(r.v[4]), false);
            break;
        // Records of any other kind are skipped.
        default:
            break;
        }
    }
}
