/*
 * Builds the main window's menu bar from three menus and turns each entry into a signal of its
 * own, leaving the work to whoever connects to it. Entries are made with empty texts and fixed
 * object names, so retranslate must run before the menus are readable, and again whenever the
 * language changes. The language entries come later from setLanguages, once only; markLanguage,
 * uncheckLanguages and setUnitChecks keep the check marks in step with the window's state. The
 * admin menu and its translations entry start hidden.
 */
#include "ui/main/mainmenubar.h"

#include "core/i18n/translator.h"
#include "ui/common/flags.h"

#include <QAction>
#include <QMenu>

MainMenuBar::MainMenuBar(QWidget* parent) : QMenuBar(parent)
{
    // The build order is the order of the menus in the bar: settings, help, then admin.
    buildSettingsMenu();
    buildHelpMenu();
    buildAdminMenu();
}

// The entry's text stays empty until retranslate; triggered is forwarded to the given
// argument-less signal, so its checked flag is dropped.
QAction* MainMenuBar::addEntry(QMenu* menu, const QString& name, void (MainMenuBar::*signal)())
{
    QAction* a = menu->addAction(QString());
    a->setObjectName(name);
    connect(a, &QAction::triggered, this, signal);
    return a;
}

void MainMenuBar::buildSettingsMenu()
{
    m_settings = addMenu(QString());
    m_settings->setObjectName(QStringLiteral("Einstellungen1"));
    m_language = m_settings->addMenu(QString());
    m_language->setObjectName(QStringLiteral("Sprache1"));
    m_printOptions = m_settings->addMenu(QString());
    m_actLogo = addEntry(m_printOptions, QStringLiteral("Logo1"), &MainMenuBar::printHeaderRequested);
    m_upload = m_settings->addMenu(QString());
    m_actCloud = addEntry(m_upload, QStringLiteral("Cloud1"), &MainMenuBar::cloudUploadRequested);
    m_actUploadSettings =
        addEntry(m_upload, QStringLiteral("UploadSettings1"), &MainMenuBar::uploadSettingsRequested);
    m_unit = m_settings->addMenu(QString());
    m_actGram = addEntry(m_unit, QStringLiteral("Gramm1"), &MainMenuBar::gramsChosen);
    // Gram and pounds are checkable but belong to no action group, so nothing unchecks the other;
    // setUnitChecks sets both marks.
    m_actGram->setCheckable(true);
    m_actPounds = addEntry(m_unit, QStringLiteral("lbs1"), &MainMenuBar::poundsChosen);
    m_actPounds->setCheckable(true);
    m_actPort = addEntry(m_settings, QStringLiteral("Schnittstelle1"), &MainMenuBar::portRequested);
    m_actChick = addEntry(m_settings, QStringLiteral("Kkenwiegung1"), &MainMenuBar::chickWeighingRequested);
    m_actAnalysis = addEntry(m_settings, QStringLiteral("Gewichtsanalyse1"), &MainMenuBar::checkInRequested);
    m_actParameter =
        addEntry(m_settings, QStringLiteral("Parameterndern1"), &MainMenuBar::parameterRequested);
    m_actPhoneView = addEntry(m_settings, QStringLiteral("actPhoneView"), &MainMenuBar::phoneViewRequested);
}

void MainMenuBar::buildHelpMenu()
{
    // The help menu's title is a fixed question mark that retranslate leaves as it is.
    m_help = addMenu(QStringLiteral("?"));
    m_actAbout = addEntry(m_help, QStringLiteral("About1"), &MainMenuBar::aboutRequested);
    m_actManual = addEntry(m_help, QStringLiteral("Manual1"), &MainMenuBar::manualRequested);
    // The manual opens with the platform's standard help key.
    m_actManual->setShortcut(QKeySequence::HelpContents);
}

void MainMenuBar::buildAdminMenu()
{
    m_admin = addMenu(QString());
    m_admin->setObjectName(QStringLiteral("Admin1"));
    m_actUploadDevice =
        addEntry(m_admin, QStringLiteral("UploadDevice1"), &MainMenuBar::uploadDeviceRequested);
    m_actTranslator = addEntry(m_admin, QStringLiteral("translator1"), &MainMenuBar::translatorRequested);
    m_actTestData = addEntry(m_admin, QStringLiteral("Testdaten1"), &MainMenuBar::testDataRequested);
    m_actGaussTest = addEntry(m_admin, QStringLiteral("Gaustest1"), &MainMenuBar::gaussTestRequested);
    m_actResetScale = addEntry(m_admin, QStringLiteral("ResetScale"), &MainMenuBar::resetScaleRequested);
    // setAdminVisible shows or hides the admin menu and the translations entry together.
    m_admin->menuAction()->setVisible(false);
    m_actTranslator->setVisible(false);
}

