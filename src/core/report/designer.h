#pragma once

#include "core/report/reportcodec.h"

#include <QColor>
#include <QList>
#include <QRect>
#include <QString>

class QPainter;
class PageStore;

// One object of the layout designer, in page units.
struct tObjekte
{
    QString ObjektTyp; // "T" text, "L" line, "R" rectangle
    int PosX = 0;      // top-left (text, rectangle) or start point (line)
    int PosY = 0;
    int DiffMoveX = 0; // grab offset while dragging
    int DiffMoveY = 0;
    int Hoehe = 0;  // for a line: end y - start y, may be negative
    int Breite = 0; // for a line: end x - start x, may be negative
    QString FontName;
    int FontSize = 8;
    int FontStyle = 0;
    QString Text;
    QColor FontColor = Qt::black;
    QColor PenColor = Qt::black;
    QColor BrushColor = Qt::white;
    QColor zcolor = Qt::black; // the colour it is drawn in now
    bool Selektiert = false;
    int listNumber = 0; // the number its list entry carries
};

// The designer's objects and the rules that act on them; the preview window binds them to
// mouse, list box and edit fields.
class Designer
{
public:
    static const QColor SelektiertesObjekt;  // selection colour
    static const QColor VerschobenesObjekt;  // dragging colour

    QList<tObjekte> Objekte; // creation order; list entry i belongs to object i
    int objektnummer = -1;   // current object or -1
    double PixelsPerInch = 96.0;
    QString normalFontName = QStringLiteral("MS Sans Serif"); // the default font of new objects
    int normalFontSize = 8;

    // The objects plus the one free slot the list always keeps.
    int AnzahlObjekte() const { return int(Objekte.size()) + 1; }

    // The list entry of object i: its kind word ("Textobjekt", "Linienobjekt",
    // "Rechteckobjekt") and its number.
    static QString kindWord(const QString& typ);
    QString listEntry(int i) const;

    int NeuestextObjekt(int x, int y, int groesse, int FontStyle, const QString& FontName, const QString& Text,
                        const QColor& Farbe, bool Selektiert);
    int NeuesLinienObjekt(int x1, int y1, int x2, int y2, bool Selektiert);
    int NeuesRechteckObjekt(int x1, int y1, int x2, int y2, const QColor& rahmen, const QColor& fuellung,
                            bool Selektiert);

    // The last object whose box holds the point, or -1. Boxes with negative extents hold nothing.
    int ObjektGefunden(int x, int y) const;

    // Mouse down on object n (or -1) at (x, y). Returns true when the whole page must be
    // redrawn in the objects' own colours (n = -1 or n not yet selected).
    bool MausDown(int x, int y, int n);

    // Selects exactly the objects lying completely inside the band (corners in any order).
    // Returns their indices.
    QList<int> selectInBand(QPoint a, QPoint b);

    // Moves every selected object so that its grab point follows (x, y).
    void dragTo(int x, int y);

    // Removes object n; the other objects keep their list numbers. False for a bad index.
    bool removeObject(int n);
    void clear();

    // The font of an object at the designer's resolution.
    QFont FontSetzen(const tObjekte& o) const;
    // Width and height of a text object, measured with its font.
    void measure(tObjekte& o) const;

    // The box an object covers (lines: from start point over the extents, may be negative).
    static QRect box(const tObjekte& o);

    // Draws one object at its position (or `at`) in `colour`; rectangles get `fill`.
    void drawObject(QPainter& p, const tObjekte& o, const QColor& colour, const QColor& fill) const;
    void drawObjectAt(QPainter& p, const tObjekte& o, QPoint at, const QColor& colour, const QColor& fill) const;

    // Clears the page to white and draws every object: selected ones in the selection colour
    // (rectangles with white fill), the others in their own colours. With no current object
    // and no band running, the colours in use are first reset.
    void AllesNeuZeichnen(QPainter& p, QSize page, bool bandRunning);

    // Page 1 := the objects, in list order.
    void BerichtvorlageSpeichern(PageStore& store) const;

    // Replaces the objects with those of a page's records (pictures are not taken over).
    void loadRecords(const QList<ReportCodec::Record>& records, const QString& anzahl, int max);

private:
    int add(tObjekte o);
    int nextNumber(const QString& typ) const;
};
