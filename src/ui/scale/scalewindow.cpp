#include "ui/scale/scalewindow.h"

#include "core/app/appinfo.h"
#include "core/app/dialogs.h"
#include "core/app/errors.h"
#include "core/db/datamodule.h"
#include "core/printout/branding.h"
#include "core/scale/accesscode.h"
#include "ui/common/widgetdialogs.h"
#include "ui/i18n/translatoreditor.h"
#include "ui/printout/printout.h"
#include "ui/scale/downloadprogress.h"
#include "ui/scale/frmsettings.h"
#include "ui/scale/frmsn.h"
#include "ui/scale/linemonitor.h"
#include "ui/scale/readoutdebugbar.h"
#include "ui/scale/readoutlists.h"
#include "ui/scale/readouttopbar.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMenuBar>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

bool runScaleReadout(Tdm& dm, QWidget* parent)
{
    TfrmScale w(dm, parent);
    w.exec();
    return w.stored();
}

void runParameterMode(Tdm& dm, QWidget* parent)
{
    TfrmScale w(dm, parent);
    w.session().parameterMode = true;
    w.exec();
}

TfrmScale::TfrmScale(Tdm& dm, QWidget* parent)
    : QDialog(parent), m_dm(dm), m_link(dm, dm.dialogs()), m_questions(dm, dm.dialogs()),
      m_session(dm, dm.dialogs(), m_link)
{
    setObjectName(QStringLiteral("frmScale"));
    // Both lists side by side with all their columns, in every language, on a 1280x800 screen.
    resize(1120, 700);
    m_session.setQuestions(&m_questions);
    buildPanels(AppInfo::debugMode());
    connectSession();

    // The session's boxes centre on this window while it is open.
    m_dm.dialogs().setReference(Dialogs::Reference::Scale, this);

    retranslate();
    m_monitor->updateCounters();
}

TfrmScale::~TfrmScale()
{
    m_dm.dialogs().setReference(Dialogs::Reference::Scale, nullptr);
}

void TfrmScale::buildPanels(bool debug)
{
    m_top = new ReadoutTopBar(m_session, m_link, this);
    m_debugBar = new ReadoutDebugBar(m_session, this);
    m_debugBar->setVisible(debug);
    m_progress = new DownloadProgressPanel(m_dm, m_session, this);
    m_lists = new ReadoutLists(m_session, m_link, this);
    m_monitor = new LineMonitorPanel(m_link, this);
    m_monitor->setVisible(debug);
    m_monitor->setMinimumHeight(debug ? 160 : 0);

    btnAbbrechen = new QPushButton(this);
    btnAbbrechen->setObjectName(QStringLiteral("btnAbbrechen"));
    auto* bottom = new QHBoxLayout;
    bottom->addStretch(1);
    bottom->addWidget(btnAbbrechen);

    auto* box = new QVBoxLayout(this);
    box->setContentsMargins(4, 4, 4, 4);
    box->addWidget(m_top);
    box->addWidget(m_debugBar);
    box->addWidget(m_progress);
    box->addWidget(m_lists, 3);
    box->addWidget(m_monitor, 1);
    box->addLayout(bottom);

    // The technician's menu, shown in debug mode like the other tools.
    auto* menu = new QMenuBar(this);
    menu->setObjectName(QStringLiteral("mnuScale"));
    actEinstellungen = menu->addAction(QString());
    actEinstellungen->setObjectName(QStringLiteral("Einstellungen1"));
    actEinstellungen->setVisible(debug);
    menu->setVisible(debug);
    box->setMenuBar(menu);

    connect(actEinstellungen, &QAction::triggered, this, &TfrmScale::EinstellungenClick);
    connect(m_lists, &ReadoutLists::headerDoubleClicked, this, &TfrmScale::grdIDsDblClick);
    connect(m_debugBar, &ReadoutDebugBar::storeClicked, this, &TfrmScale::btnSpeichernClick);
    connect(m_debugBar, &ReadoutDebugBar::storeAllMissingClicked, this, &TfrmScale::btnAlleSpeichernClick);
    connect(m_debugBar, &ReadoutDebugBar::translateClicked, this, &TfrmScale::btnTranslateClick);
    connect(m_debugBar, &ReadoutDebugBar::closeClicked, this, &TfrmScale::reject);
    connect(btnAbbrechen, &QPushButton::clicked, this, &TfrmScale::reject);
}

