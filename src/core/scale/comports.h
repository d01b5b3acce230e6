#pragma once

#include <QString>
#include <QStringList>

// COM numbers on this system. A COM number maps to a device: /dev/ttyS<k> = COM(k+1),
// /dev/ttyUSB<k> = COM(k+33), /dev/ttyACM<k> = COM(k+65), /dev/rfcomm<k> = COM(k+97).
// An entry COM<n> in the data folder's ports/ (a symlink to any device or pty) adds or
// overrides a port.
namespace ComPorts {

// The device a COM number opens: the ports/ entry when there is one, else the mapped device.
QString devicePath(int comNumber);
// The COM number of a device name ("ttyUSB0" or "/dev/ttyUSB0"); 0 when it has none.
int numberForDevice(const QString& device);
// The decimal digits of a text read as a number ("COM12" -> 12); 0 when it has none.
int numberOf(const QString& text);

// The sorted names "COM<n>" of the serial ports that exist: real hardware that the system
// reports (not the idle ttyS nodes) plus the ports/ entries whose target exists.
QStringList systemPortList();
// Whether COM<n> is in the system port list.
bool XComPort(int comNumber);
// "COM33 (ttyUSB0)" for lists shown to people.
QString displayName(const QString& comName);

// The folder of the ports/ entries in the current data folder.
QString portsFolder();

} // namespace ComPorts
