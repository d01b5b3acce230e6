#pragma once

#include "core/scale/readoutquestions.h"
#include "core/scale/readoutsession.h"
#include "core/scale/scalelink.h"
#include "core/scale/scalemaintenance.h"

#include <QDialog>

class AppContext;
class DownloadProgressPanel;
class LineMonitorPanel;
class ReadoutDebugBar;
class ReadoutLists;
class ReadoutTopBar;
class QAction;
class QPushButton;
class QuestionBoxes;
class ScaleSettingsWindow;

// Reads the scale: opens modally, runs the readout session and closes when it is done. Returns
// true when series were stored (the caller then reloads its list).
bool runScaleReadout(AppContext& dm, QWidget* parent);
// "Parameter ändern": connects to the scale like a readout, then shows the "Parameter" window
// instead of storing; the readout window closes with it. Nothing is stored.
void runParameterMode(AppContext& dm, QWidget* parent);

// What the readout window offers in a state of the session, decided in one place.
struct ReadoutView
{
    QString closeCaption;          // the bottom button: "Abbrechen" while the session runs, else "Schließen"
    bool settingsEnabled = false;  // the technician's settings talk to the scale: only between jobs
    bool debugJobsEnabled = false; // store, store all missing, show a series (debug tools)
    bool busy = false;             // a job runs: the cursor says so

    bool operator==(const ReadoutView&) const = default;
};

// The readout window: the session's texts, the header list and the weighing list of the scale,
// the progress of the download, and in debug mode the debug bar and the line monitors. Each
// part is a panel that owns its widgets and wiring; the window starts the session, follows its
// state in updateState() and closes when it ends.
class ScaleWindow : public QDialog
{
    Q_OBJECT
public:
    ScaleWindow(AppContext& dm, QWidget* parent = nullptr);
    ~ScaleWindow() override;

    ReadoutSession& session() { return m_session; }
    ScaleLink& link() { return m_link; }
    bool stored() const { return m_session.storedSeries() > 0 || m_debugStored; }

    // What the window offers in state s.
    static ReadoutView viewFor(ReadoutState s);
    // What it offers now.
    const ReadoutView& view() const { return m_view; }

public Q_SLOTS:
    void showChosenSeries();
    void storeListedSeries();
    void storeEveryMissingSeries();
    void editTranslations();
    // The menu "Einstellungen" (debug mode): the service settings behind the access code.
    void openServiceSettings();
    void reject() override;
    void done(int r) override;

protected:
    void showEvent(QShowEvent* e) override;

private:
    void buildPanels(bool debug);
    void connectSession();
    void startSession();
    void updateState();
    void retranslate();
    void resetView();
    void showParameterWindow();

    AppContext& m_dm;
    ScaleLink m_link;
    ScaleMaintenance m_maintenance; // the debug panel's module commands
    ReadoutSession m_session;
    QuestionBoxes* m_boxes = nullptr; // the session's questions as boxes that do not block
    ReadoutView m_view;
    bool m_started = false;
    bool m_debugStored = false;

    ReadoutTopBar* m_top = nullptr;
    ReadoutDebugBar* m_debugBar = nullptr;
    DownloadProgressPanel* m_progress = nullptr;
    ReadoutLists* m_lists = nullptr;
    LineMonitorPanel* m_monitor = nullptr;
    QPushButton* m_closeButton = nullptr;
    QAction* m_settingsAction = nullptr;
    ScaleSettingsWindow* m_settings = nullptr; // made at its first opening, keeps its fields until the next
};
