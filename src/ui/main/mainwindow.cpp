/*
 * Builds the main window from a tool bar, a menu bar, a series list, a statistics panel, a
 * weighing list and a histogram panel, then wires their signals either to its own handlers or
 * straight to MainCommands. Most handlers run their work through guarded, which hands it to
 * runGuarded with the window's dialogs. Control flows from a listing (showListed) or a selection
 * move (followSelection) into evaluateSelection, which feeds m_eval and then redraws the
 * histogram, the statistics and the weighing list. Activation first runs once after the first
 * show, reading settings, language and brand. It runs again when the focus comes back from another
 * window of the program, and each time it ends in reload. Deletions take a Place before they run
 * and restore it after the reload, and the undo button follows m_maint's undo state.
 */
#include "ui/main/mainwindow.h"

#include "core/app/appinfo.h"
#include "core/app/dialogs.h"
#include "core/app/errors.h"
#include "core/app/settings.h"
#include "core/db/appcontext.h"
#include "core/i18n/uilocale.h"
#include "core/printout/branding.h"
#include "ui/exchange/uploadprogresspanel.h"
#include "ui/main/guarded.h"
#include "ui/main/histogrampanel.h"
#include "ui/main/listdates.h"
#include "ui/main/maincommands.h"
#include "ui/main/mainmenubar.h"
#include "ui/main/maintoolbar.h"
#include "ui/main/panelrows.h"
#include "ui/main/serieslist.h"
#include "ui/main/statisticspanel.h"
#include "ui/main/weighinglist.h"
#include "ui/report/printpreview.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QStatusBar>
#include <QTimer>
#include <QToolButton>
#include <QWindow>

// Where the user stood in both lists, so that a reload can put the selection and the weighing row
// back.
struct MainWindow::Place
{
    // Its currentId also decides whether the weighing list's place is restored.
    SeriesList::Place series;
    std::pair<int, int> weighing;
};

// Written to the event log at start and at end, to set one program run apart from the next.
static const QString kSeparatorLine = QStringLiteral("-----------------------------------------------------");

// The models, the evaluation and the maintenance helper are built from the shared AppContext
// before any widget exists, because buildUi hands m_grids' models to the lists.
MainWindow::MainWindow(AppContext& dm, QWidget* parent)
    : QMainWindow(parent), m_dm(dm), m_dialogs(dm.dialogs()), m_grids(dm), m_eval(dm, dm.translator()),
      m_maint(dm, dm.translator(), dm.eventLog(), dm.dialogs())
{
    // Makes the resource bundle named common available before the widgets below are created.
    Q_INIT_RESOURCE(common);
    setObjectName(QStringLiteral("frmMain"));
    setWindowTitle(QStringLiteral("Floka"));
    resize(1280, 800);
    buildUi();
    m_activated = false;
    // Focus changes drive the re-activation after another window of this program closes; see
    // onFocusWindowChanged.
    connect(qApp, &QGuiApplication::focusWindowChanged, this, &MainWindow::onFocusWindowChanged);
}

// Most handlers below pass their work through this helper, which forwards it to runGuarded
// together with m_dialogs.
template <typename F> void MainWindow::guarded(F&& fn)
{
    runGuarded(m_dialogs, std::forward<F>(fn));
}

// ---------------------------------------------------------------------------------------------
// Layout

void MainWindow::buildUi()
{
    // The tool bar and the menu bar come first, because later steps connect to their signals and
    // chainTabOrder needs the tool bar.
    m_toolBar = new MainToolBar(this);
    addToolBar(Qt::TopToolBarArea, m_toolBar);
    m_menus = new MainMenuBar(this);
    setMenuBar(m_menus);

    // The lists show models kept in m_grids; the weighing list gets its model by pointer.
    m_series = new SeriesList(m_grids.series(), this);
    // A file that cannot be read is no first start.
    m_series->databaseEmpty = [this] { return m_dm.hasSeries() == false; };
    m_stats = new StatisticsPanel(this);
    m_weighings = new WeighingListPanel(&m_grids.weighings(), this);
    m_histoPanel = new HistogramPanel(this);
    // The debug panel is built before arrangePanels, which raises it after the central widget is
    // set.
    buildDebugPanel();
    arrangePanels();

    // The upload's progress panel floats over the content while an upload runs.
    m_uploadPanel = new UploadProgressPanel(this);
    // A fixed spot in window coordinates; the panel stays hidden until an upload shows it.
    m_uploadPanel->move(40, 160);
    m_uploadPanel->hide();
    // This runs before buildKeyboardActions and connectListMenus, which both use the actUndo it
    // creates. It also runs after the debug panel, so the undo button sits to the right of that
    // panel among the permanent widgets.
    buildStatusBar();

    // The panels wait for an evaluation with data; updatePanels shows them.
    m_stats->hide();
    m_histoPanel->hide();
    m_weighings->hide();
    m_commands = new MainCommands(m_dm, this, m_uploadPanel);
    // MainCommands reads the evaluation through evaluation(), which first catches up with a
    // selection change still pending on the timer.
    m_commands->evaluation = [this]() -> const Evaluation& { return evaluation(); };
    m_commands->language = [this] { return m_language; };
    m_commands->chartWidth = [this] { return m_histoPanel->chartWidth(); };
    // The connections come last, once every widget and actUndo exist.
    connectPanels();
    connectCommands();
    connectListMenus();
    buildKeyboardActions();
}

