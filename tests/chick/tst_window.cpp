// Whole chick-weighing sessions through the window offscreen against the simulated balance,
// ending in series stored in the database.
#include "chickfixture.h"
#include "core/app/settings.h"
#include "screensize.h"
#include "ui/chick/chickpanels.h"
#include "ui/main/mainwindow.h"

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QSet>
#include <QTableView>
#include <QtTest>
#include <cmath>

namespace {

// One chick placed and taken off again, after the window reads the balance: the series then
// holds one weighing that is not stored yet.
void weighOneChick(ChickFixture& f, ChickWindow& w)
{
    QTRY_VERIFY_WITH_TIMEOUT(w.session().dataReceived(), 10000);
    const int before = w.session().animalCount();
    f.play(QStringLiteral("clear 1.2\nput 41.62 2\nclear 3\n"));
    QTRY_COMPARE_WITH_TIMEOUT(w.session().animalCount(), before + 1, 20000);
}

// A chick window on the simulated balance in placing mode ("0") with the script played; false with
// error set when the balance could not start.
bool startPlacing(ChickFixture& f, const QString& script, QString* error, bool overTcp = false)
{
    return f.start(QStringLiteral("comport=9\nstabilkonst=0\nscale=ewj\nmode=0\n"), script,
                   BalanceSimulator::Format::Ewj, error, overTcp);
}

// The balance on a pty and on a network serial server: the same session either way.
void addTransports()
{
    QTest::addColumn<bool>("overTcp");
    QTest::newRow("over pty") << false;
    QTest::newRow("over tcp") << true;
}

// Tare 0 and house 7, as the farmer types them before weighing.
void enterTareAndHouse(ChickWindow& w)
{
    QTest::keyClicks(w.findChild<QLineEdit*>(QStringLiteral("etara")), QStringLiteral("0"));
    QTest::keyClicks(w.findChild<QLineEdit*>(QStringLiteral("estall")), QStringLiteral("7"));
}

bool near(double a, double b)
{
    return std::fabs(a - b) <= 0.03;
}

template <typename T> T* child(QWidget* w, const char* name)
{
    T* c = w->findChild<T*>(QLatin1String(name));
    if (!c) qFatal("no child %s", name);
    return c;
}

} // namespace

