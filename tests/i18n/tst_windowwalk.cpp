// Every window the farmer opens, offscreen in Chinese and Russian: no German or English word
// may show outside the few names and symbols that are the same in every language. A Latin word
// in a Chinese or Russian window is a text that missed the translator.

#include "core/analysis/generators.h"
#include "core/app/settings.h"
#include "core/central/centralconfig.h"
#include "core/chick/chicksession.h"
#include "core/db/appcontext.h"
#include "core/i18n/translator.h"
#include "core/printout/branding.h"
#include "core/scale/scalelink.h"
#include "support/fakedialogs.h"
#include "support/testenv.h"
#include "ui/chick/balancesettingswindow.h"
#include "ui/chick/chickwindow.h"
#include "ui/exchange/centralwindow.h"
#include "ui/exchange/clouddevicewindow.h"
#include "ui/exchange/resetscale.h"
#include "ui/flocks/flockoverviewwindow.h"
#include "ui/flocks/targetcurveswindow.h"
#include "ui/main/mainwindow.h"
#include "ui/printout/aboutbox.h"
#include "ui/printout/logowindow.h"
#include "ui/report/printpreview.h"
#include "ui/scale/scaleparameterswindow.h"
#include "ui/scale/scalesettingswindow.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QRegularExpression>
#include <QSysInfo>
#include <QTabWidget>
#include <QTableView>
#include <QTextDocument>
#include <QtTest>
#include <functional>
#include <memory>

namespace {

// What a window shows in words: its title, labels, buttons, box titles, entries of boxes and
// menus, tabs, column titles and placeholders of the widgets a user sees.
QStringList shownTexts(QWidget& w)
{
    QStringList out{w.windowTitle()};
    auto seen = [&w](QWidget* c) { return c->isVisibleTo(&w); };
    for (QLabel* l : w.findChildren<QLabel*>()) {
        if (!seen(l)) continue;
        if (Qt::mightBeRichText(l->text())) {
            QTextDocument doc;
            doc.setHtml(l->text());
            out << doc.toPlainText();
        } else {
            out << l->text();
        }
    }
    for (QAbstractButton* b : w.findChildren<QAbstractButton*>())
        if (seen(b)) out << b->text() << b->toolTip();
    for (QGroupBox* g : w.findChildren<QGroupBox*>())
        if (seen(g)) out << g->title();
    for (QComboBox* c : w.findChildren<QComboBox*>())
        if (seen(c))
            for (int i = 0; i < c->count(); ++i)
                out << c->itemText(i);
    for (QTabWidget* t : w.findChildren<QTabWidget*>())
        if (seen(t))
            for (int i = 0; i < t->count(); ++i)
                out << t->tabText(i);
    for (QLineEdit* e : w.findChildren<QLineEdit*>())
        if (seen(e)) out << e->placeholderText();
    for (QTableView* v : w.findChildren<QTableView*>()) {
        if (!seen(v) || !v->model()) continue;
        for (int c = 0; c < v->model()->columnCount(); ++c)
            if (!v->isColumnHidden(c)) out << v->model()->headerData(c, Qt::Horizontal).toString();
    }
    for (QMenuBar* bar : w.findChildren<QMenuBar*>()) {
        if (!seen(bar)) continue;
        std::function<void(const QList<QAction*>&)> walk = [&](const QList<QAction*>& actions) {
            for (QAction* a : actions) {
                if (!a->isVisible()) continue;
                out << a->text();
                if (a->menu()) walk(a->menu()->actions());
            }
        };
        walk(bar->actions());
    }
    out.removeAll(QString());
    return out;
}

// Words that are the same in every language: names, units and symbols.
const QSet<QString>& sameEverywhere()
{
    static const QSet<QString> s = [] {
        QSet<QString> w{
            // the program and the libraries it names
            QStringLiteral("Floka"), QStringLiteral("FLOKA"), QStringLiteral("Qt"), QStringLiteral("SQLite"),
            QStringLiteral("libdmtx"), QStringLiteral("PostgreSQL"), QStringLiteral("TLS"),
            QStringLiteral("SSL"), QStringLiteral("Bluetooth"), QStringLiteral("BT"), QStringLiteral("INIT"),
            QStringLiteral("USB"), QStringLiteral("COM"),
            // units and figures
            QStringLiteral("kg"), QStringLiteral("lbs"), QStringLiteral("lb"), QStringLiteral("CV"),
            QStringLiteral("SD"), QStringLiteral("cm"), QStringLiteral("px"), QStringLiteral("CSV"),
            QStringLiteral("PDF"), QStringLiteral("PNG"), QStringLiteral("ID"),
            // paper formats, named as printers name them
            QStringLiteral("Letter"),
            // the language menu names every language in English and in its own words, so that
            // anyone finds their own; the flag button names English
            QStringLiteral("Chinese"), QStringLiteral("German"), QStringLiteral("English"),
            QStringLiteral("Russian"), QStringLiteral("Spanish"), QStringLiteral("Deutsch"),
            QStringLiteral("Espa"), QStringLiteral("ol"),
            // the brand's caption "<product> - <date> <company>  Tel. <number>"
            QStringLiteral("Tel")};
        // The brands' names and addresses, as their letterheads write them.
        static const QRegularExpression latin(QStringLiteral("[A-Za-z]{2,}"));
        for (int n = 0; n <= 3; ++n) {
            const BrandInfo& b = Branding::brand(n);
            for (const QString& f : {b.product, b.company, b.headerName, b.street, b.town, b.country, b.email,
                                     b.web, b.closingLine})
                for (auto it = latin.globalMatch(f); it.hasNext();)
                    w.insert(it.next().captured());
        }
        return w;
    }();
    return s;
}

// The Latin words of a text that are not the same in every language.
QStringList foreignWords(const QString& text, const QSet<QString>& also)
{
    static const QRegularExpression latin(QStringLiteral("[A-Za-z]{2,}"));
    QStringList out;
    for (auto it = latin.globalMatch(text); it.hasNext();) {
        const QString w = it.next().captured();
        if (!sameEverywhere().contains(w) && !also.contains(w)) out << w;
    }
    return out;
}

} // namespace

