/*
 * Builds the chick weighing window, which puts four panels around a ChickSession that does the
 * weighing itself. The constructor creates the session first, then the panels, then wires session
 * signals to the panels and panel signals back to the session. Most panel actions run inside
 * guarded, so a FlokaError becomes an error dialog instead of leaving the slot. Closing is gated
 * by settleCurrentSeries. The first non-spontaneous show after each open calls the session's
 * FormActivate once.
 */
#include "ui/chick/chickwindow.h"

#include "core/app/dialogs.h"
#include "core/app/errors.h"
#include "core/app/settings.h"
#include "core/chick/sinebeeper.h"
#include "core/db/appcontext.h"
#include "ui/chick/balancesettingswindow.h"
#include "ui/chick/chickpanels.h"
#include "ui/common/windowsize.h"

#include <QAction>
#include <QCloseEvent>
#include <QLabel>
#include <QMenuBar>
#include <QSplitter>
#include <QStatusBar>
#include <QVBoxLayout>

// Each main window has at most one chick window: the window is found as a direct child by the
// object name its constructor sets.
void openChickWeighing(AppContext& dm, QWidget* mainWindow, std::function<void()> onClosed)
{
    auto* w = mainWindow->findChild<ChickWindow*>(QStringLiteral("frmKucken"), Qt::FindDirectChildrenOnly);
    if (!w) {
        // onClosed is connected only when the window is created, so opening it again does not
        // stack extra connections.
        w = new ChickWindow(dm, nullptr, mainWindow);
        QObject::connect(w, &ChickWindow::closed, mainWindow, std::move(onClosed));
    }
    w->show();
    w->raise();
    w->activateWindow();
}

// m_dm is held by reference and must outlive the window. A beeper passed in stays owned by the
// caller.
ChickWindow::ChickWindow(AppContext& dm, Beeper* beeper, QWidget* parent) : QMainWindow(parent), m_dm(dm)
{
    setObjectName(QStringLiteral("frmKucken"));
    // Qt::Window makes the window a top-level window even though it has a parent, so it opens
    // beside the main window rather than inside it.
    setWindowFlag(Qt::Window);
    if (!beeper) {
        // Silence is no error worth a box.
        auto* sine = new SineBeeper([this](const QString& line) { m_dm.logIfPossible(line); });
        // m_ownBeeper is declared before m_session, so the session, which holds the beeper by
        // reference, is destroyed first.
        m_ownBeeper.reset(sine);
        beeper = sine;
    }
    m_session = std::make_unique<ChickSession>(dm, dm.dialogs(), *beeper);

    auto* central = new QWidget(this);
    m_control = new ChickControlPanel(central);
    m_live = new ChickLivePanel(central);
    m_series = new ChickSeriesPanel(central);
    m_stats = new ChickStatsPanel(central);
    // The statistics panel stays hidden until the statistics button is toggled; that signal is
    // wired straight to setVisible.
    m_stats->hide();
    auto* split = new QSplitter(Qt::Horizontal, central);
    split->addWidget(m_series);
    split->addWidget(m_stats);
    // Extra width goes to the series list and the statistics panel in a ratio of three to one.
    split->setStretchFactor(0, 3);
    split->setStretchFactor(1, 1);
    auto* col = new QVBoxLayout(central);
    col->addWidget(m_control);
    col->addWidget(m_live);
    col->addWidget(split, 1);
    setCentralWidget(central);
    statusBar()->setObjectName(QStringLiteral("StatusBar1"));
    m_version = new QLabel(this);
    m_version->setObjectName(QStringLiteral("statusVersion"));
    statusBar()->addWidget(m_version);

    // translate must come last: it sets texts on the menu and action that buildMenus creates, and
    // it reads the session's mode.
    buildMenus();
    connectSession();
    connectControls();
    translate();
    WindowSize::restore(this, Keys::WindowChick, QSize(1100, 680));
}

ChickWindow::~ChickWindow()
{
    // Tells the session the window is gone even when the window is deleted without a close event.
    m_session->windowClosed();
}

