/*
 * Tests three layers of the settings code. IniFile reads and writes single keys in an INI file and
 * is checked down to the bytes it writes. Settings reads named Keys, falls back to defaults from a
 * key table, copes with foreign encodings, and writes UTF-8. AppSettings returns typed values,
 * reads the file again on every call, and writes each change straight through. Every test uses its
 * own QTemporaryDir, so no state carries over between tests.
 */
#include "core/app/appsettings.h"
#include "core/app/settings.h"

#include <QFile>
#include <QStringConverter>
#include <QTemporaryDir>
#include <QtTest>

class TestSettings : public QObject
{
    Q_OBJECT
private:
    // Writes the bytes unchanged, so each row controls encoding, byte-order mark and line ends
    // exactly.
    QString writeIni(const QTemporaryDir& d, const QByteArray& text)
    {
        const QString p = d.filePath(QStringLiteral("settings.ini"));
        QFile f(p);
        f.open(QIODevice::WriteOnly);
        f.write(text);
        return p;
    }
    QByteArray readFile(const QString& p)
    {
        QFile f(p);
        f.open(QIODevice::ReadOnly);
        return f.readAll();
    }

private Q_SLOTS:
    void read_data()
    {
        QTest::addColumn<QByteArray>("ini");
        QTest::addColumn<QString>("section");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("expected");
        // The sample has a comment line, an empty value, blanks around a value and a second
        // section, one case for each row below.
        const QByteArray base = "; comment\n[General]\nlang=de\nunit=\ncomport = COM3 \n[DB]\npath=/x/y.db\n";
        // A null QByteArray means no file is written at all, as opposed to an empty one.
        QTest::newRow("missing file") << QByteArray() << "General" << "lang" << "DEF";
        QTest::newRow("present") << base << "General" << "lang" << "de";
        QTest::newRow("missing key") << base << "General" << "geschlecht" << "DEF";
        QTest::newRow("missing section") << base << "kern" << "mode" << "DEF";
        QTest::newRow("empty value reads empty") << base << "General" << "unit" << "";
        QTest::newRow("section and key ignore case") << base << "general" << "LANG" << "de";
        QTest::newRow("blanks around value") << base << "General" << "comport" << "COM3";
        // lang exists only under General, so looking it up under DB must give the default.
        QTest::newRow("key of another section") << base << "DB" << "lang" << "DEF";
        // The carriage return must not end up in the value.
        QTest::newRow("CRLF file") << QByteArray("[General]\r\nlang=ru\r\n") << "General" << "lang" << "ru";
    }
    void read()
    {
        QFETCH(QByteArray, ini);
        QFETCH(QString, section);
        QFETCH(QString, key);
        QFETCH(QString, expected);
        QTemporaryDir d;
        // isNull, not isEmpty: only the null array from "missing file" skips writing the file.
        const QString p = ini.isNull() ? d.filePath(QStringLiteral("settings.ini")) : writeIni(d, ini);
        // "DEF" is the default, so it comes back wherever the lookup finds nothing.
        QCOMPARE(IniFile(p).read(section, key, QStringLiteral("DEF")), expected);
    }

    void write_data()
    {
        QTest::addColumn<QByteArray>("before");
        QTest::addColumn<QString>("section");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QByteArray>("after");
        QTest::newRow("creates file") << QByteArray() << "DB" << "update" << QByteArray("[DB]\nupdate=1\n");
        // The requested section and key differ in case from the file; the existing line is
        // rewritten in the file's own spelling and nothing else moves.
        QTest::newRow("replaces value, keeps comments and order")
            << QByteArray("; mine\n[General]\nlang=de\n# note\nunit=g\n[DB]\nupdate=0\n") << "db" << "UPDATE"
            << QByteArray("; mine\n[General]\nlang=de\n# note\nunit=g\n[DB]\nupdate=1\n");
        // The new key goes after the last key of General, before the blank line that separates it
        // from DB.
        QTest::newRow("adds key at end of its section")
            << QByteArray("[General]\nlang=de\n\n[DB]\npath=\n") << "General" << "update"
            << QByteArray("[General]\nlang=de\nupdate=1\n\n[DB]\npath=\n");
        // A missing section is appended after a blank line.
        QTest::newRow("adds section")
            << QByteArray("[General]\nlang=de\n") << "DB" << "update" << QByteArray("[General]\nlang=de\n\n[DB]\nupdate=1\n");
        QTest::newRow("keeps CRLF") << QByteArray("[DB]\r\nupdate=0\r\n") << "DB" << "update"
                                    << QByteArray("[DB]\r\nupdate=1\r\n");
    }
    void write()
    {
        QFETCH(QByteArray, before);
        QFETCH(QString, section);
        QFETCH(QString, key);
        QFETCH(QByteArray, after);
        QTemporaryDir d;
        const QString p = before.isNull() ? d.filePath(QStringLiteral("settings.ini")) : writeIni(d, before);
        IniFile(p).write(section, key, QStringLiteral("1"));
        QCOMPARE(readFile(p), after);
        // A read after the write must find the new value too.
        QCOMPARE(IniFile(p).read(section, key, QString()), QStringLiteral("1"));
    }

