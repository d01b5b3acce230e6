/*
 * Runs the chick weighing's balance settings dialog. The build functions create the stability,
 * port and logo groups, and each non-spontaneous show then refills them from the owned
 * ChickConfig, which holds the values and runs the port test. A port the user picks goes to
 * ChickConfig::portChosen, and the choice, refresh and save controls stay disabled until
 * portTestFinished arrives. Every list entry goes through addPort, which drops duplicates. Entries
 * come from ChickConfig::portList, from a stored network address, and from Bluetooth devices that
 * arrive later. Saving goes through ChickConfig::saveSettings, and the dialog closes only when
 * that succeeds.
 */
#include "ui/chick/balancesettingswindow.h"

#include "core/app/dialogs.h"
#include "core/chick/chicksession.h"
#include "core/db/appcontext.h"
#include "core/printout/branding.h"
#include "core/scale/bluetoothdevices.h"
#include "core/scale/comports.h"
#include "core/scale/portaddress.h"

#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QShowEvent>
#include <QVBoxLayout>

BalanceSettingsWindow::BalanceSettingsWindow(AppContext& dm, ChickSession& session, QWidget* parent)
    : QDialog(parent), m_dm(dm), m_session(session), m_config(dm, session)
{
    setObjectName(QStringLiteral("frmEinstellung"));
    m_save = new QPushButton(this);
    m_save->setObjectName(QStringLiteral("btnspeichern"));
    // As the default button, Enter pressed in the stability field also runs saveSettings.
    m_save->setDefault(true);
    m_cancel = new QPushButton(this);
    m_cancel->setObjectName(QStringLiteral("btnend"));
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(m_save);
    buttons->addWidget(m_cancel);

    auto* left = new QVBoxLayout;
    left->addWidget(buildStability());
    // Stretch 1 gives the port group the spare height, because its result labels appear below the
    // list.
    left->addWidget(buildPorts(), 1);
    auto* row = new QHBoxLayout;
    // Settings and logo share the width 3 to 2.
    row->addLayout(left, 3);
    row->addWidget(buildLogo(), 2);
    auto* col = new QVBoxLayout(this);
    col->addLayout(row, 1);
    col->addLayout(buttons);

    connect(m_save, &QPushButton::clicked, this, &BalanceSettingsWindow::saveSettings);
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
    // m_refresh, m_ports, m_openLogo and the result labels exist only after the build calls above,
    // so these connections must come after them.
    connect(m_refresh, &QPushButton::clicked, this, &BalanceSettingsWindow::refreshPorts);
    // activated is sent only for a choice made by the user, so the setCurrentIndex calls in
    // FormActivate and refreshPorts select an entry without starting a port test.
    connect(m_ports, &QComboBox::activated, this, &BalanceSettingsWindow::portChosen);
    connect(m_openLogo, &QPushButton::clicked, this, &BalanceSettingsWindow::chooseLogoPicture);
    connect(&m_config, &ChickConfig::comportLabel, m_portResult, &QLabel::setText);
    connect(&m_config, &ChickConfig::attemptsLabel, m_attempts, &QLabel::setText);
    connect(&m_config, &ChickConfig::lastGoodLabel, this, [this](const QString& t) {
        m_lastGood->setText(t);
        m_lastGood->show();
    });
    // Created after m_ports so found devices have a list to join. A device with a name shows as
    // "name (port text)", and one without a name shows just its port text; the item data is always
    // the port text.
    m_bluetooth = new BluetoothDevices(this);
    connect(m_bluetooth, &BluetoothDevices::deviceFound, this, [this](const BluetoothDevices::Device& d) {
        addPort(d.portText(), d.name.isEmpty() ? d.portText() : QStringLiteral("%1 (%2)").arg(d.name, d.portText()));
    });
    connect(&m_config, &ChickConfig::testShown, this, [this] {
        m_portResult->show();
        m_attempts->show();
    });
    // While a port is tested the choice and storing wait for its answer.
    connect(&m_config, &ChickConfig::portTestFinished, this, [this] { setTesting(false); });
    // Sets captions once at construction; FormActivate sets them again on every show.
    Translate();
}

// Looks each German caption up through the AppContext, so texts follow its loaded language rather
// than Qt's own translation lookup.
QString BalanceSettingsWindow::tr(const QString& s) const
{
    return m_dm.tr(s);
}

