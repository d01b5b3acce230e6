/*
 * Lists the scale interfaces to choose from: system serial ports, saved network servers, Bluetooth
 * devices found by an asynchronous search, and the configured port when none of the others is it.
 * refresh rebuilds the whole list and starts the search. Each row keeps its address and raw kind
 * in item roles. The buttons test a row through PortTest, store it in Settings under
 * Keys::Comport, or add and remove saved servers. updateButtons keeps the buttons in step with the
 * selected row and with a test that is still running.
 */
#include "ui/scale/portchooser.h"

#include "core/app/settings.h"
#include "core/db/appcontext.h"
#include "core/scale/bluetoothdevices.h"
#include "core/scale/comports.h"
#include "core/scale/portaddress.h"
#include "core/scale/portlist.h"
#include "core/scale/porttest.h"

#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

// These roles are stored on column 0 only. The shown text cannot be used as the key, because the
// kind column is translated.
constexpr int AddressRole = Qt::UserRole;
constexpr int KindRole = Qt::UserRole + 1;

} // namespace

PortChooser::PortChooser(AppContext& dm, QWidget* parent) : QDialog(parent), m_dm(dm)
{
    setObjectName(QStringLiteral("PortChooser"));
    m_bluetooth = new BluetoothDevices(this);
    m_test = new PortTest(dm.translator(), dm.eventLog(), dm.dialogs(), this);

    m_current = new QLabel(this);
    m_current->setObjectName(QStringLiteral("lblCurrent"));
    m_ports = new QTreeWidget(this);
    m_ports->setObjectName(QStringLiteral("twPorts"));
    m_ports->setColumnCount(3);
    m_ports->setRootIsDecorated(false);
    m_ports->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
    m_ports->setMinimumSize(520, 220);

    m_serverLabel = new QLabel(this);
    m_server = new QLineEdit(this);
    m_server->setObjectName(QStringLiteral("edServer"));
    m_server->setPlaceholderText(QStringLiteral("tcp://192.168.1.50:4001"));
    m_add = new QPushButton(this);
    m_add->setObjectName(QStringLiteral("btnAddServer"));
    m_remove = new QPushButton(this);
    m_remove->setObjectName(QStringLiteral("btnRemoveServer"));
    auto* serverRow = new QHBoxLayout;
    serverRow->addWidget(m_serverLabel);
    serverRow->addWidget(m_server, 1);
    serverRow->addWidget(m_add);
    serverRow->addWidget(m_remove);

    m_bluetoothNote = new QLabel(this);
    m_bluetoothNote->setObjectName(QStringLiteral("lblBluetooth"));
    m_bluetoothNote->setWordWrap(true);
    m_result = new QLabel(this);
    m_result->setObjectName(QStringLiteral("lblTest"));
    m_result->setWordWrap(true);

    m_refresh = new QPushButton(this);
    m_refresh->setObjectName(QStringLiteral("btnRefresh"));
    m_testButton = new QPushButton(this);
    m_testButton->setObjectName(QStringLiteral("btnTest"));
    m_use = new QPushButton(this);
    m_use->setObjectName(QStringLiteral("btnUse"));
    m_close = new QPushButton(this);
    m_close->setObjectName(QStringLiteral("btnClose"));
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(m_refresh);
    buttons->addStretch(1);
    buttons->addWidget(m_testButton);
    buttons->addWidget(m_use);
    buttons->addWidget(m_close);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_current);
    layout->addWidget(m_ports, 1);
    layout->addLayout(serverRow);
    layout->addWidget(m_bluetoothNote);
    layout->addWidget(m_result);
    layout->addLayout(buttons);

    connect(m_ports, &QTreeWidget::currentItemChanged, this, &PortChooser::updateButtons);
    connect(m_add, &QPushButton::clicked, this, &PortChooser::addServer);
    connect(m_server, &QLineEdit::returnPressed, this, &PortChooser::addServer);
    connect(m_remove, &QPushButton::clicked, this, &PortChooser::removeServer);
    connect(m_refresh, &QPushButton::clicked, this, &PortChooser::refresh);
    connect(m_testButton, &QPushButton::clicked, this, &PortChooser::test);
    connect(m_use, &QPushButton::clicked, this, &PortChooser::use);
    connect(m_close, &QPushButton::clicked, this, &QDialog::accept);
    connect(m_test, &PortTest::progress, m_result, &QLabel::setText);
    // The result text replaces the progress text. Refreshing the buttons enables Test again once
    // the run has finished.
    connect(m_test, &PortTest::finished, this, [this](bool, const QString& text) {
        m_result->setText(text);
        updateButtons();
    });
    connect(m_bluetooth, &BluetoothDevices::deviceFound, this, [this](const BluetoothDevices::Device& d) {
        // A device whose address is already listed, for example as the configured port, is not
        // added twice.
        for (int i = 0; i < m_ports->topLevelItemCount(); ++i)
            if (m_ports->topLevelItem(i)->data(0, AddressRole).toString() == d.portText()) return;
        addPort(QStringLiteral("bluetooth"), d.portText(), d.name);
    });
    connect(m_bluetooth, &BluetoothDevices::finished, this, [this] {
        // The hint is written only while the searching flag is set. When no adapter was found,
        // refresh has already put the reason here, and this keeps it from being overwritten.
        if (m_bluetoothNote->property("searching").toBool()) {
            m_bluetoothNote->setProperty("searching", false);
            m_bluetoothNote->setText(tr(QStringLiteral(
                "Eine Bluetooth-Waage wird zuerst mit den Bluetooth-Werkzeugen des Systems gekoppelt "
                "(zum Beispiel bluetoothctl); danach erscheint sie hier.")));
        }
    });

    retranslate();
    refresh();
}

