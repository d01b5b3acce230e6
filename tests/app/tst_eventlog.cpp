/*
 * Exercises EventLog, which writes dated lines into a Protokoll folder under the test's data
 * directory. The tests cover the file name, the line format, the switch of file at midnight, and a
 * deleted or explicitly given folder. They also cover lines held back inside an
 * EventLog::Operation and the IoError raised when the folder cannot be made or written. Each test
 * builds a TempDataDir and a FakeClock before the EventLog, and the expected lines use the clock's
 * fixed time.
 */
#include "core/app/errors.h"
#include "core/app/eventlog.h"
#include "testenv.h"

#include <QDir>
#include <QFile>
#include <QtTest>
#include <unistd.h>

class TestEventLog : public QObject
{
    Q_OBJECT
private:
    // Gives an empty array when the file cannot be opened, so a missing file fails the comparison
    // instead of the test crashing.
    static QByteArray read(const QString& path)
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

private Q_SLOTS:
    // Runs before every test; the USER value is the name printed after the timestamp, which is why
    // every expected line reads "service:".
    void init() { qputenv("USER", "service"); }

    void fileNames_data()
    {
        QTest::addColumn<bool>("daily");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("expected");
        // With a new file each day the fixed name is ignored and the name is P plus the clock's
        // date as yyyyMMdd.
        QTest::newRow("daily") << true << "ignored"
                               << "P20240305.txt";
        // An empty fixed name falls back to Protokoll.txt, a name without a dot gets .txt, and a
        // name with its own extension is kept as it is.
        QTest::newRow("empty") << false << ""
                               << "Protokoll.txt";
        QTest::newRow("no extension") << false << "service"
                                      << "service.txt";
        QTest::newRow("own extension") << false << "service.log"
                                       << "service.log";
        QTest::newRow("short name") << false << "ab"
                                    << "ab.txt";
    }
    void fileNames()
    {
        QFETCH(bool, daily);
        QFETCH(QString, name);
        QFETCH(QString, expected);
        TempDataDir dir;
        FakeClock clock;
        EventLog log;
        log.newFileEachDay = daily;
        log.fixedFileName = name;
        log.write(QStringLiteral("Start des Programms"));
        QVERIFY2(QFile::exists(dir.file(QStringLiteral("Protokoll/") + expected)), qPrintable(expected));
    }

    void lineFormat()
    {
        TempDataDir dir;
        FakeClock clock;
        EventLog log;
        log.newFileEachDay = true;
        log.write(QStringLiteral("Start des Programms"));
        // A newline inside the text is written unchanged; only the end of each entry gets CRLF.
        log.write(QStringLiteral("zwei\nZeilen"));
        QCOMPARE(read(dir.file(QStringLiteral("Protokoll/P20240305.txt"))),
                 QByteArray("05.03.2024 14:07:31 service: Start des Programms\r\n"
                            "05.03.2024 14:07:31 service: zwei\nZeilen\r\n"));
    }

    void midnightStartsANewFile()
    {
        TempDataDir dir;
        // The clock starts at the last second of a year, so two seconds later the year, month and
        // day in the file name all change.
        FakeClock clock(QDateTime(QDate(2024, 12, 31), QTime(23, 59, 59)));
        EventLog log;
        log.newFileEachDay = true;
        log.write(QStringLiteral("vorher"));
        clock.t = clock.t.addSecs(2);
        log.write(QStringLiteral("nachher"));
        QCOMPARE(read(dir.file(QStringLiteral("Protokoll/P20241231.txt"))),
                 QByteArray("31.12.2024 23:59:59 service: vorher\r\n"));
        QCOMPARE(read(dir.file(QStringLiteral("Protokoll/P20250101.txt"))),
                 QByteArray("01.01.2025 00:00:01 service: nachher\r\n"));
    }

    void folderRecreatedAndPathArgument()
    {
        TempDataDir dir;
        FakeClock clock;
        EventLog log;
        log.write(QStringLiteral("eins"));
        // Deleting the folder between writes must not fail: the next write creates it again, and
        // the new file holds only the later line.
        QVERIFY(QDir(dir.file(QStringLiteral("Protokoll"))).removeRecursively());
        log.write(QStringLiteral("zwei"));
        QCOMPARE(read(dir.file(QStringLiteral("Protokoll/Protokoll.txt"))),
                 QByteArray("05.03.2024 14:07:31 service: zwei\r\n"));
        // An explicit base folder without a trailing slash, with missing parents.
        log.write(QStringLiteral("drei"), dir.file(QStringLiteral("a/b")));
        QVERIFY(QFile::exists(dir.file(QStringLiteral("a/b/Protokoll/Protokoll.txt"))));
    }

    // Lines outside an operation are in the file at once; those of an operation when it ends,
    // in order, also when it ends by an exception; another file on the way gets its own lines.
    void operationKeepsEveryLine()
    {
        TempDataDir dir;
        FakeClock clock;
        EventLog log;
        const QString file = dir.file(QStringLiteral("Protokoll/Protokoll.txt"));
        log.write(QStringLiteral("eins"));
        QCOMPARE(read(file), QByteArray("05.03.2024 14:07:31 service: eins\r\n"));
        try {
            // The operation holds the lines back; unwinding from the throw ends it, and all three
            // lines must still be in the file.
            EventLog::Operation op(log);
            log.write(QStringLiteral("zwei"));
            log.write(QStringLiteral("drei"));
            throw IoError(QStringLiteral("mid-way"));
        } catch (const IoError&) {
        }
        QCOMPARE(read(file),
                 QByteArray("05.03.2024 14:07:31 service: eins\r\n05.03.2024 14:07:31 service: zwei\r\n"
                            "05.03.2024 14:07:31 service: drei\r\n"));
        {
            EventLog::Operation op(log);
            log.write(QStringLiteral("vier"));
            log.write(QStringLiteral("fuenf"), dir.file(QStringLiteral("other")));
            // Four lines show that the write to another folder already put the held "vier" into
            // the main file.
            QCOMPARE(read(dir.file(QStringLiteral("Protokoll/Protokoll.txt"))).count("\r\n"), 4);
            // The other folder's line is checked only after flush().
            log.flush();
            QCOMPARE(read(dir.file(QStringLiteral("other/Protokoll/Protokoll.txt"))),
                     QByteArray("05.03.2024 14:07:31 service: fuenf\r\n"));
        }
    }

    void unwritableFolderReachesTheCaller()
    {
        // Permission bits do not stop root, so the check would not hold there.
        if (geteuid() == 0) QSKIP("root writes into read-only folders");
        TempDataDir dir;
        // Read and search access only: creating the Protokoll folder must fail and surface as
        // IoError.
        QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::ExeOwner);
        EventLog log;
        QVERIFY_THROWS_EXCEPTION(IoError, log.write(QStringLiteral("x")));
        // Gives the owner write access again so the temporary folder can be removed.
        QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }

    void blockedFolderNamesIt()
    {
        // A file where the log folder should be: fails for root too.
        TempDataDir dir;
        // A plain file named Protokoll blocks the folder, and the error text must name it.
        QFile f(dir.file(QStringLiteral("Protokoll")));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.close();
        EventLog log;
        try {
            log.write(QStringLiteral("x"));
            QFAIL("no error");
        } catch (const IoError& e) {
            QVERIFY2(e.text().contains(QStringLiteral("Protokoll")), qPrintable(e.text()));
        }
    }
};

QTEST_GUILESS_MAIN(TestEventLog)
#include "tst_eventlog.moc"