QWidget* BalanceSettingsWindow::buildStability()
{
    m_stabilityBox = new QGroupBox(this);
    m_stabilityLabel = new QLabel(m_stabilityBox);
    m_stabilityEdit = new QLineEdit(m_stabilityBox);
    // The validator accepts up to two digits or an empty field, so 0 to 99. When saveSettings
    // rejects the text, focus comes back to this field.
    m_stabilityEdit->setObjectName(QStringLiteral("editstabilspeed"));
    // Digits only; 0 uses the balance's own mark.
    m_stabilityEdit->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{0,2}")), m_stabilityEdit));
    m_stabilityEdit->setMaximumWidth(60);
    auto* row = new QHBoxLayout(m_stabilityBox);
    row->addWidget(m_stabilityLabel);
    row->addWidget(m_stabilityEdit);
    row->addStretch(1);
    return m_stabilityBox;
}

QWidget* BalanceSettingsWindow::buildPorts()
{
    m_portBox = new QGroupBox(this);
    m_portLabel = new QLabel(m_portBox);
    m_ports = new QComboBox(m_portBox);
    m_ports->setObjectName(QStringLiteral("cbPorts"));
    m_ports->setMinimumWidth(180);
    m_refresh = new QPushButton(m_portBox);
    m_refresh->setObjectName(QStringLiteral("btnRefresh1"));
    m_portResult = new QLabel(m_portBox);
    m_portResult->setObjectName(QStringLiteral("lblcomport"));
    m_attempts = new QLabel(m_portBox);
    m_attempts->setObjectName(QStringLiteral("Label1"));
    m_lastGood = new QLabel(m_portBox);
    m_lastGood->setObjectName(QStringLiteral("Label2"));
    // The test labels stay hidden until ChickConfig reports a test (testShown) or a last good
    // port.
    m_portResult->hide();
    m_attempts->hide();
    m_lastGood->hide();
    auto* top = new QHBoxLayout;
    top->addWidget(m_portLabel);
    top->addWidget(m_ports, 1);
    top->addWidget(m_refresh);
    auto* col = new QVBoxLayout(m_portBox);
    col->addLayout(top);
    col->addWidget(m_portResult);
    col->addWidget(m_attempts);
    col->addWidget(m_lastGood);
    col->addStretch(1);
    return m_portBox;
}

QWidget* BalanceSettingsWindow::buildLogo()
{
    m_logoBox = new QGroupBox(this);
    m_logoBox->setObjectName(QStringLiteral("Logo"));
    m_logo = new QLabel(m_logoBox);
    m_logo->setObjectName(QStringLiteral("Image2"));
    m_logo->setScaledContents(true);
    m_logo->setMinimumSize(160, 120);
    m_logo->setFrameShape(QFrame::StyledPanel);
    m_openLogo = new QPushButton(m_logoBox);
    m_openLogo->setObjectName(QStringLiteral("btnopen"));
    auto* col = new QVBoxLayout(m_logoBox);
    col->addWidget(m_logo, 1);
    col->addWidget(m_openLogo);
    return m_logoBox;
}

void BalanceSettingsWindow::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    // Spontaneous show events come from the window system, such as restoring a minimized dialog.
    // Only a show by the program reloads, so unsaved edits survive a restore.
    if (!e->spontaneous()) FormActivate();
}

void BalanceSettingsWindow::FormActivate()
{
    // Loads first so that stabilityText, port and comport below read current values.
    m_config.load();
    setWindowTitle(tr(QStringLiteral("Einstellung - %1")).arg(Branding::brand(Branding::Maker).company));
    m_stabilityEdit->setText(m_config.stabilityText());
    Translate();
    // Hides the previous test's labels; a new test shows them again via testShown.
    m_portResult->hide();
    m_attempts->hide();
    fillPorts();
    QStringList names;
    // Collects item data (addresses), not the shown texts, because display names differ from the
    // stored form searchindex compares against.
    for (int i = 0; i < m_ports->count(); ++i)
        names << m_ports->itemData(i).toString();
    if (m_ports->count() > 0) m_ports->setCurrentIndex(ChickConfig::searchindex(names, m_config.port()));
    // The last good port is named only after the session has received data. A comport above 0
    // shows as its number (3 gives "3"); otherwise the stored port address is shown as text.
    m_lastGood->setVisible(m_session.dataReceived());
    if (m_session.dataReceived())
        m_lastGood->setText(tr(QStringLiteral("Letzter richtiger Comport: %1"))
                            .arg(m_config.comport() > 0 ? QString::number(m_config.comport())
                                                        : m_config.port().toString()));
}

