// floka-cli export and upload as a scheduled job on a farm PC runs them: the real program in a
// data folder of its own with a real database file, uploading to the local cloud service.
#include "cloudsim.h"
#include "core/analysis/selection.h"
#include "core/app/settings.h"
#include "core/db/appcontext.h"
#include "core/db/gender.h"
#include "core/exchange/csvexport.h"
#include "core/i18n/translator.h"
#include "support/cliprocess.h"
#include "support/fakedialogs.h"
#include "support/testenv.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QTcpServer>
#include <QtTest>
#include <memory>
#include <unistd.h>

namespace {

using Result = CliRun;

// A data folder with settings.ini, the shipped translations and a database; the command line
// program runs in it while the cloud service of this process answers.
struct World
{
    TempDataDir dir;
    CloudSim sim;
    FakeDialogs dialogs;
    std::unique_ptr<AppContext> dm;

    explicit World(const QString& mode = QStringLiteral("1"), const QString& endpoint = QString())
    {
        if (!sim.start())
            qFatal("cloudsim cannot listen");
        dir.writeSettings(QStringLiteral("[General]\nunit=g\nlang=de\n[Cloud]\nendpoint=") +
                          (endpoint.isEmpty() ? sim.endpoint() : endpoint) + QStringLiteral("\nmode=") +
                          mode + QStringLiteral("\nurl=https://portal.example.net/farm\nallow_insecure=1\n"));
        // Both processes translate with the same file, so their texts can be compared.
        TranslatorFile::installShipped(dir.path(), qEnvironmentVariable("FLOKA_BINARY_DIR"));
        dm = std::make_unique<AppContext>(dialogs);
    }

    // A test series of weighings value, gender (one bird each) with a comment; returns its _id.
    int addSeries(int house, const QString& sn, const QList<QPair<int, int>>& ws, const QString& comment = QString())
    {
        const QDateTime start(QDate(2024, 3, 4), QTime(6, 30, 0));
        const int id = dm->insert_testseries(17, house, start, sn, start.toSecsSinceEpoch(), 1, 3);
        dm->beginTransaction();
        for (int i = 0; i < ws.size(); ++i)
            dm->insert_measure(id, ws.at(i).first, genderOfCode(ws.at(i).second), i + 1, 1, start.addSecs(61 * i));
        dm->commit();
        if (!comment.isEmpty()) {
            QSqlQuery q(dm->connection());
            q.prepare(QStringLiteral("UPDATE testseries SET comment = :c WHERE _id = :id"));
            q.bindValue(QStringLiteral(":c"), comment);
            q.bindValue(QStringLiteral(":id"), id);
            if (!q.exec())
                qFatal("cannot set the comment");
        }
        return id;
    }
    int addSeries(int house, int n)
    {
        QList<QPair<int, int>> ws;
        for (int i = 0; i < n; ++i)
            ws << qMakePair(1000 + i, i % 3 + 1);
        return addSeries(house, QStringLiteral("SN-%1").arg(house), ws);
    }

    bool sent(int id) const
    {
        QSqlQuery q(dm->connection());
        q.prepare(QStringLiteral("SELECT send FROM testseries WHERE _id = :id"));
        q.bindValue(QStringLiteral(":id"), id);
        return q.exec() && q.next() && q.value(0).toInt() == 1;
    }
    void markSent(int id) { dm->SendCheck(id); }

    QList<int> chunkSizes() const
    {
        QList<int> r;
        for (const auto& q : sim.requests(QStringLiteral("insert_measurements_array")))
            r << int(q.array().size());
        return r;
    }

    // Runs floka-cli with the data folder. The event loop keeps turning meanwhile, so the cloud
    // service of this process can answer it.
    // wrapper: a program and its arguments that run floka-cli (as another user, in a namespace).
    Result run(const QString& command, const QStringList& args, const QStringList& wrapper = {}) const
    {
        CliOptions o;
        o.wrapper = wrapper;
        o.timeoutMs = 50000;
        o.keepEventLoop = true;
        return runCli(QStringList{QStringLiteral("--data-dir"), dir.path(), command} + args, o);
    }