void MainWindow::buildKeyboardActions()
{
    // The window-wide keys: the tool bar's buttons may be folded away, the window is not.
    m_toolBar->installShortcuts(this);
    m_series->installShortcuts(this);
    // F5 runs a full reload inside guarded.
    actReload = new QAction(this);
    actReload->setObjectName(QStringLiteral("actReload"));
    actReload->setShortcut(QKeySequence(Qt::Key_F5));
    connect(actReload, &QAction::triggered, this, [this] { guarded([this] { reload(); }); });
    addAction(actReload);
    // Added to the window so that the undo key works even while the undo button is hidden.
    addAction(actUndo);
}

void MainWindow::buildDebugPanel()
{
    // Shown in debug mode; its button and the hidden entry "Hello World" (reachable
    // by its short-cut only) toggle debug mode.
    m_debugPanel = new QFrame(this);
    m_debugPanel->setObjectName(QStringLiteral("pnlDebug"));
    m_debugPanel->setFrameShape(QFrame::Box);
    m_debugPanel->setStyleSheet(QStringLiteral("#pnlDebug { background: #fff3e0; }"));
    auto* dl = new QHBoxLayout(m_debugPanel);
    auto* debugButton = new QToolButton(m_debugPanel);
    debugButton->setObjectName(QStringLiteral("btnDebug"));
    // The caption names Ctrl+B, which the ctrlB action below forwards to the same toggle.
    debugButton->setText(QStringLiteral("Debug(STRG+B)"));
    dl->addWidget(debugButton);
    dl->setContentsMargins(2, 0, 2, 0);
    // In the status bar it covers no row of the lists.
    statusBar()->addPermanentWidget(m_debugPanel);
    m_debugPanel->hide();

    actDebug = new QAction(QStringLiteral("Hello World"), this);
    actDebug->setObjectName(QStringLiteral("HelloWorld1"));
    // With ApplicationShortcut the key fires in any window of the program, not just this one.
    actDebug->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Y));
    actDebug->setShortcutContext(Qt::ApplicationShortcut);
    addAction(actDebug);
    connect(actDebug, &QAction::triggered, this, [this] { guarded([this] { toggleDebugMode(); }); });
    // Every route (button, Ctrl+Y, Ctrl+B) ends in actDebug, so the toggle always runs through
    // guarded.
    connect(debugButton, &QToolButton::clicked, actDebug, &QAction::trigger);
    auto* ctrlB = new QAction(this);
    ctrlB->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_B));
    addAction(ctrlB);
    connect(ctrlB, &QAction::triggered, actDebug, &QAction::trigger);
}

void MainWindow::arrangePanels()
{
    // PanelRows stacks the four panels and becomes the central widget.
    m_rows = new PanelRows(m_series, m_stats, m_weighings, m_histoPanel, this);
    setCentralWidget(m_rows);
    m_debugPanel->raise();
    // Tab order: the tool bar's filters and gender choice, then the series list, the weighing list
    // and the histogram.
    m_toolBar->chainTabOrder(m_series);
    setTabOrder(m_series, m_weighings);
    setTabOrder(m_weighings, m_histoPanel);
}

void MainWindow::buildStatusBar()
{
    // The left label holds the version and date, and the right one the database state; resizeEvent
    // gives each half of the width.
    m_status0 = new QLabel(this);
    m_status0->setObjectName(QStringLiteral("statusVersion"));
    m_status1 = new QLabel(this);
    m_status1->setObjectName(QStringLiteral("statusInfo"));
    statusBar()->setObjectName(QStringLiteral("StatusBar1"));
    statusBar()->addWidget(m_status0);
    statusBar()->addWidget(m_status1);

    // Shown while the last deletion can be taken back.
    actUndo = new QAction(this);
    actUndo->setObjectName(QStringLiteral("undoDelete"));
    // The platform's standard undo key.
    actUndo->setShortcut(QKeySequence::Undo);
    // Stays disabled until updateUndo finds something m_maint can undo.
    actUndo->setEnabled(false);
    m_undoButton = new QToolButton(this);
    m_undoButton->setObjectName(QStringLiteral("btnUndo"));
    m_undoButton->setDefaultAction(actUndo);
    m_undoButton->setToolButtonStyle(Qt::ToolButtonTextOnly);
    statusBar()->addPermanentWidget(m_undoButton);
    m_undoButton->hide();
}

