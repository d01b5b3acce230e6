// The maintenance of a connected scale: parameters, clock, serial number and Bluetooth, through
// the core against the simulated scale on a pty, and through floka-cli scale as a technician
// runs it.
#include "cliprocess.h"
#include "core/app/errors.h"
#include "core/db/appcontext.h"
#include "core/scale/portaddress.h"
#include "core/scale/scalelink.h"
#include "core/scale/scalemaintenance.h"
#include "core/scale/telegram.h"
#include "fakedialogs.h"
#include "scalesim.h"
#include "testenv.h"

#include <QFile>
#include <QtTest>
#include <functional>
#include <memory>
#include <optional>

using namespace Telegram;

namespace {

const QString kSn = QStringLiteral("2315001");

// Builds the default simulated scale: serial number kSn, time zone 1 and a parameter record
// encoded by answerRecord(). Tests copy it and then add faults or a clock offset. The function
// returns a new value on each call, so a later scale().params still gives the starting record
// after the simulator has changed its own copy.
ScaleScenario scale()
{
    ScaleScenario sc;
    sc.serial = kSn;
    sc.timezone = 1;
    ScaleParams p;
    p.calXMax = 52000;
    p.calXMin = 1200;
    p.calYMax = 20000;
    p.timeout = 30;
    p.tare = 1;
    p.beep = 1;
    p.ad1kg = 8431608;
    p.adTara = 8388608;
    p.deviation = 10;
    p.minWeight = 200;
    // The scenario and the simulator hold the parameters as raw record bytes. Every comparison
    // with the scale's state therefore goes through answerRecord() or through fromAnswer() with a
    // read header in front.
    sc.params = p.answerRecord();
    return sc;
}

// How the simulated scale is reached: a pty registered as COM7, or a network serial server.
enum class Transport { Pty, Tcp };
// Each data-driven test that walks this list gets one row per transport. The second element
// becomes the row-name suffix, e.g. "over tcp".
const QList<QPair<Transport, const char*>> kTransports{{Transport::Pty, "pty"}, {Transport::Tcp, "tcp"}};

// Lets expected telegrams be written as hex text, e.g. "410100" gives the three bytes 0x41 0x00...
// wait: 0x41 0x01 0x00.
QByteArray hexBytes(const char* h)
{
    return QByteArray::fromHex(h);
}

} // namespace

// Drives ScaleMaintenance in-process, and the command-line tool as a child process, against the
// same simulator. Every object a test needs is made in init() or by connectScale() and is torn
// down in cleanup().
class TstMaintenance : public QObject
{
    Q_OBJECT

    std::unique_ptr<TempDataDir> m_dir;
    std::unique_ptr<FakeDialogs> m_dialogs;
    std::unique_ptr<AppContext> m_dm;
    std::unique_ptr<ScaleSimulator> m_sim;
    std::unique_ptr<ScaleLink> m_link;
    std::unique_ptr<ScaleMaintenance> m_mt;
    // Data-driven tests set this per row. cleanup() puts it back to Pty, so tests without a
    // transport column use the pty.
    Transport m_transport = Transport::Pty;

    // Starts the simulator on the chosen transport. TCP uses port 0, so the system picks a free
    // port that tcpPort() reads back. The pty is created under the temporary data directory with
    // number 7, matching the "COM7" address below. A failed start fails the test with the
    // simulator's error text.
    void startScale(const ScaleScenario& sc)
    {
        m_sim = std::make_unique<ScaleSimulator>(sc);
        QString error;
        if (m_transport == Transport::Tcp)
            QVERIFY2(m_sim->startTcp(0, &error), qPrintable(error));
        else
            QVERIFY2(m_sim->start(m_dir->path(), 7, &error), qPrintable(error));
    }
    // Only valid after startScale(), because the TCP form needs the port the running simulator was
    // given.
    QString scaleAddress() const
    {
        return m_transport == Transport::Tcp ? QStringLiteral("tcp://127.0.0.1:%1").arg(m_sim->tcpPort())
                                             : QStringLiteral("COM7");
    }

