#pragma once

#include <QFrame>

class QLineEdit;
class QPushButton;
class ScaleMaintenance;

// The Bluetooth module's commands: the two fixed ones and a typed text. The module's answer is
// shown as the maintenance shows it.
class BluetoothPanel : public QFrame
{
    Q_OBJECT
public:
    explicit BluetoothPanel(ScaleMaintenance& maintenance, QWidget* parent = nullptr);

private:
    QLineEdit* m_edtBluetooth = nullptr;
    QPushButton* m_bluetoothSendButton = nullptr;
    QPushButton* m_bluetoothOffButton = nullptr;
    QPushButton* m_bluetoothOnButton = nullptr;
};