void MainWindow::connectPanels()
{
    // Each filter choice re-lists through showListed, which selects only the first row and
    // evaluates it. An empty serial, or nullopt for house or farm, stands for "all".
    connect(m_toolBar, &MainToolBar::serialFilterChosen, this, [this](const QString& serial) {
        guarded([&] { showListed([&] { m_grids.listBySerial(serial); }); });
    });
    connect(m_toolBar, &MainToolBar::houseFilterChosen, this, [this](std::optional<int> house) {
        guarded([&] { showListed([&] { m_grids.listByHouse(house); }); });
    });
    connect(m_toolBar, &MainToolBar::farmFilterChosen, this, [this](std::optional<int> farm) {
        guarded([&] { showListed([&] { m_grids.listByFarm(farm); }); });
    });
    // The gender is part of every Selection, so a change reloads the whole listing.
    connect(m_toolBar, &MainToolBar::genderChanged, this, [this] { guarded([this] { reload(); }); });
    connect(m_toolBar, &MainToolBar::englishRequested, this,
            [this] { guarded([this] { switchToEnglish(); }); });

    // A click evaluates at once; keyboard moves go through the follow timer below.
    connect(m_series, &SeriesList::rowClicked, this, [this] { guarded([this] { evaluateSelection(); }); });
    connect(m_series, &SeriesList::menuRequested, this, &MainWindow::seriesPopup);
    // Keyboard moves, Shift+arrows and right-clicks change the selection without a click: the
    // evaluation follows shortly after (a held arrow key does not recompute every row), and
    // every action catches up at once before it runs.
    m_followTimer = new QTimer(this);
    m_followTimer->setSingleShot(true);
    // Each selectionMoved restarts this single-shot timer. For example, moves at 0, 30 and 60 ms
    // give a single evaluation at 210 ms.
    m_followTimer->setInterval(150);
    connect(m_followTimer, &QTimer::timeout, this, [this] { guarded([this] { followSelection(); }); });
    // qOverload<> picks the start without arguments, so the 150 ms interval set above applies.
    connect(m_series, &SeriesList::selectionMoved, m_followTimer, qOverload<>(&QTimer::start));

    connect(m_weighings, &WeighingListPanel::menuRequested, this, &MainWindow::measurementPopup);

    // i is the index chosen in the histogram's interval box.
    connect(m_histoPanel, &HistogramPanel::intervalActivated, this,
            [this](int i) { guarded([this, i] { chooseInterval(i); }); });
    connect(m_histoPanel, &HistogramPanel::stepRequested, this,
            [this](bool left) { guarded([this, left] { stepInterval(left); }); });
}

void MainWindow::connectCommands()
{
    MainCommands* c = m_commands;
    // Before a command changes data the pending undo is dropped; after the change, dataChanged
    // reloads.
    connect(c, &MainCommands::dataChanging, this, &MainWindow::dataChangesElsewhere);
    connect(c, &MainCommands::dataChanged, this, [this] { guarded([this] { reload(); }); });
    // The command supplies the text (and any timeout) for the status bar.
    connect(c, &MainCommands::statusMessage, statusBar(), &QStatusBar::showMessage);
    // Reading, printing and export go straight to MainCommands, without guarded at this level.
    connect(m_toolBar, &MainToolBar::scaleRequested, c, &MainCommands::readScale);
    connect(m_toolBar, &MainToolBar::printRequested, c, &MainCommands::print);
    connect(m_toolBar, &MainToolBar::exportRequested, c, &MainCommands::exportSelection);
    connect(m_menus, &MainMenuBar::languageChosen, this, &MainWindow::languageChosen);
    connect(m_menus, &MainMenuBar::printHeaderRequested, c, &MainCommands::showPrintHeader);
    connect(m_menus, &MainMenuBar::portRequested, c, &MainCommands::choosePort);
    connect(m_menus, &MainMenuBar::cloudUploadRequested, c, &MainCommands::uploadToCloud);
    connect(m_menus, &MainMenuBar::uploadSettingsRequested, c, &MainCommands::showUploadSettings);
    // The unit names "g" and "lbs" are the ones chooseUnit and storeUnit compare against.
    connect(m_menus, &MainMenuBar::gramsChosen, this,
            [this] { guarded([this] { chooseUnit(QStringLiteral("g")); }); });
    connect(m_menus, &MainMenuBar::poundsChosen, this,
            [this] { guarded([this] { chooseUnit(QStringLiteral("lbs")); }); });
    connect(m_menus, &MainMenuBar::chickWeighingRequested, c, &MainCommands::weighChicks);
    connect(m_menus, &MainMenuBar::checkInRequested, c, &MainCommands::checkInFlock);
    connect(m_menus, &MainMenuBar::parameterRequested, c, &MainCommands::changeScaleParameters);
    connect(m_menus, &MainMenuBar::phoneViewRequested, c, &MainCommands::showPhoneView);
    connect(m_menus, &MainMenuBar::aboutRequested, c, &MainCommands::showAbout);
    connect(m_menus, &MainMenuBar::manualRequested, c, &MainCommands::showManual);
    connect(m_menus, &MainMenuBar::testDataRequested, c, &MainCommands::createTestData);
    connect(m_menus, &MainMenuBar::gaussTestRequested, c, &MainCommands::createGaussTest);
    connect(m_menus, &MainMenuBar::translatorRequested, c, &MainCommands::editTranslations);
    connect(m_menus, &MainMenuBar::uploadDeviceRequested, c, &MainCommands::showUploadDevice);
    connect(m_menus, &MainMenuBar::resetScaleRequested, c, &MainCommands::resetScale);
}

