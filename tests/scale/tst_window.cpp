// The readout window offscreen against the simulated scale: what the farmer sees while a scale
// is read, the debug tools, and cancelling a download.
#include "core/app/appinfo.h"
#include "core/app/clock.h"
#include "core/app/settings.h"
#include "core/db/appcontext.h"
#include "core/i18n/translator.h"
#include "core/scale/readoutsession.h"
#include "core/scale/telegram.h"
#include "fakedialogs.h"
#include "scalesim.h"
#include "testenv.h"
#include "ui/scale/scalewindow.h"
#include "windowfind.h"

#include <QAction>
#include <QApplication>
#include <QDateEdit>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollBar>
#include <QSqlQuery>
#include <QTableView>
#include <QtTest>
#include <functional>
#include <memory>

namespace {

const QString kSn = QStringLiteral("WIN00007");
const qint64 kDay = 86400;

// A clock that says what the test wants.
class FixedClock : public Clock
{
public:
    QDateTime at;
    QDateTime now() const override { return at; }
};

ScaleScenario scenario(const QList<int>& sizes)
{
    ScaleScenario sc;
    sc.serial = kSn;
    sc.offset = 0;
    const qint64 now = QDateTime::currentSecsSinceEpoch();
    for (int i = 0; i < sizes.size(); ++i) {
        SimSeries s;
        s.id = quint16(i + 1);
        s.ut = (now / kDay - 10 + i) * kDay + 6 * 3600;
        s.stall = 30002;
        ScaleScenario::generate(s, sizes.at(i), 20);
        sc.series << s;
    }
    return sc;
}

ScaleWindow* window()
{
    return qobject_cast<ScaleWindow*>(WindowFind::shown(QStringLiteral("frmScale")));
}

template <typename T> T* child(const char* name)
{
    return WindowFind::child<T>(window(), name);
}

// The titles of the columns a list shows.
QStringList visibleTitles(QTableView* v)
{
    QStringList t;
    for (int c = 0; c < v->model()->columnCount(); ++c)
        if (!v->isColumnHidden(c)) t << v->model()->headerData(c, Qt::Horizontal).toString();
    return t;
}

} // namespace

class TstWindow : public QObject
{
    Q_OBJECT

    std::unique_ptr<TempDataDir> m_dir;
    std::unique_ptr<HookDialogs> m_dialogs;
    std::unique_ptr<AppContext> m_dm;
    std::unique_ptr<ScaleSimulator> m_sim;

    void startScale(const ScaleScenario& sc)
    {
        m_sim = std::make_unique<ScaleSimulator>(sc);
        QString error;
        QVERIFY2(m_sim->start(m_dir->path(), 4, &error), qPrintable(error));
    }

    // Scale numbers of the stored series with their weighing counts.
    QList<QPair<int, int>> stored()
    {
        QList<QPair<int, int>> r;
        QSqlQuery q(m_dm->connection());
        q.exec(QStringLiteral(
            "SELECT t.testseries_id, (SELECT count(*) FROM measurements m WHERE m.testseries_id = t._id)"
            " FROM testseries t ORDER BY t.testseries_id"));
        while (q.next())
            r << qMakePair(q.value(0).toInt() - 1, q.value(1).toInt());
        return r;
    }

private Q_SLOTS:
    void init()
    {
        m_dir = std::make_unique<TempDataDir>();
        m_dir->writeSettings(QStringLiteral("[General]\ncomport=COM4\n"));
        m_dialogs = std::make_unique<HookDialogs>();
        m_dm = std::make_unique<AppContext>(*m_dialogs);
        AppInfo::setDebugMode(false);
        ReadoutSession::setVersionWarning(true);
        QTest::failOnWarning(QRegularExpression(QStringLiteral("not in the transition table")));
    }
    void cleanup()
    {
        AppInfo::setDebugMode(false);
        m_sim.reset();
        m_dm.reset();
        m_dialogs.reset();
        m_dir.reset();
    }

