/*
 * Checks that the report renderer draws streams of line, rectangle, text and picture records with
 * the expected pixels, prints stored pages to PDF, and picks paper sizes. Records built by
 * lineRecord, rectangleRecord, textRecord and pictureRecord are drawn by renderStream onto a white
 * image and measured with inkBox. Pictures live in ReportPictures across calls, so cleanup()
 * empties it after every test row. The print tests fill a PageStore, print it to a QPdfWriter and
 * count page objects in the written file.
 */
#include "core/report/pagestore.h"
#include "core/report/papersize.h"
#include "core/report/reportpictures.h"
#include "core/report/reportrenderer.h"

#include <QPainter>
#include <QPdfWriter>
#include <QtTest>

using namespace ReportCodec;

namespace {

// The same family is passed to recordFont, so expected widths and heights are measured with the
// font the renderer used.
const QString Font = QStringLiteral("DejaVu Sans");

// 695x983 is the portrait page size that factorsFor divides device sizes by, so a default image
// matches a screen page at factor 1.
QImage blank(QSize s = QSize(695, 983))
{
    QImage img(s, QImage::Format_RGB32);
    img.fill(Qt::white);
    return img;
}

// Always starts from a fresh white image, so any non-white pixel afterwards came from this stream;
// a default RenderContext is used when none is given.
QImage renderStream(const QString& stream, const RenderContext& ctx = RenderContext(), QSize s = QSize(695, 983))
{
    QImage img = blank(s);
    QPainter p(&img);
    ReportRenderer::render(p, stream, ctx);
    return img;
}

// The box of all pixels that are not white.
QRect inkBox(const QImage& img)
{
    // Starts as a null QRect, and uniting a null rectangle with a pixel yields that pixel, so an
    // all-white image returns QRect(); pixels at (10,10) and (10,49) give the box from (10,10) to
    // (10,49).
    QRect r;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            if (img.pixel(x, y) != qRgb(255, 255, 255))
                r |= QRect(x, y, 1, 1);
    return r;
}

int countPdfPages(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray data = f.readAll();
    // The lookahead skips "/Pages", the page tree node, so only single page objects are counted;
    // Latin-1 maps each byte to one character so binary streams cannot break the scan. An
    // unopenable file gives -1.
    static const QRegularExpression page(QStringLiteral("/Type\\s*/Page(?![s])"));
    return int(QString::fromLatin1(data).count(page));
}

} // namespace

class TestReportRender : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // QtTest calls cleanup after every data row, so a picture set in one row cannot show up in the
    // "empty slot" row.
    void cleanup() { ReportPictures::clearAll(); }
    void lineIsDrawnScaled_data();
    void lineIsDrawnScaled();
    void rectangleFillAndFrame_data();
    void rectangleFillAndFrame();
    void textAlignment_data();
    void textAlignment();
    void textColourAndPlaceholder();
    void laterRecordsPaintOver();
    void emptyAndStrayStreams();
    void truncatedStreamDrawsWhatIsComplete();
    void pictures_data();
    void pictures();
    void fontHeightFollowsDeviceResolution();
    void screenPageSizes();
    void printToPdf();
    void printRangeCappedAtPageCount();
    void factorsForOrientations();
    void paperOfSettingAndLocale_data();
    void paperOfSettingAndLocale();
};

void TestReportRender::lineIsDrawnScaled_data()
{
    QTest::addColumn<double>("fx");
    QTest::addColumn<double>("fy");
    QTest::newRow("screen") << 1.0 << 1.0;
    QTest::newRow("scaled, truncated") << 1.5 << 0.75;
}

void TestReportRender::lineIsDrawnScaled()
{
    QFETCH(double, fx);
    QFETCH(double, fy);
    RenderContext ctx;
    ctx.FaktorX = fx;
    ctx.FaktorY = fy;
    // With fx 1.5 and fy 0.75 the line at y 101 lands on int(75.75) = 75 and spans x int(16.5) =
    // 16 to int(451.5) - 1 = 450, so scaled coordinates are truncated, not rounded.
    const QImage img = renderStream(lineRecord(11, 101, 301, 101, 1), ctx, QSize(600, 400));
    const int y = int(101 * fy);
    const QRect ink = inkBox(img);
    QCOMPARE(ink.top(), y);
    QCOMPARE(ink.bottom(), y);
    QCOMPARE(ink.left(), int(11 * fx));
    QCOMPARE(ink.right(), int(301 * fx) - 1); // the end point is not drawn
    // A pixel in the middle of the line must be pure black for both rows.
    QCOMPARE(img.pixel(int(150 * fx), y), qRgb(0, 0, 0));
}