    void defaultsComeFromTheKeyTable()
    {
        QTemporaryDir d;
        // No file is created, so every value here comes from the key table.
        Settings s(d.filePath(QStringLiteral("settings.ini")));
        QCOMPARE(s.value(Keys::Lang), QStringLiteral("en"));
        QCOMPARE(s.value(Keys::Gender), QStringLiteral("3"));
        QCOMPARE(s.value(Keys::CloudPw), QStringLiteral("HsgoRkeTnW"));
        QCOMPARE(s.value(Keys::BalanceStability), QStringLiteral("10"));
        // Both windows read the same key with their own default.
        QCOMPARE(s.value(Keys::LangChick), QStringLiteral("de"));
        s.setValue(Keys::Lang, QStringLiteral("ru"));
        // After Lang is set, LangChick returns it, so both names refer to the same stored key.
        QCOMPARE(s.value(Keys::LangChick), QStringLiteral("ru"));
    }

    // Settings files copied from other installations: each is read with its texts intact and
    // the first write leaves a UTF-8 file that still holds them.
    void foreignEncodings_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QByteArray>("afterWrite");
        const QByteArray utf8Text =
            QStringLiteral("[General]\r\ntxt1=Geflügelhof Müller\r\ntxt2=€ 5 – Straße\r\n").toUtf8();
        // The added line follows the file's CRLF style, and the whole file is now UTF-8.
        const QByteArray utf8After =
            QStringLiteral("[General]\r\ntxt1=Geflügelhof Müller\r\ntxt2=€ 5 – Straße\r\n"
                           "lang=de\r\n")
                .toUtf8();
        // The same texts in Windows-1252. The literal is split after Stra\xdf because a hex escape
        // takes every following hex digit and 'e' is one.
        QTest::newRow("Windows-1252")
            << QByteArray("[General]\r\ntxt1=Gefl\xfcgelhof M\xfcller\r\ntxt2=\x80 5 \x96 Stra\xdf"
                          "e\r\n")
            << utf8After;
        QTest::newRow("UTF-8") << utf8Text << utf8After;
        // A byte-order mark in a UTF-8 file is kept when the file is written.
        QTest::newRow("UTF-8 with byte-order mark")
            << QByteArray("\xEF\xBB\xBF") + utf8Text << QByteArray("\xEF\xBB\xBF") + utf8After;
        // UTF-16 little-endian built by hand: the FF FE mark, then each code unit low byte first.
        // Every character here fits in one code unit.
        QByteArray utf16("\xFF\xFE");
        const QString t = QString::fromUtf8(utf8Text);
        for (QChar c : t)
            utf16.append(char(c.unicode() & 0xFF)).append(char(c.unicode() >> 8));
        QTest::newRow("UTF-16 with byte-order mark") << utf16 << utf8After;
    }
    void foreignEncodings()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QByteArray, afterWrite);
        QTemporaryDir d;
        const QString p = writeIni(d, bytes);
        Settings s(p);
        // HeaderLine1 is read from txt1 in General, as the expected text shows.
        QCOMPARE(s.value(Keys::HeaderLine1), QStringLiteral("Geflügelhof Müller"));
        QCOMPARE(s.read(QStringLiteral("General"), QStringLiteral("txt2"), QString()),
                 QStringLiteral("€ 5 – Straße"));
        s.setValue(Keys::Lang, QStringLiteral("de"));
        QCOMPARE(readFile(p), afterWrite);
        QCOMPARE(s.value(Keys::HeaderLine1), QStringLiteral("Geflügelhof Müller"));
    }

    void binaryJunkGivesDefaults()
    {
        QTemporaryDir d;
        QByteArray junk;
        // 37 is odd, so the first 256 bytes take every byte value once; for example i = 0 gives 11
        // and i = 1 gives 48.
        for (int i = 0; i < 512; ++i)
            junk.append(char((i * 37 + 11) % 256));
        // Without newlines, brackets or equals signs the file has no lines, sections or keys, so
        // every value is a default.
        junk.replace('\n', '\x01').replace('[', '\x02').replace('=', '\x03');
        const QString p = writeIni(d, junk);
        Settings s(p);
        QCOMPARE(s.value(Keys::Lang), QStringLiteral("en"));
        // Writing into such a file must still work and be read back.
        s.setValue(Keys::Unit, QStringLiteral("lbs"));
        QCOMPARE(s.value(Keys::Unit), QStringLiteral("lbs"));
    }

    void unwritableFileNamesIt()
    {
        QTemporaryDir d;
        // The parent folder does not exist, so the write must throw, and the message must name the
        // path.
        const QString p = d.filePath(QStringLiteral("nofolder/settings.ini"));
        try {
            IniFile(p).write(QStringLiteral("DB"), QStringLiteral("update"), QStringLiteral("1"));
            QFAIL("no error");
        } catch (const std::exception& e) {
            QVERIFY(QString::fromUtf8(e.what()).contains(QStringLiteral("nofolder")));
        }
    }

    // The typed settings read what the file holds, in its case-blind keys, and the table's
    // default for what it lacks or what is no usable number.
    void typedSettingsRead_data()
    {
        QTest::addColumn<QByteArray>("ini");
        QTest::addColumn<QString>("language");
        QTest::addColumn<double>("band");
        QTest::addColumn<int>("smallSample");
        QTest::addColumn<bool>("uniformity15");
        QTest::addColumn<int>("forecastWeight");
        // A null array still goes through writeIni here, leaving an empty file, so every column
        // shows the table's default.
        QTest::newRow("empty file") << QByteArray() << "en" << 5.0 << 100 << false << 2500;
        QTest::newRow("stored values")
            << QByteArray("[General]\nLang=ru\n[growth]\nBAND=7.5\nsmall_sample=40\nuniformity15=1\n"
                          "forecast_weight=1800\n")
            << "ru" << 7.5 << 40 << true << 1800;
        QTest::newRow("unusable numbers")
            << QByteArray("[Growth]\nband=-3\nsmall_sample=viele\nforecast_weight=0\n") << "en" << 5.0 << 100
            << false << 2500;
        QTest::newRow("first of two equal keys")
            << QByteArray("[General]\nlang=de\nlang=es\n") << "de" << 5.0 << 100 << false << 2500;
    }
    void typedSettingsRead()
    {
        QFETCH(QByteArray, ini);
        QFETCH(QString, language);
        QFETCH(double, band);
        QFETCH(int, smallSample);
        QFETCH(bool, uniformity15);
        QFETCH(int, forecastWeight);
        QTemporaryDir d;
        const QString path = writeIni(d, ini);
        const AppSettings s(path);
        QCOMPARE(s.language(), language);
        QCOMPARE(s.growthBandPct(), band);
        QCOMPARE(s.growthSmallSample(), smallSample);
        QCOMPARE(s.growthUniformity15(), uniformity15);
        QCOMPARE(s.forecastWeight(), forecastWeight);
        // What a single read of the plain settings gives, the typed ones give too.
        QCOMPARE(s.value(Keys::Lang), Settings(path).value(Keys::Lang));
        QCOMPARE(s.contains(Keys::Lang), Settings(path).contains(Keys::Lang));
    }

    // A set writes through at once, keeping the file's other lines; a change made to the file
    // by anything else is seen at the next read.
    void typedSettingsWriteThroughAndFollowTheFile()
    {
        QTemporaryDir d;
        const QString path = writeIni(d, "; kept\n[General]\nunit=lb\n");
        AppSettings s(path);
        // The file has no lang key yet, so hasLanguage is false.
        QVERIFY(!s.hasLanguage());
        s.setLanguage(QStringLiteral("cn"));
        s.setForecastWeight(3100);
        s.setGrowthUniformity15(true);
        QCOMPARE(Settings(path).value(Keys::Lang), QStringLiteral("cn"));
        QCOMPARE(Settings(path).value(Keys::GrowthForecastWeight), QStringLiteral("3100"));
        // The file's earlier lines stay in place at its start.
        QVERIFY(readFile(path).startsWith("; kept\n[General]\nunit=lb\n"));
        QVERIFY(s.hasLanguage());
        QCOMPARE(s.weightUnit(), QStringLiteral("lb"));
        QCOMPARE(s.forecastWeight(), 3100);
        QVERIFY(s.growthUniformity15());
        // Another writer (which replaces the file), and an editor that rewrites it in place.
        Settings(path).setValue(Keys::Lang, QStringLiteral("es"));
        // AppSettings keeps no copy: a change by another writer is seen at the next read.
        QCOMPARE(s.language(), QStringLiteral("es"));
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadWrite));
        QByteArray bytes = f.readAll();
        // The replacement is two bytes longer and rewrites the file from offset 0; the trailing
        // blanks are trimmed when read.
        bytes.replace("lang=es", "lang=de  ");
        QVERIFY(f.seek(0));
        QCOMPARE(f.write(bytes), qint64(bytes.size()));
        f.close();
        QCOMPARE(s.language(), QStringLiteral("de"));
        QVERIFY(QFile::remove(path));
        // Without a file, language falls back to its default, en.
        QCOMPARE(s.language(), QStringLiteral("en"));
    }
};

QTEST_GUILESS_MAIN(TestSettings)
#include "tst_settings.moc"
