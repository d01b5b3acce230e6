// The own-database window, driven as a farmer drives it, against a PostgreSQL server of the
// test's own: its settings, the connection check, the push with its progress and its cancel,
// the way in from the main window, and how it looks in every language.

#include "centralfixture.h"
#include "core/exchange/cloudupload.h"
#include "core/i18n/translator.h"
#include "exchange/awaittask.h"
#include "ui/exchange/centralwindow.h"
#include "ui/exchange/uploadsettingswindow.h"
#include "ui/main/mainwindow.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QToolButton>

namespace {

const QDateTime T0(QDate(2025, 6, 2), QTime(7, 0, 0));

template <typename T> T* child(QWidget& w, const char* name)
{
    T* c = w.findChild<T*>(QLatin1String(name));
    if (!c) qFatal("widget %s not found", name);
    return c;
}

QStringList cutTexts(QWidget& w)
{
    QStringList problems;
    for (QLabel* l : w.findChildren<QLabel*>())
        if (l->isVisible() && !l->text().isEmpty() && !l->wordWrap() &&
            l->fontMetrics().horizontalAdvance(l->text()) > l->contentsRect().width())
            problems << QStringLiteral("label %1: %2").arg(l->objectName(), l->text());
    for (QAbstractButton* b : w.findChildren<QAbstractButton*>())
        if (b->isVisible() && !b->text().isEmpty() && b->width() < b->sizeHint().width())
            problems << QStringLiteral("button %1: %2").arg(b->objectName(), b->text());
    for (QComboBox* c : w.findChildren<QComboBox*>())
        if (c->isVisible() && c->width() < c->sizeHint().width())
            problems << QStringLiteral("box %1: %2").arg(c->objectName(), c->currentText());
    return problems;
}

} // namespace

class TestCentralWindow : public QObject
{
    Q_OBJECT
    CentralServer m_server;

private Q_SLOTS:
    void initTestCase()
    {
        QString why;
        bool skip = false;
        if (!m_server.start(false, why, skip)) {
            if (skip) QSKIP(qPrintable(why));
            QFAIL(qPrintable(why));
        }
    }

    // The settings come from settings.ini and go back there; the push reports and marks.
    void uploadFromTheWindow()
    {
        const QString db = m_server.freshDatabase();
        Farm farm(m_server, db, QStringLiteral("Hof W"));
        const int a = farm.addSeries(QStringLiteral("3101-0001"), 1, 2, T0, 300);
        const int b = farm.addSeries(QStringLiteral("3101-0001"), 2, 2, T0.addDays(1), 20);
        CentralWindow w(*farm.dm, farm.dialogs);
        w.show();
        QCOMPARE(child<QLineEdit>(w, "edHost")->text(), m_server.pg.socketDir());
        QCOMPARE(child<QLineEdit>(w, "edPort")->text(), QString::number(m_server.pg.port()));
        QCOMPARE(child<QLineEdit>(w, "edSite")->text(), QStringLiteral("Hof W"));
        QCOMPARE(child<QComboBox>(w, "cbSslmode")->currentIndex(), 0); // automatic
        child<QLineEdit>(w, "edSite")->setText(QStringLiteral("Hof Fenster"));
        // The password file is chosen, not typed; cancelling the choice keeps the old one.
        farm.dialogs.answerText(QString());
        QTest::mouseClick(child<QToolButton>(w, "btnPassfile"), Qt::LeftButton);
        QCOMPARE(child<QLineEdit>(w, "edPassfile")->text(), farm.passfile);
        farm.dialogs.answerText(farm.passfile);
        child<QLineEdit>(w, "edPassfile")->clear();
        QTest::mouseClick(child<QToolButton>(w, "btnPassfile"), Qt::LeftButton);
        QCOMPARE(child<QLineEdit>(w, "edPassfile")->text(), farm.passfile);

        startAndWait(&w, &CentralWindow::pushFinished,

                     [&] { QTest::mouseClick(child<QPushButton>(w, "btnUpload"), Qt::LeftButton); });
        QVERIFY2(w.lastResult().complete(), qPrintable(w.lastResult().stopText));
        QCOMPARE(Settings().value(Keys::CentralSite), QStringLiteral("Hof Fenster"));
        const QString status = child<QLabel>(w, "lblStatus")->text();
        QVERIFY2(status.contains(
                     QLatin1String("2 Messreihen gesendet, 0 waren schon auf dem Server, 0 nicht gesendet.")),
                 qPrintable(status));
        QVERIFY2(status.contains(QStringLiteral("als Standort Hof Fenster, nicht verschlüsselt.")),
                 qPrintable(status));
        QProgressBar* bar = child<QProgressBar>(w, "progressCentral");
        QCOMPARE(bar->maximum(), 320);
        QCOMPARE(bar->value(), 320);
        QCOMPARE(farm.dialogs.messages(),
                 QStringList{QStringLiteral("Alle Messreihen sind auf dem Server.")});
        QVERIFY(!farm.markOf(a).isEmpty() && !farm.markOf(b).isEmpty());
        QCOMPARE(m_server.pg.value(
                     QStringLiteral("SELECT string_agg(DISTINCT site, ',') FROM floka.series_overview"), db),
                 QStringLiteral("Hof Fenster"));

        startAndWait(&w, &CentralWindow::pushFinished,

                     [&] { QTest::mouseClick(child<QPushButton>(w, "btnUpload"), Qt::LeftButton); });
        QCOMPARE(farm.dialogs.messages().last(), QStringLiteral("Der Server hat schon alle Messreihen."));
        QCOMPARE(ServerContents::of(m_server, db).weighings, 320);
    }

