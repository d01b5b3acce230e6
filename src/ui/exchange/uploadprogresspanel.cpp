/*
 * Implements a movable progress frame that the upload code drives through the UploadProgress
 * interface. showPanel centres it over its parent and restarts the busy animation, while
 * setMaximum, setMinimum and stepIt move the lower progress bar. hidePanel and the close button
 * both hide it. m_max keeps the caller's maximum apart from the bar's range, because that range is
 * raised to at least 1. Dragging with the left button moves the frame but keeps it inside the
 * parent's rectangle.
 */
#include "ui/exchange/uploadprogresspanel.h"

#include "core/db/appcontext.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QProgressBar>
#include <QToolButton>
#include <QVBoxLayout>

UploadProgressPanel::UploadProgressPanel(QWidget* parent) : QFrame(parent)
{
    setObjectName(QStringLiteral("pnlprogress"));
    setFrameShape(QFrame::StyledPanel);
    setFrameShadow(QFrame::Raised);
    setAutoFillBackground(true);
    // The move cursor shows that the whole frame can be dragged; the close button sets the arrow
    // cursor back for itself.
    setCursor(Qt::SizeAllCursor);

    m_loading = new QLabel(this);
    m_loading->setObjectName(QStringLiteral("lblloading"));
    m_close = new QToolButton(this);
    m_close->setObjectName(QStringLiteral("bitbcnclose"));
    m_close->setText(QStringLiteral("×"));
    m_close->setAutoRaise(true);
    m_close->setCursor(Qt::ArrowCursor);
    connect(m_close, &QToolButton::clicked, this, &UploadProgressPanel::closePanel);

    // a bar without range is the platform's own busy animation
    m_animation = new QProgressBar(this);
    m_animation->setObjectName(QStringLiteral("animation"));
    m_animation->setRange(0, 0);
    m_animation->setTextVisible(false);
    m_animation->setMaximumHeight(8);

    m_bar = new QProgressBar(this);
    m_bar->setObjectName(QStringLiteral("progressupload"));
    // An empty range shows the busy animation until setMaximum gives the bar a real range.
    m_bar->setRange(0, 0);
    m_bar->setValue(0);

    auto* top = new QHBoxLayout;
    top->addWidget(m_loading, 1);
    top->addWidget(m_close);
    auto* box = new QVBoxLayout(this);
    box->addLayout(top);
    box->addWidget(m_animation);
    box->addWidget(m_bar);
    setMinimumWidth(280);
    adjustSize();
    hide();
}

void UploadProgressPanel::retranslate(AppContext& dm)
{
    m_loading->setText(dm.tr(QStringLiteral("Wird hochgeladen …")));
}

void UploadProgressPanel::showPanel()
{
    if (!isVisible()) {
        // closePanel left the animation on the range 0..1, which stops it, so reopening has to
        // restore the busy range.
        m_animation->setRange(0, 0);
        if (QWidget* p = parentWidget())
            move((p->width() - width()) / 2, (p->height() - height()) / 2);
        show();
        raise();
    }
}

void UploadProgressPanel::setLoadingText(const QString& text)
{
    m_loading->setText(text);
}

void UploadProgressPanel::hidePanel()
{
    hide();
}

void UploadProgressPanel::setMaximum(int max)
{
    m_max = max;
    // qMax keeps the range from being empty. setMaximum(0) gives a 0..1 bar rather than the busy
    // animation, and maximum() still returns 0.
    m_bar->setRange(0, qMax(max, 1));
    m_bar->setValue(0);
}

void UploadProgressPanel::setMinimum(int min)
{
    // minimum = maximum means "all done": show a full bar, not the busy animation of an empty range
    if (min >= m_max) {
        m_bar->setRange(0, 1);
        m_bar->setValue(1);
        return;
    }
    m_bar->setMinimum(min);
}

int UploadProgressPanel::maximum() const
{
    return m_max;
}

void UploadProgressPanel::stepIt()
{
    // qMin stops at the top, so extra steps leave the bar full instead of going past its range.
    m_bar->setValue(qMin(m_bar->value() + 1, m_bar->maximum()));
}

void UploadProgressPanel::animate()
{
    // update() only schedules a repaint of the animation bar.
    m_animation->update();
}

void UploadProgressPanel::closePanel()
{
    // a stopped busy bar: an ordinary empty bar
    m_animation->setRange(0, 1);
    hide();
}

void UploadProgressPanel::mousePressEvent(QMouseEvent* e)
{
    if (e->button() == Qt::LeftButton)
        m_dragOffset = e->position().toPoint();
    QFrame::mousePressEvent(e);
}

void UploadProgressPanel::mouseMoveEvent(QMouseEvent* e)
{
    if ((e->buttons() & Qt::LeftButton) && parentWidget()) {
        QPoint to = mapToParent(e->position().toPoint()) - m_dragOffset;
        const QRect area = parentWidget()->rect();
        // The upper bound is clamped at 0 so that a parent narrower than the panel pins it to the
        // left edge. For example, a parent 600 wide and a panel 280 wide give x in 0..320.
        to.setX(qBound(0, to.x(), qMax(0, area.width() - width())));
        to.setY(qBound(0, to.y(), qMax(0, area.height() - height())));
        move(to);
    }
    QFrame::mouseMoveEvent(e);
}