    void knownScaleShowsListsAndProgress()
    {
        const ScaleScenario sc = scenario({20, 60, 45});
        QVERIFY(m_dm->insert_testseries(2, 3, Telegram::localTime(sc.series[0].ut, 1), kSn, sc.series[0].ut,
                                        1, 3) > 0);
        startScale(sc);

        // Before storing: the header list holds the two new series, with the farmer's columns.
        QStringList headerTitles;
        QStringList houseAndFarm;
        int headerRows = -1;
        QString status;
        QString version;
        bool debugBarShown = true;
        m_dialogs->on(
            QStringLiteral("Neue Messdaten!"), std::function<void()>([&] {
                auto* ids = child<QTableView>("grdIDs");
                QVERIFY(ids);
                headerRows = ids->model()->rowCount();
                headerTitles = visibleTitles(ids);
                houseAndFarm =
                    QStringList{ids->model()->index(0, HeaderListModel::ColStall).data().toString(),
                                ids->model()->index(0, HeaderListModel::ColFarm).data().toString()};
                status = child<QLabel>("lblIDStatus")->text();
                auto* vn = child<QLabel>("lblvn");
                version = vn->isVisible() ? vn->text() : QString();
                debugBarShown = child<QWidget>("pnlspook")->isVisible();
            }));
        m_dialogs->answer(Dialogs::AnsweredYes);

        // After storing: the progress shows the last series complete, the weighing list its rows.
        QString progress;
        int progressValue = -1;
        int progressMax = -1;
        int weighingRows = -1;
        QStringList weighingTitles;
        QString seriesInfo;
        QString statusAtEnd;
        m_dialogs->on(QStringLiteral("Sie haben die Daten erfolgreich eingelesen!"),
                      std::function<void()>([&] {
                          statusAtEnd = child<QLabel>("lblIDStatus")->text();
                          progress = child<QLabel>("lblProgress")->text();
                          progressValue = child<QProgressBar>("pbBlocks")->value();
                          progressMax = child<QProgressBar>("pbBlocks")->maximum();
                          auto* ws = child<QTableView>("grdTestseries");
                          weighingRows = ws->model()->rowCount();
                          weighingTitles = visibleTitles(ws);
                          seriesInfo = child<QLabel>("lblTestseriesInfo")->text();
                      }));

        QVERIFY(runScaleReadout(*m_dm, nullptr));
        QVERIFY(!window());

        QCOMPARE(headerRows, 2);
        QCOMPARE(headerTitles,
                 (QStringList{QStringLiteral("ID"), QStringLiteral("Zeitstempel"), QStringLiteral("Anzahl"),
                              QStringLiteral("Stall-Nr"), QStringLiteral("Farm-Nr")}));
        // The scale's 30002 reads as house 2 of farm 3, as the series list shows them.
        QCOMPARE(houseAndFarm, (QStringList{QStringLiteral("2"), QStringLiteral("3")}));
        // Read successfully is said once the series are stored, not when they are listed.
        QCOMPARE(status, QStringLiteral("Waage wird ausgelesen..."));
        QCOMPARE(statusAtEnd,
                 QStringLiteral("Waage mit der Seriennummer %1 wurde erfolgreich ausgelesen").arg(kSn));
        QCOMPARE(version, QStringLiteral("Versionsnummer Waage: V1.8.2"));
        QVERIFY(!debugBarShown);
        QCOMPARE(progress, QStringLiteral("Messreihe 2 von 2: 45 von 45 Wägungen, Blöcke 2"));
        QCOMPARE(progressValue, progressMax);
        QCOMPARE(weighingRows, 45);
        QCOMPARE(weighingTitles,
                 (QStringList{QStringLiteral("Nr"), QStringLiteral("Zeitstempel"), QStringLiteral("Gewicht"),
                              QStringLiteral("Multitier"), QStringLiteral("Geschlecht")}));
        // The scale's 3 with the offset, as the list shows it.
        QCOMPARE(seriesInfo, QStringLiteral("Messreihen-ID: 4, Anzahl: 45"));
        QCOMPARE(stored(), (QList<QPair<int, int>>{{1, 0}, {2, 60}, {3, 45}}));
    }