    // The link as the readout window holds it: port open, serial number read.
    void connectScale(const ScaleScenario& sc = scale())
    {
        startScale(sc);
        // The link writes to the context's event log, so the context must outlive the link;
        // cleanup() resets them in that order.
        m_link = std::make_unique<ScaleLink>(m_dm->eventLog());
        m_link->resetProtocol();
        QSignalSpy opened(m_link.get(), &ScaleLink::portOpened);
        // openPort() either finishes at once or reports pending. Only in the pending case does the
        // test wait up to five seconds for portOpened, and in both cases the port must then be
        // ready.
        if (m_link->openPort(PortAddress::parse(scaleAddress())).pending) QVERIFY(opened.wait(5000));
        QVERIFY(m_link->portReady());
        m_link->startTimer();
        // ScaleMaintenance is given a reference to *m_link, which is why cleanup() destroys m_mt
        // before m_link.
        m_mt = std::make_unique<ScaleMaintenance>(m_dm->translator(), m_dm->dialogs(), *m_link);
        // Every test starts only after a successful serial-number read that returned the
        // scenario's number, as the readout window would have done.
        QVERIFY(await([&] { m_mt->readSerial(); }));
        QCOMPARE(m_link->serialNumber(), sc.serial);
    }

    // Starts an operation and waits for its end; true when the scale answered.
    bool await(const std::function<void()>& start)
    {
        // The spy is created before start() because an operation may emit ended at once. The spy
        // then already holds that emission and no wait happens; otherwise the wait lasts three
        // seconds and a timeout counts as no answer. The result is the second argument of the
        // first ended emission.
        QSignalSpy ended(m_mt.get(), &ScaleMaintenance::ended);
        start();
        if (ended.isEmpty() && !ended.wait(3000)) return false;
        return ended.first().at(1).toBool();
    }
    std::optional<ScaleParams> readParams()
    {
        // Gives nullopt both when the operation failed and when it ended without emitting
        // paramsRead. Otherwise it returns the first record emitted.
        QSignalSpy read(m_mt.get(), &ScaleMaintenance::paramsRead);
        if (!await([&] { m_mt->readParams(); }) || read.isEmpty()) return std::nullopt;
        return read.first().first().value<ScaleParams>();
    }

    // Commands the scale received that start with these bytes.
    QList<QByteArray> received(const QByteArray& start) const
    {
        // Filters the simulator's command log, in arrival order, by prefix. The prefixes include
        // the second byte, so "P\x01" counts parameter writes while "P\x00" counts reads.
        QList<QByteArray> r;
        for (const QByteArray& c : m_sim->commands())
            if (c.startsWith(start)) r << c;
        return r;
    }

    // Lets the scale's answer to the last command arrive.
    void settle() { QTest::qWait(150); }

    QString m_out;
    QString m_err;

    // Runs the tool with the test's data directory, English output and the "scale" subcommand put
    // in front. For example, {"info"} becomes --data-dir <dir> --lang en scale info. Stdout and
    // stderr are kept for the assertions and the exit code is returned.
    int runCli(const QStringList& args)
    {
        const CliRun r =
            ::runCli(QStringList{QStringLiteral("--data-dir"), m_dir->path(), QStringLiteral("--lang"),
                                 QStringLiteral("en"), QStringLiteral("scale")} +
                     args);
        m_out = r.out;
        m_err = r.err;
        return r.exitCode;
    }

private Q_SLOTS:
    // The context takes the fake dialogs by reference, so the dialogs are made first and destroyed
    // after it.
    void init()
    {
        m_dir = std::make_unique<TempDataDir>();
        m_dialogs = std::make_unique<FakeDialogs>();
        m_dm = std::make_unique<AppContext>(*m_dialogs);
    }
    // Teardown follows the references: maintenance uses the link, the link uses the context's
    // event log, and the context uses the dialogs. The simulator's pty lives under the data
    // directory, which goes last.
    void cleanup()
    {
        m_mt.reset();
        m_link.reset();
        m_sim.reset();
        m_transport = Transport::Pty;
        m_dm.reset();
        m_dialogs.reset();
        m_dir.reset();
    }

