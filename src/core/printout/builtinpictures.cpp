/*
 * Draws the brand artwork at run time with QPainter onto white ARGB images, so no picture files
 * are needed for these slots. draw() maps a report picture number to one of the painter functions,
 * install() writes the results into ReportPictures slots, and windowLogo() reuses the same
 * painters for brand numbers 0..3. A shared hen drawing, placed by fractions of a box, appears in
 * several marks, and picture 11 reads its contact lines from the Branding table, so that picture
 * follows the table's data.
 */
#include "core/printout/builtinpictures.h"

#include "core/printout/branding.h"
#include "core/report/reportpictures.h"

#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>
#include <cmath>

namespace BuiltinPictures {

namespace {

// Brand colours shared by the marks, their names and the window logos, so each brand's pictures
// use one matching colour.
const QColor MakerBlue(0, 70, 150);
const QColor KelvardGreen(20, 120, 60);
const QColor DorvanOrange(235, 120, 20);
const QColor QuenloRed(190, 30, 40);

// A new QImage holds uninitialised pixels; filling with white makes every picture's background
// opaque white rather than undefined.
QImage canvas(int w, int h)
{
    QImage img(w, h, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::white);
    return img;
}

// Sizes are in pixels, so text keeps the same size relative to the fixed image dimensions; Qt
// substitutes another family when this one is not installed.
QFont font(int pixelSize, bool bold = true)
{
    QFont f(QStringLiteral("DejaVu Sans"));
    f.setPixelSize(pixelSize);
    f.setBold(bold);
    return f;
}

// A hen seen from the side, filling the box: body, tail, head, comb, beak, eye and legs.
void hen(QPainter& p, const QRectF& box, const QColor& colour)
{
    const double w = box.width(), h = box.height();
    // Maps fractions of the box to points: for the box (95, 70, 210, 210), at(0.5, 0.5) gives
    // (200, 175).
    auto at = [&](double fx, double fy) { return QPointF(box.left() + fx * w, box.top() + fy * h); };
    // Shapes are filled only; the pen is set again just for the legs at the end.
    p.setPen(Qt::NoPen);
    p.setBrush(colour);
    // tail
    QPainterPath tail;
    tail.moveTo(at(0.30, 0.50));
    tail.cubicTo(at(0.05, 0.40), at(0.05, 0.15), at(0.18, 0.10));
    tail.cubicTo(at(0.22, 0.30), at(0.30, 0.35), at(0.40, 0.40));
    tail.closeSubpath();
    p.drawPath(tail);
    // body and head
    p.drawEllipse(QRectF(at(0.18, 0.35), at(0.78, 0.80)));
    p.drawEllipse(QRectF(at(0.58, 0.18), at(0.82, 0.44)));
    // A rectangle between the head and body ellipses forms the neck, so the two ellipses read as
    // one bird.
    p.drawRect(QRectF(at(0.62, 0.32), at(0.76, 0.52)));
    // comb
    p.setBrush(QColor(210, 30, 30));
    for (int i = 0; i < 3; ++i)
        p.drawEllipse(QRectF(at(0.61 + i * 0.055, 0.11), QSizeF(0.07 * w, 0.10 * h)));
    // beak
    p.setBrush(QColor(240, 170, 20));
    p.drawPolygon(QPolygonF{at(0.81, 0.27), at(0.93, 0.31), at(0.81, 0.35)});
    // eye
    p.setBrush(Qt::white);
    p.drawEllipse(at(0.73, 0.27), 0.025 * w, 0.025 * h);
    // legs
    p.setPen(QPen(QColor(240, 170, 20), qMax(1.0, 0.03 * w), Qt::SolidLine, Qt::RoundCap));
    p.drawLine(at(0.42, 0.78), at(0.40, 0.95));
    p.drawLine(at(0.54, 0.78), at(0.56, 0.95));
    // Two short horizontal strokes at the legs' lower end form the feet.
    p.drawLine(at(0.34, 0.95), at(0.46, 0.95));
    p.drawLine(at(0.50, 0.95), at(0.62, 0.95));
}

void centredText(QPainter& p, const QRectF& r, const QString& text, const QFont& f, const QColor& c)
{
    // Font and pen are set on each call because callers leave the painter with whatever state
    // their last shape used.
    p.setFont(f);
    p.setPen(c);
    p.drawText(r, Qt::AlignCenter, text);
}

// 1: a small company logo, 164 x 48.
QImage smallLogo()
{
    QImage img = canvas(164, 48);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(MakerBlue, 2));
    p.setBrush(Qt::NoBrush);
    // Inset by one pixel so the 2-pixel frame pen stays wholly inside the 164 x 48 image.
    p.drawRoundedRect(QRectF(1, 1, 162, 46), 8, 8);
    hen(p, QRectF(6, 4, 40, 40), MakerBlue);
    centredText(p, QRectF(48, 0, 114, 48), QStringLiteral("TAMSEL"), font(22), MakerBlue);
    return img;
}

// 2: the maker's brand mark: a ring with a hen standing on a platform.
QImage makerMark()
{
    const int s = 400;
    QImage img = canvas(s, s);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(MakerBlue, 22));
    p.setBrush(Qt::NoBrush);
    // Inset by 14 so half of the 22-pixel pen (11) leaves a 3-pixel margin inside the 400-pixel
    // canvas.
    p.drawEllipse(QRectF(14, 14, s - 28, s - 28));
    hen(p, QRectF(95, 70, 210, 210), MakerBlue);
    p.setPen(Qt::NoPen);
    p.setBrush(MakerBlue);
    // The platform lies just under the hen's feet: the feet end at 70 + 0.95 x 210 = 269.5, the
    // bar starts at 285.
    p.drawRoundedRect(QRectF(85, 285, 230, 22), 6, 6);
    centredText(p, QRectF(0, 305, s, 50), QStringLiteral("TAMSEL"), font(40), MakerBlue);
    return img;
}

