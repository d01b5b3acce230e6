#pragma once

#include <QFrame>

class QLineEdit;
class QPushButton;
class ScaleLink;

// The Bluetooth module's commands: the two fixed ones and a typed text.
class BluetoothPanel : public QFrame
{
    Q_OBJECT
public:
    explicit BluetoothPanel(ScaleLink& link, QWidget* parent = nullptr);

private:
    QLineEdit* m_edtBluetooth = nullptr;
    QPushButton* m_btnBluetoothSend = nullptr;
    QPushButton* m_btnBluetooth01 = nullptr;
    QPushButton* m_btnBluetooth00 = nullptr;
};