void MainWindow::connectListMenus()
{
    connect(m_series, &SeriesList::deleteSelectionRequested, this, [this] {
        guarded([this] {
            // The evaluation catches up with a key press first; deleting re-lists, so the
            // selection is taken as it stands now.
            followSelection();
            const Place before = place();
            // A series must be current. Only when deleteSeries reports success is the list
            // reloaded at the old place.
            if (currentSeriesId() > 0 && m_maint.deleteSeries(currentSelection())) reloadKeepingPlace(before);
        });
        // This runs outside guarded, so the undo button is updated even when the deletion fails.
        updateUndo();
    });
    connect(m_series, &SeriesList::deleteAllRequested, this, [this] {
        guarded([this] {
            // No place is kept: the reload starts over at the first row.
            if (m_maint.deleteAllSeries()) reload();
        });
        updateUndo();
    });
    connect(m_weighings, &WeighingListPanel::deleteRequested, this, [this] {
        guarded([this] {
            // The place is taken before deleting, because the reload afterwards would lose it.
            const Place before = place();
            if (m_maint.deleteWeighing(currentSeriesId(), currentMeasurementId())) reloadKeepingPlace(before);
        });
        updateUndo();
    });
    connect(m_weighings, &WeighingListPanel::genderChangeRequested, this, [this] {
        guarded([this] {
            const Place before = place();
            if (m_maint.changeWeighingGender(currentSeriesId(), currentMeasurementId())) {
                // Changing a gender is a data change, so rows put back later could clash with it;
                // the undo is forgotten and its button updated.
                dataChangesElsewhere();
                reloadKeepingPlace(before);
            }
        });
    });
    connect(actUndo, &QAction::triggered, this, [this] {
        guarded([this] {
            // With nothing to undo no reload happens, though updateUndo still runs afterwards.
            if (!m_maint.canUndo()) return;
            const Place before = place();
            m_maint.undoLastDelete();
            reloadKeepingPlace(before);
        });
        updateUndo();
    });
}

MainWindow::Place MainWindow::place() const
{
    return {m_series->place(), m_weighings->place()};
}

void MainWindow::reloadKeepingPlace(const Place& p)
{
    // reload lists everything and evaluates the first row. restorePlace then puts the old
    // selection back, and evaluateSelection computes the figures for it.
    reload();
    m_series->restorePlace(p.series);
    evaluateSelection();
    // The weighing list keeps its row only when it shows the same series as before.
    if (currentSeriesId() == p.series.currentId) m_weighings->restorePlace(p.weighing);
}

void MainWindow::updateUndo()
{
    // The action is enabled and the button shown only while m_maint can undo; the button's caption
    // is m_maint's undo text.
    const bool can = m_maint.canUndo();
    actUndo->setEnabled(can);
    actUndo->setText(can ? m_maint.undoText() : QString());
    m_undoButton->setVisible(can);
}

void MainWindow::dataChangesElsewhere()
{
    // Rows put back after other changes could clash with them: the undo ends here.
    m_maint.forgetUndo();
    updateUndo();
}

// ---------------------------------------------------------------------------------------------
// Activation, reload, close

void MainWindow::onFocusWindowChanged(QWindow* w)
{
    // Activation as the user sees it: the window comes back after another window of this
    // program (a modal window) had the focus, not after a message box, a menu or another
    // application.
    if (!w) return;
    // Re-activation only happens when the main window gets the focus back and the last non-popup
    // focus window was another window of this program. The call is queued with a zero timer so it
    // runs after this focus change is handled. m_activated leaves the first activation to
    // showEvent.
    if (w == windowHandle() && m_activated && isOwnWindow(m_lastFocusWindow))
        QTimer::singleShot(0, this, [this] { activate(); });
    // Popups such as menus are not recorded, so coming back from a menu is judged by the window
    // that had the focus before it.
    if (!(w->flags() & Qt::Popup)) m_lastFocusWindow = w;
}

bool MainWindow::isOwnWindow(QWindow* w) const
{
    // The main window itself, or no window, does not count as another window of the program.
    if (!w || w == windowHandle()) return false;
    // Message boxes, the window named "InputQueryDialog" and popups are excluded, so returning
    // from them triggers no reload.
    for (QWidget* t : QApplication::topLevelWidgets())
        if (t->windowHandle() == w && !qobject_cast<QMessageBox*>(t) &&
            t->objectName() != QLatin1String("InputQueryDialog") && !(t->windowFlags() & Qt::Popup))
            return true;
    return false;
}

