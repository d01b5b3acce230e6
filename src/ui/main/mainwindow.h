#pragma once

#include "core/analysis/evaluation.h"
#include "core/db/gender.h"
#include "core/analysis/generators.h"
#include "core/analysis/maintenance.h"

#include <QMainWindow>
#include <QPointer>

class AppContext;
class Dialogs;
class HistogramPanel;
class MainMenuBar;
class MainToolBar;
class SeriesList;
class StatisticsPanel;
class WeighingListPanel;
class QAction;
class QFrame;
class QLabel;
class QTimer;
class QToolButton;
class QWindow;
class UploadProgressPanel;

// The main window: the list of stored test series with its filters, the statistics of the
// selection, the weighing list and the histogram, and the menus that lead to every other window.
class MainWindow : public QMainWindow
{
    Q_OBJECT
public:
    explicit MainWindow(AppContext& dm, QWidget* parent = nullptr);
    ~MainWindow() override;

    // Runs on every activation: the first one reads settings.ini and sets up language, repair,
    // gender filter; every one logs the start line and reloads the window.
    void FormActivate();
    // Re-lists and refreshes the whole window; other windows call it after changing data.
    void reload();

    // The row click on the test-series list.
    void dbtestseriesCellClick();
    // Lists all test series and runs the row click on the first row.
    void Filterauswahl();
    // Refills the three filter boxes.
    void Filterauswahl2();
    // Refills the interval box.
    void filterauswahl3();
    // The three filter boxes.
    void cbfilterboxClick();
    void cbfilterboxstallClick();
    void cbfilterfarmClick();

    GenderFilter CheckGender() const;
    void einheitladen();
    void einheitspeichern(const QString& unitget);
    void schriftgr_anpassen();
    void translate();

    // Language menu.
    void SprachItems();
    void SpracheSetzen(int position);
    void FastEnglishClick();
    void SpracheSetzen2();
    int languagePosition() const { return m_langPos; }

    // Opens a saved report (.qdx) in the preview, as when the program is started with one.
    void openReportFile(const QString& path);

    // Debug mode toggle (hidden entry "Hello World", Ctrl+Y).
    void HelloWorld1Click();
    // "Parameter ändern": after a question, connects the scale and opens the "Parameter" window.
    void Parameterndern1Click();

    // What the list shows selected right now: the selected rows in list order, the current row,
    // the gender buttons and the unit. Every action reads it when it runs.
    Selection currentSelection() const;
    // The evaluation of currentSelection(), computed first when the list has moved since.
    const Evaluation& evaluation();
    QString buildWhereString() const { return currentSelection().buildWhereString(); }
    QList<int> get_testseriesIDs() const;
    QStringList get_houses() const;
    int getAnzahlRow() const { return int(get_testseriesIDs().size()); }
    int currentSeriesId() const;

protected:
    void closeEvent(QCloseEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void fitListsIntoRows();
    void showEvent(QShowEvent* e) override;
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    // False when the database did not open: the window then shows an empty state that names
    // the file and the reason instead of running queries on a closed connection.
    bool databaseAvailable();
    void buildUi();
    void buildDebugPanel();
    void arrangePanels();
    void buildStatusBar();
    void connectPanels();
    void connectReadingActions();
    void connectSettingsActions();
    void connectAdminActions();
    void connectListMenus();
    void applyWeighingGridLayout();
    void showHistogram();
    void updatePanels();
    void updateStatusBar();
    void selectFirstRowOnly();
    // Recomputes the evaluation unless it already covers currentSelection().
    void followSelection();
    void tenkgClick(int index);
    void stepInterval(bool left);
    void applyUnitChecks();
    void updateLanguageMarks();
    // Shows everything in the language m_langPos names, at once and without listing again.
    void applyLanguage();
    void updateWindowTitle();
    void seriesPopup(const QPoint& pos);
    void measurementPopup(const QPoint& pos);
    void languageChosen(QAction* entry);
    void buildKeyboardActions();
    // Re-lists after a deletion or a correction with the same rows selected and in view, or
    // with the row that took a deleted one's place.
    struct Place;
    Place place() const;
    void reloadKeepingPlace(const Place& p);
    // The undo entry follows what the maintenance keeps; another change of the data drops it.
    void updateUndo();
    void dataChangesElsewhere();
    // Says why an action has nothing to act on; false when there is something.
    bool explainNothingToDo(const QString& action);
    int currentMeasurementId() const;
    // Runs fn and shows a FlokaError or database error in the error box.
    template <typename F> void guarded(F&& fn);
    void onFocusWindowChanged(QWindow* w);

    // The entries of tool bar and menus; the panels own them, the window wires them.
    QAction* actScale = nullptr;     // "Waage einlesen"
    QAction* actPrint = nullptr;     // print button
    QAction* actExport = nullptr;    // export button MTool
    QAction* actLogo = nullptr;      // Druckoptionen -> Logo
    QAction* actCloud = nullptr;     // Upload -> Cloud
    QAction* actKueken = nullptr;    // Kükenwiegung
    QAction* actAnalyse = nullptr;   // Gewichtsanalyse
    QAction* actParameter = nullptr; // Parameter ändern
    QAction* actAbout = nullptr;
    QAction* actManual = nullptr;
    QAction* actUploadDevice = nullptr;
    QAction* actTranslator = nullptr;
    QAction* actTestdaten = nullptr;
    QAction* actGaustest = nullptr;
    QAction* actResetScale = nullptr;
    QAction* actHelloWorld = nullptr;
    QAction* actUndo = nullptr;   // takes the last deletion back
    QAction* actReload = nullptr; // F5

    AppContext& m_dm;
    Dialogs& m_dialogs;
    Evaluation m_eval;
    Maintenance m_maint;
    Generators m_gen;

    bool m_activated = false; // the first activation has run
    QString m_distributor, m_scalename;
    int m_langPos = 2;
    WeightUnit m_unit;                    // the display unit as last loaded
    QTimer* m_followTimer = nullptr; // keeps the evaluation in step with keyboard moves
    QPointer<QWindow> m_lastFocusWindow;
    bool m_inActivation = false;
    bool m_firstActivationQueued = false;

    // panels
    MainToolBar* m_toolBar = nullptr;
    MainMenuBar* m_menus = nullptr;
    SeriesList* m_series = nullptr;
    StatisticsPanel* m_stats = nullptr;
    WeighingListPanel* m_weighings = nullptr;
    HistogramPanel* m_histoPanel = nullptr;
    QFrame* pnlDebug = nullptr;
    UploadProgressPanel* m_uploadPanel = nullptr;
    QLabel* m_status0 = nullptr;
    QLabel* m_status1 = nullptr;
    QToolButton* m_undoButton = nullptr;
    QPoint m_dragStart;
    QWidget* m_dragging = nullptr;
};
