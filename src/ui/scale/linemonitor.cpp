/*
 * Lays out four read-only text panes, two counter labels, the clear and copy buttons and a
 * BluetoothPanel in one row. ReadoutSession fills the protocol and debug panes. ScaleLink fills
 * the received and sent panes and reports counter changes. Sent text is appended as a line per
 * signal, while received text is joined onto the end with no line break added. The clear button
 * empties only the received and sent panes and resets the link's monitors.
 */
#include "ui/scale/linemonitor.h"

#include "core/scale/readoutsession.h"
#include "core/scale/scalelink.h"
#include "ui/scale/bluetoothpanel.h"

#include <QApplication>
#include <QClipboard>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QVBoxLayout>

namespace {

QPlainTextEdit* makeMemo(QWidget* parent, const char* name)
{
    auto* m = new QPlainTextEdit(parent);
    m->setObjectName(QLatin1String(name));
    m->setReadOnly(true);
    m->setLineWrapMode(QPlainTextEdit::NoWrap);
    QFont f(QStringLiteral("monospace"));
    // The style hint makes Qt pick a fixed-pitch font even when no family is named "monospace".
    f.setStyleHint(QFont::Monospace);
    m->setFont(f);
    return m;
}

} // namespace

LineMonitorPanel::LineMonitorPanel(ScaleLink& link, ReadoutSession& session, ScaleMaintenance& maintenance,
                                   QWidget* parent)
    : QFrame(parent), m_link(link)
{
    setObjectName(QStringLiteral("pnlMonitor"));
    m_memoRx = makeMemo(this, "memoRx");
    m_memoTx = makeMemo(this, "memoTx");
    m_memoProtocol = makeMemo(this, "memoProtocol");
    m_memoDebug = makeMemo(this, "memoDebug");
    m_rxCountLabel = new QLabel(this);
    m_rxCountLabel->setObjectName(QStringLiteral("lblRxCount"));
    m_txCountLabel = new QLabel(this);
    m_txCountLabel->setObjectName(QStringLiteral("lblTxCount"));
    m_clearMonitorsButton = new QPushButton(this);
    m_clearMonitorsButton->setObjectName(QStringLiteral("btnMemoLoeschen"));
    m_copyMonitorsButton = new QPushButton(this);
    m_copyMonitorsButton->setObjectName(QStringLiteral("btnZwischenablage"));
    auto* mon = new QHBoxLayout(this);
    mon->setContentsMargins(0, 0, 0, 0);
    auto* rxCol = new QVBoxLayout;
    rxCol->addWidget(m_rxCountLabel);
    rxCol->addWidget(m_memoRx);
    auto* txCol = new QVBoxLayout;
    txCol->addWidget(m_txCountLabel);
    txCol->addWidget(m_memoTx);
    auto* memoCol = new QVBoxLayout;
    memoCol->addWidget(m_memoProtocol);
    memoCol->addWidget(m_memoDebug);
    auto* buttons = new QVBoxLayout;
    buttons->addWidget(m_clearMonitorsButton);
    buttons->addWidget(m_copyMonitorsButton);
    buttons->addStretch(1);
    mon->addLayout(rxCol, 2);
    mon->addLayout(txCol, 2);
    mon->addLayout(memoCol, 1);
    mon->addLayout(buttons);
    // The Bluetooth panel is given a parent, so it is owned and deleted with this panel.
    mon->addWidget(new BluetoothPanel(maintenance, this));

    connect(&session, &ReadoutSession::protocolMemo, m_memoProtocol, &QPlainTextEdit::appendPlainText);
    connect(&session, &ReadoutSession::debugMemo, m_memoDebug, &QPlainTextEdit::appendPlainText);
    connect(&m_link, &ScaleLink::txMonitor, m_memoTx, &QPlainTextEdit::appendPlainText);
    connect(&m_link, &ScaleLink::rxMonitor, this, [this](const QString& text) {
        // Received text is inserted at the end without a new paragraph, so chunks from the line
        // run on as one stream. Inserting through a cursor does not scroll the view, so the scroll
        // bar is moved to the bottom by hand.
        QTextCursor c(m_memoRx->document());
        c.movePosition(QTextCursor::End);
        c.insertText(text);
        m_memoRx->verticalScrollBar()->setValue(m_memoRx->verticalScrollBar()->maximum());
    });
    connect(&m_link, &ScaleLink::countersChanged, this, &LineMonitorPanel::updateCounters);
    connect(m_clearMonitorsButton, &QPushButton::clicked, this, &LineMonitorPanel::clearLineMonitors);
    connect(m_copyMonitorsButton, &QPushButton::clicked, this, &LineMonitorPanel::copyLineMonitors);
}

void LineMonitorPanel::retranslate()
{
    // These captions are fixed German texts and do not go through a translator.
    m_clearMonitorsButton->setText(QStringLiteral("Memo löschen"));
    m_copyMonitorsButton->setText(QStringLiteral("Zwischenablage"));
}

void LineMonitorPanel::updateCounters()
{
    // The RX label shows the link's tickCount, and the TX label shows its txCount.
    m_rxCountLabel->setText(
        QString::asprintf("RX Count: %llu", static_cast<unsigned long long>(m_link.tickCount())));
    m_txCountLabel->setText(
        QString::asprintf("TX Count: %llu", static_cast<unsigned long long>(m_link.txCount())));
}

void LineMonitorPanel::clearLineMonitors()
{
    m_memoRx->clear();
    m_memoTx->clear();
    m_link.clearMonitors();
    // The labels are set to 0 directly, without asking the link, and the protocol and debug panes
    // are kept.
    m_rxCountLabel->setText(QStringLiteral("RX Count: 0"));
    m_txCountLabel->setText(QStringLiteral("TX Count: 0"));
}

void LineMonitorPanel::copyLineMonitors()
{
    // Only the received pane is copied to the clipboard.
    QApplication::clipboard()->setText(m_memoRx->toPlainText());
}