// Only FlokaError is caught and shown through showError; any other exception still leaves the
// slot.
template <typename F> void ChickWindow::guarded(F&& fn)
{
    try {
        fn();
    } catch (const FlokaError& e) {
        m_dm.dialogs().showError(e.text());
    }
}

BalanceSettingsWindow& ChickWindow::configuration()
{
    // Created on first use as a child of this window, then reused for every later call.
    if (!m_config) m_config = new BalanceSettingsWindow(m_dm, *m_session, this);
    return *m_config;
}

void ChickWindow::buildMenus()
{
    m_settingsMenu = menuBar()->addMenu(QString());
    m_settingsMenu->setObjectName(QStringLiteral("Einstellungen1"));
    m_configurationAction = m_settingsMenu->addAction(QString());
    m_configurationAction->setObjectName(QStringLiteral("Konfiguration1"));
    // The hidden debug entry shows itself with the debug tools; its short-cut lives on the
    // window, because a hidden entry takes no short-cut.
    m_debugEntry = m_settingsMenu->addAction(QStringLiteral("Debug"));
    m_debugEntry->setObjectName(QStringLiteral("Debug1"));
    m_debugEntry->setVisible(false);
    // A separate action on the window carries Ctrl+Shift+F10. With WindowShortcut it works
    // whenever this window is active.
    auto* debugKey = new QAction(this);
    debugKey->setObjectName(QStringLiteral("Debug1Shortcut"));
    debugKey->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_F10));
    debugKey->setShortcutContext(Qt::WindowShortcut);
    addAction(debugKey);
    // exec runs the configuration modally; a FlokaError thrown while it runs is shown as an error.
    connect(m_configurationAction, &QAction::triggered, this,
            [this] { guarded([this] { configuration().exec(); }); });
    connect(m_debugEntry, &QAction::triggered, this, [this] { toggleDebugTools(); });
    connect(debugKey, &QAction::triggered, this, [this] { toggleDebugTools(); });
}

void ChickWindow::connectSession()
{
    ChickSession* s = m_session.get();
    connect(s, &ChickSession::statusChanged, m_live, &ChickLivePanel::showStatus);
    connect(s, &ChickSession::liveWeight, m_live, &ChickLivePanel::showLiveWeight);
    connect(s, &ChickSession::stateShown, m_live, &ChickLivePanel::showState);
    connect(s, &ChickSession::brutto, m_live, &ChickLivePanel::showGross);
    connect(s, &ChickSession::results, m_live, &ChickLivePanel::showResults);
    connect(s, &ChickSession::logLine, m_series, &ChickSeriesPanel::appendLog);
    // The mode text depends on the language, so the translator is passed in along with the mode.
    connect(s, &ChickSession::modeChanged, this, [this](ChickMode mode) {
        m_control->showMode(mode, [this](const QString& t) { return m_dm.tr(t); });
    });
    connect(s, &ChickSession::versionLine, m_version, &QLabel::setText);
    // Each change of the stored series reloads the series list through showdb.
    connect(s, &ChickSession::seriesListChanged, this, [this] { guarded([this] { showdb(); }); });
}

void ChickWindow::connectControls()
{
    ChickControlPanel* c = m_control;
    connect(c, &ChickControlPanel::tareTextChanged, this,
            [this](const QString& t) { m_session->setTareText(t); });
    connect(c, &ChickControlPanel::houseTextChanged, this,
            [this](const QString& t) { m_session->setHouseText(t); });
    connect(c, &ChickControlPanel::tareRequested, this, [this] { guarded([this] { askToTare(); }); });
    connect(c, &ChickControlPanel::finishRequested, this,
            [this] { guarded([this] { m_session->endSeries(); }); });
    // Not guarded, because askToEnd only asks and closes; the store that may fail happens in
    // closeEvent.
    connect(c, &ChickControlPanel::endRequested, this, [this] { askToEnd(); });
    connect(c, &ChickControlPanel::modeSwitchRequested, this, [this] { guarded([this] { switchMode(); }); });
    connect(c, &ChickControlPanel::statisticsToggled, m_stats, &QWidget::setVisible);
    connect(c, &ChickControlPanel::testDataRequested, this, [this] { guarded([this] { writeTestData(); }); });
    connect(m_stats, &ChickStatsPanel::timeZoneRequested, this, [this] { showTimeZone(); });
    // The width setting is applied first, then the list is reloaded so the columns are laid out
    // with it.
    connect(m_series, &ChickSeriesPanel::fillWidthToggled, this, [this](bool on) {
        m_series->fillWidth(on);
        guarded([this] { showdb(); });
    });
    connect(m_series, &ChickSeriesPanel::currentSeriesChanged, this,
            [this] { guarded([this] { showSelectedSeries(); }); });
}

