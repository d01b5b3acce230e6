// The port window offscreen: a network serial server is added and tested against the simulated
// scale on a TCP port, chosen as the scale's port, removed again; without the Bluetooth service
// the window says so.
#include "core/app/settings.h"
#include "core/db/appcontext.h"
#include "core/i18n/translator.h"
#include "core/scale/portlist.h"
#include "fakedialogs.h"
#include "scalesim.h"
#include "testenv.h"
#include "ui/scale/portchooser.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <QtTest>

class TstPortChooser : public QObject
{
    Q_OBJECT

    template <typename T> static T* child(QWidget* w, const char* name)
    {
        T* c = w->findChild<T*>(QLatin1String(name));
        if (!c) qFatal("no child %s", name);
        return c;
    }
    static int rowOf(QTreeWidget* t, const QString& address)
    {
        for (int i = 0; i < t->topLevelItemCount(); ++i)
            if (t->topLevelItem(i)->text(1) == address) return i;
        return -1;
    }

private Q_SLOTS:
    void addTestUseRemove()
    {
        TempDataDir dir;
        dir.writeSettings(QStringLiteral("[General]\nlang=de\ncomport=COM1\n"));
        FakeDialogs dialogs;
        AppContext dm(dialogs);
        ScaleScenario sc;
        sc.serial = QStringLiteral("NET00042");
        ScaleSimulator sim(sc);
        QString error;
        QVERIFY2(sim.startTcp(0, &error), qPrintable(error));
        const QString address = QStringLiteral("tcp://127.0.0.1:%1").arg(sim.tcpPort());

        PortChooser w(dm);
        w.show();
        QTreeWidget* ports = child<QTreeWidget>(&w, "twPorts");
        QLabel* result = child<QLabel>(&w, "lblTest");
        // No Bluetooth service here: the window says so instead of searching.
        QCOMPARE(child<QLabel>(&w, "lblBluetooth")->text(),
                 QStringLiteral("Kein Bluetooth-Adapter oder kein Bluetooth-Dienst gefunden."));

        // A typo is refused with the reason, and nothing is saved.
        QTest::keyClicks(child<QLineEdit>(&w, "edServer"), QStringLiteral("tcp://127.0.0.1"));
        QTest::mouseClick(child<QPushButton>(&w, "btnAddServer"), Qt::LeftButton);
        QVERIFY2(result->text().contains(QStringLiteral("tcp://RECHNER:PORT")), qPrintable(result->text()));
        QVERIFY(PortList::savedServers().isEmpty());

        child<QLineEdit>(&w, "edServer")->clear();
        QTest::keyClicks(child<QLineEdit>(&w, "edServer"), address);
        QTest::mouseClick(child<QPushButton>(&w, "btnAddServer"), Qt::LeftButton);
        QCOMPARE(PortList::savedServers(), QStringList{address});
        const int row = rowOf(ports, address);
        QVERIFY(row >= 0);
        QCOMPARE(ports->topLevelItem(row)->text(0), QStringLiteral("Netzwerk"));
        QCOMPARE(ports->currentItem(), ports->topLevelItem(row));

        QTest::mouseClick(child<QPushButton>(&w, "btnTest"), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(result->text().contains(QStringLiteral("Seriennummer: NET00042")), 10000);
        QVERIFY(child<QPushButton>(&w, "btnTest")->isEnabled());

        QTest::mouseClick(child<QPushButton>(&w, "btnUse"), Qt::LeftButton);
        QCOMPARE(Settings().value(Keys::Comport), address);
        QCOMPARE(child<QLabel>(&w, "lblCurrent")->text(),
                 QStringLiteral("Eingestellte Schnittstelle: ") + address);

        QTest::mouseClick(child<QPushButton>(&w, "btnRemoveServer"), Qt::LeftButton);
        QVERIFY(PortList::savedServers().isEmpty());
        // The chosen port stays listed while it is the scale's port.
        QVERIFY(rowOf(ports, address) >= 0);
        sim.stop();
    }

    void lookInEveryLanguage_data()
    {
        QTest::addColumn<QString>("lang");
        for (const char* l : {"de", "en", "zh", "ru", "es"}) QTest::newRow(l) << QString::fromLatin1(l);
    }
    void lookInEveryLanguage()
    {
        // The window with a saved server and a chosen port, kept as a picture in the build folder:
        // no caption is cut off in any language, and it fits a 1280x800 screen.
        QFETCH(QString, lang);
        TempDataDir dir;
        dir.writeSettings(QStringLiteral("[General]\nlang=%1\ncomport=tcp://192.168.1.40:4001\n"
                                         "netservers=tcp://192.168.1.40:4001\n")
                              .arg(lang));
        QVERIFY(TranslatorFile::installShipped(dir.path(), qEnvironmentVariable("FLOKA_BINARY_DIR")));
        FakeDialogs dialogs;
        AppContext dm(dialogs);
        dm.translator().startLanguage(lang);
        PortChooser w(dm);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QVERIFY(w.grab().save(qEnvironmentVariable("FLOKA_BINARY_DIR", QStringLiteral(".")) +
                              QStringLiteral("/port-chooser-%1.png").arg(lang)));
        QVERIFY2(w.width() <= 1280 && w.height() <= 800, qPrintable(QStringLiteral("%1x%2").arg(w.width()).arg(w.height())));
        QStringList cut;
        for (QPushButton* b : w.findChildren<QPushButton*>())
            if (b->isVisible() && b->width() < b->sizeHint().width()) cut << b->text();
        for (QLabel* l : w.findChildren<QLabel*>())
            if (l->isVisible() && !l->wordWrap() && l->width() < l->sizeHint().width()) cut << l->text();
        QVERIFY2(cut.isEmpty(), qPrintable(cut.join(QStringLiteral(" | "))));
        // The headers of the list name their columns in the chosen language, German only in German.
        const QString kind = child<QTreeWidget>(&w, "twPorts")->headerItem()->text(0);
        QVERIFY(!kind.isEmpty());
        QCOMPARE(kind == QStringLiteral("Art"), lang == QLatin1String("de"));
    }
};

int main(int argc, char** argv)
{
    // A system bus that is not there: no Bluetooth service, whatever this machine has.
    qputenv("DBUS_SYSTEM_BUS_ADDRESS", "unix:path=/nonexistent/floka-test-system-bus");
    QApplication app(argc, argv);
    TstPortChooser t;
    return QTest::qExec(&t, argc, argv);
}

#include "tst_portchooser.moc"
