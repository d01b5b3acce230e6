#pragma once

#include "core/scale/portaddress.h"

#include <QList>
#include <QString>
#include <QStringList>

// The ports the program knows of besides the serial ports the system lists: the network
// serial servers the user saved. Bluetooth devices come from BluetoothDevices.
namespace PortList {

// The saved network servers in the order they are tried ("tcp://HOST:PORT").
QStringList savedServers();
// Adds a server at the end (or keeps it where it is); false and why when text is no
// tcp:// address.
bool addServer(const QString& text, QString* why = nullptr, const PortAddress::Translate& tr = {});
void removeServer(const QString& text);

// The order the port search tries: the system's serial ports, then the saved servers.
QList<PortAddress> searchOrder();

} // namespace PortList
