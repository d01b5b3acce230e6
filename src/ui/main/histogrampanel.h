#pragma once

#include <QFrame>

class AppContext;
class HistogramView;
class QComboBox;
class QLabel;

// The histogram of the selection with the interval choice above it.
class HistogramPanel : public QFrame
{
    Q_OBJECT
public:
    explicit HistogramPanel(QWidget* parent);

    HistogramView* chart() const { return m_chart; }
    QComboBox* intervalBox() const { return m_interval; }
    // Refills the interval box, keeping the chosen entry where it still exists.
    void setIntervalCaptions(const QStringList& captions, int fallback);
    void setCurrentInterval(int index);
    void retranslate(AppContext& dm);
    void setCaptionPointSize(int points);

Q_SIGNALS:
    void intervalActivated(int index);
    // The chart's width has stopped changing (a redraw may be due).
    void widthSettled();

private:
    QLabel* m_label = nullptr;
    QComboBox* m_interval = nullptr;
    HistogramView* m_chart = nullptr;
};
