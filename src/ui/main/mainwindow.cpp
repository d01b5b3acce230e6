#include "ui/main/mainwindow.h"

#include "core/app/appinfo.h"
#include "core/app/dialogs.h"
#include "core/app/errors.h"
#include "core/app/settings.h"
#include "core/db/appcontext.h"
#include "core/db/sqldate.h"
#include "core/exchange/cloudupload.h"
#include "core/exchange/csvexport.h"
#include "core/i18n/translator.h"
#include "core/i18n/uilocale.h"
#include "core/printout/branding.h"
#include "core/web/webservice.h"
#include "ui/chick/chickwindow.h"
#include "ui/common/flags.h"
#include "ui/exchange/centralwindow.h"
#include "ui/exchange/clouddevicewindow.h"
#include "ui/exchange/resetscale.h"
#include "ui/exchange/uploadprogresspanel.h"
#include "ui/exchange/uploadsettingswindow.h"
#include "ui/flocks/flocks.h"
#include "ui/i18n/translatoreditor.h"
#include "ui/main/histogrampanel.h"
#include "ui/main/histogramview.h"
#include "ui/main/listdates.h"
#include "ui/main/mainmenubar.h"
#include "ui/main/maintoolbar.h"
#include "ui/main/serieslist.h"
#include "ui/main/statisticspanel.h"
#include "ui/main/weighinglist.h"
#include "ui/printout/printout.h"
#include "ui/report/printpreview.h"
#include "ui/scale/portchooser.h"
#include "ui/scale/scalewindow.h"
#include "ui/web/phoneviewwindow.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QInputDialog>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QMouseEvent>
#include <QRadioButton>
#include <QScrollBar>
#include <QSplitter>
#include <QStatusBar>
#include <QTableView>
#include <QTableWidget>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWindow>

struct MainWindow::Place
{
    SeriesList::Place series;
    std::pair<int, int> weighing;
};

namespace {

const QString kSeparatorLine = QStringLiteral("-----------------------------------------------------");

} // namespace

MainWindow::MainWindow(AppContext& dm, QWidget* parent)
    : QMainWindow(parent), m_dm(dm), m_dialogs(dm.dialogs()), m_eval(dm), m_maint(dm, dm.dialogs()),
      m_gen(dm, dm.dialogs())
{
    Q_INIT_RESOURCE(common);
    setObjectName(QStringLiteral("frmMain"));
    setWindowTitle(QStringLiteral("Floka"));
    resize(1280, 800);
    buildUi();
    m_activated = false;
    connect(qApp, &QGuiApplication::focusWindowChanged, this, &MainWindow::onFocusWindowChanged);
}

MainWindow::~MainWindow() = default;

template <typename F> void MainWindow::guarded(F&& fn)
{
    try {
        fn();
    } catch (const FlokaError& e) {
        m_dialogs.showError(e.text());
    } catch (const std::exception& e) {
        m_dialogs.showError(QString::fromUtf8(e.what()));
    }
}

// ---------------------------------------------------------------------------------------------
// Layout

void MainWindow::buildUi()
{
    m_toolBar = new MainToolBar(this);
    addToolBar(Qt::TopToolBarArea, m_toolBar);
    actScale = m_toolBar->scaleAction();
    actPrint = m_toolBar->printAction();
    actExport = m_toolBar->exportAction();

    m_menus = new MainMenuBar(this);
    setMenuBar(m_menus);
    actLogo = m_menus->logoAction();
    actCloud = m_menus->cloudAction();
    actKueken = m_menus->chickAction();
    actAnalyse = m_menus->analysisAction();
    actParameter = m_menus->parameterAction();
    actAbout = m_menus->aboutAction();
    actManual = m_menus->manualAction();
    actUploadDevice = m_menus->uploadDeviceAction();
    actTranslator = m_menus->translatorAction();
    actTestdaten = m_menus->testDataAction();
    actGaustest = m_menus->gaussTestAction();
    actResetScale = m_menus->resetScaleAction();

    m_series = new SeriesList(m_dm.seriesModel(), this);
    // A file that cannot be read is no first start.
    m_series->databaseEmpty = [this] { return m_dm.hasSeries() == false; };
    m_stats = new StatisticsPanel(this);
    m_weighings = new WeighingListPanel(&m_dm.weighingsModel(), this);
    m_histoPanel = new HistogramPanel(this);
    m_histoPanel->chart()->setValueAt([this](int x, int w) { return m_eval.histo.valueAt(x, w); });
    buildDebugPanel();
    arrangePanels();

    // The upload's progress panel floats over the content while an upload runs.
    m_uploadPanel = new UploadProgressPanel(this);
    m_uploadPanel->move(40, 160);
    m_uploadPanel->hide();
    buildStatusBar();

    m_stats->hide();
    m_histoPanel->hide();
    m_weighings->hide();
    connectPanels();
    connectReadingActions();
    connectSettingsActions();
    connectAdminActions();
    connectListMenus();
    buildKeyboardActions();
}