    // The window follows the session: what it offers is decided in one place per state, and
    // the states come in the order a readout takes them.
    void windowFollowsTheSessionState_data()
    {
        QTest::addColumn<bool>("debug");
        QTest::newRow("farmer") << false;
        QTest::newRow("debug") << true;
    }
    void windowFollowsTheSessionState()
    {
        QFETCH(bool, debug);
        AppInfo::setDebugMode(debug);
        const ScaleScenario sc = scenario({20, 30});
        QVERIFY(m_dm->insert_testseries(2, 3, Telegram::localTime(sc.series[0].ut, 1), kSn, sc.series[0].ut,
                                        1, 3) > 0);
        startScale(sc);
        m_dialogs->answer(Dialogs::AnsweredYes);
        struct Seen
        {
            ReadoutState state;
            QString caption;
            bool settings;
            bool busyCursor;
            bool jobs;
        };
        QList<Seen> seen;
        bool connected = false;
        QTimer watch;
        connect(&watch, &QTimer::timeout, this, [&] {
            ScaleWindow* w = window();
            if (connected || !w) return;
            connected = true;
            // After the window's own slot: what it shows once it has followed the state.
            connect(&w->session(), &ReadoutSession::stateChanged, this, [&seen, w](ReadoutState st) {
                seen << Seen{st, w->findChild<QPushButton*>(QStringLiteral("btnAbbrechen"))->text(),
                             w->findChild<QAction*>(QStringLiteral("Einstellungen1"))->isEnabled(),
                             QApplication::overrideCursor() != nullptr,
                             w->findChild<QPushButton*>(QStringLiteral("btnSpeichern"))->isEnabled()};
                if (st == ReadoutState::WindowOpen) QTimer::singleShot(0, w, &ScaleWindow::reject);
            });
        });
        watch.start(0);
        runScaleReadout(*m_dm, nullptr);
        using S = ReadoutState;
        const QList<S> path = debug
                                  ? QList<S>{S::ReadSerial,     S::ReadClock,  S::ReadVersion,
                                             S::CompareVersion, S::ReadOffset, S::ListHeaders,
                                             S::DebugTools,     S::WindowOpen, S::Idle}
                                  : QList<S>{S::ReadSerial, S::ReadClock,   S::ReadVersion, S::CompareVersion,
                                             S::ReadOffset, S::ListHeaders, S::Decide,      S::AskStoreNew,
                                             S::StoreAll,   S::Telling,     S::Close,       S::Idle};
        // Whether the first step was seen depends on when the window appeared.
        if (!seen.isEmpty() && seen.first().state == S::FindPort) seen.removeFirst();
        QList<S> states;
        for (const Seen& x : seen)
            states << x.state;
        QCOMPARE(states, path);
        for (const Seen& x : seen) {
            // A question or message waits for the person, not for the scale.
            const bool talking = x.state != S::Decide && x.state != S::WindowOpen && x.state != S::Close &&
                                 x.state != S::Idle && !ReadoutSession::waits(x.state);
            const QByteArray what = QByteArray::number(int(x.state));
            // While the scale is talked to: a busy cursor, "Abbrechen", no technician's settings.
            QVERIFY2(x.busyCursor == talking, what);
            QVERIFY2(x.settings == (x.state == S::WindowOpen), what);
            QVERIFY2(x.jobs == (x.state == S::WindowOpen), what);
            QCOMPARE(x.caption, x.state == S::WindowOpen || x.state == S::Close
                                    ? QStringLiteral("Schließen")
                                    : QStringLiteral("Abbrechen"));
        }
        QVERIFY(!QApplication::overrideCursor());
        QCOMPARE(stored().size(), debug ? 1 : 2);
    }

