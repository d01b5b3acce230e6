/*
 * Builds a column holding a text field and three buttons, each of which sends one command through
 * ScaleMaintenance::sendModuleCommand. The typed text goes as Latin-1 bytes followed by byte 0x01.
 * The two other buttons send fixed two-byte commands. The lambdas keep a pointer to the
 * maintenance object, so that object must outlive this panel; the connections end when the panel
 * is destroyed.
 */
#include "ui/scale/bluetoothpanel.h"

#include "core/scale/scalemaintenance.h"

#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

BluetoothPanel::BluetoothPanel(ScaleMaintenance& maintenance, QWidget* parent) : QFrame(parent)
{
    setObjectName(QStringLiteral("pnlBluetooth"));
    m_edtBluetooth = new QLineEdit(this);
    m_edtBluetooth->setObjectName(QStringLiteral("edtBluetooth"));
    m_bluetoothSendButton = new QPushButton(QStringLiteral("A + Text"), this);
    m_bluetoothSendButton->setObjectName(QStringLiteral("btnBluetoothSend"));
    m_bluetoothOffButton = new QPushButton(QStringLiteral("A 00 01"), this);
    m_bluetoothOffButton->setObjectName(QStringLiteral("btnBluetooth01"));
    m_bluetoothOnButton = new QPushButton(QStringLiteral("A 00 00"), this);
    m_bluetoothOnButton->setObjectName(QStringLiteral("btnBluetooth00"));
    auto* box = new QVBoxLayout(this);
    box->setContentsMargins(0, 0, 0, 0);
    box->addWidget(m_edtBluetooth);
    box->addWidget(m_bluetoothSendButton);
    box->addWidget(m_bluetoothOffButton);
    box->addWidget(m_bluetoothOnButton);
    box->addStretch(1);

    ScaleMaintenance* m = &maintenance;
    connect(m_bluetoothSendButton, &QPushButton::clicked, this,
            [this, m] { m->sendModuleCommand(m_edtBluetooth->text().toLatin1() + char(0x01)); });
    connect(m_bluetoothOffButton, &QPushButton::clicked, this,
            [m] { m->sendModuleCommand(QByteArray("\x00\x01", 2)); });
    connect(m_bluetoothOnButton, &QPushButton::clicked, this,
            [m] { m->sendModuleCommand(QByteArray("\x00\x00", 2)); });
}
