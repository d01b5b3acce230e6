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
class Tdm;
class TfrmEinstellung;

// Opens the chick weighing beside the main window (one window per main window); onClosed runs
// each time it is closed, so that the main window lists the new series.
void openChickWeighing(Tdm& dm, QWidget* mainWindow, std::function<void()> onClosed);

// The live chick weighing window: binds the session to the panels.
class TfrmKucken : public QMainWindow
{
    Q_OBJECT
public:
    // Without a beeper the window plays its tones through the sound card.
    TfrmKucken(Tdm& dm, Beeper* beeper = nullptr, QWidget* parent = nullptr);
    ~TfrmKucken() override;

    ChickSession& session() { return *m_session; }
    TfrmEinstellung& configuration();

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

    Tdm& m_dm;
    std::unique_ptr<Beeper> m_ownBeeper;
    std::unique_ptr<ChickSession> m_session;
    TfrmEinstellung* m_config = nullptr;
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
