// floka-cli speaks one language per run: the data folder's, or the one --lang names, in its own
// lines as in the texts that come from the core. The real program on a data folder with the
// shipped translations.
#include "core/db/schema.h"
#include "cliprocess.h"
#include "core/i18n/translator.h"
#include "support/testenv.h"
#include "tsv.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QtTest>
#include <memory>

namespace {

struct Result
{
    int exitCode = -1;
    QString out;
    QString err;
};

// Qt's own notes on standard error (a missing runtime folder) are no line of the program's.
QString withoutQtNotes(const QString& text)
{
    QStringList kept;
    for (const QString& line : text.split(QLatin1Char('\n')))
        if (!line.startsWith(QLatin1String("QStandardPaths:"))) kept << line;
    return kept.join(QLatin1Char('\n'));
}

// The German pieces of the rows that a text in language column `lang` must not hold: the parts
// between placeholders that read as words, and that no text of that language holds anyway.
QStringList germanPieces(const QList<TranslationTsv::Row>& rows, const QString& lang)
{
    auto textOf = [&lang](const TranslationTsv::Row& r) {
        return lang == QLatin1String("en")   ? r.en
               : lang == QLatin1String("cn") ? r.zh
               : lang == QLatin1String("ru") ? r.ru
                                             : r.es;
    };
    QString everything;
    for (const TranslationTsv::Row& r : rows)
        everything += textOf(r) + QLatin1Char('\n');
    static const QRegularExpression placeholder(QStringLiteral("%\\d+"));
    QStringList pieces;
    for (const TranslationTsv::Row& r : rows) {
        if (r.de == textOf(r)) continue;
        for (QString p : r.de.split(placeholder)) {
            p = p.trimmed();
            if (p.size() >= 10 && p.contains(QLatin1Char(' ')) && !everything.contains(p) &&
                !pieces.contains(p))
                pieces << p;
        }
    }
    return pieces;
}

} // namespace

class TstCliLanguage : public QObject
{
    Q_OBJECT

    std::unique_ptr<TempDataDir> m_dir;
    std::unique_ptr<Translator> m_tr;

    void prepare(const QString& lang, const QString& extraSettings = QString())
    {
        m_dir = std::make_unique<TempDataDir>();
        m_dir->writeSettings(QStringLiteral("[General]\nlang=%1\nunit=g\n").arg(lang) + extraSettings);
        QVERIFY(TranslatorFile::installShipped(m_dir->path(), qEnvironmentVariable("FLOKA_BINARY_DIR")));
    }
    // The texts as the program should print them, from the same file.
    void speak(const QString& lang)
    {
        m_tr = std::make_unique<Translator>();
        m_tr->startLanguage(lang);
    }
    QString text(const char* german) { return m_tr->translate(QString::fromUtf8(german)); }

    Result run(const QStringList& args) const
    {
        const CliRun run = runCli(QStringList{QStringLiteral("--data-dir"), m_dir->path()} + args);
        Result r;
        r.out = run.out;
        r.err = withoutQtNotes(run.err);
        r.exitCode = run.exitCode;
        return r;
    }

private Q_SLOTS:
    void cleanup()
    {
        m_tr.reset();
        m_dir.reset();
    }

