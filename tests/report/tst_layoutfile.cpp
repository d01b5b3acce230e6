/*
 * Tests LayoutFile, which saves the pages of a PageStore to a .qdx file and loads them back. The
 * first byte picks the format. 'H' or 'Q' means portrait or landscape in the first variant, where
 * pages are Latin-1 text each ended by a 177 byte. 'U' starts the second variant: an orientation
 * byte, then tagged blocks with a length prefix holding UTF-16 pages, pictures and an end block
 * with the page count. DateiLaden returns the page count, empties the page after the loaded ones,
 * sets ausrichtung and reports damaged or invalid files through the dialogs it is given.
 * ReportPictures is global, so picture tests clear it before and after use.
 */
#include "core/app/errors.h"
#include "core/report/layoutfile.h"
#include "core/report/pagestore.h"
#include "core/report/reportcodec.h"
#include "core/report/reportpictures.h"
#include "core/report/reportrenderer.h"
#include "support/fakedialogs.h"
#include "support/testenv.h"

#include <QBuffer>
#include <QtTest>

using namespace ReportCodec;

namespace {

// Writes raw bytes, so tests can build files the saver would never produce. A failed open fails
// the test but returns only from this helper.
void writeBytes(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// Returns an empty array when the file cannot be opened.
QByteArray readBytes(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The invalid-file error quotes this caption, as checked in otherFirstByte.
const QString Caption = QStringLiteral("Preview (v1.07)");

} // namespace

class TestLayoutFile : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void roundTrip_data();
    void roundTrip();
    void onlyOrientationByte();
    void missingClosingSeparator();
    void plusMinusInOldFileSplitsPage();
    void plusMinusInTextComesBackWhole();
    void otherFirstByte_data();
    void otherFirstByte();
    void missingFileChangesNothing();
    void pagesAfterLoadedOnesKeepContents();
    void textsOfEveryLanguageComeBackWhole_data();
    void textsOfEveryLanguageComeBackWhole();
    void firstVariantFileSavedAgainIsIdentical();
    void damagedFiles_data();
    void damagedFiles();
    void picturesTravelWithTheReport();
    void oldFileShowsAnEmptyFrameForTheHistogram();
    void extension_data();
    void extension();
    void savesOnlyCountedPages();
    void tooManyPagesAreCut();
    void userFolderIsCreated();
    void unwritablePathThrows();
};

void TestLayoutFile::roundTrip_data()
{
    QTest::addColumn<bool>("landscape");
    QTest::newRow("portrait") << false;
    QTest::newRow("landscape") << true;
}

// Saves three pages, checks the first byte and the separators, then loads them back and compares
// page by page.
void TestLayoutFile::roundTrip()
{
    QFETCH(bool, landscape);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("r.qdx"));
    PageStore out;
    for (int n = 1; n <= 3; ++n) {
        out.PrintLine(n, 177, 433, 65457, 2, 1);
        out.Printtext(n, 10 * n, 20, 12, 3, QStringLiteral("DejaVu Sans"), QStringLiteral("Gewicht äöü"),
                      QStringLiteral("Z"), Qt::blue);
        out.PrintRectangle(n, 1, 2, 3, 4, Qt::white, Qt::red, 2);
        out.Logo(n, 7, 5, 6, 7, 8);
    }
    LayoutFile::save(out, path, landscape, 3);
    const QByteArray bytes = readBytes(path);
    QCOMPARE(bytes.at(0), landscape ? 'Q' : 'H');
    // Exactly three 177 bytes, one per page, even though each line starts at x 177. That
    // coordinate must never reach the file as a separator.
    QCOMPARE(bytes.count(char(177)), 3);

    PageStore in;
    // With no dialogs object the load runs without telling anyone anything.
    QCOMPARE(LayoutFile::DateiLaden(in, path, nullptr, Caption), 3);
    QCOMPARE(in.ausrichtung, landscape ? QStringLiteral("Quer") : QStringLiteral("Hoch"));
    for (int n = 1; n <= 3; ++n)
        QCOMPARE(in.page(n), out.page(n));
    // Only the counted pages are written, so page 4 comes back empty.
    QVERIFY(in.page(4).isEmpty());
}

// A file holding only the orientation byte loads zero pages, empties page 1 and still sets
// ausrichtung to Quer.
void TestLayoutFile::onlyOrientationByte()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("o.qdx"));
    writeBytes(path, "Q");
    PageStore s;
    s.PrintLine(1, 1, 2, 3, 4, 1);
    QCOMPARE(LayoutFile::DateiLaden(s, path, nullptr, Caption), 0);
    QVERIFY(s.page(1).isEmpty());
    QCOMPARE(s.ausrichtung, QStringLiteral("Quer"));
}

