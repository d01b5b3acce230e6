// The evaluation report's pages as a person sees them: the histogram's pictures, the log lines,
// page 1 rendered, every page inside its paper, and a saved report read back.

#include "printoutdb.h"
#include "reportrecords.h"

#include "core/app/settings.h"
#include "core/i18n/translator.h"
#include "core/i18n/uilocale.h"
#include "core/printout/branding.h"
#include "core/printout/builtinpictures.h"
#include "core/printout/evaluationreport.h"
#include "core/report/layoutfile.h"
#include "core/report/pagestore.h"
#include "core/report/reportcodec.h"
#include "core/report/reportpictures.h"
#include "core/report/reportrenderer.h"

#include <QFile>
#include <QFontMetrics>
#include <QtTest>

class TestReportPages : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init() { ReportPictures::clearAll(); }

    void histogramPictures();
    void logLines();
    void renderPageOne();
    void renderedPagesStayInside_data();
    void renderedPagesStayInside();
    void savedReportReloads_data();
    void savedReportReloads();
};

void TestReportPages::histogramPictures()
{
    ReportFixture f;
    f.fill(50); // weights 1600..2049 g: past the 1000-2000 g range on the right
    QVERIFY(f.eval.histo.rightOverflow());
    QVERIFY(!f.eval.histo.leftOverflow());
    PageStore store;
    EvaluationReport r(*f.dm, f.dm->translator(), f.dm->eventLog(), f.eval, store);
    QVERIFY(r.writeReport());
    const Record h = *picture(store, 1, 3);
    QCOMPARE((QList<int>{h.v[1], h.v[2], h.v[3], h.v[4]}), (QList<int>{48, 230, 651, 460}));
    const Record right = *picture(store, 1, 10);
    QCOMPARE((QList<int>{right.v[1], right.v[2], right.v[3], right.v[4]}), (QList<int>{611, 215, 651, 237}));
    QVERIFY(!picture(store, 1, 9));
    // The chart as the window draws it, at the width the report is laid out for.
    QCOMPARE(ReportPictures::get(3),
             HistogramChart::draw(f.eval.histo, Histogram::MinChartWidth, f.eval.chartStyle(false)).chart);
    QVERIFY(!ReportPictures::get(10).isNull());
    // The arrow comes before the histogram, which paints over its lower part.
    const QList<Record> pics = pictures(store, 1);
    QCOMPARE(pics.size(), 3); // the maker's mark in the header, then the arrow, then the histogram
    QCOMPARE(pics.at(pics.size() - 2).v[0], 10);
    QCOMPARE(pics.last().v[0], 3);
}