void MainWindow::activate()
{
    // A call arriving while an activation is still running returns at once.
    if (m_inActivation) return;
    m_inActivation = true;
    guarded([this] {
        QString keptGender;
        // Settings are read only on the first activation; later activations reuse the language,
        // distributor and scale name kept in members.
        if (!m_activated) {
            m_activated = true;
            const Settings s;
            // The histogram starts again at the interval stored in the settings.
            m_eval.histo.restart(Histogram::itemOfSetting(s.value(Keys::HistoInterval)));
            const QString lang = s.value(Keys::Lang);
            m_distributor = s.value(Keys::Distributor);
            m_scalename = s.value(Keys::ScaleName);
            keptGender = s.value(Keys::Gender);
            m_language = UiLanguage::Position(m_dm.translator().startLanguage(lang));
            updateLanguageMarks();
        }
        m_weighings->setEnabled(true);
        // The brand sets caption, logo and product name; without a brand the scale name stays.
        const QString product = m_toolBar->applyBrand(this, Branding::CheckDistributor(m_distributor));
        if (!product.isEmpty())
            m_scalename = product;
        else
            setWindowTitle(m_scalename.isEmpty() ? QStringLiteral("Floka") : m_scalename);
        m_dm.log(kSeparatorLine);
        m_dm.log(QStringLiteral("Start des Programms"));
        // The translator is loaded first, so that the filter boxes' "all" entry and the captions
        // that follow come out in the current language.
        fillLanguageMenu();
        fillFilterBoxes();
        retranslate();
        // The unit is loaded before applyFontSizes, whose English-with-pounds case depends on it.
        loadUnit();
        applyFontSizes();
        fillIntervalBox();
        m_histoPanel->setCurrentInterval(m_eval.histo.lastChosenItem);
        // keptGender is set only on the first activation, so the stored gender is applied at most
        // once per run.
        if (!keptGender.isNull()) {
            // Anything but 1 or 2 means all weighings, and the buttons say so: a button checked
            // beside a different filter would misstate every figure.
            bool ok = false;
            // For example, a stored " 2" trims to 2 with ok true, while "x" sets ok to false and
            // leads to GenderFilter::All.
            const std::optional<GenderFilter> g = genderFilterOfCode(keptGender.trimmed().toInt(&ok));
            m_toolBar->setGender(ok && g ? *g : GenderFilter::All);
        }
        reload();
        // The null event tells resizeEvent to skip the base handler and just refit the status
        // labels and the lists.
        resizeEvent(nullptr);
        updateStatusBar();
    });
    // The flag is reset outside guarded, so a failed activation does not block the next one.
    m_inActivation = false;
}

bool MainWindow::databaseAvailable()
{
    // A read-only file still counts as available (see below); only writing, storing and deleting
    // are switched off.
    if (m_dm.isOpen() && m_dm.isReadOnly()) {
        // A file of a newer version, or one where nothing can be written, is only read: what
        // would store or delete is not offered, rather than failing with the database's own
        // error when it runs.
        m_toolBar->setReadingEnabled(false);
        m_menus->setStoringEnabled(false);
        m_series->setDeletingEnabled(false);
        m_status1->setText(m_dm.tr(QStringLiteral("Nur zum Lesen geöffnet: %1"))
                               .arg(QDir::toNativeSeparators(m_dm.databasePath())));
        // The tool tip tells an unwritable location apart from a file made by a newer version.
        m_status1->setToolTip(
            m_dm.isOnReadOnlyPlace()
                ? m_dm.tr(QStringLiteral(
                      "Die Datenbank liegt an einem Ort, an dem nicht geschrieben werden kann. "
                      "Einlesen, Löschen und Senden sind nicht möglich."))
                : m_dm.tr(QStringLiteral(
                      "Eine neuere Programmversion hat die Datenbank angelegt. Einlesen, Löschen und Senden "
                      "sind mit dieser Version nicht möglich.")));
    }
    if (m_dm.isOpen()) return true;
    // When no database is open, reading and storing are switched off, the path is shown, and the
    // open error becomes the tool tip.
    m_toolBar->setReadingEnabled(false);
    m_menus->setStoringEnabled(false);
    m_status1->setText(m_dm.tr(QStringLiteral("Keine Datenbank geöffnet: %1"))
                           .arg(QDir::toNativeSeparators(m_dm.databasePath())));
    m_status1->setToolTip(m_dm.openError());
    return false;
}

void MainWindow::reload()
{
    // Without a database the lists are left untouched; only captions and the status bar are
    // refreshed.
    if (!databaseAvailable()) {
        retranslate();
        updateStatusBar();
        return;
    }
    // The listing repeats the row click on its first row, which computes statistics and
    // histogram of the new current row.
    showListed([this] { m_grids.listAll(); });
    // The filter boxes are refilled because the stored values may have changed since the last
    // fill.
    fillFilterBoxes();
    fillIntervalBox();
    applyFontSizes();
    m_histoPanel->setCurrentInterval(m_eval.histo.lastChosenItem);
    // The serial and house filters go back to "all" because the listing above shows everything.
    m_toolBar->showAllSerialsAndHouses();
    retranslate();
    updateStatusBar();
}

