// The evaluation report written into the page store from a real database: page breaks and
// page totals, the statistics box per language, the weighing list's texts and the page header
// with its distributor and user-logo variants.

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

// Each test builds a ReportFixture, fills weighings, writes the report into a PageStore and reads
// the records back. For texts, v[0] is x (its meaning set by align), v[1] is y, v[2] is font size
// and v[3] goes into recordFont with it. Widths are measured at 96 dpi, as the screen page draws
// them.
class TestReport : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // init runs before every test. Clearing the pictures stops a logo stored by one header row
    // from showing up in the next test.
    void init() { ReportPictures::clearAll(); }

    void pageBreaks_data();
    void pageBreaks();
    void nothingWithoutSeriesOrBirds();
    void statisticsBox_data();
    void statisticsBox();
    void weightTexts_data();
    void weightTexts();
    void listColumnsAndHeadings();
    void russianWithShippedTranslations();
    void pounds();
    void figuresNotComputedAndConstEvaluation();
    void translatedLayouts_data();
    void translatedLayouts();
    void header_data();
    void header();
};

// Page 1 holds 100 rows and later pages hold 160, counted in rows, not birds. For example, 261
// rows give 100 + 160 + 1, which is three pages; 260 rows fill exactly two.
void TestReport::pageBreaks_data()
{
    QTest::addColumn<int>("rows");
    QTest::addColumn<int>("mt");
    QTest::addColumn<int>("pages");
    QTest::addColumn<int>("max");
    QTest::addColumn<QList<int>>("rowsPerPage");

    QTest::newRow("100 single") << 100 << 1 << 1 << 1 << QList<int>{100};
    QTest::newRow("101 single") << 101 << 1 << 2 << 2 << QList<int>{100, 1};
    QTest::newRow("261 single") << 261 << 1 << 3 << 3 << QList<int>{100, 160, 1};
    QTest::newRow("260 single") << 260 << 1 << 2 << 2 << QList<int>{100, 160};
    // Group weighings count more birds than rows: the total follows the pages the rows fill,
    // and no page is opened for rows that do not come.
    QTest::newRow("60 groups of 2") << 60 << 2 << 1 << 1 << QList<int>{60};
    // 100 rows of 2 birds are 200 birds, yet they still fit on one page, because only rows count.
    QTest::newRow("100 groups of 2") << 100 << 2 << 1 << 1 << QList<int>{100};
    QTest::newRow("101 groups of 2") << 101 << 2 << 2 << 2 << QList<int>{100, 1};
    QTest::newRow("260 groups of 2") << 260 << 2 << 2 << 2 << QList<int>{100, 160};
    QTest::newRow("261 groups of 12") << 261 << 12 << 3 << 3 << QList<int>{100, 160, 1};
}

void TestReport::pageBreaks()
{
    QFETCH(int, rows);
    QFETCH(int, mt);
    QFETCH(int, pages);
    QFETCH(int, max);
    QFETCH(QList<int>, rowsPerPage);

    ReportFixture f;
    f.fill(rows, mt);
    QCOMPARE(f.eval.identity.birds, rows * mt);

    PageStore store;
    // Page pages + 1 is filled beforehand, to prove the report neither clears nor counts pages
    // beyond its own.
    store.setPage(pages + 1, QStringLiteral("left over from an earlier report"));
    EvaluationReport r(*f.dm, f.dm->translator(), f.dm->eventLog(), f.eval, store);
    QVERIFY(r.writeReport());
    QCOMPARE(store.pageCount, pages);
    QCOMPARE(store.max, max);
    QCOMPARE(store.seite, pages);
    // expectedPages takes a row count, so it is compared only when rows and birds are the same.
    if (mt == 1) QCOMPARE(EvaluationReport::expectedPages(rows), max);

    // first holds the number the next page's first row must carry. For 261 rows the pages start at
    // 1, 101 and 261. The final check first - 1 == rows proves that no row is lost or repeated.
    int first = 1;
    for (int p = 1; p <= pages; ++p) {
        const QList<Record> nums = rowNumbers(store, p);
        QCOMPARE(nums.size(), rowsPerPage.at(p - 1));
        if (!nums.isEmpty())
            QCOMPARE(nums.first().text, QString::number(first)); // numbering runs over all pages
        first += nums.size();
        // Every page has its header and statistics box.
        QVERIFY(
            textNamed(store, p, QStringLiteral("Seite ") + QString::number(p) + QStringLiteral(" / <max>")));
        QVERIFY(textNamed(store, p, QStringLiteral("Waage")));
        // On later pages the rows start at y 245 under headings at y 220; page 1's list starts
        // lower, at 500.
        if (p > 1 && !nums.isEmpty()) {
            QCOMPARE(nums.first().v[1], 245);
            QCOMPARE(textNamed(store, p, QStringLiteral("Nr"))->v[1], 220);
        }
        // A page with no rows must also have no "Nr" heading.
        if (nums.isEmpty()) QVERIFY(!textNamed(store, p, QStringLiteral("Nr")));
    }
    QCOMPARE(first - 1, rows);
    // The histogram is on the first page only.
    QVERIFY(picture(store, 1, 3));
    // The histogram is picture record number 3.
    if (pages > 1) QVERIFY(!picture(store, 2, 3));
    // A page past the report keeps what it held: it is outside the page count.
    QCOMPARE(store.page(pages + 1), QStringLiteral("left over from an earlier report"));

    // The rendered header shows the engine's total in place of "<max>".
    const Record pageText = *textNamed(store, 1, QStringLiteral("Seite 1 / <max>"));
    // The stored page text keeps the "<max>" placeholder; substitutePlaceholders fills in the page
    // count and the total when the page is drawn.
    QCOMPARE(ReportCodec::substitutePlaceholders(pageText.text, QString::number(store.pageCount), store.max),
             QStringLiteral("Seite 1 / ") + QString::number(max));
}

