#pragma once

#include <QMenuBar>

class AppContext;
class QAction;
class QMenu;

// The main window's menus: settings (language, print options, upload, unit and the windows
// they lead to), help, and the admin menu that debug mode shows.
class MainMenuBar : public QMenuBar
{
    Q_OBJECT
public:
    explicit MainMenuBar(QWidget* parent);

    QAction* logoAction() const { return m_actLogo; }
    QAction* portAction() const { return m_actPort; }
    QAction* cloudAction() const { return m_actCloud; }
    QAction* uploadSettingsAction() const { return m_actUploadSettings; }
    QAction* gramAction() const { return m_actGram; }
    QAction* poundsAction() const { return m_actPounds; }
    QAction* chickAction() const { return m_actChick; }
    QAction* analysisAction() const { return m_actAnalysis; }
    QAction* parameterAction() const { return m_actParameter; }
    QAction* phoneViewAction() const { return m_actPhoneView; }
    QAction* aboutAction() const { return m_actAbout; }
    QAction* manualAction() const { return m_actManual; }
    QAction* uploadDeviceAction() const { return m_actUploadDevice; }
    QAction* translatorAction() const { return m_actTranslator; }
    QAction* testDataAction() const { return m_actTestData; }
    QAction* gaussTestAction() const { return m_actGaussTest; }
    QAction* resetScaleAction() const { return m_actResetScale; }

    // Adds one checkable entry per language, once; languageChosen() names the one triggered.
    void setLanguages(const QStringList& captions);
    // The language menu's flag and check mark.
    void markLanguage(int position);
    void uncheckLanguages();
    void setUnitChecks(bool gram, bool pounds);
    bool adminVisible() const;
    void setAdminVisible(bool visible);
    void retranslate(AppContext& dm);

Q_SIGNALS:
    void languageChosen(QAction* entry);

private:
    void buildSettingsMenu();
    void buildHelpMenu();
    void buildAdminMenu();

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
