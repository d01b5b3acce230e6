/*
 * Checks the report record codec and the page store that holds its output. The builders
 * lineRecord, textRecord, rectangleRecord and pictureRecord write records, and parse reads them
 * back as a kind letter with numeric fields in v. Parse can also report through an optional flag
 * whether the stream ended inside a record. Numbers take two characters each, coordinates are kept
 * clear of the page separator, colours map to codes 1 to 16, and font style maps to four bits. The
 * store tests count, through FakeDialogs, how often a refused page is reported.
 */
#include "core/report/pagestore.h"
#include "core/report/reportcodec.h"
#include "support/fakedialogs.h"

#include <QtTest>

using namespace ReportCodec;

class TestReportCodec : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void numberRoundTrip_data();
    void numberRoundTrip();
    void coordinatesAvoidSeparator_data();
    void coordinatesAvoidSeparator();
    void textRecordRoundTrip();
    void rectangleAndPictureRoundTrip();
    void emptyStream();
    void unknownKindsSkipped();
    void truncatedStream_data();
    void truncatedStream();
    void placeholders_data();
    void placeholders();
    void colourCodes_data();
    void colourCodes();
    void colourOutsideTable_data();
    void colourOutsideTable();
    void fontStyleBits();
    void fontHeight_data();
    void fontHeight();
    void storeRefusesBeyondLastPage();
    void storePagesAreIndependent();
};

// Covers both ends of the range, 177 as a width that is not a coordinate, and out-of-range values
// that are clamped rather than wrapped.
void TestReportCodec::numberRoundTrip_data()
{
    QTest::addColumn<int>("value");
    QTest::addColumn<int>("expected");
    QTest::newRow("zero") << 0 << 0;
    QTest::newRow("255") << 255 << 255;
    QTest::newRow("256") << 256 << 256;
    QTest::newRow("177 as a plain number") << 177 << 177;
    QTest::newRow("largest") << 65535 << 65535;
    QTest::newRow("negative is kept at 0") << -5 << 0;
    QTest::newRow("too large is kept at 65535") << 70000 << 65535;
}

void TestReportCodec::numberRoundTrip()
{
    QFETCH(int, value);
    QFETCH(int, expected);
    // Each number is two characters with codes below 256; this suits values up to 65535.
    const QString s = number(value);
    QCOMPARE(s.size(), 2);
    QVERIFY(s.at(0).unicode() < 256 && s.at(1).unicode() < 256);
    // A line record carries the pen width as a plain number.
    const auto recs = parse(QStringLiteral("L") + number(1) + number(2) + number(3) + number(4) + s);
    QCOMPARE(recs.size(), 1);
    QCOMPARE(recs.first().v[4], expected);
}

// 177, 433 (256 + 177) and 689 (512 + 177) share the low byte 177 and are stored one higher; their
// neighbours 176 and 178 are stored unchanged.
void TestReportCodec::coordinatesAvoidSeparator_data()
{
    QTest::addColumn<int>("value");
    QTest::addColumn<int>("stored");
    QTest::newRow("177") << 177 << 178;
    QTest::newRow("433") << 433 << 434;
    QTest::newRow("689") << 689 << 690;
    QTest::newRow("176 unchanged") << 176 << 176;
    QTest::newRow("178 unchanged") << 178 << 178;
    QTest::newRow("0 unchanged") << 0 << 0;
}

void TestReportCodec::coordinatesAvoidSeparator()
{
    QFETCH(int, value);
    QFETCH(int, stored);
    // Pen width 177 is passed on purpose, so the test can show that only the four coordinates are
    // shifted.
    const QString rec = lineRecord(value, value, value, value, 177);
    // Characters 1 to 8 are the four coordinates after the kind letter.
    QVERIFY(!rec.mid(1, 8).contains(QChar(PageSeparator)));
    const auto recs = parse(rec);
    QCOMPARE(recs.size(), 1);
    for (int i = 0; i < 4; ++i)
        QCOMPARE(recs.first().v[i], stored);
    QCOMPARE(recs.first().v[4], 177); // the pen width is no coordinate

    const auto pic = parse(pictureRecord(177, value, value, value, value));
    QCOMPARE(pic.first().v[0], 177); // nor is the picture number
    QCOMPARE(pic.first().v[1], stored);
}