// 4: the scale: a round platform on a short column with a display box, 150 x 150.
QImage scale()
{
    QImage img = canvas(150, 150);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    // suspension
    p.setPen(QPen(QColor(90, 90, 90), 3));
    p.drawLine(75, 4, 75, 30);
    // Arc angles are in sixteenths of a degree, so 180 * 16 draws the upper half circle of the
    // hook.
    p.drawArc(QRectF(67, 0, 16, 12), 0, 180 * 16);
    // display box
    p.setPen(QPen(QColor(60, 60, 60), 2));
    p.setBrush(QColor(220, 225, 230));
    p.drawRoundedRect(QRectF(40, 30, 70, 44), 6, 6);
    p.setBrush(QColor(40, 60, 50));
    p.drawRect(QRectF(48, 38, 54, 20));
    p.setFont(font(13));
    p.setPen(QColor(120, 255, 140));
    p.drawText(QRectF(48, 38, 54, 20), Qt::AlignCenter, QStringLiteral("1.85"));
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(200, 40, 40));
    p.drawEllipse(QPointF(56, 66), 3, 3);
    p.setBrush(QColor(40, 160, 60));
    p.drawEllipse(QPointF(68, 66), 3, 3);
    // column and platform
    p.setPen(QPen(QColor(90, 90, 90), 4));
    p.drawLine(75, 74, 75, 112);
    p.setPen(QPen(QColor(60, 60, 60), 2));
    p.setBrush(QColor(170, 175, 180));
    // The platform is two ellipses: a darker rim, then a narrower, flatter lighter top sharing its
    // upper edge.
    p.drawEllipse(QRectF(12, 104, 126, 30));
    p.setBrush(QColor(200, 205, 210));
    p.drawEllipse(QRectF(16, 104, 118, 22));
    return img;
}

// Dorvan's circular emblem.
void dorvanEmblem(QPainter& p, const QRectF& r)
{
    p.setPen(Qt::NoPen);
    p.setBrush(DorvanOrange);
    p.drawEllipse(r);
    // The white inner ring sits 8% of the width inside the edge: 15.36 pixels for the 192-pixel
    // emblem.
    const double m = r.width() * 0.08;
    p.setPen(QPen(Qt::white, r.width() * 0.03));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(r.adjusted(m, m, -m, -m));
    // The hen's box leaves 20% at each side and 24% below, keeping the lower band free for the
    // name written at 72%..88% of the height.
    hen(p, r.adjusted(r.width() * 0.2, r.height() * 0.16, -r.width() * 0.2, -r.height() * 0.24), Qt::white);
    // The name's pixel size is 11% of the emblem height: a 192-pixel emblem gives int(21.12) = 21.
    QFont f = font(int(r.height() * 0.11));
    centredText(p, QRectF(r.left(), r.top() + r.height() * 0.72, r.width(), r.height() * 0.16),
                QStringLiteral("DORVAN"), f, Qt::white);
}

// 7 (default): the emblem alone, 196 x 196.
QImage emblem()
{
    QImage img = canvas(196, 196);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    dorvanEmblem(p, QRectF(2, 2, 192, 192));
    return img;
}

