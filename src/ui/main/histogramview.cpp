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
    pnlpfeilLgerade = makePanel(this, QStringLiteral("pnlpfeilLgerade"));
    pnlpfeilLhoch = makePanel(this, QStringLiteral("pnlpfeilLhoch"));
    pnlpfeilRgerade = makePanel(this, QStringLiteral("pnlpfeilRgerade"));
    pnlpfeilRhoch = makePanel(this, QStringLiteral("pnlpfeilRhoch"));
    for (QWidget* p : {pnlpfeilLgerade, pnlpfeilLhoch, pnlpfeilRgerade, pnlpfeilRhoch})
        p->installEventFilter(this);
    LB_value = new QLabel(this);
    LB_value->setObjectName(QStringLiteral("LB_value"));
    LB_value->setStyleSheet(QStringLiteral("background: #fffde7; border: 1px solid #9e9e9e; padding: 1px 3px;"));
    LB_value->setAttribute(Qt::WA_TransparentForMouseEvents);
    LB_value->hide();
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
    pnlpfeilLgerade->setVisible(on);
    pnlpfeilLhoch->setVisible(on);
}

void HistogramView::setRightArrowsVisible(bool on)
{
    pnlpfeilRgerade->setVisible(on);
    pnlpfeilRhoch->setVisible(on);
}

void HistogramView::placePanels()
{
    // The panels lie over the arrows drawn in the strip: the head ("hoch") and the shaft
    // ("gerade") of each arrow, so a click anywhere on an arrow steps the interval.
    const double f = scale();
    const int mid = qRound(Histogram::ArrowStripHeight * f / 2);
    const int s = qMax(8, qRound(25 * f));
    const int w = qRound(chartWidth() * f);
    pnlpfeilLhoch->setGeometry(0, mid - s, s + 1, 2 * s + 1);
    pnlpfeilLgerade->setGeometry(s, mid - s / 4, s + 1, 2 * (s / 4) + 1);
    pnlpfeilRhoch->setGeometry(w - s - 1, mid - s, s + 1, 2 * s + 1);
    pnlpfeilRgerade->setGeometry(w - 2 * s - 1, mid - s / 4, s + 1, 2 * (s / 4) + 1);
    // Arrow shapes: the panels are masked to the drawn triangle and bar.
    QPolygon left{{0, s}, {s, 0}, {s, 2 * s}};
    pnlpfeilLhoch->setMask(QRegion(left));
    QPolygon right{{s, s}, {0, 0}, {0, 2 * s}};
    pnlpfeilRhoch->setMask(QRegion(right));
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
    if (!r.contains(pos) || !valueAt) {
        LB_value->hide();
        return;
    }
    const int x = pos.x() - r.left();
    const int y = pos.y() - r.top();
    LB_value->setText(QString::number(valueAt(x, qMax(1, r.width()))));
    LB_value->adjustSize();
    LB_value->move(r.left() + x + 10, r.top() + y - 10);
    LB_value->show();
    LB_value->raise();
}

void HistogramView::leaveEvent(QEvent*)
{
    LB_value->hide();
}

bool HistogramView::eventFilter(QObject* o, QEvent* e)
{
    if (e->type() == QEvent::MouseButtonRelease) {
        if (o == pnlpfeilLgerade || o == pnlpfeilLhoch)
            Q_EMIT leftClicked();
        else if (o == pnlpfeilRgerade || o == pnlpfeilRhoch)
            Q_EMIT rightClicked();
        return true;
    }
    return QWidget::eventFilter(o, e);
}
