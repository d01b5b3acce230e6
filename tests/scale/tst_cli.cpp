// floka-cli readout as a farm PC runs it: a real process against the simulated scale on a pty,
// with a real database file in its data folder.
#include "cliprocess.h"
#include "core/app/settings.h"
#include "core/db/appcontext.h"
#include "core/scale/telegram.h"
#include "fakedialogs.h"
#include "scalesim.h"
#include "testenv.h"

#include <QDir>
#include <QFile>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>
#include <grp.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const QString kSn = QStringLiteral("CLI00042");
const qint64 kDay = 86400;

ScaleScenario threeSeries()
{
    ScaleScenario sc;
    sc.serial = kSn;
    sc.offset = 0; // answered to "o"; the PC adds 1 to every series number
    const qint64 now = QDateTime::currentSecsSinceEpoch();
    const int sizes[] = {30, 70, 30};
    const int ago[] = {9, 6, 3};
    for (int i = 0; i < 3; ++i) {
        SimSeries s;
        s.id = quint16(i + 1);
        s.ut = (now / kDay - ago[i]) * kDay + 7 * 3600;
        s.stall = 10001;
        ScaleScenario::generate(s, sizes[i], 30);
        sc.series << s;
    }
    return sc;
}

QString dayOf(const ScaleScenario& sc, int series)
{
    return Telegram::localTime(sc.series.at(series).ut, sc.series.at(series).tz).date().toString(Qt::ISODate);
}

} // namespace

class TstCli : public QObject
{
    Q_OBJECT

    std::unique_ptr<TempDataDir> m_dir;
    std::unique_ptr<ScaleSimulator> m_sim;
    QString m_out;
    QString m_err;
    QStringList m_runAs; // a command that runs floka-cli as another user (empty: as this one)

    int runCli(const QStringList& args)
    {
        // The messages asserted below are the German ones.
        CliOptions o;
        o.wrapper = m_runAs;
        o.timeoutMs = 120000;
        const CliRun r =
            ::runCli(QStringList{QStringLiteral("--data-dir"), m_dir->path(), QStringLiteral("--lang"),
                                 QStringLiteral("de"), QStringLiteral("readout")} +
                         args,
                     o);
        m_out = r.out;
        m_err = r.err;
        return r.exitCode;
    }

    // The scale's numbers of the stored series, and their weighing counts.
    QList<QPair<int, int>> stored()
    {
        FakeDialogs d;
        AppContext dm(d);
        QList<QPair<int, int>> r;
        QSqlQuery q(dm.connection());
        q.exec(QStringLiteral(
            "SELECT t.testseries_id, (SELECT count(*) FROM measurements m WHERE m.testseries_id = t._id)"
            " FROM testseries t ORDER BY t.testseries_id"));
        while (q.next())
            r << qMakePair(q.value(0).toInt() - 1, q.value(1).toInt());
        return r;
    }

private Q_SLOTS:
    void init() { m_dir = std::make_unique<TempDataDir>(); }
    void cleanup()
    {
        m_runAs.clear();
        m_sim.reset();
        m_dir.reset();
    }

