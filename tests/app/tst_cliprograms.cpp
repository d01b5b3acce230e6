// floka-cli and its companion programs: every command the help lists is reached through
// floka-cli, and the readout's program loads none of the libraries the other commands need.

#include "support/cliprocess.h"
#include "support/testenv.h"

#include <QRegularExpression>
#include <QtTest>

class TestCliPrograms : public QObject
{
    Q_OBJECT
private:
    static QStringList listedCommands()
    {
        // The command list is taken from the real --help output, so a command added there is
        // tested without editing this file.
        const CliRun r = runCli({QStringLiteral("--help")});
        QStringList names;
        // Only the text after the first "Commands:" line is kept; if that header is missing the
        // text is empty, no names are found, and the checks in the data function fail.
        const QString commands = r.out.section(QStringLiteral("Commands:\n"), 1);
        // A name line starts with exactly two spaces, so more deeply indented description lines do
        // not match. MultilineOption lets ^ match at the start of every line.
        static const QRegularExpression line(QStringLiteral("^  (\\S+)  "),
                                             QRegularExpression::MultilineOption);
        for (auto it = line.globalMatch(commands); it.hasNext();)
            names << it.next().captured(1);
        return names;
    }

    // The shared libraries a run of floka-cli loaded, as the dynamic loader reports them.
    static QStringList loadedLibraries(const QStringList& args)
    {
        CliOptions o;
        // Starts from the test's own environment, so LD_DEBUG is the only change to the run.
        o.environment = QProcessEnvironment::systemEnvironment();
        // With LD_DEBUG=libs the glibc loader writes a "calling init:" line to stderr for every
        // library it initialises.
        o.environment.insert(QStringLiteral("LD_DEBUG"), QStringLiteral("libs"));
        const CliRun r = runCli(args, o);
        QStringList libs;
        static const QRegularExpression found(QStringLiteral("calling init: (\\S+)"));
        for (auto it = found.globalMatch(r.err); it.hasNext();)
            libs << it.next().captured(1).section(QLatin1Char('/'), -1);
        return libs;
    }

private Q_SLOTS:
    void everyListedCommandAnswersHelp_data()
    {
        QTest::addColumn<QString>("command");
        const QStringList names = listedCommands();
        // The readout's own, and those of every companion.
        for (const char* expected : {"readout", "info", "flock", "report-demo", "central", "upload", "serve"})
            QVERIFY2(names.contains(QLatin1String(expected)), qPrintable(names.join(QLatin1Char(' '))));
        // One row for each listed command.
        for (const QString& n : names)
            QTest::newRow(qPrintable(n)) << n;
    }
    void everyListedCommandAnswersHelp()
    {
        QFETCH(QString, command);
        TempDataDir dir;
        for (const QStringList& args :
             {QStringList{QStringLiteral("help"), command}, QStringList{command, QStringLiteral("--help")}}) {
            // A fresh data folder for each command, so help output never touches real data.
            const CliRun r = runCli(QStringList{QStringLiteral("--data-dir"), dir.path()} + args);
            QCOMPARE(r.exitCode, 0);
            // The trailing space stops a command from passing on the usage line of a longer
            // command that starts with its name.
            QVERIFY2(r.out.startsWith(QStringLiteral("Usage: floka-cli [--data-dir DIR] ") + command +
                                      QLatin1Char(' ')),
                     qPrintable(r.out + r.err));
        }
    }

    void readoutLoadsOnlyWhatItNeeds_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::newRow("version") << QStringList{QStringLiteral("--version")};
        QTest::newRow("readout help") << QStringList{QStringLiteral("readout"), QStringLiteral("--help")};
    }
    void readoutLoadsOnlyWhatItNeeds()
    {
        QFETCH(QStringList, args);
        const QStringList libs = loadedLibraries(args);
        // The loader's report is there (else the check below would pass on nothing).
        QVERIFY2(libs.contains(QStringLiteral("libQt6Core.so.6")), qPrintable(libs.join(QLatin1Char(' '))));
        // These two are expected to be loaded, so their absence fails the test too.
        QVERIFY(libs.contains(QStringLiteral("libQt6Sql.so.6")));
        QVERIFY(libs.contains(QStringLiteral("libQt6SerialPort.so.6")));
        // Prefixes are compared, so versioned file names such as libQt6Gui.so.6 are caught, and
        // the message names the library.
        for (const QString& heavy : libs)
            QVERIFY2(!heavy.startsWith(QLatin1String("libQt6Gui")) &&
                         !heavy.startsWith(QLatin1String("libQt6HttpServer")) &&
                         !heavy.startsWith(QLatin1String("libQt6Svg")) &&
                         !heavy.startsWith(QLatin1String("libQt6Multimedia")) &&
                         !heavy.startsWith(QLatin1String("libpq")),
                     qPrintable(heavy));
    }
};

QTEST_GUILESS_MAIN(TestCliPrograms)
#include "tst_cliprograms.moc"