void TestLayoutFile::missingClosingSeparator()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("m.qdx"));
    const QString p1 = lineRecord(1, 2, 3, 4, 1), p2 = lineRecord(5, 6, 7, 8, 1);
    // Page 2 has no closing 177 byte, so only page 1 counts.
    writeBytes(path, "H" + p1.toLatin1() + char(177) + p2.toLatin1()); // no closing byte after page 2
    FakeDialogs dialogs;
    PageStore s;
    s.PrintLine(2, 9, 9, 9, 9, 1);
    QCOMPARE(LayoutFile::DateiLaden(s, path, &dialogs, Caption), 1);
    QCOMPARE(s.page(1), p1);
    // The cut-off page is not passed off as a page; the file is said to be damaged.
    QVERIFY(s.page(2).isEmpty());
    QCOMPARE(dialogs.messages().size(), 1);
    QVERIFY(dialogs.messages().first().contains(QStringLiteral("beschädigt")));
    QVERIFY(dialogs.messages().first().contains(path));
}

// The file is written by hand in the first variant, with the ± as a raw Latin-1 byte inside the
// text.
void TestLayoutFile::plusMinusInOldFileSplitsPage()
{
    // Files of the first variant written before: a ± (177) byte in a text ends the page there.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("pm.qdx"));
    PageStore out;
    out.Printtext(1, 10, 10, 10, 0, QStringLiteral("Sans"), QStringLiteral("10 ± 2 g"), QStringLiteral("L"),
                  Qt::black);
    out.PrintLine(1, 1, 2, 3, 4, 1);
    writeBytes(path, "H" + out.page(1).toLatin1() + char(177));
    PageStore in;
    // The ± splits page 1 in two, so two pages are counted.
    QCOMPARE(LayoutFile::DateiLaden(in, path, nullptr, Caption), 2);
    bool cut = false;
    // parse returns no records for a page that ends inside a record and sets the cut flag.
    QVERIFY(parse(in.page(1), &cut).isEmpty()); // the text record is cut at the ±
    QVERIFY(cut);
    // Page 2 begins with the rest of the text after the ±.
    QVERIFY(in.page(2).startsWith(QStringLiteral(" 2 g")));
    // The rest of the first page became a page of its own and still holds the line.
    const auto recs = parse(in.page(2));
    QVERIFY(!recs.isEmpty());
    QCOMPARE(recs.last().kind, QChar('L'));
}

void TestLayoutFile::plusMinusInTextComesBackWhole()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("pm.qdx"));
    PageStore out;
    // The ± in the text keeps this page out of the first variant.
    out.Printtext(1, 10, 10, 177, 0, QStringLiteral("Sans"), QStringLiteral("10 ± 2 g"), QStringLiteral("L"),
                  Qt::black);
    out.PrintLine(1, 1, 2, 3, 4, 1);
    LayoutFile::save(out, path, false, 1);
    // Through save, the ± forces the second variant, and the page comes back whole as one page.
    QCOMPARE(readBytes(path).at(0), 'U');
    PageStore in;
    QCOMPARE(LayoutFile::DateiLaden(in, path, nullptr, Caption), 1);
    QCOMPARE(in.page(1), out.page(1));
}

// First bytes that name neither variant: a lower-case letter, an empty file and another file type.
void TestLayoutFile::otherFirstByte_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("lower-case h") << QByteArray("h\xb1");
    QTest::newRow("empty file") << QByteArray();
    QTest::newRow("PDF") << QByteArray("%PDF-1.4");
}

void TestLayoutFile::otherFirstByte()
{
    QFETCH(QByteArray, bytes);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("x.qdx"));
    writeBytes(path, bytes);
    FakeDialogs dialogs;
    PageStore s;
    s.ausrichtung = QStringLiteral("Quer");
    s.PrintLine(1, 1, 2, 3, 4, 1);
    s.PrintLine(2, 1, 2, 3, 4, 1);
    // DateiLaden returns 1 here and shows one error quoting Caption. Page 1 is emptied, reading
    // stops before page 2, and ausrichtung falls back to Hoch.
    QCOMPARE(LayoutFile::DateiLaden(s, path, &dialogs, Caption), 1);
    QCOMPARE(dialogs.errors(), QStringList{QStringLiteral("Keine gültige \"Preview (v1.07)\" -Datei!")});
    QVERIFY(s.page(1).isEmpty());
    QVERIFY(!s.page(2).isEmpty()); // read no further
    QCOMPARE(s.ausrichtung, QStringLiteral("Hoch"));
}