void MainWindow::buildKeyboardActions()
{
    // The window-wide keys: the tool bar's buttons may be folded away, the window is not.
    actPrint->setShortcut(QKeySequence::Print);
    actExport->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_E));
    QAction* del = m_series->deleteSelectionAction();
    del->setShortcut(QKeySequence::Delete);
    actReload = new QAction(this);
    actReload->setObjectName(QStringLiteral("actReload"));
    actReload->setShortcut(QKeySequence(Qt::Key_F5));
    connect(actReload, &QAction::triggered, this, [this] { guarded([this] { reload(); }); });
    for (QAction* a : {actPrint, actExport, del, actReload, actUndo})
        addAction(a);
}

void MainWindow::buildDebugPanel()
{
    // Shown in debug mode; its button and the hidden entry "Hello World" (reachable
    // by its short-cut only) toggle debug mode.
    pnlDebug = new QFrame(this);
    pnlDebug->setObjectName(QStringLiteral("pnlDebug"));
    pnlDebug->setFrameShape(QFrame::Box);
    pnlDebug->setStyleSheet(QStringLiteral("#pnlDebug { background: #fff3e0; }"));
    auto* dl = new QHBoxLayout(pnlDebug);
    auto* btnDebug = new QToolButton(pnlDebug);
    btnDebug->setObjectName(QStringLiteral("btnDebug"));
    btnDebug->setText(QStringLiteral("Debug(STRG+B)"));
    dl->addWidget(btnDebug);
    dl->setContentsMargins(2, 0, 2, 0);
    // In the status bar it covers no row of the lists.
    statusBar()->addPermanentWidget(pnlDebug);
    pnlDebug->hide();

    actHelloWorld = new QAction(QStringLiteral("Hello World"), this);
    actHelloWorld->setObjectName(QStringLiteral("HelloWorld1"));
    actHelloWorld->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Y));
    actHelloWorld->setShortcutContext(Qt::ApplicationShortcut);
    addAction(actHelloWorld);
    connect(actHelloWorld, &QAction::triggered, this, [this] { guarded([this] { HelloWorld1Click(); }); });
    connect(btnDebug, &QToolButton::clicked, actHelloWorld, &QAction::trigger);
    auto* ctrlB = new QAction(this);
    ctrlB->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_B));
    addAction(ctrlB);
    connect(ctrlB, &QAction::triggered, actHelloWorld, &QAction::trigger);
}

void MainWindow::arrangePanels()
{
    // The two rows: list and statistics above, weighings and histogram below.
    auto* upper = new QSplitter(Qt::Horizontal);
    upper->addWidget(m_series);
    upper->addWidget(m_stats);
    upper->setStretchFactor(0, 3);
    upper->setStretchFactor(1, 2);
    auto* lower = new QSplitter(Qt::Horizontal);
    lower->addWidget(m_weighings);
    lower->addWidget(m_histoPanel);
    lower->setStretchFactor(0, 2);
    lower->setStretchFactor(1, 3);
    lower->setSizes({560, 840});
    upper->setSizes({820, 580});
    auto* vertical = new QSplitter(Qt::Vertical, this);
    vertical->setObjectName(QStringLiteral("splitter"));
    vertical->addWidget(upper);
    vertical->addWidget(lower);
    vertical->setStretchFactor(0, 2);
    vertical->setStretchFactor(1, 3);
    setCentralWidget(vertical);
    pnlDebug->raise();
    setTabOrder(m_toolBar->serialFilter(), m_toolBar->houseFilter());
    setTabOrder(m_toolBar->houseFilter(), m_toolBar->farmFilter());
    setTabOrder(m_toolBar->farmFilter(), m_toolBar->genderEntry());
    setTabOrder(m_toolBar->genderEntry(), m_series);
    setTabOrder(m_series, m_weighings->view());
    setTabOrder(m_weighings->view(), m_histoPanel->intervalBox());
}

void MainWindow::buildStatusBar()
{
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
    actUndo->setShortcut(QKeySequence::Undo);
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
    connect(m_toolBar, &MainToolBar::serialFilterActivated, this,
            [this] { guarded([this] { cbfilterboxClick(); }); });
    connect(m_toolBar, &MainToolBar::houseFilterActivated, this,
            [this] { guarded([this] { cbfilterboxstallClick(); }); });
    connect(m_toolBar, &MainToolBar::farmFilterActivated, this,
            [this] { guarded([this] { cbfilterfarmClick(); }); });
    connect(m_toolBar, &MainToolBar::genderClicked, this, [this] { guarded([this] { reload(); }); });
    connect(m_toolBar, &MainToolBar::fastEnglishClicked, this,
            [this] { guarded([this] { FastEnglishClick(); }); });

    connect(m_series, &SeriesList::rowClicked, this,
            [this] { guarded([this] { dbtestseriesCellClick(); }); });
    connect(m_series, &SeriesList::menuRequested, this, &MainWindow::seriesPopup);
    // Keyboard moves, Shift+arrows and right-clicks change the selection without a click: the
    // evaluation follows shortly after (a held arrow key does not recompute every row), and
    // every action catches up at once before it runs.
    m_followTimer = new QTimer(this);
    m_followTimer->setSingleShot(true);
    m_followTimer->setInterval(150);
    connect(m_followTimer, &QTimer::timeout, this, [this] { guarded([this] { followSelection(); }); });
    connect(m_series, &SeriesList::selectionMoved, m_followTimer, qOverload<>(&QTimer::start));

    connect(m_weighings, &WeighingListPanel::menuRequested, this, &MainWindow::measurementPopup);

    connect(m_histoPanel, &HistogramPanel::intervalActivated, this,
            [this](int i) { guarded([this, i] { tenkgClick(i); }); });
    HistogramView* chart = m_histoPanel->chart();
    connect(chart, &HistogramView::leftClicked, this, [this] { guarded([this] { stepInterval(true); }); });
    connect(chart, &HistogramView::rightClicked, this, [this] { guarded([this] { stepInterval(false); }); });
    connect(m_histoPanel, &HistogramPanel::widthSettled, this, [this] {
        if (m_eval.hasData() && m_eval.I_Histo.width() != m_histoPanel->chart()->chartWidth())
            guarded([this] { showHistogram(); });
    });
}

