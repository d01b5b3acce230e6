/*
 * Builds the upload settings dialog, fills it from the saved CloudSettings and connects its
 * buttons. Save writes the page's settings and any typed password. Forget removes the stored
 * password. Test checks either the cloud service in the background or the saved own-database
 * configuration through the status panel, and both paths end in checkFinished. The own-database
 * button opens CentralWindow and refreshes the target line when that window closes. setStatus
 * writes each action's outcome to one shared status panel, and translate also refreshes the
 * password hint and the server line.
 */
#include "ui/exchange/uploadsettingswindow.h"

#include "core/app/dialogs.h"
#include "core/app/settings.h"
#include "core/app/waitcursor.h"
#include "core/central/centralconfig.h"
#include "core/db/appcontext.h"
#include "ui/exchange/centralstatuspanel.h"
#include "ui/exchange/centralwindow.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>
#include <QVBoxLayout>

UploadSettingsWindow::UploadSettingsWindow(AppContext& dm, Dialogs& dialogs, QWidget* parent)
    : QDialog(parent), m_dm(dm), m_dialogs(dialogs)
{
    setObjectName(QStringLiteral("frmUploadSettings"));
    m_title = new QLabel(this);
    m_title->setObjectName(QStringLiteral("lblTitle"));
    QFont f = m_title->font();
    f.setBold(true);
    f.setPointSizeF(f.pointSizeF() * 1.2);
    m_title->setFont(f);

    m_destination = new QGroupBox(this);
    m_destination->setObjectName(QStringLiteral("grpDestination"));
    m_ask = new QRadioButton(m_destination);
    m_ask->setObjectName(QStringLiteral("rbAsk"));
    m_cloud = new QRadioButton(m_destination);
    m_cloud->setObjectName(QStringLiteral("rbCloud"));
    m_own = new QRadioButton(m_destination);
    m_own->setObjectName(QStringLiteral("rbOwnDatabase"));
    auto* destBox = new QVBoxLayout(m_destination);
    destBox->addWidget(m_ask);
    destBox->addWidget(m_cloud);
    destBox->addWidget(m_own);

    m_cloudBox = new QGroupBox(this);
    m_cloudBox->setObjectName(QStringLiteral("grpCloud"));
    // Creates the three text fields of the cloud box, each a child of that box with the same
    // minimum width.
    auto edit = [this](const char* name) {
        auto* e = new QLineEdit(m_cloudBox);
        e->setObjectName(QLatin1String(name));
        e->setMinimumWidth(340);
        return e;
    };
    m_endpoint = edit("edEndpoint");
    m_endpoint->setPlaceholderText(QStringLiteral("https://…/android"));
    m_portal = edit("edPortal");
    m_password = edit("edPassword");
    m_password->setEchoMode(QLineEdit::Password);
    m_forget = new QToolButton(m_cloudBox);
    m_forget->setObjectName(QStringLiteral("btnForgetPassword"));
    m_endpointLabel = new QLabel(m_cloudBox);
    m_portalLabel = new QLabel(m_cloudBox);
    m_passwordLabel = new QLabel(m_cloudBox);
    // Buddies let each label's shortcut move the keyboard focus to its field.
    m_endpointLabel->setBuddy(m_endpoint);
    m_portalLabel->setBuddy(m_portal);
    m_passwordLabel->setBuddy(m_password);
    auto* grid = new QGridLayout(m_cloudBox);
    grid->addWidget(m_endpointLabel, 0, 0);
    // The endpoint and portal span two columns, so they line up with the password field and the
    // forget button together.
    grid->addWidget(m_endpoint, 0, 1, 1, 2);
    grid->addWidget(m_portalLabel, 1, 0);
    grid->addWidget(m_portal, 1, 1, 1, 2);
    grid->addWidget(m_passwordLabel, 2, 0);
    grid->addWidget(m_password, 2, 1);
    grid->addWidget(m_forget, 2, 2);
    grid->setColumnStretch(1, 1);

    m_ownBox = new QGroupBox(this);
    m_ownBox->setObjectName(QStringLiteral("grpOwnDatabase"));
    m_centralTarget = new QLabel(m_ownBox);
    m_centralTarget->setObjectName(QStringLiteral("lblCentralTarget"));
    m_centralTarget->setWordWrap(true);
    m_central = new QPushButton(m_ownBox);
    m_central->setObjectName(QStringLiteral("btnCentral"));
    auto* ownBox = new QHBoxLayout(m_ownBox);
    ownBox->addWidget(m_centralTarget, 1);
    ownBox->addWidget(m_central);

    m_status = new CentralStatusPanel(dm, this);
    // The own-database check ends in the status panel's checked signal. Forwarding it makes that
    // check end in checkFinished, just like the cloud check.
    connect(m_status, &CentralStatusPanel::checked, this, &UploadSettingsWindow::checkFinished);

    auto button = [this](const char* name) {
        auto* b = new QPushButton(this);
        b->setObjectName(QLatin1String(name));
        // Without autoDefault, a focused button does not take over Enter, so Enter only reaches
        // Save, the default button.
        b->setAutoDefault(false);
        return b;
    };
    m_test = button("btnTest");
    m_save = button("btnSave");
    m_close = button("btnClose");
    m_save->setDefault(true);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(m_test);
    buttons->addStretch(1);
    buttons->addWidget(m_save);
    buttons->addWidget(m_close);

    auto* box = new QVBoxLayout(this);
    box->addWidget(m_title);
    box->addWidget(m_destination);
    box->addWidget(m_cloudBox);
    box->addWidget(m_ownBox);
    box->addWidget(m_status);
    box->addLayout(buttons);

    connect(m_test, &QPushButton::clicked, this, &UploadSettingsWindow::testConnection);
    connect(m_save, &QPushButton::clicked, this, &UploadSettingsWindow::saveSettings);
    // Close only rejects; unsaved edits on the page are dropped.
    connect(m_close, &QPushButton::clicked, this, &UploadSettingsWindow::reject);
    connect(m_forget, &QToolButton::clicked, this, &UploadSettingsWindow::forgetPassword);
    connect(m_central, &QPushButton::clicked, this, &UploadSettingsWindow::openOwnDatabaseWindow);

    // allowInsecure has no control on this page. It is kept from the loaded settings so that
    // settings() and the check pass it on unchanged.
    const CloudSettings c = CloudSettings::load(Settings());
    m_allowInsecure = c.allowInsecure;
    // Each radio button matches one destination value. If the loaded value matches none of them,
    // no button is checked.
    m_ask->setChecked(c.destination == CloudSettings::Destination::NotChosen);
    m_cloud->setChecked(c.destination == CloudSettings::Destination::Cloud);
    m_own->setChecked(c.destination == CloudSettings::Destination::OwnDatabase);
    // The password is not loaded into its field; showPasswordState only hints whether one is
    // stored.
    m_endpoint->setText(c.endpoint);
    m_portal->setText(c.portal);
    translate();
}

