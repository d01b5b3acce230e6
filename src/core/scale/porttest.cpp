/*
 * Tests one port for a scale without blocking. start closes any earlier line and opens the
 * address; opened, reached through portOpened or a zero-delay call, either reports why the port
 * cannot be used or starts the link timer and the settle timer. When that timer fires, the
 * maintenance object asks for the serial number. Its ended signal, or the link being lost, leads
 * to done, which closes the port and emits finished. m_running makes every handler ignore signals
 * that come after done.
 */
#include "core/scale/porttest.h"

#include "core/i18n/translator.h"
#include "core/scale/readoutsession.h"

PortTest::PortTest(Translator& translator, EventLog& log, Dialogs& dialogs, QObject* parent)
    : QObject(parent), m_translator(translator), m_link(log), m_mt(translator, dialogs, m_link)
{
    m_settle.setSingleShot(true);
    // Real adapters need a moment after opening before they pass bytes on.
    m_settle.setInterval(100);
    connect(&m_settle, &QTimer::timeout, this, [this] {
        if (m_running) m_mt.readSerial();
    });
    connect(&m_link, &ScaleLink::portOpened, this, &PortTest::opened);
    // A scale counts as found only if the operation ended ok and the link saw a serial-number
    // answer; an empty serial number still counts.
    connect(&m_mt, &ScaleMaintenance::ended, this, [this](ScaleMaintenance::Operation, bool ok) {
        if (!m_running) return;
        m_serial = m_link.serialNumber();
        const QString shown = m_address.displayName();
        if (ok && m_link.serialAnswered())
            done(true,
                 m_serial.isEmpty()
                     ? m_translator
                           .translate(QStringLiteral("Eine Waage antwortet an %1, aber ohne Seriennummer."))
                           .arg(shown)
                     : m_translator.translate(QStringLiteral("Die Waage an %1 antwortet, Seriennummer: %2"))
                           .arg(shown, m_serial));
        else
            done(false,
                 m_translator.translate(QStringLiteral("Keine Antwort von einer Waage an %1")).arg(shown));
    });
    connect(&m_link, &ScaleLink::lost, this, [this] {
        if (m_running)
            done(false, m_translator.translate(QStringLiteral("Keine Antwort von einer Waage an %1"))
                            .arg(m_address.displayName()));
    });
}

PortTest::~PortTest()
{
    m_link.closePort();
}

void PortTest::start(const PortAddress& address)
{
    m_settle.stop();
    m_link.closePort();
    m_address = address;
    m_serial.clear();
    m_running = true;
    m_link.resetProtocol();
    Q_EMIT progress(
        m_translator.translate(QStringLiteral("Suche die Waage an %1")).arg(address.displayName()));
    const ScaleLink::PortAttempt a = m_link.openPort(address);
    // Every outcome is told from the event loop, as a connection's is.
    if (!a.pending) QTimer::singleShot(0, this, [this, a] { opened(a); });
}

void PortTest::opened(const ScaleLink::PortAttempt& a)
{
    // A late report about the address of an earlier start is dropped.
    if (!m_running || a.address != m_address) return;
    if (!m_link.portReady()) {
        const QString shown = m_address.displayName();
        const QString why =
            (a.listed || m_address.isNetwork()) && !a.opened
                ? ReadoutSession::portProblemText(m_translator, a, shown)
                : m_translator.translate(QStringLiteral("Die Schnittstelle kann nicht geöffnet werden: %1"))
                      .arg(shown);
        done(false, why);
        return;
    }
    m_link.startTimer();
    m_settle.start();
}

void PortTest::done(bool answered, const QString& text)
{
    m_running = false;
    // The settle timer is stopped first, so a pending serial-number request cannot follow the
    // close.
    m_settle.stop();
    m_link.closePort();
    Q_EMIT finished(answered, text);
}
