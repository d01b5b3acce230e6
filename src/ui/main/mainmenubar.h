#pragma once

#include "core/i18n/translator.h"

#include <QMenuBar>

class Translator;
class QAction;
class QMenu;

// The main window's menus: settings (language, print options, upload, unit and the windows
// they lead to), help, and the admin menu that debug mode shows.
class MainMenuBar : public QMenuBar
{
    Q_OBJECT
public:
    explicit MainMenuBar(QWidget* parent);

    // Adds one checkable entry per language, once; languageChosen() names the one triggered.
    void setLanguages(const QStringList& captions);
    // The language menu's flag and check mark.
    void markLanguage(UiLanguage::Position language);
    void uncheckLanguages();
    void setUnitChecks(bool gram, bool pounds);
    bool adminVisible() const;
    void setAdminVisible(bool visible);
    // Entries that store or delete are offered only where the database can be written.
    void setStoringEnabled(bool enabled);
    void retranslate(Translator& translator);

Q_SIGNALS:
    // The caption of the language entry chosen.
    void languageChosen(const QString& caption);
    void printHeaderRequested();
    void portRequested();
    void cloudUploadRequested();
    void uploadSettingsRequested();
    void gramsChosen();
    void poundsChosen();
    void chickWeighingRequested();
    void checkInRequested();
    void parameterRequested();
    void phoneViewRequested();
    void aboutRequested();
    void manualRequested();
    void uploadDeviceRequested();
    void translatorRequested();
    void testDataRequested();
    void gaussTestRequested();
    void resetScaleRequested();

private:
    void buildSettingsMenu();
    void buildHelpMenu();
    void buildAdminMenu();
    // An entry of `menu` named `name` that emits `signal` when triggered.
    QAction* addEntry(QMenu* menu, const QString& name, void (MainMenuBar::*signal)());

    QMenu* m_settings = nullptr;
    QMenu* m_language = nullptr;
    QMenu* m_printOptions = nullptr;
    QMenu* m_upload = nullptr;
    QMenu* m_unit = nullptr;
    QMenu* m_help = nullptr;
    QMenu* m_admin = nullptr;
    QList<QAction*> m_langActions;
    QAction* m_actLogo = nullptr;
    QAction* m_actPort = nullptr;
    QAction* m_actCloud = nullptr;
    QAction* m_actUploadSettings = nullptr;
    QAction* m_actGram = nullptr;
    QAction* m_actPounds = nullptr;
    QAction* m_actChick = nullptr;
    QAction* m_actAnalysis = nullptr;
    QAction* m_actParameter = nullptr;
    QAction* m_actPhoneView = nullptr;
    QAction* m_actAbout = nullptr;
    QAction* m_actManual = nullptr;
    QAction* m_actUploadDevice = nullptr;
    QAction* m_actTranslator = nullptr;
    QAction* m_actTestData = nullptr;
    QAction* m_actGaussTest = nullptr;
    QAction* m_actResetScale = nullptr;
};
