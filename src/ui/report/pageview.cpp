/*
 * Draws the borrowed page image, then the overlay callback, then the dotted rubber band in not-xor
 * mode, and turns each mouse press, move and release into a signal carrying the widget-local
 * point. Only the pointer is kept, so the image's owner must keep it alive while it is set.
 */
#include "ui/report/pageview.h"

#include "core/report/designer.h"

#include <QMouseEvent>
#include <QPainter>

PageView::PageView(QWidget* parent) : QWidget(parent)
{
    setMouseTracking(true);
    setFocusPolicy(Qt::ClickFocus);
}

void PageView::setImage(const QImage* img)
{
    m_img = img;
    // The widget takes the image's exact size, so widget and image coordinates match one to one.
    if (m_img)
        setFixedSize(m_img->size());
    setVisible(m_img != nullptr);
    update();
}

void PageView::setBand(const QRect& r)
{
    m_band = r;
    update();
}

void PageView::setOverlay(std::function<void(QPainter&)> f)
{
    m_overlay = std::move(f);
    update();
}

void PageView::paintEvent(QPaintEvent*)
{
    if (!m_img)
        return;
    QPainter p(this);
    // The overlay is painted after the image and before the band, so the band stays on top of
    // dragged objects.
    p.drawImage(0, 0, *m_img);
    if (m_overlay)
        m_overlay(p);
    if (!m_band.isNull()) {
        p.setCompositionMode(QPainter::RasterOp_NotSourceXorDestination);
        p.setPen(QPen(Designer::SelektiertesObjekt, 1, Qt::DotLine));
        p.setBrush(Qt::NoBrush);
        p.drawRect(m_band.normalized());
    }
}

void PageView::mousePressEvent(QMouseEvent* e)
{
    Q_EMIT mouseDown(e->button(), e->position().toPoint());
}

void PageView::mouseMoveEvent(QMouseEvent* e)
{
    Q_EMIT mouseMoved(e->buttons(), e->position().toPoint());
}

void PageView::mouseReleaseEvent(QMouseEvent* e)
{
    Q_EMIT mouseUp(e->button(), e->position().toPoint());
}