PortChooser::~PortChooser() = default;

// All captions in this dialog go through the application's translator, keyed by their German text.
QString PortChooser::tr(const QString& german) const
{
    return m_dm.tr(german);
}

void PortChooser::retranslate()
{
    setWindowTitle(tr(QStringLiteral("Schnittstelle der Waage")));
    m_ports->setHeaderLabels(
        {tr(QStringLiteral("Art")), tr(QStringLiteral("Schnittstelle")), tr(QStringLiteral("Name"))});
    m_serverLabel->setText(tr(QStringLiteral("Netzwerk-Server:")));
    m_add->setText(tr(QStringLiteral("Hinzufügen")));
    m_remove->setText(tr(QStringLiteral("Entfernen")));
    m_refresh->setText(tr(QStringLiteral("Aktualisieren")));
    m_testButton->setText(tr(QStringLiteral("Testen")));
    m_use->setText(tr(QStringLiteral("Übernehmen")));
    m_close->setText(tr(QStringLiteral("Schließen")));
}

QTreeWidgetItem* PortChooser::addPort(const QString& kind, const QString& address, const QString& name)
{
    QString shownKind = kind;
    if (kind == QLatin1String("serial")) shownKind = tr(QStringLiteral("Seriell"));
    if (kind == QLatin1String("network")) shownKind = tr(QStringLiteral("Netzwerk"));
    if (kind == QLatin1String("bluetooth")) shownKind = tr(QStringLiteral("Bluetooth"));
    // The row's kind column shows a translated caption, while KindRole keeps the raw kind that
    // removeServer and updateButtons compare against.
    auto* item = new QTreeWidgetItem(m_ports, {shownKind, address, name});
    item->setData(0, AddressRole, address);
    item->setData(0, KindRole, kind);
    // The setting is read again for each row. A row whose address matches the configured port
    // becomes current, and when several match, the last one added wins.
    if (address == PortAddress::parse(Settings().value(Keys::Comport)).toString())
        m_ports->setCurrentItem(item);
    return item;
}

