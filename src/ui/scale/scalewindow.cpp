#include "ui/scale/scalewindow.h"

#include "core/app/appinfo.h"
#include "core/app/dialogs.h"
#include "core/app/errors.h"
#include "core/db/datamodule.h"
#include "core/printout/branding.h"
#include "core/scale/comports.h"
#include "ui/common/widgetdialogs.h"
#include "ui/i18n/translatoreditor.h"
#include "ui/printout/printout.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDateEdit>
#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollBar>
#include <QSplitter>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>

bool runScaleReadout(Tdm& dm, QWidget* parent)
{
    TfrmScale w(dm, parent);
    w.exec();
    return w.stored();
}

namespace {

QTableView* makeGrid(QWidget* parent, const char* name)
{
    auto* v = new QTableView(parent);
    v->setObjectName(QLatin1String(name));
    v->setSelectionBehavior(QAbstractItemView::SelectRows);
    v->setSelectionMode(QAbstractItemView::SingleSelection);
    v->setEditTriggers(QAbstractItemView::NoEditTriggers);
    v->verticalHeader()->hide();
    v->verticalHeader()->setDefaultSectionSize(v->fontMetrics().height() + 6);
    return v;
}

QPlainTextEdit* makeMemo(QWidget* parent, const char* name)
{
    auto* m = new QPlainTextEdit(parent);
    m->setObjectName(QLatin1String(name));
    m->setReadOnly(true);
    m->setLineWrapMode(QPlainTextEdit::NoWrap);
    QFont f(QStringLiteral("monospace"));
    f.setStyleHint(QFont::Monospace);
    m->setFont(f);
    return m;
}

} // namespace