class TstWindowWalk : public QObject
{
    Q_OBJECT

    std::unique_ptr<TempDataDir> m_dir;
    std::unique_ptr<FakeDialogs> m_dialogs;
    std::unique_ptr<AppContext> m_dm;
    QStringList m_faults;

    void look(QWidget& w, const QString& name, const QSet<QString>& also = {})
    {
        w.show();
        QTest::qWait(0);
        QCoreApplication::processEvents();
        for (const QString& t : shownTexts(w)) {
            const QStringList words = foreignWords(t, also);
            if (!words.isEmpty())
                m_faults << QStringLiteral("%1: \"%2\" (%3)").arg(name, t, words.join(QLatin1Char(' ')));
        }
        w.close();
    }

private Q_SLOTS:
    void cleanup()
    {
        m_dm.reset();
        m_dialogs.reset();
        m_dir.reset();
    }

    void walk_data()
    {
        QTest::addColumn<QString>("lang");
        QTest::newRow("zh") << QStringLiteral("cn");
        QTest::newRow("ru") << QStringLiteral("ru");
    }
    void walk()
    {
        QFETCH(QString, lang);
        m_dir = std::make_unique<TempDataDir>();
        // A distributor's brand: its caption and contact lines show in several windows.
        m_dir->writeSettings(QStringLiteral("[General]\nlang=%1\ndistributor=zu\n").arg(lang));
        QVERIFY(TranslatorFile::installShipped(m_dir->path(), qEnvironmentVariable("FLOKA_BINARY_DIR")));
        m_dialogs = std::make_unique<FakeDialogs>();
        m_dm = std::make_unique<AppContext>(*m_dialogs);
        m_dm->translator().startLanguage(lang);
        {
            // Two houses with a few days of weighings, for lists, statistics and charts.
            Generators gen(*m_dm, m_dm->translator(), *m_dialogs);
            gen.seed = 7;
            for (const char* house : {"3", "4"}) {
                for (const char* a : {"3", "40"})
                    m_dialogs->answerText(QString::fromLatin1(a));
                m_dialogs->answerText(QString::fromLatin1(house));
                for (const char* a : {"2313-0124", "1450", "M"})
                    m_dialogs->answerText(QString::fromLatin1(a));
                QVERIFY(gen.createGaussTest());
            }
        }
        m_faults.clear();
        {
            MainWindow w(*m_dm);
            w.resize(1280, 800);
            w.show();
            QVERIFY(QTest::qWaitForWindowExposed(&w));
            QTRY_VERIFY(w.findChild<QTableView*>(QStringLiteral("dbtestseries"))->model()->rowCount() > 0);
            look(w, QStringLiteral("main window"));
        }
        {
            FlockOverviewWindow w(*m_dm);
            look(w, QStringLiteral("flocks"));
        }
        {
            // The hint names the columns of the file to import as the file writes them.
            TargetCurvesWindow w(*m_dm);
            look(w, QStringLiteral("target curves"),
                 {QStringLiteral("day"), QStringLiteral("mixed"), QStringLiteral("female"),
                  QStringLiteral("male")});
        }
        {
            // The settings' names and values as settings.ini and libpq take them, the files'
            // paths, and the machine's name as the site's placeholder.
            QSet<QString> keywords{
                QStringLiteral("settings"), QStringLiteral("ini"),     QStringLiteral("PGPASSWORD"),
                QStringLiteral("CA"),       QStringLiteral("disable"), QStringLiteral("allow"),
                QStringLiteral("prefer"),   QStringLiteral("require"), QStringLiteral("verify"),
                QStringLiteral("ca"),       QStringLiteral("full"),    QStringLiteral("postgresql"),
                QStringLiteral("root"),     QStringLiteral("crt"),     QStringLiteral("pgpass")};
            static const QRegularExpression latin(QStringLiteral("[A-Za-z]{2,}"));
            for (auto it = latin.globalMatch(QSysInfo::machineHostName()); it.hasNext();)
                keywords.insert(it.next().captured());
            CentralWindow w(*m_dm, *m_dialogs);
            look(w, QStringLiteral("central database"), keywords);
        }
        {
            PrintPreview w(*m_dialogs);
            look(w, QStringLiteral("print preview"));
        }
        {
            LogoSettingsWindow w(*m_dm);
            look(w, QStringLiteral("printout header"));
        }
        {
            AboutBox w(m_dm->translator());
            look(w, QStringLiteral("about"));
        }
        {
            CloudDeviceWindow w(*m_dm, *m_dialogs);
            look(w, QStringLiteral("cloud device"));
        }
        {
            ResetScaleWindow w(*m_dm, *m_dialogs);
            look(w, QStringLiteral("reset scale"));
        }
        {
            ScaleLink link(m_dm->eventLog());
            ScaleParametersWindow w(*m_dm, link, 1);
            look(w, QStringLiteral("scale parameters"));
        }
        {
            // The technician's window keeps the German parameter names in brackets.
            ScaleLink link(m_dm->eventLog());
            ScaleSettingsWindow w(*m_dm, link, 1);
            look(w, QStringLiteral("service settings"),
                 {QStringLiteral("Abweichung"), QStringLiteral("Mindestgewicht"), QStringLiteral("Timeout"),
                  QStringLiteral("Betriebsart"), QStringLiteral("DebugMode"), QStringLiteral("Zwangstara"),
                  QStringLiteral("Kalibrierung"), QStringLiteral("Parameter"), QStringLiteral("AD"),
                  QStringLiteral("Tara"), QStringLiteral("KalXMin"), QStringLiteral("KalXMax"),
                  QStringLiteral("KalYMax"), QStringLiteral("KalYMin")});
        }
        {
            ChickWindow w(*m_dm);
            look(w, QStringLiteral("chick weighing"));
            BalanceSettingsWindow c(*m_dm, w.session());
            look(c, QStringLiteral("chick configuration"));
        }
        for (const QString& f : m_faults)
            qWarning().noquote() << f;
        QVERIFY2(m_faults.isEmpty(),
                 qPrintable(QStringLiteral("%1 texts with German or English words; first: %2")
                                .arg(m_faults.size())
                                .arg(m_faults.value(0))));
    }
};

QTEST_MAIN(TstWindowWalk)
#include "tst_windowwalk.moc"