    // "P\x00" is the header of a read answer, so fromAnswer() gets the header plus the 25 record
    // bytes. writeRecord() holds only the settable values: with deviation 10, time-out 30 and
    // minimum weight 200, the bytes 0A, 1E and 00C8 appear in it. A record of 24 bytes is
    // rejected.
    void paramRecord()
    {
        // A record read from the scale writes back its own settable values, and the
        // simulator's 25 bytes are what a "P" answer carries.
        const ScaleParams p = *ScaleParams::fromAnswer(QByteArray("P\x00", 2) + scale().params);
        QCOMPARE(p.answerRecord(), scale().params);
        QCOMPARE(p.deviation, 10);
        QCOMPARE(p.minWeight, 200);
        QCOMPARE(p.ad1kg, quint32(8431608));
        QCOMPARE(p.writeRecord(), hexBytes("0A1E0001000100C8"));
        QVERIFY(!ScaleParams::fromAnswer(QByteArray("P\x00", 2) + QByteArray(24, 0)));
    }

    void writeParams_data()
    {
        QTest::addColumn<int>("transport");
        for (const auto& [transport, over] : kTransports)
            QTest::addRow("over %s", over) << int(transport);
    }
    // Runs once over the pty and once over TCP, and checks the exact write telegram as well as
    // what a second read returns.
    void writeParams()
    {
        QFETCH(int, transport);
        m_transport = Transport(transport);
        connectScale();
        auto p = readParams();
        QVERIFY(p);
        QCOMPARE(p->answerRecord(), scale().params);
        p->deviation = 7;
        // Time-out and beep are set to the values the scale already holds. The changed fields are
        // deviation, mode, debug, tare and minimum weight.
        p->timeout = 30;
        p->mode = 1;
        p->beep = 1;
        p->debug = 0;
        p->tare = 2;
        p->minWeight = 1500;
        QVERIFY(await([&] { m_mt->writeParams(*p); }));
        // Expected telegram: the "P\x01" header, then the settable values in writeRecord() order,
        // with deviation 7 as 07, time-out 30 as 1E and minimum weight 1500 as 05DC.
        QCOMPARE(received(QByteArray("P\x01", 2)), QList<QByteArray>{hexBytes("5001071E0101000205DC")});
        QVERIFY(m_dialogs->messages().contains(QStringLiteral("Parameter übermittelt")));
        // The scale keeps them: a new read shows the written values and the old calibration.
        const auto again = readParams();
        QVERIFY(again);
        QCOMPARE(*again, *p);
    }