void TestReportRender::rectangleFillAndFrame_data()
{
    QTest::addColumn<int>("style");
    QTest::newRow("solid") << 1;
    QTest::newRow("dotted") << 2;
}

void TestReportRender::rectangleFillAndFrame()
{
    QFETCH(int, style);
    // Yellow fill and red frame from corner (20,30) to (120,90); style 1 is solid, 2 dotted.
    const QImage img = renderStream(rectangleRecord(20, 30, 120, 90, Qt::yellow, Qt::red, style));
    // The fill covers the inside.
    QCOMPARE(img.pixel(70, 60), qRgb(255, 255, 0));
    QCOMPARE(img.pixel(21, 31), qRgb(255, 255, 0));
    QCOMPARE(img.pixel(118, 88), qRgb(255, 255, 0));
    // The box ends before the second corner.
    QCOMPARE(img.pixel(120, 60), qRgb(255, 255, 255));
    QCOMPARE(img.pixel(70, 90), qRgb(255, 255, 255));
    // The ink covers 100x60 pixels, from (20,30) to (119,89), for both frame styles.
    QCOMPARE(inkBox(img), QRect(QPoint(20, 30), QPoint(119, 89)));
    int red = 0, other = 0;
    // Counts the top edge: a solid frame is all red, a dotted one alternates red with the yellow
    // fill.
    for (int x = 20; x <= 119; ++x)
        (img.pixel(x, 30) == qRgb(255, 0, 0) ? red : other)++;
    if (style == 2) {
        // Dotted: frame dots with the fill showing between them.
        QVERIFY2(red > 20 && other > 20, qPrintable(QStringLiteral("%1 red, %2 other").arg(red).arg(other)));
    } else {
        QCOMPARE(other, 0);
    }
    // Samples every 7th row of the last column, which must carry frame or fill.
    for (int y = 30; y <= 89; y += 7)
        QVERIFY(img.pixel(119, y) != qRgb(255, 255, 255)); // right frame edge inside the box
}

void TestReportRender::textAlignment_data()
{
    QTest::addColumn<QString>("align");
    QTest::newRow("left") << QStringLiteral("L");
    QTest::newRow("right") << QStringLiteral("R");
    QTest::newRow("centre") << QStringLiteral("Z");
    QTest::newRow("unknown is left") << QStringLiteral("Q");
}

void TestReportRender::textAlignment()
{
    QFETCH(QString, align);
    // The anchor the alignment code measures against; its y is the top of the text, not the
    // baseline, as the check below shows.
    const int x = 300, y = 200;
    const QImage img = renderStream(textRecord(x, y, 12, 0, Font, QStringLiteral("HWHWH"), align, Qt::black));
    const QRect ink = inkBox(img);
    QVERIFY(ink.isValid());
    QVERIFY2(ink.top() >= y && ink.top() <= y + 8, qPrintable(QString::number(ink.top())));
    // 96 dpi matches the RenderContext default; a width over 40 px makes left, right and centred
    // placement differ by far more than the 3 to 4 px tolerances.
    const QFont f = ReportRenderer::recordFont(Font, 12, 0, 96);
    const int w = QFontMetrics(f).horizontalAdvance(QStringLiteral("HWHWH"));
    QVERIFY(w > 40);
    if (align == QLatin1String("R")) {
        QVERIFY2(ink.right() <= x && ink.right() >= x - 4, qPrintable(QString::number(ink.right())));
    } else if (align == QLatin1String("Z")) {
        // "Z" centres the text on x.
        QVERIFY2(qAbs(ink.center().x() - x) <= 3, qPrintable(QString::number(ink.center().x())));
    } else {
        // Both "L" and any unknown code such as "Q" anchor the text's left edge at x.
        QVERIFY2(ink.left() >= x && ink.left() <= x + 4, qPrintable(QString::number(ink.left())));
    }
}

