#pragma once

#include <QHash>
#include <QList>
#include <QSplitter>

class QLabel;
class QTableView;
class ReadoutSession;

// The scale's header list beside the weighing list of one series, with the series text above
// it. Columns are fitted to their widest text as rows arrive.
class ReadoutLists : public QSplitter
{
    Q_OBJECT
public:
    ReadoutLists(ReadoutSession& session, QWidget* parent = nullptr);

    // A new session: only the columns the farmer needs, fitted, and no series text.
    void reset();
    // The header row the farmer points at; -1 when none.
    int currentHeaderRow() const;

Q_SIGNALS:
    void headerDoubleClicked();

private:
    void fitColumns(QTableView* view, int firstRow, int lastRow);

    ReadoutSession& m_session;
    QTableView* m_grdIDs = nullptr;
    QTableView* m_grdTestseries = nullptr;
    QLabel* m_seriesInfoLabel = nullptr;
    QHash<QTableView*, QList<int>> m_widths; // widest cell text per column, for column fitting
};