    void lookInEveryLanguage_data()
    {
        QTest::addColumn<QString>("lang");
        for (const char* l : {"de", "en", "zh", "ru", "es"})
            QTest::newRow(l) << QString::fromLatin1(l);
    }
    void lookInEveryLanguage()
    {
        // The window as the farmer sees it while a series downloads and when all is stored,
        // kept as pictures in the build folder; no text is cut off, and it fits a 1280x800 screen.
        QFETCH(QString, lang);
        QVERIFY(TranslatorFile::installShipped(m_dir->path(), qEnvironmentVariable("FLOKA_BINARY_DIR")));
        m_dm->translator().startLanguage(lang);
        const ScaleScenario sc = scenario({20, 400, 45});
        QVERIFY(m_dm->insert_testseries(2, 3, Telegram::localTime(sc.series[0].ut, 1), kSn, sc.series[0].ut,
                                        1, 3) > 0);
        startScale(sc);
        const QString out = qEnvironmentVariable("FLOKA_BINARY_DIR", QStringLiteral(".")) +
                            QStringLiteral("/scale-window-") + lang;

        QStringList problems;
        auto look = [&](const QString& when) {
            ScaleWindow* w = window();
            QVERIFY(w);
            QVERIFY(w->grab().save(out + QLatin1Char('-') + when + QStringLiteral(".png")));
            if (w->width() > 1280 || w->height() > 800)
                problems << QStringLiteral("%1: window %2x%3").arg(when).arg(w->width()).arg(w->height());
            for (const char* name : {"lblIDStatus", "lblvn", "lblProgress", "lblTestseriesInfo"}) {
                auto* l = child<QLabel>(name);
                if (l->isVisible() && l->width() < l->sizeHint().width())
                    problems
                        << QStringLiteral("%1: %2 cut off: %3").arg(when, QLatin1String(name), l->text());
            }
            // The farmer's columns of both lists are all in view.
            for (const char* name : {"grdIDs", "grdTestseries"})
                if (child<QTableView>(name)->horizontalScrollBar()->maximum() > 0)
                    problems
                        << QStringLiteral("%1: %2 needs scrolling sideways").arg(when, QLatin1String(name));
        };

        bool midSeen = false;
        m_dialogs->on(m_dm->tr(QStringLiteral("Neue Messdaten! Wollen Sie diese speichern?")),
                                      std::function<void()>([&] {
                                          connect(&window()->session(), &ReadoutSession::progress, this,
                                                  [&](int k, int, int, int, int blocks) {
                                                      if (k == 1 && blocks == 5 && !midSeen) {
                                                          midSeen = true;
                                                          look(QStringLiteral("mid"));
                                                      }
                                                  });
                                      }));
        m_dialogs->answer(Dialogs::AnsweredYes);
        m_dialogs->on(m_dm->tr(QStringLiteral("Sie haben die Daten erfolgreich eingelesen!")),
                                      std::function<void()>([&] { look(QStringLiteral("end")); }));
        QVERIFY(runScaleReadout(*m_dm, nullptr));
        QVERIFY(midSeen);
        QVERIFY2(problems.isEmpty(), qPrintable(problems.join(QLatin1Char('\n'))));
        QCOMPARE(stored(), (QList<QPair<int, int>>{{1, 0}, {2, 400}, {3, 45}}));
    }

    void incompleteSeriesIsNamedNotStored()
    {
        // The scale lists 80 weighings for series 2 and holds 60: the window stores the rest,
        // names series 2 (3 with the offset, as the list shows it) and says no word of success,
        // as floka-cli does with its exit code 4.
        ScaleScenario sc = scenario({20, 60, 45});
        sc.series[1].anzahl = 80;
        QVERIFY(m_dm->insert_testseries(2, 3, Telegram::localTime(sc.series[0].ut, 1), kSn, sc.series[0].ut,
                                        1, 3) > 0);
        startScale(sc);
        m_dialogs->answer(Dialogs::AnsweredYes); // "Neue Messdaten!"
        QString status;
        m_dialogs->on(QStringLiteral("Nicht alle Messreihen"),
                      std::function<void()>([&] { status = child<QLabel>("lblIDStatus")->text(); }));
        QVERIFY(runScaleReadout(*m_dm, nullptr));
        QVERIFY(m_dialogs->allRan());
        QCOMPARE(m_dialogs->messages().last(),
                 QStringLiteral("Nicht alle Messreihen konnten gespeichert werden: 1 von 2 gespeichert.\n"
                                "Nicht vollständig gelesene Messreihen: 3. Sie wurden nicht gespeichert; die "
                                "nächste Auslesung fragt sie wieder an."));
        QVERIFY2(!status.contains(QStringLiteral("erfolgreich")), qPrintable(status));
        QCOMPARE(stored(), (QList<QPair<int, int>>{{1, 0}, {3, 45}}));
    }