void BalanceSettingsWindow::Translate()
{
    m_stabilityLabel->setText(tr(QStringLiteral("Stabilitätskonstante")));
    m_stabilityBox->setTitle(tr(QStringLiteral("Konfiguration")));
    m_portBox->setTitle(tr(QStringLiteral("Comportsuche")));
    m_logoBox->setTitle(tr(QStringLiteral("Logo")));
    m_cancel->setText(tr(QStringLiteral("Abbrechen")));
    m_save->setText(tr(QStringLiteral("Speichern")));
    m_openLogo->setText(tr(QStringLiteral("Öffnen")));
    m_portLabel->setText(tr(QStringLiteral("Comport")));
    m_refresh->setText(tr(QStringLiteral("Aktualisieren")));
}

// Rebuilds the list from scratch. Bluetooth results arrive later through deviceFound and land in
// the same list.
void BalanceSettingsWindow::fillPorts()
{
    m_ports->clear();
    QStringList names = ChickConfig::portList();
    // A network or Bluetooth balance that is stored stays choosable.
    const PortAddress stored = m_config.port();
    if (stored.isNetwork() && !names.contains(stored.toString())) names << stored.toString();
    for (const QString& name : names)
        addPort(name, PortAddress::parse(name).displayName());
    // A balance paired over Bluetooth is found the way the scale's port window finds one; without
    // an adapter or the system's Bluetooth service the search ends at once and adds nothing.
    if (!m_bluetooth->searching()) m_bluetooth->search();
}

// Parses both sides so two spellings of one address give a single entry. An invalid address never
// counts as a duplicate, so each such entry is added.
void BalanceSettingsWindow::addPort(const QString& address, const QString& shown)
{
    const PortAddress a = PortAddress::parse(address);
    for (int i = 0; i < m_ports->count(); ++i)
        if (PortAddress::parse(m_ports->itemData(i).toString()) == a && a.isValid()) return;
    m_ports->addItem(shown, address);
}

// Cancel stays enabled during a test so the dialog can still be left; hideEvent then stops the
// test.
void BalanceSettingsWindow::setTesting(bool on)
{
    m_ports->setEnabled(!on);
    m_refresh->setEnabled(!on);
    m_save->setEnabled(!on);
}

void BalanceSettingsWindow::hideEvent(QHideEvent* e)
{
    // A test left running would go on reopening the session's port behind the chick window.
    if (m_config.testing()) {
        m_config.stopPortTest();
        setTesting(false);
    }
    QDialog::hideEvent(e);
}

// Selecting the first entry here does not emit activated, so refreshing starts no test.
void BalanceSettingsWindow::refreshPorts()
{
    fillPorts();
    if (m_ports->count() > 0) m_ports->setCurrentIndex(0);
}

// A negative index (no item) is ignored. The controls are disabled before forwarding, so a second
// choice cannot begin while the first test runs.
void BalanceSettingsWindow::portChosen(int index)
{
    if (index < 0) return;
    setTesting(true);
    m_config.portChosen(m_ports->itemData(index).toString());
}

void BalanceSettingsWindow::saveSettings()
{
    // Passes the edit's text and the current entry's address, not its shown name. On failure the
    // dialog stays open.
    if (!m_config.saveSettings(m_stabilityEdit->text(), m_ports->currentData().toString())) {
        m_stabilityEdit->setFocus();
        return;
    }
    accept();
}

void BalanceSettingsWindow::chooseLogoPicture()
{
    const QString file = m_dm.dialogs().openFileName(tr(QStringLiteral("Öffnen")), QString(),
                                                     QStringLiteral("*.png *.jpg *.jpeg *.bmp *.gif *.svg"));
    // An empty name means the file dialog was cancelled.
    if (file.isEmpty()) return;
    const QPixmap picture(file);
    // A file that does not load as a picture leaves the previous preview in place.
    if (!picture.isNull()) m_logo->setPixmap(picture);
}