void TestReportPages::logLines()
{
    ReportFixture f;
    f.fill(101);
    PageStore store;
    EvaluationReport r(*f.dm, f.dm->translator(), f.dm->eventLog(), f.eval, store);
    QVERIFY(r.writeReport());
    QFile log(f.dir.file(QStringLiteral("Protokoll/") + f.dm->eventLog().currentFileName()));
    QVERIFY(log.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(log.readAll());
    QVERIFY(text.contains(QStringLiteral("Drucken:1 Statistikdaten")));
    QVERIFY(text.contains(QStringLiteral("Drucken1: Daten 1 xKor142 yKor517")));
    QVERIFY(text.contains(QStringLiteral("Drucken2: Nächste Seite 0")));
    QVERIFY(text.contains(QStringLiteral("Drucken:2 Statistikdaten")));
    QVERIFY(text.contains(QStringLiteral("Drucken2: Done ")));
}

void TestReportPages::renderPageOne()
{
    ReportFixture f;
    f.dir.writeSettings(QStringLiteral("[General]\ndistributor=qa\n"));
    // A flock as a scale sees it: weights spread around 1500 g.
    f.series = f.addSeries(12, 3, QStringLiteral("2313-0042"));
    QList<W> ws;
    for (int i = 0; i < 120; ++i) {
        const int spread = ((i * 7919) % 601) - 300; // -300..300, evenly mixed
        W w;
        w.value = (1500 + spread * (i % 3 == 0 ? 1 : 2) / 3) * w.mt;
        w.gender = 1 + i % 3;
        w.time = QDateTime(QDate(2024, 3, 5), QTime(8, 0))
                     .addSecs(i * 11)
                     .toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
        ws << w;
    }
    f.dm->beginTransaction();
    f.addWeighings(f.series, ws);
    f.dm->commit();
    f.evaluate();
    PageStore store;
    EvaluationReport r(*f.dm, f.dm->translator(), f.dm->eventLog(), f.eval, store);
    r.printDate = QDateTime(QDate(2024, 3, 6), QTime(10, 30));
    QVERIFY(r.writeReport());
    const QImage page = ReportRenderer::screenPage(store, 1, 96);
    QCOMPARE(page.size(), QSize(695, 983));

    // Something is drawn in each region: header, statistics box, histogram, list; the margins
    // stay white.
    auto inked = [&](const QRect& area) {
        int n = 0;
        for (int y = area.top(); y <= area.bottom(); ++y)
            for (int x = area.left(); x <= area.right(); ++x)
                n += page.pixel(x, y) != qRgb(255, 255, 255);
        return n;
    };
    QVERIFY(inked(QRect(60, 30, 480, 100)) > 500);   // header lines, logo, title
    QVERIFY(inked(QRect(573, 30, 54, 54)) > 300);    // brand mark
    QVERIFY(inked(QRect(50, 165, 600, 40)) > 500);   // statistics
    QVERIFY(inked(QRect(50, 232, 598, 226)) > 2000); // histogram
    QVERIFY(inked(QRect(50, 475, 600, 450)) > 3000); // list
    QCOMPARE(inked(QRect(0, 0, 40, 983)), 0);
    QCOMPARE(inked(QRect(0, 940, 695, 43)), 0);

    const QString out =
        qEnvironmentVariable("FLOKA_BINARY_DIR", QStringLiteral(".")) + QStringLiteral("/report-page1.png");
    QVERIFY(page.save(out));
}

void TestReportPages::renderedPagesStayInside_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<int>("language");
    QTest::addColumn<QString>("unit");
    QTest::addColumn<int>("rows");
    QTest::addColumn<int>("mt");
    QTest::addColumn<QString>("distributor");

    QTest::newRow("German, grams, single") << "de" << 1 << "g" << 261 << 1 << "tamsel";
    QTest::newRow("German, pounds, groups") << "de" << 1 << "lbs" << 130 << 2 << "qa";
    QTest::newRow("Russian, grams, groups") << "ru" << 3 << "g" << 130 << 12 << "zu";
    QTest::newRow("Russian, pounds, single") << "ru" << 3 << "lbs" << 261 << 1 << "yo";
    QTest::newRow("German, grams, Quenlo") << "de" << 1 << "g" << 101 << 1 << "wixo";
}