    void retryAfterInterruptionStartsClean()
    {
        // The scale is unplugged during the second series and plugged in again: when the farmer
        // is asked again, no progress of the broken download is left on the window.
        ScaleScenario sc = scenario({20, 60, 45});
        QVERIFY(m_dm->insert_testseries(2, 3, Telegram::localTime(sc.series[0].ut, 1), kSn, sc.series[0].ut,
                                        1, 3) > 0);
        sc.faults.vanishAfterBlocks = 2;
        startScale(sc);
        m_dialogs->answer(Dialogs::AnsweredYes); // "Neue Messdaten!"
        m_dialogs->answer(Dialogs::AnsweredOk);  // interruption: try again
        m_dialogs->answer(Dialogs::AnsweredYes); // "Neue Messdaten!" again
        bool progressAtInterruption = false;
        bool progressAtRetry = true;
        const QString ask = QStringLiteral("Neue Messdaten!");
        m_dialogs->on(ask, std::function<void()>([] {}));
        m_dialogs->on(QStringLiteral("Die Waage wurde beim Einspeichern"),
                                      std::function<void()>([&] {
                                          progressAtInterruption = child<QWidget>("pnlProgress")->isVisible();
                                          ScaleScenario again = sc;
                                          again.faults = SimFaults();
                                          startScale(again);
                                      }));
        m_dialogs->on(ask, std::function<void()>([&] {
                                          progressAtRetry = child<QWidget>("pnlProgress")->isVisible();
                                      }));
        QVERIFY(runScaleReadout(*m_dm, nullptr));
        QVERIFY(m_dialogs->allRan());
        // How far it got stays in view while the farmer reads the interruption box.
        QVERIFY(progressAtInterruption);
        QVERIFY(!progressAtRetry);
        QCOMPARE(stored(), (QList<QPair<int, int>>{{1, 0}, {2, 60}, {3, 45}}));
    }

    void nothingNewReturnsFalse()
    {
        const ScaleScenario sc = scenario({20});
        QVERIFY(m_dm->insert_testseries(2, 3, Telegram::localTime(sc.series[0].ut, 1), kSn, sc.series[0].ut,
                                        1, 3) > 0);
        startScale(sc);
        Settings().setValue(Keys::Distributor, QStringLiteral("zu"));
        QString caption;
        m_dialogs->on(QStringLiteral("Keine neuen Messdaten"),
                                      std::function<void()>([&] { caption = window()->windowTitle(); }));
        QVERIFY(!runScaleReadout(*m_dm, nullptr));
        QVERIFY(
            m_dialogs->messages().value(0).startsWith(QStringLiteral("Keine neuen Messdaten verfügbar!")));
        // The distributor's brand names the window.
        QVERIFY2(caption.startsWith(QStringLiteral("Kelvardscale - ")), qPrintable(caption));
        // Closing the window ends the old-firmware warning for this run of the program.
        QVERIFY(!ReadoutSession::versionWarning());
    }

