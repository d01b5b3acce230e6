#include "cloudsim.h"
#include "core/db/datamodule.h"
#include "core/i18n/translator.h"
#include "support/fakedialogs.h"
#include "support/testenv.h"
#include "ui/exchange/clouddevicewindow.h"
#include "ui/exchange/resetscale.h"
#include "ui/exchange/uploadprogresspanel.h"

#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSqlQuery>
#include <QToolButton>
#include <QtTest>

// The device and reset windows and the progress panel, driven like a person would, against the
// local cloud service.
class TestExchangeWindows : public QObject
{
    Q_OBJECT
private:
    template <typename T>
    static T* child(QWidget& w, const char* name)
    {
        T* c = w.findChild<T*>(QLatin1String(name));
        if (!c)
            qFatal("widget %s not found", name);
        return c;
    }

private Q_SLOTS:
    void deviceWindow_data();
    void deviceWindow();
    void resetWindow_data();
    void resetWindow();
    void progressPanel();
    void looks_data();
    void looks();
};

void TestExchangeWindows::deviceWindow_data()
{
    QTest::addColumn<QString>("behaviour");
    QTest::addColumn<QString>("status"); // empty: the status label stays hidden
    QTest::newRow("accepted") << "ok" << "Gerät wurde erfolgreich hinzugefügt";
    QTest::newRow("refused") << "success-false" << "Fehler beim hochladen";
    QTest::newRow("connection dropped") << "broken" << "";
}

void TestExchangeWindows::deviceWindow()
{
    QFETCH(QString, behaviour);
    QFETCH(QString, status);
    TempDataDir dir;
    CloudSim sim;
    QVERIFY(sim.start());
    CloudSim::Behaviour b;
    QVERIFY(CloudSim::parseBehaviour(behaviour, b));
    sim.setAnswer(QStringLiteral("insert_device"), b);
    dir.writeSettings(QStringLiteral("[Cloud]\nallow_insecure=1\nendpoint=") + sim.endpoint() + QStringLiteral("\nurl=https://portal.example.net\n"));
    FakeDialogs dlg;
    Tdm dm(dlg);
    QSqlQuery q(dm.connection());
    QVERIFY(q.exec(QStringLiteral("INSERT INTO houseslist (number, dev_sn) VALUES (1, 'OLD-1'), (2, 'NEW-2')")));

    TfrmCloudGeraet w(dm, dlg);
    w.show();
    auto* sn = child<QLineEdit>(w, "eseriennummer");
    auto* pw = child<QLineEdit>(w, "epasswort");
    auto* len = child<QLineEdit>(w, "epwlang");
    auto* st = child<QLabel>(w, "lblstatus");
    QCOMPARE(w.windowTitle(), QStringLiteral("Upload-Gerät"));
    QCOMPARE(sn->text(), QStringLiteral("NEW-2"));
    QCOMPARE(pw->text(), QStringLiteral("NEW-2")); // the serial number is the proposed password
    QCOMPARE(len->text(), QStringLiteral("9"));
    QVERIFY(st->isHidden());

    // both fields are needed
    pw->clear();
    QTest::mouseClick(child<QPushButton>(w, "btnput"), Qt::LeftButton);
    QVERIFY(st->isVisible());
    QCOMPARE(st->text(), QStringLiteral("Bitte beide Felder ausfüllen"));
    QVERIFY(sim.requests().isEmpty());

    len->clear();
    QTest::mouseClick(child<QPushButton>(w, "btnpwgen"), Qt::LeftButton);
    QCOMPARE(len->text(), QStringLiteral("8"));
    QCOMPARE(pw->text().size(), 8);
    const QString generated = pw->text();

    QTest::mouseClick(child<QPushButton>(w, "btnput"), Qt::LeftButton);
    QVERIFY(!sim.requests(QStringLiteral("insert_device")).isEmpty());
    QCOMPARE(sim.requests(QStringLiteral("insert_device"))[0].object().value(QStringLiteral("dev_pw")).toString(), generated);
    if (status.isEmpty()) {
        QVERIFY(st->isHidden());
        QCOMPARE(dlg.errors().size(), 1); // the failed post itself
        QCOMPARE(child<QLabel>(w, "Label1")->text(), QString());
    } else {
        QVERIFY(st->isVisible());
        QCOMPARE(st->text(), status);
        QCOMPARE(child<QLabel>(w, "Label1")->text(), QStringLiteral("https://portal.example.net/android"));
        QVERIFY(dlg.errors().isEmpty());
    }
}