// Every page of a real report, drawn as the preview draws it: nothing is drawn outside the
// page's frame column (47..652), nothing runs across the header box's right edge, and the
// list stays above the bottom margin. The pages are kept as pictures in the build folder.
void TestReportPages::renderedPagesStayInside()
{
    QFETCH(QString, code);
    QFETCH(int, language);
    QFETCH(QString, unit);
    QFETCH(int, rows);
    QFETCH(int, mt);
    QFETCH(QString, distributor);

    ReportFixture f;
    f.dir.writeSettings(QStringLiteral("[General]\ndistributor=") + distributor + QLatin1Char('\n'));
    QVERIFY(TranslatorFile::installShipped(f.dir.path(), qEnvironmentVariable("FLOKA_BINARY_DIR")));
    f.dm->translator().startLanguage(code);
    f.eval.sel.unit = WeightUnit::fromName(unit);
    f.fill(rows, mt);
    PageStore store;
    EvaluationReport r(*f.dm, f.dm->translator(), f.dm->eventLog(), f.eval, store);
    r.language = UiLanguage::Position(language);
    r.printDate = QDateTime(QDate(2024, 12, 24), QTime(23, 59, 59));
    QVERIFY(r.writeReport());
    QVERIFY(store.pageCount >= 2);

    // The brand's web address is written over the brand mark's box: the picture must be blank
    // where the text goes.
    const auto webTexts = textsWhere(store, 1, [](const Record& x) { return x.v[2] == 7 && x.v[1] < 150; });
    QCOMPARE(webTexts.size(), 1);
    const Record& webText = webTexts.first();
    const QFontMetrics webMetrics(ReportRenderer::recordFont(webText.fontName, 7, webText.v[3], 96));
    const QRect textBox(webText.v[0], webText.v[1], webMetrics.horizontalAdvance(webText.text),
                        webMetrics.height());
    for (const Record& b : pictures(store, 1)) {
        if (b.v[1] < 500) continue; // the marks on the right only
        const QImage pic = ReportPictures::get(b.v[0]);
        QVERIFY(!pic.isNull());
        const QRect picBox(QPoint(b.v[1], b.v[2]), QPoint(b.v[3] - 1, b.v[4] - 1));
        const QRect both = picBox.intersected(textBox);
        for (int y = both.top(); y <= both.bottom(); ++y)
            for (int x = both.left(); x <= both.right(); ++x) {
                const int px = (x - picBox.left()) * pic.width() / picBox.width();
                const int py = (y - picBox.top()) * pic.height() / picBox.height();
                QVERIFY2(pic.pixel(px, py) == qRgb(255, 255, 255),
                         qPrintable(QStringLiteral("picture %1 at %2,%3").arg(b.v[0]).arg(px).arg(py)));
            }
    }

    for (int p = 1; p <= store.pageCount; ++p) {
        const QImage page = ReportRenderer::screenPage(store, p, 96);
        QVERIFY(page.save(qEnvironmentVariable("FLOKA_BINARY_DIR", QStringLiteral(".")) +
                          QStringLiteral("/report-%1-%2-%3-p%4.png").arg(code, unit, distributor).arg(p)));
        auto inked = [&](const QRect& area) {
            int n = 0;
            for (int y = area.top(); y <= area.bottom(); ++y)
                for (int x = area.left(); x <= area.right(); ++x)
                    n += page.pixel(x, y) != qRgb(255, 255, 255);
            return n;
        };
        QCOMPARE(inked(QRect(0, 0, 47, 983)), 0);
        QCOMPARE(inked(QRect(653, 0, 42, 983)), 0);
        QCOMPARE(inked(QRect(0, 0, 695, 15)), 0);
        QCOMPARE(inked(QRect(0, 950, 695, 33)), 0);
        // The header box's right frame is one clean black column: a text crossing it would
        // leave white or coloured gaps in the line's neighbourhood.
        QCOMPARE(inked(QRect(648, 16, 4, 133)), 0);
        // Between the header and the statistics box, and below it, only white.
        QCOMPARE(inked(QRect(47, 151, 606, 8)), 0);
        if (p > 1) QCOMPARE(inked(QRect(47, 213, 606, 6)), 0);
    }
}

void TestReportPages::savedReportReloads_data()
{
    languageRows();
}

// A report saved as a layout file and loaded again looks the same on every page, in every
// language, with its own histogram, even after the main window has drawn another one.
void TestReportPages::savedReportReloads()
{
    QFETCH(QString, code);
    QFETCH(int, language);
    ReportFixture f;
    QVERIFY(TranslatorFile::installShipped(f.dir.path(), qEnvironmentVariable("FLOKA_BINARY_DIR")));
    f.dm->translator().startLanguage(code);
    f.fill(261);
    PageStore store;
    EvaluationReport r(*f.dm, f.dm->translator(), f.dm->eventLog(), f.eval, store);
    r.language = UiLanguage::Position(language);
    r.printDate = QDateTime(QDate(2024, 12, 24), QTime(23, 59, 59));
    QVERIFY(r.writeReport());
    QCOMPARE(store.pageCount, 3);
    QList<QImage> before;
    for (int p = 1; p <= store.pageCount; ++p)
        before << ReportRenderer::screenPage(store, p, 96);

    const QString path = f.dir.file(QStringLiteral("report.qdx"));
    LayoutFile::save(store, path, false, store.pageCount);
    // Another evaluation is drawn in the window before the file is opened again.
    QImage other(ReportPictures::get(3).size().isEmpty() ? QSize(100, 50) : ReportPictures::get(3).size(),
                 QImage::Format_RGB32);
    other.fill(Qt::magenta);
    ReportPictures::set(3, other);

    PageStore loaded;
    QCOMPARE(LayoutFile::DateiLaden(loaded, path, nullptr, QString()), 3);
    loaded.pageCount = 3;
    loaded.max = store.max;
    for (int p = 1; p <= 3; ++p) {
        QCOMPARE(loaded.page(p), store.page(p));
        const QImage after = ReportRenderer::screenPage(loaded, p, 96);
        QVERIFY2(after == before.at(p - 1), qPrintable(QStringLiteral("page %1 differs").arg(p)));
    }
}

QTEST_MAIN(TestReportPages)
#include "tst_reportpages.moc"