void TestReport::nothingWithoutSeriesOrBirds()
{
    // writeReport must refuse to write, returning false and leaving page 1 as it was, both for a
    // series without weighings and for no current series even with birds set to 5.
    ReportFixture f;
    f.series = f.addSeries();
    f.evaluate(); // a series without weighings
    PageStore store;
    store.setPage(1, QStringLiteral("kept"));
    EvaluationReport r(*f.dm, f.dm->translator(), f.dm->eventLog(), f.eval, store);
    QVERIFY(!r.writeReport());
    QCOMPARE(store.page(1), QStringLiteral("kept"));

    f.eval.sel.currentId = 0;
    f.eval.identity.birds = 5;
    QVERIFY(!r.writeReport());
    QCOMPARE(store.page(1), QStringLiteral("kept"));
}

void TestReport::statisticsBox_data()
{
    QTest::addColumn<int>("language");
    QTest::addColumn<int>("size");
    QTest::addColumn<int>("farmLabelX");
    QTest::addColumn<int>("farmValueX");
    QTest::addColumn<int>("cvLabelX");
    QTest::addColumn<int>("cvValueX");
    QTest::addColumn<int>("weightEdge");

    // Columns per row: language, largest allowed font size, column x of the farm label and value
    // and of the CV label and value, and the right edge of the list weights. An unknown position,
    // 9, must give the German values.
    QTest::newRow("Chinese") << 0 << 9 << 159 << 204 << 460 << 525 << 179;
    QTest::newRow("German") << 1 << 9 << 152 << 197 << 432 << 472 << 179;
    QTest::newRow("English") << 2 << 9 << 152 << 202 << 444 << 487 << 179;
    QTest::newRow("Russian") << 3 << 8 << 152 << 193 << 448 << 515 << 172;
    QTest::newRow("Spanish") << 4 << 9 << 152 << 197 << 432 << 472 << 179;
    QTest::newRow("unknown uses German") << 9 << 9 << 152 << 197 << 432 << 472 << 179;
}