void TestExchangeWindows::resetWindow_data()
{
    QTest::addColumn<QString>("behaviour");
    QTest::addColumn<QStringList>("memo");
    QTest::newRow("accepted") << "ok" << QStringList{"Bitte das Feld ausfüllen!", "Gerät wurde erfolgreich hinzugefügt"};
    QTest::newRow("refused: the raw answer")
        << "success-false"
        << QStringList{"Bitte das Feld ausfüllen!", R"({"Result":1,"error":"simulated refusal","success":false})"};
    QTest::newRow("connection dropped") << "broken" << QStringList{"Bitte das Feld ausfüllen!"};
}

void TestExchangeWindows::resetWindow()
{
    QFETCH(QString, behaviour);
    QFETCH(QStringList, memo);
    TempDataDir dir;
    CloudSim sim;
    QVERIFY(sim.start());
    CloudSim::Behaviour b;
    QVERIFY(CloudSim::parseBehaviour(behaviour, b));
    sim.setAnswer(QStringLiteral("reset_scale"), b);
    dir.writeSettings(QStringLiteral("[Cloud]\nallow_insecure=1\nendpoint=") + sim.endpoint() + QLatin1Char('\n'));
    FakeDialogs dlg;
    Tdm dm(dlg);
    TfrmResetScale w(dm, dlg);
    w.show();
    QCOMPARE(w.size(), QSize(240, 416));
    QTest::mouseClick(child<QPushButton>(w, "btnput"), Qt::LeftButton);
    QVERIFY(sim.requests().isEmpty());
    child<QLineEdit>(w, "lb_sn")->setText(QStringLiteral("3001-0042"));
    QTest::mouseClick(child<QPushButton>(w, "btnput"), Qt::LeftButton);
    QCOMPARE(sim.requests(QStringLiteral("reset_scale"))[0].json, QStringLiteral(R"({"sn":"3001-0042"})"));
    QCOMPARE(child<QPlainTextEdit>(w, "Memo1")->toPlainText().split(QLatin1Char('\n')), memo);
    QCOMPARE(dlg.errors().size(), behaviour == QLatin1String("broken") ? 1 : 0);
}

void TestExchangeWindows::progressPanel()
{
    QWidget main;
    main.resize(800, 600);
    UploadProgressPanel panel(&main);
    main.show();
    QVERIFY(panel.isHidden());
    UploadProgress& p = panel;
    p.setMaximum(3);
    QCOMPARE(p.maximum(), 3);
    p.showPanel();
    QVERIFY(panel.isVisible());
    QVERIFY(main.rect().contains(panel.geometry()));
    p.stepIt();
    p.stepIt();
    QCOMPARE(panel.progressupload()->value(), 2);
    QCOMPARE(panel.progressupload()->maximum(), 3);
    p.stepIt();
    p.stepIt(); // never past the end
    QCOMPARE(panel.progressupload()->value(), 3);
    QTest::mouseClick(child<QToolButton>(panel, "bitbcnclose"), Qt::LeftButton);
    QVERIFY(panel.isHidden());

    // nothing to send: a full bar
    p.setMaximum(0);
    p.setMinimum(p.maximum());
    QCOMPARE(panel.progressupload()->value(), panel.progressupload()->maximum());
    QVERIFY(panel.progressupload()->maximum() > 0);

    // dragging keeps it inside the window
    p.showPanel();
    QTest::mousePress(&panel, Qt::LeftButton, {}, QPoint(5, 5));
    QMouseEvent move(QEvent::MouseMove, QPointF(2000, 2000), panel.mapToGlobal(QPointF(2000, 2000)), Qt::NoButton,
                     Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&panel, &move);
    QCOMPARE(panel.geometry().bottomRight(), main.rect().bottomRight());
}

void TestExchangeWindows::looks_data()
{
    QTest::addColumn<QString>("lang");
    for (const char* code : {"de", "en", "cn", "ru", "es"})
        QTest::newRow(code) << QString::fromLatin1(code);
}