void TestReportCodec::textRecordRoundTrip()
{
    // The x coordinate 433 comes back as 434, style 0x1F loses its fifth bit and comes back as
    // 0xF, and Qt::blue comes back as colour code 3, its place in the table.
    const QString rec = textRecord(433, 20, 177, 0x1F, QStringLiteral("DejaVu Sans"), QStringLiteral("Gewicht"),
                                   QStringLiteral("R"), Qt::blue);
    const auto recs = parse(rec);
    QCOMPARE(recs.size(), 1);
    const Record& r = recs.first();
    QCOMPARE(r.kind, QChar('T'));
    QCOMPARE(r.v[0], 434);
    QCOMPARE(r.v[1], 20);
    QCOMPARE(r.v[2], 177); // a font size of 177 stays as it is
    QCOMPARE(r.v[3], 0xF);
    QCOMPARE(r.fontName, QStringLiteral("DejaVu Sans"));
    QCOMPARE(r.text, QStringLiteral("Gewicht"));
    QCOMPARE(r.align, QStringLiteral("R"));
    QCOMPARE(r.v[4], 3);
}

void TestReportCodec::rectangleAndPictureRoundTrip()
{
    const auto recs = parse(rectangleRecord(10, 20, 300, 400, Qt::yellow, Qt::red, 2) + pictureRecord(7, 1, 2, 3, 4));
    QCOMPARE(recs.size(), 2);
    QCOMPARE(recs.at(0).kind, QChar('R'));
    // Yellow and red come back as codes 4 and 5, their places in the colour table.
    const int rect[7] = {10, 20, 300, 400, 4, 5, 2};
    for (int i = 0; i < 7; ++i)
        QCOMPARE(recs.at(0).v[i], rect[i]);
    QCOMPARE(recs.at(1).kind, QChar('B'));
    const int pic[5] = {7, 1, 2, 3, 4};
    for (int i = 0; i < 5; ++i)
        QCOMPARE(recs.at(1).v[i], pic[i]);
}

void TestReportCodec::emptyStream()
{
    bool cut = true;
    QVERIFY(parse(QString(), &cut).isEmpty());
    QVERIFY(!cut);
}

// The stray letter X and the pair ?z are skipped, while the line and rectangle records around them
// are still read whole.
void TestReportCodec::unknownKindsSkipped()
{
    const QString s = QStringLiteral("X") + lineRecord(1, 2, 3, 4, 1) + QStringLiteral("?z") +
                      rectangleRecord(5, 6, 7, 8, Qt::white, Qt::black, 1);
    const auto recs = parse(s);
    QCOMPARE(recs.size(), 2);
    QCOMPARE(recs.at(0).kind, QChar('L'));
    QCOMPARE(recs.at(0).v[3], 4);
    QCOMPARE(recs.at(1).kind, QChar('R'));
    QCOMPARE(recs.at(1).v[0], 5);
}

// One row for each record kind, so that every layout is cut at every position.
void TestReportCodec::truncatedStream_data()
{
    QTest::addColumn<QString>("last");
    const QString t = textRecord(1, 2, 10, 0, QStringLiteral("Sans"), QStringLiteral("abc"), QStringLiteral("L"),
                                 Qt::black);
    QTest::newRow("line") << lineRecord(10, 20, 30, 40, 2);
    QTest::newRow("rectangle") << rectangleRecord(10, 20, 30, 40, Qt::white, Qt::black, 1);
    QTest::newRow("picture") << pictureRecord(3, 10, 20, 30, 40);
    QTest::newRow("text") << t;
}