void TestReport::statisticsBox()
{
    QFETCH(int, language);
    QFETCH(int, size);
    QFETCH(int, farmLabelX);
    QFETCH(int, farmValueX);
    QFETCH(int, cvLabelX);
    QFETCH(int, cvValueX);
    QFETCH(int, weightEdge);

    // 30 weighings are enough for the box and leave three rows in list columns 0 and 1 only.
    ReportFixture f;
    f.fill(30);
    PageStore store;
    EvaluationReport r(*f.dm, f.dm->translator(), f.dm->eventLog(), f.eval, store);
    r.language = UiLanguage::Position(language);
    QVERIFY(r.writeReport());

    // Texts sit at their language's columns, pushed right past a longer text before them, or
    // spread evenly over the row when the columns cannot hold them.
    const Record farm = *textNamed(store, 1, QStringLiteral("Farm-Nr"));
    // A text may sit up to 60 units left of its column, because texts that do not fit are spread
    // evenly over the row. Font sizes may shrink down to 5.
    QVERIFY(farm.v[0] >= farmLabelX - 60);
    QCOMPARE(textNamed(store, 1, QStringLiteral("Waage"))->v[0], 52);
    QCOMPARE(farm.v[1], 170);
    QVERIFY(farm.v[2] <= size && farm.v[2] >= 5);
    const Record farmValue = *textNamed(store, 1, QStringLiteral("3"));
    // A value sits at its language's column, or further right when its label is longer.
    QVERIFY(farmValue.v[0] > farm.v[0]);
    QVERIFY(farmValue.v[0] >= farmValueX - 60);
    QCOMPARE(farmValue.v[1], 170);

    // Second row: column 4 holds the coefficient of variation.
    const Record cv = *textNamed(store, 1, QStringLiteral("Variationskoeffizient[%]"));
    QVERIFY(cv.v[0] >= cvLabelX - 60);
    QCOMPARE(cv.v[1], 190);
    QVERIFY(cv.v[2] <= size && cv.v[2] >= 5);
    // Numbers in the UI language's convention (a decimal comma in German, Russian, Spanish).
    const QString cvText =
        formatWeight(f.eval.stats.varianz * 100.0, 2, f.eval.sel.unit, UiLanguage::locale(language));
    // The expected CV text comes from the same formatWeight call with the language's locale:
    // varianz * 100, with two decimals.
    const auto cvValue =
        textsWhere(store, 1, [&](const Record& x) { return x.v[1] == 190 && x.text == cvText; });
    QCOMPARE(cvValue.size(), 1);
    QVERIFY(cvValue.first().v[0] > cv.v[0]);
    QVERIFY(cvValue.first().v[0] >= cvValueX - 60);

    // No text of the box runs into the next one on the screen page, where texts are widest.
    for (int y : {170, 190}) {
        // Each statistics row has exactly 12 texts. Sorted by x, each must end at or before the
        // next one's x, and the last must end by 652, the same value as the box record's third
        // field.
        QList<Record> row = textsWhere(store, 1, [&](const Record& x) { return x.v[1] == y; });
        std::sort(row.begin(), row.end(), [](const Record& a, const Record& b) { return a.v[0] < b.v[0]; });
        QCOMPARE(row.size(), 12); // six labels and six values
        for (int i = 0; i + 1 < row.size(); ++i) {
            const QFont font = ReportRenderer::recordFont(row[i].fontName, row[i].v[2], row[i].v[3], 96);
            const int end = row[i].v[0] + QFontMetrics(font).horizontalAdvance(row[i].text);
            QVERIFY2(end <= row[i + 1].v[0],
                     qPrintable(row[i].text + QStringLiteral(" runs into ") + row[i + 1].text));
        }
        QVERIFY(row.last().v[0] +
                    QFontMetrics(ReportRenderer::recordFont(row.last().fontName, row.last().v[2], 0, 96))
                        .horizontalAdvance(row.last().text) <=
                652);
    }

    // Values the evaluation computed, not recomputed here.
    QVERIFY(textNamed(store, 1, QStringLiteral("Anzahl")));
    // The count 30 follows from the fill; the series number and house 12 are fixture data.
    QVERIFY(textNamed(store, 1, QStringLiteral("30")));
    QVERIFY(textNamed(store, 1, QStringLiteral("2313-0042")));
    QVERIFY(textNamed(store, 1, QStringLiteral("12"))); // house
    QVERIFY(textNamed(store, 1, QStringLiteral("Alle")));
    QVERIFY(textNamed(store, 1,
                      formatWeight(f.eval.stats.avg, 2, f.eval.sel.unit, UiLanguage::locale(language))));

    // The list's weights are right-aligned 37 units right of the heading, 30 in Russian; the
    // third weighing has no gender sign (code 3), so nothing moves it.
    const auto weights =
        textsWhere(store, 1, [](const Record& x) { return x.align == QLatin1String("R") && x.v[1] == 534; });
    // y 534 is the third list row, 500 + 2 * 17. With 30 rows in columns of 25, only columns 0 and
    // 1 reach it. The first weight has four characters, so no sign moved it off weightEdge.
    QCOMPARE(weights.size(), 2); // columns 0 and 1 have a third row
    QCOMPARE(weights.first().v[0], weightEdge);
    QCOMPARE(weights.first().text.size(), 4);

    // The box itself.
    bool box = false;
    // The box is an 'R' record with the fields 47, 160, 652 and 212.
    for (const Record& x : records(store, 1))
        box |= x.kind == QLatin1Char('R') && x.v[0] == 47 && x.v[1] == 160 && x.v[2] == 652 && x.v[3] == 212;
    QVERIFY(box);
}

void TestReport::weightTexts_data()
{
    // value is inserted unquoted into the SQL; mt is the group size; birdGender is the stored
    // code. filter 3 lists all genders, as the "Alle" gender cell shows.
    QTest::addColumn<QString>("value"); // as stored (SQL literal)
    QTest::addColumn<int>("mt");
    QTest::addColumn<int>("birdGender");
    QTest::addColumn<int>("filter");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<QString>("genderCell");

    const QString female = QStringLiteral("\u2640");
    const QString male = QStringLiteral("\u2642");
    // A gender sign follows the weight only when the filter shows all genders and the code is 1 or
    // 2. Grams are shown without decimals, so 1234.4 becomes "1234".
    QTest::newRow("female, all genders")
        << "1234.4" << 1 << 1 << 3 << QStringLiteral("1234") + female << "Alle";
    QTest::newRow("female, female filter") << "1234.4" << 1 << 1 << 1 << "1234" << female;
    QTest::newRow("male, all genders") << "1500" << 1 << 2 << 3 << QStringLiteral("1500") + male << "Alle";
    QTest::newRow("male, male filter") << "1500" << 1 << 2 << 2 << "1500" << male;
    QTest::newRow("undetermined, all genders") << "1500" << 1 << 3 << 3 << "1500"
                                               << "Alle";
    QTest::newRow("unknown code 0, all genders") << "1500" << 1 << 0 << 3 << "1500"
                                                 << "Alle";
    // A group of 2 weighing 2500 is written as the per-bird weight 2500 / 2 = 1250 followed by "
    // x2".
    QTest::newRow("group of 2") << "2500" << 2 << 1 << 3 << "1250 x2"
                                << "Alle";
}