void UploadSettingsWindow::translate()
{
    setWindowTitle(m_dm.tr(QStringLiteral("Upload-Einstellungen")));
    m_title->setText(m_dm.tr(QStringLiteral("Wohin die Messreihen hochgeladen werden")));
    m_destination->setTitle(m_dm.tr(QStringLiteral("Ziel")));
    m_ask->setText(m_dm.tr(QStringLiteral("Beim nächsten Upload fragen")));
    m_cloud->setText(m_dm.tr(QStringLiteral("Clouddienst")));
    m_own->setText(m_dm.tr(QStringLiteral("Eigene Datenbank")));
    m_cloudBox->setTitle(m_dm.tr(QStringLiteral("Clouddienst")));
    m_endpointLabel->setText(m_dm.tr(QStringLiteral("Adresse des Dienstes")));
    m_portalLabel->setText(m_dm.tr(QStringLiteral("Portal")));
    m_portal->setPlaceholderText(m_dm.tr(QStringLiteral("leer: die Startseite des Dienstes")));
    m_passwordLabel->setText(m_dm.tr(QStringLiteral("Passwort")));
    m_forget->setText(m_dm.tr(QStringLiteral("Entfernen")));
    m_ownBox->setTitle(m_dm.tr(QStringLiteral("Eigene Datenbank")));
    m_central->setText(m_dm.tr(QStringLiteral("Einstellungen der eigenen Datenbank …")));
    m_test->setText(m_dm.tr(QStringLiteral("Testen")));
    m_save->setText(m_dm.tr(QStringLiteral("Speichern")));
    m_close->setText(m_dm.tr(QStringLiteral("Schließen")));
    showPasswordState();
    showCentralTarget();
}

void UploadSettingsWindow::showPasswordState()
{
    // The saved password is never shown: the field stays empty and says whether there is one.
    const bool stored = CloudSettings::hasStoredPassword();
    m_password->setPlaceholderText(
        stored ? m_dm.tr(QStringLiteral("gespeichert; zum Ändern neu eingeben"))
               : m_dm.tr(QStringLiteral("keines gespeichert: das Standardpasswort des Dienstes")));
    // Forgetting is offered only while a password is stored.
    m_forget->setEnabled(stored);
}