    // The files the export of the program's core writes for this selection and answers.
    QList<QByteArray> coreExport(const QList<int>& ids, int gender, const QString& unit, int modeAnswer, int files)
    {
        Selection sel;
        sel.currentId = ids.first();
        sel.selectedIds = ids.size() > 1 ? ids : QList<int>();
        sel.gender = GenderFilter(gender);
        sel.unit = WeightUnit::fromName(unit);
        QDir ref(dir.file(QStringLiteral("reference")));
        ref.removeRecursively();
        QDir().mkpath(ref.path());
        // In the data folder's language, as floka-cli speaks it.
        dm->translator().startLanguage(Settings().value(Keys::Lang));
        for (int i = 0; i < files; ++i)
            dialogs.answerText(ref.filePath(QStringLiteral("ref%1.csv").arg(i)));
        if (modeAnswer == Dialogs::AnsweredNo) {
            // One file per series, as "Einzeln" writes them, also for a single series.
            Evaluation eval(*dm, dm->translator());
            eval.computeFigures(sel);
            CsvExport(*dm, eval, dialogs).exportSingle();
        } else {
            if (ids.size() > 1) dialogs.answer(modeAnswer);
            exportSelection(*dm, sel, dialogs);
        }
        QList<QByteArray> r;
        for (int i = 0; i < files; ++i)
            r << readAll(ref.filePath(QStringLiteral("ref%1.csv").arg(i)));
        return r;
    }

    static QByteArray readAll(const QString& path)
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
};

// The paths the program's output names as written, in the data folder's language (German).
QStringList writtenFiles(const QString& out)
{
    const QString label = QStringLiteral("Geschrieben: ");
    QStringList r;
    for (const QString& line : out.split(QLatin1Char('\n')))
        if (line.startsWith(label))
            r << line.mid(label.size());
    return r;
}

QString report(const Result& r)
{
    return QStringLiteral("exit %1\nstdout:\n%2\nstderr:\n%3").arg(r.exitCode).arg(r.out, r.err);
}

} // namespace

