#include "ui/scale/readoutlists.h"

#include "core/scale/readoutsession.h"

#include "ui/common/listgrid.h"

#include <QHeaderView>
#include <QLabel>
#include <QScrollBar>
#include <QTableView>
#include <QVBoxLayout>

ReadoutLists::ReadoutLists(ReadoutSession& session, QWidget* parent) : QSplitter(parent), m_session(session)
{
    m_grdIDs = makeListGrid(this, "grdIDs");
    m_grdIDs->setModel(&m_session.headerView());
    auto* right = new QWidget(this);
    m_grdTestseries = makeListGrid(right, "grdTestseries");
    m_grdTestseries->setModel(&m_session.weighingView());
    m_seriesInfoLabel = new QLabel(right);
    m_seriesInfoLabel->setObjectName(QStringLiteral("lblTestseriesInfo"));
    auto* rightBox = new QVBoxLayout(right);
    rightBox->setContentsMargins(0, 0, 0, 0);
    rightBox->addWidget(m_seriesInfoLabel);
    rightBox->addWidget(m_grdTestseries, 1);
    addWidget(m_grdIDs);
    addWidget(right);
    setStretchFactor(1, 1);

    connect(&session, &ReadoutSession::seriesText, m_seriesInfoLabel, &QLabel::setText);
    connect(m_grdIDs, &QTableView::doubleClicked, this, &ReadoutLists::headerDoubleClicked);

    // Columns are fitted as rows arrive, so that a long series does not measure every row
    // again with every block.
    for (QTableView* v : {m_grdIDs, m_grdTestseries}) {
        QAbstractItemModel* m = v->model();
        connect(m, &QAbstractItemModel::rowsInserted, this,
                [this, v](const QModelIndex&, int first, int last) { fitColumns(v, first, last); });
        connect(m, &QAbstractItemModel::modelReset, this, [this, v] {
            m_widths.remove(v);
            fitColumns(v, 0, -1);
        });
        connect(m, &QAbstractItemModel::headerDataChanged, this, [this, v] {
            m_widths.remove(v);
            fitColumns(v, 0, v->model()->rowCount() - 1);
        });
    }
}

int ReadoutLists::currentHeaderRow() const
{
    return m_grdIDs->currentIndex().row();
}

void ReadoutLists::reset()
{
    // Only what the farmer needs is shown; the raw columns stay in the models for the debug tools.
    for (int c : {HeaderListModel::ColUt, HeaderListModel::ColTz, HeaderListModel::ColAddr})
        m_grdIDs->setColumnHidden(c, true);
    for (int c : {WeighingListModel::ColAddr, WeighingListModel::ColZeit, WeighingListModel::ColUt,
                  WeighingListModel::ColTz, WeighingListModel::ColData})
        m_grdTestseries->setColumnHidden(c, true);
    m_widths.clear();
    fitColumns(m_grdIDs, 0, m_session.headerView().size() - 1);
    fitColumns(m_grdTestseries, 0, m_session.weighingView().size() - 1);
    m_seriesInfoLabel->clear();
}

void ReadoutLists::fitColumns(QTableView* view, int firstRow, int lastRow)
{
    // Each visible column is as wide as its widest text (title included) plus 28 pixels.
    QAbstractItemModel* m = view->model();
    const QFontMetrics fm(view->font());
    const QFontMetrics hfm(view->horizontalHeader()->font());
    QList<int>& w = m_widths[view];
    if (w.size() != m->columnCount()) {
        w = QList<int>(m->columnCount(), 0);
        for (int c = 0; c < m->columnCount(); ++c)
            w[c] = hfm.horizontalAdvance(m->headerData(c, Qt::Horizontal).toString());
    }
    for (int c = 0; c < m->columnCount(); ++c) {
        if (view->isColumnHidden(c)) continue;
        for (int r = firstRow; r <= lastRow; ++r)
            w[c] = qMax(w[c], fm.horizontalAdvance(m->index(r, c).data().toString()));
        view->setColumnWidth(c, w[c] + 28);
    }
    if (view == m_grdIDs) {
        // The header list is what the farmer decides on: all its columns stay in view instead
        // of hiding behind the splitter.
        int total = 2 * m_grdIDs->frameWidth() + m_grdIDs->verticalScrollBar()->sizeHint().width();
        for (int c = 0; c < m->columnCount(); ++c)
            if (!view->isColumnHidden(c)) total += view->columnWidth(c);
        m_grdIDs->setMinimumWidth(total);
    }
}
