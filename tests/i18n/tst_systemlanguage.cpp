/*
 * Checks how the session's locale variables choose the interface language for a data folder that
 * has none, and that a stored language is kept. init saves and clears LC_ALL, LC_MESSAGES and
 * LANG, each test sets only the ones it needs, and cleanup puts the saved values back.
 * fromEnvironment maps each locale to a code and lets adoptSystemLanguage store it in a fresh
 * settings.ini. chosenLanguageStays checks that adoptSystemLanguage returns false and leaves a
 * stored code alone.
 */
#include "core/app/appsettings.h"
#include "core/app/settings.h"
#include "core/i18n/systemlanguage.h"
#include "support/testenv.h"

#include <QtTest>

// A new data folder speaks the language of the user's session; one the user chose stays.
class TestSystemLanguage : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void fromEnvironment_data();
    void fromEnvironment();
    void chosenLanguageStays();

private:
    // Values the variables held before the test function, keyed by name; a name missing here was
    // unset.
    QHash<QByteArray, QByteArray> m_saved;
};

// Listed in precedence order, highest first; fromEnvironment fills them by index from its three
// columns.
static const QList<QByteArray> Vars{"LC_ALL", "LC_MESSAGES", "LANG"};

void TestSystemLanguage::init()
{
    // Each variable is saved before being unset, so the session running the tests cannot sway any
    // row.
    for (const QByteArray& v : Vars) {
        if (qEnvironmentVariableIsSet(v.constData())) m_saved.insert(v, qgetenv(v.constData()));
        qunsetenv(v.constData());
    }
}

void TestSystemLanguage::cleanup()
{
    for (const QByteArray& v : Vars) {
        if (m_saved.contains(v))
            qputenv(v.constData(), m_saved.value(v));
        else
            qunsetenv(v.constData());
    }
    // Cleared so the next init saves fresh values.
    m_saved.clear();
}

void TestSystemLanguage::fromEnvironment_data()
{
    QTest::addColumn<QString>("lcAll");
    QTest::addColumn<QString>("lcMessages");
    QTest::addColumn<QString>("lang");
    QTest::addColumn<QString>("code");
    // An empty column leaves that variable unset.
    QTest::newRow("German") << "" << "" << "de_DE.UTF-8" << "de";
    QTest::newRow("Austrian, euro") << "" << "" << "de_AT@euro" << "de";
    QTest::newRow("Chinese") << "" << "" << "zh_CN.UTF-8" << "cn";
    QTest::newRow("Taiwanese is Chinese too") << "" << "" << "zh_TW" << "cn";
    QTest::newRow("Russian") << "" << "" << "ru_RU.UTF-8" << "ru";
    QTest::newRow("Mexican Spanish") << "" << "" << "es_MX.UTF-8" << "es";
    QTest::newRow("British") << "" << "" << "en_GB.UTF-8" << "en";
    // A locale without a translation, as well as C and POSIX, falls back to en.
    QTest::newRow("French has no translation") << "" << "" << "fr_FR.UTF-8" << "en";
    QTest::newRow("C locale") << "" << "" << "C.UTF-8" << "en";
    QTest::newRow("POSIX") << "" << "" << "POSIX" << "en";
    QTest::newRow("nothing set") << "" << "" << "" << "en";
    QTest::newRow("messages before LANG") << "" << "ru_RU.UTF-8" << "de_DE.UTF-8" << "ru";
    QTest::newRow("LC_ALL before all") << "es_ES.UTF-8" << "ru_RU.UTF-8" << "de_DE.UTF-8" << "es";
    QTest::newRow("German messages, English LANG") << "" << "de_DE.UTF-8" << "en_US.UTF-8" << "de";
}

void TestSystemLanguage::fromEnvironment()
{
    QFETCH(QString, lcAll);
    QFETCH(QString, lcMessages);
    QFETCH(QString, lang);
    QFETCH(QString, code);
    const QList<QString> values{lcAll, lcMessages, lang};
    // Values go in by index in Vars order: lcAll, lcMessages, then lang.
    for (int i = 0; i < Vars.size(); ++i)
        if (!values[i].isEmpty()) qputenv(Vars[i].constData(), values[i].toUtf8());
    QCOMPARE(UiLanguage::systemLanguageCode(), code);

    // a new data folder takes it on
    TempDataDir dir;
    QVERIFY(!Settings().contains(Keys::Lang));
    AppSettings settings;
    // It returns true when it stored a code, which must be the one just derived.
    QVERIFY(UiLanguage::adoptSystemLanguage(settings));
    QCOMPARE(Settings().value(Keys::Lang), code);
}

void TestSystemLanguage::chosenLanguageStays()
{
    qputenv("LANG", "de_DE.UTF-8");
    TempDataDir dir;
    dir.writeSettings(QStringLiteral("[General]\nlang=ru\n"));
    AppSettings settings;
    // A stored code is kept even though the session says German, and adoptSystemLanguage reports
    // false.
    QVERIFY(!UiLanguage::adoptSystemLanguage(settings));
    QCOMPARE(Settings().value(Keys::Lang), QStringLiteral("ru"));
    // English chosen on purpose stays English too
    Settings().setValue(Keys::Lang, QStringLiteral("en"));
    QVERIFY(!UiLanguage::adoptSystemLanguage(settings));
    QCOMPARE(Settings().value(Keys::Lang), QStringLiteral("en"));
}

QTEST_GUILESS_MAIN(TestSystemLanguage)
#include "tst_systemlanguage.moc"