    void readout_data()
    {
        const ScaleScenario sc = threeSeries();
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<int>("knownUpTo"); // series stored before the run
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QList<int>>("expected");
        QTest::addColumn<QString>("said"); // on stdout or stderr
        QTest::newRow("new scale, no choice") << QStringList{} << 0 << 3 << QList<int>{}
                                              << QStringLiteral("--all speichert alle ihre Messreihen");
        QTest::newRow("new scale, --all")
            << QStringList{QStringLiteral("--all")} << 0 << 0 << QList<int>{1, 2, 3}
            << QStringLiteral("Messreihe 3 von 3: 30 von 30 Wägungen");
        QTest::newRow("new scale, --since") << QStringList{QStringLiteral("--since"), dayOf(sc, 1)} << 0 << 0
                                            << QList<int>{2, 3} << QStringLiteral("Messreihe 2 von 2");
        QTest::newRow("new scale, --since after the newest")
            << QStringList{QStringLiteral("--since"), QDate::currentDate().addDays(5).toString(Qt::ISODate)}
            << 0 << 3 << QList<int>{} << QStringLiteral("Gespeicherte Messreihen: 0");
        QTest::newRow("known scale, no --yes")
            << QStringList{} << 1 << 3 << QList<int>{1} << QStringLiteral("--yes speichert sie");
        QTest::newRow("known scale, --yes")
            << QStringList{QStringLiteral("--yes")} << 1 << 0 << QList<int>{1, 2, 3}
            << QStringLiteral("Gespeicherte Messreihen: 2");
        QTest::newRow("all stored") << QStringList{QStringLiteral("--yes")} << 3 << 0 << QList<int>{1, 2, 3}
                                    << QStringLiteral("Keine neuen Messdaten verfügbar!");
    }
    void readout()
    {
        QFETCH(QStringList, args);
        QFETCH(int, knownUpTo);
        QFETCH(int, exitCode);
        QFETCH(QList<int>, expected);
        QFETCH(QString, said);
        const ScaleScenario sc = threeSeries();
        {
            FakeDialogs d;
            AppContext dm(d);
            for (int i = 0; i < knownUpTo; ++i) {
                const SimSeries& s = sc.series.at(i);
                QVERIFY(dm.insert_testseries(s.id + 1, 1, Telegram::localTime(s.ut, s.tz), kSn, s.ut, s.tz,
                                             1) > 0);
            }
        }
        m_sim = std::make_unique<ScaleSimulator>(sc);
        QString error;
        QVERIFY2(m_sim->start(m_dir->path(), 7, &error), qPrintable(error));
        QCOMPARE(runCli(QStringList{QStringLiteral("--port"), QStringLiteral("COM7")} + args), exitCode);
        const QString all = m_out + m_err;
        QVERIFY2(all.contains(said), qPrintable(all));
        QList<int> ids;
        for (const auto& s : stored()) {
            ids << s.first;
            // Series read by this run carry all their weighings.
            if (s.first > knownUpTo) QCOMPARE(s.second, sc.series.at(s.first - 1).weighings.size());
        }
        QCOMPARE(ids, expected);
    }

    void rescanStoresSkippedSeries()
    {
        // Series 3 is stored, 1 and 2 were lost by an earlier readout: only --rescan offers them.
        const ScaleScenario sc = threeSeries();
        {
            FakeDialogs d;
            AppContext dm(d);
            const SimSeries& s = sc.series.at(2);
            QVERIFY(dm.insert_testseries(s.id + 1, 1, Telegram::localTime(s.ut, s.tz), kSn, s.ut, s.tz, 1) >
                    0);
        }
        m_sim = std::make_unique<ScaleSimulator>(sc);
        QString error;
        QVERIFY2(m_sim->start(m_dir->path(), 7, &error), qPrintable(error));
        QCOMPARE(runCli({QStringLiteral("--port"), QStringLiteral("COM7"), QStringLiteral("--yes")}), 0);
        QVERIFY2(m_out.contains(QStringLiteral("Keine neuen Messdaten verfügbar!")), qPrintable(m_out));
        QCOMPARE(stored().size(), 1);

        QCOMPARE(runCli({QStringLiteral("--port"), QStringLiteral("COM7"), QStringLiteral("--rescan"),
                         QStringLiteral("--yes")}),
                 0);
        QVERIFY2(m_out.contains(QStringLiteral("Gespeicherte Messreihen: 2")), qPrintable(m_out + m_err));
        const auto all = stored();
        QCOMPARE(all.size(), 3);
        for (int i = 0; i < 2; ++i) {
            QCOMPARE(all.at(i).first, i + 1);
            QCOMPARE(all.at(i).second, sc.series.at(i).weighings.size());
        }
        QCOMPARE(all.at(2).first, 3);
    }

    void searchesWhenNoPortIsGiven()
    {
        // Nothing configured (COM1 by default): the search finds the scale and remembers its port.
        m_sim = std::make_unique<ScaleSimulator>(threeSeries());
        QString error;
        QVERIFY2(m_sim->start(m_dir->path(), 12, &error), qPrintable(error));
        QCOMPARE(runCli({QStringLiteral("--all")}), 0);
        QCOMPARE(stored().size(), 3);
        QCOMPARE(Settings().value(Keys::Comport), QStringLiteral("12"));
    }