void MainWindow::closeEvent(QCloseEvent* e)
{
    // The chick window closes first, with its own question about weighed chicks that are not
    // stored yet; "keep weighing" keeps the program open.
    if (auto* chick = findChild<QWidget*>(QStringLiteral("frmKucken"), Qt::FindDirectChildrenOnly);
        chick && chick->isVisible() && !chick->close()) {
        // If the chick window refuses to close, the main window stays open too.
        e->ignore();
        return;
    }
    guarded([this] {
        // The gender code is stored for the next start, where activate reads it back.
        Settings().setValue(Keys::Gender, QString::number(code(m_toolBar->gender())));
        m_dm.log(QStringLiteral("Programm beendet"));
        m_dm.log(kSeparatorLine);
    });
    // The close is accepted even when the guarded logging above fails.
    e->accept();
}

void MainWindow::resizeEvent(QResizeEvent* e)
{
    if (e) QMainWindow::resizeEvent(e);
    // Two status-bar panels of equal width.
    const int w = width() / 2;
    m_status0->setFixedWidth(qMax(0, w - 8));
    m_status1->setFixedWidth(qMax(0, w - 8));
    // Once the rows have their new width.
    QTimer::singleShot(0, this, [this] { fitListsIntoRows(); });
}

void MainWindow::fitListsIntoRows()
{
    // PanelRows shares out the space using the widths that both lists need.
    m_rows->fitLists(m_series->neededWidth(), m_weighings->neededWidth());
    // The chart has its new size at once; drawn for it now, not after a resize drag settles.
    if (m_eval.hasData() && m_histoPanel->isVisible()) guarded([this] { m_histoPanel->redrawIfResized(); });
}

void MainWindow::showEvent(QShowEvent* e)
{
    QMainWindow::showEvent(e);
    // The first activation follows the first showing, once the window has its size.
    if (!m_activated && !m_firstActivationQueued) {
        m_firstActivationQueued = true;
        QTimer::singleShot(0, this, [this] { activate(); });
    }
}

void MainWindow::openReportFile(const QString& path)
{
    // The preview runs modally, so path is still valid for the whole call.
    guarded([this, &path] {
        PrintPreview preview(m_dialogs, this);
        preview.setStartFile(path);
        preview.exec();
    });
}

void MainWindow::updateStatusBar()
{
    // The file date as the lists write dates: the UI language's short form with four-digit years.
    m_status0->setText(m_dm.tr(QStringLiteral("Version %1 - vom %2"))
                           .arg(AppInfo::fileVersionText(), ListDates::shortDate(AppInfo::fileDate())));
}

// ---------------------------------------------------------------------------------------------
// Listing and selection

int MainWindow::currentSeriesId() const
{
    return m_series->currentId();
}

int MainWindow::currentMeasurementId() const
{
    return m_weighings->currentId();
}

QList<int> MainWindow::selectionOrder() const
{
    return m_series->selectionOrder();
}

void MainWindow::showListed(const std::function<void()>& listing)
{
    // The listing callback refills the model; after it, only the first row stays selected and is
    // evaluated.
    listing();
    m_series->selectFirstRowOnly();
    evaluateSelection();
}

void MainWindow::fillFilterBoxes()
{
    const QString all = m_dm.tr(QStringLiteral("Alle"));
    // Without a database each box holds only the "all" entry.
    if (!databaseAvailable()) {
        m_toolBar->setFilterChoices(all, {}, {}, {});
        return;
    }
    const MainGridModels::FilterChoices c = m_grids.filterChoices(m_dialogs);
    m_toolBar->setFilterChoices(all, c.serials, c.houses, c.farms);
}

void MainWindow::fillIntervalBox()
{
    m_histoPanel->setIntervalCaptions(m_eval.intervalCaptions(), m_eval.histo.lastChosenItem);
}

void MainWindow::loadUnit()
{
    // The unit is read from storage every time, so the stored unit always wins over the one held
    // in memory.
    m_unit = WeightUnit::load();
    applyUnitChecks();
}

void MainWindow::applyUnitChecks()
{
    // A unit that is neither pounds nor "g" leaves both menu checks as they are.
    if (m_unit.isPounds())
        m_menus->setUnitChecks(false, true);
    else if (m_unit.name == QLatin1String("g"))
        m_menus->setUnitChecks(true, false);
}

void MainWindow::chooseUnit(const QString& unit)
{
    // Grams are weighed against the unit stored now, pounds against the one last loaded.
    if (unit == QLatin1String("g")) loadUnit();
    storeUnit(unit);
    reload();
}

