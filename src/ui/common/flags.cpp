/*
 * Draws the flag icons for the five interface languages with QPainter. Each flag is drawn either
 * as weighted horizontal stripes or from rectangles, lines and five-pointed stars, and then gets a
 * faint border. flagIcon renders every flag at three pixmap sizes. A language with no drawing
 * gives a null pixmap, and the icon comes back empty.
 */
#include "ui/common/flags.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <cmath>

namespace {

void star(QPainter& p, QPointF c, double r, double rot = 0)
{
    QPainterPath path;
    // Ten vertices alternate between radius r and 0.4·r, 36° apart, starting straight up (−π/2)
    // and then turned by rot.
    for (int i = 0; i < 10; ++i) {
        const double a = rot - M_PI / 2 + i * M_PI / 5;
        const double rr = (i % 2) ? r * 0.4 : r;
        const QPointF pt(c.x() + rr * std::cos(a), c.y() + rr * std::sin(a));
        i ? path.lineTo(pt) : path.moveTo(pt);
    }
    path.closeSubpath();
    p.fillPath(path, QColor(0xff, 0xde, 0x00));
}

void stripes(QPainter& p, const QSize& s, const QList<QColor>& colors, const QList<int>& weights)
{
    int total = 0;
    for (int w : weights)
        total += w;
    double y = 0;
    for (int i = 0; i < colors.size(); ++i) {
        // Example: weights {1, 2, 1} on a height of 14 give total 4 and bands of 3.5, 7 and 3.5
        // pixels.
        const double h = s.height() * double(weights.at(i)) / total;
        // Each band is drawn half a pixel taller, so neighbouring bands overlap and no gap shows
        // between them under antialiasing.
        p.fillRect(QRectF(0, y, s.width(), h + 0.5), colors.at(i));
        y += h;
    }
}

QPixmap draw(UiLanguage::Position language, const QSize& s)
{
    QPixmap pm(s);
    // The pixmap starts transparent, so any area the drawing leaves open shows through.
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    const double w = s.width(), h = s.height();
    switch (language) {
    case UiLanguage::Chinese:
        p.fillRect(pm.rect(), QColor(0xde, 0x29, 0x10));
        star(p, {w * 0.17, h * 0.27}, h * 0.17);
        for (int i = 0; i < 4; ++i) {
            const double a = -0.9 + i * 0.6;
            // The four small stars lie on an arc to the right of the large star. Each one is
            // turned by the same angle a that places it.
            star(p, {w * 0.17 + h * 0.42 * std::cos(a) + w * 0.08, h * 0.27 + h * 0.3 * std::sin(a)}, h * 0.06, a);
        }
        break;
    case UiLanguage::German:
        stripes(p, s, {Qt::black, QColor(0xdd, 0x00, 0x00), QColor(0xff, 0xce, 0x00)}, {1, 1, 1});
        break;
    case UiLanguage::English: {
        p.fillRect(pm.rect(), QColor(0x01, 0x21, 0x69));
        QPen white(Qt::white, h * 0.2);
        p.setPen(white);
        p.drawLine(QPointF(0, 0), QPointF(w, h));
        p.drawLine(QPointF(w, 0), QPointF(0, h));
        p.setPen(QPen(QColor(0xc8, 0x10, 0x2e), h * 0.08));
        p.drawLine(QPointF(0, 0), QPointF(w, h));
        p.drawLine(QPointF(w, 0), QPointF(0, h));
        p.fillRect(QRectF(0, h * 0.36, w, h * 0.28), Qt::white);
        p.fillRect(QRectF(w * 0.42, 0, w * 0.16, h), Qt::white);
        p.fillRect(QRectF(0, h * 0.41, w, h * 0.18), QColor(0xc8, 0x10, 0x2e));
        p.fillRect(QRectF(w * 0.45, 0, w * 0.1, h), QColor(0xc8, 0x10, 0x2e));
        break;
    }
    case UiLanguage::Russian:
        stripes(p, s, {Qt::white, QColor(0x00, 0x39, 0xa6), QColor(0xd5, 0x2b, 0x1e)}, {1, 1, 1});
        break;
    case UiLanguage::Spanish:
        stripes(p, s, {QColor(0xaa, 0x15, 0x1b), QColor(0xf1, 0xbf, 0x00), QColor(0xaa, 0x15, 0x1b)}, {1, 2, 1});
        break;
    default:
        // Positions without a drawing return a null pixmap, which flagIcon treats as having no
        // flag.
        return {};
    }
    // A translucent one-pixel border, offset by half a pixel so that it falls on whole pixels.
    p.setPen(QPen(QColor(0, 0, 0, 60), 1));
    p.setBrush(Qt::NoBrush);
    p.drawRect(QRectF(0.5, 0.5, w - 1, h - 1));
    return pm;
}

} // namespace

QIcon flagIcon(UiLanguage::Position language)
{
    QIcon icon;
    // The pixmaps are added at three sizes so that QIcon can pick the closest match.
    for (const QSize s : {QSize(20, 14), QSize(30, 20), QSize(40, 28)}) {
        const QPixmap pm = draw(language, s);
        if (pm.isNull())
            return {};
        icon.addPixmap(pm);
    }
    return icon;
}
