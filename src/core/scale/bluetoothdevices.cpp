/*
 * Lists the paired classic Bluetooth devices. search checks the adapter first, then runs a
 * discovery agent. onDiscovered keeps each paired device not yet listed and announces it. done
 * ends the search and emits finished. m_searching gates done, so finished is emitted once per
 * search even when the agent's finished, canceled and error signals and the backstop timer all
 * fire. stop detaches the agent and only schedules its deletion, so it may be called from inside
 * one of the agent's own signals.
 */
#include "core/scale/bluetoothdevices.h"

#include <QBluetoothDeviceDiscoveryAgent>
#include <QBluetoothDeviceInfo>
#include <QBluetoothLocalDevice>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QTimer>

BluetoothDevices::BluetoothDevices(QObject* parent) : QObject(parent) {}

BluetoothDevices::~BluetoothDevices()
{
    stop();
}

bool BluetoothDevices::adapterAvailable(QString* why, const std::function<QString(const QString&)>& translate)
{
    // A missing translator leaves the German text as it is.
    const auto tr = [&](const QString& german) { return translate ? translate(german) : german; };
    // Without the system's Bluetooth service there is nothing to ask (and Qt would complain
    // about it on every call); with it, an empty list means no adapter.
    const QDBusConnection bus = QDBusConnection::systemBus();
    // A failed D-Bus call returns a reply whose value() is false, so it counts as a missing
    // service.
    if (!bus.isConnected() || !bus.interface() ||
        !bus.interface()->isServiceRegistered(QStringLiteral("org.bluez")).value()) {
        if (why) *why = tr(QStringLiteral("Kein Bluetooth-Adapter oder kein Bluetooth-Dienst gefunden."));
        return false;
    }
    const QList<QBluetoothHostInfo> hosts = QBluetoothLocalDevice::allDevices();
    if (hosts.isEmpty()) {
        if (why) *why = tr(QStringLiteral("Kein Bluetooth-Adapter oder kein Bluetooth-Dienst gefunden."));
        return false;
    }
    // Only the first adapter the system lists is checked.
    const QBluetoothLocalDevice local(hosts.first().address());
    if (!local.isValid()) {
        if (why) *why = tr(QStringLiteral("Kein Bluetooth-Adapter oder kein Bluetooth-Dienst gefunden."));
        return false;
    }
    if (local.hostMode() == QBluetoothLocalDevice::HostPoweredOff) {
        if (why) *why = tr(QStringLiteral("Bluetooth ist ausgeschaltet."));
        return false;
    }
    if (why) why->clear();
    return true;
}

void BluetoothDevices::search()
{
    stop();
    m_devices.clear();
    m_searching = true;
    QString why;
    if (!adapterAvailable(&why)) {
        // A zero-delay timer delivers noAdapter and finished after search has returned, so the
        // caller sees them only once control is back in the event loop. The m_searching check
        // drops them if stop was called in between.
        QTimer::singleShot(0, this, [this, why] {
            if (!m_searching) return;
            Q_EMIT noAdapter(why);
            done();
        });
        return;
    }
    m_agent = new QBluetoothDeviceDiscoveryAgent(this);
    // Classic devices only: serial port adapters do not speak Low Energy. The time-out bounds
    // the search; devices the system already knows are reported first.
    m_agent->setLowEnergyDiscoveryTimeout(kSearchMs);
    connect(m_agent, &QBluetoothDeviceDiscoveryAgent::deviceDiscovered, this,
            &BluetoothDevices::onDiscovered);
    connect(m_agent, &QBluetoothDeviceDiscoveryAgent::finished, this, &BluetoothDevices::done);
    connect(m_agent, &QBluetoothDeviceDiscoveryAgent::canceled, this, &BluetoothDevices::done);
    connect(m_agent, &QBluetoothDeviceDiscoveryAgent::errorOccurred, this,
            [this](QBluetoothDeviceDiscoveryAgent::Error) {
                if (m_agent) Q_EMIT noAdapter(m_agent->errorString());
                done();
            });
    // A backstop 6500 ms after the start ends the search even if the agent never reports
    // finishing.
    QTimer::singleShot(kSearchMs + 500, this, [this] {
        if (m_searching && m_agent) m_agent->stop();
        done();
    });
    m_agent->start(QBluetoothDeviceDiscoveryAgent::ClassicMethod);
}

void BluetoothDevices::stop()
{
    if (m_agent) {
        QBluetoothDeviceDiscoveryAgent* a = m_agent;
        m_agent = nullptr;
        // Disconnecting before stop keeps the agent's canceled signal from reaching done and
        // emitting finished for a search that was stopped on purpose.
        disconnect(a, nullptr, this, nullptr);
        a->stop();
        a->deleteLater();
    }
    m_searching = false;
}

void BluetoothDevices::onDiscovered(const QBluetoothDeviceInfo& info)
{
    const QBluetoothLocalDevice local;
    // The default local device answers the pairing question. Only devices reported as unpaired are
    // skipped.
    if (local.pairingStatus(info.address()) == QBluetoothLocalDevice::Unpaired) return;
    // The upper-case address makes the duplicate check ignore case and matches the AA:BB form in
    // portText.
    Device d{info.name(), info.address().toString().toUpper()};
    for (const Device& known : m_devices)
        if (known.address == d.address) return;
    m_devices << d;
    Q_EMIT deviceFound(d);
}

void BluetoothDevices::done()
{
    // A second finishing signal, or one that arrives after stop, does nothing.
    if (!m_searching) return;
    stop();
    Q_EMIT finished();
}
