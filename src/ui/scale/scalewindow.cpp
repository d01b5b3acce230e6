#include "ui/scale/scalewindow.h"

#include "core/app/appinfo.h"
#include "core/app/dialogs.h"
#include "core/app/errors.h"
#include "core/db/appcontext.h"
#include "core/printout/branding.h"
#include "core/scale/accesscode.h"
#include "ui/common/widgetdialogs.h"
#include "ui/i18n/translatoreditor.h"
#include "ui/printout/printout.h"
#include "ui/scale/downloadprogress.h"
#include "ui/scale/linemonitor.h"
#include "ui/scale/questionboxes.h"
#include "ui/scale/readoutdebugbar.h"
#include "ui/scale/readoutlists.h"
#include "ui/scale/readouttopbar.h"
#include "ui/scale/scaleparameterswindow.h"
#include "ui/scale/scalesettingswindow.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenuBar>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

bool runScaleReadout(AppContext& dm, QWidget* parent)
{
    ScaleWindow w(dm, parent);
    w.exec();
    return w.stored();
}

void runParameterMode(AppContext& dm, QWidget* parent)
{
    ScaleWindow w(dm, parent);
    ReadoutSession::Options o;
    o.parameterMode = true;
    w.session().setOptions(o);
    w.exec();
}

ScaleWindow::ScaleWindow(AppContext& dm, QWidget* parent)
    : QDialog(parent), m_dm(dm), m_link(dm.eventLog()), m_maintenance(dm.translator(), dm.dialogs(), m_link),
      m_session(dm, dm.dialogs(), m_link)
{
    setObjectName(QStringLiteral("frmScale"));
    // Both lists side by side with all their columns, in every language, on a 1280x800 screen.
    resize(1120, 700);
    m_boxes = QuestionBoxes::attach(m_session, dm.dialogs(), this);
    QuestionBoxes::attach(m_maintenance, dm.dialogs(), this);
    buildPanels(AppInfo::debugMode());
    connectSession();

    // The session's boxes centre on this window while it is open.
    m_dm.dialogs().setReference(Dialogs::Reference::Scale, this);

    retranslate();
    m_monitor->updateCounters();
    updateState();
}

ScaleWindow::~ScaleWindow()
{
    if (QApplication::overrideCursor() && m_view.busy) QApplication::restoreOverrideCursor();
    m_dm.dialogs().setReference(Dialogs::Reference::Scale, nullptr);
}

void ScaleWindow::buildPanels(bool debug)
{
    m_top = new ReadoutTopBar(m_session, this);
    m_debugBar = new ReadoutDebugBar(m_session, this);
    m_debugBar->setVisible(debug);
    m_progress = new DownloadProgressPanel(m_dm, m_session, this);
    m_lists = new ReadoutLists(m_session, this);
    m_monitor = new LineMonitorPanel(m_link, m_session, m_maintenance, this);
    m_monitor->setVisible(debug);
    m_monitor->setMinimumHeight(debug ? 160 : 0);

    m_closeButton = new QPushButton(this);
    m_closeButton->setObjectName(QStringLiteral("btnAbbrechen"));
    auto* bottom = new QHBoxLayout;
    bottom->addStretch(1);
    bottom->addWidget(m_closeButton);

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
    m_settingsAction = menu->addAction(QString());
    m_settingsAction->setObjectName(QStringLiteral("Einstellungen1"));
    m_settingsAction->setVisible(debug);
    menu->setVisible(debug);
    box->setMenuBar(menu);

    connect(m_settingsAction, &QAction::triggered, this, &ScaleWindow::openServiceSettings);
    connect(m_lists, &ReadoutLists::headerDoubleClicked, this, &ScaleWindow::showChosenSeries);
    connect(m_debugBar, &ReadoutDebugBar::storeClicked, this, &ScaleWindow::storeListedSeries);
    connect(m_debugBar, &ReadoutDebugBar::storeAllMissingClicked, this,
            &ScaleWindow::storeEveryMissingSeries);
    connect(m_debugBar, &ReadoutDebugBar::translateClicked, this, &ScaleWindow::editTranslations);
    connect(m_debugBar, &ReadoutDebugBar::closeClicked, this, &ScaleWindow::reject);
    connect(m_closeButton, &QPushButton::clicked, this, &ScaleWindow::reject);
}

void ScaleWindow::connectSession()
{
    // What spans the panels: the version goes to the debug bar or the top bar, the debug
    // state shows the technician's panels, and a new session resets them all.
    connect(&m_session, &ReadoutSession::versionText, this,
            [this](const QString& t, bool debugLabel, bool makeVisible) {
                if (debugLabel)
                    m_debugBar->showVersion(t, makeVisible);
                else
                    m_top->showVersion(t, makeVisible);
            });
    connect(&m_session, &ReadoutSession::viewReset, this, &ScaleWindow::resetView);
    connect(&m_session, &ReadoutSession::stateChanged, this, &ScaleWindow::updateState);
    connect(&m_session, &ReadoutSession::parameterWindowRequested, this,
            [this] { QTimer::singleShot(0, this, &ScaleWindow::showParameterWindow); });
    connect(&m_session, &ReadoutSession::showTestPanel, this, [this] {
        m_debugBar->show();
        m_monitor->show();
    });
    connect(&m_session, &ReadoutSession::storeFinished, this, [this](bool ok) {
        if (ok) m_debugStored = true;
        m_debugBar->setStatus(ok ? QStringLiteral("Gespeichert") : QStringLiteral("nicht gespeichert"));
    });
    connect(&m_session, &ReadoutSession::finished, this, [this](ReadoutState end) {
        if (end == ReadoutState::Close) done(m_session.storedSeries() > 0 ? Accepted : Rejected);
    });
}