void ChickWindow::showEvent(QShowEvent* e)
{
    QMainWindow::showEvent(e);
    // Spontaneous shows come from the window system, for example when the window is restored.
    // Because closeEvent resets m_shown, each new open activates the session once.
    if (m_shown || e->spontaneous()) return;
    m_shown = true;
    guarded([this] { m_session->FormActivate(); });
}

void ChickWindow::closeEvent(QCloseEvent* e)
{
    // The close is refused when the user chooses to keep weighing or when storing the series
    // fails.
    if (!settleCurrentSeries()) {
        e->ignore();
        return;
    }
    m_session->windowClosed();
    m_shown = false;
    QMainWindow::closeEvent(e);
    // Emitted after the base handler accepts the close; this is what runs the onClosed callback
    // from openChickWeighing.
    Q_EMIT closed();
}

void ChickWindow::hideEvent(QHideEvent* e)
{
    // The geometry is saved only when the program hides the window, as on close, not when the
    // window system does.
    if (!e->spontaneous()) WindowSize::remember(this, Keys::WindowChick);
    QMainWindow::hideEvent(e);
}

bool ChickWindow::settleCurrentSeries()
{
    // Example: with 12 unstored weights, the message names 12 (the current slot's weights.size()).
    // The buttons are captioned in Yes, Cancel, Abort order.
    if (!m_session->hasUnstoredWeighings()) return true;
    // Storing comes first and is the default; "stay" is the escape; discarding must be chosen.
    const int r = m_dm.dialogs().messageBox(
        m_dm.tr(QStringLiteral("Die laufende Messreihe hat %1 gewogene Küken, die noch nicht gespeichert "
                               "sind. Wollen Sie sie speichern?"))
            .arg(m_session->currentSlot().weights.size()),
        Dialogs::WarningMessage, Dialogs::YesButton | Dialogs::CancelButton | Dialogs::AbortButton,
        {m_dm.tr(QStringLiteral("Speichern")), m_dm.tr(QStringLiteral("Weiter wiegen")),
         m_dm.tr(QStringLiteral("Verwerfen"))});
    if (r == Dialogs::AnsweredYes) {
        bool stored = false;
        // If endSeries throws, guarded shows the error and stored stays false, so the window stays
        // open with the series kept.
        guarded([this, &stored] { stored = m_session->endSeries(); });
        return stored;
    }
    if (r == Dialogs::AnsweredAbort) {
        // The Abort button carries the discard caption; the series is dropped and the close goes
        // ahead.
        m_session->discardSeries();
        return true;
    }
    // The stay button, or closing the box, keeps the window open. An unanswered box reports
    // AnsweredCancel because Cancel is offered.
    return false;
}

void ChickWindow::showdb()
{
    m_dm.showdbkern();
    // After showdbkern, the series model is handed to the panel again and all texts are
    // retranslated, including the column captions.
    m_series->setModel(m_dm.chickSeriesModel(), [this](const QString& s) { return m_dm.tr(s); });
    translate();
}

void ChickWindow::showSelectedSeries()
{
    const int row = m_series->currentRow();
    // Without a selected row there is nothing to show, and the statistics panel keeps its previous
    // content.
    if (row < 0) return;
    // The series id is read from column 0 of the selected row.
    const int id = m_dm.chickSeriesModel()->index(row, 0).data().toInt();
    m_dm.showdbkernmeasure(id, 1.0);
    m_stats->setModel(
        m_dm.chickWeighingsModel(), [this](const QString& s) { return m_dm.tr(s); },
        [this](double g) { return m_session->weightText(g, ChickSession::kWeightDecimals); });
    // The count is written with QString::number. The average goes through the session's weightText
    // with kWeightDecimals, the same format the weighings' weight column uses.
    const ChickSeries::Summary sum = ChickSeries::summary(m_dm, id);
    m_stats->setSummary(m_dm.tr(QStringLiteral("Anzahl: %1   Durchschnitt: %2 g"))
                            .arg(QString::number(sum.count),
                                 m_session->weightText(sum.average, ChickSession::kWeightDecimals)));
}

