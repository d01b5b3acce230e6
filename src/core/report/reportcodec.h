#pragma once

#include <QColor>
#include <QFont>
#include <QList>
#include <QString>

// A report page is kept as one compact text, the page stream: drawing records one after the
// other, each a kind letter followed by its fields. Numbers take two characters (high byte,
// low byte), strings end with character 0.
namespace ReportCodec {

// The byte that ends a page in a layout file. Coordinates are kept clear of it.
inline constexpr int PageSeparator = 177;

// Two characters for v: v div 256, then v mod 256. Only 0..65535 survive a round trip.
QString number(int v);
// A coordinate: one larger when its low 8 bits equal the page separator.
QString coordinate(int v);
// The string followed by character 0.
QString string(const QString& s);

// Colour codes 1..16 of the fixed table; everything else (white included) is 0.
int FarbenInt(const QColor& c);
// Code 0 and every code outside 1..16 read back as white.
QColor FarbenCol(int code);

// Bit 0 bold, bit 1 italic, bit 2 underline, bit 3 strike-out; both keep the low four bits.
int FontStyleToInt(int style);
int IntToFontStyle(int style);
int fontStyleOf(const QFont& f);
void applyFontStyle(QFont& f, int style);

// Font height of a text of `size` points on a device of `ppi` dots per inch: minus the rounded
// pixel count, halves going to the even neighbour. Negative means height without leading.
int fontHeight(double ppi, int size);

// The complete records as their writers append them.
QString textRecord(int x, int y, int groesse, int fontStyle, const QString& fontName, const QString& text,
                   const QString& richtung, const QColor& farbe);
QString lineRecord(int x1, int y1, int x2, int y2, int pen);
QString rectangleRecord(int x1, int y1, int x2, int y2, const QColor& fill, const QColor& frame, int style);
QString pictureRecord(int bild, int x1, int y1, int x2, int y2);

// One record as read back from a page stream.
struct Record
{
    QChar kind;       // 'T', 'L', 'R' or 'B'
    int v[7] = {};    // L: x1 y1 x2 y2 pen; R: x1 y1 x2 y2 fill frame style; B: bild x1 y1 x2 y2;
                      // T: x y size style, then v[4] = colour code
    QString fontName; // T only
    QString text;     // T only, as stored (placeholders not yet replaced)
    QString align;    // T only
};

// Reads a page stream. Characters that start no known record are skipped. A record that runs
// past the end of the stream is incomplete: it is dropped and reading stops there.
QList<Record> parse(const QString& stream, bool* truncated = nullptr);

// "<anzahl>" first, then "<max>": each cuts the text at its first occurrence and appends the
// page count or the maximum; whatever followed the placeholder is dropped.
QString substitutePlaceholders(const QString& text, const QString& anzahl, int max);

} // namespace ReportCodec