// A missing file returns 0 and changes neither the pages nor the orientation. No dialog is shown.
void TestLayoutFile::missingFileChangesNothing()
{
    FakeDialogs dialogs;
    PageStore s;
    s.ausrichtung = QStringLiteral("Quer");
    s.PrintLine(1, 1, 2, 3, 4, 1);
    QCOMPARE(LayoutFile::DateiLaden(s, QStringLiteral("/nonexistent/a.qdx"), &dialogs, Caption), 0);
    QVERIFY(!s.page(1).isEmpty());
    QCOMPARE(s.ausrichtung, QStringLiteral("Quer"));
    QVERIFY(dialogs.asked.isEmpty());
}

// Loading one page empties only page 2. Page 3 keeps its line, whose first value is 3.
void TestLayoutFile::pagesAfterLoadedOnesKeepContents()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("k.qdx"));
    writeBytes(path, QByteArray("H") + lineRecord(1, 2, 3, 4, 1).toLatin1() + char(177));
    PageStore s;
    for (int n = 1; n <= 4; ++n)
        s.PrintLine(n, n, n, n, n, 1);
    QCOMPARE(LayoutFile::DateiLaden(s, path, nullptr, Caption), 1);
    QVERIFY(s.page(2).isEmpty()); // the page after the last one is emptied
    QCOMPARE(parse(s.page(3)).first().v[0], 3);
}

// Chinese, Russian and the ♀ and ♂ signs lie outside Latin-1 and need the second variant 'U'.
// German, English and Spanish fit Latin-1 and keep the first variant, here 'Q' because the save is
// landscape.
void TestLayoutFile::textsOfEveryLanguageComeBackWhole_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<char>("variant");
    QTest::newRow("Chinese") << QStringLiteral("均匀度[%] 体重 ♀") << 'U';
    QTest::newRow("German") << QStringLiteral("Uniformität[%] Größe") << 'Q';
    QTest::newRow("English") << QStringLiteral("Uniformity[%] weight") << 'Q';
    QTest::newRow("Russian") << QStringLiteral("Однородность[%] вес ♂") << 'U';
    QTest::newRow("Spanish") << QStringLiteral("Uniformidad[%] año") << 'Q';
}

void TestLayoutFile::textsOfEveryLanguageComeBackWhole()
{
    QFETCH(QString, text);
    QFETCH(char, variant);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("lang.qdx"));
    PageStore out;
    for (int n = 1; n <= 2; ++n) {
        out.Printtext(n, 10, 10, 10, 1, QStringLiteral("Arial"), text, QStringLiteral("L"), Qt::black);
        // A record after the text: it falls out of step when the text loses characters.
        out.PrintRectangle(n, 47, 160, 652, 212, Qt::white, Qt::black, 1);
    }
    // Two pages are saved in landscape.
    LayoutFile::save(out, path, true, 2);
    QCOMPARE(readBytes(path).at(0), variant);
    FakeDialogs dialogs;
    PageStore in;
    QCOMPARE(LayoutFile::DateiLaden(in, path, &dialogs, Caption), 2);
    // No dialog may appear: the file is neither damaged nor invalid.
    QVERIFY(dialogs.asked.isEmpty());
    QCOMPARE(in.ausrichtung, QStringLiteral("Quer"));
    for (int n = 1; n <= 2; ++n) {
        QCOMPARE(in.page(n), out.page(n));
        const auto recs = parse(in.page(n));
        // Exactly two records per page shows the rectangle after the text is still parsed in step.
        QCOMPARE(recs.size(), 2);
        QCOMPARE(recs.first().text, text);
        QCOMPARE(recs.last().kind, QChar('R'));
    }
}

// A hand-built first-variant file with Latin-1 umlauts and a picture record, loaded and saved
// again, must match byte for byte. So the saver keeps the first variant when nothing needs the
// second.
void TestLayoutFile::firstVariantFileSavedAgainIsIdentical()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("old.qdx"));
    QByteArray bytes("Q");
    bytes += lineRecord(1, 2, 3, 4, 1).toLatin1() +
             textRecord(5, 6, 9, 0, QStringLiteral("Arial"), QStringLiteral("Gewicht [g] äöü"),
                        QStringLiteral("L"), Qt::black)
                 .toLatin1() +
             char(177);
    bytes += pictureRecord(2, 10, 10, 50, 50).toLatin1() + char(177);
    writeBytes(path, bytes);
    PageStore s;
    QCOMPARE(LayoutFile::DateiLaden(s, path, nullptr, Caption), 2);
    const QString again = dir.filePath(QStringLiteral("again.qdx"));
    LayoutFile::save(s, again, true, 2);
    QCOMPARE(readBytes(again), bytes);
}