void MainMenuBar::setLanguages(const QStringList& captions)
{
    // A second call does nothing, even with other captions; caption i gets the flag of
    // UiLanguage::Position(i), so the captions must come in Position order.
    if (!m_langActions.isEmpty()) return;
    for (int i = 0; i < captions.size(); ++i) {
        QAction* a = m_language->addAction(flagIcon(UiLanguage::Position(i)), captions.at(i));
        a->setObjectName(QStringLiteral("Sprache%1").arg(i));
        a->setCheckable(true);
        // On trigger every ampersand is removed from the caption and the cleaned text is written
        // back to the entry before it is emitted; for example "&Deutsch" becomes "Deutsch".
        connect(a, &QAction::triggered, this, [this, a] {
            QString caption = a->text();
            caption.remove(QLatin1Char('&'));
            a->setText(caption);
            Q_EMIT languageChosen(caption);
        });
        m_langActions << a;
    }
}

void MainMenuBar::markLanguage(UiLanguage::Position language)
{
    // The submenu takes the flag of the given language, and only the entry at that index is
    // checked; an index beyond the list leaves every entry unchecked.
    m_language->setIcon(flagIcon(language));
    for (int i = 0; i < m_langActions.size(); ++i)
        m_langActions.at(i)->setChecked(i == language);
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
    // Visibility is read from the admin menu's own action, the one setAdminVisible switches.
    return m_admin->menuAction()->isVisible();
}

void MainMenuBar::setAdminVisible(bool visible)
{
    m_admin->menuAction()->setVisible(visible);
    m_actTranslator->setVisible(visible);
}

void MainMenuBar::setStoringEnabled(bool enabled)
{
    // The switched entries are the cloud upload, the chick weighing and both test data generators.
    for (QAction* a : {m_actCloud, m_actChick, m_actTestData, m_actGaussTest})
        a->setEnabled(enabled);
}

void MainMenuBar::retranslate(Translator& translator)
{
    // Each caption is looked up by its German text through the given translator.
    const auto tr = [&translator](const QString& german) { return translator.translate(german); };
    m_settings->setTitle(tr(QStringLiteral("Einstellungen")));
    m_language->setTitle(tr(QStringLiteral("Sprache")));
    m_printOptions->setTitle(tr(QStringLiteral("Druckoptionen")));
    m_actLogo->setText(tr(QStringLiteral("Logo")));
    m_upload->setTitle(tr(QStringLiteral("Upload")));
    m_actCloud->setText(tr(QStringLiteral("Cloud")));
    m_actUploadSettings->setText(tr(QStringLiteral("Upload-Einstellungen")));
    m_unit->setTitle(tr(QStringLiteral("Einheit")));
    m_actGram->setText(tr(QStringLiteral("Gramm")));
    m_actPounds->setText(tr(QStringLiteral("lbs")));
    m_actPort->setText(tr(QStringLiteral("Schnittstelle der Waage")));
    m_actChick->setText(tr(QStringLiteral("Kükenwiegung")));
    m_actAnalysis->setText(tr(QStringLiteral("Herde einstallen")));
    m_actParameter->setText(tr(QStringLiteral("Parameter ändern")));
    m_actPhoneView->setText(tr(QStringLiteral("Ansicht für das Telefon")));
    m_actAbout->setText(tr(QStringLiteral("Über das Programm")));
    m_actManual->setText(tr(QStringLiteral("Handbuch")));
    m_admin->setTitle(tr(QStringLiteral("Admin")));
    m_actUploadDevice->setText(tr(QStringLiteral("Upload-Gerät")));
    m_actTranslator->setText(tr(QStringLiteral("Übersetzungen")));
    m_actTestData->setText(tr(QStringLiteral("Testdaten")));
    m_actGaussTest->setText(tr(QStringLiteral("Gaustest")));
    m_actResetScale->setText(tr(QStringLiteral("Waage zurücksetzen")));
}
