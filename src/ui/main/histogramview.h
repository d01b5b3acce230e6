#pragma once

#include <QImage>
#include <QWidget>
#include <functional>
#include <utility>

class QLabel;

// The chart area of the main window: the overflow arrow strip above the chart, the four
// clickable arrow panels, and the value under the mouse (LB_value).
class HistogramView : public QWidget
{
    Q_OBJECT
public:
    explicit HistogramView(QWidget* parent = nullptr);

    void setImages(const QImage& chart, const QImage& arrows);
    // Shows or hides the two panels of a side.
    void setLeftArrowsVisible(bool on);
    void setRightArrowsVisible(bool on);
    // The width the chart should be drawn with: the widget's width (more when the widget is lower
    // than the chart), at least 400.
    int chartWidth() const;
    // The width of the chart shown now.
    int drawnWidth() const { return m_chart.width(); }
    // How much the chart is reduced to fit the widget: 1 when it fits as drawn.
    double scale() const;
    // The smallest reduction: the axis labels stay readable.
    static constexpr double MinScale = 0.7;
    // Maps a mouse x on the chart to the class-scale value shown under the mouse.
    void setValueAt(std::function<int(int x, int width)> valueAt) { m_valueAt = std::move(valueAt); }

Q_SIGNALS:
    void leftClicked();
    void rightClicked();
    void widthChanged(int width);

protected:
    void paintEvent(QPaintEvent*) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void leaveEvent(QEvent*) override;
    void resizeEvent(QResizeEvent*) override;
    bool eventFilter(QObject* o, QEvent* e) override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

private:
    void placePanels();
    // The reduction a widget lower than the chart asks for: 1 when it is high enough.
    double heightScale() const;
    QRect chartRect() const;
    QImage m_chart, m_arrows;
    std::function<int(int x, int width)> m_valueAt;
    // The clickable parts of the two arrows: shaft and head (pnlpfeilLgerade, pnlpfeilLhoch …).
    QWidget* m_leftShaft = nullptr;
    QWidget* m_leftHead = nullptr;
    QWidget* m_rightShaft = nullptr;
    QWidget* m_rightHead = nullptr;
    QLabel* m_valueLabel = nullptr; // LB_value: the value under the mouse
};