void TestReport::weightTexts()
{
    QFETCH(QString, value);
    QFETCH(int, mt);
    QFETCH(int, birdGender);
    QFETCH(int, filter);
    QFETCH(QString, expected);
    QFETCH(QString, genderCell);

    ReportFixture f;
    f.series = f.addSeries();
    f.exec(QStringLiteral("INSERT INTO measurements (testseries_id, value, mt, gender1, timestamp, number) "
                          "VALUES (%1, %2, %3, %4, '2024-03-05 09:10:11', 1)")
               .arg(f.series)
               .arg(value)
               .arg(mt)
               .arg(birdGender));
    f.evaluate(filter);
    PageStore store;
    EvaluationReport r(*f.dm, f.dm->translator(), f.dm->eventLog(), f.eval, store);
    QVERIFY(r.writeReport());

    // Right-aligned at 179, or a little further right when the text would touch the time.
    const auto w =
        textsWhere(store, 1, [](const Record& x) { return x.v[1] == 500 && x.align == QLatin1String("R"); });
    // A single weighing gives exactly one right-aligned text on the first list row, y 500.
    QCOMPARE(w.size(), 1);
    QVERIFY(w.first().v[0] >= 179 && w.first().v[0] < 200);
    QCOMPARE(w.first().text, expected);
    QCOMPARE(w.first().align, QStringLiteral("R"));
    QVERIFY(textNamed(store, 1, QStringLiteral("09:10:11")));
    // The gender cell is the last value of the second row.
    auto g = textsWhere(store, 1, [](const Record& x) { return x.v[1] == 190; });
    // Sorted by x, the last of the 12 texts on the second box row is the gender cell, which
    // follows the filter, not the bird.
    std::sort(g.begin(), g.end(), [](const Record& a, const Record& b) { return a.v[0] < b.v[0]; });
    QCOMPARE(g.size(), 12);
    QCOMPARE(g.last().text, genderCell);
    QVERIFY(g.last().v[0] >= 500);
}

void TestReport::listColumnsAndHeadings()
{
    ReportFixture f;
    // 180 rows give 100 on page 1 in four columns of 25 and 80 on page 2. Columns sit at x 57 +
    // 155 * c, and rows step 17 units.
    f.fill(180);
    PageStore store;
    EvaluationReport r(*f.dm, f.dm->translator(), f.dm->eventLog(), f.eval, store);
    QVERIFY(r.writeReport());

    // First page: four columns of 25, headings bold at 475 with underlines at 495.
    for (int c = 0; c < 4; ++c) {
        const auto heads =
            textsWhere(store, 1, [&](const Record& x) { return x.v[1] == 475 && x.v[0] == 57 + 155 * c; });
        QCOMPARE(heads.size(), 1);
        QCOMPARE(heads.first().text, QStringLiteral("Nr"));
        QCOMPARE(heads.first().v[3], 1);
        const auto nums = textsWhere(store, 1, [&](const Record& x) {
            return x.v[0] == 57 + 155 * c && x.v[2] == 8 && x.v[1] >= 500;
        });
        QCOMPARE(nums.size(), 25);
        QCOMPARE(nums.first().text, QString::number(25 * c + 1));
        // The 25th row of a column lies at 500 + 24 * 17 = 908. Page 2's 40th row, 245 + 39 * 17,
        // also ends at 908.
        QCOMPARE(nums.last().v[1], 500 + 24 * 17);
    }
    // The underlines' start and end x, stored in v[0] and v[2]. Page 1 and later pages differ only
    // in the first two columns.
    const int firstLines[4][2] = {{49, 189}, {204, 344}, {357, 497}, {512, 652}};
    const int laterLines[4][2] = {{47, 187}, {202, 342}, {357, 497}, {512, 652}};
    QList<std::pair<int, int>> lines1, lines2;
    for (const Record& x : records(store, 1))
        if (x.kind == QLatin1Char('L') && x.v[1] == 495) lines1 << std::pair{x.v[0], x.v[2]};
    for (const Record& x : records(store, 2))
        if (x.kind == QLatin1Char('L') && x.v[1] == 240) lines2 << std::pair{x.v[0], x.v[2]};
    QCOMPARE(lines1.size(), 4);
    for (int c = 0; c < 4; ++c)
        QCOMPARE(lines1.at(c), (std::pair{firstLines[c][0], firstLines[c][1]}));
    // Page 2 holds 80 rows: two columns of 40, so two headings and two underlines.
    QCOMPARE(lines2.size(), 2);
    for (int c = 0; c < 2; ++c)
        QCOMPARE(lines2.at(c), (std::pair{laterLines[c][0], laterLines[c][1]}));
    QCOMPARE(rowNumbers(store, 2).size(), 80);
    QCOMPARE(textsWhere(store, 2, [](const Record& x) { return x.v[0] == 212 && x.v[2] == 8; }).last().v[1],
             245 + 39 * 17);

    // Chinese headings are not bold.
    PageStore zh;
    // A second report from the same fixture goes into its own store, so the German pages above are
    // not overwritten.
    EvaluationReport rz(*f.dm, f.dm->translator(), f.dm->eventLog(), f.eval, zh);
    rz.language = UiLanguage::Chinese;
    QVERIFY(rz.writeReport());
    QCOMPARE(textNamed(zh, 1, QStringLiteral("Nr"))->v[3], 0);
    QCOMPARE(textNamed(zh, 1, QStringLiteral("Gw.[g]"))->v[0], 142);
}