void UploadSettingsWindow::showCentralTarget()
{
    // Without a host the own database is not set up: the own-database window shows that field
    // empty, and so does this line rather than a bare "/floka".
    const CentralConfig c = CentralConfig::load(Settings());
    // c.target() is shown only when a host is set.
    m_centralTarget->setText(c.host.isEmpty() ? m_dm.tr(QStringLiteral("Server: nicht eingestellt"))
                                              : m_dm.tr(QStringLiteral("Server: %1")).arg(c.target()));
}

CloudSettings UploadSettingsWindow::settings() const
{
    CloudSettings c;
    // Ask at the next upload is the fallback whenever neither the cloud nor the own database is
    // checked.
    c.destination = m_cloud->isChecked() ? CloudSettings::Destination::Cloud
                    : m_own->isChecked() ? CloudSettings::Destination::OwnDatabase
                                         : CloudSettings::Destination::NotChosen;
    // Trimmed so that stray spaces around the address and portal are not saved.
    c.endpoint = m_endpoint->text().trimmed();
    c.portal = m_portal->text().trimmed();
    c.allowInsecure = m_allowInsecure;
    return c;
}

QString UploadSettingsWindow::statusText() const
{
    return m_status->text();
}

void UploadSettingsWindow::setStatus(const QString& text, bool good)
{
    m_status->setStatus(text, good);
}

bool UploadSettingsWindow::saveSettings()
{
    try {
        // The settings are written before the password. If storePassword throws, the destination
        // and address are already saved, and the typed password stays in the field.
        settings().save(Settings());
        // An empty field keeps the stored password, so saving never removes it; forgetPassword
        // does that.
        if (!m_password->text().isEmpty()) {
            CloudSettings::storePassword(m_password->text(), [this](const QString& s) { return m_dm.tr(s); });
            // Clearing the field after storing means the password is no longer held on the page;
            // the placeholder then reports it as stored.
            m_password->clear();
        }
        showPasswordState();
        setStatus(m_dm.tr(QStringLiteral("Die Einstellungen wurden gespeichert.")), true);
        return true;
    } catch (const FlokaError& e) {
        setStatus(e.text(), false);
        // A failed save is reported both in the status line and in an error dialog, while
        // forgetPassword reports only in the status line.
        m_dialogs.showError(e.text());
        return false;
    }
}

void UploadSettingsWindow::forgetPassword()
{
    try {
        // Stores an empty password; showPasswordState then asks hasStoredPassword again to set the
        // hint and the forget button.
        CloudSettings::storePassword(QString(), [this](const QString& s) { return m_dm.tr(s); });
        m_password->clear();
        showPasswordState();
        setStatus(m_dm.tr(QStringLiteral("Das gespeicherte Passwort wurde entfernt.")), true);
    } catch (const FlokaError& e) {
        setStatus(e.text(), false);
    }
}

void UploadSettingsWindow::testConnection()
{
    // The own-database check uses the saved CentralConfig, not anything on this page.
    if (m_own->isChecked()) {
        testCentral();
        return;
    }
    // What the page holds is tried, saved or not: a typed password before the saved one.
    QString password = m_password->text();
    // When the field is empty, the saved password is used, so an untouched page tests what is
    // stored.
    if (password.isEmpty()) password = CloudSettings::password(Settings());
    setStatus(m_dm.tr(QStringLiteral("Verbinde mit %1 …")).arg(m_endpoint->text().trimmed()), true);
    // Assigning a new task replaces any check still held from an earlier click.
    m_cloudCheck = CloudCheck::probe(m_endpoint->text(), password, m_allowInsecure,
                                     [this](const QString& s) { return m_dm.tr(s); });
    // The wait cursor lasts until the completion callback resets it.
    m_wait = std::make_unique<WaitCursor>();
    // The callback captures this; it is safe to rely on because the task is a member and is
    // dropped together with the window.
    m_cloudCheck.start([this] {
        m_wait.reset();
        const CloudCheck c = m_cloudCheck.result();
        setStatus(c.text, c.ok);
        Q_EMIT checkFinished();
    });
}

void UploadSettingsWindow::testCentral()
{
    // The result comes back through the status panel's checked signal, which the constructor
    // forwards as checkFinished.
    m_status->checkConnection(CentralConfig::load(Settings()));
}

void UploadSettingsWindow::openOwnDatabaseWindow()
{
    auto* w = new CentralWindow(m_dm, m_dialogs, this);
    // The window deletes itself when closed, so no pointer to it is kept here.
    w->setAttribute(Qt::WA_DeleteOnClose);
    // CentralWindow may have changed the saved host, so the server line is reloaded when that
    // window finishes.
    connect(w, &QDialog::finished, this, &UploadSettingsWindow::showCentralTarget);
    // open() shows the window modally over this one and returns at once, unlike exec().
    w->open();
}
