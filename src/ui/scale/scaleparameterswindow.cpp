#include "ui/scale/scaleparameterswindow.h"
#include "ui/scale/questionboxes.h"

#include "core/db/appcontext.h"
#include "core/printout/branding.h"
#include "core/scale/scalelink.h"
#include "ui/printout/printout.h"
#include "ui/scale/clockpanel.h"
#include "ui/scale/serialnumberpanel.h"

#include <QAction>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>
#include <utility>

ScaleParametersWindow::ScaleParametersWindow(AppContext& dm, ScaleLink& link, std::optional<int> timeZone,
                                             QWidget* parent)
    : QDialog(parent), m_dm(dm), m_maintenance(dm.translator(), dm.dialogs(), link), m_scaleTz(timeZone)
{
    setObjectName(QStringLiteral("frmSN"));
    QuestionBoxes::attach(m_maintenance, dm.dialogs(), this);
    ImageLogo = new QLabel(this);
    ImageLogo->setObjectName(QStringLiteral("ImageLogo"));
    ImageLogo->setFixedSize(261, 70);
    m_clock = new ClockPanel(dm, m_maintenance, timeZone, this);

    // The technician's part: serial number and Bluetooth module.
    pnlSN = new QFrame(this);
    pnlSN->setObjectName(QStringLiteral("pnlSN"));
    pnlSN->setFrameShape(QFrame::StyledPanel);
    m_serial = new SerialNumberPanel(m_maintenance, link.serialNumber(), pnlSN);
    m_bluetoothOnButton = new QPushButton(pnlSN);
    m_bluetoothOnButton->setObjectName(QStringLiteral("btnBluetoothAktivieren"));
    m_bluetoothOffButton = new QPushButton(pnlSN);
    m_bluetoothOffButton->setObjectName(QStringLiteral("btnBluetoothDeaktivieren"));
    auto* sn = new QVBoxLayout(pnlSN);
    sn->addWidget(m_serial);
    auto* bt = new QHBoxLayout;
    bt->addWidget(m_bluetoothOnButton);
    bt->addWidget(m_bluetoothOffButton);
    sn->addLayout(bt);
    pnlSN->hide();

    // Hidden from the farmer: the button is never shown, the entry sits in no menu.
    m_serialButton = new QToolButton(this);
    m_serialButton->setObjectName(QStringLiteral("btnSN"));
    m_serialButton->setText(QStringLiteral("SN"));
    m_serialButton->hide();
    m_serialPanelAction = new QAction(QStringLiteral("Hello World"), this);
    m_serialPanelAction->setObjectName(QStringLiteral("HelloWorld1"));
    m_serialPanelAction->setShortcut(QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_A));
    addAction(m_serialPanelAction);

    btnSpeichern = new QPushButton(this);
    btnSpeichern->setObjectName(QStringLiteral("btnSpeichern"));
    m_closeButton = new QPushButton(this);
    m_closeButton->setObjectName(QStringLiteral("btnAbbrechen"));
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(m_serialButton);
    bottom->addStretch(1);
    bottom->addWidget(btnSpeichern);
    bottom->addWidget(m_closeButton);

    auto* box = new QVBoxLayout(this);
    box->addWidget(ImageLogo, 0, Qt::AlignLeft);
    box->addWidget(m_clock);
    box->addWidget(pnlSN);
    box->addStretch(1);
    box->addLayout(bottom);

    connect(m_serialPanelAction, &QAction::triggered, this, &ScaleParametersWindow::toggleSerialPanel);
    connect(m_serialButton, &QToolButton::clicked, this, &ScaleParametersWindow::toggleSerialPanel);
    connect(m_bluetoothOnButton, &QPushButton::clicked, this, &ScaleParametersWindow::switchBluetoothOn);
    connect(m_bluetoothOffButton, &QPushButton::clicked, this, &ScaleParametersWindow::switchBluetoothOff);
    connect(btnSpeichern, &QPushButton::clicked, this, &ScaleParametersWindow::writeTimeZone);
    connect(&m_maintenance, &ScaleMaintenance::clockRead, this,
            [this](int tz, qint64, qint64) { m_scaleTz = tz; });
    connect(&m_maintenance, &ScaleMaintenance::clockSet, this, [this](int tz, qint64) {
        m_scaleTz = tz;
        if (std::exchange(m_closeWhenSet, false)) accept();
    });
    connect(&m_maintenance, &ScaleMaintenance::failed, this, [this](ScaleMaintenance::Operation op) {
        // No answer: the clock panel says so, and the window stays for another try.
        if (op == ScaleMaintenance::Operation::SetClock) m_closeWhenSet = false;
    });
    connect(m_closeButton, &QPushButton::clicked, this, &QDialog::reject);

    // Return in a field sends nothing to the scale and does not close the window.
    for (QPushButton* b : findChildren<QPushButton*>())
        b->setAutoDefault(false);
    resize(440, HeightWithoutSerial);
    translate();
    applyHeight();
}