void TestReport::russianWithShippedTranslations()
{
    ReportFixture f;
    // Shipped translation files are installed from FLOKA_BINARY_DIR into the fixture's directory
    // before switching to Russian; the "g" check proves they loaded.
    QVERIFY(TranslatorFile::installShipped(f.dir.path(), qEnvironmentVariable("FLOKA_BINARY_DIR")));
    f.dm->translator().startLanguage(QStringLiteral("ru"));
    QCOMPARE(f.dm->tr(QStringLiteral("g")), QStringLiteral("\u0433"));
    f.fill(261);
    PageStore store;
    EvaluationReport r(*f.dm, f.dm->translator(), f.dm->eventLog(), f.eval, store);
    r.language = UiLanguage::Russian;
    QVERIFY(r.writeReport());

    const QString heading = QStringLiteral("\u0412\u0435\u0441[\u0433]"); // "Вес[г]"
    // All four headings on page 1 carry the translated unit.
    QCOMPARE(textsWhere(store, 1, [&](const Record& x) { return x.text == heading && x.v[1] == 475; }).size(),
             4);
    // Later pages write the unit of columns 2 and 3 as it is configured.
    const QString raw = QStringLiteral("\u0412\u0435\u0441[g]"); // "Вес[g]"
    // The headings on page 2 at y 220 are bold and lie right of x 142. They come back in record
    // order: the first two with the translated unit, the last two with the unit as configured.
    const auto page2 = textsWhere(store, 2, [&](const Record& x) {
        return x.v[1] == 220 && x.v[0] >= 142 && x.v[3] == 1 && (x.text == heading || x.text == raw);
    });
    QCOMPARE(page2.size(), 4);
    QCOMPARE(page2.at(0).text, heading);
    QCOMPARE(page2.at(1).text, heading);
    QCOMPARE(page2.at(2).text, raw);
    QCOMPARE(page2.at(3).text, raw);

    // Statistics labels and the title in Russian, at most size 8; weights end at 172.
    const auto minLabel = textNamed(store, 1, f.dm->tr(QStringLiteral("Min")) + QStringLiteral("[\u0433]"));
    // The Russian labels are limited to size 8, and the title must use the translated word, proven
    // to differ from the German one.
    QVERIFY(minLabel);
    QVERIFY(minLabel->v[2] <= 8);
    QVERIFY(textNamed(store, 1, QStringLiteral("FLOKA - ") + f.dm->tr(QStringLiteral("Auswertung"))));
    QVERIFY(f.dm->tr(QStringLiteral("Auswertung")) != QStringLiteral("Auswertung"));
    // Weights end at 172 unless they would run into the time: with the gender sign they are
    // moved right just far enough.
    int at172 = 0;
    // Each right-aligned size-8 text on page 1 is a list weight. Its column is (x - 142) / 155, so
    // a right edge of 172 gives column 0 and 327 gives column 1. Its left end must lie past the
    // end of the time text at 87 + 155 * column on the same row. More than 20 of the 100 weights
    // must sit exactly on the Russian edge.
    for (const Record& w :
         textsWhere(store, 1, [](const Record& x) { return x.align == QLatin1String("R") && x.v[2] == 8; })) {
        const QFont font = ReportRenderer::recordFont(w.fontName, 8, 0, 96);
        const int left = w.v[0] - QFontMetrics(font).horizontalAdvance(w.text);
        const int column = (w.v[0] - 142) / 155;
        const auto t = textsWhere(
            store, 1, [&](const Record& x) { return x.v[1] == w.v[1] && x.v[0] == 87 + 155 * column; });
        QCOMPARE(t.size(), 1);
        const int timeEnd = t.first().v[0] + QFontMetrics(font).horizontalAdvance(t.first().text);
        QVERIFY2(left > timeEnd, qPrintable(t.first().text + QLatin1Char(' ') + w.text));
        QVERIFY(w.v[0] >= 172 + 155 * column);
        at172 += w.v[0] == 172 + 155 * column;
    }
    QVERIFY(at172 > 20); // weights without a sign keep the Russian edge
    // The rendered page is saved to the build folder so the Russian layout can be looked at.
    QVERIFY(ReportRenderer::screenPage(store, 1, 96)
                .save(qEnvironmentVariable("FLOKA_BINARY_DIR", QStringLiteral(".")) +
                      QStringLiteral("/report-page1-ru.png")));
}

