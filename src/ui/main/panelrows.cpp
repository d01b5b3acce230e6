#include "ui/main/panelrows.h"

PanelRows::PanelRows(QWidget* seriesList, QWidget* statistics, QWidget* weighings, QWidget* histogram,
                     QWidget* parent)
    : QSplitter(Qt::Vertical, parent), m_histogram(histogram)
{
    setObjectName(QStringLiteral("splitter"));
    m_upper = new QSplitter(Qt::Horizontal);
    m_upper->addWidget(seriesList);
    m_upper->addWidget(statistics);
    m_upper->setStretchFactor(0, 3);
    m_upper->setStretchFactor(1, 2);
    m_lower = new QSplitter(Qt::Horizontal);
    m_lower->addWidget(weighings);
    m_lower->addWidget(histogram);
    m_lower->setStretchFactor(0, 2);
    m_lower->setStretchFactor(1, 3);
    m_lower->setSizes({560, 840});
    m_upper->setSizes({820, 580});
    addWidget(m_upper);
    addWidget(m_lower);
    setStretchFactor(0, 2);
    setStretchFactor(1, 3);
}

void PanelRows::fitLists(int seriesWidth, int weighingsWidth)
{
    // On a common screen no column hides behind a sideways scroll bar.
    auto fit = [](QSplitter* row, int need) {
        if (row->count() != 2 || row->width() <= 0) return;
        const int total = row->width() - row->handleWidth();
        const int other = row->widget(1)->minimumSizeHint().width();
        const int first = qMin(need, qMax(0, total - other));
        row->setSizes({first, total - first});
    };
    // The lower row gets the height the chart is drawn in, or three fifths of the room when that
    // is more; the upper row the rest, but at least what its statistics need; the chart is shown
    // reduced when the window is lower than that.
    const int room = height() - handleWidth();
    if (room > 0 && m_histogram->isVisible()) {
        const int upperLeast = m_upper->minimumSizeHint().height();
        const int lower =
            qMax(0, qMin(qMax(m_histogram->sizeHint().height(), room * 3 / 5), room - upperLeast));
        setSizes({room - lower, lower});
    }
    fit(m_upper, seriesWidth);
    fit(m_lower, weighingsWidth);
}
