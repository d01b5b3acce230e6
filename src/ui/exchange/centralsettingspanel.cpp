/*
 * Shows the central-server connection settings as a labelled form and converts between that form
 * and a CentralConfig. The constructor builds eight label/field rows, two file-picker buttons and
 * a password hint, then calls translate() to set the texts. load() fills the fields from a config,
 * and config() reads them back trimmed. translate() can be called again later to relabel the form,
 * while the Dialogs object opens the file choosers and AppContext supplies the translations.
 */
#include "ui/exchange/centralsettingspanel.h"

#include "core/app/dialogs.h"
#include "core/db/appcontext.h"

#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>

CentralSettingsPanel::CentralSettingsPanel(AppContext& dm, Dialogs& dialogs, QWidget* parent)
    : QWidget(parent), m_dm(dm), m_dialogs(dialogs)
{
    // Every line edit gets the same minimum width of 320, so the second grid column keeps one
    // width whatever the texts are.
    auto edit = [this](const char* name) {
        auto* e = new QLineEdit(this);
        e->setObjectName(QLatin1String(name));
        e->setMinimumWidth(320);
        return e;
    };
    m_host = edit("edHost");
    m_port = edit("edPort");
    m_port->setPlaceholderText(QStringLiteral("5432"));
    m_database = edit("edDatabase");
    m_user = edit("edUser");
    m_sslmode = new QComboBox(this);
    m_sslmode->setObjectName(QStringLiteral("cbSslmode"));
    m_sslmode->addItem(QString(), QString()); // automatic; its text is set in translate()
    // Each known mode is shown and stored under the same string, so findData() in load() matches
    // the value read from the settings.
    for (const QString& m : CentralConfig::SslModes)
        m_sslmode->addItem(m, m);
    m_rootCert = edit("edSslrootcert");
    m_site = edit("edSite");
    m_passfile = edit("edPassfile");
    m_choosePassfile = new QToolButton(this);
    m_choosePassfile->setText(QStringLiteral("…"));
    m_choosePassfile->setObjectName(QStringLiteral("btnPassfile"));
    m_chooseRootCert = new QToolButton(this);
    m_chooseRootCert->setText(QStringLiteral("…"));
    m_chooseRootCert->setObjectName(QStringLiteral("btnSslrootcert"));
    m_hint = new QLabel(this);
    m_hint->setObjectName(QStringLiteral("lblPasswordHint"));
    m_hint->setWordWrap(true);

    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(0, 0, 0, 0);
    // The order here must match the eight labels in translate(): row i gets label i, so row 5 is
    // the CA certificate and row 7 the password file, which is where the two "…" buttons are
    // placed in column 2.
    QWidget* fields[8] = {m_host, m_port, m_database, m_user, m_sslmode, m_rootCert, m_site, m_passfile};
    for (int i = 0; i < 8; ++i) {
        m_labels[i] = new QLabel(this);
        m_labels[i]->setBuddy(fields[i]);
        grid->addWidget(m_labels[i], i, 0);
        grid->addWidget(fields[i], i, 1);
    }
    grid->addWidget(m_chooseRootCert, 5, 2);
    grid->addWidget(m_choosePassfile, 7, 2);
    // The hint sits below the eight rows and spans all three columns.
    grid->addWidget(m_hint, 8, 0, 1, 3);
    // Only the field column stretches, so labels and buttons keep their natural width.
    grid->setColumnStretch(1, 1);

    connect(m_choosePassfile, &QToolButton::clicked, this, &CentralSettingsPanel::choosePassfile);
    connect(m_chooseRootCert, &QToolButton::clicked, this, &CentralSettingsPanel::chooseRootCert);
    // Texts are set once here so the form is readable before any later translate() call.
    translate();
}

