// The Translator.sqlite the build makes from resources/i18n/*.tsv, as a new data folder gets it.

#include "core/app/settings.h"
#include "core/db/appcontext.h"
#include "core/i18n/translator.h"
#include "support/fakedialogs.h"
#include "support/testenv.h"
#include "translatorfixture.h"
#include "tsv.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QSet>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>
#include <sys/stat.h>

namespace {

// Build folder holding the shipped Translator.sqlite and the mktranslator tool, read from
// FLOKA_BINARY_DIR.
QString binaryDir()
{
    return qEnvironmentVariable("FLOKA_BINARY_DIR");
}

// The table names in the order languageList reports them. This is also the zh, de, en, ru, es
// order in which each source row's columns are compared.
const QStringList Tables = {QStringLiteral("Chinese 中文"), QStringLiteral("Deutsch"), QStringLiteral("English"),
                            QStringLiteral("Russian Русский"), QStringLiteral("Spanish Español")};

} // namespace

class TstShipped : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        // Later tests read this file directly, so if it is absent the whole test case stops here.
        QVERIFY2(QFileInfo::exists(QDir(binaryDir()).filePath(TranslatorFile::FileName)),
                 "Translator.sqlite is missing from the build folder");
    }

    void newDataFolderStartsInEnglish()
    {
        TempDataDir dir;
        QVERIFY(TranslatorFile::installShipped(dir.path(), binaryDir()));
        Translator t;
        // No settings.ini: the default language code.
        QCOMPARE(t.startLanguage(Settings().value(Keys::Lang)), int(UiLanguage::English));
        QCOMPARE(t.languageList()->items(), Tables);
        QCOMPARE(t.currentTable(), QStringLiteral("English"));
        // Keys are the German texts, so Abbrechen comes back as the English Cancel.
        QCOMPARE(t.translate(QStringLiteral("Abbrechen")), QStringLiteral("Cancel"));
    }

    void eachLanguageShowsItsTexts_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("yes");
        QTest::addColumn<QString>("cancel");
        QTest::newRow("cn") << QStringLiteral("cn") << QStringLiteral("是") << QStringLiteral("取消");
        QTest::newRow("de") << QStringLiteral("de") << QStringLiteral("Ja") << QStringLiteral("Abbrechen");
        QTest::newRow("en") << QStringLiteral("en") << QStringLiteral("Yes") << QStringLiteral("Cancel");
        QTest::newRow("ru") << QStringLiteral("ru") << QStringLiteral("Да") << QStringLiteral("Отмена");
        QTest::newRow("es") << QStringLiteral("es") << QStringLiteral("Sí") << QStringLiteral("Cancelar");
    }
    void eachLanguageShowsItsTexts()
    {
        QFETCH(QString, code);
        QFETCH(QString, yes);
        QFETCH(QString, cancel);
        TempDataDir dir;
        QVERIFY(TranslatorFile::installShipped(dir.path(), binaryDir()));
        Translator t;
        // Start in another language first: switching must replace every shipped text.
        t.startLanguage(code == QLatin1String("en") ? QStringLiteral("ru") : QStringLiteral("en"));
        // positionOfCode turns the code into the position that selectLanguage takes.
        t.selectLanguage(UiLanguage::positionOfCode(code));
        QCOMPARE(t.translate(QStringLiteral("Ja")), yes);
        QCOMPARE(t.translate(QStringLiteral("Abbrechen")), cancel);
        // "Ok" shares the key of "OK".
        QCOMPARE(t.translate(QStringLiteral("Ok")), t.translate(QStringLiteral("OK")));
    }

    // Translation files as a farm PC may hold them after a crash or a copy gone wrong. Each is
    // set aside unchanged, the shipped translations take its place, and the user is told once.
    void damagedFiles_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("random bytes") << "random";
        QTest::newRow("cut in half") << "truncated";
        QTest::newRow("overwritten pages") << "pages";
        QTest::newRow("another program's database") << "foreign";
        QTest::newRow("a text file") << "text";
    }
    void damagedFiles()
    {
        // Each kind builds the bytes that land at TranslatorFile::path() before any translator
        // opens it.
        QFETCH(QString, kind);
        TempDataDir dir;
        QFile shippedFile(QDir(binaryDir()).filePath(TranslatorFile::FileName));
        QVERIFY(shippedFile.open(QIODevice::ReadOnly));
        const QByteArray shipped = shippedFile.readAll();
        QByteArray bytes;
        if (kind == QLatin1String("random")) {
            // A fixed seed gives the same 16384 bytes on every run. The top byte of each step is
            // kept, since the low bits of a power-of-two-modulus generator repeat with short
            // periods.
            quint32 x = 12345;
            for (int i = 0; i < 16384; ++i) {
                x = x * 1103515245u + 12345u;
                bytes.append(char(x >> 24));
            }
        } else if (kind == QLatin1String("truncated")) {
            // Half the shipped file, so the start of the file is intact but everything after the
            // cut is gone.
            bytes = shipped.left(shipped.size() / 2);
        } else if (kind == QLatin1String("pages")) {
            bytes = shipped;
            // The pages of the English table, filled with one byte.
            bytes.replace(18 * 4096, 3 * 4096, QByteArray(3 * 4096, 'Z'));
        } else if (kind == QLatin1String("text")) {
            // Semicolon-separated text, not a database.
            bytes = "Bezeichnung;Original;Translation\nDatei;Datei;File\n";
        }
        if (kind == QLatin1String("foreign")) {
            // This starts from writeTranslatorFile with no rows and then adds a persons table
            // under its own connection name. The resulting bytes are read back for the comparison
            // with the kept copy.
            writeTranslatorFile(TranslatorFile::path(), {});
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("foreign"));
            db.setDatabaseName(TranslatorFile::path());
            QVERIFY(db.open());
            QSqlQuery(db).exec(QStringLiteral("CREATE TABLE persons (name TEXT, age INTEGER)"));
            QSqlQuery(db).exec(QStringLiteral("INSERT INTO persons VALUES ('Anna', 41)"));
            db.close();
            // The handle is dropped before removeDatabase, which expects no QSqlDatabase copy of
            // the connection to remain in use.
            db = QSqlDatabase();
            QSqlDatabase::removeDatabase(QStringLiteral("foreign"));
            QFile f(TranslatorFile::path());
            QVERIFY(f.open(QIODevice::ReadOnly));
            bytes = f.readAll();
        } else {
            QFile f(TranslatorFile::path());
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(bytes);
        }
        // The repair copies from here, and the settings ask for English, so the start below loads
        // English from the restored file.
        TranslatorFile::setShippedDir(binaryDir());
        dir.writeSettings(QStringLiteral("[General]\nlang=en\n"));

        FakeDialogs dialogs;
        AppContext dm(dialogs);
        QSignalSpy damaged(&dm.translator(), &Translator::fileDamaged);
        // The start still succeeds in English. The damage is signalled exactly once, and the
        // translations come from the shipped file.
        QCOMPARE(dm.translator().startLanguage(Settings().value(Keys::Lang)), int(UiLanguage::English));
        QCOMPARE(damaged.size(), 1);
        QCOMPARE(dm.translator().translate(QStringLiteral("Abbrechen")), QStringLiteral("Cancel"));
        // Told once, in the language just loaded, naming the file and where it was kept.
        QCOMPARE(dialogs.messages().size(), 1);
        const QString text = dialogs.messages().first();
        QVERIFY2(text.contains(TranslatorFile::path()), qPrintable(text));
        // The message names both the damaged path and the .damaged copy beside it.
        QVERIFY2(text.contains(TranslatorFile::path() + QStringLiteral(".damaged")), qPrintable(text));
        QVERIFY2(text.contains(QStringLiteral("The translations supplied with the program are used.")),
                 qPrintable(text));
        // The user's file is kept as it was; the shipped one is in its place.
        QFile kept(TranslatorFile::path() + QStringLiteral(".damaged"));
        QVERIFY(kept.open(QIODevice::ReadOnly));
        // The set-aside copy holds exactly the bytes written, and the file now in place matches
        // the shipped one byte for byte.
        QCOMPARE(kept.readAll(), bytes);
        QFile now(TranslatorFile::path());
        QVERIFY(now.open(QIODevice::ReadOnly));
        QCOMPARE(now.readAll(), shipped);
        // Logged.
        QString log;
        // The contents of every file in the Protokoll folder are joined, since the entry may be in
        // any of them.
        for (const QString& name : QDir(dir.file(QStringLiteral("Protokoll"))).entryList(QDir::Files)) {
            QFile f(dir.file(QStringLiteral("Protokoll/")) + name);
            QVERIFY(f.open(QIODevice::ReadOnly));
            log += QString::fromUtf8(f.readAll());
        }
        QVERIFY2(log.contains(QStringLiteral("Übersetzungsdatei beschädigt")), qPrintable(log));
        // Later loads say nothing more.
        dm.translator().selectLanguage(UiLanguage::German);
        dm.translator().startLanguage(QStringLiteral("ru"));
        QCOMPARE(dialogs.messages().size(), 1);
        QCOMPARE(dm.translator().translate(QStringLiteral("Abbrechen")), QStringLiteral("Отмена"));
    }

    // The copy in a data folder gets the rights the user's umask gives every other new file,
    // whatever the installed file's rights are, and stays writable by its owner.
    void copyFollowsTheUmask_data()
    {
        QTest::addColumn<int>("mask");
        // The expected rights are 0666 without the mask bits: 022 gives 0644, 077 gives 0600, and
        // 002 gives 0664.
        QTest::newRow("022") << 022;
        QTest::newRow("077") << 077;
        QTest::newRow("002") << 002;
    }
    void copyFollowsTheUmask()
    {
        QFETCH(int, mask);
        TempDataDir dir;
        // An installed file readable by everybody and writable by nobody.
        QTemporaryDir program;
        const QString shipped = QDir(program.path()).filePath(TranslatorFile::FileName);
        QVERIFY(QFile::copy(QDir(binaryDir()).filePath(TranslatorFile::FileName), shipped));
        // The source is made 0444, so a copy that took over the source's rights would fail the
        // check below.
        QVERIFY(QFile::setPermissions(shipped, QFileDevice::ReadOwner | QFileDevice::ReadGroup |
                                                   QFileDevice::ReadOther));
        // umask is process-wide, so it is restored before any check; a failing check cannot then
        // leave it changed for later tests.
        const mode_t before = ::umask(mode_t(mask));
        const bool installed = TranslatorFile::installShipped(dir.path(), program.path());
        ::umask(before);
        QVERIFY(installed);
        struct stat st
        {
        };
        QCOMPARE(::stat(QFile::encodeName(TranslatorFile::path()).constData(), &st), 0);
        // Only the permission bits are compared; the file type bits are masked off.
        QCOMPARE(int(st.st_mode & 0777), 0666 & ~mask);
        // The copy is whole.
        QCOMPARE(QFileInfo(TranslatorFile::path()).size(), QFileInfo(shipped).size());
    }

    void intactFileIsLeftAlone()
    {
        TempDataDir dir;
        QVERIFY(TranslatorFile::installShipped(dir.path(), binaryDir()));
        const QDateTime before = QFileInfo(TranslatorFile::path()).lastModified();
        FakeDialogs dialogs;
        AppContext dm(dialogs);
        QSignalSpy damaged(&dm.translator(), &Translator::fileDamaged);
        // Starting in German on an intact installed copy must not signal, ask, set a copy aside or
        // touch the file.
        dm.translator().startLanguage(QStringLiteral("de"));
        QCOMPARE(damaged.size(), 0);
        QVERIFY(dialogs.asked.isEmpty());
        QVERIFY(!QFileInfo::exists(TranslatorFile::path() + QStringLiteral(".damaged")));
        QCOMPARE(QFileInfo(TranslatorFile::path()).lastModified(), before);
    }

    void everySourceRowIsInEveryTable()
    {
        const QString file = QDir(binaryDir()).filePath(TranslatorFile::FileName);
        const QDir src(sourcePath(QStringLiteral("resources/i18n")));
        QSet<QString> seen;
        int checked = 0;
        QStringList faults;
        // Files are read in name order, so when a key is duplicated the first row wins, just as in
        // the built file.
        for (const QString& f : src.entryList({QStringLiteral("*.tsv")}, QDir::Files, QDir::Name)) {
            for (const TranslationTsv::Row& r : TranslationTsv::read(src.filePath(f)).rows) {
                const QString key = translationKey(r.de);
                // Faulty rows are left out of the file; the completeness test names them.
                if (key.isEmpty() || key != r.key || seen.contains(key.toLower()))
                    continue;
                seen.insert(key.toLower());
                const QStringList expected = {r.zh, r.de, r.en, r.ru, r.es};
                for (int i = 0; i < Tables.size(); ++i) {
                    const StoredRow s = readStoredRow(file, Tables.at(i), key);
                    // Mismatches are collected and reported together rather than stopping at the
                    // first.
                    if (!s.found || s.original != r.de || s.translation != expected.at(i))
                        faults << QStringLiteral("%1:%2 %3 in %4: \"%5\"").arg(f).arg(r.line).arg(key, Tables.at(i),
                                                                                         s.translation);
                }
                ++checked;
            }
        }
        // This stops an empty or unread source folder from passing with nothing checked.
        QVERIFY(checked >= 10);
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QLatin1Char('\n'))));
        // Each table must hold exactly the checked rows, so no row beyond the sources can be
        // present.
        for (const QString& t : Tables)
            QCOMPARE(storedRowCount(file, t), checked);
    }

    void toolLeavesFaultyRowsOut()
    {
        QTemporaryDir tmp;
        const QString tsv = tmp.filePath(QStringLiteral("x.tsv"));
        QFile f(tsv);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("key\tde\ten\tzh\tru\tes\n"
                "Stall\tStall\tHouse\t鸡舍\tПтичник\tNave\n"
                "Zeile1Zeile2\tZeile 1\\nZeile 2 \tLine 1\\nLine 2 \t第1行\\n第2行 \tСтрока 1\\nСтрока 2 \tLínea 1\\nLínea 2 \n"
                "kurz\tkurz\tshort\n"
                "STALL\tSTALL:\tBarn\t鸡舍\tПтичник\tNave\n"
                "\t---\tdash\tdash\tdash\tdash\n");
        f.close();
        const QString out = tmp.filePath(QStringLiteral("T.sqlite"));
        QProcess p;
        // The output file comes first, then the source files.
        p.start(QDir(binaryDir()).filePath(QStringLiteral("mktranslator")), {out, tsv});
        QVERIFY(p.waitForFinished(30000));
        // Faulty rows only produce warnings on stderr; the run itself still exits with 0.
        QCOMPARE(p.exitCode(), 0);
        const QString warnings = QString::fromUtf8(p.readAllStandardError());
        QVERIFY2(warnings.contains(QLatin1String("x.tsv:4")), qPrintable(warnings)); // short row
        QVERIFY2(warnings.contains(QLatin1String("x.tsv:5")), qPrintable(warnings)); // key given twice
        QVERIFY2(warnings.contains(QLatin1String("x.tsv:6")), qPrintable(warnings)); // no key
        // Only the two good rows remain in each table.
        for (const QString& t : Tables)
            QCOMPARE(storedRowCount(out, t), 2);
        QCOMPARE(readStoredRow(out, QStringLiteral("English"), QStringLiteral("Stall")).translation,
                 QStringLiteral("House"));
        // Line breaks and the blank at the end survive.
        QCOMPARE(readStoredRow(out, QStringLiteral("English"), QStringLiteral("Zeile1Zeile2")).translation,
                 QStringLiteral("Line 1\nLine 2 "));
        QCOMPARE(readStoredRow(out, QStringLiteral("Deutsch"), QStringLiteral("Zeile1Zeile2")).translation,
                 QStringLiteral("Zeile 1\nZeile 2 "));
    }
};

QTEST_GUILESS_MAIN(TstShipped)
#include "tst_shipped.moc"
