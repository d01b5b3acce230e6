/*
 * Builds and reads the drawing records of a page stream. The writers join a kind letter with
 * number(), coordinate() and string() fields, and parse walks the same layout with a Reader
 * cursor. Colour codes and font-style bits are translated here in both directions. Coordinates are
 * moved off the page separator so that the one-byte layout file variant can hold them.
 */
#include "core/report/reportcodec.h"

#include <cmath>

namespace ReportCodec {

namespace {

// Index + 1 is the code.
constexpr QRgb Table[16] = {
    qRgb(0, 0, 0),       qRgb(128, 128, 128), qRgb(0, 0, 255),   qRgb(255, 255, 0),
    qRgb(255, 0, 0),     qRgb(0, 128, 0),     qRgb(128, 0, 0),   qRgb(128, 128, 0),
    qRgb(0, 0, 128),     qRgb(128, 0, 128),   qRgb(0, 128, 128), qRgb(192, 192, 192),
    qRgb(0, 255, 0),     qRgb(255, 0, 255),   qRgb(0, 255, 255), qRgb(240, 240, 240),
};

// Reads records from a stream; every read reports whether the stream still held the field.
class Reader
{
public:
    // Holds a reference, so the stream must outlive the reader, as parse's parameter does.
    explicit Reader(const QString& s) : m_s(s) {}
    bool atEnd() const { return m_i >= m_s.size(); }
    QChar next() { return m_s.at(m_i++); }
    bool number(int& v)
    {
        if (m_i + 2 > m_s.size())
            return false;
        // The inverse of number(): characters 1 and 44 give 300.
        v = 256 * m_s.at(m_i).unicode() + m_s.at(m_i + 1).unicode();
        m_i += 2;
        return true;
    }
    // A string ends at character 0 or at the end of the stream.
    QString string()
    {
        // With no terminator, the rest of the stream is the string.
        const qsizetype end = m_s.indexOf(QChar(0), m_i);
        QString r;
        if (end < 0) {
            r = m_s.mid(m_i);
            m_i = m_s.size();
        } else {
            r = m_s.mid(m_i, end - m_i);
            m_i = end + 1;
        }
        return r;
    }

private:
    const QString& m_s;
    qsizetype m_i = 0;
};

} // namespace

QString number(int v)
{
    // Characters above 255 in the first place would not survive a layout file, so the value is
    // kept in range: anything outside 0..65535 cannot be represented anyway.
    const int c = qBound(0, v, 65535);
    QString r(2, Qt::Uninitialized);
    r[0] = QChar(char16_t(c / 256));
    r[1] = QChar(char16_t(c % 256));
    return r;
}

QString coordinate(int v)
{
    // Only the low byte is checked: 177 is stored as 178 and 433 as 434, one unit off.
    if ((v & 0xFF) == PageSeparator)
        ++v;
    return number(v);
}

QString string(const QString& s)
{
    return s + QChar(0);
}

int FarbenInt(const QColor& c)
{
    if (!c.isValid())
        return 1; // "no colour" prints as black
    // Alpha is masked off, so a half-transparent table colour still gets its code.
    const QRgb rgb = c.rgb() & 0xFFFFFF;
    for (int i = 0; i < 16; ++i)
        if ((Table[i] & 0xFFFFFF) == rgb)
            return i + 1;
    return 0;
}

QColor FarbenCol(int code)
{
    if (code < 1 || code > 16)
        return QColor(255, 255, 255);
    return QColor(Table[code - 1]);
}

int FontStyleToInt(int style)
{
    return style & 0xF;
}

int IntToFontStyle(int style)
{
    return style & 0xF;
}

int fontStyleOf(const QFont& f)
{
    return (f.bold() ? 1 : 0) | (f.italic() ? 2 : 0) | (f.underline() ? 4 : 0) | (f.strikeOut() ? 8 : 0);
}

void applyFontStyle(QFont& f, int style)
{
    f.setBold(style & 1);
    f.setItalic(style & 2);
    f.setUnderline(style & 4);
    f.setStrikeOut(style & 8);
}

// E.g. 108 ppi at 3 points is 4.5 pixels, which rounds to 4 and gives -4; at 1 point, 1.5 rounds
// to 2 and gives -2.
int fontHeight(double ppi, int size)
{
    // rint rounds halves to the even neighbour in the default rounding mode.
    return -int(std::rint(ppi / 72.0 * size));
}

QString textRecord(int x, int y, int groesse, int fontStyle, const QString& fontName, const QString& text,
                   const QString& richtung, const QColor& farbe)
{
    return QStringLiteral("T") + coordinate(x) + coordinate(y) + number(groesse) + number(FontStyleToInt(fontStyle)) +
           string(fontName) + string(text) + string(richtung) + number(FarbenInt(farbe));
}

QString lineRecord(int x1, int y1, int x2, int y2, int pen)
{
    return QStringLiteral("L") + coordinate(x1) + coordinate(y1) + coordinate(x2) + coordinate(y2) + number(pen);
}

QString rectangleRecord(int x1, int y1, int x2, int y2, const QColor& fill, const QColor& frame, int style)
{
    return QStringLiteral("R") + coordinate(x1) + coordinate(y1) + coordinate(x2) + coordinate(y2) +
           number(FarbenInt(fill)) + number(FarbenInt(frame)) + number(style);
}

QString pictureRecord(int bild, int x1, int y1, int x2, int y2)
{
    return QStringLiteral("B") + number(bild) + coordinate(x1) + coordinate(y1) + coordinate(x2) + coordinate(y2);
}

QList<Record> parse(const QString& stream, bool* truncated)
{
    QList<Record> out;
    Reader r(stream);
    bool cut = false;
    // Reads n numbers into v[0..n-1] and gives false at the first one the stream no longer holds.
    auto numbers = [&](Record& rec, int n) {
        for (int i = 0; i < n; ++i)
            if (!r.number(rec.v[i]))
                return false;
        return true;
    };
    while (!r.atEnd() && !cut) {
        Record rec;
        rec.kind = r.next();
        switch (rec.kind.unicode()) {
        case 'L':
        case 'B':
            cut = !numbers(rec, 5);
            break;
        case 'R':
            cut = !numbers(rec, 7);
            break;
        case 'T':
            // A text record needs one character after its four numbers; its strings may then run
            // to the end of the stream, but the colour number must follow them.
            if (!numbers(rec, 4) || r.atEnd()) {
                cut = true;
                break;
            }
            rec.fontName = r.string();
            rec.text = r.string();
            rec.align = r.string();
            cut = !r.number(rec.v[4]);
            break;
        default:
            // continue skips the append below and goes on with the next character, e.g. a stray 0.
            continue; // a stray character: skipped
        }
        if (!cut)
            out.append(rec);
    }
    if (truncated)
        *truncated = cut;
    return out;
}

QString substitutePlaceholders(const QString& text, const QString& anzahl, int max)
{
    QString t = text;
    // E.g. "Seite <anzahl> von <max>" with anzahl "3" becomes "Seite 3": the cut removes "<max>"
    // before it is searched for.
    qsizetype p = t.indexOf(QLatin1String("<anzahl>"));
    if (p >= 0)
        t = t.left(p) + anzahl;
    p = t.indexOf(QLatin1String("<max>"));
    if (p >= 0)
        t = t.left(p) + QString::number(max);
    return t;
}

} // namespace ReportCodec