    void debugModeKeepsWindowOpenWithTools()
    {
        AppInfo::setDebugMode(true);
        const ScaleScenario sc = scenario({25, 50});
        startScale(sc);
        bool checked = false;
        // The session ends in the debug state with the window open; the tools are used from here.
        QTimer::singleShot(0, this, [&] {
            QVERIFY(QTest::qWaitFor(
                [] {
                    auto* l = child<QLabel>("lbldebugs");
                    return l && l->text() == QLatin1String("nicht gespeichert");
                },
                20000));
            QVERIFY(child<QWidget>("pnlspook")->isVisible());
            QVERIFY(child<QWidget>("pnlMonitor")->isVisible());
            QVERIFY(child<QPlainTextEdit>("memoRx")->toPlainText().contains(QStringLiteral("02 ")));
            QVERIFY(child<QPlainTextEdit>("memoTx")->toPlainText().contains(QStringLiteral(": 02 ")));
            QVERIFY(child<QLabel>("lblTxCount")->text() != QLatin1String("TX Count: 0"));
            QCOMPARE(child<QLabel>("lblvvn")->text(), QStringLiteral("Versionsnummer Waage: V1.8.2"));

            // Double click on the second series: its weighings are shown, nothing is stored.
            auto* ids = child<QTableView>("grdIDs");
            QCOMPARE(ids->model()->rowCount(), 2);
            const QRect cell = ids->visualRect(ids->model()->index(1, HeaderListModel::ColId));
            QTest::mouseClick(ids->viewport(), Qt::LeftButton, {}, cell.center());
            QTest::mouseDClick(ids->viewport(), Qt::LeftButton, {}, cell.center());
            auto* ws = child<QTableView>("grdTestseries");
            QVERIFY(QTest::qWaitFor([ws] { return ws->model()->rowCount() == 50; }, 20000));
            QVERIFY(stored().isEmpty());
            QCOMPARE(child<QLabel>("lblProgress")->text(), QStringLiteral("50 von 50 Wägungen, Blöcke 2"));
            QVERIFY(window()->grab().save(qEnvironmentVariable("FLOKA_BINARY_DIR", QStringLiteral(".")) +
                                          QStringLiteral("/scale-window-debug.png")));
            // The debug bar and the monitors fit beside the lists.
            for (const char* name : {"lblvvn", "lbldebugs", "lblRxCount", "lblTxCount"}) {
                auto* l = child<QLabel>(name);
                QVERIFY2(l->width() >= l->sizeHint().width(), name);
            }

            // "Memo löschen" clears the monitors and their counters.
            QTest::mouseClick(child<QPushButton>("btnMemoLoeschen"), Qt::LeftButton);
            QVERIFY(child<QPlainTextEdit>("memoRx")->toPlainText().isEmpty());
            QCOMPARE(child<QLabel>("lblTxCount")->text(), QStringLiteral("TX Count: 0"));

            // A typed Bluetooth module command goes out as "A", the text and 0x01; the module's
            // answer is shown as it came.
            child<QLineEdit>("edtBluetooth")->setText(QStringLiteral("AT"));
            QTest::mouseClick(child<QPushButton>("btnBluetoothSend"), Qt::LeftButton);
            QVERIFY(QTest::qWaitFor([this] { return !m_dialogs->errors().isEmpty(); }, 20000));
            QCOMPARE(m_dialogs->errors(), QStringList{QStringLiteral("A O K ")});
            QVERIFY(m_sim->commands().contains(QByteArray("AAT\x01")));

            // "Speichern" stores everything listed.
            QTest::mouseClick(child<QPushButton>("btnSpeichern"), Qt::LeftButton);
            QTRY_COMPARE_WITH_TIMEOUT(child<QLabel>("lbldebugs")->text(), QStringLiteral("Gespeichert"),
                                      20000);
            QCOMPARE(stored(), (QList<QPair<int, int>>{{1, 25}, {2, 50}}));
            // A double click after storing shows that series alone again, not as part of the run.
            const QRect first = ids->visualRect(ids->model()->index(0, HeaderListModel::ColId));
            QTest::mouseClick(ids->viewport(), Qt::LeftButton, {}, first.center());
            QTest::mouseDClick(ids->viewport(), Qt::LeftButton, {}, first.center());
            QVERIFY(QTest::qWaitFor([ws] { return ws->model()->rowCount() == 25; }, 20000));
            QCOMPARE(child<QLabel>("lblProgress")->text(), QStringLiteral("25 von 25 Wägungen, Blöcke 1"));
            checked = true;
            QTest::mouseClick(child<QPushButton>("btnClose"), Qt::LeftButton);
        });
        QVERIFY(runScaleReadout(*m_dm, nullptr));
        QVERIFY(checked);
        QVERIFY(!window());
    }