TfrmScale::TfrmScale(Tdm& dm, QWidget* parent)
    : QDialog(parent), m_dm(dm), m_link(dm, dm.dialogs()), m_session(dm, dm.dialogs(), m_link)
{
    setObjectName(QStringLiteral("frmScale"));
    // Both lists side by side with all their columns, in every language, on a 1280x800 screen.
    resize(1120, 700);
    const bool debug = AppInfo::debugMode();

    // Top bar: status, date, version.
    auto* top = new QFrame(this);
    top->setObjectName(QStringLiteral("pnlTop"));
    top->setFrameShape(QFrame::StyledPanel);
    lblIDStatus = new QLabel(top);
    lblIDStatus->setObjectName(QStringLiteral("lblIDStatus"));
    QFont bold = lblIDStatus->font();
    bold.setBold(true);
    lblIDStatus->setFont(bold);
    dtpDate = new QDateEdit(QDate::currentDate(), top);
    dtpDate->setObjectName(QStringLiteral("dtpDate"));
    dtpDate->setEnabled(false);
    lblvn = new QLabel(QStringLiteral("VN"), top);
    lblvn->setObjectName(QStringLiteral("lblvn"));
    lblvn->hide();
    cbPorts = new QComboBox(top);
    cbPorts->setObjectName(QStringLiteral("cbPorts"));
    cbPorts->hide();
    auto* topRow = new QHBoxLayout(top);
    topRow->addWidget(lblIDStatus, 1);
    topRow->addWidget(cbPorts);
    topRow->addWidget(dtpDate);
    topRow->addWidget(lblvn);

    // Debug bar.
    pnlspook = new QFrame(this);
    pnlspook->setObjectName(QStringLiteral("pnlspook"));
    pnlspook->setFrameShape(QFrame::StyledPanel);
    btnTranslate = new QPushButton(QStringLiteral("Translate"), pnlspook);
    btnTranslate->setObjectName(QStringLiteral("btnTranslate"));
    lbldebugs = new QLabel(pnlspook);
    lbldebugs->setObjectName(QStringLiteral("lbldebugs"));
    btnSpeichern = new QPushButton(pnlspook);
    btnSpeichern->setObjectName(QStringLiteral("btnSpeichern"));
    // Recovery for the technician: the scale's whole list, and every series the database lacks.
    btnAlleSpeichern = new QPushButton(QStringLiteral("Alle fehlenden speichern"), pnlspook);
    btnAlleSpeichern->setObjectName(QStringLiteral("btnAlleSpeichern"));
    lblvvn = new QLabel(pnlspook);
    lblvvn->setObjectName(QStringLiteral("lblvvn"));
    lblOffset = new QLabel(pnlspook);
    lblOffset->setObjectName(QStringLiteral("lblOffset"));
    lbltemp = new QLabel(pnlspook);
    lbltemp->setObjectName(QStringLiteral("lbltemp"));
    btnClose = new QPushButton(QStringLiteral("Close"), pnlspook);
    btnClose->setObjectName(QStringLiteral("btnClose"));
    auto* spook = new QHBoxLayout(pnlspook);
    spook->addWidget(btnTranslate);
    spook->addWidget(lbldebugs, 1);
    spook->addWidget(btnSpeichern);
    spook->addWidget(btnAlleSpeichern);
    spook->addWidget(lblvvn);
    spook->addWidget(lblOffset);
    spook->addWidget(lbltemp);
    spook->addWidget(btnClose);
    pnlspook->setVisible(debug);

    // Progress of the download: series k of n, weighings and blocks of the current series.
    pnlProgress = new QFrame(this);
    pnlProgress->setObjectName(QStringLiteral("pnlProgress"));
    lblProgress = new QLabel(pnlProgress);
    lblProgress->setObjectName(QStringLiteral("lblProgress"));
    pbBlocks = new QProgressBar(pnlProgress);
    pbBlocks->setObjectName(QStringLiteral("pbBlocks"));
    pbBlocks->setTextVisible(false);
    auto* prog = new QHBoxLayout(pnlProgress);
    prog->setContentsMargins(0, 0, 0, 0);
    prog->addWidget(lblProgress, 1);
    prog->addWidget(pbBlocks, 1);
    pnlProgress->hide();

    // The two lists.
    grdIDs = makeGrid(this, "grdIDs");
    grdIDs->setModel(&m_link.headers);
    grdTestseries = makeGrid(this, "grdTestseries");
    grdTestseries->setModel(&m_link.weighings);
    lblTestseriesInfo = new QLabel(this);
    lblTestseriesInfo->setObjectName(QStringLiteral("lblTestseriesInfo"));
    auto* right = new QWidget(this);
    auto* rightBox = new QVBoxLayout(right);
    rightBox->setContentsMargins(0, 0, 0, 0);
    rightBox->addWidget(lblTestseriesInfo);
    rightBox->addWidget(grdTestseries, 1);
    auto* split = new QSplitter(this);
    split->addWidget(grdIDs);
    split->addWidget(right);
    split->setStretchFactor(1, 1);

    // Monitors (debug mode).
    pnlMonitor = new QFrame(this);
    pnlMonitor->setObjectName(QStringLiteral("pnlMonitor"));
    memoRx = makeMemo(pnlMonitor, "memoRx");
    memoTx = makeMemo(pnlMonitor, "memoTx");
    memoProtocol = makeMemo(pnlMonitor, "memoProtocol");
    memoDebug = makeMemo(pnlMonitor, "memoDebug");
    lblRxCount = new QLabel(pnlMonitor);
    lblRxCount->setObjectName(QStringLiteral("lblRxCount"));
    lblTxCount = new QLabel(pnlMonitor);
    lblTxCount->setObjectName(QStringLiteral("lblTxCount"));
    btnMemoLoeschen = new QPushButton(pnlMonitor);
    btnMemoLoeschen->setObjectName(QStringLiteral("btnMemoLoeschen"));
    btnZwischenablage = new QPushButton(pnlMonitor);
    btnZwischenablage->setObjectName(QStringLiteral("btnZwischenablage"));
    auto* mon = new QHBoxLayout(pnlMonitor);
    mon->setContentsMargins(0, 0, 0, 0);
    auto* rxCol = new QVBoxLayout;
    rxCol->addWidget(lblRxCount);
    rxCol->addWidget(memoRx);
    auto* txCol = new QVBoxLayout;
    txCol->addWidget(lblTxCount);
    txCol->addWidget(memoTx);
    auto* memoCol = new QVBoxLayout;
    memoCol->addWidget(memoProtocol);
    memoCol->addWidget(memoDebug);
    auto* monButtons = new QVBoxLayout;
    monButtons->addWidget(btnMemoLoeschen);
    monButtons->addWidget(btnZwischenablage);
    monButtons->addStretch(1);
    mon->addLayout(rxCol, 2);
    mon->addLayout(txCol, 2);
    mon->addLayout(memoCol, 1);
    mon->addLayout(monButtons);
    // Bluetooth module commands: the two fixed ones and a typed text.
    pnlBluetooth = new QFrame(pnlMonitor);
    pnlBluetooth->setObjectName(QStringLiteral("pnlBluetooth"));
    edtBluetooth = new QLineEdit(pnlBluetooth);
    edtBluetooth->setObjectName(QStringLiteral("edtBluetooth"));
    btnBluetoothSend = new QPushButton(QStringLiteral("A + Text"), pnlBluetooth);
    btnBluetoothSend->setObjectName(QStringLiteral("btnBluetoothSend"));
    btnBluetooth01 = new QPushButton(QStringLiteral("A 00 01"), pnlBluetooth);
    btnBluetooth01->setObjectName(QStringLiteral("btnBluetooth01"));
    btnBluetooth00 = new QPushButton(QStringLiteral("A 00 00"), pnlBluetooth);
    btnBluetooth00->setObjectName(QStringLiteral("btnBluetooth00"));
    auto* bt = new QVBoxLayout(pnlBluetooth);
    bt->setContentsMargins(0, 0, 0, 0);
    bt->addWidget(edtBluetooth);
    bt->addWidget(btnBluetoothSend);
    bt->addWidget(btnBluetooth01);
    bt->addWidget(btnBluetooth00);
    bt->addStretch(1);
    mon->addWidget(pnlBluetooth);
    pnlMonitor->setVisible(debug);
    pnlMonitor->setMinimumHeight(debug ? 160 : 0);

    btnAbbrechen = new QPushButton(this);
    btnAbbrechen->setObjectName(QStringLiteral("btnAbbrechen"));
    auto* bottom = new QHBoxLayout;
    bottom->addStretch(1);
    bottom->addWidget(btnAbbrechen);

    auto* box = new QVBoxLayout(this);
    box->setContentsMargins(4, 4, 4, 4);
    box->addWidget(top);
    box->addWidget(pnlspook);
    box->addWidget(pnlProgress);
    box->addWidget(split, 3);
    box->addWidget(pnlMonitor, 1);
    box->addLayout(bottom);

    // Session and link to widgets.
    connect(&m_session, &ReadoutSession::statusText, lblIDStatus, &QLabel::setText);
    connect(&m_link, &ScaleLink::statusText, lblIDStatus, &QLabel::setText);
    connect(&m_session, &ReadoutSession::seriesText, lblTestseriesInfo, &QLabel::setText);
    connect(&m_link, &ScaleLink::seriesText, lblTestseriesInfo, &QLabel::setText);
    connect(&m_session, &ReadoutSession::versionText, this, [this](const QString& t, bool debugLabel, bool makeVisible) {
        QLabel* l = debugLabel ? lblvvn : lblvn;
        l->setText(t);
        if (makeVisible)
            l->show();
    });
    connect(&m_session, &ReadoutSession::offsetText, lblOffset, &QLabel::setText);
    connect(&m_session, &ReadoutSession::debugLabel, lbldebugs, &QLabel::setText);
    connect(&m_session, &ReadoutSession::newDataLabel, lbltemp, &QLabel::setText);
    connect(&m_session, &ReadoutSession::portsListed, this, [this](const QStringList& ports) {
        cbPorts->clear();
        for (const QString& p : ports)
            cbPorts->addItem(ComPorts::displayName(p), p);
    });
    connect(&m_session, &ReadoutSession::portSelected, cbPorts, &QComboBox::setCurrentIndex);
    connect(&m_session, &ReadoutSession::viewReset, this, &TfrmScale::resetView);
    connect(&m_session, &ReadoutSession::showTestPanel, this, [this] {
        pnlspook->show();
        pnlMonitor->show();
    });
    connect(&m_session, &ReadoutSession::progress, this, &TfrmScale::showProgress);
    connect(&m_session, &ReadoutSession::progressReset, pnlProgress, &QWidget::hide);
    connect(&m_link, &ScaleLink::protocolMemo, memoProtocol, &QPlainTextEdit::appendPlainText);
    connect(&m_link, &ScaleLink::debugMemo, memoDebug, &QPlainTextEdit::appendPlainText);
    connect(&m_link, &ScaleLink::txMonitor, memoTx, &QPlainTextEdit::appendPlainText);
    connect(&m_link, &ScaleLink::rxMonitor, this, [this](const QString& text) {
        QTextCursor c(memoRx->document());
        c.movePosition(QTextCursor::End);
        c.insertText(text);
        memoRx->verticalScrollBar()->setValue(memoRx->verticalScrollBar()->maximum());
    });
    connect(&m_link, &ScaleLink::countersChanged, this, &TfrmScale::updateCounters);

    // Columns are fitted as rows arrive, so that a long series does not measure every row
    // again with every block.
    for (QTableView* v : {grdIDs, grdTestseries}) {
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

    connect(grdIDs, &QTableView::doubleClicked, this, &TfrmScale::grdIDsDblClick);
    connect(btnSpeichern, &QPushButton::clicked, this, &TfrmScale::btnSpeichernClick);
    connect(btnAlleSpeichern, &QPushButton::clicked, this, &TfrmScale::btnAlleSpeichernClick);
    connect(btnTranslate, &QPushButton::clicked, this, &TfrmScale::btnTranslateClick);
    connect(btnClose, &QPushButton::clicked, this, &TfrmScale::reject);
    connect(btnMemoLoeschen, &QPushButton::clicked, this, &TfrmScale::btnMemoLoeschenClick);
    connect(btnZwischenablage, &QPushButton::clicked, this, &TfrmScale::btnZwischenablageClick);
    connect(btnAbbrechen, &QPushButton::clicked, this, &TfrmScale::reject);
    connect(btnBluetoothSend, &QPushButton::clicked, this, [this] {
        m_link.AktivateBluetooth(edtBluetooth->text().toLatin1());
    });
    connect(btnBluetooth01, &QPushButton::clicked, this, [this] { m_link.send_command(QByteArray("A\x00\x01", 3)); });
    connect(btnBluetooth00, &QPushButton::clicked, this, [this] { m_link.send_command(QByteArray("A\x00\x00", 3)); });

    // The session's boxes centre on this window while it is open.
    if (auto* wd = dynamic_cast<WidgetDialogs*>(&m_dm.dialogs()))
        wd->setReference(Dialogs::Reference::Scale, this);

    retranslate();
    updateCounters();
}

TfrmScale::~TfrmScale()
{
    if (auto* wd = dynamic_cast<WidgetDialogs*>(&m_dm.dialogs()))
        wd->setReference(Dialogs::Reference::Scale, nullptr);
}

void TfrmScale::retranslate()
{
    setWindowTitle(m_dm.tr(QStringLiteral("Waage einlesen")));
    btnSpeichern->setText(QStringLiteral("Speichern"));
    btnMemoLoeschen->setText(QStringLiteral("Memo löschen"));
    btnZwischenablage->setText(QStringLiteral("Zwischenablage"));
    btnAbbrechen->setText(m_dm.tr(QStringLiteral("Abbrechen")));
    QStringList ht;
    for (const QString& t : HeaderListModel::germanTitles())
        ht << m_dm.tr(t);
    m_link.headers.setTitles(ht);
    QStringList wt;
    for (const QString& t : WeighingListModel::germanTitles())
        wt << m_dm.tr(t);
    m_link.weighings.setTitles(wt);
}

void TfrmScale::resetView()
{
    // Only what the farmer needs is shown; the raw columns stay in the models for the debug tools.
    for (int c : {HeaderListModel::ColUt, HeaderListModel::ColTz, HeaderListModel::ColAddr})
        grdIDs->setColumnHidden(c, true);
    for (int c : {WeighingListModel::ColAddr, WeighingListModel::ColZeit, WeighingListModel::ColUt,
                  WeighingListModel::ColTz, WeighingListModel::ColData})
        grdTestseries->setColumnHidden(c, true);
    m_widths.clear();
    fitColumns(grdIDs, 0, m_link.headers.size() - 1);
    fitColumns(grdTestseries, 0, m_link.weighings.size() - 1);
    lblIDStatus->clear();
    lblTestseriesInfo->clear();
    cbPorts->hide();
    dtpDate->setDate(QDate::currentDate());
    lblvn->hide();
    pnlProgress->hide();
}

void TfrmScale::fitColumns(QTableView* view, int firstRow, int lastRow)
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
        if (view->isColumnHidden(c))
            continue;
        for (int r = firstRow; r <= lastRow; ++r)
            w[c] = qMax(w[c], fm.horizontalAdvance(m->index(r, c).data().toString()));
        view->setColumnWidth(c, w[c] + 28);
    }
    if (view == grdIDs) {
        // The header list is what the farmer decides on: all its columns stay in view instead
        // of hiding behind the splitter.
        int total = 2 * grdIDs->frameWidth() + grdIDs->verticalScrollBar()->sizeHint().width();
        for (int c = 0; c < m->columnCount(); ++c)
            if (!view->isColumnHidden(c))
                total += view->columnWidth(c);
        grdIDs->setMinimumWidth(total);
    }
}

