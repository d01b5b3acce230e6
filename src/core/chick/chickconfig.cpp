#include "core/chick/chickconfig.h"

#include "core/app/dialogs.h"
#include "core/app/settings.h"
#include "core/chick/chicksession.h"
#include "core/db/datamodule.h"
#include "core/scale/comports.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QThread>

ChickConfig::ChickConfig(Tdm& dm, ChickSession& session, QObject* parent)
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
    m_stabil = s.value(Keys::KernStabilkonst);
    m_comport = s.value(Keys::KernComport).trimmed().toInt();
    bool ok = false;
    const int k = m_stabil.trimmed().toInt(&ok);
    if (!ok || k > 32) m_stabil = QStringLiteral("10");
}

QStringList ChickConfig::portList()
{
    return ComPorts::systemPortList();
}

int ChickConfig::searchindex(const QStringList& list, int comport)
{
    const int i = int(list.indexOf(QStringLiteral("COM") + QString::number(comport)));
    return i < 0 ? 0 : i;
}

int ChickConfig::portNumber(const QString& entry)
{
    return ComPorts::numberOf(entry);
}

bool ChickConfig::GetRightDevice()
{
    m_session.reopenPort();
    for (int i = 0; i < 6; ++i) {
        m_session.setWatchdog(ChickSession::kWatchdog);
        // The session's timer reads and parses the balance's lines meanwhile. Six waits span
        // more than two of its ticks, so that a balance sending ten lines a second is heard.
        const QDeadlineTimer wait(kWaitMs);
        do {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
            QThread::msleep(1);
        } while (!wait.hasExpired());
    }
    return m_session.dataReceived();
}

bool ChickConfig::cbPortsClick(const QString& entry)
{
    const int n = portNumber(entry);
    Tsb_com& port = m_session.sb_com1();
    m_session.setWatchdog(ChickSession::kWatchdog);
    port.OpenCom();
    port.CloseCom();
    int attempts = kAttempts;
    const QString good = tr(QStringLiteral("Comport: richtig"));
    const QString last = tr(QStringLiteral("Letzter richtiger Comport: %1"));
    // The chosen port is always tested: a line read on the previous port says nothing about it.
    bool found = false;
    while (!found && attempts > 0) {
        port.setPort(n);
        Q_EMIT testShown();
        found = GetRightDevice();
        if (found) {
            Q_EMIT comportLabel(good);
            Settings().setValue(Keys::KernComport, QString::number(n));
            m_comport = n;
            Q_EMIT lastGoodLabel(last.arg(n));
        } else {
            Q_EMIT comportLabel(tr(QStringLiteral("Comport: falsch")));
            --attempts;
            Q_EMIT attemptsLabel(tr(QStringLiteral("Versuch: %1")).arg(attempts));
        }
    }
    return found;
}

std::optional<int> ChickConfig::stabilityConstant(const QString& text)
{
    bool ok = false;
    const int k = text.trimmed().toInt(&ok);
    if (!ok || k < 0 || k > StabilityRing::kSize) return std::nullopt;
    return k;
}

bool ChickConfig::btnspeichernClick(const QString& stabilityText, const QString& entry)
{
    // An empty field would be stored as an empty key and read as 0 by the running session,
    // while the next start falls back to 10: refused, so that both agree on what is stored.
    const std::optional<int> k = stabilityConstant(stabilityText);
    if (!k) {
        m_dm.dialogs().MyMessageDlgOK(
            tr(QStringLiteral("Die Stabilitätskonstante muss eine ganze Zahl von 0 bis 32 sein.")),
            Dialogs::mtWarning);
        return false;
    }
    const bool restart = *k != m_session.stabilityConstant();
    const int n = portNumber(entry);
    const Settings s;
    s.setValue(Keys::KernStabilkonst, QString::number(*k));
    s.setValue(Keys::KernComport, QString::number(n));
    m_stabil = s.value(Keys::KernStabilkonst);
    m_comport = s.value(Keys::KernComport).trimmed().toInt();
    m_session.applyConfiguration(m_stabil.trimmed().toInt(), m_comport, restart);
    return true;
}
