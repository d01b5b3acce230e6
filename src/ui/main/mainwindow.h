#pragma once

#include "core/analysis/evaluation.h"
#include "core/analysis/maingridmodels.h"
#include "core/analysis/maintenance.h"
#include "core/db/gender.h"
#include "core/i18n/translator.h"

#include <QMainWindow>
#include <QPointer>
#include <functional>

class AppContext;
class Dialogs;
class HistogramPanel;
class MainCommands;
class MainMenuBar;
class MainToolBar;
class PanelRows;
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
    ~MainWindow() override = default;

    // Runs on every activation: the first one reads settings.ini and sets up language, repair,
    // gender filter; every one logs the start line and reloads the window.
    void activate();
    // Re-lists and refreshes the whole window; other windows call it after changing data.
    void reload();
    // Evaluates what the list shows selected now and shows the figures, weighings and histogram.
    void evaluateSelection();

    // Shows everything in the given language at once, without listing again.
    void setLanguage(UiLanguage::Position language);
    UiLanguage::Position language() const { return m_language; }

    // Opens a saved report (.qdx) in the preview, as when the program is started with one.
    void openReportFile(const QString& path);

    // What the list shows selected right now: the selected rows in list order, the current row,
    // the gender buttons and the unit. Every action reads it when it runs.
    Selection currentSelection() const;
    // The evaluation of currentSelection(), computed first when the list has moved since.
    const Evaluation& evaluation();
    // The selected series in the order they were selected.
    QList<int> selectionOrder() const;
    int currentSeriesId() const;

protected:
    void closeEvent(QCloseEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void showEvent(QShowEvent* e) override;

private:
    // False when the database did not open: the window then shows an empty state that names
    // the file and the reason instead of running queries on a closed connection.
    bool databaseAvailable();
    void buildUi();
    void buildDebugPanel();
    void arrangePanels();
    void buildStatusBar();
    void buildKeyboardActions();
    void connectPanels();
    void connectCommands();
    void connectListMenus();
    void fitListsIntoRows();

    // Runs a listing (every series, or those a filter box names), then evaluates its first row.
    void showListed(const std::function<void()>& listing);
    // Refills the three filter boxes and the interval box.
    void fillFilterBoxes();
    void fillIntervalBox();

    // The display unit: read from settings.ini, and stored when the menu changes it.
    void loadUnit();
    void storeUnit(const QString& unit);
    // The unit menu's choice: stored, and everything listed again in it.
    void chooseUnit(const QString& unit);
    void applyUnitChecks();
    void applyFontSizes();
    void retranslate();
    void applyWeighingListLayout();
    void showHistogram();
    void updatePanels();
    void updateStatusBar();
    // Recomputes the evaluation unless it already covers currentSelection().
    void followSelection();
    void chooseInterval(int index);
    void stepInterval(bool left);
    // The interval shown now is the one a restart comes back to.
    void keepInterval();

    // Language menu.
    void fillLanguageMenu();
    void languageChosen(const QString& caption);
    void switchToEnglish();
    void updateLanguageMarks();
    void applyLanguage();
    void updateWindowTitle();

    void toggleDebugMode();
    void seriesPopup(const QPoint& pos);
    void measurementPopup(const QPoint& pos);
    // Re-lists after a deletion or a correction with the same rows selected and in view, or
    // with the row that took a deleted one's place.
    struct Place;
    Place place() const;
    void reloadKeepingPlace(const Place& p);
    // The undo entry follows what the maintenance keeps; another change of the data drops it.
    void updateUndo();
    void dataChangesElsewhere();
    int currentMeasurementId() const;
    // Runs fn and shows a FlokaError or database error in the error box.
    template <typename F> void guarded(F&& fn);
    void onFocusWindowChanged(QWindow* w);
    // A window of this program other than a message box, a query or a pop-up.
    bool isOwnWindow(QWindow* w) const;

    QAction* actUndo = nullptr;   // takes the last deletion back
    QAction* actReload = nullptr; // F5
    QAction* actDebug = nullptr;  // the hidden entry "Hello World"

    AppContext& m_dm;
    Dialogs& m_dialogs;
    MainGridModels m_grids;
    Evaluation m_eval;
    Maintenance m_maint;
    MainCommands* m_commands = nullptr;

    bool m_activated = false; // the first activation has run
    QString m_distributor, m_scalename;
    UiLanguage::Position m_language = UiLanguage::English;
    WeightUnit m_unit;               // the display unit as last loaded
    QTimer* m_followTimer = nullptr; // keeps the evaluation in step with keyboard moves
    QPointer<QWindow> m_lastFocusWindow;
    bool m_inActivation = false;
    bool m_firstActivationQueued = false;

    // panels
    MainToolBar* m_toolBar = nullptr;
    PanelRows* m_rows = nullptr;
    MainMenuBar* m_menus = nullptr;
    SeriesList* m_series = nullptr;
    StatisticsPanel* m_stats = nullptr;
    WeighingListPanel* m_weighings = nullptr;
    HistogramPanel* m_histoPanel = nullptr;
    QFrame* m_debugPanel = nullptr;
    UploadProgressPanel* m_uploadPanel = nullptr;
    QLabel* m_status0 = nullptr;
    QLabel* m_status1 = nullptr;
    QToolButton* m_undoButton = nullptr;
};