// In every language: the captions are that language's, and every visible label, button and edit
// lies inside the window and is wide and tall enough for its text; the screenshots stay in the
// build folder to be looked at.
void TestExchangeWindows::looks()
{
    QFETCH(QString, lang);
    TempDataDir dir;
    QVERIFY(TranslatorFile::installShipped(dir.path(), qEnvironmentVariable("FLOKA_BINARY_DIR")));
    CloudSim sim;
    QVERIFY(sim.start());
    dir.writeSettings(QStringLiteral("[Cloud]\nallow_insecure=1\nendpoint=") + sim.endpoint() + QStringLiteral("\nurl=https://www.example.com/cloud/floka/public\n"));
    FakeDialogs dlg;
    Tdm dm(dlg);
    dm.translator().SpracheStarten(lang);
    QSqlQuery q(dm.connection());
    QVERIFY(q.exec(QStringLiteral("INSERT INTO houseslist (number, dev_sn) VALUES (1, '3001-0042')")));

    // The window's title and the captions of its labels and buttons are the translations of
    // these German texts, and in another language than German none of them is German.
    const auto speaks = [&](QWidget& win, const QStringList& german) {
        QStringList shown{win.windowTitle()};
        for (QWidget* c : win.findChildren<QWidget*>()) {
            if (!c->isVisible()) continue;
            if (auto* l = qobject_cast<QLabel*>(c)) shown << l->text();
            if (auto* b = qobject_cast<QAbstractButton*>(c)) shown << b->text();
        }
        for (const QString& g : german) {
            QVERIFY2(shown.contains(dm.tr(g)),
                     qPrintable(dm.tr(g) + QStringLiteral(" not in ") + shown.join(QLatin1Char('|'))));
            if (lang != QLatin1String("de")) QVERIFY2(!shown.contains(g), qPrintable(g));
        }
    };
    const auto fits = [](QWidget& win) {
        for (QWidget* c : win.findChildren<QWidget*>()) {
            if (!c->isVisible() || !(qobject_cast<QLabel*>(c) || qobject_cast<QAbstractButton*>(c) || qobject_cast<QLineEdit*>(c)))
                continue;
            const QRect r(c->mapTo(&win, QPoint(0, 0)), c->size());
            QVERIFY2(win.rect().contains(r), qPrintable(c->objectName() + QStringLiteral(" outside the window")));
            const QSize need = c->minimumSizeHint();
            QVERIFY2(c->width() >= need.width() && c->height() >= need.height(),
                     qPrintable(QStringLiteral("%1 (%2) is %3x%4, needs %5x%6")
                                    .arg(c->objectName(), c->metaObject()->className())
                                    .arg(c->width()).arg(c->height()).arg(need.width()).arg(need.height())));
        }
    };
    const QString out = qEnvironmentVariable("FLOKA_BINARY_DIR", QStringLiteral(".")) +
                        QStringLiteral("/exchange-") + lang + QLatin1Char('-');

    TfrmCloudGeraet dev(dm, dlg);
    dev.show();
    QTest::mouseClick(child<QPushButton>(dev, "btnput"), Qt::LeftButton);
    QCOMPARE(child<QLabel>(dev, "lblstatus")->text(),
             dm.tr(QStringLiteral("Gerät wurde erfolgreich hinzugefügt")));
    QVERIFY(dev.grab().save(out + QStringLiteral("device.png")));
    speaks(dev, {QStringLiteral("Upload-Gerät"), QStringLiteral("FLOKA 3.0 Gerät hinzufügen"),
                 QStringLiteral("Seriennummer"), QStringLiteral("Passwort"),
                 QStringLiteral("Passwort generieren"), QStringLiteral("Hinzufügen"),
                 QStringLiteral("Abbrechen"), QStringLiteral("Gerät wurde erfolgreich hinzugefügt")});
    fits(dev);

    TfrmResetScale reset(dm, dlg);
    reset.show();
    QTest::mouseClick(child<QPushButton>(reset, "btnput"), Qt::LeftButton);
    child<QLineEdit>(reset, "lb_sn")->setText(QStringLiteral("3001-0042"));
    QTest::mouseClick(child<QPushButton>(reset, "btnput"), Qt::LeftButton);
    QVERIFY(reset.grab().save(out + QStringLiteral("reset.png")));
    speaks(reset, {QStringLiteral("Waage zurücksetzen"), QStringLiteral("Seriennummer"),
                   QStringLiteral("Speichern"), QStringLiteral("Abbrechen")});
    QCOMPARE(child<QPlainTextEdit>(reset, "Memo1")->toPlainText().split(QLatin1Char('\n')),
             (QStringList{dm.tr(QStringLiteral("Bitte das Feld ausfüllen!")),
                          dm.tr(QStringLiteral("Gerät wurde erfolgreich hinzugefügt"))}));
    fits(reset);

    QWidget main;
    main.resize(640, 360);
    UploadProgressPanel panel(&main);
    main.show();
    panel.setMaximum(4);
    panel.showPanel();
    panel.stepIt();
    QVERIFY(main.grab().save(out + QStringLiteral("progress.png")));
    fits(panel);
}

QTEST_MAIN(TestExchangeWindows)
#include "tst_windows.moc"
