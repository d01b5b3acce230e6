#pragma once

#include "core/chick/chicksession.h"

#include <QMainWindow>
#include <functional>
#include <memory>

class Beeper;
class ChickControlPanel;
class ChickLivePanel;
class ChickSeriesPanel;
class ChickStatsPanel;
class QAction;
class QLabel;
class QMenu;
class AppContext;
class BalanceSettingsWindow;

// Opens the chick weighing beside the main window (one window per main window); onClosed runs
// each time it is closed, so that the main window lists the new series.
void openChickWeighing(AppContext& dm, QWidget* mainWindow, std::function<void()> onClosed);

// The live chick weighing window: binds the session to the panels.
class ChickWindow : public QMainWindow
{
    Q_OBJECT
public:
    // Without a beeper the window plays its tones through the sound card.
    ChickWindow(AppContext& dm, Beeper* beeper = nullptr, QWidget* parent = nullptr);
    ~ChickWindow() override;

    ChickSession& session() { return *m_session; }
    BalanceSettingsWindow& configuration();

    void showdb();
    void translate();

Q_SIGNALS:
    void closed();

protected:
    void showEvent(QShowEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    void hideEvent(QHideEvent* e) override;

private:
    void buildMenus();
    void connectSession();
    void connectControls();
    void askToTare();
    void askToEnd();
    // Weighed chicks not stored yet: store, discard or stay. True when the window may close.
    bool settleCurrentSeries();
    void switchMode();
    void writeTestData();
    void showTimeZone();
    void toggleDebugTools();
    void showSelectedSeries();
    template <typename F> void guarded(F&& fn);

    AppContext& m_dm;
    std::unique_ptr<Beeper> m_ownBeeper;
    std::unique_ptr<ChickSession> m_session;
    BalanceSettingsWindow* m_config = nullptr;
    bool m_shown = false;

    ChickControlPanel* m_control = nullptr;
    ChickLivePanel* m_live = nullptr;
    ChickSeriesPanel* m_series = nullptr;
    ChickStatsPanel* m_stats = nullptr;
    QMenu* m_settingsMenu = nullptr;
    QAction* m_configurationAction = nullptr;
    QAction* m_debugEntry = nullptr;
    QLabel* m_version = nullptr;
};