void ChickWindow::translate()
{
    // One translator is shared by all four panels and by the mode button.
    const ChickTr tr = [this](const QString& s) { return m_dm.tr(s); };
    setWindowTitle(m_dm.tr(QStringLiteral("Kükenwiegung")));
    m_settingsMenu->setTitle(m_dm.tr(QStringLiteral("Einstellungen")));
    m_configurationAction->setText(m_dm.tr(QStringLiteral("Konfiguration")));
    m_control->translate(tr);
    m_live->translate(tr);
    m_series->translate(tr);
    m_stats->translate(tr);
    // The mode button is rebuilt here because its text and tooltip are translated too.
    m_control->showMode(m_session->mode(), tr);
    // Texts shown later, so that they have their entries before they are first shown.
    m_dm.tr(QStringLiteral("Wollen Sie die Waage tarieren?"));
    m_dm.tr(QStringLiteral("Sind Sie sicher, dass Sie das Programm beenden wollen?"));
    m_dm.tr(QStringLiteral("Waage nicht gefunden"));
    m_dm.tr(QStringLiteral("Comport nicht gefunden"));
}

void ChickWindow::askToTare()
{
    const int r =
        m_dm.dialogs().messageBox(m_dm.tr(QStringLiteral("Wollen Sie die Waage tarieren?")),
                                    Dialogs::WarningMessage, Dialogs::YesButton | Dialogs::CancelButton,
                                    {m_dm.tr(QStringLiteral("Ja")), m_dm.tr(QStringLiteral("Abbrechen"))});
    // Only Yes sends the tare; the other answers and closing the box do nothing.
    if (r == Dialogs::AnsweredYes) m_session->sendTare();
}

void ChickWindow::askToEnd()
{
    // Weighed chicks make closing a question about them, asked as the window closes.
    if (m_session->hasUnstoredWeighings()) {
        // close() runs closeEvent, whose store-or-discard question takes the place of the plain
        // confirmation.
        close();
        return;
    }
    const int r = m_dm.dialogs().messageBox(
        m_dm.tr(QStringLiteral("Sind Sie sicher, dass Sie das Programm beenden wollen?")), Dialogs::WarningMessage,
        Dialogs::YesButton | Dialogs::CancelButton,
        {m_dm.tr(QStringLiteral("Ja")), m_dm.tr(QStringLiteral("Abbrechen"))});
    if (r == Dialogs::AnsweredYes) close();
}

void ChickWindow::switchMode()
{
    // The session decides the next mode from the current one.
    m_session->nextMode(m_session->mode());
}

void ChickWindow::writeTestData()
{
    QString answer;
    if (!m_dm.dialogs().askText(QStringLiteral("Anzahl Daten einlesen"), QStringLiteral("los"), answer,
                                   Dialogs::Reference::Other))
        return;
    bool ok = false;
    // Surrounding blanks are ignored, so " 50 " gives 50. Text that is not an integer, such as
    // "abc", throws a FlokaError, which the guarded call shows as an error.
    const int count = answer.trimmed().toInt(&ok);
    if (!ok)
        throw FlokaError(m_dm.tr(QStringLiteral("'%1' ist kein gültiger ganzzahliger Wert")).arg(answer));
    m_session->generateTestData(count);
}

void ChickWindow::showTimeZone()
{
    m_dm.dialogs().showMessage(m_session->timeZoneMessage());
}

void ChickWindow::toggleDebugTools()
{
    // The debug menu entry's visibility is the only state here; each toggle flips it and copies
    // the new value to both panels.
    const bool on = !m_debugEntry->isVisible();
    m_debugEntry->setVisible(on);
    m_control->setDebugVisible(on);
    m_live->setDebugVisible(on);
}