    void debugBarStoresEverySeriesTheDatabaseLacks()
    {
        // Series 2 is stored, series 1 was lost by an earlier readout and series 3 is new: the
        // session lists only series 3; "Alle fehlenden speichern" asks the scale for its whole
        // list and stores 1 and 3.
        AppInfo::setDebugMode(true);
        const ScaleScenario sc = scenario({15, 30, 20});
        QVERIFY(m_dm->insert_testseries(3, 3, Telegram::localTime(sc.series[1].ut, 1), kSn, sc.series[1].ut,
                                        1, 3) > 0);
        startScale(sc);
        int listed = -1;
        QString label;
        QList<QPair<int, int>> after;
        QTimer::singleShot(0, this, [&] {
            if (QTest::qWaitFor(
                    [] {
                        auto* l = child<QLabel>("lbldebugs");
                        return l && l->text() == QLatin1String("nicht gespeichert");
                    },
                    20000)) {
                listed = child<QTableView>("grdIDs")->model()->rowCount();
                QTest::mouseClick(child<QPushButton>("btnAlleSpeichern"), Qt::LeftButton);
                (void)QTest::qWaitFor(
                    [] { return child<QLabel>("lbldebugs")->text() == QLatin1String("Gespeichert"); }, 20000);
                label = child<QLabel>("lbldebugs")->text();
                after = stored();
            }
            QTest::mouseClick(child<QPushButton>("btnClose"), Qt::LeftButton);
        });
        QVERIFY(runScaleReadout(*m_dm, nullptr));
        QCOMPARE(listed, 1);
        QCOMPARE(label, QStringLiteral("Gespeichert"));
        QCOMPARE(after, (QList<QPair<int, int>>{{1, 15}, {2, 0}, {3, 20}}));
    }

    void dateComesFromTheClock()
    {
        // The date shown is the program's today, also when a new session resets the window.
        FixedClock clock;
        clock.at = QDateTime(QDate(2031, 5, 17), QTime(10, 0));
        Clock::setInstance(&clock);
        struct Restore
        {
            ~Restore() { Clock::setInstance(nullptr); }
        } restore;
        ScaleWindow w(*m_dm);
        auto* date = w.findChild<QDateEdit*>(QStringLiteral("dtpDate"));
        QVERIFY(date);
        QCOMPARE(date->date(), QDate(2031, 5, 17));
        clock.at = QDateTime(QDate(2032, 1, 2), QTime(8, 0));
        w.session().start();
        QCOMPARE(date->date(), QDate(2032, 1, 2));
        w.session().cancel();
    }

    void doubleClickWithoutSeries()
    {
        // Nothing listed: the double click says so.
        AppInfo::setDebugMode(true);
        const ScaleScenario sc = scenario({});
        startScale(sc);
        QTimer::singleShot(0, this, [&] {
            QVERIFY(QTest::qWaitFor(
                [] {
                    auto* l = child<QLabel>("lblIDStatus");
                    return l && l->text().contains(kSn);
                },
                20000));
            QTest::qWait(50);
            if (auto* w = window()) {
                w->showChosenSeries();
                w->reject();
            }
        });
        QVERIFY(!runScaleReadout(*m_dm, nullptr));
        QCOMPARE(m_dialogs->errors(),
                 QStringList{QStringLiteral("Fehler: es sind keine Messreihen vorhanden")});
    }

    void cancelStopsTheDownload()
    {
        // A long series: "Abbrechen" during its download ends the readout at once, and nothing
        // of the series is stored.
        const ScaleScenario sc = scenario({4000});
        startScale(sc);
        m_dialogs->answer(Dialogs::AnsweredAll);
        // The session's waits run this timer while it downloads.
        QTimer poll;
        bool clicked = false;
        connect(&poll, &QTimer::timeout, this, [&] {
            auto* p = child<QProgressBar>("pbBlocks");
            if (!clicked && p && p->value() > 64) {
                clicked = true;
                QTest::mouseClick(child<QPushButton>("btnAbbrechen"), Qt::LeftButton);
            }
        });
        poll.start(10);
        QVERIFY(!runScaleReadout(*m_dm, nullptr));
        QVERIFY(clicked);
        QVERIFY(!window());
        QVERIFY(stored().isEmpty());
        // No box after the cancel: only the new-scale question was asked.
        QCOMPARE(m_dialogs->messages().size(), 1);
        QVERIFY(m_sim->blocksSent() < 100);
    }
};

QTEST_MAIN(TstWindow)
#include "tst_window.moc"