    void exampleScenarioReadsWhole()
    {
        // The scenario the README shows: all three series arrive with every weighing.
        QString error;
        const ScaleScenario sc =
            ScaleScenario::load(sourcePath(QStringLiteral("tools/devsim/examples/barn.scenario")), &error);
        QVERIFY2(error.isEmpty(), qPrintable(error));
        m_sim = std::make_unique<ScaleSimulator>(sc);
        QVERIFY2(m_sim->start(m_dir->path(), 7, &error), qPrintable(error));
        QCOMPARE(runCli({QStringLiteral("--port"), QStringLiteral("COM7"), QStringLiteral("--all")}), 0);
        const QList<QPair<int, int>> expected{{1, 7}, {2, 500}, {3, 800}};
        QCOMPARE(stored(), expected);
    }

    void noScale()
    {
        QCOMPARE(runCli({QStringLiteral("--port"), QStringLiteral("COM9"), QStringLiteral("--all")}), 1);
        QVERIFY2(m_err.contains(QStringLiteral("Waage konnte nicht gefunden werden!")), qPrintable(m_err));
        QVERIFY(stored().isEmpty());
    }

    void portWithoutRights_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<QString>("group"); // handed the device (empty: left as it is)
        QTest::addColumn<QString>("advice");
        QTest::newRow("nobody may use it")
            << 0 << QString()
            << QStringLiteral("Der Administrator muss den Zugriff auf die Schnittstelle freigeben.");
        QTest::newRow("its group may use it")
            << 0660 << QStringLiteral("dialout")
            << QStringLiteral("Der Benutzer muss Mitglied dieser Gruppe sein: dialout");
    }
    void portWithoutRights()
    {
        // The scale is there but the user may not open its port: the farmer is told so and
        // what would help, the technician finds the system's reason in the log.
        QFETCH(int, mode);
        QFETCH(QString, group);
        QFETCH(QString, advice);
        const bool root = ::geteuid() == 0;
        if (!group.isEmpty() && !root) QSKIP("handing the device to another group needs root");
        m_sim = std::make_unique<ScaleSimulator>(threeSeries());
        QString error;
        QVERIFY2(m_sim->start(m_dir->path(), 7, &error), qPrintable(error));
        const QByteArray dev = QFile::encodeName(m_sim->devicePath());
        if (!group.isEmpty()) {
            const struct group* g = ::getgrnam(group.toLocal8Bit().constData());
            if (!g) QSKIP("this system has no such group");
            QCOMPARE(::chown(dev.constData(), 0, g->gr_gid), 0);
        }
        QCOMPARE(::chmod(dev.constData(), mode_t(mode)), 0);
        if (root) {
            // Root may open anything: run as a user without rights, in a folder it may write.
            if (QStandardPaths::findExecutable(QStringLiteral("setpriv")).isEmpty())
                QSKIP("setpriv is needed to run without root rights");
            QVERIFY(QFile::setPermissions(m_dir->path(), QFileDevice::Permissions(0x7777)));
            m_runAs = QStringList{QStringLiteral("setpriv"), QStringLiteral("--reuid=65534"),
                                  QStringLiteral("--regid=65534"), QStringLiteral("--clear-groups")};
        }
        QCOMPARE(runCli({QStringLiteral("--port"), QStringLiteral("COM7"), QStringLiteral("--all")}), 1);
        const QString said = QStringLiteral("Keine Berechtigung für die Schnittstelle: COM7 (") +
                             m_sim->devicePath().mid(5) + QStringLiteral(").\n") + advice;
        // In the box of the first try, of the one retry on the given port, and in the closing
        // line, all on standard error.
        QVERIFY2(m_err.count(said) == 3, qPrintable(m_err));
        QDir logs(m_dir->path() + QStringLiteral("/Protokoll"));
        QString log;
        for (const QString& f : logs.entryList(QDir::Files)) {
            QFile file(logs.filePath(f));
            QVERIFY(file.open(QIODevice::ReadOnly));
            log += QString::fromUtf8(file.readAll());
        }
        QVERIFY2(
            log.contains(QStringLiteral(
                             "Comport kann nicht geöffnet werden COM7 (keine Rechte, %1): Permission denied")
                             .arg(m_sim->devicePath())),
            qPrintable(log));
        QVERIFY(stored().isEmpty());
        QVERIFY(m_sim->commands().isEmpty());
    }

    void badOptions_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::newRow("port without number") << QStringList{QStringLiteral("--port"), QStringLiteral("COMX")};
        QTest::newRow("both choices")
            << QStringList{QStringLiteral("--all"), QStringLiteral("--since"), QStringLiteral("2024-01-01")};
        QTest::newRow("not a date") << QStringList{QStringLiteral("--since"), QStringLiteral("yesterday")};
        QTest::newRow("retries not a number")
            << QStringList{QStringLiteral("--retries"), QStringLiteral("abc")};
        QTest::newRow("unknown option") << QStringList{QStringLiteral("--every-series")};
        QTest::newRow("stray word") << QStringList{QStringLiteral("now")};
        QTest::newRow("value missing") << QStringList{QStringLiteral("--port")};
    }
    void badOptions()
    {
        // Checked before any port is opened: the scale hears nothing.
        QFETCH(QStringList, args);
        m_sim = std::make_unique<ScaleSimulator>(threeSeries());
        QString error;
        QVERIFY2(m_sim->start(m_dir->path(), 7, &error), qPrintable(error));
        QCOMPARE(runCli(args), 2);
        QVERIFY(!m_err.isEmpty());
        QVERIFY(m_sim->commands().isEmpty());
    }

    void helpOpensNothing_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("said");
        QTest::newRow("readout --help") << QStringList{"readout", "--help"} << 0 << "Usage: floka-cli";
        QTest::newRow("help readout") << QStringList{"help", "readout"} << 0 << "--retries N";
        QTest::newRow("help scale") << QStringList{"help", "scale"} << 0 << "bluetooth on|off|init";
        QTest::newRow("help alone") << QStringList{"help"} << 0 << "Commands:";
        QTest::newRow("help of no command") << QStringList{"help", "weigh"} << 2 << "\"weigh\"";
        QTest::newRow("readout --help --bogus")
            << QStringList{"readout", "--help", "--bogus"} << 2 << "bogus";
        // Bad options without any data folder: refused before one is created.
        QTest::newRow("readout --retries abc, no data folder")
            << QStringList{"readout", "--retries", "abc"} << 2 << "--retries";
        QTest::newRow("readout --since yesterday, no data folder")
            << QStringList{"readout", "--since", "yesterday"} << 2 << "--since";
        QTest::newRow("scale params --deviation 50, no data folder")
            << QStringList{"scale", "params", "--deviation", "50"} << 2 << "Abweichung";
        // A value that can be checked without a scale is checked before its port is opened.
        // (with the data folder whose COM7 is the scale).
        QTest::newRow("scale params --mode turbo")
            << QStringList{"--data-dir", "", "scale", "params", "--port", "COM7", "--mode", "turbo"} << 2
            << "--mode";
        QTest::newRow("scale params --deviation 50")
            << QStringList{"--data-dir", "",       "--lang", "de",          "scale",
                           "params",     "--port", "COM7",   "--deviation", "50"}
            << 2 << "\"Abweichung\" muss zwischen 1 und 20";
        QTest::newRow("scale params --min-weight 10000")
            << QStringList{"--data-dir", "",       "--lang", "de",           "scale",
                           "params",     "--port", "COM7",   "--min-weight", "10000"}
            << 2 << "\"Mindestgewicht\" muss zwischen 0 und 9999";
        QTest::newRow("scale params --timeout 100")
            << QStringList{"--data-dir", "",       "--lang", "de",        "scale",
                           "params",     "--port", "COM7",   "--timeout", "100"}
            << 2 << "\"Timeout\" muss zwischen 0 und 99";
        QTest::newRow("scale params --debug 2")
            << QStringList{"--data-dir", "",       "--lang", "de",      "scale",
                           "params",     "--port", "COM7",   "--debug", "2"}
            << 2 << "\"DebugMode\" muss zwischen 0 und 1";
        QTest::newRow("scale set-clock --tz 13")
            << QStringList{"--data-dir", "",       "--lang", "de",   "scale",
                           "set-clock",  "--port", "COM7",   "--tz", "13"}
            << 2 << "\"Zeitzone\" muss zwischen -12 und 12";
        QTest::newRow("scale bluetooth maybe")
            << QStringList{"--data-dir", "", "scale", "bluetooth", "maybe", "--port", "COM7"} << 2
            << "bluetooth";
        QTest::newRow("readout --retries abc")
            << QStringList{"--data-dir", "", "readout", "--port", "COM7", "--retries", "abc"} << 2
            << "--retries";
    }
    void helpOpensNothing()
    {
        // Help and options refused up front touch nothing: no data folder in an empty home,
        // no port opened (the scale hears nothing).
        QFETCH(QStringList, args);
        QFETCH(int, exitCode);
        QFETCH(QString, said);
        if (args.first() == QLatin1String("--data-dir")) args[1] = m_dir->path();
        QTemporaryDir home;
        m_sim = std::make_unique<ScaleSimulator>(threeSeries());
        QString error;
        QVERIFY2(m_sim->start(m_dir->path(), 7, &error), qPrintable(error));
        CliOptions o;
        o.environment = QProcessEnvironment::systemEnvironment();
        o.environment.insert(QStringLiteral("HOME"), home.path());
        o.environment.insert(QStringLiteral("XDG_DATA_HOME"), home.path() + QStringLiteral("/.local/share"));
        o.environment.remove(QStringLiteral("FLOKA_HOME"));
        const CliRun r = ::runCli(args, o);
        QCOMPARE(r.exitCode, exitCode);
        QVERIFY2(QString(r.out + r.err).contains(said), qPrintable(r.out + r.err));
        QCOMPARE(QDir(home.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
                 QStringList{});
        QVERIFY(m_sim->commands().isEmpty());
    }

    void connectionLost_data()
    {
        QTest::addColumn<int>("retries");
        // "vanish": unplugged; "hang": silent until asked for its serial number again; "half":
        // one block answer breaks off halfway
        QTest::addColumn<QString>("how");
        QTest::addColumn<QStringList>("choice");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QList<int>>("expected");
        const QStringList all{QStringLiteral("--all")};
        QTest::newRow("no retry") << 0 << "vanish" << all << 1 << QList<int>{1};
        // The retry finds the scale gone as well: the first series stays the only one.
        QTest::newRow("one retry, scale still gone") << 1 << "vanish" << all << 1 << QList<int>{1};
        // The scale stays: the retry stores the rest that --all or --since asked for, although
        // the scale is known by then.
        QTest::newRow("one retry, --all") << 1 << "hang" << all << 0 << QList<int>{1, 2, 3};
        QTest::newRow("one retry, --since")
            << 1 << "hang" << QStringList{QStringLiteral("--since"), dayOf(threeSeries(), 0)} << 0
            << QList<int>{1, 2, 3};
        // The broken block is asked for again: the series goes on, nothing is interrupted.
        QTest::newRow("block broken off, no retry") << 0 << "half" << all << 0 << QList<int>{1, 2, 3};
    }
    void connectionLost()
    {
        QFETCH(int, retries);
        QFETCH(QString, how);
        QFETCH(QStringList, choice);
        QFETCH(int, exitCode);
        QFETCH(QList<int>, expected);
        ScaleScenario sc = threeSeries();
        if (how == QLatin1String("vanish"))
            sc.faults.vanishAfterBlocks = 2; // gone before series 2 is complete
        else if (how == QLatin1String("hang"))
            sc.faults.hangAfterBlocks = 2;
        else
            sc.faults.halfAnswerAt = 10; // a block answer breaks off halfway
        m_sim = std::make_unique<ScaleSimulator>(sc);
        QString error;
        QVERIFY2(m_sim->start(m_dir->path(), 7, &error), qPrintable(error));
        QCOMPARE(runCli(QStringList{QStringLiteral("--port"), QStringLiteral("COM7"),
                                    QStringLiteral("--retries"), QString::number(retries)} +
                        choice),
                 exitCode);
        const QString interrupted =
            QStringLiteral("Die Waage wurde beim Einspeichern der Messreihen unterbrochen.");
        QVERIFY2(m_err.contains(interrupted) == (how != QLatin1String("half")), qPrintable(m_err));
        QList<int> ids;
        for (const auto& s : stored()) {
            ids << s.first;
            QCOMPARE(s.second, sc.series.at(s.first - 1).weighings.size());
        }
        QCOMPARE(ids, expected);
    }

    void listedButNotStored_data()
    {
        QTest::addColumn<QString>("fault");
        QTest::addColumn<QStringList>("options");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QList<int>>("expected");
        QTest::addColumn<QString>("said"); // on standard error
        // Series 2 (number 3 with the offset) lists 90 weighings, its memory holds 70: never
        // stored short, named, exit 4.
        QTest::newRow("count larger than the memory")
            << "count" << QStringList{QStringLiteral("--all")} << 4 << QList<int>{1, 3}
            << QStringLiteral("Nicht vollständig gelesen, nicht gespeichert: 3");
        // An end word after 20 of series 2's weighings.
        QTest::newRow("end word in the middle")
            << "zero" << QStringList{QStringLiteral("--all")} << 4 << QList<int>{1, 3}
            << QStringLiteral("Nicht vollständig gelesene Messreihen: 3.");
        // Series 2 is stored with another start: named, and kept apart unless --keep-both.
        QTest::newRow("another start")
            << "start" << QStringList{QStringLiteral("--yes")} << 4 << QList<int>{1, 2, 3}
            << QStringLiteral("Mit anderem Beginn gespeichert, nicht gespeichert: 3");
        QTest::newRow("another start, --keep-both")
            << "start" << QStringList{QStringLiteral("--yes"), QStringLiteral("--keep-both")} << 0
            << QList<int>{1, 2, 2, 3} << QString();
    }
    void listedButNotStored()
    {
        // What was listed and not stored gives its own exit code, whatever else was stored.
        QFETCH(QString, fault);
        QFETCH(QStringList, options);
        QFETCH(int, exitCode);
        QFETCH(QList<int>, expected);
        QFETCH(QString, said);
        ScaleScenario sc = threeSeries();
        if (fault == QLatin1String("count")) sc.series[1].anzahl = 90;
        if (fault == QLatin1String("zero")) {
            sc.series[1].cut = SimSeries::Cut::ZeroWord;
            sc.series[1].cutAfter = 20;
        }
        if (fault == QLatin1String("start")) {
            // Series 1 stored as it is; series 2 stored with a start a day earlier.
            FakeDialogs d;
            AppContext dm(d);
            const SimSeries& s1 = sc.series.at(0);
            QVERIFY(dm.insert_testseries(2, 1, Telegram::localTime(s1.ut, s1.tz), kSn, s1.ut, s1.tz, 1) > 0);
            const SimSeries& s2 = sc.series.at(1);
            QVERIFY(dm.insert_testseries(3, 1, Telegram::localTime(s2.ut - kDay, s2.tz), kSn, s2.ut - kDay,
                                         s2.tz, 1) > 0);
        }
        m_sim = std::make_unique<ScaleSimulator>(sc);
        QString error;
        QVERIFY2(m_sim->start(m_dir->path(), 7, &error), qPrintable(error));
        QCOMPARE(runCli(QStringList{QStringLiteral("--port"), QStringLiteral("COM7")} + options), exitCode);
        QVERIFY2(m_err.contains(said), qPrintable(m_err));
        QCOMPARE(m_out.contains(QStringLiteral("Sie haben die Daten erfolgreich eingelesen!")),
                 exitCode == 0);
        QList<int> ids;
        for (const auto& s : stored())
            ids << s.first;
        QCOMPARE(ids, expected);
        if (fault == QLatin1String("start")) return;

        // The next readout of the whole scale asks for series 2 again and stores it whole.
        m_sim.reset();
        sc.series[1].anzahl = -1;
        sc.series[1].cut = SimSeries::Cut::None;
        m_sim = std::make_unique<ScaleSimulator>(sc);
        QVERIFY2(m_sim->start(m_dir->path(), 7, &error), qPrintable(error));
        QCOMPARE(runCli({QStringLiteral("--port"), QStringLiteral("COM7"), QStringLiteral("--yes")}), 0);
        ids.clear();
        for (const auto& s : stored()) {
            ids << s.first;
            QCOMPARE(s.second, sc.series.at(s.first - 1).weighings.size());
        }
        QCOMPARE(ids, (QList<int>{1, 2, 3}));
    }
};

QTEST_GUILESS_MAIN(TstCli)
#include "tst_cli.moc"
