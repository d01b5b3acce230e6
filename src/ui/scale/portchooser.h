#pragma once

#include <QDialog>

class BluetoothDevices;
class PortTest;
class QLabel;
class QLineEdit;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;
class AppContext;

// Where the scale is reached: the serial ports of this PC, the saved network serial servers
// and the paired Bluetooth devices, with a test that asks the selected one for the scale's
// serial number. "Übernehmen" makes the selected port the scale's port. Pairing stays with the
// system's Bluetooth tools; the window says so, and says once when there is no Bluetooth.
class PortChooser : public QDialog
{
    Q_OBJECT
public:
    explicit PortChooser(AppContext& dm, QWidget* parent = nullptr);
    ~PortChooser() override;

    // Lists the ports again (and looks for paired Bluetooth devices again).
    void refresh();

private:
    void retranslate();
    QTreeWidgetItem* addPort(const QString& kind, const QString& address, const QString& name);
    QString selectedAddress() const;
    void addServer();
    void removeServer();
    void test();
    void use();
    void updateButtons();
    void showCurrent();
    QString tr(const QString& german) const;

    AppContext& m_dm;
    BluetoothDevices* m_bluetooth = nullptr;
    PortTest* m_test = nullptr;
    QLabel* m_current = nullptr;
    QTreeWidget* m_ports = nullptr;
    QLabel* m_serverLabel = nullptr;
    QLineEdit* m_server = nullptr;
    QPushButton* m_add = nullptr;
    QPushButton* m_remove = nullptr;
    QLabel* m_bluetoothNote = nullptr;
    QLabel* m_result = nullptr;
    QPushButton* m_refresh = nullptr;
    QPushButton* m_testButton = nullptr;
    QPushButton* m_use = nullptr;
    QPushButton* m_close = nullptr;
};
