// The main window on a new data folder with the shipped Translator.sqlite, offscreen: it starts in
// English, and each entry of the language menu shows the window in that language and keeps the
// choice in settings.ini.

#include "core/app/appinfo.h"
#include "core/app/settings.h"
#include "core/db/appcontext.h"
#include "core/i18n/translator.h"
#include "core/i18n/uilocale.h"
#include "support/fakedialogs.h"
#include "support/testenv.h"
#include "ui/main/mainwindow.h"

#include <QAbstractItemModel>
#include <QAction>
#include <QComboBox>
#include <QFileInfo>
#include <QItemSelectionModel>
#include <QLabel>
#include <QMenu>
#include <QSqlError>
#include <QSqlQuery>
#include <QTableView>
#include <QTest>
#include <QToolButton>
#include <memory>

namespace {

// Build folder the shipped Translator.sqlite is copied from, read from the FLOKA_BINARY_DIR
// environment variable on each call.
QString binaryDir()
{
    return qEnvironmentVariable("FLOKA_BINARY_DIR");
}

} // namespace

// Each test function gets a fresh data folder, context and fake dialogs from init, writes any
// settings it needs, and only then opens the window with openWindow.
class TstMainLanguage : public QObject
{
    Q_OBJECT

    std::unique_ptr<TempDataDir> m_dir;
    std::unique_ptr<FakeClock> m_clock;
    std::unique_ptr<FakeDialogs> m_dialogs;
    // Built on *m_dialogs, so it has to be released before them; a test may replace it after
    // writing settings.
    std::unique_ptr<AppContext> m_dm;
    // Built on *m_dm and created only by openWindow, so it stays null in a test that never calls
    // openWindow.
    std::unique_ptr<MainWindow> m_w;

    template <typename T>
    T* child(const char* name)
    {
        // Looks up a descendant of the window by object name. m_w must already exist, and a
        // missing name ends the whole run through qFatal instead of failing one test.
        T* c = m_w->findChild<T*>(QLatin1String(name));
        if (!c)
            qFatal("no child %s", name);
        return c;
    }

    void openWindow()
    {
        // Called after any settings a test writes, so the window starts from them. It takes the
        // context by reference and must not outlive it.
        m_w = std::make_unique<MainWindow>(*m_dm);
        m_w->resize(1400, 860);
        m_w->show();
        // Waits until the offscreen platform reports the window exposed, so the checks that follow
        // see it shown.
        QVERIFY(QTest::qWaitForWindowExposed(m_w.get()));
        // The first activation is queued behind the first showing; it fills the language menu.
        QTRY_COMPARE(languageEntries().size(), 5);
    }

    QStringList captions()
    {
        // These are four texts that every translation changes: the settings menu title, the texts
        // of the two actions and the first header of the series list. The tests compare all four
        // at once.
        return {child<QMenu>("Einstellungen1")->title(), child<QAction>("scale_wage")->text(),
                child<QAction>("Kkenwiegung1")->text(),
                child<QTableView>("dbtestseries")->model()->headerData(0, Qt::Horizontal).toString()};
    }

