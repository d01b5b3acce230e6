#pragma once

#include "core/analysis/generators.h"
#include "core/i18n/translator.h"

#include <QObject>
#include <functional>

class AppContext;
class Dialogs;
class Evaluation;
class UploadProgressPanel;
class WebService;
class QWidget;

// What the main window's menus and tool bar open: the readout, the printout and the export of
// the evaluation, the check-in of a flock, and the windows for settings and administration.
// Every command reports its errors in the error box.
class MainCommands : public QObject
{
    Q_OBJECT
public:
    MainCommands(AppContext& dm, QWidget* window, UploadProgressPanel* uploadPanel);

    // The window's evaluation, caught up with its list; the language and the chart's width.
    std::function<const Evaluation&()> evaluation;
    std::function<UiLanguage::Position()> language;
    std::function<int()> chartWidth;

    void readScale();
    void print();
    void exportSelection();
    void checkInFlock();
    void weighChicks();
    void changeScaleParameters();
    void showPrintHeader();
    void choosePort();
    void uploadToCloud();
    void showUploadSettings();
    void showPhoneView();
    void showAbout();
    void showManual();
    void createTestData();
    void createGaussTest();
    void editTranslations();
    void showUploadDevice();
    void resetScale();

Q_SIGNALS:
    // The stored data are about to change elsewhere than in the window's lists.
    void dataChanging();
    // The stored data changed: the window lists again.
    void dataChanged();
    // A line for the status bar, shown for `ms` milliseconds.
    void statusMessage(const QString& text, int ms);

private:
    // Says why an action has nothing to act on; false when there is something.
    bool explainNothingToDo(const QString& action);
    QString tr(const QString& german);

    AppContext& m_dm;
    Dialogs& m_dialogs;
    QWidget* m_window;
    UploadProgressPanel* m_uploadPanel;
    WebService* m_phoneView = nullptr;
    Generators m_gen;
};
