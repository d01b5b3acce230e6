/*
 * Draws a 17-pixel ruler strip, along the top or the left edge, into an off-screen image that
 * paintEvent copies to the widget. zeichnen resizes the widget and repaints the whole image with
 * ticks and labels. marker then edits single pixels of that image to show a cursor position and
 * puts back the colours it covered. The marker state, m_last and m_saved, belongs to the current
 * image, so zeichnen must run before marker; until then the image is null and marker does nothing.
 */
#include "ui/report/ruler.h"

#include <QPainter>

const QColor Ruler::Grau(128, 128, 128);

Ruler::Ruler(Kind kind, QWidget* parent) : QWidget(parent), m_kind(kind)
{
    if (m_kind == Kind::Oben)
        setFixedHeight(17);
    else
        setFixedWidth(17);
    for (QRgb& c : m_saved)
        c = Grau.rgb();
}

void Ruler::zeichnen(int length, bool cm, double spacing, int ticks)
{
    // The old image and any marker in it are replaced, so the marker state starts over. The next
    // marker call therefore writes grey into rows 1..16 at position 1.
    m_last = 1;
    for (QRgb& c : m_saved)
        c = Grau.rgb();
    const QSize size = m_kind == Kind::Oben ? QSize(length, 17) : QSize(17, length);
    setFixedSize(size);
    m_img = QImage(size, QImage::Format_RGB32);
    m_img.fill(Grau);
    QPainter p(&m_img);
    p.setPen(Qt::white);
    // Labels are written on the ruler's grey, so the long mark under a label does not strike
    // through its digits.
    p.setBackgroundMode(Qt::OpaqueMode);
    p.setBackground(Grau);
    QFont f(QStringLiteral("Arial"));
    // 7 points at 96 pixels per inch: 7 * 96 / 72 = 9.33, which rounds to a 9-pixel font.
    f.setPixelSize(qRound(7 * 96 / 72.0));
    p.setFont(f);
    const QFontMetrics fm(f);
    const int thick = m_kind == Kind::Oben ? size.height() : size.width();
    for (int i = 1; i <= ticks; ++i) {
        // The fractional spacing is truncated per tick, so rounding errors do not add up. For
        // example, spacing 37.8 at i = 3 gives pos 113.
        const int pos = int(i * spacing);
        if (m_kind == Kind::Oben) {
            // With thick = 17, every tick runs from 8 to 9 across the strip. Even ticks are drawn
            // again, longer, from 6 to 11.
            p.drawLine(pos, 8, pos, thick - 8);
            if (i % 2 == 0)
                p.drawLine(pos, 6, pos, thick - 6);
        } else {
            p.drawLine(8, pos, thick - 8, pos);
            if (i % 2 == 0)
                p.drawLine(6, pos, thick - 6, pos);
        }
        if (i % 4 == 0) {
            // Every fourth tick is labelled with its count of fourths. At i = 8 the label is "2"
            // in centimetres and "200" otherwise.
            const QString label = QString::number(cm ? i / 4 : 100 * (i / 4));
            const int w = fm.horizontalAdvance(label);
            if (m_kind == Kind::Oben) {
                const int x = pos - w / 2;
                // A label that would reach the strip's last pixel is left out, so a partly cut
                // label never shows at the end.
                if (x + w < size.width() - 1)
                    p.drawText(x, 3 + fm.ascent(), label);
            } else {
                const int top = pos - fm.height() / 2 + 1;
                if (top + fm.height() < size.height() - 1)
                    p.drawText((thick - w) / 2, top + fm.ascent(), label);
            }
        }
    }
    p.end();
    update();
}

void Ruler::marker(int pos)
{
    if (m_img.isNull())
        return;
    const bool oben = m_kind == Kind::Oben;
    const int along = oben ? m_img.width() : m_img.height();
    auto pixelAt = [&](int across, int at) -> QRgb {
        return oben ? m_img.pixel(at, across) : m_img.pixel(across, at);
    };
    auto setPixelAt = [&](int across, int at, QRgb c) {
        if (oben)
            m_img.setPixel(at, across, c);
        else
            m_img.setPixel(across, at, c);
    };
    const int across = oben ? m_img.height() : m_img.width();
    // The previous marker column is restored from m_saved before the new column's colours are
    // saved. The order matters: when pos equals m_last, the restored colours are what get saved.
    for (int r = 1; r <= 16 && r < across; ++r) {
        if (m_last >= 0 && m_last < along)
            setPixelAt(r, m_last, m_saved[r]);
        if (pos >= 0 && pos < along)
            m_saved[r] = pixelAt(r, pos);
    }
    // Rows 1..15 are inverted against the ruler: grey turns white, and anything else, such as a
    // white tick or label, turns black. The marker therefore stays visible on any part of the
    // ruler.
    if (pos >= 0 && pos < along)
        for (int r = 1; r <= 15 && r < across; ++r)
            setPixelAt(r, pos, pixelAt(r, pos) == Grau.rgb() ? qRgb(255, 255, 255) : qRgb(0, 0, 0));
    m_last = pos;
    update();
}

void Ruler::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.drawImage(0, 0, m_img);
}
