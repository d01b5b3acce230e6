#pragma once

#include "core/scale/readoutsession.h"
#include "core/scale/scalelink.h"

#include <QDialog>
#include <QHash>

class Tdm;
class QComboBox;
class QDateEdit;
class QFrame;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QTableView;

// Reads the scale: opens modally, runs the readout session and closes when it is done. Returns
// true when series were stored (the caller then reloads its list).
bool runScaleReadout(Tdm& dm, QWidget* parent);

// The readout window: the session's texts, the header list and the weighing list of the scale,
// the progress of the download, and in debug mode the debug bar and the line monitors.
class TfrmScale : public QDialog
{
    Q_OBJECT
public:
    TfrmScale(Tdm& dm, QWidget* parent = nullptr);
    ~TfrmScale() override;

    ReadoutSession& session() { return m_session; }
    ScaleLink& link() { return m_link; }
    bool stored() const { return m_session.storedSeries() > 0 || m_debugStored; }

public Q_SLOTS:
    void grdIDsDblClick();
    void btnSpeichernClick();
    void btnAlleSpeichernClick();
    void btnTranslateClick();
    void btnMemoLoeschenClick();
    void btnZwischenablageClick();
    void reject() override;
    void done(int r) override;

protected:
    void showEvent(QShowEvent* e) override;

private:
    void runSession();
    void retranslate();
    void resetView();
    void showProgress(int k, int n, int parsed, int expected, int blocks);
    void fitColumns(QTableView* view, int firstRow, int lastRow);
    void updateCounters();

    Tdm& m_dm;
    ScaleLink m_link;
    ReadoutSession m_session;
    bool m_started = false;
    bool m_busy = false;         // a session, a store or a download runs inside this window
    bool m_closeAfterRun = false;
    bool m_debugStored = false;
    QHash<QTableView*, QList<int>> m_widths; // widest cell text per column, for column fitting

    QLabel* lblIDStatus = nullptr;
    QLabel* lblvn = nullptr;
    QDateEdit* dtpDate = nullptr;
    QComboBox* cbPorts = nullptr;
    QFrame* pnlspook = nullptr;
    QPushButton* btnTranslate = nullptr;
    QLabel* lbldebugs = nullptr;
    QPushButton* btnSpeichern = nullptr;
    QPushButton* btnAlleSpeichern = nullptr;
    QLabel* lblvvn = nullptr;
    QLabel* lblOffset = nullptr;
    QLabel* lbltemp = nullptr;
    QPushButton* btnClose = nullptr;
    QFrame* pnlProgress = nullptr;
    QLabel* lblProgress = nullptr;
    QProgressBar* pbBlocks = nullptr;
    QTableView* grdIDs = nullptr;
    QLabel* lblTestseriesInfo = nullptr;
    QTableView* grdTestseries = nullptr;
    QFrame* pnlMonitor = nullptr;
    QPlainTextEdit* memoRx = nullptr;
    QPlainTextEdit* memoTx = nullptr;
    QPlainTextEdit* memoProtocol = nullptr;
    QPlainTextEdit* memoDebug = nullptr;
    QLabel* lblRxCount = nullptr;
    QLabel* lblTxCount = nullptr;
    QPushButton* btnMemoLoeschen = nullptr;
    QPushButton* btnZwischenablage = nullptr;
    QPushButton* btnAbbrechen = nullptr;
    QFrame* pnlBluetooth = nullptr;
    QLineEdit* edtBluetooth = nullptr;
    QPushButton* btnBluetoothSend = nullptr;
    QPushButton* btnBluetooth01 = nullptr;
    QPushButton* btnBluetooth00 = nullptr;
};