    // Each row moves one field just past a bound that writeParams() refuses: minimum weight 10000,
    // time-out 100, deviation 0 or 21, forced tare 3.
    void outOfRangeSendsNothing_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<int>("value");
        QTest::newRow("minimum weight above 9999") << "minWeight" << 10000;
        QTest::newRow("time-out above 99") << "timeout" << 100;
        QTest::newRow("deviation 0") << "deviation" << 0;
        QTest::newRow("deviation 21") << "deviation" << 21;
        QTest::newRow("forced tare 3") << "tare" << 3;
    }
    void outOfRangeSendsNothing()
    {
        QFETCH(QString, field);
        QFETCH(int, value);
        connectScale();
        ScaleParams p = *readParams();
        if (field == QLatin1String("minWeight")) p.minWeight = value;
        if (field == QLatin1String("timeout")) p.timeout = value;
        if (field == QLatin1String("deviation")) p.deviation = value;
        if (field == QLatin1String("tare")) p.tare = value;
        // The refusal is a thrown FlokaError, raised before anything is sent. settle() then gives
        // any stray telegram time to arrive, and neither a write nor a change of the simulator's
        // record may show.
        QVERIFY_THROWS_EXCEPTION(FlokaError, m_mt->writeParams(p));
        settle();
        QVERIFY(received(QByteArray("P\x01", 2)).isEmpty());
        QCOMPARE(m_sim->params(), scale().params);
    }

    // The scale ignores the parameter read. readParams() returns nullopt after await()'s
    // three-second wait, and exactly one read was sent, so the read is not retried.
    void noParamsAnswer()
    {
        ScaleScenario sc = scale();
        sc.faults.noParamsAnswer = true;
        connectScale(sc);
        QVERIFY(!readParams());
        QCOMPARE(received(QByteArray("P\x00", 2)).size(), 1);
    }

    // checkTimeZoneText() returns the text the field keeps. A number outside -12..12 loses its
    // last character ("13" becomes "1", "-13" becomes "-1"). A lone minus, non-numeric text
    // (counted as 0) and empty text stay as typed.
    void timeZoneField_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("kept");
        QTest::newRow("13") << "13"
                            << "1";
        QTest::newRow("-12") << "-12"
                             << "-12";
        QTest::newRow("-13") << "-13"
                             << "-1";
        QTest::newRow("12") << "12"
                            << "12";
        QTest::newRow("minus alone") << "-"
                                     << "-";
        QTest::newRow("letters count as 0") << "x"
                                            << "x";
        QTest::newRow("empty") << ""
                               << "";
    }
    void timeZoneField()
    {
        QFETCH(QString, typed);
        QFETCH(QString, kept);
        QCOMPARE(ScaleMaintenance::checkTimeZoneText(typed), kept);
    }

    // The "error" column is the exact text of the thrown FlokaError, and empty means nothing was
    // thrown. "-" and "" fail the integer conversion, while 13 fails the range check.
    void setClock_data()
    {
        QTest::addColumn<QString>("tz");
        QTest::addColumn<bool>("sent");
        QTest::addColumn<QString>("error");
        QTest::newRow("-5 is the byte FB") << "-5" << true << "";
        QTest::newRow("12") << "12" << true << "";
        QTest::newRow("minus alone") << "-" << false << "'-' ist kein gültiger ganzzahliger Wert";
        QTest::newRow("empty") << "" << false << "'' ist kein gültiger ganzzahliger Wert";
        QTest::newRow("13") << "13" << false << "Der Wert für \"Zeitzone\" muss zwischen -12 und 12 liegen.";
    }
    void setClock()
    {
        QFETCH(QString, tz);
        QFETCH(bool, sent);
        QFETCH(QString, error);
        ScaleScenario sc = scale();
        // Because the scale starts three hours off, a clock within two seconds of the PC's
        // afterwards proves the PC's time was sent with the time zone.
        sc.clock = QDateTime::currentSecsSinceEpoch() - 3 * 3600; // three hours behind
        connectScale(sc);
        QString thrown;
        try {
            m_mt->setClock(tz);
        } catch (const FlokaError& e) {
            thrown = e.text();
        }
        QCOMPARE(thrown, error);
        settle();
        const QList<QByteArray> set = received(QByteArray("U\x01", 2));
        QCOMPARE(set.size(), sent ? 1 : 0);
        if (!sent) {
            // A refused time zone leaves the scale at the time zone 1 it started with.
            QCOMPARE(m_sim->timeZone(), 1);
            return;
        }
        // The byte at index 2 of the "U\x01" command is the time zone as a signed byte: -5 becomes
        // 0xFB (251) and 12 becomes 0x0C.
        QCOMPARE(quint8(set.first().at(2)), quint8(qint8(tz.toInt())));
        QCOMPARE(m_sim->timeZone(), tz.toInt());
        QVERIFY(qAbs(m_sim->clock() - QDateTime::currentSecsSinceEpoch()) <= 2);
    }

    void readClockReportsTheScale()
    {
        ScaleScenario sc = scale();
        sc.timezone = -3;
        sc.clock = QDateTime::currentSecsSinceEpoch() - 100; // within five minutes: no question
        connectScale(sc);
        // clockRead carries the scale's time zone as argument 0 and, as argument 2, its offset in
        // seconds, about the 100 seconds the scenario set.
        QSignalSpy clock(m_mt.get(), &ScaleMaintenance::clockRead);
        QVERIFY(await([&] { m_mt->readClock(); }));
        QCOMPARE(received(QByteArray("U\x00", 2)).size(), 1);
        QCOMPARE(clock.size(), 1);
        QCOMPARE(clock.first().at(0).toInt(), -3);
        QVERIFY(qAbs(clock.first().at(2).toLongLong() - 100) <= 2);
        QVERIFY(m_dialogs->messages().isEmpty());
    }

    void serialAndBluetooth_data()
    {
        QTest::addColumn<bool>("refuse");
        QTest::newRow("acknowledged: B follows") << false;
        QTest::newRow("not acknowledged: only the serial number") << true;
    }
    // The serial write is sent once either way. The "B" Bluetooth command follows only when the
    // scale took the number; a refusal also makes the operation end unsuccessfully, and the scale
    // keeps kSn.
    void serialAndBluetooth()
    {
        QFETCH(bool, refuse);
        ScaleScenario sc = scale();
        sc.faults.refuseSerial = refuse;
        connectScale(sc);
        QSignalSpy initialised(m_mt.get(), &ScaleMaintenance::bluetoothInitialised);
        QCOMPARE(await([&] { m_mt->writeSerialAndInitBluetooth(QStringLiteral("2315777")); }), !refuse);
        settle();
        QCOMPARE(received(QByteArray("S\x01", 2)).size(), 1);
        QCOMPARE(received(QByteArray("B")).size(), refuse ? 0 : 1);
        QCOMPARE(m_sim->serial(), refuse ? kSn : QStringLiteral("2315777"));
        QCOMPARE(initialised.size(), refuse ? 0 : 1);
        const QString box = refuse ? QStringLiteral("Fehler: Seriennummer wurde nicht übernommen!")
                                   : QStringLiteral("BT Init ok => Waage neustarten");
        QVERIFY2(m_dialogs->messages().contains(box), qPrintable(m_dialogs->messages().join('|')));
    }

    // The third byte of the "A" command chooses the state: 00 switches the module on and 01
    // switches it off.
    void bluetoothSwitch_data()
    {
        QTest::addColumn<bool>("on");
        QTest::addColumn<QByteArray>("command");
        QTest::newRow("on") << true << hexBytes("410100");
        QTest::newRow("off") << false << hexBytes("410101");
    }
    void bluetoothSwitch()
    {
        QFETCH(bool, on);
        QFETCH(QByteArray, command);
        connectScale();
        QSignalSpy answer(m_mt.get(), &ScaleMaintenance::moduleAnswered);
        QVERIFY(await([&] { m_mt->switchBluetooth(on); }));
        // moduleAnswered carries the module's reply as text, with its trailing space, and exactly
        // one "A" command must have gone out.
        QCOMPARE(answer.first().first().toString(), QStringLiteral("A O K "));
        QCOMPARE(received(QByteArray("A")), QList<QByteArray>{command});
    }

    // accessCodeMatches() compares exactly, so case and a trailing space matter and an empty entry
    // fails. A [Debug] accesscode in the settings replaces the default code "kolbenwerk" instead
    // of adding to it.
    void accessCode_data()
    {
        QTest::addColumn<QString>("settings");
        QTest::addColumn<QString>("entry");
        QTest::addColumn<bool>("opens");
        QTest::newRow("default") << ""
                                 << "kolbenwerk" << true;
        QTest::newRow("case matters") << ""
                                      << "Kolbenwerk" << false;
        QTest::newRow("not trimmed") << ""
                                     << "kolbenwerk " << false;
        QTest::newRow("empty") << ""
                               << "" << false;
        QTest::newRow("own code") << "[Debug]\naccesscode=Hof-7\n"
                                  << "Hof-7" << true;
        QTest::newRow("own code replaces the default") << "[Debug]\naccesscode=Hof-7\n"
                                                       << "kolbenwerk" << false;
    }
    void accessCode()
    {
        QFETCH(QString, settings);
        QFETCH(QString, entry);
        QFETCH(bool, opens);
        if (!settings.isEmpty()) m_dir->writeSettings(settings);
        QCOMPARE(ScaleMaintenance::accessCodeMatches(entry), opens);
    }

    // writeIdentity() changes the identity keys in place. serial, timezone and params read back
    // changed, while the series keeps its own time zone 2 and the file still starts with the
    // comment line, the serial line's trailing comment and the version line.
    void scenarioWriteBack()
    {
        // The simulator keeps what the PC wrote across restarts: the scale's own keys change
        // where they stand, comments and the series stay.
        const QString path = m_dir->file(QStringLiteral("barn.scenario"));
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("# the barn\nserial = 111  # old\nversion = V1.8.2\n\n[series]\nstart = 2024-03-01 06:00:00\n"
                "timezone = 2\nstall = 120034\nweighings = 1850f\n");
        f.close();
        QString error;
        ScaleScenario sc = ScaleScenario::load(path, &error);
        QVERIFY2(error.isEmpty(), qPrintable(error));
        sc.serial = QStringLiteral("2315999");
        sc.timezone = -5;
        sc.params = scale().params;
        QVERIFY2(sc.writeIdentity(path, &error), qPrintable(error));
        const ScaleScenario back = ScaleScenario::load(path, &error);
        QVERIFY2(error.isEmpty(), qPrintable(error));
        QCOMPARE(back.serial, QStringLiteral("2315999"));
        QCOMPARE(back.timezone, -5);
        QCOMPARE(back.params, scale().params);
        QCOMPARE(back.series.size(), 1);
        QCOMPARE(back.series.first().tz, 2);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QString text = QString::fromUtf8(f.readAll());
        QVERIFY(text.startsWith(QStringLiteral("# the barn\nserial = 2315999  # old\nversion = V1.8.2\n")));
    }

    // Exit codes in the rows are 0 for success, 2 for an argument the tool rejects (out of range,
    // not a number, bad --tz), and 1 for a missing or wrong access code or a scale that failed or
    // was silent. "said" is searched in stdout and stderr together. The last three columns give
    // the scale's state afterwards, and most rows expect the start values kSn, 200 and 1.
    void cli_data()
    {
        QTest::addColumn<int>("transport");
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QString>("fault");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("said");
        QTest::addColumn<QString>("serial"); // the scale's serial number afterwards
        QTest::addColumn<int>("minWeight");  // and its minimum weight
        QTest::addColumn<int>("tz");
        const QString code = QStringLiteral("--access-code=kolbenwerk");
        for (const auto& [transport, over] : kTransports) {
            // Puts the transport into the row name and the first column, so the rows below list
            // only the remaining columns.
            const auto row = [&](const char* name) -> QTestData& {
                return QTest::addRow("%s over %s", name, over) << int(transport);
            };
            row("info") << QStringList{"info"} << "" << 0 << "Minimum weight: 200" << kSn << 200 << 1;
            row("params changed") << QStringList{"params", "--min-weight", "1500", "--tare", "auto", code}
                                  << "" << 0 << "Forced tare: auto" << kSn << 1500 << 1;
            row("params without the code") << QStringList{"params", "--min-weight", "1500"} << "" << 1
                                           << "needs --access-code" << kSn << 200 << 1;
            row("params with a wrong code")
                << QStringList{"params", "--min-weight", "1500", "--access-code", "x"} << "" << 1
                << "access code is wrong" << kSn << 200 << 1;
            row("minimum weight out of range") << QStringList{"params", "--min-weight", "10000", code} << ""
                                               << 2 << "between 0 and 9999" << kSn << 200 << 1;
            row("time-out not a number") << QStringList{"params", "--timeout", "ab", code} << "" << 2
                                         << "--timeout takes a whole number" << kSn << 200 << 1;
            row("no answer to P") << QStringList{"info"} << "no-params" << 1
                                  << "did not report its parameters" << kSn << 200 << 1;
            row("serial written") << QStringList{"serial", "--write", "2315002", code} << "" << 0
                                  << "Please restart"
                                  << "2315002" << 200 << 1;
            row("serial refused") << QStringList{"serial", "--write", "2315002", code} << "refuse-serial" << 1
                                  << "was not accepted" << kSn << 200 << 1;
            row("set-clock with a time zone")
                << QStringList{"set-clock", "--tz", "-5"} << "" << 0 << "(time zone -5)" << kSn << 200 << -5;
            // The third answer (after the serial number and the clock read first) is the one that
            // confirms the new clock: lost, the clock counts as not set.
            row("set-clock unconfirmed") << QStringList{"set-clock"} << "lose-third-answer" << 1
                                         << "did not confirm the clock" << kSn << 200 << 1;
            row("set-clock, bad time zone") << QStringList{"set-clock", "--tz", "-"} << "" << 2
                                            << "--tz takes a whole number, not '-'" << kSn << 200 << 1;
            row("bluetooth init needs the code")
                << QStringList{"bluetooth", "init"} << "" << 1 << "needs --access-code" << kSn << 200 << 1;
            row("bluetooth on") << QStringList{"bluetooth", "on"} << "" << 0 << "A O K" << kSn << 200 << 1;
            // "{port}" is replaced when the test runs, because the TCP address carries a port
            // chosen only then.
            row("no scale") << QStringList{"info"} << "silent" << 1 << "No answer from a scale at {port}"
                            << kSn << 200 << 1;
        }
    }

    // The tool gets no port argument, so the settings file written here tells it where the
    // simulator is. Each fault name sets one simulator fault; "lose-third-answer" drops the third
    // answer.
    void cli()
    {
        QFETCH(int, transport);
        m_transport = Transport(transport);
        QFETCH(QStringList, args);
        QFETCH(QString, fault);
        QFETCH(int, exitCode);
        QFETCH(QString, said);
        QFETCH(QString, serial);
        QFETCH(int, minWeight);
        QFETCH(int, tz);
        ScaleScenario sc = scale();
        sc.faults.noParamsAnswer = fault == QLatin1String("no-params");
        sc.faults.refuseSerial = fault == QLatin1String("refuse-serial");
        sc.faults.silent = fault == QLatin1String("silent");
        if (fault == QLatin1String("lose-third-answer")) sc.faults.dropAnswerAt = 3;
        startScale(sc);
        m_dir->writeSettings(QStringLiteral("[General]\ncomport=%1\n").arg(scaleAddress()));
        QCOMPARE(runCli(args), exitCode);
        const QString all = m_out + m_err;
        said.replace(QStringLiteral("{port}"), scaleAddress());
        QVERIFY2(all.contains(said), qPrintable(all));
        QCOMPARE(m_sim->serial(), serial);
        // The minimum weight is read by putting the read header in front of the simulator's raw
        // record and decoding it as an answer.
        QCOMPARE(ScaleParams::fromAnswer(QByteArray("P\x00", 2) + m_sim->params())->minWeight, minWeight);
        QCOMPARE(m_sim->timeZone(), tz);
    }
};

// A GUI-less main is enough: no widget is made, while signals, timers and the port still need the
// event loop.
QTEST_GUILESS_MAIN(TstMaintenance)
#include "tst_maintenance.moc"