void MainWindow::storeUnit(const QString& unit)
{
    // Nothing is written when the unit is already the chosen one. For example, with grams stored,
    // choosing "lbs" saves it, while choosing "g" writes nothing.
    if ((unit == QLatin1String("g") && m_unit.isPounds()) ||
        (unit == QLatin1String("lbs") && !m_unit.isPounds()))
        WeightUnit::save(unit);
    loadUnit();
    // The figures are refreshed in the new unit. std::exchange moves the weighing list out of
    // m_eval, so it is shown once and m_eval is left with nullopt.
    if (m_eval.hasData()) {
        m_eval.refreshFigures(currentSelection());
        if (m_eval.weighingList) m_grids.showWeighings(*std::exchange(m_eval.weighingList, std::nullopt));
    }
}

Selection MainWindow::currentSelection() const
{
    // Everything the evaluation depends on is gathered here; followSelection compares it with
    // m_eval.sel.
    Selection s;
    s.selectedIds = m_series->selectedIds();
    s.currentId = currentSeriesId();
    s.gender = m_toolBar->gender();
    s.unit = m_unit;
    return s;
}

const Evaluation& MainWindow::evaluation()
{
    followSelection();
    return m_eval;
}

void MainWindow::followSelection()
{
    // The timer is stopped because the pending evaluation either happens now or is not needed.
    m_followTimer->stop();
    // Evaluates only when the selection differs from the one last evaluated.
    if (!(currentSelection() == m_eval.sel)) evaluateSelection();
}

void MainWindow::evaluateSelection()
{
    m_followTimer->stop();
    // Reloading the unit makes the figures use the stored unit even if another window changed it.
    loadUnit();
    m_eval.evaluate(currentSelection());
    if (m_eval.weighingList) m_grids.showWeighings(*std::exchange(m_eval.weighingList, std::nullopt));
    showHistogram();
    // applyFontSizes also sets the weighing list's columns, which depend on the m_eval.sel just
    // computed.
    applyFontSizes();
    m_series->settleCurrentRow();
    retranslate();
    updatePanels();
}

void MainWindow::updatePanels()
{
    // The three panels are shown only while the evaluation has data.
    const bool on = m_eval.hasData();
    m_stats->setVisible(on);
    m_histoPanel->setVisible(on);
    m_weighings->setVisible(on);
    m_stats->showBlock(m_eval.statBlock(m_language));
    m_stats->setTimes(m_eval.dateText(), m_eval.earliestText(), m_eval.latestText());
    // The rows are shared out again once the panels that just appeared have their sizes.
    QTimer::singleShot(0, this, [this] { fitListsIntoRows(); });
}

void MainWindow::applyWeighingListLayout()
{
    // Multi-bird columns apply when the evaluated series holds more than single birds; this is
    // judged by m_eval.sel, not by the list's current row.
    const bool multi = m_eval.sel.currentId > 0 && !m_eval.onlySingleBirds(m_eval.sel.currentId);
    m_weighings->applyColumnLayout(m_language == UiLanguage::German, multi, m_eval.sel.unit.isPounds());
}

void MainWindow::showHistogram()
{
    // The chart style depends on whether the stored distributor equals one fixed code.
    m_histoPanel->showHistogram(m_eval.histo, m_eval.chartStyle(m_distributor == QLatin1String("yo")));
}

void MainWindow::keepInterval()
{
    // The interval is stored only when it is between 0 and AutoItem and differs from the stored
    // value, so unchanged choices write nothing.
    m_eval.histo.keepChosenItem();
    const int item = m_eval.histo.lastChosenItem;
    if (item < 0 || item > Histogram::AutoItem) return;
    Settings settings;
    if (Histogram::itemOfSetting(settings.value(Keys::HistoInterval)) != item)
        settings.setValue(Keys::HistoInterval, QString::number(item));
}

void MainWindow::chooseInterval(int index)
{
    m_eval.chooseInterval(index);
    keepInterval();
    showHistogram();
}

void MainWindow::stepInterval(bool left)
{
    // At either end no step happens, and only the arrows are updated.
    const bool moved = left ? m_eval.histo.stepLeft() : m_eval.histo.stepRight();
    if (moved) {
        m_histoPanel->setCurrentInterval(m_eval.histo.item());
        m_eval.chooseInterval(m_eval.histo.item());
        keepInterval();
        showHistogram();
    }
    // The left arrow is hidden at the first interval and the right arrow at the last.
    m_histoPanel->hideArrows(m_eval.histo.atFirst(), m_eval.histo.atLast());
}

// ---------------------------------------------------------------------------------------------
// Language, fonts, captions

void MainWindow::updateLanguageMarks()
{
    // Dates and numbers everywhere the user reads them follow the UI language.
    QLocale::setDefault(UiLanguage::locale(m_language));
    m_menus->markLanguage(m_language);
    m_toolBar->setFastEnglishVisible(m_language != UiLanguage::English);
}

void MainWindow::fillLanguageMenu()
{
    // Without a language list the menu is left unfilled, but the translator is loaded anyway.
    LanguageList* list = m_dm.translator().languageList();
    if (list) {
        QStringList captions;
        for (int i = 0; i < list->count(); ++i)
            captions << list->item(i);
        m_menus->setLanguages(captions);
        list->setCurrentIndex(m_language);
    }
    m_dm.translator().load();
    updateLanguageMarks();
    updateStatusBar();
}