namespace {

// A complete file of the second variant with two pages and a picture, as blocks.
QByteArray block(char tag, const QByteArray& payload)
{
    // A block is one tag byte, then the payload length as four bytes with the high byte first,
    // then the payload. A 5-byte payload gives the head tag, 0, 0, 0, 5.
    QByteArray b(1, tag);
    const quint32 n = quint32(payload.size());
    b.append(char(n >> 24)).append(char(n >> 16)).append(char(n >> 8)).append(char(n));
    return b + payload;
}

QByteArray utf16(const QString& s)
{
    QByteArray b;
    // Each UTF-16 code unit is written low byte first.
    for (QChar c : s)
        b.append(char(c.unicode() & 0xFF)).append(char(c.unicode() >> 8));
    return b;
}

// Encodes an image as PNG in memory, for use as the payload of a picture block.
QByteArray pngOf(const QImage& img)
{
    QByteArray b;
    QBuffer buf(&b);
    buf.open(QIODevice::WriteOnly);
    img.save(&buf, "PNG");
    return b;
}

// Page1 holds Chinese text, so it fits only the second variant. Page2 is a plain line used in both
// variants.
const QString Page1 = textRecord(10, 10, 9, 0, QStringLiteral("Arial"), QStringLiteral("均匀度"),
                                 QStringLiteral("L"), Qt::black);
const QString Page2 = lineRecord(1, 2, 3, 4, 1);

// A 20x10 picture filled red. Tests read it back at pixel 0,0.
QImage redImage()
{
    QImage img(20, 10, QImage::Format_RGB32);
    img.fill(Qt::red);
    return img;
}

} // namespace

// Each row gives the file bytes, the expected result, how many leading pages must come back whole,
// the kind of notice and whether picture 3 is loaded.
void TestLayoutFile::damagedFiles_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("result");
    QTest::addColumn<int>("wholePages");
    QTest::addColumn<QString>("message"); // "", "damaged" or "invalid"
    QTest::addColumn<bool>("picture");

    const QByteArray p1 = block('P', utf16(Page1)), p2 = block('P', utf16(Page2));
    // The two bytes before the PNG give the picture number 3, high byte first, matching the check
    // on pictures key 3.
    const QByteArray pic = block('B', QByteArray("\x00\x03", 2) + pngOf(redImage()));
    // The end block's four bytes give the page count 2.
    const QByteArray end = block('E', QByteArray("\x00\x00\x00\x02", 4));
    // "UH" means the second variant in portrait, followed by the blocks.
    const QByteArray good = QByteArray("UH") + p1 + p2 + pic + end;
    QTest::newRow("second variant, complete") << good << 2 << 2 << "" << true;
    // Two header bytes plus page 1 plus 9 bytes ends inside page 2's payload, past its 5-byte
    // head. Plus 3 bytes ends inside that head. Either way one page loads and damage is reported.
    QTest::newRow("second variant, cut inside page 2")
        << good.left(2 + p1.size() + 9) << 1 << 1 << "damaged" << false;
    QTest::newRow("second variant, cut inside a block head")
        << good.left(2 + p1.size() + 3) << 1 << 1 << "damaged" << false;
    // Cutting inside the picture block still loads both pages but no picture, and it counts as
    // damage.
    QTest::newRow("second variant, cut inside the picture")
        << good.left(2 + p1.size() + p2.size() + 40) << 2 << 2 << "damaged" << false;
    // Without the end block the pages and the picture load, yet the file is reported damaged.
    QTest::newRow("second variant, no end block")
        << good.left(good.size() - end.size()) << 2 << 2 << "damaged" << true;
    // An end block counting 3 pages when only 2 arrived is also damage.
    QTest::newRow("second variant, end block counts 3 pages")
        << QByteArray("UH") + p1 + p2 + pic + block('E', QByteArray("\x00\x00\x00\x03", 4)) << 2 << 2
        << "damaged" << true;
    // An unknown tag is skipped by its length, with no notice.
    QTest::newRow("second variant, unknown block skipped")
        << QByteArray("UH") + p1 + block('Z', "later") + p2 + pic + end << 2 << 2 << "" << true;
    // A missing orientation byte, or one other than H or Q, makes the file invalid. The result is
    // 1, with no page loaded.
    QTest::newRow("second variant, no orientation") << QByteArray("U") << 1 << 0 << "invalid" << false;
    QTest::newRow("second variant, other orientation")
        << QByteArray("UX") + p1 << 1 << 0 << "invalid" << false;
    const QByteArray old = QByteArray("H") + Page2.toLatin1() + char(177) + Page2.toLatin1() + char(177);
    QTest::newRow("first variant, complete") << old << 2 << 2 << "" << false;
    // Dropping the last 3 bytes removes page 2's closing 177 and the end of its record.
    QTest::newRow("first variant, cut inside page 2")
        << old.left(old.size() - 3) << 1 << 1 << "damaged" << false;
}