    // The command's own lines, before and after it opened the database, in the language chosen.
    void linesInTheChosenLanguage_data()
    {
        QTest::addColumn<QString>("folder"); // [General] lang of the data folder
        QTest::addColumn<QString>("option"); // --lang, empty for none
        QTest::addColumn<QString>("spoken");
        for (const char* code : {"de", "en", "cn", "ru", "es"})
            QTest::addRow("data folder %s", code)
                << QString::fromLatin1(code) << QString() << QString::fromLatin1(code);
        QTest::newRow("--lang ru over de")
            << QStringLiteral("de") << QStringLiteral("ru") << QStringLiteral("ru");
        QTest::newRow("--lang de over cn")
            << QStringLiteral("cn") << QStringLiteral("de") << QStringLiteral("de");
        QTest::newRow("--lang zh is cn")
            << QStringLiteral("en") << QStringLiteral("zh") << QStringLiteral("cn");
    }
    void linesInTheChosenLanguage()
    {
        QFETCH(QString, folder);
        QFETCH(QString, option);
        QFETCH(QString, spoken);
        prepare(folder);
        speak(spoken);
        const QStringList lang =
            option.isEmpty() ? QStringList() : QStringList{QStringLiteral("--lang"), option};
        if (spoken != QLatin1String("de"))
            QVERIFY(text("Datenordner: %1") != QLatin1String("Datenordner: %1"));

        Result r = run(lang + QStringList{QStringLiteral("info")});
        QCOMPARE(r.exitCode, 0);
        const QString db = QDir(m_dir->path()).filePath(QStringLiteral("floka.db"));
        QCOMPARE(r.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts),
                 (QStringList{text("Datenordner: %1").arg(m_dir->path()), text("Datenbankdatei: %1").arg(db),
                              text("Datenbankversion: %1").arg(Schema::CurrentVersion), text("Messreihen: %1").arg(0),
                              text("Wägungen: %1").arg(0)}));

        // Refused before the database is opened.
        r = run(lang + QStringList{QStringLiteral("export"), QStringLiteral("--series"),
                                   QStringLiteral("1,1"), QStringLiteral("--out"),
                                   m_dir->file(QStringLiteral("x.csv"))});
        QCOMPARE(r.exitCode, 2);
        QCOMPARE(r.err.trimmed(),
                 QStringLiteral("export: ") + text("Die Messreihe %1 steht zweimal in --series").arg(1));

        r = run(lang + QStringList{QStringLiteral("weigh")});
        QCOMPARE(r.exitCode, 2);
        QCOMPARE(r.err.trimmed(), text("floka-cli: unbekannter Befehl \"%1\"; siehe floka-cli --help")
                                      .arg(QStringLiteral("weigh")));

