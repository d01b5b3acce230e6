#include "ui/main/histogramview.h"

#include "core/analysis/histogram.h"

#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QtMath>

namespace {
QWidget* makePanel(QWidget* parent, const QString& name)
{
    auto* p = new QWidget(parent);
    p->setObjectName(name);
    p->setCursor(Qt::PointingHandCursor);
    p->setAutoFillBackground(true);
    QPalette pal = p->palette();
    pal.setColor(QPalette::Window, QColor(Qt::red));
    p->setPalette(pal);
    p->hide();
    return p;
}
} // namespace

HistogramView::HistogramView(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("Pnl_Grafik"));
    setMouseTracking(true);
    m_leftShaft = makePanel(this, QStringLiteral("pnlpfeilLgerade"));
    m_leftHead = makePanel(this, QStringLiteral("pnlpfeilLhoch"));
    m_rightShaft = makePanel(this, QStringLiteral("pnlpfeilRgerade"));
    m_rightHead = makePanel(this, QStringLiteral("pnlpfeilRhoch"));
    for (QWidget* p : {m_leftShaft, m_leftHead, m_rightShaft, m_rightHead})
        p->installEventFilter(this);
    m_valueLabel = new QLabel(this);
    m_valueLabel->setObjectName(QStringLiteral("LB_value"));
    m_valueLabel->setStyleSheet(
        QStringLiteral("background: #fffde7; border: 1px solid #9e9e9e; padding: 1px 3px;"));
    m_valueLabel->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_valueLabel->hide();
}

QSize HistogramView::sizeHint() const
{
    return {Histogram::MinChartWidth, Histogram::ChartHeight + Histogram::ArrowStripHeight};
}

QSize HistogramView::minimumSizeHint() const
{
    // Narrower than that the chart is drawn at the width it gets; below its smallest width, and
    // in a row lower than the chart, it is shown reduced, as far as its labels stay readable.
    return {qCeil(Histogram::SmallestChartWidth * MinScale),
            qCeil((Histogram::ChartHeight + Histogram::ArrowStripHeight) * MinScale)};
}

double HistogramView::heightScale() const
{
    const double full = Histogram::ChartHeight + Histogram::ArrowStripHeight;
    return height() > 0 ? qMin(1.0, height() / full) : 1.0;
}

int HistogramView::chartWidth() const
{
    // In a row lower than the chart the picture is reduced; it is drawn wider by as much, so that
    // it still fills the width.
    return qMax(Histogram::SmallestChartWidth, qFloor(width() / heightScale()));
}

double HistogramView::scale() const
{
    return qMin(heightScale(), double(width()) / chartWidth());
}

QRect HistogramView::chartRect() const
{
    const double s = scale();
    return {0, qRound(Histogram::ArrowStripHeight * s), qRound(m_chart.width() * s),
            qRound(m_chart.height() * s)};
}

void HistogramView::setImages(const QImage& chart, const QImage& arrows)
{
    m_chart = chart;
    m_arrows = arrows;
    update();
}

void HistogramView::setLeftArrowsVisible(bool on)
{
    m_leftShaft->setVisible(on);
    m_leftHead->setVisible(on);
}

void HistogramView::setRightArrowsVisible(bool on)
{
    m_rightShaft->setVisible(on);
    m_rightHead->setVisible(on);
}

void HistogramView::placePanels()
{
    // The panels lie over the arrows drawn in the strip: the head ("hoch") and the shaft
    // ("gerade") of each arrow, so a click anywhere on an arrow steps the interval.
    const double f = scale();
    const int mid = qRound(Histogram::ArrowStripHeight * f / 2);
    const int s = qMax(8, qRound(25 * f));
    const int w = qRound(chartWidth() * f);
    m_leftHead->setGeometry(0, mid - s, s + 1, 2 * s + 1);
    m_leftShaft->setGeometry(s, mid - s / 4, s + 1, 2 * (s / 4) + 1);
    m_rightHead->setGeometry(w - s - 1, mid - s, s + 1, 2 * s + 1);
    m_rightShaft->setGeometry(w - 2 * s - 1, mid - s / 4, s + 1, 2 * (s / 4) + 1);
    // Arrow shapes: the panels are masked to the drawn triangle and bar.
    QPolygon left{{0, s}, {s, 0}, {s, 2 * s}};
    m_leftHead->setMask(QRegion(left));
    QPolygon right{{s, s}, {0, 0}, {0, 2 * s}};
    m_rightHead->setMask(QRegion(right));
}

void HistogramView::resizeEvent(QResizeEvent*)
{
    placePanels();
    Q_EMIT widthChanged(chartWidth());
}

void HistogramView::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), Qt::white);
    const double f = scale();
    if (f < 1.0) {
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        p.scale(f, f);
    }
    if (!m_arrows.isNull())
        p.drawImage(0, 0, m_arrows);
    if (!m_chart.isNull())
        p.drawImage(0, Histogram::ArrowStripHeight, m_chart);
}

void HistogramView::mouseMoveEvent(QMouseEvent* e)
{
    const QRect r = chartRect();
    const QPoint pos = e->position().toPoint();
    if (!r.contains(pos) || !m_valueAt) {
        m_valueLabel->hide();
        return;
    }
    const int x = pos.x() - r.left();
    const int y = pos.y() - r.top();
    m_valueLabel->setText(QString::number(m_valueAt(x, qMax(1, r.width()))));
    m_valueLabel->adjustSize();
    m_valueLabel->move(r.left() + x + 10, r.top() + y - 10);
    m_valueLabel->show();
    m_valueLabel->raise();
}

void HistogramView::leaveEvent(QEvent*)
{
    m_valueLabel->hide();
}

bool HistogramView::eventFilter(QObject* o, QEvent* e)
{
    if (e->type() == QEvent::MouseButtonRelease) {
        if (o == m_leftShaft || o == m_leftHead)
            Q_EMIT leftClicked();
        else if (o == m_rightShaft || o == m_rightHead)
            Q_EMIT rightClicked();
        return true;
    }
    return QWidget::eventFilter(o, e);
}