void CentralSettingsPanel::translate()
{
    const QString labels[8] = {
        m_dm.tr(QStringLiteral("Server (Rechnername oder Socket-Ordner)")),
        m_dm.tr(QStringLiteral("Port")),
        m_dm.tr(QStringLiteral("Datenbank")),
        m_dm.tr(QStringLiteral("Benutzer")),
        m_dm.tr(QStringLiteral("SSL-Modus")),
        m_dm.tr(QStringLiteral("CA-Zertifikat")),
        m_dm.tr(QStringLiteral("Standort")),
        m_dm.tr(QStringLiteral("Passwortdatei")),
    };
    // The colon is attached through its own translatable pattern, so a language can change how it
    // follows the label.
    for (int i = 0; i < 8; ++i)
        m_labels[i]->setText(m_dm.tr(QStringLiteral("%1:")).arg(labels[i]));
    m_sslmode->setItemText(0, m_dm.tr(QStringLiteral("Automatisch (verify-full über das Netz)")));
    // The site placeholder shows what a default-constructed CentralConfig reports from
    // effectiveSite().
    m_site->setPlaceholderText(CentralConfig().effectiveSite());
    m_rootCert->setPlaceholderText(QStringLiteral("~/.postgresql/root.crt"));
    m_passfile->setPlaceholderText(QStringLiteral("~/.pgpass"));
    m_hint->setText(m_dm.tr(QStringLiteral(
        "Das Passwort wird nicht in settings.ini gespeichert: es steht in der Passwortdatei (eine Zeile "
        "Rechner:Port:Datenbank:Benutzer:Passwort, nur für ihren Besitzer lesbar) oder in PGPASSWORD.")));
}

void CentralSettingsPanel::load(const CentralConfig& c)
{
    m_host->setText(c.host);
    m_port->setText(c.port);
    m_database->setText(c.database);
    m_user->setText(c.user);
    // findData() compares against the mode strings stored as item data; an empty sslmode matches
    // item 0, the automatic entry, whose data is an empty string.
    const int i = m_sslmode->findData(c.sslmode);
    if (i >= 0) {
        m_sslmode->setCurrentIndex(i);
    } else {
        // A mode typed into settings.ini that the list does not know is kept, so that the check
        // before connecting names it.
        m_sslmode->addItem(c.sslmode, c.sslmode);
        // The added item is last, so count() - 1 selects it, and config() later returns it
        // unchanged.
        m_sslmode->setCurrentIndex(m_sslmode->count() - 1);
    }
    m_rootCert->setText(c.sslrootcert);
    m_site->setText(c.site);
    m_passfile->setText(c.passfile);
}

CentralConfig CentralSettingsPanel::config() const
{
    // Every text field is trimmed, so blanks typed around a value never reach the saved settings.
    // The SSL mode comes from the item data rather than the shown text, so the translated label of
    // item 0 is never stored; that item yields an empty sslmode.
    CentralConfig c;
    c.host = m_host->text().trimmed();
    c.port = m_port->text().trimmed();
    c.database = m_database->text().trimmed();
    c.user = m_user->text().trimmed();
    c.sslmode = m_sslmode->currentData().toString();
    c.sslrootcert = m_rootCert->text().trimmed();
    c.site = m_site->text().trimmed();
    c.passfile = m_passfile->text().trimmed();
    return c;
}

void CentralSettingsPanel::choosePassfile()
{
    // The chooser opens in the folder of the file already named, or in the home folder when the
    // field is empty; QFileInfo resolves a relative name against the working folder.
    const QString start =
        m_passfile->text().isEmpty() ? QDir::homePath() : QFileInfo(m_passfile->text()).absolutePath();
    const QString f =
        m_dialogs.openFileName(m_dm.tr(QStringLiteral("Passwortdatei wählen")), start, QString());
    // An empty result means the dialog was cancelled, so the field keeps its text.
    if (!f.isEmpty()) m_passfile->setText(f);
}

void CentralSettingsPanel::chooseRootCert()
{
    const QString start =
        m_rootCert->text().isEmpty() ? QDir::homePath() : QFileInfo(m_rootCert->text()).absolutePath();
    // Uses the same start-folder rule as choosePassfile(), with a filter for .crt and .pem files
    // and a fallback to all files.
    const QString f =
        m_dialogs.openFileName(m_dm.tr(QStringLiteral("CA-Zertifikat wählen")), start,
                               m_dm.tr(QStringLiteral("Zertifikate (*.crt *.pem);;Alle Dateien (*)")));
    if (!f.isEmpty()) m_rootCert->setText(f);
}
