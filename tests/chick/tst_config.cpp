// The chick weighing's configuration: the stability field, the port list and the port test
// against the simulated balance, storing and applying.
#include "chickfixture.h"
#include "core/app/settings.h"
#include "core/chick/chickconfig.h"
#include "ui/chick/balancesettingswindow.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>
#include <fcntl.h>
#include <unistd.h>

namespace {

// A missing widget aborts the whole test program through qFatal instead of failing one test, since
// every later step would dereference the pointer.
template <typename T> T* child(QWidget* w, const char* name)
{
    T* c = w->findChild<T*>(QLatin1String(name));
    if (!c) qFatal("no child %s", name);
    return c;
}

// A port where nothing answers: a pty nobody writes to, registered as COM<n>.
class SilentPort
{
public:
    // Opens a pseudo-terminal and keeps both of its ends open, writing nothing to the master side,
    // so a reader of the other end waits without ever getting a byte.
    SilentPort(const QString& dataDir, int n)
    {
        m_master = ::posix_openpt(O_RDWR | O_NOCTTY);
        ::grantpt(m_master);
        ::unlockpt(m_master);
        char name[128] = {};
        ::ptsname_r(m_master, name, sizeof name);
        m_slave = ::open(name, O_RDWR | O_NOCTTY);
        m_entry = dataDir + QStringLiteral("/ports/COM") + QString::number(n);
        // On Unix QFile::link makes a symbolic link, so the COM entry in the data folder's ports
        // directory points at the terminal device.
        QFile::link(QString::fromLocal8Bit(name), m_entry);
    }
    // The link is removed before the descriptors close, while the device it points at still
    // exists.
    ~SilentPort()
    {
        QFile::remove(m_entry);
        ::close(m_slave);
        ::close(m_master);
    }

private:
    int m_master = -1;
    int m_slave = -1;
    QString m_entry;
};

// Matches the item data, not the shown text, because the text carries more after the port name,
// such as "COM9 (".
int indexOf(QComboBox* box, const QString& com)
{
    for (int i = 0; i < box->count(); ++i)
        if (box->itemData(i).toString() == com) return i;
    return -1;
}

} // namespace