void TfrmScale::showProgress(int k, int n, int parsed, int expected, int blocks)
{
    pnlProgress->show();
    // A series shown by a double click on the header list is no part of a storing run: no "k of n".
    const QString weighings =
        m_dm.tr(QStringLiteral("%1 von %2 Wägungen, Blöcke %3"))
            .arg(QString::number(parsed), QString::number(expected), QString::number(blocks));
    lblProgress->setText(n > 0 ? m_dm.tr(QStringLiteral("Messreihe %1 von %2: %3"))
                                     .arg(QString::number(k), QString::number(n), weighings)
                               : weighings);
    pbBlocks->setRange(0, qMax(1, expected));
    pbBlocks->setValue(qMin(parsed, qMax(1, expected)));
}

void TfrmScale::updateCounters()
{
    lblRxCount->setText(QString::asprintf("RX Count: %llu", static_cast<unsigned long long>(m_link.tickCount)));
    lblTxCount->setText(QString::asprintf("TX Count: %llu", static_cast<unsigned long long>(m_link.txCount)));
}

void TfrmScale::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    if (m_started)
        return;
    m_started = true;
    // The session runs once the window is on screen, so that its boxes have a window to sit on.
    QTimer::singleShot(0, this, &TfrmScale::runSession);
}

void TfrmScale::runSession()
{
    // The distributor's caption, as every branded window shows it.
    Printout::InfoDistributor(this, Branding::CheckDistributor(Branding::distributorValue()));
    m_busy = true;
    int end = 99;
    try {
        end = m_session.run();
    } catch (const std::exception& e) {
        m_dm.dialogs().showError(QString::fromUtf8(e.what()));
    }
    m_busy = false;
    if (end == 99 || m_closeAfterRun)
        done(m_session.storedSeries() > 0 ? Accepted : Rejected);
}