    // A wrong password: the check and the push say so in an error box, and nothing is marked.
    void wrongPassword()
    {
        const QString db = m_server.freshDatabase();
        Farm farm(m_server, db, QStringLiteral("Hof P"));
        const int a = farm.addSeries(QStringLiteral("3201-0001"), 1, 1, T0, 10);
        PrivatePg::writePassfile(farm.passfile, FarmRole, QStringLiteral("wrong"));
        CentralWindow w(*farm.dm, farm.dialogs);
        w.show();
        startAndWait(&w, &CentralWindow::checkFinished,
                     [&] { QTest::mouseClick(child<QPushButton>(w, "btnTest"), Qt::LeftButton); });
        QCOMPARE(farm.dialogs.errors().size(), 1);
        QVERIFY2(farm.dialogs.errors().first().contains(QLatin1String("hat die Anmeldung abgelehnt")),
                 qPrintable(farm.dialogs.errors().first()));
        startAndWait(&w, &CentralWindow::pushFinished,
                     [&] { QTest::mouseClick(child<QPushButton>(w, "btnUpload"), Qt::LeftButton); });
        QCOMPARE(farm.dialogs.errors().size(), 2);
        QCOMPARE(int(w.lastResult().stopKind), int(CentralError::Kind::Authentication));
        QVERIFY(farm.markOf(a).isEmpty());
        QCOMPARE(ServerContents::of(m_server, db).series, 0);

        PrivatePg::writePassfile(farm.passfile, FarmRole, FarmPassword);
        startAndWait(&w, &CentralWindow::checkFinished,
                     [&] { QTest::mouseClick(child<QPushButton>(w, "btnTest"), Qt::LeftButton); });
        QCOMPARE(farm.dialogs.errors().size(), 2);
        QVERIFY(
            child<QLabel>(w, "lblStatus")->text().contains(QLatin1String("beim ersten Hochladen angelegt")));
    }