void MainWindow::connectReadingActions()
{
    connect(actScale, &QAction::triggered, this, [this] {
        guarded([this] {
            dataChangesElsewhere();
            if (runScaleReadout(m_dm, this)) reload();
        });
    });
    connect(actPrint, &QAction::triggered, this, [this] {
        guarded([this] {
            if (explainNothingToDo(m_dm.tr(QStringLiteral("Nichts zu drucken.")))) return;
            // The report takes the chart as drawn: never narrower than it is drawn for paper.
            const Evaluation& eval = evaluation();
            if (eval.hasData() && eval.I_Histo.width() < Histogram::MinChartWidth)
                m_eval.zeichnegrafik(Histogram::MinChartWidth, m_distributor);
            Printout::printEvaluation(m_dm, eval, m_langPos, this);
            if (m_eval.hasData()) showHistogram();
        });
    });
    connect(actExport, &QAction::triggered, this, [this] {
        guarded([this] {
            if (explainNothingToDo(m_dm.tr(QStringLiteral("Nichts zu exportieren.")))) return;
            const QStringList files = exportSelection(m_dm, evaluation(), m_dialogs);
            // Says where the files went; the save dialog is gone by now.
            if (!files.isEmpty())
                statusBar()->showMessage(m_dm.tr(QStringLiteral("Exportiert: %1"))
                                             .arg(QDir::toNativeSeparators(files.join(QStringLiteral(", ")))),
                                         20000);
        });
    });
}

void MainWindow::connectSettingsActions()
{
    connect(m_menus, &MainMenuBar::languageChosen, this, &MainWindow::languageChosen);
    connect(actLogo, &QAction::triggered, this,
            [this] { guarded([this] { Printout::showLogoWindow(m_dm, this); }); });
    connect(m_menus->portAction(), &QAction::triggered, this, [this] {
        guarded([this] {
            PortChooser chooser(m_dm, this);
            chooser.exec();
        });
    });
    connect(actCloud, &QAction::triggered, this, [this] {
        guarded([this] {
            // One upload at a time; it runs on while the window is used and ends by itself.
            if (findChild<CloudUpload*>()) return;
            auto* upload =
                new CloudUpload(m_dm, m_dm.translator(), m_dm.eventLog(), m_dialogs, m_uploadPanel, this);
            connect(upload, &CloudUpload::finished, this, [this, upload](CloudUpload::Outcome outcome) {
                upload->deleteLater();
                if (outcome != CloudUpload::Outcome::OwnDatabase) return;
                auto* w = new CentralWindow(m_dm, m_dialogs, this);
                w->setAttribute(Qt::WA_DeleteOnClose);
                w->open();
            });
            upload->start();
        });
    });
    connect(m_menus->uploadSettingsAction(), &QAction::triggered, this, [this] {
        guarded([this] {
            UploadSettingsWindow w(m_dm, m_dialogs, this);
            w.exec();
        });
    });
    connect(m_menus->gramAction(), &QAction::triggered, this, [this] {
        guarded([this] {
            einheitladen();
            einheitspeichern(QStringLiteral("g"));
            reload();
        });
    });
    connect(m_menus->poundsAction(), &QAction::triggered, this, [this] {
        guarded([this] {
            einheitspeichern(QStringLiteral("lbs"));
            reload();
        });
    });
    connect(actKueken, &QAction::triggered, this, [this] {
        guarded([this] {
            dataChangesElsewhere();
            openChickWeighing(m_dm, this, [this] { guarded([this] { reload(); }); });
        });
    });
    connect(actAnalyse, &QAction::triggered, this, [this] {
        guarded([this] {
            if (explainNothingToDo(m_dm.tr(QStringLiteral("Die Herde kann nicht eingestallt werden."))))
                return;
            const Evaluation& eval = evaluation();
            dataChangesElsewhere();
            Flocks::runCheckIn(m_dm, eval.seriesData(currentSeriesId()), this);
            reload();
        });
    });
    connect(actParameter, &QAction::triggered, this, [this] { guarded([this] { Parameterndern1Click(); }); });
    // The view for the phone runs beside the window from the start when it is switched on.
    auto* phoneView = new WebService(this);
    if (!phoneView->apply())
        m_dm.logIfPossible(QStringLiteral("Web: nicht gestartet: %1").arg(phoneView->error()));
    connect(m_menus->phoneViewAction(), &QAction::triggered, this, [this, phoneView] {
        guarded([this, phoneView] {
            PhoneViewWindow w(m_dm, *phoneView, this);
            w.exec();
        });
    });
    connect(actAbout, &QAction::triggered, this,
            [this] { guarded([this] { Printout::showAbout(m_dm, this); }); });
    connect(actManual, &QAction::triggered, this,
            [this] { guarded([this] { Printout::openManual(&m_dm, m_langPos, this); }); });
}