void TestLayoutFile::damagedFiles()
{
    QFETCH(QByteArray, bytes);
    QFETCH(int, result);
    QFETCH(int, wholePages);
    QFETCH(QString, message);
    QFETCH(bool, picture);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("d.qdx"));
    writeBytes(path, bytes);
    FakeDialogs dialogs;
    PageStore s;
    // Every page starts filled, so any page wrongly left over or half loaded would show.
    for (int n = 1; n <= 4; ++n)
        s.PrintLine(n, n, n, n, n, 1);
    QCOMPARE(LayoutFile::DateiLaden(s, path, &dialogs, Caption), result);
    const bool second = bytes.startsWith('U');
    for (int n = 1; n <= wholePages; ++n)
        QCOMPARE(s.page(n), second ? (n == 1 ? Page1 : Page2) : Page2);
    QVERIFY(s.page(wholePages + 1).isEmpty()); // nothing of a cut-off page is shown
    QCOMPARE(s.pictures.contains(3), picture);
    if (picture) QCOMPARE(s.pictures.value(3).pixel(0, 0), qRgb(255, 0, 0));
    // Messages and errors are counted together: none for a good file and exactly one otherwise.
    const QStringList told = dialogs.messages() + dialogs.errors();
    if (message.isEmpty()) {
        QVERIFY2(told.isEmpty(), qPrintable(told.join(QLatin1Char('|'))));
    } else {
        QCOMPARE(told.size(), 1);
        QVERIFY2(told.first().contains(message == QLatin1String("damaged") ? QStringLiteral("beschädigt")
                                                                           : QStringLiteral("Keine gültige")),
                 qPrintable(told.first()));
    }
}

// The file must carry picture 3 as it was when placed with Logo, red, even though ReportPictures
// holds a blue one at save time. Picture 2 stays with the program and is not written.
void TestLayoutFile::picturesTravelWithTheReport()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("histo.qdx"));
    ReportPictures::clearAll();
    ReportPictures::set(3, redImage());
    PageStore out;
    out.Logo(1, 3, 48, 230, 651, 460);
    out.Logo(1, 2, 10, 10, 20, 20); // brand artwork: the program has it, the file does not need it
    ReportPictures::set(2, redImage());
    // The main window draws another histogram before the report is saved.
    QImage blue(20, 10, QImage::Format_RGB32);
    blue.fill(Qt::blue);
    ReportPictures::set(3, blue);
    LayoutFile::save(out, path, false, 1);
    QCOMPARE(readBytes(path).at(0), 'U');

    PageStore in;
    QCOMPARE(LayoutFile::DateiLaden(in, path, nullptr, Caption), 1);
    // Only picture 3 is in the loaded store.
    QCOMPARE(in.pictures.keys(), QList<int>{3});
    // At 96 dpi the pixel checks use report coordinates directly, and 300,300 lies inside the
    // picture's area.
    const QImage page = ReportRenderer::screenPage(in, 1, 96);
    QCOMPARE(page.pixel(300, 300), qRgb(255, 0, 0)); // the report's own histogram
    ReportPictures::clearAll();
}

