// The serial port component on a real pseudo-terminal (the simulated scale's line): opening by
// COM number, line settings that take effect only at the next opening, parity letters, and
// what a closed port or an empty queue answers.
#include "core/scale/comports.h"
#include "core/scale/telegram.h"
#include "core/scale/serialline.h"
#include "scalesim.h"
#include "testenv.h"

#include <QtTest>
#include <memory>

class TstPort : public QObject
{
    Q_OBJECT

    std::unique_ptr<TempDataDir> m_dir;
    std::unique_ptr<ScaleSimulator> m_sim;

    void startScale(int com)
    {
        ScaleScenario sc;
        sc.serial = QStringLiteral("PORT0001");
        m_sim = std::make_unique<ScaleSimulator>(sc);
        QString error;
        QVERIFY2(m_sim->start(m_dir->path(), com, &error), qPrintable(error));
    }

private Q_SLOTS:
    void init() { m_dir = std::make_unique<TempDataDir>(); }
    void cleanup()
    {
        m_sim.reset();
        m_dir.reset();
    }

    void comNumbersMapToDevices_data()
    {
        QTest::addColumn<int>("com");
        QTest::addColumn<QString>("device");
        QTest::newRow("COM1") << 1 << QStringLiteral("/dev/ttyS0");
        QTest::newRow("COM12") << 12 << QStringLiteral("/dev/ttyS11");
        QTest::newRow("COM33") << 33 << QStringLiteral("/dev/ttyUSB0");
        QTest::newRow("COM66") << 66 << QStringLiteral("/dev/ttyACM1");
        QTest::newRow("COM97") << 97 << QStringLiteral("/dev/rfcomm0");
        QTest::newRow("COM0") << 0 << QString();
    }
    void comNumbersMapToDevices()
    {
        QFETCH(int, com);
        QFETCH(QString, device);
        QCOMPARE(ComPorts::devicePath(com), device);
        if (!device.isEmpty()) QCOMPARE(ComPorts::numberForDevice(device), com);
    }

    void opensTwoDigitPortByNumber()
    {
        // Port 12 is the ports/ entry COM12 (numbers above 9 work), and the scale answers on it.
        startScale(12);
        SerialLine com;
        com.setBaud(115200);
        com.setPort(12);
        QCOMPARE(com.devicePath(), m_sim->devicePath());
        QVERIFY(com.OpenCom());
        QVERIFY(com.isOpen());
        QVERIFY(com.OpenCom()); // already open: nothing happens
        for (const char c : Telegram::frame(QByteArray("V")))
            QVERIFY(com.write(QString(QChar(quint8(c)))));
        com.flush();
        const QByteArray expected = Telegram::frame(QByteArray("V1.8.2"));
        QByteArray got;
        QVERIFY(QTest::qWaitFor(
            [&] {
                while (com.GetInCount() > 0)
                    got.append(char(com.ReadChar()));
                return got.size() >= expected.size();
            },
            10000));
        QCOMPARE(got, expected);
        QCOMPARE(m_sim->commands(), QList<QByteArray>{QByteArray("V")});
    }

    void settingsTakeEffectAtTheNextOpening()
    {
        startScale(7);
        SerialLine com;
        com.setPort(7);
        com.setBaud(115200);
        QVERIFY(com.OpenCom());
        QCOMPARE(com.serial().baudRate(), 115200);
        com.setBaud(9600);
        com.setParity(QLatin1Char('o'));
        QCOMPARE(com.Baud(), 9600);
        QCOMPARE(com.serial().baudRate(), 115200);
        QCOMPARE(com.serial().parity(), QSerialPort::NoParity);
        com.CloseCom();
        QVERIFY(com.OpenCom());
        QCOMPARE(com.serial().baudRate(), 9600);
        QCOMPARE(com.serial().parity(), QSerialPort::MarkParity);
    }

    void parityLetters_data()
    {
        QTest::addColumn<QChar>("letter");
        QTest::addColumn<int>("parity");
        QTest::newRow("n") << QChar(QLatin1Char('n')) << int(QSerialPort::NoParity);
        QTest::newRow("e") << QChar(QLatin1Char('e')) << int(QSerialPort::EvenParity);
        // Only "n" and "e" name a parity; every other letter, "o" included, is mark parity.
        QTest::newRow("o") << QChar(QLatin1Char('o')) << int(QSerialPort::MarkParity);
        QTest::newRow("N") << QChar(QLatin1Char('N')) << int(QSerialPort::MarkParity);
        QTest::newRow("m") << QChar(QLatin1Char('m')) << int(QSerialPort::MarkParity);
    }
    void parityLetters()
    {
        QFETCH(QChar, letter);
        QFETCH(int, parity);
        QCOMPARE(int(SerialLine::parityOf(letter)), parity);
        // A pty takes no and mark parity (it refuses even parity, as some adapters do; the
        // port then keeps its own setting and still opens).
        startScale(7);
        SerialLine com;
        com.setPort(7);
        com.setParity(letter);
        QVERIFY(com.OpenCom());
        if (parity != QSerialPort::EvenParity) QCOMPARE(int(com.serial().parity()), parity);
    }

    void closedPortAndEmptyQueue()
    {
        startScale(7);
        SerialLine com;
        com.setPort(7);
        // Closed: nothing is written, nothing is read, nothing waits.
        QVERIFY(!com.isOpen());
        QVERIFY(!com.write(QStringLiteral("V")));
        QCOMPARE(com.GetInCount(), 0);
        QCOMPARE(com.ReadChar(), 0);
        // Open but silent: an empty queue reads 0 at once.
        QVERIFY(com.OpenCom());
        QCOMPARE(com.GetInCount(), 0);
        QCOMPARE(com.ReadChar(), 0);
        com.CloseCom();
        QVERIFY(!com.isOpen());
        QVERIFY(!com.write(QStringLiteral("V")));
    }

    void unpluggedWhileOpen()
    {
        // The device goes away under an open port: the port says so once and is closed, so
        // that nothing keeps reading a dead line.
        startScale(7);
        SerialLine com;
        com.setPort(7);
        QVERIFY(com.OpenCom());
        QSignalSpy lost(&com, &SerialLine::lost);
        m_sim->stop();
        QVERIFY(lost.wait(10000));
        QVERIFY(!com.isOpen());
        QVERIFY(!com.lastErrorText().isEmpty());
        QTest::qWait(200);
        QCOMPARE(lost.count(), 1);
        QCOMPARE(com.GetInCount(), 0);
        QVERIFY(!com.write(QStringLiteral("V")));
    }

    void missingPort()
    {
        // No ports/ entry and no device: the opening fails quietly and says why.
        SerialLine com;
        com.setPort(250);
        QVERIFY(!com.OpenCom());
        QCOMPARE(com.lastFailure(), SerialLine::OpenFailure::Missing);
        QVERIFY(!ComPorts::XComPort(250));
    }
};

QTEST_GUILESS_MAIN(TstPort)
#include "tst_port.moc"