void TestReport::translatedLayouts_data()
{
    // One row for each of the five UI languages, with code and position.
    languageRows();
}

void TestReport::translatedLayouts()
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
    // A fixed print date keeps the width of the header's date text the same on every run.
    r.printDate = QDateTime(QDate(2024, 12, 24), QTime(23, 59, 59));
    QVERIFY(r.writeReport());
    // Header, statistics box, headings and every list row, on the first and a later page.
    for (int y : {36, 51, 68, 83, 100, 130, 170, 190, 475})
        checkNoOverlap(store, 1, y);
    // Checked lines: the four header lines, title, date line, both box rows and the headings, then
    // the 25 list rows on page 1. Page 2 is checked at y 130, both box rows, the headings at 220
    // and its 40 rows from y 245.
    for (int row = 0; row < 25; ++row)
        checkNoOverlap(store, 1, 500 + 17 * row);
    for (int y : {130, 170, 190, 220})
        checkNoOverlap(store, 2, y);
    for (int row = 0; row < 40; ++row)
        checkNoOverlap(store, 2, 245 + 17 * row);
    QVERIFY(ReportRenderer::screenPage(store, 1, 96)
                .save(qEnvironmentVariable("FLOKA_BINARY_DIR", QStringLiteral(".")) +
                      QStringLiteral("/report-page1-") + code + QStringLiteral(".png")));
}

void TestReport::pounds()
{
    ReportFixture f;
    f.series = f.addSeries();
    // Weights are stored in grams and shown in pounds with three decimals. 1234.4 / 453.592 =
    // 2.7214 gives "2,721", and 1500 / 453.592 = 3.3069 gives "3,307".
    f.exec(
        QStringLiteral(
            "INSERT INTO measurements (testseries_id, value, mt, gender1, timestamp, number) "
            "VALUES (%1, 1234.4, 1, 1, '2024-03-05 09:10:11', 1), (%1, 1500, 1, 2, '2024-03-05 09:10:12', 2)")
            .arg(f.series));
    f.eval.sel.unit = WeightUnit::fromName(QStringLiteral("lbs"));
    f.evaluate();
    PageStore store;
    EvaluationReport r(*f.dm, f.dm->translator(), f.dm->eventLog(), f.eval, store);
    QVERIFY(r.writeReport());
    QVERIFY(textNamed(store, 1, QStringLiteral("Gw.[lbs]")));
    // Weights and percentages with three decimals, after the German decimal comma (the report's
    // language is German unless set otherwise).
    QVERIFY(textNamed(store, 1, QStringLiteral("2,721\u2640")));
    QVERIFY(textNamed(store, 1, QStringLiteral("3,307\u2642")));
    QVERIFY(textNamed(store, 1, QStringLiteral("Min[lbs]")));
    // Position 1 is German in languageRows' order, so the uniformity text must contain a decimal
    // comma.
    const QString unif = formatWeight(f.eval.stats.unif, 0, f.eval.sel.unit, UiLanguage::locale(1));
    QVERIFY(textNamed(store, 1, unif));
    QVERIFY(unif.contains(QLatin1Char(',')));
    // The English report writes the same weights with a decimal point.
    PageStore english;
    // The same evaluation in English must give the same weight with a decimal point and without a
    // comma.
    EvaluationReport re(*f.dm, f.dm->translator(), f.dm->eventLog(), f.eval, english);
    re.language = UiLanguage::English;
    QVERIFY(re.writeReport());
    QVERIFY(textNamed(english, 1, QStringLiteral("2.721\u2640")));
    QVERIFY(!textNamed(english, 1, QStringLiteral("2,721\u2640")));
}

// A group weighing among the selected series: the box prints "–" where spread and uniformity
// were not computed, the mean with its decimals, and the evaluation handed in stays untouched.
void TestReport::figuresNotComputedAndConstEvaluation()
{
    // The plain series holds 900 + 1000 + 1100 + 1201 = 4201 g in 4 birds, and the group holds
    // 4200 g in 3 birds. Together that is 8401 g in 7 birds, or 1200.142..., written "1200.14".
    ReportFixture f;
    const int plain = f.addSeries(12, 3, QStringLiteral("2313-0042"));
    f.addWeighings(plain, {{900}, {1000}, {1100}, {1201}});
    const int group = f.addSeries(13, 3, QStringLiteral("2313-0043"));
    f.addWeighings(group, {{4200, 3}});
    f.eval.sel.selectedIds = {plain, group};
    f.eval.sel.currentId = plain;
    f.eval.evaluateCurrent(false);
    // A copy taken before writing, so that any change writeReport makes to the evaluation it was
    // handed shows up in the comparisons below.
    const Evaluation before = f.eval;
    PageStore store;
    EvaluationReport r(*f.dm, f.dm->translator(), f.dm->eventLog(), f.eval, store);
    r.language = UiLanguage::English;
    QVERIFY(r.writeReport());
    // 8401 g in 7 birds.
    QVERIFY(textNamed(store, 1, QStringLiteral("1200.14")));
    // Exactly three figures are shown as "–", and none as a zero standing in for a figure that was
    // not computed.
    QCOMPARE(textsWhere(store, 1, [](const Record& x) { return x.text == QStringLiteral("\u2013"); }).size(),
             3);
    QVERIFY(!textNamed(store, 1, QStringLiteral("0.00")));
    // The header series was looked up for the box, not written into the evaluation.
    QVERIFY(textNamed(store, 1, QStringLiteral("2313-0042")));
    // The series number in the box comes from header(), which the report looked up itself.
    QCOMPARE(r.header().sn, QStringLiteral("2313-0042"));
    QCOMPARE(f.eval.identity.sn, before.identity.sn);
    QCOMPARE(f.eval.identity.house, before.identity.house);
    QCOMPARE(f.eval.stats.avg, before.stats.avg);
    QVERIFY(f.eval.sel == before.sel);
}

