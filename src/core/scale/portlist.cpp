#include "core/scale/portlist.h"

#include "core/app/settings.h"
#include "core/scale/comports.h"

namespace {

void store(const QStringList& servers)
{
    Settings().setValue(Keys::NetServers, servers.join(QLatin1Char(' ')));
}

} // namespace

QStringList PortList::savedServers()
{
    QStringList r;
    // Entries that are no network address (an edited file) are not tried.
    for (const QString& t : Settings().value(Keys::NetServers).split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        const PortAddress a = PortAddress::parse(t);
        if (a.kind() == PortAddress::Kind::Tcp && !r.contains(a.toString())) r << a.toString();
    }
    return r;
}

bool PortList::addServer(const QString& text, QString* why, const PortAddress::Translate& tr)
{
    const PortAddress a = PortAddress::parse(text, why, tr);
    if (!a.isValid()) return false;
    // A text that parses as a COM, device or Bluetooth address is still refused here, with its own
    // reason replacing any from parse.
    if (a.kind() != PortAddress::Kind::Tcp) {
        if (why)
            *why = (tr ? tr(QStringLiteral("Ein Netzwerk-Server wird als tcp://RECHNER:PORT eingegeben: %1"))
                       : QStringLiteral("Ein Netzwerk-Server wird als tcp://RECHNER:PORT eingegeben: %1"))
                       .arg(text.trimmed());
        return false;
    }
    QStringList servers = savedServers();
    if (!servers.contains(a.toString())) servers << a.toString();
    store(servers);
    return true;
}

void PortList::removeServer(const QString& text)
{
    const PortAddress a = PortAddress::parse(text);
    QStringList servers = savedServers();
    // A text that does not parse is matched as given, trimmed of spaces.
    servers.removeAll(a.isValid() ? a.toString() : text.trimmed());
    store(servers);
}

QList<PortAddress> PortList::searchOrder()
{
    QList<PortAddress> r;
    // System serial ports come before the saved servers.
    for (const QString& com : ComPorts::systemPortList())
        r << PortAddress::parse(com);
    for (const QString& s : savedServers())
        r << PortAddress::parse(s);
    return r;
}
