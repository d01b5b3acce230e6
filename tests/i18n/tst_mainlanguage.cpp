// The main window on a new data folder with the shipped Translator.sqlite, offscreen: it starts in
// English, and each entry of the language menu shows the window in that language and keeps the
// choice in settings.ini.

#include "core/app/settings.h"
#include "core/db/datamodule.h"
#include "core/i18n/translator.h"
#include "support/fakedialogs.h"
#include "support/testenv.h"
#include "ui/main/mainwindow.h"

#include <QAbstractItemModel>
#include <QAction>
#include <QFileInfo>
#include <QMenu>
#include <QTableView>
#include <QTest>
#include <QToolButton>
#include <memory>

namespace {

QString binaryDir()
{
    return qEnvironmentVariable("FLOKA_BINARY_DIR");
}

} // namespace

class TstMainLanguage : public QObject
{
    Q_OBJECT

    std::unique_ptr<TempDataDir> m_dir;
    std::unique_ptr<FakeClock> m_clock;
    std::unique_ptr<FakeDialogs> m_dialogs;
    std::unique_ptr<Tdm> m_dm;
    std::unique_ptr<TfrmMain> m_w;

    template <typename T>
    T* child(const char* name)
    {
        T* c = m_w->findChild<T*>(QLatin1String(name));
        if (!c)
            qFatal("no child %s", name);
        return c;
    }

    void openWindow()
    {
        m_w = std::make_unique<TfrmMain>(*m_dm);
        m_w->resize(1400, 860);
        m_w->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_w.get()));
        // The first activation is queued behind the first showing; it fills the language menu.
        QTRY_COMPARE(languageEntries().size(), 5);
    }

    QStringList captions()
    {
        return {child<QMenu>("Einstellungen1")->title(), child<QAction>("scale_wage")->text(),
                child<QAction>("Kkenwiegung1")->text(),
                child<QTableView>("dbtestseries")->model()->headerData(0, Qt::Horizontal).toString()};
    }

    QList<QAction*> languageEntries() { return child<QMenu>("Sprache1")->actions(); }

private Q_SLOTS:
    void init()
    {
        m_dir = std::make_unique<TempDataDir>();
        m_clock = std::make_unique<FakeClock>();
        // What the program does on its first start in a new data folder.
        QVERIFY2(TranslatorFile::installShipped(m_dir->path(), binaryDir()),
                 "the shipped Translator.sqlite was not copied into the new data folder");
        m_dialogs = std::make_unique<FakeDialogs>();
        m_dm = std::make_unique<Tdm>(*m_dialogs);
    }
    void cleanup()
    {
        m_w.reset();
        m_dm.reset();
        m_dialogs.reset();
        m_clock.reset();
        m_dir.reset();
    }

    void newDataFolderShowsEnglish()
    {
        openWindow();
        QCOMPARE(captions(), (QStringList{QStringLiteral("Settings"), QStringLiteral("Read scale"),
                                          QStringLiteral("Chick weighing"), QStringLiteral("Date")}));
        const QList<QAction*> entries = languageEntries();
        QCOMPARE(entries.size(), 5);
        for (int i = 0; i < entries.size(); ++i)
            QCOMPARE(entries.at(i)->isChecked(), i == int(UiLanguage::English));
        QTRY_VERIFY(!child<QToolButton>("FastEnglish")->isVisible());
    }

    void languageMenuShowsEachLanguage_data()
    {
        QTest::addColumn<int>("position");
        QTest::addColumn<QString>("code");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("Chinese") << int(UiLanguage::Chinese) << QStringLiteral("cn")
                                 << QStringList{QStringLiteral("设置"), QStringLiteral("读取秤数据"),
                                                QStringLiteral("雏鸡称重"), QStringLiteral("日期")};
        QTest::newRow("German") << int(UiLanguage::German) << QStringLiteral("de")
                                << QStringList{QStringLiteral("Einstellungen"), QStringLiteral("Waage einlesen"),
                                               QStringLiteral("Kükenwiegung"), QStringLiteral("Datum")};
        QTest::newRow("English") << int(UiLanguage::English) << QStringLiteral("en")
                                 << QStringList{QStringLiteral("Settings"), QStringLiteral("Read scale"),
                                                QStringLiteral("Chick weighing"), QStringLiteral("Date")};
        QTest::newRow("Russian") << int(UiLanguage::Russian) << QStringLiteral("ru")
                                 << QStringList{QStringLiteral("Настройки"), QStringLiteral("Считать данные с весов"),
                                                QStringLiteral("Взвешивание цыплят"), QStringLiteral("Дата")};
        QTest::newRow("Spanish") << int(UiLanguage::Spanish) << QStringLiteral("es")
                                 << QStringList{QStringLiteral("Configuración"), QStringLiteral("Leer báscula"),
                                                QStringLiteral("Pesaje de pollitos"), QStringLiteral("Fecha")};
    }
    void languageMenuShowsEachLanguage()
    {
        QFETCH(int, position);
        QFETCH(QString, code);
        QFETCH(QStringList, expected);
        // Start in a language other than the one chosen, so that every caption has to change.
        m_dir->writeSettings(position == int(UiLanguage::Russian) ? QStringLiteral("[General]\r\nlang=de\r\n")
                                                                   : QStringLiteral("[General]\r\nlang=ru\r\n"));
        openWindow();
        QVERIFY(captions() != expected);

        QAction* entry = child<QAction>(qPrintable(QStringLiteral("Sprache%1").arg(position)));
        entry->trigger();
        QCOMPARE(captions(), expected);
        const QList<QAction*> entries = languageEntries();
        for (int i = 0; i < entries.size(); ++i)
            QCOMPARE(entries.at(i)->isChecked(), i == position);
        QCOMPARE(Settings().value(Keys::Lang), code);
        QTRY_COMPARE(child<QToolButton>("FastEnglish")->isVisible(), position != int(UiLanguage::English));
    }

    void fastEnglishReturnsToEnglish()
    {
        m_dir->writeSettings(QStringLiteral("[General]\r\nlang=es\r\n"));
        openWindow();
        QCOMPARE(captions().first(), QStringLiteral("Configuración"));
        QToolButton* fast = child<QToolButton>("FastEnglish");
        QVERIFY(fast->isVisible());
        fast->click();
        QCOMPARE(captions(), (QStringList{QStringLiteral("Settings"), QStringLiteral("Read scale"),
                                          QStringLiteral("Chick weighing"), QStringLiteral("Date")}));
        QTRY_VERIFY(!fast->isVisible());
        QCOMPARE(Settings().value(Keys::Lang), QStringLiteral("en"));
    }

    void usersFileIsKeptAtTheNextStart()
    {
        // The user has edited a translation in the copy of the data folder.
        const QString file = m_dir->file(TranslatorFile::FileName);
        {
            TTranslator t;
            t.SpracheStarten(QStringLiteral("en"));
            t.Uebersetzen(QStringLiteral("Einstellungen"));
            t.find(BezeichnungBilden(QStringLiteral("Einstellungen")))->Translation = QStringLiteral("Options");
            t.find(BezeichnungBilden(QStringLiteral("Einstellungen")))->Speichern(t.currentTable());
        }
        const QDateTime before = QFileInfo(file).lastModified();
        // The next start copies nothing over it.
        QVERIFY(!TranslatorFile::installShipped(m_dir->path(), binaryDir()));
        QCOMPARE(QFileInfo(file).lastModified(), before);
        openWindow();
        QCOMPARE(captions().first(), QStringLiteral("Options"));
    }
};

QTEST_MAIN(TstMainLanguage)
#include "tst_mainlanguage.moc"
