// The kinds of port a scale is reached by: the address forms and what is refused, a network
// serial server found by the port search and remembered, the port test of the chooser on a pty
// and over TCP, and everything Bluetooth does on a PC without the Bluetooth service (this test
// points the system bus at nothing, so that no adapter is ever there).
#include "core/scale/bluetoothdevices.h"
#include "core/scale/portaddress.h"
#include "core/scale/portlist.h"
#include "core/scale/porttest.h"
#include "core/scale/scaleport.h"
#include "readoutfixture.h"

// Transport tests built on ReadoutFixture, whose setUp/tearDown, m_transport, startScale,
// scaleAddress, m_dialogs, m_sim, m_dm and runSession supply the simulated scale, the scripted
// dialogs and the readout session each test drives.
class TstTransport : public ReadoutFixture
{
    Q_OBJECT

private Q_SLOTS:
    // QtTest calls init before every test function and every data row, so each one starts from a
    // fresh fixture and no saved server, setting or simulator carries over.
    void init() { setUp(); }
    // Runs after every test function or row, even a failed one, so tearDown undoes what setUp and
    // the test left behind.
    void cleanup() { tearDown(); }

    // Each row gives the typed text, the expected kind, the canonical form, the form written to
    // the settings and a fragment of the refusal reason; an empty canonical means refused, an
    // empty why means accepted.
    void addresses_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("canonical"); // empty: refused
        QTest::addColumn<QString>("setting");
        QTest::addColumn<QString>("why"); // part of the reason for a refusal
        using K = PortAddress::Kind;
        // A COM port is stored as its bare number, so "COM7" keeps "COM7" as its canonical text
        // but "7" as its setting.
        QTest::newRow("COM name") << "COM7" << int(K::Com) << "COM7"
                                  << "7"
                                  << "";
        // Spaces around the text are dropped and a bare number counts as a COM port: " 12 " parses
        // to COM12 and is stored as "12".
        QTest::newRow("number as settings keep it") << " 12 " << int(K::Com) << "COM12"
                                                    << "12"
                                                    << "";
        QTest::newRow("lower-case com") << "com3" << int(K::Com) << "COM3"
                                        << "3"
                                        << "";
        // COM numbers start at 1, so COM0 is refused with kind None and empty strings.
        QTest::newRow("COM0") << "COM0" << int(K::None) << ""
                              << ""
                              << "beginnen bei 1";
        QTest::newRow("device path") << "/dev/ttyUSB0" << int(K::Device) << "/dev/ttyUSB0"
                                     << "/dev/ttyUSB0"
                                     << "";
        QTest::newRow("tcp host") << "tcp://barn-3.local:4001" << int(K::Tcp) << "tcp://barn-3.local:4001"
                                  << "tcp://barn-3.local:4001"
                                  << "";
        QTest::newRow("tcp IPv4") << "TCP://192.168.1.50:23" << int(K::Tcp) << "tcp://192.168.1.50:23"
                                  << "tcp://192.168.1.50:23"
                                  << "";
        // An IPv6 host in square brackets is accepted, and the brackets stay in both forms.
        QTest::newRow("tcp IPv6") << "tcp://[fe80::1]:4001" << int(K::Tcp) << "tcp://[fe80::1]:4001"
                                  << "tcp://[fe80::1]:4001"
                                  << "";
        // A TCP address needs a host and a port with nothing after them; rows 53 to 62 show a
        // missing port, port 0, port 65536 and a trailing path all being refused.
        QTest::newRow("tcp without port") << "tcp://192.168.1.50" << int(K::None) << ""
                                          << ""
                                          << "erwartet tcp://RECHNER:PORT";
        QTest::newRow("tcp port 0") << "tcp://host:0" << int(K::None) << ""
                                    << ""
                                    << "zwischen 1 und 65535";
        QTest::newRow("tcp port too big") << "tcp://host:65536" << int(K::None) << ""
                                          << ""
                                          << "zwischen 1 und 65535";
        QTest::newRow("tcp with a path") << "tcp://host:4001/x" << int(K::None) << ""
                                         << ""
                                         << "erwartet tcp://RECHNER:PORT";
        QTest::newRow("bluetooth") << "bt://00:1a:7d:da:71:13" << int(K::Bluetooth)
                                   << "bt://00:1A:7D:DA:71:13"
                                   << "bt://00:1A:7D:DA:71:13"
                                   << "";
        QTest::newRow("bluetooth channel")
            << "bt://00:1A:7D:DA:71:13/3" << int(K::Bluetooth) << "bt://00:1A:7D:DA:71:13/3"
            << "bt://00:1A:7D:DA:71:13/3"
            << "";
        // The optional channel after the slash must lie between 1 and 30, so 31 is refused.
        QTest::newRow("bluetooth channel 31") << "bt://00:1A:7D:DA:71:13/31" << int(K::None) << ""
                                              << ""
                                              << "zwischen 1 und 30";
        QTest::newRow("bluetooth short address") << "bt://00:1A:7D:DA:71" << int(K::None) << ""
                                                 << ""
                                                 << "bt://AA:BB:CC:DD:EE:FF";
        // Only colons separate the six address bytes; dashes get the same refusal as a short
        // address.
        QTest::newRow("bluetooth dashes") << "bt://00-1A-7D-DA-71-13" << int(K::None) << ""
                                          << ""
                                          << "bt://AA:BB:CC:DD:EE:FF";
        QTest::newRow("other scheme") << "rfc2217://host:4001" << int(K::None) << ""
                                      << ""
                                      << "Unbekannte Schnittstelle: rfc2217://host:4001";
        // A device name must be a full path; a bare "ttyUSB0" is an unknown port.
        QTest::newRow("device name without path") << "ttyUSB0" << int(K::None) << ""
                                                  << ""
                                                  << "Unbekannte Schnittstelle";
        QTest::newRow("empty") << "" << int(K::None) << ""
                               << ""
                               << "Keine Schnittstelle angegeben.";
    }
    // Checks kind, canonical text and setting text for every row; accepted rows must leave the
    // reason empty and survive a round trip through the setting text, while refused rows only need
    // the expected fragment somewhere in the reason.
    void addresses()
    {
        QFETCH(QString, text);
        QFETCH(int, kind);
        QFETCH(QString, canonical);
        QFETCH(QString, setting);
        QFETCH(QString, why);
        QString reason;
        const PortAddress a = PortAddress::parse(text, &reason);
        QCOMPARE(int(a.kind()), kind);
        QCOMPARE(a.toString(), canonical);
        QCOMPARE(a.settingText(), setting);
        if (why.isEmpty()) {
            QVERIFY2(reason.isEmpty(), qPrintable(reason));
            // What is stored reads back as the same port.
            QCOMPARE(PortAddress::parse(a.settingText()), a);
        } else {
            QVERIFY2(reason.contains(why), qPrintable(reason));
        }
    }

    void savedServersKeepTheirOrder()
    {
        QVERIFY(PortList::addServer(QStringLiteral("tcp://b.local:4001")));
        QVERIFY(PortList::addServer(QStringLiteral("TCP://a.local:23")));
        // A repeat still returns true but does not add a second entry.
        QVERIFY(PortList::addServer(QStringLiteral("tcp://b.local:4001"))); // once only
        QString why;
        // A valid Bluetooth port is still refused here, and the reason names the TCP form.
        QVERIFY(!PortList::addServer(QStringLiteral("bt://00:1A:7D:DA:71:13"), &why));
        QVERIFY2(why.contains(QStringLiteral("tcp://RECHNER:PORT")), qPrintable(why));
        QCOMPARE(PortList::savedServers(),
                 (QStringList{QStringLiteral("tcp://b.local:4001"), QStringLiteral("tcp://a.local:23")}));
        PortList::removeServer(QStringLiteral("tcp://b.local:4001"));
        QCOMPARE(PortList::savedServers(), QStringList{QStringLiteral("tcp://a.local:23")});
    }

    void searchFindsASavedServer()
    {
        // The configured COM port is not there: the search tries the saved servers after the
        // serial ports, says which one it tries, finds the scale and remembers its address.
        m_transport = Transport::Tcp;
        const ScaleScenario sc = threeSeries();
        startScale(sc);
        const QString server = scaleAddress();
        Settings().setValue(Keys::Comport, QStringLiteral("COM3"));
        // addServer does not try to connect, so a loopback address on port 1, where nothing is
        // expected to listen, is saved ahead of the real scale and must be tried first.
        QVERIFY(PortList::addServer(QStringLiteral("tcp://127.0.0.1:1"))); // refuses
        QVERIFY(PortList::addServer(server));
        m_dialogs->answer(Dialogs::AnsweredAll);
        QStringList status;
        ReadoutSession::Outcome outcome{};
        QCOMPARE(runSession(&outcome,
                            [&](ReadoutSession& s) {
                                connect(&s, &ReadoutSession::statusText, &s,
                                        [&](const QString& t) { status << t; });
                            }),
                 ReadoutState::Close);
        QCOMPARE(outcome, ReadoutSession::Outcome::Stored);
        QCOMPARE(storedIds(), (QList<int>{1, 2, 3}));
        // Once the scale answers, the configured COM3 is replaced by the server where it was
        // found.
        QCOMPARE(Settings().value(Keys::Comport), server);
        // indexOf gives -1 when the text never appeared, so the check needs both tries present and
        // in saved order.
        const qsizetype refused = status.indexOf(QStringLiteral("Suche die Waage an tcp://127.0.0.1:1"));
        const qsizetype found = status.indexOf(QStringLiteral("Suche die Waage an ") + server);
        QVERIFY2(refused >= 0 && found > refused, qPrintable(status.join(QLatin1Char('\n'))));
        // No Bluetooth service here: said once in the log, and the search went on at once.
        QCOMPARE(logText().count(QStringLiteral("Bluetooth wird nicht durchsucht: Kein Bluetooth-Adapter")),
                 1);
    }

    // For each transport three rows are added: a scale that answers, one that stays silent, and an
    // address with nothing behind it, where the expected text depends on whether it is a network
    // server or a serial port.
    void portTest_data()
    {
        QTest::addColumn<int>("transport");
        QTest::addColumn<QString>("fault"); // "", "silent", "gone"
        QTest::addColumn<bool>("answered");
        QTest::addColumn<QString>("said");
        for (const auto& [transport, over] : transports()) {
            const auto row = [&](const char* name) -> QTestData& {
                // The lambda names the row after the case and the transport, streams the transport
                // as its first column and returns the row so the remaining columns can follow.
                return QTest::addRow("%s over %s", name, over) << int(transport);
            };
            row("scale answers") << "" << true << "antwortet, Seriennummer: 2315001";
            row("scale silent") << "silent" << false << "Keine Antwort von einer Waage an";
            row("nothing there")
                << "gone" << false
                << (transport == Transport::Tcp
                        ? QStringLiteral("Der Netzwerk-Server lehnt die Verbindung ab: tcp://")
                        : QStringLiteral("Die Schnittstelle kann nicht geöffnet werden: COM7"));
        }
    }
    void portTest()
    {
        QFETCH(int, transport);
        QFETCH(QString, fault);
        QFETCH(bool, answered);
        QFETCH(QString, said);
        m_transport = Transport(transport);
        ScaleScenario sc = threeSeries();
        sc.faults.silent = fault == QLatin1String("silent");
        startScale(sc);
        // The address is read while the simulator still runs, so the "gone" row tests the very
        // port that then disappears.
        const PortAddress address = PortAddress::parse(scaleAddress());
        // Destroying the simulator leaves the parsed address with nothing behind it.
        if (fault == QLatin1String("gone")) m_sim.reset();
        PortTest test(m_dm->translator(), m_dm->eventLog(), m_dm->dialogs());
        QSignalSpy finished(&test, &PortTest::finished);
        test.start(address);
        // finished carries whether a scale answered and the text shown for it; the test fails if
        // it does not arrive within 10 seconds.
        QVERIFY(finished.wait(10000));
        QCOMPARE(finished.first().at(0).toBool(), answered);
        QVERIFY2(finished.first().at(1).toString().contains(said),
                 qPrintable(finished.first().at(1).toString()));
        // The serial number is only meaningful when the scale answered.
        if (answered) QCOMPARE(test.serialNumber(), kSn);
    }

    void noBluetoothService()
    {
        // Everything Bluetooth says "no Bluetooth" at once, from the event loop, and waits for
        // nothing.
        QString why;
        // With no system bus reachable the check fails at once and fills in the reason.
        QVERIFY(!BluetoothDevices::adapterAvailable(&why));
        QCOMPARE(why, QStringLiteral("Kein Bluetooth-Adapter oder kein Bluetooth-Dienst gefunden."));

        BluetoothDevices devices;
        QSignalSpy noAdapter(&devices, &BluetoothDevices::noAdapter);
        QSignalSpy finished(&devices, &BluetoothDevices::finished);
        devices.search();
        // The search reports through the event loop, so the spy has to wait; noAdapter must come
        // exactly once and the device list stay empty.
        QVERIFY(finished.wait(5000));
        QCOMPARE(noAdapter.size(), 1);
        QVERIFY(devices.devices().isEmpty());

        ScalePort port;
        QSignalSpy failed(&port, &ScalePort::failed);
        port.connectTo(PortAddress::parse(QStringLiteral("bt://00:1A:7D:DA:71:13/1")));
        // connectTo does not fail on the spot: the port is still Connecting, and only later does
        // it emit failed with NoAdapter and go back to Closed.
        QCOMPARE(port.state(), ScalePort::State::Connecting);
        QVERIFY(failed.wait(5000));
        QCOMPARE(port.failure(), ScalePort::Failure::NoAdapter);
        QCOMPARE(port.state(), ScalePort::State::Closed);
    }

    void bluetoothScaleWithoutBluetooth()
    {
        // The configured port is a Bluetooth scale: the farmer reads why it cannot be reached.
        Settings().setValue(Keys::Comport, QStringLiteral("bt://00:1A:7D:DA:71:13"));
        // Cancelling the message box ends the session with outcome Cancelled instead of trying
        // again.
        m_dialogs->answer(Dialogs::AnsweredCancel);
        ReadoutSession::Outcome outcome{};
        QCOMPARE(runSession(&outcome,
                            [](ReadoutSession& s) {
                                ReadoutSession::Options o;
                                // The session gets the Bluetooth address as its port override as
                                // well as in the setting.
                                o.portOverride = QStringLiteral("bt://00:1A:7D:DA:71:13");
                                s.setOptions(o);
                            }),
                 ReadoutState::Close);
        QCOMPARE(outcome, ReadoutSession::Outcome::Cancelled);
        // value(0) gives an empty string when no box was shown, so the checks below fail and print
        // what was there.
        const QString box = m_dialogs->messages().value(0);
        QVERIFY2(box.contains(QStringLiteral("Kein Bluetooth-Adapter oder kein Bluetooth-Dienst gefunden.")),
                 qPrintable(box));
        QVERIFY2(box.contains(QStringLiteral("bt://00:1A:7D:DA:71:13")), qPrintable(box));
    }
};

// Uses its own main instead of QTEST_MAIN so the environment can be changed before the application
// object exists.
int main(int argc, char** argv)
{
    // A system bus that is not there: no Bluetooth service, whatever this machine has.
    qputenv("DBUS_SYSTEM_BUS_ADDRESS", "unix:path=/nonexistent/floka-test-system-bus");
    // Created only after DBUS_SYSTEM_BUS_ADDRESS is set, so no D-Bus connection made during the
    // tests can reach a real system bus.
    QCoreApplication app(argc, argv);
    TstTransport t;
    // Runs every private slot of the test object, with each _data function supplying rows for the
    // test of the same name.
    return QTest::qExec(&t, argc, argv);
}

#include "tst_transport.moc"