void TestReportRender::textColourAndPlaceholder()
{
    RenderContext ctx;
    ctx.max = 4;
    ctx.anzahl = QStringLiteral("9");
    const QImage withPlaceholder = renderStream(
        textRecord(50, 50, 14, 1, Font, QStringLiteral("Seite 2 / <max> Ende"), QStringLiteral("L"), Qt::blue), ctx);
    const QImage plain =
        renderStream(textRecord(50, 50, 14, 1, Font, QStringLiteral("Seite 2 / 4"), QStringLiteral("L"), Qt::blue));
    // QImage equality compares pixels: "<max>" must become ctx.max (4), while anzahl ("9") and the
    // trailing " Ende" must leave no ink.
    QCOMPARE(withPlaceholder, plain);
    // The text is blue (antialiased edges aside, the darkest pixels are pure blue).
    bool blue = false;
    // Searches only the area right of and below the text anchor for an exact pure blue pixel.
    for (int y = 50; y < 80 && !blue; ++y)
        for (int x = 50; x < 200 && !blue; ++x)
            blue = withPlaceholder.pixel(x, y) == qRgb(0, 0, 255);
    QVERIFY(blue);
}

void TestReportRender::laterRecordsPaintOver()
{
    // The green rectangle comes later in the stream, so it must cover the red one where they
    // overlap while red remains outside.
    const QImage img = renderStream(rectangleRecord(10, 10, 100, 100, Qt::red, Qt::red, 1) +
                                    rectangleRecord(40, 40, 60, 60, Qt::green, Qt::green, 1));
    QCOMPARE(img.pixel(50, 50), qRgb(0, 255, 0));
    QCOMPARE(img.pixel(20, 20), qRgb(255, 0, 0));
}

void TestReportRender::emptyAndStrayStreams()
{
    QCOMPARE(inkBox(renderStream(QString())), QRect());
    // The stray "#" before and "z" after the record are skipped without stopping the line between
    // them from being drawn.
    const QImage stray = renderStream(QStringLiteral("#") + lineRecord(10, 10, 10, 50, 1) + QStringLiteral("z"));
    QCOMPARE(inkBox(stray), QRect(QPoint(10, 10), QPoint(10, 49))); // the end point is not drawn
}

void TestReportRender::truncatedStreamDrawsWhatIsComplete()
{
    const QString full = lineRecord(10, 10, 100, 10, 1) + rectangleRecord(10, 50, 100, 100, Qt::red, Qt::red, 1);
    // Cutting the last three characters leaves the rectangle record incomplete; it must draw
    // nothing while the complete line before it still appears.
    const QImage img = renderStream(full.left(full.size() - 3));
    QCOMPARE(inkBox(img), QRect(QPoint(10, 10), QPoint(99, 10)));
}

void TestReportRender::pictures_data()
{
    QTest::addColumn<int>("slot");
    QTest::addColumn<int>("drawn");
    QTest::addColumn<bool>("visible");
    // slot is where the picture is stored, drawn the number in the record: record 14 shows slot 7,
    // while 15, 0 and a number whose slot is empty draw nothing.
    QTest::newRow("1") << 1 << 1 << true;
    QTest::newRow("13") << 13 << 13 << true;
    QTest::newRow("14 shows 7") << 7 << 14 << true;
    QTest::newRow("15 draws nothing") << 7 << 15 << false;
    QTest::newRow("0 draws nothing") << 1 << 0 << false;
    QTest::newRow("empty slot draws nothing") << 3 << 4 << false;
}

void TestReportRender::pictures()
{
    QFETCH(int, slot);
    QFETCH(int, drawn);
    QFETCH(bool, visible);
    // A 4x2 red picture that must be stretched to fill the record's box, (100,200) to (299,249).
    QImage red(4, 2, QImage::Format_RGB32);
    red.fill(Qt::red);
    ReportPictures::set(slot, red);
    const QImage img = renderStream(pictureRecord(drawn, 100, 200, 300, 250));
    if (visible) {
        QCOMPARE(inkBox(img), QRect(QPoint(100, 200), QPoint(299, 249)));
        QCOMPARE(img.pixel(200, 225), qRgb(255, 0, 0));
    } else {
        QCOMPARE(inkBox(img), QRect());
    }
}

