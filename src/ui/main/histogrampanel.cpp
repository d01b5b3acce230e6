/*
 * Builds a panel of a caption, an interval box and a HistogramView, and keeps the last counts and
 * style shown so the chart can be drawn again at a new width. Each width change of the view
 * restarts a 120 ms single-shot timer whose timeout calls redrawIfResized, so a resize drag
 * redraws once. Arrow clicks become stepRequested(true) for left and stepRequested(false) for
 * right.
 */
#include "ui/main/histogrampanel.h"

#include "core/i18n/translator.h"
#include "ui/main/histogramview.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QTimer>
#include <QVBoxLayout>

HistogramPanel::HistogramPanel(QWidget* parent) : QFrame(parent)
{
    setObjectName(QStringLiteral("Pnl_Grafik_Anzeige"));
    setFrameShape(QFrame::StyledPanel);
    auto* hl = new QVBoxLayout(this);
    hl->setContentsMargins(6, 4, 6, 4);
    hl->setSpacing(3);
    auto* top = new QHBoxLayout;
    m_label = new QLabel(this);
    m_interval = new QComboBox(this);
    m_interval->setObjectName(QStringLiteral("tenkg"));
    m_interval->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    m_label->setBuddy(m_interval);
    connect(m_interval, &QComboBox::activated, this, &HistogramPanel::intervalActivated);
    top->addWidget(m_label);
    top->addWidget(m_interval);
    top->addStretch();
    m_chart = new HistogramView(this);
    // The hover value comes from the kept counts, and is 0 before any histogram has been shown.
    m_chart->setValueAt([this](int x, int w) { return m_counts ? m_counts->valueAt(x, w) : 0; });
    connect(m_chart, &HistogramView::leftClicked, this, [this] { Q_EMIT stepRequested(true); });
    connect(m_chart, &HistogramView::rightClicked, this, [this] { Q_EMIT stepRequested(false); });
    // The tab order enters the interval box.
    setFocusProxy(m_interval);
    // A resize drag redraws once at its end, not at every step.
    auto* redraw = new QTimer(this);
    redraw->setSingleShot(true);
    redraw->setInterval(120);
    connect(m_chart, &HistogramView::widthChanged, redraw, qOverload<>(&QTimer::start));
    connect(redraw, &QTimer::timeout, this, &HistogramPanel::redrawIfResized);
    hl->addLayout(top);
    hl->addWidget(m_chart, 1);
}

void HistogramPanel::setIntervalCaptions(const QStringList& captions, int fallback)
{
    // The index is read before clear(), which resets it. With entry 3 chosen and five new
    // captions, entry 3 stays chosen; with only two captions, fallback is chosen.
    const int keep = m_interval->currentIndex();
    m_interval->clear();
    m_interval->addItems(captions);
    m_interval->setCurrentIndex(keep >= 0 && keep < captions.size() ? keep : fallback);
}

void HistogramPanel::setCurrentInterval(int index)
{
    m_interval->setCurrentIndex(index);
}

void HistogramPanel::showHistogram(const Histogram& counts, const HistogramChart::Style& style)
{
    m_counts = counts;
    m_style = style;
    // The width is recorded before drawing, so that redrawIfResized can tell a later change from
    // this one.
    m_drawnWidth = m_chart->chartWidth();
    const HistogramPictures pic = HistogramChart::draw(counts, m_drawnWidth, style);
    m_chart->setImages(pic.chart, pic.arrows);
    m_chart->setLeftArrowsVisible(counts.leftOverflow());
    m_chart->setRightArrowsVisible(counts.rightOverflow());
}

void HistogramPanel::redrawIfResized()
{
    // A drag that ends at the drawn width draws nothing, and so does a resize before any histogram
    // has been shown.
    if (m_counts && m_drawnWidth != m_chart->chartWidth()) showHistogram(*m_counts, m_style);
}

int HistogramPanel::chartWidth() const
{
    return m_chart->chartWidth();
}

void HistogramPanel::hideArrows(bool left, bool right)
{
    if (left) m_chart->setLeftArrowsVisible(false);
    if (right) m_chart->setRightArrowsVisible(false);
}

void HistogramPanel::retranslate(Translator& translator)
{
    m_label->setText(translator.translate(QStringLiteral("Intervall")));
}

void HistogramPanel::setCaptionPointSize(int points)
{
    QFont f = m_label->font();
    f.setPointSize(points);
    m_label->setFont(f);
}
