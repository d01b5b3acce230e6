#pragma once

#include <QFrame>

class QLabel;
class QPlainTextEdit;
class QPushButton;
class ReadoutSession;
class ScaleLink;
class ScaleMaintenance;

// The line monitors of debug mode: received and sent bytes in hex with their counters, the
// protocol and debug notes, and the Bluetooth panel.
class LineMonitorPanel : public QFrame
{
    Q_OBJECT
public:
    LineMonitorPanel(ScaleLink& link, ReadoutSession& session, ScaleMaintenance& maintenance,
                     QWidget* parent = nullptr);

    void retranslate();
    void updateCounters();

public Q_SLOTS:
    void clearLineMonitors();
    void copyLineMonitors();

private:
    ScaleLink& m_link;
    QPlainTextEdit* m_memoRx = nullptr;
    QPlainTextEdit* m_memoTx = nullptr;
    QPlainTextEdit* m_memoProtocol = nullptr;
    QPlainTextEdit* m_memoDebug = nullptr;
    QLabel* m_rxCountLabel = nullptr;
    QLabel* m_txCountLabel = nullptr;
    QPushButton* m_clearMonitorsButton = nullptr;
    QPushButton* m_copyMonitorsButton = nullptr;
};