        // A line of the command beside a text of the core: both in one language.
        r = run(lang + QStringList{QStringLiteral("readout"), QStringLiteral("--port"),
                                   QStringLiteral("COM9"), QStringLiteral("--all")});
        QCOMPARE(r.exitCode, 1);
        QVERIFY2(r.out.contains(text("Gespeicherte Messreihen: %1").arg(0)), qPrintable(r.out));
        QVERIFY2(r.err.contains(text("Gesucht an: %1").arg(QStringLiteral("COM9"))), qPrintable(r.err));
    }

    // What the database says while it opens (a damaged file, an empty one) comes before any
    // command has loaded its language, and still speaks the one asked for.
    void openingMessagesInTheChosenLanguage_data()
    {
        QTest::addColumn<QString>("file");   // damaged, empty
        QTest::addColumn<QString>("folder"); // [General] lang
        QTest::addColumn<QString>("option"); // --lang, empty for none
        QTest::addColumn<QString>("spoken");
        for (const char* file : {"damaged", "empty"}) {
            QTest::addRow("%s, --lang ru over en", file) << file << "en" << "ru" << "ru";
            QTest::addRow("%s, --lang es over de", file) << file << "de" << "es" << "es";
            QTest::addRow("%s, data folder cn", file) << file << "cn" << "" << "cn";
        }
    }
    void openingMessagesInTheChosenLanguage()
    {
        QFETCH(QString, file);
        QFETCH(QString, folder);
        QFETCH(QString, option);
        QFETCH(QString, spoken);
        prepare(folder);
        speak(spoken);
        const QString db = m_dir->file(QStringLiteral("floka.db"));
        if (file == QLatin1String("damaged")) {
            {
                QSqlDatabase c = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("fixture"));
                c.setDatabaseName(db);
                QVERIFY(c.open());
                QSqlQuery q(c);
                QVERIFY(q.exec(QStringLiteral("CREATE TABLE t (x INTEGER)")));
                QVERIFY(q.exec(QStringLiteral("WITH RECURSIVE s(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM s "
                                              "WHERE i < 20000) INSERT INTO t SELECT i FROM s")));
                q.finish();
                c.close();
            }
            QSqlDatabase::removeDatabase(QStringLiteral("fixture"));
            // Two pages in the middle of the file get garbage headers.
            QFile f(db);
            QVERIFY(f.open(QIODevice::ReadWrite));
            const qint64 page = 4096, middle = f.size() / page / 2;
            for (qint64 p : {middle, middle + 1}) {
                QVERIFY(f.seek(p * page));
                QCOMPARE(f.write(QByteArray(64, '\xa5')), 64);
            }
        } else {
            QFile f(db);
            QVERIFY(f.open(QIODevice::WriteOnly));
        }
        const QStringList lang =
            option.isEmpty() ? QStringList() : QStringList{QStringLiteral("--lang"), option};
        const Result r = run(lang + QStringList{QStringLiteral("info")});
        QCOMPARE(r.exitCode, 1);
        const QString head =
            file == QLatin1String("empty")
                ? text("Die Datenbankdatei %1 ist leer: sie enthält keine Tabellen. Es wird keine neue Datenbank "
                       "darin angelegt. Spielen Sie eine Sicherung zurück oder löschen Sie die Datei, damit eine "
                       "neue Datenbank angelegt wird.")
                : text("Die Datenbank %1 ist beschädigt und wird weder gelesen noch beschrieben. Bitte stellen "
                       "Sie eine Sicherung wieder her.");
        QVERIFY(!head.startsWith(QLatin1String("Die Datenbank")));
        QVERIFY2(r.err.startsWith(text("Fehler: %1").arg(head.arg(db))), qPrintable(r.err));
        if (file == QLatin1String("empty")) QCOMPARE(QFileInfo(db).size(), 0);
    }

    // floka-cli runs started at the same moment on a new data folder (cron jobs of one minute)
    // all find the translations whole and speak the language asked for; none of them meets the
    // other's database or translation file half made.
    void newFolderStartedSeveralAtOnce()
    {
        // The expected texts from a folder of their own; the runs get new ones.
        prepare(QStringLiteral("ru"));
        speak(QStringLiteral("ru"));
        const QString expected = text("Datenordner: %1");
        QVERIFY(expected != QLatin1String("Datenordner: %1"));
        const QString shipped = QDir(qEnvironmentVariable("FLOKA_BINARY_DIR")).filePath(TranslatorFile::FileName);
        QFile shippedFile(shipped);
        QVERIFY(shippedFile.open(QIODevice::ReadOnly));
        const QByteArray shippedBytes = shippedFile.readAll();
        for (int round = 0; round < 4; ++round) {
            QTemporaryDir base;
            const QString folder = base.filePath(QStringLiteral("new"));
            std::vector<std::unique_ptr<QProcess>> runs;
            for (int i = 0; i < 5; ++i) {
                runs.push_back(std::make_unique<QProcess>());
                startCli(*runs.back(), {QStringLiteral("--data-dir"), folder, QStringLiteral("--lang"),
                                        QStringLiteral("ru"), QStringLiteral("info")});
            }
            for (auto& p : runs) {
                const CliRun r = finishCli(*p);
                QVERIFY2(r.exitCode == 0, qPrintable(QStringLiteral("round %1: exit %2\n%3%4")
                                                         .arg(round)
                                                         .arg(r.exitCode)
                                                         .arg(r.out, r.err)));
                QVERIFY2(r.out.startsWith(expected.arg(folder)), qPrintable(r.out));
                QVERIFY2(withoutQtNotes(r.err).trimmed().isEmpty(), qPrintable(r.err));
            }
            QFile copy(QDir(folder).filePath(TranslatorFile::FileName));
            QVERIFY(copy.open(QIODevice::ReadOnly));
            QVERIFY(copy.readAll() == shippedBytes);
            const QStringList left = QDir(folder).entryList(QDir::Files);
            for (const QString& name : left)
                QVERIFY2(!name.contains(QLatin1String(".part")) && !name.contains(QLatin1String(".new-")),
                         qPrintable(left.join(QLatin1Char(' '))));
        }
    }

    // A run in another language than German holds no German text of the translation rows, in
    // its own lines or in those of the core.
    void noGermanInAnotherLanguage_data()
    {
        QTest::addColumn<QString>("lang");
        for (const char* code : {"en", "cn", "ru", "es"})
            QTest::newRow(code) << QString::fromLatin1(code);
    }
    void noGermanInAnotherLanguage()
    {
        QFETCH(QString, lang);
        prepare(lang, QStringLiteral("[Cloud]\nmode=0\n"));
        speak(lang);
        QStringList problems, pieces;
        QList<TranslationTsv::Row> rows;
        const QDir i18n(sourcePath(QStringLiteral("resources/i18n")));
        for (const QString& f : i18n.entryList({QStringLiteral("*.tsv")}, QDir::Files)) {
            const TranslationTsv::Result t = TranslationTsv::read(i18n.filePath(f));
            rows << t.rows;
            problems << t.problems;
        }
        QVERIFY2(problems.isEmpty(), qPrintable(problems.join(QLatin1Char('\n'))));
        pieces = germanPieces(rows, lang);
        QVERIFY2(pieces.size() > 100, qPrintable(QString::number(pieces.size())));

        const QString out = m_dir->file(QStringLiteral("out/"));
        const QList<QStringList> runs{
            {"generate", "gaustest", "--days", "2", "--per-day", "20", "--house", "3", "--sn", "2313-0124",
             "--mean", "400", "--kind", "M", "--seed", "3"},
            {"info"},
            {"stats", "--series", "1"},
            {"stats", "--series", "9"},
            {"export", "--series", "1,2", "--together", "--out", out},
            {"export", "--series", "1,2", "--out", out},
            {"flock", "checkin", "--house", "3", "--name", "A", "--breed", "B", "--origin", "C", "--hatch",
             "2024-02-28", "--checkin", "2024-03-01"},
            {"flock", "checkin", "--house", "3", "--name", "A", "--breed", "B", "--origin", "C", "--hatch",
             "2024-02-28", "--checkin", "2024-03-01"},
            {"flock", "target", "--house", "3", "--none"},
            {"flock", "checkout", "--house", "3", "--date", "2024-04-30"},
            {"flock", "chart", "--house", "7", "--out", m_dir->file(QStringLiteral("c.png"))},
            {"target", "show", "nix"},
            {"target", "import", m_dir->file(QStringLiteral("missing.csv")), "--name", "x"},
            {"upload", "--yes"},
            {"readout", "--port", "COM9", "--all"},
            {"readout", "--since", "gestern"},
            {"scale", "info", "--port", "COM9"},
            {"report-demo", "--pages", "0"},
        };
        QString all;
        for (const QStringList& args : runs) {
            const Result r = run(args);
            QVERIFY2(r.exitCode >= 0, qPrintable(args.join(QLatin1Char(' '))));
            all += r.out + r.err;
        }
        // The runs said what they did, in the language asked for.
        QVERIFY2(all.contains(text("Messreihe %1: %2 Wägungen").arg(1).arg(20)), qPrintable(all));
        QVERIFY2(all.contains(text("Gespeicherte Messreihen: %1").arg(0)), qPrintable(all));
        QStringList found;
        for (const QString& p : pieces)
            if (all.contains(p)) found << p;
        QVERIFY2(found.isEmpty(), qPrintable(QStringLiteral("German in the %1 run: \"%2\"\n%3")
                                                 .arg(lang, found.join(QStringLiteral("\", \"")), all)));
    }
};

QTEST_GUILESS_MAIN(TstCliLanguage)
#include "tst_cli.moc"
