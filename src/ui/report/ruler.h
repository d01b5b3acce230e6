#pragma once

#include <QColor>
#include <QImage>
#include <QWidget>

// A ruler beside the page: grey with white ticks and labels every centimetre or every 100
// page units. Cursor markers are painted into its image pixel by pixel and restored from
// the saved colours when the cursor moves on.
class Ruler : public QWidget
{
    Q_OBJECT
public:
    enum class Kind { Oben, Links };
    Ruler(Kind kind, QWidget* parent = nullptr);

    // Redraws the ruler for a page `length` units long: `ticks` marks `spacing` units apart,
    // labelled every fourth in centimetres (cm) or in hundreds of units.
    void zeichnen(int length, bool cm, double spacing, int ticks);
    // Moves the marker to position pos along the ruler.
    void marker(int pos);

    const QImage& image() const { return m_img; }
    int markerPos() const { return m_last; }

    static const QColor Grau;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    Kind m_kind;
    QImage m_img;
    int m_last = 1;
    QRgb m_saved[17];
};