void TestReportRender::fontHeightFollowsDeviceResolution()
{
    // The same 10-point text is about 600/96 times taller on a 600 dpi page than on screen.
    auto capHeight = [](double ppi, double factor) {
        RenderContext ctx;
        ctx.PixelsPerInch = ppi;
        ctx.FaktorX = ctx.FaktorY = factor;
        return inkBox(renderStream(textRecord(10, 10, 10, 0, Font, QStringLiteral("H"), QStringLiteral("L"),
                                              Qt::black),
                                   ctx, QSize(400, 400)))
            .height();
    };
    const int screen = capHeight(96, 1.0);
    const int paper = capHeight(600, 1.0);
    QVERIFY(screen >= 8 && screen <= 11);
    const QFont f83 = ReportRenderer::recordFont(Font, 10, 0, 600);
    // 10 pt at 600 dpi is 10 / 72 * 600 = 83.3 px, truncated to a pixel size of 83.
    QCOMPARE(f83.pixelSize(), 83);
    // The factor stays 1, so only PixelsPerInch can have grown the glyph to the 83 px font's cap
    // height.
    QVERIFY2(qAbs(paper - QFontMetrics(f83).capHeight()) <= 2, qPrintable(QString::number(paper)));
}

void TestReportRender::screenPageSizes()
{
    PageStore store;
    // One line along the top row of page 1, from x 0 to 100.
    store.PrintLine(1, 0, 0, 100, 0, 1);
    QCOMPARE(ReportRenderer::screenPage(store, 1, 96).size(), QSize(695, 983));
    // "Quer" swaps the page to landscape, 983x695, and the line still lies on row 0.
    store.ausrichtung = QStringLiteral("Quer");
    const QImage quer = ReportRenderer::screenPage(store, 1, 96);
    QCOMPARE(quer.size(), QSize(983, 695));
    QCOMPARE(quer.pixel(50, 0), qRgb(0, 0, 0));
    // Page 2 holds no records, so it renders blank.
    QCOMPARE(inkBox(ReportRenderer::screenPage(store, 2, 96)), QRect());
}

void TestReportRender::printToPdf()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("r.pdf"));
    PageStore store;
    store.ausrichtung = QStringLiteral("Hoch");
    for (int n = 1; n <= 3; ++n)
        store.Printtext(n, 100, 100, 10, 0, Font, QStringLiteral("Seite %1").arg(n), QStringLiteral("L"), Qt::black);
    store.pageCount = 3;
    QPdfWriter pdf(path);
    pdf.setResolution(600);
    pdf.setPageSize(QPageSize(QPageSize::A4));
    pdf.setPageMargins(QMarginsF(0, 0, 0, 0));
    // print reports the pages written, the device resolution, the device page and the factors it
    // used.
    const auto out = ReportRenderer::print(pdf, store, 1, 3);
    QCOMPARE(out.pages, 3);
    QCOMPARE(out.PixelsPerInch, 600);
    // Portrait factors divide the device page by 695 and 983.
    QCOMPARE(out.FaktorX, out.devicePage.width() / 695.0);
    QCOMPARE(out.FaktorY, out.devicePage.height() / 983.0);
    // A4 at 600 dpi (the PDF writer rounds the page to whole points).
    QVERIFY(qAbs(out.devicePage.width() - 4960) <= 3);
    QVERIFY(qAbs(out.devicePage.height() - 7016) <= 3);
    QCOMPARE(countPdfPages(path), 3);
}