void MainWindow::connectAdminActions()
{
    connect(actTestdaten, &QAction::triggered, this, [this] {
        guarded([this] {
            dataChangesElsewhere();
            if (m_gen.testdaten()) reload();
        });
    });
    connect(actGaustest, &QAction::triggered, this, [this] {
        guarded([this] {
            dataChangesElsewhere();
            if (m_gen.gaustest()) reload();
        });
    });
    connect(actTranslator, &QAction::triggered, this, [this] {
        guarded([this] {
            TranslationEditor editor(m_dm.translator(), m_dialogs, this);
            editor.exec();
        });
    });
    connect(actUploadDevice, &QAction::triggered, this, [this] {
        guarded([this] {
            auto* w = new CloudDeviceWindow(m_dm, m_dialogs, this);
            w->setAttribute(Qt::WA_DeleteOnClose);
            w->open();
        });
    });
    connect(actResetScale, &QAction::triggered, this, [this] {
        guarded([this] {
            auto* w = new ResetScaleWindow(m_dm, m_dialogs, this);
            w->setAttribute(Qt::WA_DeleteOnClose);
            w->open();
        });
    });
}

void MainWindow::connectListMenus()
{
    connect(m_series->deleteSelectionAction(), &QAction::triggered, this, [this] {
        guarded([this] {
            // The evaluation catches up with a key press first; deleting re-lists, so the
            // selection is taken as it stands now.
            followSelection();
            const Place before = place();
            if (currentSeriesId() > 0 && m_maint.loeschen1Click(currentSelection()))
                reloadKeepingPlace(before);
        });
        updateUndo();
    });
    connect(m_series->deleteAllAction(), &QAction::triggered, this, [this] {
        guarded([this] {
            if (m_maint.AlleLschen1Click()) reload();
        });
        updateUndo();
    });
    connect(m_weighings->deleteAction(), &QAction::triggered, this, [this] {
        guarded([this] {
            const Place before = place();
            if (m_maint.loeschenClick(currentSeriesId(), currentMeasurementId())) reloadKeepingPlace(before);
        });
        updateUndo();
    });
    connect(m_weighings->genderAction(), &QAction::triggered, this, [this] {
        guarded([this] {
            const Place before = place();
            if (m_maint.Gender1Click(currentSeriesId(), currentMeasurementId())) {
                dataChangesElsewhere();
                reloadKeepingPlace(before);
            }
        });
    });
    connect(actUndo, &QAction::triggered, this, [this] {
        guarded([this] {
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
    reload();
    m_series->restorePlace(p.series);
    dbtestseriesCellClick();
    // The weighing list keeps its row only when it shows the same series as before.
    if (currentSeriesId() == p.series.currentId) m_weighings->restorePlace(p.weighing);
}

void MainWindow::updateUndo()
{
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

bool MainWindow::explainNothingToDo(const QString& action)
{
    if (!m_dm.isOpen() || evaluation().hasData()) return false;
    const QString why = m_series->databaseEmpty && m_series->databaseEmpty()
                            ? m_dm.tr(QStringLiteral("Die Datenbank enthält noch keine Messreihen. Lesen Sie "
                                                     "zuerst die Waage ein."))
                            : m_dm.tr(QStringLiteral("Die gewählten Messreihen enthalten keine Wägungen des "
                                                     "gewählten Geschlechts."));
    m_dialogs.inform(action + QLatin1Char('\n') + why, Dialogs::InformationMessage);
    return true;
}

// ---------------------------------------------------------------------------------------------
// Activation, reload, close

void MainWindow::onFocusWindowChanged(QWindow* w)
{
    // Activation as the user sees it: the window comes back after another window of this
    // program (a modal window) had the focus, not after a message box, a menu or another
    // application.
    if (!w) return;
    QWindow* mine = windowHandle();
    if (w == mine) {
        QWindow* prev = m_lastFocusWindow;
        bool fromOwnWindow = false;
        if (prev && prev != mine) {
            const QWidgetList tops = QApplication::topLevelWidgets();
            for (QWidget* t : tops)
                if (t->windowHandle() == prev && !qobject_cast<QMessageBox*>(t) &&
                    t->objectName() != QLatin1String("InputQueryDialog") && !(t->windowFlags() & Qt::Popup))
                    fromOwnWindow = true;
        }
        if (m_activated && fromOwnWindow) QTimer::singleShot(0, this, [this] { FormActivate(); });
    }
    if (!(w->flags() & Qt::Popup)) m_lastFocusWindow = w;
}

void MainWindow::FormActivate()
{
    if (m_inActivation) return;
    m_inActivation = true;
    guarded([this] {
        QString geschlecht;
        if (!m_activated) {
            m_activated = true;
            m_eval.histo.restart();
            const Settings s;
            const QString lang = s.value(Keys::Lang);
            m_distributor = s.value(Keys::Distributor);
            m_scalename = s.value(Keys::ScaleName);
            geschlecht = s.value(Keys::Gender);
            m_langPos = m_dm.translator().startLanguage(lang);
            updateLanguageMarks();
        }
        m_weighings->view()->setEnabled(true);
        // The brand sets caption, logo and product name; without a brand the scale name stays.
        const int brand = Branding::CheckDistributor(m_distributor);
        const QString product =
            Printout::InfoDistributor(this, brand, Printout::LogoWindow::Main, m_toolBar->logo());
        if (!product.isEmpty())
            m_scalename = product;
        else
            setWindowTitle(m_scalename.isEmpty() ? QStringLiteral("Floka") : m_scalename);
        m_dm.log(kSeparatorLine);
        m_dm.log(QStringLiteral("Start des Programms"));
        SprachItems();
        Filterauswahl2();
        translate();
        einheitladen();
        schriftgr_anpassen();
        filterauswahl3();
        m_histoPanel->setCurrentInterval(m_eval.histo.lastChosenItem);
        if (!geschlecht.isNull()) {
            // Anything but 1 or 2 means all weighings, and the buttons say so: a button checked
            // beside a different filter would misstate every figure.
            bool ok = false;
            const std::optional<GenderFilter> g = genderFilterOfCode(geschlecht.trimmed().toInt(&ok));
            m_toolBar->setGender(ok && g ? *g : GenderFilter::All);
        }
        reload();
        resizeEvent(nullptr);
        updateStatusBar();
    });
    m_inActivation = false;
}

bool MainWindow::databaseAvailable()
{
    if (m_dm.isOpen() && m_dm.isReadOnly()) {
        // A file of a newer version, or one where nothing can be written, is only read: what
        // would store or delete is not offered, rather than failing with the database's own
        // error when it runs.
        for (QAction* a : {actScale, actCloud, actKueken, actTestdaten, actGaustest,
                           m_series->deleteSelectionAction(), m_series->deleteAllAction()})
            if (a) a->setEnabled(false);
        m_status1->setText(m_dm.tr(QStringLiteral("Nur zum Lesen geöffnet: %1"))
                               .arg(QDir::toNativeSeparators(m_dm.databasePath())));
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
    for (QAction* a : {actScale, actCloud, actKueken, actTestdaten, actGaustest})
        if (a) a->setEnabled(false);
    m_status1->setText(m_dm.tr(QStringLiteral("Keine Datenbank geöffnet: %1"))
                           .arg(QDir::toNativeSeparators(m_dm.databasePath())));
    m_status1->setToolTip(m_dm.openError());
    return false;
}

void MainWindow::reload()
{
    if (!databaseAvailable()) {
        translate();
        updateStatusBar();
        return;
    }
    // The listing repeats the row click on its first row, which computes statistics and
    // histogram of the new current row.
    Filterauswahl();
    Filterauswahl2();
    filterauswahl3();
    schriftgr_anpassen();
    m_histoPanel->setCurrentInterval(m_eval.histo.lastChosenItem);
    m_toolBar->serialFilter()->setCurrentIndex(0);
    m_toolBar->houseFilter()->setCurrentIndex(0);
    translate();
    updateStatusBar();
}

void MainWindow::closeEvent(QCloseEvent* e)
{
    // The chick window closes first, with its own question about weighed chicks that are not
    // stored yet; "keep weighing" keeps the program open.
    if (auto* chick = findChild<QWidget*>(QStringLiteral("frmKucken"), Qt::FindDirectChildrenOnly);
        chick && chick->isVisible() && !chick->close()) {
        e->ignore();
        return;
    }
    guarded([this] {
        Settings().setValue(Keys::Gender, QString::number(code(CheckGender())));
        m_dm.log(QStringLiteral("Programm beendet"));
        m_dm.log(kSeparatorLine);
    });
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
    // Each list gets the width its columns need, as far as the panel beside it can spare it, so
    // that on a common screen no column hides behind a sideways scroll bar.
    auto* vertical = findChild<QSplitter*>(QStringLiteral("splitter"));
    if (!vertical || vertical->count() != 2) return;
    auto fit = [](QSplitter* row, QWidget* panel, QTableView* list, int columns) {
        if (!row || row->count() != 2 || row->width() <= 0) return;
        const int need = columns + list->verticalScrollBar()->sizeHint().width() + 2 * list->frameWidth() +
                         (panel == list ? 0 : qMax(0, panel->width() - list->width()));
        const int total = row->width() - row->handleWidth();
        const int other = row->widget(1)->minimumSizeHint().width();
        const int first = qMin(need, qMax(0, total - other));
        row->setSizes({first, total - first});
    };
    // The lower row gets the height the chart is drawn in, or three fifths of the room when that
    // is more; the upper row the rest, but at least what its statistics need; the chart is shown
    // reduced when the window is lower than that.
    const int height = vertical->height() - vertical->handleWidth();
    if (height > 0 && m_histoPanel->isVisible()) {
        const int upperLeast = vertical->widget(0)->minimumSizeHint().height();
        const int lower =
            qMax(0, qMin(qMax(m_histoPanel->sizeHint().height(), height * 3 / 5), height - upperLeast));
        vertical->setSizes({height - lower, lower});
    }
    fit(qobject_cast<QSplitter*>(vertical->widget(0)), m_series, m_series, m_series->columnsWidth());
    fit(qobject_cast<QSplitter*>(vertical->widget(1)), m_weighings, m_weighings->view(),
        m_weighings->columnsWidth());
    // The chart has its new size at once; drawn for it now, not after a resize drag settles.
    if (m_eval.hasData() && m_histoPanel->isVisible() &&
        m_eval.I_Histo.width() != m_histoPanel->chart()->chartWidth())
        guarded([this] { showHistogram(); });
}

void MainWindow::showEvent(QShowEvent* e)
{
    QMainWindow::showEvent(e);
    // The first activation follows the first showing, once the window has its size.
    if (!m_activated && !m_firstActivationQueued) {
        m_firstActivationQueued = true;
        QTimer::singleShot(0, this, [this] { FormActivate(); });
    }
}

void MainWindow::openReportFile(const QString& path)
{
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

QList<int> MainWindow::get_testseriesIDs() const
{
    return m_series->selectionOrder();
}

QStringList MainWindow::get_houses() const
{
    return m_series->selectedHouses();
}

void MainWindow::selectFirstRowOnly()
{
    m_series->selectFirstRowOnly();
}

void MainWindow::Filterauswahl()
{
    m_dm.Showtestseries();
    selectFirstRowOnly();
    dbtestseriesCellClick();
}

void MainWindow::cbfilterboxClick()
{
    const QComboBox* box = m_toolBar->serialFilter();
    m_dm.ShowtestseriesBySn(box->currentIndex() > 0 ? box->currentText() : QString());
    selectFirstRowOnly();
    dbtestseriesCellClick();
}

void MainWindow::cbfilterboxstallClick()
{
    std::optional<int> house;
    const QComboBox* box = m_toolBar->houseFilter();
    if (box->currentIndex() > 0) house = box->currentText().toInt();
    m_dm.ShowtestseriesByHouse(house);
    selectFirstRowOnly();
    dbtestseriesCellClick();
}

void MainWindow::cbfilterfarmClick()
{
    std::optional<int> farm;
    const QComboBox* box = m_toolBar->farmFilter();
    if (box->currentIndex() > 0) farm = box->currentText().toInt();
    m_dm.ShowtestseriesByFarm(farm);
    selectFirstRowOnly();
    dbtestseriesCellClick();
}

void MainWindow::Filterauswahl2()
{
    const QString alle = m_dm.tr(QStringLiteral("Alle"));
    if (!databaseAvailable()) {
        for (QComboBox* box :
             {m_toolBar->serialFilter(), m_toolBar->houseFilter(), m_toolBar->farmFilter()}) {
            box->clear();
            box->addItem(alle);
        }
        return;
    }
    const std::pair<QComboBox*, AppContext::FilterColumn> boxes[] = {
        {m_toolBar->serialFilter(), AppContext::FilterColumn::SerialNumber},
        {m_toolBar->houseFilter(), AppContext::FilterColumn::House},
        {m_toolBar->farmFilter(), AppContext::FilterColumn::Farm}};
    for (const auto& [box, column] : boxes) {
        box->clear();
        box->addItem(alle);
        try {
            box->addItems(m_dm.filterValues(column));
        } catch (const FlokaError& e) {
            m_dialogs.showMessage(e.text());
        }
        box->setCurrentIndex(0);
    }
}

void MainWindow::filterauswahl3()
{
    m_histoPanel->setIntervalCaptions(m_eval.intervalCaptions(), m_eval.histo.lastChosenItem);
}

GenderFilter MainWindow::CheckGender() const
{
    return m_toolBar->gender();
}

void MainWindow::einheitladen()
{
    m_unit = WeightUnit::load();
    applyUnitChecks();
}

void MainWindow::applyUnitChecks()
{
    if (m_unit.isPounds())
        m_menus->setUnitChecks(false, true);
    else if (m_unit.name == QLatin1String("g"))
        m_menus->setUnitChecks(true, false);
}

void MainWindow::einheitspeichern(const QString& unitget)
{
    if ((unitget == QLatin1String("g") && m_unit.isPounds()) ||
        (unitget == QLatin1String("lbs") && !m_unit.isPounds()))
        WeightUnit::save(unitget);
    einheitladen();
    if (m_eval.hasData()) m_eval.refreshFigures(currentSelection());
}

Selection MainWindow::currentSelection() const
{
    Selection s;
    s.selectedIds = m_series->selectedIds();
    s.currentId = currentSeriesId();
    s.gender = CheckGender();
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
    m_followTimer->stop();
    if (!(currentSelection() == m_eval.sel)) dbtestseriesCellClick();
}

void MainWindow::dbtestseriesCellClick()
{
    m_followTimer->stop();
    einheitladen();
    m_eval.evaluate(currentSelection());
    showHistogram();
    schriftgr_anpassen();
    m_series->settleCurrentRow();
    translate();
    updatePanels();
}

void MainWindow::updatePanels()
{
    const bool on = m_eval.hasData();
    m_stats->setVisible(on);
    m_histoPanel->setVisible(on);
    m_weighings->setVisible(on);
    m_stats->showBlock(m_eval.statBlock(m_langPos));
    m_stats->setTimes(m_eval.lbldate, m_eval.lblMinTime, m_eval.lblMaxTime);
    // The rows are shared out again once the panels that just appeared have their sizes.
    QTimer::singleShot(0, this, [this] { fitListsIntoRows(); });
}

void MainWindow::applyWeighingGridLayout()
{
    const bool multi = m_eval.sel.currentId > 0 && !m_eval.CheckMulti(m_eval.sel.currentId);
    m_weighings->applyColumnLayout(m_langPos == UiLanguage::German, multi, m_eval.sel.unit.isPounds());
}

void MainWindow::showHistogram()
{
    HistogramView* chart = m_histoPanel->chart();
    if (m_eval.I_Histo.width() != chart->chartWidth())
        m_eval.zeichnegrafik(chart->chartWidth(), m_distributor);
    chart->setImages(m_eval.I_Histo, m_eval.I_arrow);
    chart->setLeftArrowsVisible(m_eval.histo.leftOverflow);
    chart->setRightArrowsVisible(m_eval.histo.rightOverflow);
}

void MainWindow::tenkgClick(int index)
{
    m_eval.checkBorderHisto(9, index);
    m_eval.histo.keepChosenItem();
    Histogram::saveItem(m_eval.histo.lastChosenItem);
    showHistogram();
}

void MainWindow::stepInterval(bool left)
{
    const bool moved = left ? m_eval.histo.stepLeft() : m_eval.histo.stepRight();
    if (moved) {
        m_histoPanel->setCurrentInterval(m_eval.histo.item());
        m_eval.checkBorderHisto(9, m_eval.histo.item());
        m_eval.histo.keepChosenItem();
        Histogram::saveItem(m_eval.histo.lastChosenItem);
        showHistogram();
    }
    if (m_eval.histo.atFirst()) m_histoPanel->chart()->setLeftArrowsVisible(false);
    if (m_eval.histo.atLast()) m_histoPanel->chart()->setRightArrowsVisible(false);
}

// ---------------------------------------------------------------------------------------------
// Language, fonts, captions

void MainWindow::updateLanguageMarks()
{
    // Dates and numbers everywhere the user reads them follow the UI language.
    QLocale::setDefault(UiLanguage::locale(m_langPos));
    m_menus->markLanguage(m_langPos);
    m_toolBar->setFastEnglishVisible(m_langPos != UiLanguage::English);
}

void MainWindow::SprachItems()
{
    LanguageList* list = m_dm.translator().languageList();
    if (list) {
        QStringList captions;
        for (int i = 0; i < list->count(); ++i)
            captions << list->item(i);
        m_menus->setLanguages(captions);
    }
    if (list) list->setCurrentIndex(m_langPos);
    m_dm.translator().load();
    updateLanguageMarks();
    updateStatusBar();
}

void MainWindow::languageChosen(QAction* entry)
{
    guarded([this, entry] {
        QString caption = entry->text();
        caption.remove(QLatin1Char('&'));
        entry->setText(caption);
        const int pos = m_dm.translator().positionOfCaption(caption);
        if (pos >= 0) SpracheSetzen(pos);
    });
}

void MainWindow::SpracheSetzen(int position)
{
    m_langPos = position;
    applyLanguage();
}

void MainWindow::FastEnglishClick()
{
    if (m_langPos == UiLanguage::English) return;
    m_langPos = UiLanguage::English;
    SpracheSetzen2();
    m_toolBar->setFastEnglishVisible(false);
}

void MainWindow::SpracheSetzen2()
{
    m_menus->uncheckLanguages();
    applyLanguage();
}

void MainWindow::applyLanguage()
{
    m_dm.translator().languageList()->setCurrentIndex(m_langPos);
    m_dm.log(QStringLiteral("Sprache: ") + QString::number(m_langPos));
    m_dm.translator().load();
    UiLanguage::saveLanguage(m_langPos);
    // The locale first: the texts below write their dates and numbers in it.
    updateLanguageMarks();
    // Everything shown is written again in the new language from what is already there; the
    // lists are not queried again, so they keep their order, columns, selection and place.
    translate();
    updateWindowTitle();
    m_histoPanel->setIntervalCaptions(m_eval.intervalCaptions(), m_eval.histo.lastChosenItem);
    if (m_eval.hasData()) {
        m_eval.relabel();
        m_eval.zeichnegrafik(m_histoPanel->chart()->chartWidth(), m_distributor);
        showHistogram();
        updatePanels();
    }
    schriftgr_anpassen();
    m_series->viewport()->update();
    m_weighings->view()->viewport()->update();
}

void MainWindow::updateWindowTitle()
{
    // A brand's caption carries the program's date in the UI language's form.
    const QString branded =
        Branding::windowCaption(Branding::CheckDistributor(m_distributor), AppInfo::fileDate());
    if (!branded.isEmpty())
        setWindowTitle(branded);
    else
        setWindowTitle(m_scalename.isEmpty() ? QStringLiteral("Floka") : m_scalename);
}

void MainWindow::schriftgr_anpassen()
{
    const bool ruEs = m_langPos == UiLanguage::Russian || m_langPos == UiLanguage::Spanish;
    const bool enLbs = m_langPos == UiLanguage::English && m_unit.isPounds();
    m_toolBar->setCaptionPointSize(ruEs ? 14 : 15);
    m_histoPanel->setCaptionPointSize(ruEs ? 14 : 15);
    m_stats->setTimesPointSize(ruEs ? 13 : (enLbs ? 14 : 15));
    for (QTableView* v : {static_cast<QTableView*>(m_series), m_weighings->view()}) {
        // A font set again, even an equal one, makes the view lay out every row anew.
        QFont body = v->font();
        body.setPointSize(ruEs ? 10 : 11);
        if (body != v->font()) v->setFont(body);
        QFont head = v->horizontalHeader()->font();
        head.setPointSize(ruEs ? 13 : 16);
        if (head != v->horizontalHeader()->font()) v->horizontalHeader()->setFont(head);
        // Setting the row height walks every row even when it stays: the weighing list of a
        // large selection would pay for that on every click.
        const int rowHeight = QFontMetrics(v->font()).height() + 8;
        if (v->verticalHeader()->defaultSectionSize() != rowHeight)
            v->verticalHeader()->setDefaultSectionSize(rowHeight);
    }
    m_series->applyColumnLayout();
    applyWeighingGridLayout();
    fitListsIntoRows();
}

void MainWindow::translate()
{
    m_toolBar->retranslate(m_dm);
    m_histoPanel->retranslate(m_dm);
    m_series->retranslate(m_dm);
    m_weighings->retranslate(m_dm);
    m_menus->retranslate(m_dm);
    m_uploadPanel->retranslate(m_dm);
    m_stats->setTitle(m_dm.tr(QStringLiteral("%1 - Auswertung"))
                          .arg(m_scalename.isEmpty() ? QStringLiteral("Floka") : m_scalename));
    updateStatusBar();
}

// ---------------------------------------------------------------------------------------------
// Debug mode, pop-up menus, dragging

void MainWindow::HelloWorld1Click()
{
    const bool wasHidden = !m_menus->adminVisible();
    m_menus->setAdminVisible(wasHidden);
    pnlDebug->setVisible(wasHidden);
    pnlDebug->raise();
    AppInfo::setDebugMode(!AppInfo::debugMode());
    m_dm.log(wasHidden ? QStringLiteral("Debugmodus aktiviert") : QStringLiteral("Debugmodus Deaktiviert"));
}

void MainWindow::Parameterndern1Click()
{
    const int r =
        m_dialogs.messageBox(m_dm.tr(QStringLiteral("Wollen Sie die Parameter der Waage ändern?")),
                               Dialogs::ConfirmationMessage, Dialogs::YesButton | Dialogs::CancelButton,
                               {m_dm.tr(QStringLiteral("Ja")), m_dm.tr(QStringLiteral("Abbrechen"))});
    if (r != Dialogs::AnsweredYes) return;
    // The scale is connected as for a readout; its series stay on the scale.
    runParameterMode(m_dm, this);
}

void MainWindow::seriesPopup(const QPoint& pos)
{
    // The list has made the row under the mouse current; the evaluation catches up first.
    guarded([this] { followSelection(); });
    if (currentSeriesId() > 0) m_series->popupMenu(pos);
}

void MainWindow::measurementPopup(const QPoint& pos)
{
    if (currentSeriesId() > 0) m_weighings->popupMenu(pos);
}

bool MainWindow::eventFilter(QObject* o, QEvent* e)
{
    // The upload progress panel can be dragged with the mouse.
    auto* w = qobject_cast<QWidget*>(o);
    if (!w) return QMainWindow::eventFilter(o, e);
    switch (e->type()) {
    case QEvent::MouseButtonPress:
        m_dragStart = static_cast<QMouseEvent*>(e)->position().toPoint();
        m_dragging = w;
        w->grabMouse();
        return true;
    case QEvent::MouseMove:
        if (m_dragging == w) {
            w->move(w->pos() + static_cast<QMouseEvent*>(e)->position().toPoint() - m_dragStart);
            return true;
        }
        break;
    case QEvent::MouseButtonRelease:
        if (m_dragging == w) {
            w->releaseMouse();
            m_dragging = nullptr;
        }
        return false;
    default:
        break;
    }
    return QMainWindow::eventFilter(o, e);
}