void MainWindow::languageChosen(const QString& caption)
{
    guarded([this, &caption] {
        // A caption the translator does not know (position below 0) is ignored.
        const int pos = m_dm.translator().positionOfCaption(caption);
        if (pos >= 0) setLanguage(UiLanguage::Position(pos));
    });
}

void MainWindow::setLanguage(UiLanguage::Position language)
{
    m_language = language;
    applyLanguage();
}

void MainWindow::switchToEnglish()
{
    if (m_language == UiLanguage::English) return;
    m_language = UiLanguage::English;
    m_menus->uncheckLanguages();
    applyLanguage();
    m_toolBar->setFastEnglishVisible(false);
}

void MainWindow::applyLanguage()
{
    m_dm.translator().languageList()->setCurrentIndex(m_language);
    m_dm.log(QStringLiteral("Sprache: ") + QString::number(m_language));
    m_dm.translator().load();
    // Saved so that the next start opens in this language.
    UiLanguage::saveLanguage(m_language);
    // The locale first: the texts below write their dates and numbers in it.
    updateLanguageMarks();
    // Everything shown is written again in the new language from what is already there; the
    // lists are not queried again, so they keep their order, columns, selection and place.
    retranslate();
    updateWindowTitle();
    fillIntervalBox();
    if (m_eval.hasData()) {
        // The evaluation's labels are rebuilt in the new language without evaluating again.
        m_eval.relabel();
        showHistogram();
        updatePanels();
    }
    applyFontSizes();
    // The series list's viewport is repainted so its rows redraw dates and numbers in the new
    // locale.
    m_series->viewport()->update();
    m_weighings->repaintRows();
}

void MainWindow::updateWindowTitle()
{
    // A brand's caption carries the program's date in the UI language's form.
    const QString branded =
        Branding::windowCaption(Branding::CheckDistributor(m_distributor), AppInfo::fileDate());
    // A brand's caption takes precedence; otherwise the scale name is used, or the default title
    // when it is empty.
    if (!branded.isEmpty())
        setWindowTitle(branded);
    else
        setWindowTitle(m_scalename.isEmpty() ? QStringLiteral("Floka") : m_scalename);
}

void MainWindow::applyFontSizes()
{
    // Russian and Spanish get one point less for captions (14 instead of 15) and smaller list
    // fonts. English with pounds gets 14 points for the times.
    const bool ruEs = m_language == UiLanguage::Russian || m_language == UiLanguage::Spanish;
    const bool enLbs = m_language == UiLanguage::English && m_unit.isPounds();
    m_toolBar->setCaptionPointSize(ruEs ? 14 : 15);
    m_histoPanel->setCaptionPointSize(ruEs ? 14 : 15);
    m_stats->setTimesPointSize(ruEs ? 13 : (enLbs ? 14 : 15));
    m_series->setFontSizes(ruEs ? 10 : 11, ruEs ? 13 : 16);
    m_weighings->setFontSizes(ruEs ? 10 : 11, ruEs ? 13 : 16);
    m_series->applyColumnLayout();
    applyWeighingListLayout();
    // The lists are fitted again because their needed widths change with the font sizes.
    fitListsIntoRows();
}

void MainWindow::retranslate()
{
    Translator& t = m_dm.translator();
    m_toolBar->retranslate(t);
    m_histoPanel->retranslate(t);
    m_series->retranslate(t);
    m_weighings->retranslate(t);
    m_menus->retranslate(t);
    m_uploadPanel->retranslate(m_dm);
    // The statistics title names the scale, or the default name when none is set.
    m_stats->setTitle(m_dm.tr(QStringLiteral("%1 - Auswertung"))
                          .arg(m_scalename.isEmpty() ? QStringLiteral("Floka") : m_scalename));
    updateStatusBar();
}

// ---------------------------------------------------------------------------------------------
// Debug mode, pop-up menus, dragging

void MainWindow::toggleDebugMode()
{
    // The admin menu's visibility decides the direction of the toggle; the debug panel follows it,
    // and AppInfo's flag is flipped on its own.
    const bool wasHidden = !m_menus->adminVisible();
    m_menus->setAdminVisible(wasHidden);
    m_debugPanel->setVisible(wasHidden);
    m_debugPanel->raise();
    AppInfo::setDebugMode(!AppInfo::debugMode());
    m_dm.log(wasHidden ? QStringLiteral("Debugmodus aktiviert") : QStringLiteral("Debugmodus Deaktiviert"));
}

void MainWindow::seriesPopup(const QPoint& pos)
{
    // The list has made the row under the mouse current; the evaluation catches up first.
    guarded([this] { followSelection(); });
    // The pop-up menu appears only while a series is current.
    if (currentSeriesId() > 0) m_series->popupMenu(pos);
}

void MainWindow::measurementPopup(const QPoint& pos)
{
    // The weighing menu also needs a current series.
    if (currentSeriesId() > 0) m_weighings->popupMenu(pos);
}
