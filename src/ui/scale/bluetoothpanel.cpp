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
    m_btnBluetoothSend = new QPushButton(QStringLiteral("A + Text"), this);
    m_btnBluetoothSend->setObjectName(QStringLiteral("btnBluetoothSend"));
    m_btnBluetooth01 = new QPushButton(QStringLiteral("A 00 01"), this);
    m_btnBluetooth01->setObjectName(QStringLiteral("btnBluetooth01"));
    m_btnBluetooth00 = new QPushButton(QStringLiteral("A 00 00"), this);
    m_btnBluetooth00->setObjectName(QStringLiteral("btnBluetooth00"));
    auto* box = new QVBoxLayout(this);
    box->setContentsMargins(0, 0, 0, 0);
    box->addWidget(m_edtBluetooth);
    box->addWidget(m_btnBluetoothSend);
    box->addWidget(m_btnBluetooth01);
    box->addWidget(m_btnBluetooth00);
    box->addStretch(1);

    ScaleMaintenance* m = &maintenance;
    connect(m_btnBluetoothSend, &QPushButton::clicked, this,
            [this, m] { m->sendModuleCommand(m_edtBluetooth->text().toLatin1() + char(0x01)); });
    connect(m_btnBluetooth01, &QPushButton::clicked, this,
            [m] { m->sendModuleCommand(QByteArray("\x00\x01", 2)); });
    connect(m_btnBluetooth00, &QPushButton::clicked, this,
            [m] { m->sendModuleCommand(QByteArray("\x00\x00", 2)); });
}