ReadoutView ScaleWindow::viewFor(ReadoutState s)
{
    using S = ReadoutState;
    ReadoutView v;
    switch (s) {
    case S::WindowOpen:
    case S::Close:
        // Between jobs: the technician's tools may talk to the scale, and the button closes.
        v.closeCaption = QStringLiteral("Schließen");
        v.settingsEnabled = s == S::WindowOpen;
        v.debugJobsEnabled = s == S::WindowOpen;
        break;
    case S::ParameterMode:
        // The "Parameter" window holds the port.
        v.closeCaption = QStringLiteral("Abbrechen");
        break;
    case S::Idle:
    case S::Decide:
        // No session yet (or any more), or the session decides what to ask.
        v.closeCaption = QStringLiteral("Abbrechen");
        break;
    default:
        if (ReadoutSession::waits(s)) {
            // A question is open: the session waits for the person, not for the scale.
            v.closeCaption = QStringLiteral("Abbrechen");
            break;
        }
        v.closeCaption = QStringLiteral("Abbrechen");
        v.busy = true;
        break;
    }
    return v;
}

void ScaleWindow::updateState()
{
    const ReadoutView v = viewFor(m_session.state());
    if (v.busy != m_view.busy) {
        if (v.busy)
            QApplication::setOverrideCursor(Qt::BusyCursor);
        else if (QApplication::overrideCursor())
            QApplication::restoreOverrideCursor();
    }
    m_view = v;
    m_closeButton->setText(m_dm.tr(v.closeCaption));
    m_settingsAction->setEnabled(v.settingsEnabled);
    m_debugBar->setJobsEnabled(v.debugJobsEnabled);
}

void ScaleWindow::retranslate()
{
    setWindowTitle(m_dm.tr(QStringLiteral("Waage einlesen")));
    m_debugBar->retranslate();
    m_monitor->retranslate();
    m_closeButton->setText(
        m_dm.tr(m_view.closeCaption.isEmpty() ? QStringLiteral("Abbrechen") : m_view.closeCaption));
    m_settingsAction->setText(m_dm.tr(QStringLiteral("Einstellungen")));
    QStringList ht;
    for (const QString& t : HeaderListModel::germanTitles())
        ht << m_dm.tr(t);
    QStringList wt;
    for (const QString& t : WeighingListModel::germanTitles())
        wt << m_dm.tr(t);
    m_session.setListTitles(ht, wt);
}

void ScaleWindow::resetView()
{
    m_lists->reset();
    m_top->reset();
    m_progress->hide();
}

void ScaleWindow::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    if (m_started) return;
    m_started = true;
    // The session starts once the window is on screen, so that its boxes have a window to sit on.
    QTimer::singleShot(0, this, &ScaleWindow::startSession);
}

void ScaleWindow::startSession()
{
    // The distributor's caption, as every branded window shows it.
    Printout::InfoDistributor(this, Branding::CheckDistributor(Branding::distributorValue()));
    m_session.start();
}

void ScaleWindow::reject()
{
    if (m_session.running()) {
        // Cancel stops the session now; it ends in Close, which closes the window.
        m_session.cancel();
        return;
    }
    QDialog::reject();
}

void ScaleWindow::done(int r)
{
    m_session.sessionClosed();
    updateState();
    QDialog::done(r);
}

void ScaleWindow::showChosenSeries()
{
    if (m_session.running()) return;
    // Shown only, not stored: the blocks arrive while the window waits for the next click.
    if (!m_session.showSeries(m_lists->currentHeaderRow()))
        m_dm.dialogs().showError(m_dm.tr(QStringLiteral("Fehler: es sind keine Messreihen vorhanden")));
}

void ScaleWindow::storeListedSeries()
{
    m_session.storeListed();
}

void ScaleWindow::storeEveryMissingSeries()
{
    m_session.storeAllMissing();
}

void ScaleWindow::editTranslations()
{
    TranslationEditor editor(m_dm.translator(), m_dm.dialogs(), this);
    editor.exec();
    retranslate();
}

void ScaleWindow::showParameterWindow()
{
    // The session has connected and listed the headers; the port stays open for the window's
    // commands, and the session closes this window once it is gone.
    ScaleParametersWindow sn(m_dm, m_link, m_session.scaleTimeZone(), this);
    sn.exec();
    m_session.parameterWindowClosed();
}

void ScaleWindow::openServiceSettings()
{
    if (!m_view.settingsEnabled || !AccessCode::ask(m_dm)) return;
    if (!m_settings) m_settings = new ScaleSettingsWindow(m_dm, m_link, m_session.scaleTimeZone(), this);
    m_settings->readAndShow();
}