class TstChickConfig : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void portNumberOfAnEntry_data()
    {
        QTest::addColumn<QString>("entry");
        QTest::addColumn<int>("number");
        QTest::newRow("COM12") << "COM12" << 12;
        QTest::newRow("no digits") << "Bluetooth" << 0;
        QTest::newRow("empty") << "" << 0;
    }
    // Only the listed cases are checked: a name with digits gives its number, and no digits or an
    // empty name gives 0.
    void portNumberOfAnEntry()
    {
        QFETCH(QString, entry);
        QFETCH(int, number);
        QCOMPARE(ChickConfig::portNumber(entry), number);
    }

    void searchindex_data()
    {
        QTest::addColumn<int>("port");
        QTest::addColumn<int>("index");
        QTest::newRow("present") << 12 << 2;
        QTest::newRow("first") << 3 << 0;
        QTest::newRow("absent") << 7 << 0;
    }
    // Port 12 is the third entry, so it gives index 2; port 7 is absent and gives 0, the same as
    // the first entry.
    void searchindex()
    {
        QFETCH(int, port);
        QFETCH(int, index);
        const QStringList list{QStringLiteral("COM3"), QStringLiteral("COM9"), QStringLiteral("COM12")};
        QCOMPARE(ChickConfig::searchindex(list, port), index);
    }

    // The list offers the balance; choosing it tests it until the session reads a line, and
    // stores it. A silent port fails 20 times and stores nothing.
    void portTest()
    {
        // The stored port 5 is the silent one made below, and the simulated balance answers on
        // COM9.
        ChickFixture f;
        QString error;
        QVERIFY2(f.start(QStringLiteral("comport=5\nstabilkonst=10\nscale=ds8\nmode=0\n"),
                         QStringLiteral("clear 120\n"), BalanceSimulator::Format::Ds8, &error),
                 qPrintable(error));
        SilentPort silent(f.dir.path(), 5);
        f.window->show();
        BalanceSettingsWindow& c = f.window->configuration();
        c.show();
        QComboBox* ports = child<QComboBox>(&c, "cbPorts");
        QVERIFY(indexOf(ports, QStringLiteral("COM9")) >= 0);
        // The list starts on the stored port even though nothing answers there.
        QCOMPARE(ports->itemData(ports->currentIndex()).toString(), QStringLiteral("COM5"));
        QVERIFY(ports->itemText(indexOf(ports, QStringLiteral("COM9"))).startsWith(QStringLiteral("COM9 (")));

        // The test runs from the event loop; meanwhile the choice and storing wait.
        QSignalSpy finished(&c.config(), &ChickConfig::portTestFinished);
        // The slot is called directly with the list index, as choosing an entry in the box would.
        c.portChosen(indexOf(ports, QStringLiteral("COM9")));
        QVERIFY(!ports->isEnabled());
        QVERIFY(!child<QPushButton>(&c, "btnspeichern")->isEnabled());
        // True means the session read a line from COM9. Only after that are the port stored as "9"
        // and the session's port reopened on 9.
        QVERIFY(finished.wait(10000));
        QCOMPARE(finished.takeFirst().at(0).toBool(), true);
        QVERIFY(ports->isEnabled());
        QCOMPARE(child<QLabel>(&c, "lblcomport")->text(), QStringLiteral("Comport: richtig"));
        QCOMPARE(child<QLabel>(&c, "Label2")->text(), QStringLiteral("Letzter richtiger Comport: 9"));
        QCOMPARE(Settings().value(Keys::BalanceComport), QStringLiteral("9"));
        QCOMPARE(f.window->session().balancePort().Port(), 9);

        // The silent port needs its full run of attempts before failing, hence the longer wait.
        // The attempt counter then shows 0, and the stored port stays 9.
        c.portChosen(indexOf(ports, QStringLiteral("COM5")));
        QVERIFY(finished.wait(30000));
        QCOMPARE(finished.takeFirst().at(0).toBool(), false);
        QCOMPARE(child<QLabel>(&c, "lblcomport")->text(), QStringLiteral("Comport: falsch"));
        QCOMPARE(child<QLabel>(&c, "Label1")->text(), QStringLiteral("Versuch: 0"));
        QCOMPARE(Settings().value(Keys::BalanceComport), QStringLiteral("9"));

        // Closing the window stops a test under way.
        c.portChosen(indexOf(ports, QStringLiteral("COM5")));
        // Right after the choice the test is still under way, so closing the window has something
        // to stop.
        QVERIFY(c.config().testing());
        c.close();
        QVERIFY(!c.config().testing());
        QVERIFY(ports->isEnabled());
        // Waits three test intervals so that a late signal would have arrived. The count is 0 only
        // because both earlier signals were removed with takeFirst.
        QTest::qWait(3 * ChickConfig::kWaitMs);
        QCOMPARE(finished.count(), 0);
    }

    // Letters do not get into the stability field; a stored 40 shows and is stored as 10.
    // "Speichern" stores both values and reopens the session's port on the chosen entry.
    void storing()
    {
        ChickFixture f;
        QString error;
        QVERIFY2(f.start(QStringLiteral("comport=9\nstabilkonst=40\nscale=ds8\nmode=0\n"),
                         QStringLiteral("clear 120\n"), BalanceSimulator::Format::Ds8, &error),
                 qPrintable(error));
        f.window->show();
        BalanceSettingsWindow& c = f.window->configuration();
        c.show();
        QLineEdit* stab = child<QLineEdit>(&c, "editstabilspeed");
        // The stored 40 shows as 10.
        QCOMPARE(stab->text(), QStringLiteral("10"));
        stab->clear();
        // keyClicks types character by character, so the field's input filter drops the letters
        // and leaves "12".
        QTest::keyClicks(stab, QStringLiteral("a1x2b"));
        QCOMPARE(stab->text(), QStringLiteral("12"));
        stab->setText(QStringLiteral("10"));
        QTest::mouseClick(child<QPushButton>(&c, "btnspeichern"), Qt::LeftButton);
        // A successful "Speichern" closes the window.
        QVERIFY(!c.isVisible());
        QCOMPARE(Settings().value(Keys::BalanceStability), QStringLiteral("10"));
        QCOMPARE(Settings().value(Keys::BalanceComport), QStringLiteral("9"));
        QVERIFY(f.window->session().balancePort().isOpen());
        QCOMPARE(f.window->session().stabilityConstant(), 10);

        // A new constant takes effect in the running session.
        c.show();
        child<QLineEdit>(&c, "editstabilspeed")->setText(QStringLiteral("3"));
        QTest::mouseClick(child<QPushButton>(&c, "btnspeichern"), Qt::LeftButton);
        QCOMPARE(Settings().value(Keys::BalanceStability), QStringLiteral("3"));
        QCOMPARE(f.window->session().stabilityConstant(), 3);
    }

    // A stability field that holds no whole number from 0 to 32 is refused with a message: the
    // window stays open, settings.ini and the running session keep their constant.
    void stabilityRefused_data()
    {
        QTest::addColumn<QString>("text");
        // The message names 0 to 32, so 33 is the first number refused. The blank and letter rows
        // reach the field only because setText skips the typing filter.
        QTest::newRow("empty") << QString();
        QTest::newRow("blank") << QStringLiteral(" ");
        QTest::newRow("above 32") << QStringLiteral("33");
        QTest::newRow("letters") << QStringLiteral("x");
    }
    void stabilityRefused()
    {
        QFETCH(QString, text);
        ChickFixture f;
        QString error;
        QVERIFY2(f.start(QStringLiteral("comport=9\nstabilkonst=7\nscale=ds8\nmode=0\n"),
                         QStringLiteral("clear 120\n"), BalanceSimulator::Format::Ds8, &error),
                 qPrintable(error));
        f.window->show();
        BalanceSettingsWindow& c = f.window->configuration();
        c.show();
        child<QLineEdit>(&c, "editstabilspeed")->setText(text);
        QTest::mouseClick(child<QPushButton>(&c, "btnspeichern"), Qt::LeftButton);
        QVERIFY(c.isVisible());
        // Exactly one message is shown, and no error box.
        QCOMPARE(
            f.dialogs.messages(),
            QStringList{QStringLiteral("Die Stabilitätskonstante muss eine ganze Zahl von 0 bis 32 sein.")});
        QCOMPARE(Settings().value(Keys::BalanceStability), QStringLiteral("7"));
        QCOMPARE(f.window->session().stabilityConstant(), 7);
        // The refused window is still open, so it is closed here.
        c.close();
    }

    // A port that exists but stays silent for five seconds: the balance is not found.
    void silentBalanceIsNotFound()
    {
        ChickFixture f;
        QString error;
        QVERIFY2(f.start(QStringLiteral("comport=5\n"), QStringLiteral("clear 60\n"),
                         BalanceSimulator::Format::Ds8, &error),
                 qPrintable(error));
        SilentPort silent(f.dir.path(), 5);
        f.window->show();
        QLabel* status = child<QLabel>(f.window.get(), "lblstatus");
        // Waits up to 9 seconds, longer than the five seconds of silence that make the window give
        // up.
        QTRY_COMPARE_WITH_TIMEOUT(status->text(), QStringLiteral("Waage nicht gefunden"), 9000);
        // The port stays open although no balance answered on it.
        QVERIFY(f.window->session().balancePort().isOpen());
    }

    // "Abbrechen" stores nothing.
    void cancelling()
    {
        // The main window is never shown here; the configuration window works on its own.
        ChickFixture f;
        QString error;
        QVERIFY2(f.start(QStringLiteral("comport=9\nstabilkonst=7\n"), QStringLiteral("clear 120\n"),
                         BalanceSimulator::Format::Ds8, &error),
                 qPrintable(error));
        BalanceSettingsWindow& c = f.window->configuration();
        c.show();
        child<QLineEdit>(&c, "editstabilspeed")->setText(QStringLiteral("20"));
        QTest::mouseClick(child<QPushButton>(&c, "btnend"), Qt::LeftButton);
        QCOMPARE(Settings().value(Keys::BalanceStability), QStringLiteral("7"));
    }

    // "Öffnen" shows a chosen picture in the preview; cancelling the choice keeps it.
    void picturePreview()
    {
        ChickFixture f;
        QString error;
        QVERIFY2(f.start(QStringLiteral("comport=9\n"), QStringLiteral("clear 120\n"),
                         BalanceSimulator::Format::Ds8, &error),
                 qPrintable(error));
        // The 40 by 30 picture is written into the data folder, so the fake dialog can hand its
        // path to "Öffnen".
        QImage picture(40, 30, QImage::Format_RGB32);
        picture.fill(Qt::darkGreen);
        const QString file = f.dir.file(QStringLiteral("logo.png"));
        QVERIFY(picture.save(file));
        BalanceSettingsWindow& c = f.window->configuration();
        c.show();
        QLabel* preview = child<QLabel>(&c, "Image2");
        // The preview starts empty, so the first size check proves the chosen picture was loaded.
        QVERIFY(preview->pixmap().isNull());
        f.dialogs.answerText(file);
        QTest::mouseClick(child<QPushButton>(&c, "btnopen"), Qt::LeftButton);
        QCOMPARE(preview->pixmap().size(), QSize(40, 30));
        // A cancelled choice must leave the preview as it was, so the size stays 40 by 30.
        f.dialogs.cancelInput();
        QTest::mouseClick(child<QPushButton>(&c, "btnopen"), Qt::LeftButton);
        QCOMPARE(preview->pixmap().size(), QSize(40, 30));
    }
};

// Widgets are created here, so this test needs the full application, not the GUI-less one.
QTEST_MAIN(TstChickConfig)
#include "tst_config.moc"