class TstChickWindow : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Mode "0" with the balance's own mark: three chicks placed and taken off one by one, each
    // lying there for seconds, recorded once each; "Abschließen" stores them as series 1.
    void normalModeSession_data() { addTransports(); }
    void normalModeSession()
    {
        QFETCH(bool, overTcp);
        ChickFixture f;
        QString error;
        QVERIFY2(startPlacing(f, QStringLiteral("settle 0.3\n"), &error, overTcp), qPrintable(error));
        ChickWindow& w = *f.window;
        w.show();
        enterTareAndHouse(w);
        QCOMPARE(child<QPushButton>(&w, "btnmode")->text(), QStringLiteral("Auflegen"));
        QTRY_VERIFY_WITH_TIMEOUT(w.session().dataReceived(), 10000);
        f.play(QStringLiteral(
            "clear 1.2\nput 41.62 2\nclear 1.2\nput 38.95 2\nclear 1.2\nput 44.10 2\nclear 60\n"));

        QTRY_COMPARE_WITH_TIMEOUT(w.session().animalCount(), 3, 20000);
        // The last chick is off the pan again and nothing more is counted.
        QTRY_VERIFY_WITH_TIMEOUT(f.sim->finished() || f.sim->load() == 0, 10000);
        QTest::qWait(600);
        QCOMPARE(w.session().animalCount(), 3);
        QVERIFY(f.stored().isEmpty());

        QTest::mouseClick(child<QPushButton>(&w, "Button2"), Qt::LeftButton);
        const QList<ChickFixture::Series> s = f.stored();
        QCOMPARE(s.size(), 1);
        QCOMPARE(s.first().devSn, QStringLiteral("Dari440"));
        QCOMPARE(s.first().seriesNumber, 1);
        QCOMPARE(s.first().house, 7);
        QCOMPARE(s.first().numbers, (QList<int>{1, 2, 3}));
        const QList<double> expected{41.62, 38.95, 44.10};
        for (int i = 0; i < 3; ++i)
            QVERIFY2(near(s.first().values.at(i), expected.at(i)),
                     qPrintable(QString::number(s.first().values.at(i))));
        QCOMPARE(child<QTableView>(&w, "dbtestkern")->model()->rowCount(), 1);
        QCOMPARE(w.session().seriesNumber(), 2);

        // The tones: the placing prompt, the start prompt, one per chick, the cleared pan.
        QCOMPARE(f.beeper.tones.count(qMakePair(1000, 200)), 3);
        QVERIFY(f.beeper.tones.contains(qMakePair(1000, 80)));
        QVERIFY(f.beeper.tones.contains(qMakePair(800, 50)));
        QVERIFY(f.beeper.tones.contains(qMakePair(1200, 150)));
        QVERIFY(f.beeper.tones.count(qMakePair(700, 10)) >= 2);
        QVERIFY(f.dialogs.errors().isEmpty());
    }

    // Mode "1" with software stability over ten readings: a crate goes on, one chick is lifted
    // out, the series is complete and stored; the crate goes off and on again for the next one.
    void removalModeSession_data() { addTransports(); }
    void removalModeSession()
    {
        QFETCH(bool, overTcp);
        ChickFixture f;
        QString error;
        QVERIFY2(f.start(QStringLiteral("comport=9\nstabilkonst=10\nscale=ds8\nmode=1\n"),
                         QStringLiteral("settle 0.3\n"), BalanceSimulator::Format::Ds8, &error, overTcp),
                 qPrintable(error));
        ChickWindow& w = *f.window;
        w.show();
        QTest::keyClicks(child<QLineEdit>(&w, "etara"), QStringLiteral("0"));
        QTest::keyClicks(child<QLineEdit>(&w, "estall"), QStringLiteral("3"));
        QTRY_VERIFY_WITH_TIMEOUT(w.session().dataReceived(), 10000);
        f.play(QStringLiteral(
            "clear 2\nput 165.0 2.5\nlift 41.5 2.5\nclear 3\nput 123.5 2.5\nlift 39.8 2.5\nclear 60\n"));

        QTRY_COMPARE_WITH_TIMEOUT(f.stored().size(), 2, 25000);
        const QList<ChickFixture::Series> s = f.stored();
        QCOMPARE(s.at(0).seriesNumber, 1);
        QCOMPARE(s.at(1).seriesNumber, 2);
        QCOMPARE(s.at(0).numbers, QList<int>{1});
        QCOMPARE(s.at(1).numbers, QList<int>{1});
        QVERIFY2(near(s.at(0).values.value(0), 41.5), qPrintable(QString::number(s.at(0).values.value(0))));
        QVERIFY2(near(s.at(1).values.value(0), 39.8), qPrintable(QString::number(s.at(1).values.value(0))));
        QCOMPARE(s.at(0).house, 3);
        QCOMPARE(child<QTableView>(&w, "dbtestkern")->model()->rowCount(), 2);
        QVERIFY(f.beeper.tones.count(qMakePair(1000, 100)) >= 4);
    }

    // "Tara" asks first; only "Ja" sends the command, which the balance answers by reading zero.
    void tareAsksAndSends_data() { addTransports(); }
    void tareAsksAndSends()
    {
        QFETCH(bool, overTcp);
        ChickFixture f;
        QString error;
        QVERIFY2(startPlacing(f, QStringLiteral("put 80 60\n"), &error, overTcp), qPrintable(error));
        ChickWindow& w = *f.window;
        w.show();
        QTRY_VERIFY_WITH_TIMEOUT(w.session().balancePort().isOpen(), 5000);
        QLabel* live = child<QLabel>(&w, "lbllivegewicht");
        // The reading in the window's language, as every weight the window shows.
        QTRY_COMPARE_WITH_TIMEOUT(live->text(), QStringLiteral("80,00 g"), 5000);
        f.dialogs.answer(Dialogs::AnsweredCancel);
        QTest::mouseClick(child<QPushButton>(&w, "bntTara"), Qt::LeftButton);
        f.dialogs.answer(Dialogs::AnsweredYes);
        QTest::mouseClick(child<QPushButton>(&w, "bntTara"), Qt::LeftButton);
        QCOMPARE(f.dialogs.messages().size(), 2);
        QCOMPARE(f.dialogs.messages().first(), QStringLiteral("Wollen Sie die Waage tarieren?"));
        QTRY_COMPARE_WITH_TIMEOUT(f.sim->taresReceived(), 1, 5000);
        QTRY_VERIFY_WITH_TIMEOUT(live->text().startsWith(QStringLiteral("0,0")), 5000);
    }

    // Closing stops the procedure; opening again starts it at state 0 with series number 1.
    void reopeningStartsOver()
    {
        ChickFixture f;
        QString error;
        QVERIFY2(startPlacing(f, QStringLiteral("clear 60\n"), &error), qPrintable(error));
        ChickWindow& w = *f.window;
        QSignalSpy closed(&w, &ChickWindow::closed);
        w.show();
        QTRY_COMPARE_WITH_TIMEOUT(w.session().state(), ChickState::PlaceAnimals, 5000);
        f.dialogs.answer(Dialogs::AnsweredYes);
        QTest::mouseClick(child<QPushButton>(&w, "btnend"), Qt::LeftButton);
        QVERIFY(!w.isVisible());
        QCOMPARE(closed.size(), 1);
        QCOMPARE(w.session().state(), ChickState::Halted);
        QVERIFY(!w.session().balancePort().isOpen());
        QTest::qWait(300);
        QCOMPARE(w.session().state(), ChickState::Halted);
        w.show();
        QCOMPARE(w.session().state(), ChickState::Start);
        QTRY_COMPARE_WITH_TIMEOUT(w.session().state(), ChickState::PlaceAnimals, 5000);
    }

    // Closing with weighed chicks asks about them; storing is the default, discarding must be
    // chosen, and staying keeps the window and the chicks.
    void closingAsksAboutWeighedChicks_data()
    {
        QTest::addColumn<bool>("viaButton");
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("closes");
        QTest::addColumn<int>("stored");
        QTest::newRow("Beenden, store") << true << int(Dialogs::AnsweredYes) << true << 1;
        QTest::newRow("Beenden, stay") << true << int(Dialogs::AnsweredCancel) << false << 0;
        QTest::newRow("window closed, discard") << false << int(Dialogs::AnsweredAbort) << true << 0;
        QTest::newRow("window closed, stay") << false << int(Dialogs::AnsweredCancel) << false << 0;
    }
    void closingAsksAboutWeighedChicks()
    {
        QFETCH(bool, viaButton);
        QFETCH(int, answer);
        QFETCH(bool, closes);
        QFETCH(int, stored);
        ChickFixture f;
        QString error;
        QVERIFY2(startPlacing(f, QStringLiteral("settle 0.3\n"), &error), qPrintable(error));
        ChickWindow& w = *f.window;
        w.show();
        enterTareAndHouse(w);
        weighOneChick(f, w);

        f.dialogs.answer(answer);
        if (viaButton)
            QTest::mouseClick(child<QPushButton>(&w, "btnend"), Qt::LeftButton);
        else
            w.close();
        // One question, naming the chicks; the first button (the default) stores, the escape
        // button stays.
        QCOMPARE(f.dialogs.asked.size(), 1);
        const FakeDialogs::Asked& q = f.dialogs.asked.first();
        QVERIFY2(q.text.contains(QStringLiteral("1 gewogene Küken")), qPrintable(q.text));
        QCOMPARE(q.buttons, Dialogs::YesButton | Dialogs::CancelButton | Dialogs::AbortButton);
        QCOMPARE(q.captions, (QStringList{QStringLiteral("Speichern"), QStringLiteral("Weiter wiegen"),
                                          QStringLiteral("Verwerfen")}));
        QCOMPARE(w.isVisible(), !closes);
        QCOMPARE(f.stored().size(), stored);
        if (stored) {
            QCOMPARE(f.stored().first().house, 7);
            QVERIFY(near(f.stored().first().values.value(0), 41.62));
        }
        // Staying keeps the chick in the running series; leaving leaves nothing behind.
        QCOMPARE(w.session().hasUnstoredWeighings(), !closes);
        QVERIFY(f.dialogs.errors().isEmpty());
    }

    void closingMainWindowAsksAboutWeighedChicks_data()
    {
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("closes");
        QTest::addColumn<int>("stored");
        QTest::newRow("store") << int(Dialogs::AnsweredYes) << true << 1;
        QTest::newRow("keep weighing") << int(Dialogs::AnsweredCancel) << false << 0;
        QTest::newRow("discard") << int(Dialogs::AnsweredAbort) << true << 0;
    }
    // Ending the program from the main window asks the chick window's question; keeping on
    // weighing keeps both windows open.
    void closingMainWindowAsksAboutWeighedChicks()
    {
        QFETCH(int, answer);
        QFETCH(bool, closes);
        QFETCH(int, stored);
        ChickFixture f;
        QString error;
        QVERIFY2(startPlacing(f, QStringLiteral("settle 0.3\n"), &error), qPrintable(error));
        MainWindow main(*f.dm);
        main.show();
        ChickWindow& w = *f.window;
        // a window of its own that belongs to the main window, as the menu opens it
        w.setParent(&main, Qt::Window);
        w.show();
        enterTareAndHouse(w);
        weighOneChick(f, w);
        const qsizetype before = f.dialogs.asked.size();

        f.dialogs.answer(answer);
        QCOMPARE(main.close(), closes);
        QStringList chickQuestions;
        for (qsizetype i = before; i < f.dialogs.asked.size(); ++i)
            if (f.dialogs.asked.at(i).text.contains(QStringLiteral("gewogene Küken")))
                chickQuestions << f.dialogs.asked.at(i).text;
        QCOMPARE(chickQuestions.size(), 1);
        QVERIFY2(chickQuestions.first().contains(QStringLiteral("1 gewogene Küken")), qPrintable(chickQuestions.first()));
        QCOMPARE(f.dialogs.asked.at(before).captions,
                 (QStringList{QStringLiteral("Speichern"), QStringLiteral("Weiter wiegen"), QStringLiteral("Verwerfen")}));
        QCOMPARE(main.isVisible(), !closes);
        QCOMPARE(w.isVisible(), !closes);
        QCOMPARE(f.stored().size(), stored);
        QCOMPARE(w.session().hasUnstoredWeighings(), !closes);
        w.setParent(nullptr); // the fixture owns it
    }

    // A window opened again does not number its series from 1 again for the same house.
    void seriesNumbersNeverRepeat()
    {
        ChickFixture f;
        QString error;
        QVERIFY2(startPlacing(f, QStringLiteral("settle 0.3\n"), &error), qPrintable(error));
        ChickWindow& w = *f.window;
        w.show();
        enterTareAndHouse(w);
        weighOneChick(f, w);
        f.dialogs.answer(Dialogs::AnsweredYes);
        QTest::mouseClick(child<QPushButton>(&w, "btnend"), Qt::LeftButton);
        QVERIFY(!w.isVisible());

        w.show();
        weighOneChick(f, w);
        QTest::mouseClick(child<QPushButton>(&w, "Button2"), Qt::LeftButton);
        const QList<ChickFixture::Series> s = f.stored();
        QCOMPARE(s.size(), 2);
        QCOMPARE(s.at(0).seriesNumber, 1);
        QCOMPARE(s.at(1).seriesNumber, 2);
        QCOMPARE(s.at(1).house, 7);
        QCOMPARE(w.session().lastStoredNumber(), 2);
    }

    // The mode button names each mode and explains it; the field for the number stored with
    // the series says that it is the house's.
    void modeButtonAndHouseField()
    {
        ChickFixture f;
        QString error;
        QVERIFY2(f.start(QStringLiteral("comport=9\nmode=0\n"), QStringLiteral("clear 60\n"),
                         BalanceSimulator::Format::Ds8, &error),
                 qPrintable(error));
        ChickWindow& w = *f.window;
        w.show();
        QPushButton* mode = child<QPushButton>(&w, "btnmode");
        QStringList names, hints;
        for (int i = 0; i < 3; ++i) {
            names << mode->text();
            hints << mode->toolTip();
            QTest::mouseClick(mode, Qt::LeftButton);
        }
        QCOMPARE(names, (QStringList{QStringLiteral("Auflegen"), QStringLiteral("Entnehmen"),
                                     QStringLiteral("Nur Anzeige")}));
        QCOMPARE(mode->text(), names.first());
        for (const QString& h : hints)
            QVERIFY2(h.contains(QStringLiteral("Küken")) || h.contains(QStringLiteral("Gewicht")),
                     qPrintable(h));
        QCOMPARE(QSet<QString>(hints.begin(), hints.end()).size(), 3);
        QCOMPARE(child<QLabel>(&w, "lblstall")->text(), QStringLiteral("Stall-Nr"));
        QCOMPARE(child<QLabel>(&w, "lblstall")->buddy(), child<QLineEdit>(&w, "estall"));
    }

    // Placing chicks one by one: the status asks to place, never to lift; the gross weight is
    // never below the net, and every weight has one format.
    void placingModeTexts()
    {
        ChickFixture f;
        QString error;
        QVERIFY2(startPlacing(f, QStringLiteral("settle 0.3\n"), &error), qPrintable(error));
        ChickWindow& w = *f.window;
        QStringList statuses;
        connect(&w.session(), &ChickSession::statusChanged, this, [&](const QString& t) { statuses << t; });
        w.show();
        enterTareAndHouse(w);
        QTRY_VERIFY_WITH_TIMEOUT(w.session().dataReceived(), 10000);
        f.play(QStringLiteral("clear 1.2\nput 41.62 2\nclear 1.2\nput 38.95 2\nclear 60\n"));
        QTRY_COMPARE_WITH_TIMEOUT(w.session().animalCount(), 2, 20000);
        QTRY_VERIFY_WITH_TIMEOUT(
            statuses.contains(QStringLiteral("Bitte legen Sie das nächste Küken auf die Waage")), 10000);
        QVERIFY(statuses.contains(
            QStringLiteral("Bitte legen Sie ein Küken auf die Waage, um die Wiegung zu starten")));
        for (const QString& st : statuses)
            QVERIFY2(!st.contains(QStringLiteral("heben")), qPrintable(st));
        auto grams = [&](const char* name) {
            const QString t = child<QLabel>(&w, name)->text();
            return t.endsWith(QStringLiteral(" g")) ? t.chopped(2) : QStringLiteral("no unit: ") + t;
        };
        const QRegularExpression german(QStringLiteral("^\\d+,\\d\\d$"));
        for (const char* name : {"lblbrutto", "lblgewichteier", "lblavgproei"})
            QVERIFY2(german.match(grams(name)).hasMatch(),
                     qPrintable(QString::fromLatin1(name) + grams(name)));
        const QLocale de(QLocale::German);
        QVERIFY(de.toDouble(grams("lblbrutto")) >= de.toDouble(grams("lblgewichteier")));
        // The log writes each chick as the labels write weights, and the net is their sum.
        const QStringList log = child<QPlainTextEdit>(&w, "Memo2")->toPlainText().split(QLatin1Char('\n'));
        const QRegularExpression entry(QStringLiteral("^(\\d+)\\. (\\d+,\\d\\d)$"));
        double sum = 0;
        int entries = 0;
        for (const QString& line : log) {
            const QRegularExpressionMatch m = entry.match(line);
            if (!m.hasMatch()) continue;
            ++entries;
            sum += de.toDouble(m.captured(2));
        }
        QCOMPARE(entries, 2);
        QVERIFY2(std::fabs(de.toDouble(grams("lblgewichteier")) - sum) < 0.011,
                 qPrintable(grams("lblgewichteier")));
        QVERIFY(near(sum / 2, (41.62 + 38.95) / 2));
    }

    // On a 1024 x 700 screen the window fits with every command in reach; the size the user
    // leaves it at is the size it opens with next time, still within the screen.
    void fitsTheScreenAndKeepsItsSize()
    {
        ChickFixture f;
        QString error;
        QVERIFY2(f.start(QStringLiteral("comport=9\n"), QStringLiteral("clear 60\n"),
                         BalanceSimulator::Format::Ds8, &error),
                 qPrintable(error));
        ChickWindow& w = *f.window;
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        const QRect screen = w.screen()->availableGeometry();
        QCOMPARE(screen.size(), QSize(1024, 700));
        QVERIFY2(w.width() <= screen.width() && w.height() <= screen.height(),
                 qPrintable(QStringLiteral("%1x%2").arg(w.width()).arg(w.height())));
        for (const char* name : {"btnend", "Button2", "Button1", "btnmode", "bntTara"}) {
            QPushButton* b = child<QPushButton>(&w, name);
            const QRect r(b->mapTo(&w, QPoint(0, 0)), b->size());
            QVERIFY2(w.rect().contains(r), name);
            QVERIFY2(b->width() >= b->sizeHint().width(), name);
        }
        w.resize(900, 560);
        w.close();
        QCOMPARE(Settings().value(Keys::WindowChick), QStringLiteral("900x560"));
        ChickWindow again(*f.dm, &f.beeper);
        QCOMPARE(again.size(), QSize(900, 560));
        // A size kept from a larger screen is cut to this one.
        Settings().setValue(Keys::WindowChick, QStringLiteral("1900x1200"));
        ChickWindow large(*f.dm, &f.beeper);
        QVERIFY(large.width() <= screen.width() && large.height() <= screen.height());
    }

    // The main window's entry opens the chick weighing.
    void mainWindowOpensIt()
    {
        TempDataDir dir;
        dir.writeSettings(QStringLiteral("[General]\nlang=de\n[kern]\ncomport=250\n"));
        FakeDialogs dialogs;
        AppContext dm(dialogs);
        MainWindow main(dm);
        QAction* entry = main.findChild<QAction*>(QStringLiteral("Kkenwiegung1"));
        QVERIFY(entry);
        QVERIFY(entry->isEnabled());
        entry->trigger();
        auto* w = main.findChild<ChickWindow*>(QStringLiteral("frmKucken"));
        QVERIFY(w && w->isVisible());
        entry->trigger();
        QCOMPARE(main.findChildren<ChickWindow*>().size(), 1);
        // A series stored in the chick window is listed once the window closes.
        auto* list = main.findChild<QTableView*>(QStringLiteral("dbtestseries"));
        QVERIFY(list);
        const int before = list->model() ? list->model()->rowCount() : 0;
        w->session().generateTestData(1);
        w->close();
        QCOMPARE(list->model()->rowCount(), before + 1);
    }

    // A port that does not exist is said at once.
    void missingPortIsSaid()
    {
        ChickFixture f;
        QString error;
        QVERIFY2(f.start(QStringLiteral("comport=250\n"), QStringLiteral("clear 60\n"),
                         BalanceSimulator::Format::Ds8, &error),
                 qPrintable(error));
        f.window->show();
        QTRY_COMPARE_WITH_TIMEOUT(child<QLabel>(f.window.get(), "lblstatus")->text(),
                                  QStringLiteral("Comport nicht gefunden"), 3000);
    }

    // Ctrl+Shift+F10 shows and hides the debug tools.
    void debugEntryToggles()
    {
        ChickFixture f;
        QString error;
        QVERIFY2(f.start(QStringLiteral("comport=9\n"), QStringLiteral("clear 60\n"),
                         BalanceSimulator::Format::Ds8, &error),
                 qPrintable(error));
        ChickWindow& w = *f.window;
        w.show();
        QPushButton* testData = child<QPushButton>(&w, "Button3");
        QVERIFY(!testData->isVisible());
        QAction* key = w.findChild<QAction*>(QStringLiteral("Debug1Shortcut"));
        QCOMPARE(key->shortcut(), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_F10));
        key->trigger();
        QVERIFY(testData->isVisible());
        // The step label names the state the procedure reached by its number.
        QLabel* step = child<QLabel>(&w, "Label18");
        QVERIFY(step->isVisible());
        QTRY_VERIFY_WITH_TIMEOUT(!step->text().isEmpty(), 5000);
        QCOMPARE(step->text(), QString::number(int(w.session().state())));
        QVERIFY(w.findChild<QAction*>(QStringLiteral("Debug1"))->isVisible());
        // "generateTestData" stores series 1 and 2 without weighings, numbered as asked.
        f.dialogs.answerText(QStringLiteral("2"));
        QTest::mouseClick(testData, Qt::LeftButton);
        const QList<ChickFixture::Series> s = f.stored();
        QCOMPARE(s.size(), 2);
        QCOMPARE(s.at(0).seriesNumber, 1);
        QCOMPARE(s.at(1).seriesNumber, 2);
        QCOMPARE(s.at(1).devSn, QStringLiteral("Dari440"));
        QCOMPARE(w.session().seriesNumber(), 0);
        key->trigger();
        QVERIFY(!testData->isVisible());
    }
};

// A farm PC's small screen: everything must be reachable there.
FLOKA_TEST_MAIN_ON_SCREEN(TstChickWindow, 1024, 700)
#include "tst_window.moc"