class TstExchangeCli : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The files are those the export itself writes for the same selection, byte for byte.
    void exportMatchesCore_data()
    {
        QTest::addColumn<QString>("mode"); // "", "--together", "--single"
        QTest::addColumn<int>("series");   // how many of the three series
        QTest::addColumn<int>("gender");
        QTest::addColumn<QString>("unit");
        QTest::addColumn<bool>("outIsFolder"); // --out ends in a slash

        QTest::newRow("one series, male, grams") << QString() << 1 << 2 << QStringLiteral("g") << false;
        QTest::newRow("one series into a folder") << QString() << 1 << 3 << QStringLiteral("g") << true;
        // --single: a folder and numbered names, for one series as for several.
        QTest::newRow("one series, --single") << QStringLiteral("--single") << 1 << 3 << QStringLiteral("g") << false;
        QTest::newRow("one series, --single, folder/") << QStringLiteral("--single") << 1 << 1 << QStringLiteral("g") << true;
        QTest::newRow("together, lbs") << QStringLiteral("--together") << 2 << 3 << QStringLiteral("lbs") << false;
        QTest::newRow("together, female") << QStringLiteral("--together") << 3 << 1 << QStringLiteral("g") << false;
        QTest::newRow("single, three files") << QStringLiteral("--single") << 3 << 3 << QStringLiteral("g") << true;
        QTest::newRow("single, three files, no slash") << QStringLiteral("--single") << 3 << 3 << QStringLiteral("g") << false;
        QTest::newRow("single, male, lbs") << QStringLiteral("--single") << 3 << 2 << QStringLiteral("lbs") << true;
    }
    void exportMatchesCore()
    {
        QFETCH(QString, mode);
        QFETCH(int, series);
        QFETCH(int, gender);
        QFETCH(QString, unit);
        QFETCH(bool, outIsFolder);

        World w;
        const QList<int> all{
            w.addSeries(3, QStringLiteral("A1"), {{1000, 1}, {1200, 2}, {900, 2}, {1110, 0}}, QStringLiteral("Stall\tNord")),
            w.addSeries(4, QStringLiteral("B2"), {{1500, 2}, {1450, 1}}),
            w.addSeries(7, QStringLiteral("C3"), {{2100, 2}, {1980, 2}, {2020, 1}, {2005, 3}}),
        };
        const QList<int> ids = all.mid(0, series);
        const bool perSeries = mode == QLatin1String("--single");
        const int files = perSeries ? series : 1;
        const QString out = outIsFolder ? w.dir.file(QStringLiteral("exports/")) : w.dir.file(QStringLiteral("tag"));
        const bool intoFolder = outIsFolder || perSeries;

        QStringList idTexts;
        for (int id : ids)
            idTexts << QString::number(id);
        QStringList args{QStringLiteral("--series"), idTexts.join(QLatin1Char(',')), QStringLiteral("--out"), out,
                         QStringLiteral("--gender"), QString::number(gender), QStringLiteral("--unit"), unit};
        if (!mode.isEmpty())
            args << mode;
        const Result r = w.run(QStringLiteral("export"), args);
        QVERIFY2(r.exitCode == 0, qPrintable(report(r)));

        const QStringList written = writtenFiles(r.out);
        QCOMPARE(written.size(), files);
        if (!intoFolder)
            QCOMPARE(written.first(), out + QStringLiteral(".csv"));
        for (int i = 0; i < files; ++i) {
            const QFileInfo f(written.at(i));
            if (intoFolder) {
                QCOMPARE(f.absolutePath(), QDir(out).absolutePath());
                QVERIFY2(f.fileName().startsWith(QLatin1String("Export_")), qPrintable(f.fileName()));
            }
            if (perSeries)
                QVERIFY2(f.fileName().endsWith(QStringLiteral("_%1.csv").arg(i + 1)),
                         qPrintable(f.fileName()));
        }
        QCOMPARE(QDir(intoFolder ? out : w.dir.path()).entryList({QStringLiteral("*.csv")}, QDir::Files).size(), files);
        // A script's output folder is not the user's choice for the window's next save dialog.
        QVERIFY(!Settings().contains(Keys::ExportDir));

        const QList<QByteArray> expected =
            w.coreExport(ids, gender, unit, perSeries ? Dialogs::AnsweredNo : Dialogs::AnsweredYes, files);
        for (int i = 0; i < files; ++i) {
            const QByteArray got = World::readAll(written.at(i));
            QVERIFY(expected.at(i).startsWith(QByteArray("\xFF\xFE", 2)));
            QVERIFY(expected.at(i).size() > 200);
            QCOMPARE(got, expected.at(i));
        }
    }

    // Options that cannot be carried out are refused with a message, and nothing is written.
    void exportRefused_data()
    {
        QTest::addColumn<QStringList>("args"); // SERIES stands for the two series' ids
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("said");

        QTest::newRow("unknown series") << QStringList{"--series", "999", "--out", "OUT"} << 2
                                        << QStringLiteral("Es gibt keine Messreihe 999");
        QTest::newRow("unknown among known") << QStringList{"--series", "SERIES,998", "--together", "--out", "OUT"} << 2
                                             << QStringLiteral("Es gibt keine Messreihe 998");
        QTest::newRow("not a number") << QStringList{"--series", "abc", "--out", "OUT"} << 2
                                      << QStringLiteral("--series nimmt die IDs von Messreihen");
        QTest::newRow("no series") << QStringList{"--out", "OUT"} << 2 << QStringLiteral("--series ID[,ID...] fehlt");
        QTest::newRow("no --out") << QStringList{"--series", "SERIES", "--together"} << 2
                                  << QStringLiteral("--out PATH fehlt");
        QTest::newRow("several, no mode") << QStringList{"--series", "SERIES", "--out", "OUT"} << 2
                                          << QStringLiteral("--together schreibt eine Datei");
        QTest::newRow("both modes") << QStringList{"--series", "SERIES", "--together", "--single", "--out", "OUT"} << 2
                                    << QStringLiteral("entweder --together oder --single");
        QTest::newRow("bad gender") << QStringList{"--series", "SERIES", "--together", "--gender", "4", "--out", "OUT"}
                                    << 2 << QStringLiteral("--gender ist 1");
        QTest::newRow("bad unit") << QStringList{"--series", "SERIES", "--together", "--unit", "kg", "--out", "OUT"} << 2
                                  << QStringLiteral("--unit ist g oder lbs");
        QTest::newRow("no weighings of that gender")
            << QStringList{"--series", "SERIES", "--together", "--gender", "1", "--out", "OUT"} << 3
            << QStringLiteral("enthalten keine Wägungen dieses Geschlechts");
        QTest::newRow("folder of the file missing")
            << QStringList{"--series", "SERIES", "--together", "--out", "MISSING/x.csv"} << 1
            << QStringLiteral("existiert nicht");
        QTest::newRow("--single into a file") << QStringList{"--series", "SERIES", "--single", "--out", "FILE"} << 1
                                              << QStringLiteral("kann nicht angelegt werden");
    }
    void exportRefused()
    {
        QFETCH(QStringList, args);
        QFETCH(int, exitCode);
        QFETCH(QString, said);

        World w;
        const int a = w.addSeries(3, QStringLiteral("A1"), {{1000, 2}, {1200, 2}});
        const int b = w.addSeries(4, QStringLiteral("B2"), {{1500, 2}});
        const QString outDir = w.dir.file(QStringLiteral("out"));
        QVERIFY(QDir().mkpath(outDir));
        for (QString& s : args) {
            s.replace(QLatin1String("SERIES"), QStringLiteral("%1,%2").arg(a).arg(b));
            s.replace(QLatin1String("MISSING"), w.dir.file(QStringLiteral("missing")));
            if (s == QLatin1String("FILE")) {
                s = w.dir.file(QStringLiteral("plain.txt"));
                QFile f(s);
                QVERIFY(f.open(QIODevice::WriteOnly));
            }
            if (s == QLatin1String("OUT"))
                s = outDir + QStringLiteral("/x.csv");
        }
        const Result r = w.run(QStringLiteral("export"), args);
        QVERIFY2(r.exitCode == exitCode, qPrintable(report(r)));
        QVERIFY2(r.err.contains(said), qPrintable(report(r)));
        QVERIFY(writtenFiles(r.out).isEmpty());
        QVERIFY(QDir(outDir).isEmpty());
    }

    // --single stops at a file it cannot write: the files before it are there, the exit code says
    // that not all of them are.
    void exportSingleWithAFileInTheWay()
    {
        World w;
        const int a = w.addSeries(3, 4);
        const int b = w.addSeries(4, 5);
        const int c = w.addSeries(5, 6);
        const QString out = w.dir.file(QStringLiteral("single"));
        const QStringList args{QStringLiteral("--series"), QStringLiteral("%1,%2,%3").arg(a).arg(b).arg(c),
                               QStringLiteral("--single"), QStringLiteral("--out"), out};
        Result r = w.run(QStringLiteral("export"), args);
        QVERIFY2(r.exitCode == 0, qPrintable(report(r)));
        const QStringList names = writtenFiles(r.out);
        QCOMPARE(names.size(), 3);

        // The second name is taken by a folder now.
        QVERIFY(QDir(out).removeRecursively());
        QVERIFY(QDir().mkpath(names.at(1)));
        r = w.run(QStringLiteral("export"), args);
        QVERIFY2(r.exitCode == 1, qPrintable(report(r)));
        QCOMPARE(writtenFiles(r.out), names.mid(0, 1));
        QVERIFY2(r.err.contains(QLatin1String("export: 1 von 3 Dateien geschrieben")), qPrintable(report(r)));
        QVERIFY(QFileInfo(names.at(0)).isFile());
        QVERIFY(!QFileInfo::exists(names.at(2)));
    }

    // Upload runs: what the service receives, what is marked sent, the exit code and the text.
    void upload_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QStringList>("script"); // PROCEDURE=BEHAVIOUR, used in order
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QList<int>>("chunks");
        QTest::addColumn<QList<bool>>("sent"); // the two unsent series (250 and 3 weighings)
        QTest::addColumn<QString>("said");     // German, translated before comparing; or plain text
        QTest::addColumn<QString>("storedMode");

        const QStringList yes{QStringLiteral("--yes")};
        QTest::newRow("everything sent") << "1" << yes << QStringList() << 0 << QList<int>{100, 100, 50, 3}
                                         << QList<bool>{true, true}
                                         << "Die Daten wurden erfolgreich in die Datenbank gespeichert" << "1";
        QTest::newRow("no --yes") << "1" << QStringList() << QStringList() << 3 << QList<int>{}
                                  << QList<bool>{false, false} << "Nichts gesendet; --yes sendet die ungesendeten Messreihen" << "1";
        QTest::newRow("first run without destination") << "0" << yes << QStringList() << 3 << QList<int>{}
                                                       << QList<bool>{false, false} << "Noch kein Ziel gewählt ([Cloud] mode=0)" << "0";
        QTest::newRow("first run, cloud") << "0" << QStringList{"--yes", "--destination", "cloud"} << QStringList() << 0
                                          << QList<int>{100, 100, 50, 3} << QList<bool>{true, true}
                                          << "Die Daten wurden erfolgreich in die Datenbank gespeichert" << "1";
        // The own database is the central server of [Central]; here nobody listens there.
        QTest::newRow("first run, own database")
            << "0" << QStringList{"--yes", "--destination", "own"} << QStringList() << 1 << QList<int>{}
            << QList<bool>{false, false} << "nimmt keine Verbindung an"
            << "2";
        QTest::newRow("destination chosen before") << "1" << QStringList{"--yes", "--destination", "database"}
                                                   << QStringList() << 0 << QList<int>{100, 100, 50, 3}
                                                   << QList<bool>{true, true} << "--destination wird übergangen" << "1";
        QTest::newRow("own database") << "2" << yes << QStringList() << 1 << QList<int>{}
                                      << QList<bool>{false, false} << "nimmt keine Verbindung an"
                                      << "2";
        QTest::newRow("own database, no --yes") << "2" << QStringList() << QStringList() << 3 << QList<int>{}
                                                << QList<bool>{false, false} << "an den zentralen Server" << "2";
        QTest::newRow("last chunk refused") << "1" << yes
                                            << QStringList{"insert_measurements_array=ok", "insert_measurements_array=ok",
                                                           "insert_measurements_array=success-false"}
                                            << 1 << QList<int>{100, 100, 50, 3} << QList<bool>{false, true}
                                            << "upload: Fehlgeschlagen (1 Messreihen gesendet, 1 nicht gesendet)" << "1";
        QTest::newRow("last chunk Result 0") << "1" << yes
                                             << QStringList{"insert_measurements_array=ok", "insert_measurements_array=ok",
                                                            "insert_measurements_array=result-0"}
                                             << 1 << QList<int>{100, 100, 50, 3} << QList<bool>{false, true}
                                             << "upload: Fehlgeschlagen (1 Messreihen gesendet, 1 nicht gesendet)" << "1";
        // The series stops at its first refused chunk; the next series still goes.
        QTest::newRow("first chunk refused")
            << "1" << yes << QStringList{"insert_measurements_array=success-false"} << 1 << QList<int>{100, 3}
            << QList<bool>{false, true} << "upload: Fehlgeschlagen (1 Messreihen gesendet, 1 nicht gesendet)"
            << "1";
        QTest::newRow("plain http not allowed") << "1" << QStringList{"--yes", "--insecure-test"} << QStringList() << 1
                                                << QList<int>{} << QList<bool>{false, false}
                                                << "Die Adresse des Clouddienstes ist unverschlüsselt" << "1";
        QTest::newRow("header refused") << "1" << yes << QStringList{"insert_testseries=success-false"} << 1
                                        << QList<int>{3} << QList<bool>{false, true} << "Error beim Einlesen der Header"
                                        << "1";
        QTest::newRow("answer without Result")
            << "1" << yes << QStringList{"insert_testseries=missing:Result"} << 1 << QList<int>{}
            << QList<bool>{false, false} << "Die Antwort des Clouddienstes konnte nicht gelesen werden"
            << "1";
        // The weighings of the first series cannot be read to their end: the run stops with the
        // database's message and a failure, and nothing of that series leaves the PC.
        QTest::newRow("read error part-way")
            << "1" << yes << QStringList{"fail-reads-from=150"} << 1 << QList<int>{}
            << QList<bool>{false, false} << "integer overflow"
            << "1";
        QTest::newRow("HTTP error") << "1" << yes << QStringList{"insert_testseries=http-error"} << 1
                                    << QList<int>{} << QList<bool>{false, false}
                                    << "upload: Fehlgeschlagen (0 Messreihen gesendet, 2 nicht gesendet)"
                                    << "1";
        // Posts without an answer: the run stops, and every series left is counted as not sent.
        QTest::newRow("connection dropped at the second header")
            << "1" << yes << QStringList{"insert_testseries=ok", "insert_testseries=broken"} << 1
            << QList<int>{100, 100, 50} << QList<bool>{true, false}
            << "upload: Fehlgeschlagen (1 Messreihen gesendet, 1 nicht gesendet)"
            << "1";
    }
    void upload()
    {
        QFETCH(QString, mode);
        QFETCH(QStringList, args);
        QFETCH(QStringList, script);
        QFETCH(int, exitCode);
        QFETCH(QList<int>, chunks);
        QFETCH(QList<bool>, sent);
        QFETCH(QString, said);
        QFETCH(QString, storedMode);

        World w(mode);
        // A socket folder where no server listens.
        Settings().setValue(Keys::CentralHost, w.dir.path());
        if (args.removeAll(QStringLiteral("--insecure-test")) > 0)
            Settings().setValue(Keys::CloudAllowInsecure, QStringLiteral("0"));
        w.markSent(w.addSeries(9, 5)); // sent before: not offered again
        const int big = w.addSeries(3, 250);
        const int small = w.addSeries(4, 3);
        QHash<QString, QList<CloudSim::Behaviour>> scripted;
        for (const QString& s : script) {
            if (s.startsWith(QLatin1String("fail-reads-from="))) {
                // A view in the table's place whose weight turns into an integer overflow there.
                QSqlQuery q(w.dm->connection());
                QVERIFY(q.exec(QStringLiteral("ALTER TABLE measurements RENAME TO measurements_kept")));
                QVERIFY(q.exec(
                    QStringLiteral("CREATE VIEW measurements AS SELECT _id, testseries_id, CASE WHEN "
                                   "_id >= (SELECT min(_id) FROM measurements_kept WHERE testseries_id = "
                                   "%1) + %2 THEN abs(-9223372036854775807 - 1) ELSE value END AS value, "
                                   "mt, timestamp, number, gender1, gender FROM measurements_kept")
                        .arg(big)
                        .arg(s.section(QLatin1Char('='), 1).toInt())));
                continue;
            }
            CloudSim::Behaviour b;
            QVERIFY(CloudSim::parseBehaviour(s.section(QLatin1Char('='), 1), b));
            scripted[s.section(QLatin1Char('='), 0, 0)] << b;
        }
        for (auto it = scripted.cbegin(); it != scripted.cend(); ++it)
            w.sim.script(it.key(), it.value());

        const Result r = w.run(QStringLiteral("upload"), args);
        QVERIFY2(r.exitCode == exitCode, qPrintable(report(r)));
        QVERIFY2(QString(r.out + r.err).contains(w.dm->tr(said)), qPrintable(report(r)));
        QCOMPARE(w.chunkSizes(), chunks);
        QCOMPARE((QList<bool>{w.sent(big), w.sent(small)}), sent);
        QCOMPARE(Settings().value(Keys::CloudMode), storedMode);
        if (!chunks.isEmpty()) {
            QVERIFY2(r.out.contains(QLatin1String("Messreihe 1 von 2: wird gesendet")), qPrintable(report(r)));
            QVERIFY2(r.out.contains(QLatin1String("Messreihe 2 von 2: wird gesendet")), qPrintable(report(r)));
        }
        if (exitCode == 0) {
            QCOMPARE(w.sim.requests(QStringLiteral("insert_testseries")).size(), 2);
            QVERIFY2(r.out.contains(QStringLiteral("Messreihe 1 von 2: Kopf angenommen, 250 Wägungen gesendet")),
                     qPrintable(report(r)));
            QVERIFY2(r.out.contains(QLatin1String("Portal: https://portal.example.net/farm")), qPrintable(report(r)));
            // every weighing arrived once, under the service's id of its series
            int received = 0;
            for (const CloudSim::Series& s : w.sim.series())
                received += int(s.weighings.size());
            QCOMPARE(received, 253);
        }
        if (exitCode == 3 || storedMode == QLatin1String("2"))
            QVERIFY(w.sim.requests().isEmpty());
    }

    // Standard error holds the program's own words only, also in a session without a runtime
    // folder (cron, ssh): nothing for a figure read, one line for a failure.
    void standardErrorIsTheProgramsOwn()
    {
        World w;
        const int id = w.addSeries(3, 3000);
        CliOptions o;
        o.environment = QProcessEnvironment::systemEnvironment();
        o.environment.remove(QStringLiteral("XDG_RUNTIME_DIR"));
        const QStringList data{QStringLiteral("--data-dir"), w.dir.path(), QStringLiteral("stats"), QStringLiteral("--series")};
        CliRun r = runCli(data + QStringList{QString::number(id)}, o);
        QCOMPARE(r.exitCode, 0);
        QVERIFY2(r.err.isEmpty(), qPrintable(r.err));
        QVERIFY(!r.out.isEmpty());
        r = runCli(data + QStringList{QStringLiteral("999")}, o);
        QCOMPARE(r.exitCode, 2);
        QCOMPARE(r.err.count(QLatin1Char('\n')), 1);
        QVERIFY2(r.err.startsWith(QLatin1String("stats: ")), qPrintable(r.err));
    }

    // Commands that cannot do what they were asked: a non-zero exit code, the reason on standard
    // error, and nothing half written.
    void commandsThatFail_data()
    {
        QTest::addColumn<QString>("what");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QStringList>("said"); // on standard error
        QTest::newRow("generate on a read-only database")
            << "readonly" << 1 << QStringList{"readonly database", "generate: fehlgeschlagen; nicht jede Messreihe wurde in"};
        QTest::newRow("stats of a series that does not exist")
            << "stats" << 2 << QStringList{"stats: Es gibt keine Messreihe 999 in"};
        QTest::newRow("export onto a full disk")
            << "full" << 1 << QStringList{"Die Datei konnte nicht geschrieben werden:", "(Der Datenträger ist voll)"};
        // Less room than the file needs, but the reason is that nothing may be written there.
        QTest::newRow("export into a read-only file system")
            << "readonly-fs" << 1
            << QStringList{"Die Datei konnte nicht geschrieben werden:", "Read-only file system"};
    }
    void commandsThatFail()
    {
        QFETCH(QString, what);
        QFETCH(int, exitCode);
        QFETCH(QStringList, said);
        World w;
        const int id = w.addSeries(3, 3000);
        Result r;
        if (what == QLatin1String("readonly")) {
            // The database file may be read, not written; everything else in the folder may be.
            const QString db = w.dm->databasePath();
            w.dm.reset();
            QStringList wrapper;
            if (::geteuid() == 0) {
                // Root writes anything: the command runs as a user without root rights.
                if (QStandardPaths::findExecutable(QStringLiteral("setpriv")).isEmpty())
                    QSKIP("setpriv is needed to run without root rights");
                QVERIFY(QFile::setPermissions(w.dir.path(), QFileDevice::Permissions(0x7777)));
                QDirIterator it(w.dir.path(), QDir::AllEntries | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
                while (it.hasNext())
                    QFile::setPermissions(it.next(), QFileDevice::Permissions(0x7777));
                wrapper = QStringList{QStringLiteral("setpriv"), QStringLiteral("--reuid=65534"),
                                      QStringLiteral("--regid=65534"), QStringLiteral("--clear-groups")};
            }
            QVERIFY(QFile::setPermissions(db, QFileDevice::ReadOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther));
            r = w.run(QStringLiteral("generate"),
                      {QStringLiteral("gaustest"), QStringLiteral("--days"), QStringLiteral("2"), QStringLiteral("--per-day"),
                       QStringLiteral("10"), QStringLiteral("--house"), QStringLiteral("5"), QStringLiteral("--sn"),
                       QStringLiteral("RO-1"), QStringLiteral("--mean"), QStringLiteral("1450"), QStringLiteral("--kind"),
                       QStringLiteral("M")},
                      wrapper);
            w.dm = std::make_unique<AppContext>(w.dialogs);
            QSqlQuery q(w.dm->connection());
            QVERIFY(q.exec(QStringLiteral("SELECT count(*) FROM testseries")));
            QVERIFY(q.next());
            QCOMPARE(q.value(0).toInt(), 1);
        } else if (what == QLatin1String("stats")) {
            r = w.run(QStringLiteral("stats"), {QStringLiteral("--series"), QStringLiteral("999")});
            QVERIFY2(r.out.isEmpty(), qPrintable(report(r)));
        } else {
            // A file system of 16 KiB on the output folder, in a mount namespace of the command's own.
            const QString out = w.dir.file(QStringLiteral("out"));
            QVERIFY(QDir().mkpath(out));
            if (QStandardPaths::findExecutable(QStringLiteral("unshare")).isEmpty())
                QSKIP("unshare is needed for a small file system");
            const QString options =
                what == QLatin1String("full") ? QStringLiteral("size=16k") : QStringLiteral("ro,size=16k");
            const QString script = QStringLiteral("mount -t tmpfs -o %1 tmpfs \"$0\" || exit 97; \"$@\"; "
                                                  "rc=$?; echo \"left:[$(ls -A \"$0\")]\"; exit $rc")
                                       .arg(options);
            r = w.run(QStringLiteral("export"),
                      {QStringLiteral("--series"), QString::number(id), QStringLiteral("--out"), out + QLatin1Char('/')},
                      {QStringLiteral("unshare"), QStringLiteral("-rm"), QStringLiteral("sh"), QStringLiteral("-c"), script, out});
            if (r.exitCode == 97)
                QSKIP("no small file system can be mounted here");
            QVERIFY2(r.out.contains(QStringLiteral("left:[]")), qPrintable(report(r)));
            QVERIFY2(r.err.contains(QDir::toNativeSeparators(out)), qPrintable(report(r)));
        }
        QVERIFY2(r.exitCode == exitCode, qPrintable(report(r)));
        for (const QString& s : said)
            QVERIFY2(r.err.contains(s), qPrintable(report(r)));
        if (what != QLatin1String("full"))
            QVERIFY2(!r.err.contains(QStringLiteral("Der Datenträger ist voll")), qPrintable(report(r)));
    }

    // Nothing unsent: no request, the up-to-date text, exit code 0.
    void uploadNothingToSend()
    {
        World w;
        w.markSent(w.addSeries(3, 10));
        const Result r = w.run(QStringLiteral("upload"), {QStringLiteral("--yes")});
        QVERIFY2(r.exitCode == 0, qPrintable(report(r)));
        QVERIFY2(r.out.contains(w.dm->tr(QStringLiteral("Ihre Datenbank ist auf dem aktuellsten Stand!"))),
                 qPrintable(report(r)));
        QVERIFY(w.sim.requests().isEmpty());
        QVERIFY(!r.out.contains(QLatin1String("wird gesendet")));
    }

    // Nobody listens at the endpoint: a message, exit code 1, nothing marked sent.
    void uploadDeadService()
    {
        quint16 port = 0;
        {
            QTcpServer s;
            QVERIFY(s.listen(QHostAddress::LocalHost));
            port = s.serverPort();
        }
        World w(QStringLiteral("1"), QStringLiteral("http://127.0.0.1:%1/android").arg(port));
        const int id = w.addSeries(3, 10);
        const Result r = w.run(QStringLiteral("upload"), {QStringLiteral("--yes")});
        QVERIFY2(r.exitCode == 1, qPrintable(report(r)));
        QVERIFY2(r.err.contains(QLatin1String("refused"), Qt::CaseInsensitive), qPrintable(report(r)));
        QVERIFY2(r.err.contains(QLatin1String("upload: Fehlgeschlagen")), qPrintable(report(r)));
        QVERIFY2(r.out.contains(QStringLiteral("Clouddienst: http://127.0.0.1:%1/android").arg(port)), qPrintable(report(r)));
        QVERIFY(!w.sent(id));
        QVERIFY(w.sim.requests().isEmpty());
    }
};

QTEST_GUILESS_MAIN(TstExchangeCli)
#include "tst_cli.moc"
