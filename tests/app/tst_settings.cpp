#include "core/app/settings.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

class TestSettings : public QObject
{
    Q_OBJECT
private:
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
        const QByteArray base = "; comment\n[General]\nlang=de\nunit=\ncomport = COM3 \n[DB]\npath=/x/y.db\n";
        QTest::newRow("missing file") << QByteArray() << "General" << "lang" << "DEF";
        QTest::newRow("present") << base << "General" << "lang" << "de";
        QTest::newRow("missing key") << base << "General" << "geschlecht" << "DEF";
        QTest::newRow("missing section") << base << "kern" << "mode" << "DEF";
        QTest::newRow("empty value reads empty") << base << "General" << "unit" << "";
        QTest::newRow("section and key ignore case") << base << "general" << "LANG" << "de";
        QTest::newRow("blanks around value") << base << "General" << "comport" << "COM3";
        QTest::newRow("key of another section") << base << "DB" << "lang" << "DEF";
        QTest::newRow("CRLF file") << QByteArray("[General]\r\nlang=ru\r\n") << "General" << "lang" << "ru";
    }
    void read()
    {
        QFETCH(QByteArray, ini);
        QFETCH(QString, section);
        QFETCH(QString, key);
        QFETCH(QString, expected);
        QTemporaryDir d;
        const QString p = ini.isNull() ? d.filePath(QStringLiteral("settings.ini")) : writeIni(d, ini);
        QCOMPARE(IniFile(p).read(section, key, QStringLiteral("DEF")), expected);
    }

    void write_data()
    {
        QTest::addColumn<QByteArray>("before");
        QTest::addColumn<QString>("section");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QByteArray>("after");
        QTest::newRow("creates file") << QByteArray() << "DB" << "update" << QByteArray("[DB]\nupdate=1\n");
        QTest::newRow("replaces value, keeps comments and order")
            << QByteArray("; mine\n[General]\nlang=de\n# note\nunit=g\n[DB]\nupdate=0\n") << "db" << "UPDATE"
            << QByteArray("; mine\n[General]\nlang=de\n# note\nunit=g\n[DB]\nupdate=1\n");
        QTest::newRow("adds key at end of its section")
            << QByteArray("[General]\nlang=de\n\n[DB]\npath=\n") << "General" << "update"
            << QByteArray("[General]\nlang=de\nupdate=1\n\n[DB]\npath=\n");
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
        QCOMPARE(IniFile(p).read(section, key, QString()), QStringLiteral("1"));
    }

    void defaultsComeFromTheKeyTable()
    {
        QTemporaryDir d;
        Settings s(d.filePath(QStringLiteral("settings.ini")));
        QCOMPARE(s.value(Keys::Lang), QStringLiteral("en"));
        QCOMPARE(s.value(Keys::Geschlecht), QStringLiteral("3"));
        QCOMPARE(s.value(Keys::CloudPw), QStringLiteral("HsgoRkeTnW"));
        QCOMPARE(s.value(Keys::KernStabilkonst), QStringLiteral("10"));
        // Both windows read the same key with their own default.
        QCOMPARE(s.value(Keys::LangChick), QStringLiteral("de"));
        s.setValue(Keys::Lang, QStringLiteral("ru"));
        QCOMPARE(s.value(Keys::LangChick), QStringLiteral("ru"));
    }

    void unwritableFileNamesIt()
    {
        QTemporaryDir d;
        const QString p = d.filePath(QStringLiteral("nofolder/settings.ini"));
        try {
            IniFile(p).write(QStringLiteral("DB"), QStringLiteral("update"), QStringLiteral("1"));
            QFAIL("no error");
        } catch (const std::exception& e) {
            QVERIFY(QString::fromUtf8(e.what()).contains(QStringLiteral("nofolder")));
        }
    }
};

QTEST_GUILESS_MAIN(TestSettings)
#include "tst_settings.moc"
