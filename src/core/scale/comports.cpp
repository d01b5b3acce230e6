/*
 * Maps COM numbers to serial device names in both directions. Each device family owns a block of
 * 32 numbers starting at its base. An entry COM<n> in the ports folder takes precedence when a
 * number is resolved. systemPortList merges the hardware ports Qt reports with the ports-folder
 * entries into one sorted list without duplicates, and XComPort and displayName build on it.
 */
#include "core/scale/comports.h"

#include "core/app/datadir.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSerialPortInfo>
#include <algorithm>

namespace {

struct Family
{
    const char* prefix;
    int base;
};
// The device families and the first COM number of each.
constexpr Family kFamilies[] = {{"ttyS", 1}, {"ttyUSB", 33}, {"ttyACM", 65}, {"rfcomm", 97}};

QString portsEntry(int n)
{
    return ComPorts::portsFolder() + QStringLiteral("/COM") + QString::number(n);
}

bool entryExists(int n)
{
    const QFileInfo fi(portsEntry(n));
    // A symlink whose target vanished (unplugged device, closed pty) is not a port.
    return fi.exists();
}

} // namespace

QString ComPorts::portsFolder()
{
    return DataDir::file(QStringLiteral("ports"));
}

int ComPorts::numberOf(const QString& text)
{
    QString digits;
    for (const QChar c : text)
        if (c.isDigit())
            digits += c;
    bool ok = false;
    // Keeping at most nine digits keeps toInt within int. Examples: "COM12" gives 12 and "A1B2"
    // gives 12. Text without digits fails toInt and gives 0.
    const int n = digits.left(9).toInt(&ok);
    return ok ? n : 0;
}

QString ComPorts::devicePath(int comNumber)
{
    if (comNumber <= 0)
        return QString();
    const QFileInfo entry(portsEntry(comNumber));
    // A symlink counts even when its target is gone; the target path is returned as it stands.
    if (entry.isSymLink() || entry.exists())
        return entry.isSymLink() ? entry.symLinkTarget() : entry.absoluteFilePath();
    // The last family whose base is at or below the number wins. Example: COM34 picks ttyUSB (base
    // 33) and gives /dev/ttyUSB1. Because comNumber is at least 1, ttyS always matches, so f is
    // set.
    const Family* f = nullptr;
    for (const Family& fam : kFamilies)
        if (comNumber >= fam.base)
            f = &fam;
    return QStringLiteral("/dev/") + QLatin1String(f->prefix) + QString::number(comNumber - f->base);
}

int ComPorts::numberForDevice(const QString& device)
{
    const QString name = QFileInfo(device).fileName();
    for (const Family& fam : kFamilies) {
        const QString p = QLatin1String(fam.prefix);
        if (name.startsWith(p)) {
            bool ok = false;
            // Example: "ttyUSB0" gives k = 0 and COM33. A suffix of 32 or more, or one that is not
            // a number, rejects this family and the loop tries the next.
            const int k = name.mid(p.size()).toInt(&ok);
            if (ok && k >= 0 && k < 32)
                return fam.base + k;
        }
    }
    return 0;
}

QStringList ComPorts::systemPortList()
{
    QList<int> numbers;
    for (const QSerialPortInfo& info : QSerialPortInfo::availablePorts()) {
        // The kernel creates ttyS nodes whether or not a UART is behind them; only those
        // that identify hardware count.
        if (info.portName().startsWith(QLatin1String("ttyS")) && !info.hasVendorIdentifier())
            continue;
        const int n = numberForDevice(info.portName());
        if (n > 0)
            numbers << n;
    }
    // Matches the entry names exactly: "COM" followed by one to four digits.
    static const QRegularExpression re(QStringLiteral("^COM([0-9]{1,4})$"));
    const QDir dir(portsFolder());
    for (const QFileInfo& fi : dir.entryInfoList(QDir::Files | QDir::System | QDir::NoDotAndDotDot)) {
        const auto m = re.match(fi.fileName());
        // QDir::System also lists dangling symlinks; exists() follows the link and drops them.
        if (m.hasMatch() && fi.exists())
            numbers << m.captured(1).toInt();
    }
    // The numbers are sorted before they become names, so COM9 comes before COM10. std::unique
    // then removes a port that is both reported by the system and listed in ports/.
    std::sort(numbers.begin(), numbers.end());
    numbers.erase(std::unique(numbers.begin(), numbers.end()), numbers.end());
    QStringList names;
    for (int n : numbers)
        names << QStringLiteral("COM") + QString::number(n);
    return names;
}

bool ComPorts::XComPort(int comNumber)
{
    if (comNumber <= 0)
        return false;
    // An existing entry answers without the slower system port enumeration.
    if (entryExists(comNumber))
        return true;
    return systemPortList().contains(QStringLiteral("COM") + QString::number(comNumber));
}

QString ComPorts::displayName(const QString& comName)
{
    // Example: "COM33" gives 33, then /dev/ttyUSB0, then "COM33 (ttyUSB0)". Text without a usable
    // number comes back unchanged.
    const QString dev = devicePath(numberOf(comName));
    if (dev.isEmpty())
        return comName;
    // The device as a technician knows it: ttyUSB0, rfcomm0, pts/3.
    const QString name = dev.startsWith(QLatin1String("/dev/")) ? dev.mid(5) : QFileInfo(dev).fileName();
    return comName + QStringLiteral(" (") + name + QLatin1Char(')');
}