void TestReport::header_data()
{
    QTest::addColumn<QString>("settings");
    QTest::addColumn<QString>("logo"); // "", "wide", "square", "tall", "missing"
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("line1");
    QTest::addColumn<int>("lineX");
    QTest::addColumn<int>("lineColour");  // colour code of the four lines
    QTest::addColumn<int>("leftPicture"); // 0: none
    QTest::addColumn<int>("leftBottom");
    QTest::addColumn<int>("markPicture");

    // Each row sets the settings, a user logo kind, the expected title and first header line, the
    // lines' x and colour, the left picture with its bottom value, and a picture that must appear
    // somewhere on page 1. A header never saved shows brand 0's header name.
    const int black = ReportCodec::FarbenInt(Qt::black);
    const int blue = ReportCodec::FarbenInt(Qt::blue);
    // A header never saved shows the maker's lines, not a name that belongs to no brand.
    const QString def = Branding::brand(0).headerName;
    QTest::newRow("tamsel default") << "[General]\ndistributor=tamsel\n"
                                    << ""
                                    << "FLOKA - Auswertung" << def << 140 << black << 0 << 0 << 2;
    QTest::newRow("no settings file") << ""
                                      << ""
                                      << "FLOKA - Auswertung" << def << 140 << black << 0 << 0 << 2;
    // An empty saved txt1 with distributor qa or zu turns the lines blue and adds left picture 4.
    // The picture that must appear differs by brand: 2, 11, 12 or 13.
    QTest::newRow("qa") << "[General]\ndistributor=qa\ntxt1=\n"
                        << ""
                        << "FLOKA - Auswertung"
                        << "TAMSEL Tech GmbH" << 140 << blue << 4 << 105 << 2;
    QTest::newRow("zu") << "[General]\ndistributor=zu\ntxt1=\n"
                        << ""
                        << "Kelvardscale - Auswertung"
                        << "Kelvard-Trading" << 140 << blue << 4 << 105 << 11;
    QTest::newRow("zu keeps own line") << "[General]\ndistributor=zu\ntxt1=Hof Meyer\n"
                                       << ""
                                       << "Kelvardscale - Auswertung"
                                       << "Hof Meyer" << 140 << blue << 4 << 105 << 11;
    QTest::newRow("empty distributor") << "[General]\ndistributor=\nscalename=Stallwaage\n"
                                       << ""
                                       << "Stallwaage - Auswertung" << def << 140 << black << 0 << 0 << 2;
    QTest::newRow("yo, empty txt1") << "[General]\ndistributor=yo\ntxt1=\n"
                                    << ""
                                    << "Pivoscale 2 - Auswertung"
                                    << "Dorvan AG" << 140 << black << 14 << 105 << 12;
    QTest::newRow("wixo") << "[General]\ndistributor=wixo\ntxt1=\n"
                          << ""
                          << "FLOKA - Auswertung"
                          << "" << 140 << black << 14 << 105 << 13;
    QTest::newRow("wi lines only") << "[General]\ndistributor=wi\ntxt1=\n"
                                   << ""
                                   << "FLOKA - Auswertung"
                                   << "" << 140 << black << 0 << 0 << 2;
    // A wide user logo becomes picture 5 and pushes the lines to x 215, and the lines turn black.
    // A square one becomes 7, and a tall one becomes 6 with bottom 120.
    QTest::newRow("wide user logo") << "[General]\ndistributor=zu\ntxt1=Hof Meyer\n"
                                    << "wide"
                                    << "Kelvardscale - Auswertung"
                                    << "Hof Meyer" << 215 << black << 5 << 105 << 11;
    QTest::newRow("square user logo") << "[General]\ndistributor=qa\ntxt1=Hof Meyer\n"
                                      << "square"
                                      << "FLOKA - Auswertung"
                                      << "Hof Meyer" << 140 << black << 7 << 105 << 2;
    QTest::newRow("tall user logo") << "[General]\ntxt1=Hof Meyer\n"
                                    << "tall"
                                    << "FLOKA - Auswertung"
                                    << "Hof Meyer" << 140 << black << 6 << 120 << 2;
    // The png key names a file that was never written; picture 7 still appears and keeps its
    // built-in size.
    QTest::newRow("user logo gone") << "[General]\ntxt1=\n"
                                    << "missing"
                                    << "FLOKA - Auswertung"
                                    << "" << 140 << black << 7 << 105 << 2;
}