void TfrmScale::reject()
{
    if (m_busy) {
        // Cancel stops the download now; the window closes when the session has unwound.
        m_closeAfterRun = true;
        m_session.cancel();
        m_link.cancelWaits();
        return;
    }
    QDialog::reject();
}

void TfrmScale::done(int r)
{
    if (m_busy) {
        reject();
        return;
    }
    m_session.sessionClosed();
    QDialog::done(r);
}

void TfrmScale::grdIDsDblClick()
{
    if (m_busy)
        return;
    const int row = grdIDs->currentIndex().row();
    if (!m_link.headerComplete || m_link.headers.size() == 0 || row < 0) {
        m_dm.dialogs().showError(m_dm.tr(QStringLiteral("Fehler: es sind keine Messreihen vorhanden")));
        return;
    }
    // Shown only, not stored: the blocks arrive while the window waits for the next click.
    m_link.clearCancel();
    m_link.GetMessdaten(row);
}

void TfrmScale::btnSpeichernClick()
{
    if (m_busy)
        return;
    m_busy = true;
    m_link.clearCancel();
    bool ok = false;
    try {
        ok = m_session.safe_and_getdaten();
    } catch (const FlokaError& e) {
        m_dm.dialogs().showError(e.text());
    }
    m_busy = false;
    if (ok) {
        m_debugStored = true;
        lbldebugs->setText(QStringLiteral("Gespeichert"));
    }
    if (m_closeAfterRun)
        done(Rejected);
}

void TfrmScale::btnAlleSpeichernClick()
{
    if (m_busy) return;
    m_busy = true;
    m_link.clearCancel();
    bool ok = false;
    try {
        ok = m_session.storeAllMissing();
    } catch (const FlokaError& e) {
        m_dm.dialogs().showError(e.text());
    }
    m_busy = false;
    if (ok) m_debugStored = true;
    lbldebugs->setText(ok ? QStringLiteral("Gespeichert") : QStringLiteral("nicht gespeichert"));
    if (m_closeAfterRun) done(Rejected);
}

void TfrmScale::btnTranslateClick()
{
    TTransForm editor(m_dm.Translator1, m_dm.dialogs(), this);
    editor.exec();
    retranslate();
}

void TfrmScale::btnMemoLoeschenClick()
{
    memoRx->clear();
    memoTx->clear();
    m_link.clearMonitors();
    lblRxCount->setText(QStringLiteral("RX Count: 0"));
    lblTxCount->setText(QStringLiteral("TX Count: 0"));
}

void TfrmScale::btnZwischenablageClick()
{
    QApplication::clipboard()->setText(memoRx->toPlainText());
}