void TfrmScale::connectSession()
{
    // What spans the panels: the version goes to the debug bar or the top bar, the debug
    // state shows the technician's panels, and a new session resets them all.
    connect(&m_session, &ReadoutSession::versionText, this,
            [this](const QString& t, bool debugLabel, bool makeVisible) {
                QLabel* l = debugLabel ? m_debugBar->versionLabel() : m_top->versionLabel();
                l->setText(t);
                if (makeVisible) l->show();
            });
    connect(&m_session, &ReadoutSession::viewReset, this, &TfrmScale::resetView);
    connect(&m_session, &ReadoutSession::parameterWindowRequested, this, &TfrmScale::showParameterWindow);
    connect(&m_session, &ReadoutSession::showTestPanel, this, [this] {
        m_debugBar->show();
        m_monitor->show();
    });
}

void TfrmScale::retranslate()
{
    setWindowTitle(m_dm.tr(QStringLiteral("Waage einlesen")));
    m_debugBar->retranslate();
    m_monitor->retranslate();
    btnAbbrechen->setText(m_dm.tr(QStringLiteral("Abbrechen")));
    actEinstellungen->setText(m_dm.tr(QStringLiteral("Einstellungen")));
    QStringList ht;
    for (const QString& t : HeaderListModel::germanTitles())
        ht << m_dm.tr(t);
    QStringList wt;
    for (const QString& t : WeighingListModel::germanTitles())
        wt << m_dm.tr(t);
    m_link.setListTitles(ht, wt);
}

void TfrmScale::resetView()
{
    m_lists->reset();
    m_top->reset();
    m_progress->hide();
}

void TfrmScale::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    if (m_started) return;
    m_started = true;
    // The session runs once the window is on screen, so that its boxes have a window to sit on.
    QTimer::singleShot(0, this, &TfrmScale::runSession);
}

void TfrmScale::runSession()
{
    // The distributor's caption, as every branded window shows it.
    Printout::InfoDistributor(this, Branding::CheckDistributor(Branding::distributorValue()));
    setBusy(true);
    ReadoutState end = ReadoutState::Close;
    try {
        end = m_session.run();
    } catch (const std::exception& e) {
        m_dm.dialogs().showError(QString::fromUtf8(e.what()));
    }
    setBusy(false);
    if (end == ReadoutState::Close || m_closeAfterRun)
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
    if (m_busy) return;
    const int row = m_lists->currentHeaderRow();
    if (!m_link.headerComplete() || m_link.headers().size() == 0 || row < 0) {
        m_dm.dialogs().showError(m_dm.tr(QStringLiteral("Fehler: es sind keine Messreihen vorhanden")));
        return;
    }
    // Shown only, not stored: the blocks arrive while the window waits for the next click.
    m_link.clearCancel();
    m_link.GetMessdaten(row);
}

void TfrmScale::btnSpeichernClick()
{
    if (m_busy) return;
    setBusy(true);
    m_link.clearCancel();
    bool ok = false;
    try {
        ok = m_session.safe_and_getdaten();
    } catch (const FlokaError& e) {
        m_dm.dialogs().showError(e.text());
    }
    setBusy(false);
    if (ok) {
        m_debugStored = true;
        m_debugBar->setStatus(QStringLiteral("Gespeichert"));
    }
    if (m_closeAfterRun) done(Rejected);
}

void TfrmScale::btnAlleSpeichernClick()
{
    if (m_busy) return;
    setBusy(true);
    m_link.clearCancel();
    bool ok = false;
    try {
        ok = m_session.storeAllMissing();
    } catch (const FlokaError& e) {
        m_dm.dialogs().showError(e.text());
    }
    setBusy(false);
    if (ok) m_debugStored = true;
    m_debugBar->setStatus(ok ? QStringLiteral("Gespeichert") : QStringLiteral("nicht gespeichert"));
    if (m_closeAfterRun) done(Rejected);
}

void TfrmScale::btnTranslateClick()
{
    TranslationEditor editor(m_dm.Translator1, m_dm.dialogs(), this);
    editor.exec();
    retranslate();
}

void TfrmScale::setBusy(bool busy)
{
    m_busy = busy;
    // The settings talk to the scale: not while a session or a download does.
    actEinstellungen->setEnabled(!busy);
}

void TfrmScale::showParameterWindow()
{
    // The session has connected and listed the headers; the port stays open for the window's
    // commands, and the session closes this window once it is gone.
    TfrmSN sn(m_dm, m_link, this);
    sn.exec();
    m_session.parameterMode = false;
}

void TfrmScale::EinstellungenClick()
{
    if (m_busy || !AccessCode::ask(m_dm)) return;
    if (!m_settings) m_settings = new TfrmSettings(m_dm, m_link, this);
    m_settings->readAndShow();
}