void TestReportRender::printRangeCappedAtPageCount()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("r.pdf"));
    PageStore store;
    store.ausrichtung = QStringLiteral("Quer");
    for (int n = 1; n <= 5; ++n)
        store.PrintLine(n, 10, 10, 500, 10, 1);
    store.pageCount = 4; // page 5 exists in the store but is outside the report
    QPdfWriter pdf(path);
    pdf.setResolution(300);
    // The range 2 to 99 is capped at pageCount 4, so pages 2, 3 and 4 are printed.
    const auto out = ReportRenderer::print(pdf, store, 2, 99);
    QCOMPARE(out.pages, 3);
    QVERIFY(out.devicePage.width() > out.devicePage.height()); // landscape
    // In landscape the device width is divided by 983, the long side.
    QCOMPARE(out.FaktorX, out.devicePage.width() / 983.0);
    QCOMPARE(countPdfPages(path), 3);

    // A page count past the store's last page prints no blank sheets beyond it.
    const QString past = dir.filePath(QStringLiteral("past.pdf"));
    store.PrintLine(PageStore::MaxPages - 1, 10, 10, 500, 10, 1);
    store.PrintLine(PageStore::MaxPages, 10, 10, 500, 10, 1);
    // MaxPages is the last page the store accepts; PrintLine returns false beyond it.
    QVERIFY(!store.PrintLine(PageStore::MaxPages + 1, 10, 10, 500, 10, 1));
    store.pageCount = PageStore::MaxPages + 3;
    QPdfWriter pdf2(past);
    pdf2.setResolution(300);
    // Of MaxPages - 1 to MaxPages + 3 only the two pages the store can hold are printed.
    QCOMPARE(ReportRenderer::print(pdf2, store, PageStore::MaxPages - 1, PageStore::MaxPages + 3).pages, 2);
    QCOMPARE(countPdfPages(past), 2);
}

void TestReportRender::factorsForOrientations()
{
    double fx = 0, fy = 0;
    // "Hoch" divides width by 695 and height by 983; "Quer" swaps the divisors; any other
    // orientation leaves both factors at 1.
    ReportRenderer::factorsFor(QStringLiteral("Hoch"), QSize(4960, 7016), fx, fy);
    QCOMPARE(fx, 4960.0 / 695);
    QCOMPARE(fy, 7016.0 / 983);
    ReportRenderer::factorsFor(QStringLiteral("Quer"), QSize(7016, 4960), fx, fy);
    QCOMPARE(fx, 7016.0 / 983);
    QCOMPARE(fy, 4960.0 / 695);
    ReportRenderer::factorsFor(QStringLiteral("x"), QSize(7016, 4960), fx, fy);
    QCOMPARE(fx, 1.0);
    QCOMPARE(fy, 1.0);
}

// The setting decides when it names a paper; otherwise the system's territory does.
void TestReportRender::paperOfSettingAndLocale_data()
{
    QTest::addColumn<QString>("setting");
    QTest::addColumn<QString>("locale");
    QTest::addColumn<int>("paper");
    QTest::newRow("unset, Germany") << QString() << QStringLiteral("de_DE") << int(QPageSize::A4);
    QTest::newRow("unset, United States") << QString() << QStringLiteral("en_US") << int(QPageSize::Letter);
    QTest::newRow("unset, United Kingdom") << QString() << QStringLiteral("en_GB") << int(QPageSize::A4);
    QTest::newRow("unset, Canada in French")
        << QString() << QStringLiteral("fr_CA") << int(QPageSize::Letter);
    QTest::newRow("unset, Mexico") << QString() << QStringLiteral("es_MX") << int(QPageSize::Letter);
    QTest::newRow("unset, Spain") << QString() << QStringLiteral("es_ES") << int(QPageSize::A4);
    QTest::newRow("A4 in the United States")
        << QStringLiteral("A4") << QStringLiteral("en_US") << int(QPageSize::A4);
    QTest::newRow("letter in Germany")
        << QStringLiteral(" letter") << QStringLiteral("de_DE") << int(QPageSize::Letter);
    // "A3" is not a known setting, so the locale decides, giving A4 for Germany.
    QTest::newRow("unknown value") << QStringLiteral("A3") << QStringLiteral("de_DE") << int(QPageSize::A4);
}

void TestReportRender::paperOfSettingAndLocale()
{
    QFETCH(QString, setting);
    QFETCH(QString, locale);
    QFETCH(int, paper);
    const QPageSize::PageSizeId id = PaperSize::forSetting(setting, QLocale(locale));
    QCOMPARE(int(id), paper);
    // The name settingName gives must map back to the same size under a different locale, so a
    // stored choice survives any locale.
    QCOMPARE(PaperSize::forSetting(PaperSize::settingName(id), QLocale(QStringLiteral("zh_CN"))), id);
}

// The moc output is included at the end because the Q_OBJECT class is defined in this .cpp file.
QTEST_MAIN(TestReportRender)
#include "tst_render.moc"