// 11: Kelvard's logo with its contact lines, 278 x 268.
QImage kelvard()
{
    QImage img = canvas(278, 268);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    // A stylised K of two bars and a chevron.
    p.setPen(Qt::NoPen);
    p.setBrush(KelvardGreen);
    p.drawRect(QRectF(92, 6, 22, 98));
    // The chevron's six points form the K's two diagonal arms meeting at x 119..144, beside the
    // vertical bar.
    p.drawPolygon(QPolygonF{{119, 55}, {163, 6}, {189, 6}, {144, 55}, {189, 104}, {163, 104}});
    centredText(p, QRectF(0, 106, 278, 36), QStringLiteral("KELVARD"), font(30), KelvardGreen);
    const BrandInfo& b = Branding::brand(Branding::Kelvard);
    const QStringList lines{b.company, b.street + QStringLiteral(", ") + b.town,
                            QStringLiteral("Tel. ") + b.telephone};
    for (int i = 0; i < lines.size(); ++i)
        centredText(p, QRectF(0, 144 + i * 23, 278, 22), lines.at(i), font(15, false), Qt::black);
    // Rows from 212 down stay empty: the report header writes the web address across them.
    return img;
}

// 12: Dorvan's full logo, 320 x 320.
QImage dorvan()
{
    QImage img = canvas(320, 320);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    dorvanEmblem(p, QRectF(50, 6, 220, 220));
    centredText(p, QRectF(0, 230, 320, 50), QStringLiteral("Dorvan AG"), font(38), DorvanOrange);
    centredText(p, QRectF(0, 280, 320, 30), QStringLiteral("Pivoscale 2"), font(20, false),
                QColor(90, 90, 90));
    return img;
}

// 13: Quenlo's logo, 160 x 145: a hexagon with a Q.
QImage quenlo()
{
    QImage img = canvas(160, 145);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    QPolygonF hex;
    for (int i = 0; i < 6; ++i) {
        // Starting at -90 degrees puts the first corner straight up: i = 0 gives (80, 4), and the
        // radius 52 spans y 4..108.
        const double a = (60.0 * i - 90.0) * M_PI / 180.0;
        hex << QPointF(80 + 52 * std::cos(a), 56 + 52 * std::sin(a));
    }
    p.setPen(Qt::NoPen);
    p.setBrush(QuenloRed);
    p.drawPolygon(hex);
    // The Q's box (28..132 across, 4..108 down) is the hexagon's bounding square, so the letter
    // sits at its centre.
    centredText(p, QRectF(28, 4, 104, 104), QStringLiteral("Q"), font(64), Qt::white);
    centredText(p, QRectF(0, 112, 160, 30), QStringLiteral("QUENLO"), font(22), QuenloRed);
    return img;
}

// The maker's window logo: the mark and the company name side by side, 261 x 70.
QImage makerWindowLogo()
{
    QImage img = canvas(522, 140);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    // The 400-pixel mark is scaled down into a 128-pixel square at the left.
    p.drawImage(QRectF(6, 6, 128, 128), makerMark());
    centredText(p, QRectF(140, 20, 376, 60), QStringLiteral("TAMSEL"), font(54), MakerBlue);
    centredText(p, QRectF(140, 82, 376, 40), QStringLiteral("Technology"), font(30, false), MakerBlue);
    return img;
}

} // namespace

QImage draw(int number)
{
    // Numbers with no built-in artwork here, such as 3 or 5, give a null image, which callers can
    // test with isNull().
    switch (number) {
    case 1:
        return smallLogo();
    case 2:
        return makerMark();
    case 4:
        return scale();
    case 7:
        return emblem();
    case 11:
        return kelvard();
    case 12:
        return dorvan();
    case 13:
        return quenlo();
    default:
        return QImage();
    }
}

void install()
{
    // Picture 2 stands for the whole set: empty means nobody installed them since the last
    // clearing of the slots.
    if (ReportPictures::get(2).isNull())
        for (int n : {1, 2, 4, 11, 12, 13})
            ReportPictures::set(n, draw(n));
    if (ReportPictures::get(7).isNull()) ReportPictures::set(7, draw(7));
}

QImage windowLogo(int number)
{
    // Takes brand numbers, not picture numbers; brand 4 and any other value give a null image.
    switch (number) {
    case Branding::Maker:
        return makerWindowLogo();
    case Branding::Kelvard:
        // Without the blank rows the report header keeps free for the web address.
        return kelvard().copy(0, 0, 278, 212);
    case Branding::Dorvan:
        return dorvan();
    case Branding::Quenlo:
        return quenlo();
    default:
        return QImage();
    }
}

} // namespace BuiltinPictures
