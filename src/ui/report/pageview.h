#pragma once

#include <QImage>
#include <QRect>
#include <QWidget>
#include <functional>

// The drawing surface over the page image: shows the visible page image and, on top of it,
// whatever the designer draws while the mouse moves (rubber band, dragged objects).
class PageView : public QWidget
{
    Q_OBJECT
public:
    explicit PageView(QWidget* parent = nullptr);

    void setImage(const QImage* img); // nullptr: no page image visible
    const QImage* image() const { return m_img; }

    // The rubber band, drawn dotted in not-xor mode; an empty rect hides it.
    void setBand(const QRect& r);
    QRect band() const { return m_band; }
    // Extra drawing above the page (dragged objects); empty function: none.
    void setOverlay(std::function<void(QPainter&)> f);

Q_SIGNALS:
    void mouseDown(Qt::MouseButton b, QPoint pos);
    void mouseMoved(Qt::MouseButtons b, QPoint pos);
    void mouseUp(Qt::MouseButton b, QPoint pos);

protected:
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;

private:
    const QImage* m_img = nullptr;
    QRect m_band;
    std::function<void(QPainter&)> m_overlay;
};
