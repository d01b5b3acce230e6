#pragma once

#include "core/scale/portaddress.h"

#include <QObject>
#include <QTimer>
#include <QStringList>
#include <optional>

class ChickSession;
class AppContext;

// The configuration of the chick weighing: the balance's port and the stability constant,
// kept in settings.ini, and the port test that waits for the session to accept a line.
class ChickConfig : public QObject
{
    Q_OBJECT
public:
    static constexpr int kAttempts = 20;
    static constexpr int kWaitMs = 40;

    ChickConfig(AppContext& dm, ChickSession& session, QObject* parent = nullptr);

    // The stored values; a constant above 32 is shown as "10".
    QString stabilityText() const { return m_stabil; }
    // The COM number of the stored port (0 for a network or Bluetooth port) and its address.
    int comport() const { return m_comport; }
    PortAddress port() const { return m_port; }
    void load();

    // The ports of this system as COM names, then the saved network servers: the same list the
    // scale readout searches.
    static QStringList portList();
    // The index of "COM<comport>" in a list; 0 when there is none.
    static int searchindex(const QStringList& list, int comport);
    static int searchindex(const QStringList& list, const PortAddress& port);
    // The number of a list entry: its digits, 0 when it has none.
    static int portNumber(const QString& entry);
    // The port of a list entry: an address, or a COM name from its digits.
    static PortAddress portAddress(const QString& entry);

    // Tests the port of a chosen entry, up to 20 times, each time reopening it and letting the
    // session read for a while; portTestFinished() tells whether the balance answered. Runs from
    // the event loop and returns at once; a test still running is stopped first.
    void portChosen(const QString& entry);
    bool testing() const;
    void stopPortTest();
    // Stores and applies the stability text and the chosen entry. A text that is not a whole
    // number from 0 to 32 is refused with a message: nothing is stored or applied, false.
    bool saveSettings(const QString& stabilityText, const QString& entry);
    // The stability constant a text gives; nullopt unless it is a whole number from 0 to 32.
    static std::optional<int> stabilityConstant(const QString& text);

Q_SIGNALS:
    void comportLabel(const QString& text);
    void attemptsLabel(const QString& text);
    void lastGoodLabel(const QString& text);
    void testShown();
    void portTestFinished(bool found);

private:
    QString tr(const QString& german) const;
    // One attempt: the session's port reopened on the address under test, then kWaits waits.
    void startAttempt();
    void waited();

    AppContext& m_dm;
    ChickSession& m_session;
    QString m_stabil = QStringLiteral("10");
    int m_comport = 1;
    PortAddress m_port = PortAddress::com(1);

    // The port test under way.
    static constexpr int kWaits = 6;
    QTimer* m_wait = nullptr;
    PortAddress m_testing;
    int m_attemptsLeft = 0;
    int m_waitsLeft = 0;
};
