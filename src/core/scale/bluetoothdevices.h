#pragma once

#include <QList>
#include <QObject>
#include <QString>

#include <functional>

class QBluetoothDeviceDiscoveryAgent;
class QBluetoothDeviceInfo;

// The Bluetooth devices this PC has paired with: pairing itself is left to the system's tools,
// the program only connects to what is paired. Without an adapter or without the system's
// Bluetooth service nothing is searched and nothing waits.
class BluetoothDevices : public QObject
{
    Q_OBJECT
public:
    struct Device
    {
        QString name;
        QString address; // AA:BB:CC:DD:EE:FF
        QString portText() const { return QStringLiteral("bt://") + address; }
    };

    explicit BluetoothDevices(QObject* parent = nullptr);
    ~BluetoothDevices() override;

    // Whether an adapter is there and switched on; why not goes to why, in the language tr
    // gives (German without one).
    static bool adapterAvailable(QString* why = nullptr,
                                 const std::function<QString(const QString&)>& tr = {});

    // How long a search for paired devices may take at most.
    static constexpr int kSearchMs = 6000;
    // Starts a search; finished() follows from the event loop (at once without an adapter,
    // with noAdapter() before it).
    void search();
    void stop();
    bool searching() const { return m_searching; }
    const QList<Device>& devices() const { return m_devices; }

Q_SIGNALS:
    void deviceFound(const BluetoothDevices::Device& device);
    void noAdapter(const QString& why);
    void finished();

private:
    void onDiscovered(const QBluetoothDeviceInfo& info);
    void done();

    QBluetoothDeviceDiscoveryAgent* m_agent = nullptr;
    QList<Device> m_devices;
    bool m_searching = false;
};
