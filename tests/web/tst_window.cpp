// The settings window of the view for the phone, offscreen: switching it on and off, the link
// and its QR code, renewing the access code, in every language without a clipped caption.
#include "core/app/settings.h"
#include "core/db/appcontext.h"
#include "core/i18n/translator.h"
#include "core/web/webservice.h"
#include "core/web/websettings.h"
#include "support/fakedialogs.h"
#include "support/testenv.h"
#include "ui/web/phoneviewwindow.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPushButton>
#include <QSpinBox>
#include <QtTest>

class TestWebWindow : public QObject
{
    Q_OBJECT

    std::unique_ptr<TempDataDir> dir;

    // The status of a GET of `link`: 303 when the code is taken, 0 when nothing answers.
    static int statusOf(const QString& link)
    {
        QNetworkAccessManager nam;
        QNetworkRequest rq{QUrl(link)};
        rq.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
        QNetworkReply* r = nam.get(rq);
        QSignalSpy done(r, &QNetworkReply::finished);
        done.wait(30000);
        const int status = r->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        delete r;
        return status;
    }

private Q_SLOTS:
    void init()
    {
        dir = std::make_unique<TempDataDir>();
        // The loopback address and a free port: no network needed.
        dir->writeSettings(QStringLiteral("[General]\nlang=de\n[Web]\naddress=127.0.0.1\nport=0\n"));
        QVERIFY(TranslatorFile::installShipped(dir->path(), qEnvironmentVariable("FLOKA_BINARY_DIR")));
    }
    void cleanup() { dir.reset(); }

    void switchOnRenewSwitchOff()
    {
        FakeDialogs dialogs;
        AppContext dm(dialogs);
        WebService service;
        QVERIFY(service.apply()); // off by default: nothing runs
        QVERIFY(!service.isRunning());
        PhoneViewWindow w(dm, service);
        w.show();
        auto* on = w.findChild<QCheckBox*>(QStringLiteral("chbWebEnabled"));
        auto* address = w.findChild<QComboBox*>(QStringLiteral("cbWebAddress"));
        auto* status = w.findChild<QLabel*>(QStringLiteral("lblWebStatus"));
        auto* link = w.findChild<QLabel*>(QStringLiteral("lblWebLink"));
        auto* qr = w.findChild<QLabel*>(QStringLiteral("lblWebQr"));
        auto* renew = w.findChild<QPushButton*>(QStringLiteral("btnWebRenew"));
        QVERIFY(on && address && status && link && qr && renew);
        QVERIFY(!on->isChecked());
        QCOMPARE(status->text(), QStringLiteral("Die Ansicht ist ausgeschaltet."));
        QVERIFY(!renew->isEnabled());
        // Only the PC's own addresses are offered, never the any-address.
        QVERIFY(address->findData(QStringLiteral("127.0.0.1")) >= 0);
        QCOMPARE(address->findData(QStringLiteral("0.0.0.0")), -1);
        QCOMPARE(address->currentData().toString(), QStringLiteral("127.0.0.1"));

        on->click();
        QVERIFY(service.isRunning());
        QCOMPARE(Settings().value(Keys::WebEnabled), QStringLiteral("1"));
        const QString first = service.link();
        QVERIFY(first.contains(QStringLiteral("token=") + WebSettings::load().token));
        QVERIFY(link->text().contains(first.toHtmlEscaped()));
        QVERIFY(status->text().startsWith(QStringLiteral("Die Ansicht läuft unter http://127.0.0.1:")));
        QVERIFY(!qr->pixmap().isNull());
        QVERIFY(qr->pixmap().width() >= 100);
        QCOMPARE(statusOf(first), 303);

        const QImage before = qr->pixmap().toImage();
        renew->click();
        const QString second = service.link();
        QVERIFY(second != first);
        QVERIFY(qr->pixmap().toImage() != before);
        // The old link is refused at once, the new one taken.
        QCOMPARE(statusOf(first), 403);
        QCOMPARE(statusOf(second), 303);

        on->click();
        QVERIFY(!service.isRunning());
        QCOMPARE(Settings().value(Keys::WebEnabled), QStringLiteral("0"));
        QCOMPARE(statusOf(second), 0);
    }

    void captionsFitInEveryLanguage_data()
    {
        QTest::addColumn<QString>("code");
        for (const char* c : {"cn", "de", "en", "ru", "es"})
            QTest::newRow(c) << QString::fromLatin1(c);
    }
    void captionsFitInEveryLanguage()
    {
        QFETCH(QString, code);
        Settings().setValue(Keys::Lang, code);
        FakeDialogs dialogs;
        AppContext dm(dialogs);
        dm.translator().startLanguage(code);
        WebService service;
        PhoneViewWindow w(dm, service);
        w.show();
        w.adjustSize();
        for (auto* b : w.findChildren<QAbstractButton*>()) {
            QVERIFY2(!b->text().isEmpty(), qPrintable(b->objectName()));
            QVERIFY2(b->width() >= b->sizeHint().width(), qPrintable(b->text()));
        }
        // A translated caption, not the German source, outside German.
        const QString caption = w.findChild<QCheckBox*>(QStringLiteral("chbWebEnabled"))->text();
        QCOMPARE(caption == QStringLiteral("Ansicht im lokalen Netz anbieten"), code == QLatin1String("de"));
    }
};

QTEST_MAIN(TestWebWindow)
#include "tst_window.moc"