    // The entries come in UiLanguage order, so entry i should be checked exactly when i is the
    // current language's position.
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
        // Built after the shipped file is installed, with the fake dialogs catching any message it
        // would show.
        m_dm = std::make_unique<AppContext>(*m_dialogs);
    }
    void cleanup()
    {
        // Objects are released in reverse order of creation, so each goes before the object it was
        // handed by reference, and the data folder goes last.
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
        // A new data folder has no language in settings.ini, so exactly the English entry must be
        // checked.
        for (int i = 0; i < entries.size(); ++i)
            QCOMPARE(entries.at(i)->isChecked(), i == int(UiLanguage::English));
        // The button's visibility may settle only after further event processing, hence the QTRY_
        // form. In English the shortcut back to English stays hidden.
        QTRY_VERIFY(!child<QToolButton>("FastEnglish")->isVisible());
    }

    void languageMenuShowsEachLanguage_data()
    {
        // position is the language's index in both the menu and UiLanguage. code is what
        // settings.ini must hold afterwards, and expected lists the four captions in that
        // language.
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
        // If the window already showed the target captions, the switch would prove nothing.
        QVERIFY(captions() != expected);

        // Each language entry is named Sprache followed by its position.
        QAction* entry = child<QAction>(qPrintable(QStringLiteral("Sprache%1").arg(position)));
        entry->trigger();
        QCOMPARE(captions(), expected);
        const QList<QAction*> entries = languageEntries();
        for (int i = 0; i < entries.size(); ++i)
            QCOMPARE(entries.at(i)->isChecked(), i == position);
        // A separate Settings object must see the code the switch stored.
        QCOMPARE(Settings().value(Keys::Lang), code);
        // The shortcut button shows for every language except English.
        QTRY_COMPARE(child<QToolButton>("FastEnglish")->isVisible(), position != int(UiLanguage::English));
    }

    void fastEnglishReturnsToEnglish()
    {
        // Starting in Spanish makes the shortcut button visible from the outset.
        m_dir->writeSettings(QStringLiteral("[General]\r\nlang=es\r\n"));
        openWindow();
        QCOMPARE(captions().first(), QStringLiteral("Configuración"));
        QToolButton* fast = child<QToolButton>("FastEnglish");
        QVERIFY(fast->isVisible());
        fast->click();
        QCOMPARE(captions(), (QStringList{QStringLiteral("Settings"), QStringLiteral("Read scale"),
                                          QStringLiteral("Chick weighing"), QStringLiteral("Date")}));
        QTRY_VERIFY(!fast->isVisible());
        // The flag stores en just as the English menu entry would.
        QCOMPARE(Settings().value(Keys::Lang), QStringLiteral("en"));
    }

    // Switching while the window runs: menu to Chinese, then the flag to English. The list keeps
    // its order, its flock column and its selection; the interval box, the statistics' date,
    // the status bar and the title follow at once.
    void switchingWhileRunningKeepsTheList()
    {
        // The context built in init is replaced after these settings are written, so the one the
        // window uses is constructed with them in place.
        m_dir->writeSettings(QStringLiteral("[General]\r\nlang=de\r\ndistributor=zu\r\n"));
        m_dm.reset();
        m_dm = std::make_unique<AppContext>(*m_dialogs);
        QSqlQuery q(m_dm->connection());
        QVERIFY(q.exec(QStringLiteral("INSERT INTO flocks (_id, number, description) VALUES "
                                      "(1, 1, 'Herbstherde'), (2, 2, 'Winterherde')")));
        // Dates and serial numbers in different orders, so that any other listing would show.
        const QList<std::tuple<int, const char*, const char*, QVariant>> series = {
            {1, "2313-0009", "2024-03-01 08:00:00", 1},
            {2, "2313-0001", "2024-03-03 08:00:00", 2},
            {3, "2313-0005", "2024-03-02 08:00:00", QVariant()},
            {4, "2313-0002", "2024-03-04 08:00:00", 1}};
        // Each series takes its _id, testseries_id and houses_id from the same :id, with farm 1.
        // Series 1 and 4 get flock 1, series 2 gets flock 2, and series 3 gets a null flock.
        for (const auto& [id, sn, date, flock] : series) {
            q.prepare(QStringLiteral(
                "INSERT INTO testseries (_id, testseries_id, houses_id, farms_id, dev_sn, date, "
                "flocks_id) VALUES (:id, :id, :id, 1, :sn, :d, :f)"));
            q.bindValue(QStringLiteral(":id"), id);
            q.bindValue(QStringLiteral(":sn"), QString::fromLatin1(sn));
            q.bindValue(QStringLiteral(":d"), QString::fromLatin1(date));
            q.bindValue(QStringLiteral(":f"), flock);
            QVERIFY2(q.exec(), qPrintable(q.lastError().text()));
            // Each series gets three measurements, with values 1100, 1200 and 1300 numbered 1 to
            // 3, all stamped with the series' date. For example, series 2 gets 1100 at 2024-03-03
            // 08:00:00.
            for (int n = 1; n <= 3; ++n)
                QVERIFY(q.exec(QStringLiteral("INSERT INTO measurements (testseries_id, value, mt, gender1, "
                                              "timestamp, number) VALUES (%1, %2, 1, 1, '%3', %4)")
                                   .arg(id)
                                   .arg(1000 + 100 * n)
                                   .arg(QString::fromLatin1(date))
                                   .arg(n)));
        }
        openWindow();
        auto* list = child<QTableView>("dbtestseries");
        // The list may fill after the window shows, hence the wait for all four series.
        QTRY_COMPARE(list->model()->rowCount(), 4);
        // Everything but the date, which each language writes its own way; the _id last.
        auto rows = [list] {
            QStringList out;
            const QAbstractItemModel* m = list->model();
            for (int r = 0; r < m->rowCount(); ++r) {
                QStringList cells;
                for (int c = 1; c < m->columnCount(); ++c)
                    cells << m->index(r, c).data().toString();
                out << cells.join(QLatin1Char('|'));
            }
            return out;
        };
        auto selected = [list] {
            QList<int> chosen;
            for (const QModelIndex& i : list->selectionModel()->selectedRows())
                chosen << i.row();
            // The row numbers are sorted so the comparison does not depend on the order
            // selectedRows reports them in.
            std::sort(chosen.begin(), chosen.end());
            return chosen;
        };
        // The user picks the second and third series, the third one current.
        QItemSelectionModel* sm = list->selectionModel();
        // The first call clears any earlier selection and the second adds to it. Setting the
        // current index with NoUpdate leaves that selection unchanged.
        sm->select(list->model()->index(1, 0), QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        sm->select(list->model()->index(2, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
        sm->setCurrentIndex(list->model()->index(2, 0), QItemSelectionModel::NoUpdate);
        // The statistics follow the current series (2313-0005, weighed on 2 March 2024).
        const QString germanDay = UiLanguage::shortDate(QDate(2024, 3, 2), UiLanguage::locale(UiLanguage::German));
        // The test waits for the German date of the current series before capturing the reference
        // rows, so the list and statistics have settled in German.
        QTRY_VERIFY2(child<QLabel>("lbldate")->text().contains(germanDay), qPrintable(child<QLabel>("lbldate")->text()));
        const QStringList before = rows();
        // The flock description must show in the rows, so the flock column is part of what each
        // switch has to keep.
        QVERIFY2(before.join(QLatin1Char(' ')).contains(QStringLiteral("Winterherde")),
                 qPrintable(before.join(QLatin1Char(' '))));
        QCOMPARE(selected(), (QList<int>{1, 2}));
        auto* interval = child<QComboBox>("tenkg");
        // The last interval entry is the automatic one, whose text is translated. The chosen index
        // must survive every switch.
        QCOMPARE(interval->itemText(interval->count() - 1), QStringLiteral("Automatisch"));
        const int chosenInterval = interval->currentIndex();

        const struct
        {
            const char* how;
            int lang;
            const char* automatic;
        } steps[] = {{"menu", UiLanguage::Chinese, "自动"}, {"flag", UiLanguage::English, "Automatic"}};
        // Each step starts from the state the step before it left.
        for (const auto& step : steps) {
            if (QLatin1String(step.how) == QLatin1String("menu"))
                child<QAction>(qPrintable(QStringLiteral("Sprache%1").arg(int(step.lang))))->trigger();
            else
                child<QToolButton>("FastEnglish")->click();
            const QLocale loc = UiLanguage::locale(step.lang);
            const QString what = QString::fromLatin1(step.how);
            // Only the skipped date column may change, so every other cell must match the German
            // rows exactly.
            QCOMPARE(rows(), before);
            QCOMPARE(selected(), (QList<int>{1, 2}));
            QCOMPARE(list->currentIndex().row(), 2);
            QCOMPARE(interval->itemText(interval->count() - 1), QString::fromUtf8(step.automatic));
            QCOMPARE(interval->currentIndex(), chosenInterval);
            // The current series (serial 2313-0005) was weighed on 2 March 2024.
            const QString day = UiLanguage::shortDate(QDate(2024, 3, 2), loc);
            // The label must be the translated pattern filled with the day in the new locale. It
            // must also differ from the untranslated German pattern, so a label left in German
            // fails.
            QVERIFY2(child<QLabel>("lbldate")->text() == m_dm->tr(QStringLiteral("Datum %1")).arg(day),
                     qPrintable(what + QLatin1Char(' ') + child<QLabel>("lbldate")->text()));
            QVERIFY2(child<QLabel>("lbldate")->text() != QStringLiteral("Datum %1").arg(day),
                     qPrintable(what));
            // The status bar and the title both carry the program file's date, which must also be
            // rewritten in the new locale.
            const QString fileDay = UiLanguage::shortDate(AppInfo::fileDate(), loc);
            QVERIFY2(child<QLabel>("statusVersion")->text().contains(fileDay),
                     qPrintable(what + QLatin1Char(' ') + child<QLabel>("statusVersion")->text()));
            QVERIFY2(child<QLabel>("statusVersion")->text() !=
                         QStringLiteral("Version %1 - vom %2").arg(AppInfo::fileVersionText(), fileDay),
                     qPrintable(what));
            // The title is checked against QLocale's own short format, not against
            // UiLanguage::shortDate.
            QVERIFY2(m_w->windowTitle().contains(loc.toString(AppInfo::fileDate(), QLocale::ShortFormat)),
                     qPrintable(what + QLatin1Char(' ') + m_w->windowTitle()));
        }
    }

    void usersFileIsKeptAtTheNextStart()
    {
        // The user has edited a translation in the copy of the data folder.
        const QString file = m_dir->file(TranslatorFile::FileName);
        {
            // A separate Translator stands in for the user's edit. It is scoped so that it is gone
            // before the file's time is read.
            Translator t;
            t.startLanguage(QStringLiteral("en"));
            // The find result is dereferenced unchecked below, so this translate call must first
            // make the entry for Einstellungen known.
            t.translate(QStringLiteral("Einstellungen"));
            t.find(translationKey(QStringLiteral("Einstellungen")))->Translation = QStringLiteral("Options");
            // The edit is saved into the English table, which is the one the window shows on a
            // folder without settings.ini.
            t.find(translationKey(QStringLiteral("Einstellungen")))->save(t.currentTable());
        }
        const QDateTime before = QFileInfo(file).lastModified();
        // The next start copies nothing over it.
        QVERIFY(!TranslatorFile::installShipped(m_dir->path(), binaryDir()));
        QCOMPARE(QFileInfo(file).lastModified(), before);
        openWindow();
        // The settings menu title reads Options instead of Settings, so the edited text reaches
        // the window.
        QCOMPARE(captions().first(), QStringLiteral("Options"));
    }
};

QTEST_MAIN(TstMainLanguage)
#include "tst_mainlanguage.moc"