void TestReport::header()
{
    QFETCH(QString, settings);
    QFETCH(QString, logo);
    QFETCH(QString, title);
    QFETCH(QString, line1);
    QFETCH(int, lineX);
    QFETCH(int, lineColour);
    QFETCH(int, leftPicture);
    QFETCH(int, leftBottom);
    QFETCH(int, markPicture);

    ReportFixture f;
    QString ini = settings;
    if (!logo.isEmpty()) {
        // Sizes per logo kind: wide is 300 x 100, tall is 80 x 200, and every other kind,
        // including "missing", is 120 x 120.
        const QSize size = logo == QLatin1String("wide")   ? QSize(300, 100)
                           : logo == QLatin1String("tall") ? QSize(80, 200)
                                                           : QSize(120, 120);
        QImage img(size, QImage::Format_RGB32);
        img.fill(Qt::darkGreen);
        const QString path = f.dir.file(QStringLiteral("userlogo.png"));
        // For "missing" the image is not saved, but the png key below is still written, so the
        // lookup meets an absent file.
        if (logo != QLatin1String("missing")) QVERIFY(img.save(path));
        ini += QStringLiteral("png=") + path + QLatin1Char('\n');
    }
    // With no settings and no logo, no file is written at all, which is the "no settings file"
    // row.
    if (!ini.isEmpty()) {
        // Rows whose settings lack the section get [General] put in front, so their png key is
        // read.
        if (!ini.startsWith(QLatin1String("[General]"))) ini.prepend(QStringLiteral("[General]\n"));
        f.dir.writeSettings(ini);
    }
    f.fill(20);
    PageStore store;
    EvaluationReport r(*f.dm, f.dm->translator(), f.dm->eventLog(), f.eval, store);
    QVERIFY(r.writeReport());

    // The title is centred ('Z') at x 350, y 100, at size 16 with v[3] equal to 4.
    const Record t = *textNamed(store, 1, title);
    QCOMPARE(t.v[0], 350);
    QCOMPARE(t.v[1], 100);
    QCOMPARE(t.v[2], 16);
    QCOMPARE(t.v[3], 4);
    QCOMPARE(t.align, QStringLiteral("Z"));

    // The four header lines are the only size-11 texts, at y 36, 51, 68 and 83, each with its
    // colour code in v[4].
    const auto lines = textsWhere(store, 1, [](const Record& x) { return x.v[2] == 11; });
    QCOMPARE(lines.size(), 4);
    const int ys[4] = {36, 51, 68, 83};
    for (int i = 0; i < 4; ++i) {
        QCOMPARE(lines.at(i).v[0], lineX);
        QCOMPARE(lines.at(i).v[1], ys[i]);
        QCOMPARE(lines.at(i).v[4], lineColour);
    }
    QCOMPARE(lines.at(0).text, line1);

    bool foundLeft = false;
    // The left logo is the picture record with v[1] 57 and v[2] 30. v[3] must be 207 for picture 5
    // and 132 otherwise, and v[4] is the row's bottom value.
    for (const Record& p : pictures(store, 1)) {
        if (p.v[1] == 57 && p.v[2] == 30) {
            QVERIFY2(!foundLeft, "one left logo at most");
            foundLeft = true;
            QCOMPARE(p.v[0], leftPicture);
            QCOMPARE(p.v[3], leftPicture == 5 ? 207 : 132);
            QCOMPARE(p.v[4], leftBottom);
        }
    }
    QCOMPARE(foundLeft, leftPicture != 0);
    QVERIFY(picture(store, 1, markPicture));
    // The user's image is stored in the slot its shape chose, at its own size.
    if (logo == QLatin1String("wide")) QCOMPARE(ReportPictures::get(5).size(), QSize(300, 100));
    if (logo == QLatin1String("tall")) QCOMPARE(ReportPictures::get(6).size(), QSize(80, 200));
    if (logo == QLatin1String("missing"))
        QCOMPARE(ReportPictures::get(7).size(), BuiltinPictures::draw(7).size()); // the built-in emblem stays

    // Print date and page text on the line below the title.
    const auto dateText = textsWhere(
        store, 1, [](const Record& x) { return x.text.startsWith(QLatin1String("Druckdatum:  ")); });
    // The print date text is centred-placed at x 350 on y 130, and the page text is right-aligned
    // at x 640.
    QCOMPARE(dateText.size(), 1);
    QCOMPARE(dateText.first().v[0], 350);
    QCOMPARE(dateText.first().v[1], 130);
    const Record page = *textNamed(store, 1, QStringLiteral("Seite 1 / <max>"));
    QCOMPARE(page.v[0], 640);
    QCOMPARE(page.align, QStringLiteral("R"));
}

QTEST_MAIN(TestReport)
#include "tst_report.moc"
