// The Translator.sqlite the build makes from resources/i18n/*.tsv, as a new data folder gets it.

#include "core/app/settings.h"
#include "core/i18n/translator.h"
#include "support/testenv.h"
#include "translatorfixture.h"
#include "tsv.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QSet>
#include <QTemporaryDir>
#include <QtTest>

namespace {

QString binaryDir()
{
    return qEnvironmentVariable("FLOKA_BINARY_DIR");
}

const QStringList Tables = {QStringLiteral("Chinese 中文"), QStringLiteral("Deutsch"), QStringLiteral("English"),
                            QStringLiteral("Russian Русский"), QStringLiteral("Spanish Español")};

} // namespace

class TstShipped : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY2(QFileInfo::exists(QDir(binaryDir()).filePath(TranslatorFile::FileName)),
                 "Translator.sqlite is missing from the build folder");
    }

    void newDataFolderStartsInEnglish()
    {
        TempDataDir dir;
        QVERIFY(TranslatorFile::installShipped(dir.path(), binaryDir()));
        TTranslator t;
        // No settings.ini: the default language code.
        QCOMPARE(t.SpracheStarten(Settings().value(Keys::Lang)), int(UiLanguage::English));
        QCOMPARE(t.Sprache()->items(), Tables);
        QCOMPARE(t.currentTable(), QStringLiteral("English"));
        QCOMPARE(t.Uebersetzen(QStringLiteral("Abbrechen")), QStringLiteral("Cancel"));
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
        TTranslator t;
        // Start in another language first: switching must replace every shipped text.
        t.SpracheStarten(code == QLatin1String("en") ? QStringLiteral("ru") : QStringLiteral("en"));
        t.SpracheWaehlen(UiLanguage::positionOfCode(code));
        QCOMPARE(t.Uebersetzen(QStringLiteral("Ja")), yes);
        QCOMPARE(t.Uebersetzen(QStringLiteral("Abbrechen")), cancel);
        // "Ok" shares the key of "OK".
        QCOMPARE(t.Uebersetzen(QStringLiteral("Ok")), t.Uebersetzen(QStringLiteral("OK")));
    }

    void everySourceRowIsInEveryTable()
    {
        const QString file = QDir(binaryDir()).filePath(TranslatorFile::FileName);
        const QDir src(sourcePath(QStringLiteral("resources/i18n")));
        QSet<QString> seen;
        int checked = 0;
        QStringList faults;
        for (const QString& f : src.entryList({QStringLiteral("*.tsv")}, QDir::Files, QDir::Name)) {
            for (const TranslationTsv::Row& r : TranslationTsv::read(src.filePath(f)).rows) {
                const QString key = BezeichnungBilden(r.de);
                // Faulty rows are left out of the file; the completeness test names them.
                if (key.isEmpty() || key != r.key || seen.contains(key.toLower()))
                    continue;
                seen.insert(key.toLower());
                const QStringList expected = {r.zh, r.de, r.en, r.ru, r.es};
                for (int i = 0; i < Tables.size(); ++i) {
                    const StoredRow s = readStoredRow(file, Tables.at(i), key);
                    if (!s.found || s.original != r.de || s.translation != expected.at(i))
                        faults << QStringLiteral("%1:%2 %3 in %4: \"%5\"").arg(f).arg(r.line).arg(key, Tables.at(i),
                                                                                         s.translation);
                }
                ++checked;
            }
        }
        QVERIFY(checked >= 10);
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QLatin1Char('\n'))));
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
        p.start(QDir(binaryDir()).filePath(QStringLiteral("mktranslator")), {out, tsv});
        QVERIFY(p.waitForFinished(30000));
        QCOMPARE(p.exitCode(), 0);
        const QString warnings = QString::fromUtf8(p.readAllStandardError());
        QVERIFY2(warnings.contains(QLatin1String("x.tsv:4")), qPrintable(warnings)); // short row
        QVERIFY2(warnings.contains(QLatin1String("x.tsv:5")), qPrintable(warnings)); // key given twice
        QVERIFY2(warnings.contains(QLatin1String("x.tsv:6")), qPrintable(warnings)); // no key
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