// An old file with pictures 3 and 7. Picture 3 is not taken from ReportPictures and is drawn as an
// empty frame. Picture 7 still comes from the program.
void TestLayoutFile::oldFileShowsAnEmptyFrameForTheHistogram()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("old.qdx"));
    writeBytes(path, "H" + pictureRecord(3, 48, 230, 651, 460).toLatin1() +
                         pictureRecord(7, 10, 10, 40, 40).toLatin1() + char(177));
    ReportPictures::clearAll();
    ReportPictures::set(3, redImage()); // whatever histogram the window shows now
    ReportPictures::set(7, redImage()); // the user's logo
    PageStore in;
    QCOMPARE(LayoutFile::DateiLaden(in, path, nullptr, Caption), 1);
    const QImage page = ReportRenderer::screenPage(in, 1, 96);
    QCOMPARE(page.pixel(300, 300), qRgb(255, 255, 255)); // not another evaluation's histogram
    QVERIFY(page.pixel(48, 300) != qRgb(255, 255, 255)); // but a frame where it stood
    QVERIFY(page.pixel(300, 230) != qRgb(255, 255, 255));
    QCOMPARE(page.pixel(25, 25), qRgb(255, 0, 0)); // the logo comes from the program as before
    ReportPictures::clearAll();
}

// withExtension appends .qdx unless .qdx already occurs anywhere in the name, so a.qdx.alt is kept
// as it is.
void TestLayoutFile::extension_data()
{
    QTest::addColumn<QString>("chosen");
    QTest::addColumn<QString>("saved");
    QTest::newRow("no extension") << QStringLiteral("/tmp/bericht") << QStringLiteral("/tmp/bericht.qdx");
    QTest::newRow("has it") << QStringLiteral("/tmp/bericht.qdx") << QStringLiteral("/tmp/bericht.qdx");
    QTest::newRow("anywhere") << QStringLiteral("/tmp/a.qdx.alt") << QStringLiteral("/tmp/a.qdx.alt");
    QTest::newRow("other") << QStringLiteral("/tmp/b.txt") << QStringLiteral("/tmp/b.txt.qdx");
}

void TestLayoutFile::extension()
{
    QFETCH(QString, chosen);
    QFETCH(QString, saved);
    QCOMPARE(LayoutFile::withExtension(chosen), saved);
}

// The page count passed to save limits what is written. 0 gives only the orientation byte. 1
// writes page 1 and its separator and leaves out page 2.
void TestLayoutFile::savesOnlyCountedPages()
{
    QTemporaryDir dir;
    PageStore s;
    s.PrintLine(1, 1, 2, 3, 4, 1);
    s.PrintLine(2, 1, 2, 3, 4, 1);
    const QString zero = dir.filePath(QStringLiteral("zero.qdx"));
    LayoutFile::save(s, zero, true, 0);
    QCOMPARE(readBytes(zero), QByteArray("Q"));
    const QString one = dir.filePath(QStringLiteral("one.qdx"));
    LayoutFile::save(s, one, false, 1);
    QCOMPARE(readBytes(one), QByteArray("H") + s.page(1).toLatin1() + char(177));
}

// A first-variant file with MaxPages + 3 pages loads MaxPages. The store reports refused, and the
// dialogs set on both the store and the load show one message in total.
void TestLayoutFile::tooManyPagesAreCut()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("big.qdx"));
    const QByteArray page = lineRecord(1, 2, 3, 4, 1).toLatin1() + char(177);
    QByteArray bytes("H");
    for (int i = 0; i < PageStore::MaxPages + 3; ++i)
        bytes += page;
    writeBytes(path, bytes);
    FakeDialogs dialogs;
    PageStore s;
    s.setDialogs(&dialogs);
    QCOMPARE(LayoutFile::DateiLaden(s, path, &dialogs, Caption), PageStore::MaxPages);
    QCOMPARE(s.page(PageStore::MaxPages), lineRecord(1, 2, 3, 4, 1));
    QVERIFY(s.refused());
    QCOMPARE(dialogs.messages().size(), 1);
}

// ensureUserFolder creates and returns the user's DruckVorschau folder under the data path that
// TempDataDir supplies.
void TestLayoutFile::userFolderIsCreated()
{
    TempDataDir data;
    const QString dir = LayoutFile::ensureUserFolder(QStringLiteral("anna"));
    QCOMPARE(dir, data.path() + QStringLiteral("/anna/DruckVorschau"));
    QVERIFY(QFileInfo(dir).isDir());
}

// save throws IoError when the target cannot be opened, here because the folder does not exist.
void TestLayoutFile::unwritablePathThrows()
{
    PageStore s;
    QVERIFY_THROWS_EXCEPTION(IoError, LayoutFile::save(s, QStringLiteral("/nonexistent/dir/x.qdx"), false, 1));
}

QTEST_GUILESS_MAIN(TestLayoutFile)
#include "tst_layoutfile.moc"