void PortChooser::refresh()
{
    // Clearing the list also drops the current item, so the configured port is selected again by
    // addPort.
    m_ports->clear();
    for (const QString& com : ComPorts::systemPortList()) {
        const QString shown = ComPorts::displayName(com);
        // "COM33 (ttyUSB0)": the device goes into the name column.
        const qsizetype open = shown.indexOf(QLatin1Char('('));
        // The name is whatever sits between the first "(" and the last character. "COM33
        // (ttyUSB0)" has open = 6, mid gives "ttyUSB0)", and chopped(1) gives "ttyUSB0". With no
        // "(", or with one at the start, the name stays empty.
        addPort(QStringLiteral("serial"), com, open > 0 ? shown.mid(open + 1).chopped(1) : QString());
    }
    for (const QString& server : PortList::savedServers())
        addPort(QStringLiteral("network"), server, QString());
    // A configured port that is none of these (a device path, a Bluetooth address) stays choosable.
    const PortAddress configured = PortAddress::parse(Settings().value(Keys::Comport));
    bool listed = false;
    for (int i = 0; i < m_ports->topLevelItemCount(); ++i)
        listed = listed || m_ports->topLevelItem(i)->data(0, AddressRole).toString() == configured.toString();
    // A configured COM port that is not among the system ports is not added here.
    if (configured.isValid() && !listed && configured.kind() != PortAddress::Kind::Com)
        addPort(configured.kind() == PortAddress::Kind::Bluetooth ? QStringLiteral("bluetooth")
                : configured.kind() == PortAddress::Kind::Tcp     ? QStringLiteral("network")
                                                                  : QStringLiteral("serial"),
                configured.toString(), QString());

    QString why;
    // When an adapter is available, the search runs in the background and its devices arrive
    // through deviceFound, after the rows added above.
    if (BluetoothDevices::adapterAvailable(&why, [this](const QString& german) { return tr(german); })) {
        m_bluetoothNote->setProperty("searching", true);
        m_bluetoothNote->setText(tr(QStringLiteral("Suche gekoppelte Bluetooth-Geräte …")));
        m_bluetooth->search();
    } else {
        // Said here, once: nothing is searched and nothing waits.
        m_bluetoothNote->setProperty("searching", false);
        m_bluetoothNote->setText(why);
    }
    // Without a configured match the first row is selected, so the Test and Use buttons are
    // enabled whenever the list has any row.
    if (!m_ports->currentItem() && m_ports->topLevelItemCount() > 0)
        m_ports->setCurrentItem(m_ports->topLevelItem(0));
    showCurrent();
    updateButtons();
}

QString PortChooser::selectedAddress() const
{
    const QTreeWidgetItem* item = m_ports->currentItem();
    // Returns an empty string when no row is current, which the callers' PortAddress::parse is
    // expected to reject.
    return item ? item->data(0, AddressRole).toString() : QString();
}

void PortChooser::addServer()
{
    QString why;
    const QString text = m_server->text().trimmed();
    // On failure, nothing is saved and the typed text stays in the field, with the reason shown in
    // the result line.
    if (!PortList::addServer(text, &why, [this](const QString& german) { return tr(german); })) {
        m_result->setText(why);
        return;
    }
    m_server->clear();
    m_result->clear();
    refresh();
    // The added server is looked up by its parsed form, which is how the saved entry is written
    // and listed after refresh, and not by the raw text typed.
    const QString added = PortAddress::parse(text).toString();
    for (int i = 0; i < m_ports->topLevelItemCount(); ++i)
        if (m_ports->topLevelItem(i)->data(0, AddressRole).toString() == added)
            m_ports->setCurrentItem(m_ports->topLevelItem(i));
}

void PortChooser::removeServer()
{
    const QTreeWidgetItem* item = m_ports->currentItem();
    // Only saved network servers can be removed; serial and Bluetooth rows are ignored.
    if (!item || item->data(0, KindRole).toString() != QLatin1String("network")) return;
    PortList::removeServer(item->data(0, AddressRole).toString());
    refresh();
}

void PortChooser::test()
{
    const PortAddress a = PortAddress::parse(selectedAddress());
    // A second test is not started while one is running. The running test then disables the Test
    // button through updateButtons.
    if (!a.isValid() || m_test->running()) return;
    m_test->start(a);
    updateButtons();
}

void PortChooser::use()
{
    const PortAddress a = PortAddress::parse(selectedAddress());
    if (!a.isValid()) return;
    // The port is stored in its setting form, while the log and the label use the displayed form.
    // The dialog stays open afterwards.
    Settings().setValue(Keys::Comport, a.settingText());
    m_dm.logIfPossible(QStringLiteral("Schnittstelle der Waage: ") + a.toString());
    showCurrent();
}

void PortChooser::showCurrent()
{
    // The label reads the setting again, so it shows what is actually stored.
    m_current->setText(tr(QStringLiteral("Eingestellte Schnittstelle: %1"))
                           .arg(PortAddress::parse(Settings().value(Keys::Comport)).displayName()));
}

void PortChooser::updateButtons()
{
    const QTreeWidgetItem* item = m_ports->currentItem();
    // Testing is blocked while a test runs. Use needs only a selected row, and Remove needs a
    // selected network row.
    m_testButton->setEnabled(item && !m_test->running());
    m_use->setEnabled(item != nullptr);
    m_remove->setEnabled(item && item->data(0, KindRole).toString() == QLatin1String("network"));
}
