/*
 * Backs the balance settings: it loads the stability constant and port from Settings, tests a
 * chosen port, and saves validated settings into the running ChickSession. A port test makes up to
 * kAttempts attempts. Each attempt reopens the session's balance port at the chosen address and
 * lets the session read for kWaits timer intervals, while waited() counts down. Only a port on
 * which the session received data is stored, and the window follows the test through the label
 * signals and portTestFinished.
 */
#include "core/chick/chickconfig.h"

#include "core/app/dialogs.h"
#include "core/app/settings.h"
#include "core/chick/chicksession.h"
#include "core/db/appcontext.h"
#include "core/scale/comports.h"
#include "core/scale/portlist.h"

ChickConfig::ChickConfig(AppContext& dm, ChickSession& session, QObject* parent)
    : QObject(parent), m_dm(dm), m_session(session)
{
}

QString ChickConfig::tr(const QString& german) const
{
    return m_dm.tr(german);
}

void ChickConfig::load()
{
    const Settings s;
    m_stabil = s.value(Keys::BalanceStability);
    m_port = portAddress(s.value(Keys::BalanceComport));
    m_comport = m_port.kind() == PortAddress::Kind::Com ? m_port.comNumber() : 0;
    bool ok = false;
    const int k = m_stabil.trimmed().toInt(&ok);
    // A stored value that is not an integer, or is above 32, such as "abc" or "40", is replaced by
    // "10".
    if (!ok || k > 32) m_stabil = QStringLiteral("10");
}

QStringList ChickConfig::portList()
{
    return ComPorts::systemPortList() + PortList::savedServers();
}

int ChickConfig::searchindex(const QStringList& list, const PortAddress& port)
{
    for (int i = 0; i < list.size(); ++i)
        if (portAddress(list.at(i)) == port) return i;
    // Without a match, the first entry of the list is chosen.
    return 0;
}

PortAddress ChickConfig::portAddress(const QString& entry)
{
    const PortAddress a = PortAddress::parse(entry);
    // An entry that PortAddress cannot parse is read as a COM port number.
    return a.isValid() ? a : PortAddress::com(portNumber(entry));
}

int ChickConfig::searchindex(const QStringList& list, int comport)
{
    const int i = int(list.indexOf(QStringLiteral("COM") + QString::number(comport)));
    // Example: comport 3 selects the entry "COM3"; when that entry is missing, index 0 is used.
    return i < 0 ? 0 : i;
}

int ChickConfig::portNumber(const QString& entry)
{
    return ComPorts::numberOf(entry);
}

bool ChickConfig::testing() const
{
    return m_wait && m_wait->isActive();
}

void ChickConfig::stopPortTest()
{
    if (m_wait) m_wait->stop();
}

void ChickConfig::portChosen(const QString& entry)
{
    // A test still running is stopped, so that each choice starts its own count of attempts.
    stopPortTest();
    if (!m_wait) {
        m_wait = new QTimer(this);
        // Six waits span more than two of the session's ticks, so that a balance sending ten
        // lines a second is heard.
        m_wait->setInterval(kWaitMs);
        m_wait->setTimerType(Qt::PreciseTimer);
        connect(m_wait, &QTimer::timeout, this, &ChickConfig::waited);
    }
    m_testing = portAddress(entry);
    SerialLine& port = m_session.balancePort();
    m_session.setWatchdog(ChickSession::kWatchdog);
    port.OpenCom();
    port.CloseCom();
    // Each failed attempt lowers this count, and the test ends when it reaches 0.
    m_attemptsLeft = kAttempts;
    // The chosen port is always tested: a line read on the previous port says nothing about it.
    startAttempt();
}

void ChickConfig::startAttempt()
{
    // Each attempt sets the address again and reopens the port, so a retry starts with a fresh
    // port.
    m_session.balancePort().setAddress(m_testing);
    Q_EMIT testShown();
    m_session.reopenPort();
    m_session.setWatchdog(ChickSession::kWatchdog);
    m_waitsLeft = kWaits;
    m_wait->start();
}

void ChickConfig::waited()
{
    // The session's timer reads and parses the balance's lines meanwhile.
    if (--m_waitsLeft > 0) {
        m_session.setWatchdog(ChickSession::kWatchdog);
        return;
    }
    m_wait->stop();
    // After the last wait, whether the session received any data decides whether the port is
    // right.
    if (m_session.dataReceived()) {
        const PortAddress address = m_testing;
        Q_EMIT comportLabel(tr(QStringLiteral("Comport: richtig")));
        // The right port is stored at once, before the dialog is saved.
        Settings().setValue(Keys::BalanceComport, address.settingText());
        m_port = address;
        m_comport = address.kind() == PortAddress::Kind::Com ? address.comNumber() : 0;
        Q_EMIT lastGoodLabel(tr(QStringLiteral("Letzter richtiger Comport: %1"))
                                 .arg(address.kind() == PortAddress::Kind::Com ? QString::number(m_comport)
                                                                               : address.toString()));
        Q_EMIT portTestFinished(true);
        return;
    }
    Q_EMIT comportLabel(tr(QStringLiteral("Comport: falsch")));
    --m_attemptsLeft;
    // The label shows the attempts still left after this one.
    Q_EMIT attemptsLabel(tr(QStringLiteral("Versuch: %1")).arg(m_attemptsLeft));
    if (m_attemptsLeft > 0)
        startAttempt();
    else
        Q_EMIT portTestFinished(false);
}

std::optional<int> ChickConfig::stabilityConstant(const QString& text)
{
    bool ok = false;
    const int k = text.trimmed().toInt(&ok);
    // Accepts only integers from 0 to StabilityRing::kSize; anything else, including an empty
    // field, gives no value.
    if (!ok || k < 0 || k > StabilityRing::kSize) return std::nullopt;
    return k;
}

bool ChickConfig::saveSettings(const QString& stabilityText, const QString& entry)
{
    // An empty field would be stored as an empty key and read as 0 by the running session,
    // while the next start falls back to 10: refused, so that both agree on what is stored.
    const std::optional<int> k = stabilityConstant(stabilityText);
    if (!k) {
        m_dm.dialogs().inform(
            tr(QStringLiteral("Die Stabilitätskonstante muss eine ganze Zahl von 0 bis 32 sein.")),
            Dialogs::WarningMessage);
        return false;
    }
    // The session is restarted only when the stability constant changed.
    const bool restart = *k != m_session.stabilityConstant();
    const PortAddress address = portAddress(entry);
    const Settings s;
    s.setValue(Keys::BalanceStability, QString::number(*k));
    s.setValue(Keys::BalanceComport, address.settingText());
    // The values are read back from Settings, so the session runs with exactly what was stored.
    m_stabil = s.value(Keys::BalanceStability);
    m_port = portAddress(s.value(Keys::BalanceComport));
    m_comport = m_port.kind() == PortAddress::Kind::Com ? m_port.comNumber() : 0;
    m_session.applyConfiguration(m_stabil.trimmed().toInt(), m_port, restart);
    return true;
}
