#include "ui/main/mainmenubar.h"

#include "core/db/appcontext.h"
#include "ui/common/flags.h"

#include <QAction>
#include <QMenu>

MainMenuBar::MainMenuBar(QWidget* parent) : QMenuBar(parent)
{
    buildSettingsMenu();
    buildHelpMenu();
    buildAdminMenu();
}

void MainMenuBar::buildSettingsMenu()
{
    m_settings = addMenu(QString());
    m_settings->setObjectName(QStringLiteral("Einstellungen1"));
    m_language = m_settings->addMenu(QString());
    m_language->setObjectName(QStringLiteral("Sprache1"));
    m_printOptions = m_settings->addMenu(QString());
    m_actLogo = m_printOptions->addAction(QString());
    m_actLogo->setObjectName(QStringLiteral("Logo1"));
    m_upload = m_settings->addMenu(QString());
    m_actCloud = m_upload->addAction(QString());
    m_actCloud->setObjectName(QStringLiteral("Cloud1"));
    m_actUploadSettings = m_upload->addAction(QString());
    m_actUploadSettings->setObjectName(QStringLiteral("UploadSettings1"));
    m_unit = m_settings->addMenu(QString());
    m_actGram = m_unit->addAction(QString());
    m_actGram->setObjectName(QStringLiteral("Gramm1"));
    m_actGram->setCheckable(true);
    m_actPounds = m_unit->addAction(QString());
    m_actPounds->setObjectName(QStringLiteral("lbs1"));
    m_actPounds->setCheckable(true);
    m_actPort = m_settings->addAction(QString());
    m_actPort->setObjectName(QStringLiteral("Schnittstelle1"));
    m_actChick = m_settings->addAction(QString());
    m_actChick->setObjectName(QStringLiteral("Kkenwiegung1"));
    m_actAnalysis = m_settings->addAction(QString());
    m_actAnalysis->setObjectName(QStringLiteral("Gewichtsanalyse1"));
    m_actParameter = m_settings->addAction(QString());
    m_actParameter->setObjectName(QStringLiteral("Parameterndern1"));
    m_actPhoneView = m_settings->addAction(QString());
    m_actPhoneView->setObjectName(QStringLiteral("actPhoneView"));
}

void MainMenuBar::buildHelpMenu()
{
    m_help = addMenu(QStringLiteral("?"));
    m_actAbout = m_help->addAction(QString());
    m_actAbout->setObjectName(QStringLiteral("About1"));
    m_actManual = m_help->addAction(QString());
    m_actManual->setObjectName(QStringLiteral("Manual1"));
    m_actManual->setShortcut(QKeySequence::HelpContents);
}

void MainMenuBar::buildAdminMenu()
{
    m_admin = addMenu(QString());
    m_admin->setObjectName(QStringLiteral("Admin1"));
    m_actUploadDevice = m_admin->addAction(QString());
    m_actUploadDevice->setObjectName(QStringLiteral("UploadDevice1"));
    m_actTranslator = m_admin->addAction(QString());
    m_actTranslator->setObjectName(QStringLiteral("translator1"));
    m_actTestData = m_admin->addAction(QString());
    m_actTestData->setObjectName(QStringLiteral("Testdaten1"));
    m_actGaussTest = m_admin->addAction(QString());
    m_actGaussTest->setObjectName(QStringLiteral("Gaustest1"));
    m_actResetScale = m_admin->addAction(QString());
    m_actResetScale->setObjectName(QStringLiteral("ResetScale"));
    m_admin->menuAction()->setVisible(false);
    m_actTranslator->setVisible(false);
}

void MainMenuBar::setLanguages(const QStringList& captions)
{
    if (!m_langActions.isEmpty()) return;
    for (int i = 0; i < captions.size(); ++i) {
        QAction* a = m_language->addAction(flagIcon(i), captions.at(i));
        a->setObjectName(QStringLiteral("Sprache%1").arg(i));
        a->setCheckable(true);
        connect(a, &QAction::triggered, this, [this, a] { Q_EMIT languageChosen(a); });
        m_langActions << a;
    }
}

void MainMenuBar::markLanguage(int position)
{
    m_language->setIcon(flagIcon(position));
    for (int i = 0; i < m_langActions.size(); ++i)
        m_langActions.at(i)->setChecked(i == position);
}

void MainMenuBar::uncheckLanguages()
{
    for (QAction* a : m_langActions)
        a->setChecked(false);
}

void MainMenuBar::setUnitChecks(bool gram, bool pounds)
{
    m_actGram->setChecked(gram);
    m_actPounds->setChecked(pounds);
}

bool MainMenuBar::adminVisible() const
{
    return m_admin->menuAction()->isVisible();
}

void MainMenuBar::setAdminVisible(bool visible)
{
    m_admin->menuAction()->setVisible(visible);
    m_actTranslator->setVisible(visible);
}

void MainMenuBar::retranslate(AppContext& dm)
{
    m_settings->setTitle(dm.tr(QStringLiteral("Einstellungen")));
    m_language->setTitle(dm.tr(QStringLiteral("Sprache")));
    m_printOptions->setTitle(dm.tr(QStringLiteral("Druckoptionen")));
    m_actLogo->setText(dm.tr(QStringLiteral("Logo")));
    m_upload->setTitle(dm.tr(QStringLiteral("Upload")));
    m_actCloud->setText(dm.tr(QStringLiteral("Cloud")));
    m_actUploadSettings->setText(dm.tr(QStringLiteral("Upload-Einstellungen")));
    m_unit->setTitle(dm.tr(QStringLiteral("Einheit")));
    m_actGram->setText(dm.tr(QStringLiteral("Gramm")));
    m_actPounds->setText(dm.tr(QStringLiteral("lbs")));
    m_actPort->setText(dm.tr(QStringLiteral("Schnittstelle der Waage")));
    m_actChick->setText(dm.tr(QStringLiteral("Kükenwiegung")));
    m_actAnalysis->setText(dm.tr(QStringLiteral("Herde einstallen")));
    m_actParameter->setText(dm.tr(QStringLiteral("Parameter ändern")));
    m_actPhoneView->setText(dm.tr(QStringLiteral("Ansicht für das Telefon")));
    m_actAbout->setText(dm.tr(QStringLiteral("Über das Programm")));
    m_actManual->setText(dm.tr(QStringLiteral("Handbuch")));
    m_admin->setTitle(dm.tr(QStringLiteral("Admin")));
    m_actUploadDevice->setText(dm.tr(QStringLiteral("Upload-Gerät")));
    m_actTranslator->setText(dm.tr(QStringLiteral("Übersetzungen")));
    m_actTestData->setText(dm.tr(QStringLiteral("Testdaten")));
    m_actGaussTest->setText(dm.tr(QStringLiteral("Gaustest")));
    m_actResetScale->setText(dm.tr(QStringLiteral("Waage zurücksetzen")));
}