bool ScaleParametersWindow::serialPanelShown() const
{
    return !pnlSN->isHidden();
}

void ScaleParametersWindow::showEvent(QShowEvent* e)
{
    FormActivate();
    QDialog::showEvent(e);
}

void ScaleParametersWindow::FormActivate()
{
    Printout::InfoDistributor(this, Branding::CheckDistributor(Branding::distributorValue()),
                              Printout::LogoWindow::Parameter, ImageLogo);
    // The title is set after the brand's caption: this window is named after what it does.
    translate();
    applyHeight();
}

void ScaleParametersWindow::translate()
{
    const auto tr = [this](const QString& s) { return m_dm.tr(s); };
    setWindowTitle(tr(QStringLiteral("Parameter ändern")));
    m_clock->retranslate(tr);
    m_serial->retranslate(tr, tr(QStringLiteral("SN Schreiben")));
    m_bluetoothOnButton->setText(tr(QStringLiteral("Bluetooth Aktivieren")));
    m_bluetoothOffButton->setText(tr(QStringLiteral("Bluetooth Deaktivieren")));
    btnSpeichern->setText(tr(QStringLiteral("Speichern")));
    m_closeButton->setText(tr(QStringLiteral("Abbrechen")));
}

void ScaleParametersWindow::applyHeight()
{
    // The client height follows the serial panel; a language whose texts need more room still
    // gets all of them.
    const int wanted = serialPanelShown() ? HeightWithSerial : HeightWithoutSerial;
    layout()->activate();
    setFixedHeight(qMax(wanted, layout()->minimumSize().height()));
}

void ScaleParametersWindow::toggleSerialPanel()
{
    pnlSN->setVisible(!serialPanelShown());
    applyHeight();
}

void ScaleParametersWindow::writeTimeZone()
{
    // Saves what the window shows: a time zone other than the scale's goes to the scale with
    // the PC's clock, and the window closes once the scale confirmed it. Everything else went
    // to the scale when its button was pressed.
    if (m_maintenance.running() == ScaleMaintenance::Operation::SetClock) {
        // "Uhrzeit setzen" was just pressed: close once the scale confirms it.
        m_closeWhenSet = true;
        return;
    }
    if (m_scaleTz && m_clock->timeZoneText().trimmed() == QString::number(*m_scaleTz)) {
        accept();
        return;
    }
    m_closeWhenSet = true;
    m_clock->setClockFromPc();
    // A time zone that is no whole hour from -12 to 12 was refused with a message: stay.
    if (m_maintenance.running() != ScaleMaintenance::Operation::SetClock) m_closeWhenSet = false;
}

void ScaleParametersWindow::switchBluetoothOn()
{
    m_maintenance.switchBluetooth(true);
}

void ScaleParametersWindow::switchBluetoothOff()
{
    m_maintenance.switchBluetooth(false);
}