    // "Testen" in the upload settings, with the own database chosen, tries its saved settings
    // and says in the status line what it found, as the own-database window does; a refused
    // login reads there in red, without a box. Trying writes nothing to the server.
    void uploadSettingsTestOwnDatabase_data()
    {
        QTest::addColumn<bool>("rightPassword");
        QTest::newRow("answers") << true;
        QTest::newRow("login refused") << false;
    }
    void uploadSettingsTestOwnDatabase()
    {
        QFETCH(bool, rightPassword);
        const QString db = m_server.freshDatabase();
        Farm farm(m_server, db, QStringLiteral("Hof U"));
        if (!rightPassword) PrivatePg::writePassfile(farm.passfile, FarmRole, QStringLiteral("wrong"));
        Settings().setValue(Keys::CloudMode, QStringLiteral("2"));
        UploadSettingsWindow w(*farm.dm, farm.dialogs);
        w.show();
        QVERIFY(child<QRadioButton>(w, "rbOwnDatabase")->isChecked());
        QCOMPARE(child<QLabel>(w, "lblCentralTarget")->text(),
                 QStringLiteral("Server: ") + farm.config().target());
        startAndWait(&w, &UploadSettingsWindow::checkFinished,
                     [&] { QTest::mouseClick(child<QPushButton>(w, "btnTest"), Qt::LeftButton); });
        const QString status = w.statusText();
        QLabel* line = child<QLabel>(w, "lblStatus");
        if (rightPassword) {
            QCOMPARE(status, QStringLiteral("Verbunden mit %1, nicht verschlüsselt.\n"
                                            "Die Tabellen werden beim ersten Hochladen angelegt.")
                                 .arg(farm.config().target()));
            QVERIFY(line->styleSheet().isEmpty());
        } else {
            QVERIFY2(status.contains(QLatin1String("hat die Anmeldung abgelehnt")), qPrintable(status));
            QVERIFY(!line->styleSheet().isEmpty());
        }
        QVERIFY(farm.dialogs.errors().isEmpty());
        QCOMPARE(ServerContents::of(m_server, db).series, 0);
        QCOMPARE(m_server.pg.value(QStringLiteral("SELECT to_regclass('floka.series') IS NULL"), db),
                 QStringLiteral("t"));
    }

    // "Abbrechen" while the weighings go out: the series under way is thrown away on the
    // server, nothing is marked, and the next push sends everything.
    void cancelWhileSending()
    {
        const QString db = m_server.freshDatabase();
        Farm farm(m_server, db, QStringLiteral("Hof C"));
        farm.addSeries(QStringLiteral("3301-0001"), 1, 1, T0, 60000);
        farm.addSeries(QStringLiteral("3301-0001"), 2, 1, T0.addDays(1), 50);
        CentralWindow w(*farm.dm, farm.dialogs);
        w.show();
        bool cancelWasEnabled = false;
        bool uploadWasEnabled = true;
        QTimer::singleShot(0, &w, [&] {
            QPushButton* cancel = child<QPushButton>(w, "btnCancel");
            cancelWasEnabled = cancel->isEnabled();
            uploadWasEnabled = child<QPushButton>(w, "btnUpload")->isEnabled();
            QTest::mouseClick(cancel, Qt::LeftButton);
        });
        startAndWait(&w, &CentralWindow::pushFinished,
                     [&] { QTest::mouseClick(child<QPushButton>(w, "btnUpload"), Qt::LeftButton); });
        QVERIFY(cancelWasEnabled);
        QVERIFY(!uploadWasEnabled);
        QCOMPARE(int(w.lastResult().stopKind), int(CentralError::Kind::Cancelled));
        QCOMPARE(farm.markedCount(), 0);
        QCOMPARE(ServerContents::of(m_server, db).series, 0);
        QVERIFY(!child<QPushButton>(w, "btnCancel")->isEnabled());

        startAndWait(&w, &CentralWindow::pushFinished,

                     [&] { QTest::mouseClick(child<QPushButton>(w, "btnUpload"), Qt::LeftButton); });
        QVERIFY(w.lastResult().complete());
        QCOMPARE(ServerContents::of(m_server, db).weighings, 60050);
        QCOMPARE(farm.markedCount(), 2);
    }

    // The window closed by its owner while the push waits for the server: the push goes with
    // it, nothing calls back into the window, the server keeps nothing of it and nothing is
    // marked; the next push sends everything.
    void windowGoneWhilePushing()
    {
        const QString db = m_server.freshDatabase();
        Farm farm(m_server, db, QStringLiteral("Hof G"));
        farm.addSeries(QStringLiteral("3501-0001"), 1, 1, T0, 60000);
        {
            auto w = std::make_unique<CentralWindow>(*farm.dm, farm.dialogs);
            w->show();
            QSignalSpy ended(w.get(), &CentralWindow::pushFinished);
            QTest::mouseClick(child<QPushButton>(*w, "btnUpload"), Qt::LeftButton);
            QVERIFY(w->isRunning());
            w.reset();
            QCOMPARE(ended.size(), 0);
        }
        // Whatever was still queued for the push finds nobody to resume.
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
        QCOMPARE(farm.markedCount(), 0);
        QCOMPARE(ServerContents::of(m_server, db).weighings, 0);

        CentralWindow again(*farm.dm, farm.dialogs);
        again.show();
        startAndWait(&again, &CentralWindow::pushFinished,
                     [&] { QTest::mouseClick(child<QPushButton>(again, "btnUpload"), Qt::LeftButton); });
        QVERIFY2(again.lastResult().complete(), qPrintable(again.lastResult().stopText));
        QCOMPARE(ServerContents::of(m_server, db).weighings, 60000);
        QCOMPARE(farm.markedCount(), 1);
    }