void TestReportCodec::truncatedStream()
{
    QFETCH(QString, last);
    const QString first = lineRecord(1, 1, 5, 5, 1);
    // Every cut inside the last record keeps the first one and drops the rest safely.
    for (int cutAt = 1; cutAt < last.size(); ++cutAt) {
        bool cut = false;
        const auto recs = parse(first + last.left(cutAt), &cut);
        QVERIFY2(cut, qPrintable(QString::number(cutAt)));
        QCOMPARE(recs.size(), 1);
        QCOMPARE(recs.first().v[2], 5);
    }
    // Starts as true so the test proves that parse clears the flag when the stream is whole.
    bool cut = true;
    // The whole stream parses to two records with no cut reported.
    QCOMPARE(parse(first + last, &cut).size(), 2);
    QVERIFY(!cut);
}

// Substitution is called with "7" for <anzahl> and 4 for <max>. Only the first placeholder found
// is replaced and everything after it is dropped: "<anzahl> und <max>" gives "7". An unclosed
// "<max" is left alone.
void TestReportCodec::placeholders_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");
    QTest::newRow("max cuts the rest") << QStringLiteral("Seite 2 / <max> weiter") << QStringLiteral("Seite 2 / 4");
    QTest::newRow("anzahl") << QStringLiteral("von <anzahl> Seiten") << QStringLiteral("von 7");
    QTest::newRow("both, anzahl first") << QStringLiteral("<anzahl> und <max>") << QStringLiteral("7");
    QTest::newRow("max before anzahl") << QStringLiteral("a<max>b<anzahl>c") << QStringLiteral("a4");
    QTest::newRow("first occurrence") << QStringLiteral("x<max>y<max>") << QStringLiteral("x4");
    QTest::newRow("none") << QStringLiteral("Gewicht <max") << QStringLiteral("Gewicht <max");
}

void TestReportCodec::placeholders()
{
    QFETCH(QString, text);
    QFETCH(QString, expected);
    QCOMPARE(substitutePlaceholders(text, QStringLiteral("7"), 4), expected);
}

void TestReportCodec::colourCodes_data()
{
    QTest::addColumn<QColor>("colour");
    QTest::addColumn<int>("code");
    // Codes are the table index plus one, so black is 1 and the light grey 240,240,240 is 16.
    const QColor table[16] = {{0, 0, 0},       {128, 128, 128}, {0, 0, 255},   {255, 255, 0},
                              {255, 0, 0},     {0, 128, 0},     {128, 0, 0},   {128, 128, 0},
                              {0, 0, 128},     {128, 0, 128},   {0, 128, 128}, {192, 192, 192},
                              {0, 255, 0},     {255, 0, 255},   {0, 255, 255}, {240, 240, 240}};
    for (int i = 0; i < 16; ++i)
        QTest::addRow("code %d", i + 1) << table[i] << i + 1;
}

void TestReportCodec::colourCodes()
{
    QFETCH(QColor, colour);
    QFETCH(int, code);
    QCOMPARE(FarbenInt(colour), code);
    QCOMPARE(FarbenCol(code), colour);
}

// A colour outside the table gives 0, but an invalid QColor counts as black and gives 1. In the
// other direction, any code outside 1 to 16 reads back as white.
void TestReportCodec::colourOutsideTable_data()
{
    QTest::addColumn<QColor>("colour");
    QTest::addColumn<int>("code");
    QTest::newRow("white") << QColor(255, 255, 255) << 0;
    QTest::newRow("selection colour") << QColor(0, 125, 251) << 0;
    QTest::newRow("no colour is black") << QColor() << 1;
}

void TestReportCodec::colourOutsideTable()
{
    QFETCH(QColor, colour);
    QFETCH(int, code);
    QCOMPARE(FarbenInt(colour), code);
    for (int c : {0, 17, -1, 300})
        QCOMPARE(FarbenCol(c), QColor(255, 255, 255));
}