    // Upload -> Cloud with the own database chosen opens this window; the first time the
    // question "Datenbank" leads there as well.
    void openedFromTheMainWindow_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::newRow("own database chosen before") << "2";
        QTest::newRow("chosen now") << "0";
    }
    void openedFromTheMainWindow()
    {
        QFETCH(QString, mode);
        const QString db = m_server.freshDatabase();
        Farm farm(m_server, db, QStringLiteral("Hof M"));
        Settings().setValue(Keys::CloudMode, mode);
        if (mode == QLatin1String("0")) farm.dialogs.answer(Dialogs::AnsweredNo); // "Datenbank"
        MainWindow main(*farm.dm);
        main.show();
        QVERIFY(QTest::qWaitForWindowExposed(&main));
        auto* cloud = main.findChild<QAction*>(QStringLiteral("Cloud1"));
        QVERIFY(cloud);
        cloud->trigger();
        // The menu command is a job of the main window; the window opens when it has ended.
        if (auto* upload = main.findChild<CloudUpload*>(); upload && upload->isRunning())
            QVERIFY(QSignalSpy(upload, &CloudUpload::finished).wait(JobBoundMs));
        QWidget* w = QApplication::activeModalWidget();
        QVERIFY(w);
        QCOMPARE(w->objectName(), QStringLiteral("frmCentral"));
        QTest::mouseClick(child<QPushButton>(*w, "btnClose"), Qt::LeftButton);
        QVERIFY(!w->isVisible());
        QCOMPARE(Settings().value(Keys::CloudMode), QStringLiteral("2"));
    }

    void lookInEveryLanguage_data()
    {
        QTest::addColumn<QString>("lang");
        for (const char* l : {"de", "en", "zh", "ru", "es"})
            QTest::newRow(l) << QString::fromLatin1(l);
    }
    void lookInEveryLanguage()
    {
        // As the farmer sees it half way through a push, kept as a picture in the build folder:
        // no text cut off, and it fits a 1280x800 screen.
        QFETCH(QString, lang);
        const QString db = m_server.freshDatabase();
        Farm farm(m_server, db, QStringLiteral("Hof L"));
        QVERIFY(TranslatorFile::installShipped(farm.dir.path(), qEnvironmentVariable("FLOKA_BINARY_DIR")));
        Settings().setValue(Keys::Lang, lang);
        farm.dm->translator().startLanguage(lang);
        farm.addSeries(QStringLiteral("3401-0001"), 1, 1, T0, 200);
        CentralWindow w(*farm.dm, farm.dialogs);
        w.show();
        startAndWait(&w, &CentralWindow::pushFinished,
                     [&] { QTest::mouseClick(child<QPushButton>(w, "btnUpload"), Qt::LeftButton); });
        QVERIFY(w.lastResult().complete());
        QTest::qWait(0);
        const QString out =
            qEnvironmentVariable("FLOKA_BINARY_DIR", QStringLiteral(".")) + QStringLiteral("/central-");
        QVERIFY(w.grab().save(out + lang + QStringLiteral(".png")));
        const QStringList problems = cutTexts(w);
        QVERIFY2(problems.isEmpty(), qPrintable(problems.join(QLatin1Char('\n'))));
        QVERIFY(w.width() <= 1280 && w.height() <= 800);
        if (lang != QLatin1String("de")) {
            QVERIFY(child<QPushButton>(w, "btnTest")->text() != QStringLiteral("Verbindung prüfen"));
            QVERIFY(!child<QLabel>(w, "lblStatus")->text().contains(QLatin1String("Messreihen gesendet")));
        }
    }
};

QTEST_MAIN(TestCentralWindow)
#include "tst_window.moc"