// Bit 1 is bold, 2 italic, 4 underline and 8 strike-out. Any higher bit is dropped, so 0x3B
// becomes 0xB and 0x10 becomes 0.
void TestReportCodec::fontStyleBits()
{
    QFont f;
    applyFontStyle(f, 1 | 4);
    QVERIFY(f.bold() && !f.italic() && f.underline() && !f.strikeOut());
    QCOMPARE(fontStyleOf(f), 5);
    applyFontStyle(f, 2 | 8);
    QCOMPARE(fontStyleOf(f), 10);
    QCOMPARE(FontStyleToInt(0x3B), 0xB);
    QCOMPARE(IntToFontStyle(0x10), 0);
}

// The height is the negative of size times ppi over 72, rounded half to even. For example 10 pt at
// 96 dpi is 13.33, giving -13, and 3 pt at 108 dpi is exactly 4.5, giving -4.
void TestReportCodec::fontHeight_data()
{
    QTest::addColumn<double>("ppi");
    QTest::addColumn<int>("size");
    QTest::addColumn<int>("height");
    QTest::newRow("10 pt at 96 dpi") << 96.0 << 10 << -13;
    QTest::newRow("10 pt at 600 dpi") << 600.0 << 10 << -83;
    QTest::newRow("half to even, down") << 108.0 << 3 << -4; // 4.5
    QTest::newRow("half to even, up") << 108.0 << 1 << -2;   // 1.5
    QTest::newRow("8 pt at 96 dpi") << 96.0 << 8 << -11;     // 10.67
}

void TestReportCodec::fontHeight()
{
    QFETCH(double, ppi);
    QFETCH(int, size);
    QFETCH(int, height);
    QCOMPARE(ReportCodec::fontHeight(ppi, size), height);
}

// MaxPages is the last page accepted. Page 0 and anything past MaxPages are refused, and only the
// first refusal of a report shows a message.
void TestReportCodec::storeRefusesBeyondLastPage()
{
    FakeDialogs dialogs;
    PageStore store;
    store.setDialogs(&dialogs);
    QVERIFY(store.PrintLine(PageStore::MaxPages, 1, 2, 3, 4, 1));
    QVERIFY(!store.PrintLine(PageStore::MaxPages + 1, 1, 2, 3, 4, 1));
    QVERIFY(!store.Printtext(PageStore::MaxPages + 2, 1, 2, 8, 0, QStringLiteral("x"), QStringLiteral("y"),
                             QStringLiteral("L"), Qt::black));
    // Clearing a page past the end is refused too and does not add a second message.
    QVERIFY(!store.clearPage(PageStore::MaxPages + 1));
    QVERIFY(store.refused());
    QCOMPARE(dialogs.messages().size(), 1); // said once per report
    QVERIFY(store.page(PageStore::MaxPages + 1).isEmpty());
    QCOMPARE(parse(store.page(PageStore::MaxPages)).size(), 1);

    // Clearing page 1 starts a new report and resets refused, so the next refusal, from Logo,
    // shows a second message.
    store.clearPage(1); // a new report may be told again
    QVERIFY(!store.refused());
    store.Logo(PageStore::MaxPages + 1, 1, 0, 0, 1, 1);
    QCOMPARE(dialogs.messages().size(), 2);
    QVERIFY(!store.PrintLine(0, 1, 2, 3, 4, 1));
}

// Each page keeps its own records, and clearing one page leaves the others as they were.
void TestReportCodec::storePagesAreIndependent()
{
    PageStore store;
    store.PrintLine(1, 1, 2, 3, 4, 1);
    store.PrintLine(2, 5, 6, 7, 8, 1);
    store.PrintLine(2, 9, 10, 11, 12, 1);
    QCOMPARE(parse(store.page(1)).size(), 1);
    QCOMPARE(parse(store.page(2)).size(), 2);
    store.clearPage(2);
    QVERIFY(store.page(2).isEmpty());
    QCOMPARE(parse(store.page(1)).size(), 1);
}

QTEST_GUILESS_MAIN(TestReportCodec)
#include "tst_codec.moc"
