#include "core/app/errors.h"
#include "core/report/layoutfile.h"
#include "core/report/pagestore.h"
#include "core/report/reportcodec.h"
#include "support/fakedialogs.h"
#include "support/testenv.h"

#include <QtTest>

using namespace ReportCodec;

namespace {

void writeBytes(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

QByteArray readBytes(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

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
    void plusMinusInTextSplitsPage();
    void otherFirstByte_data();
    void otherFirstByte();
    void missingFileChangesNothing();
    void pagesAfterLoadedOnesKeepContents();
    void highCharactersKeepLowByte();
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

void TestLayoutFile::roundTrip()
{
    QFETCH(bool, landscape);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("r.qdx"));
    TPageStore out;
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
    QCOMPARE(bytes.count(char(177)), 3);

    TPageStore in;
    QCOMPARE(LayoutFile::DateiLaden(in, path, nullptr, Caption), 3);
    QCOMPARE(in.ausrichtung, landscape ? QStringLiteral("Quer") : QStringLiteral("Hoch"));
    for (int n = 1; n <= 3; ++n)
        QCOMPARE(in.page(n), out.page(n));
    QVERIFY(in.page(4).isEmpty());
}

void TestLayoutFile::onlyOrientationByte()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("o.qdx"));
    writeBytes(path, "Q");
    TPageStore s;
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
    writeBytes(path, "H" + p1.toLatin1() + char(177) + p2.toLatin1()); // no closing byte after page 2
    TPageStore s;
    QCOMPARE(LayoutFile::DateiLaden(s, path, nullptr, Caption), 1);
    QCOMPARE(s.page(1), p1);
    QCOMPARE(s.page(2), p2); // loaded, but outside the count
}

void TestLayoutFile::plusMinusInTextSplitsPage()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("pm.qdx"));
    TPageStore out;
    out.Printtext(1, 10, 10, 10, 0, QStringLiteral("Sans"), QStringLiteral("10 ± 2 g"), QStringLiteral("L"),
                  Qt::black);
    out.PrintLine(1, 1, 2, 3, 4, 1);
    LayoutFile::save(out, path, false, 1);
    TPageStore in;
    QCOMPARE(LayoutFile::DateiLaden(in, path, nullptr, Caption), 2);
    bool cut = false;
    QVERIFY(parse(in.page(1), &cut).isEmpty()); // the text record is cut at the ±
    QVERIFY(cut);
    QVERIFY(in.page(2).startsWith(QStringLiteral(" 2 g")));
    // The rest of the first page became a page of its own and still holds the line.
    const auto recs = parse(in.page(2));
    QVERIFY(!recs.isEmpty());
    QCOMPARE(recs.last().kind, QChar('L'));
}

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
    TPageStore s;
    s.ausrichtung = QStringLiteral("Quer");
    s.PrintLine(1, 1, 2, 3, 4, 1);
    s.PrintLine(2, 1, 2, 3, 4, 1);
    QCOMPARE(LayoutFile::DateiLaden(s, path, &dialogs, Caption), 1);
    QCOMPARE(dialogs.errors(), QStringList{QStringLiteral("Keine gültige \"Preview (v1.07)\" -Datei!")});
    QVERIFY(s.page(1).isEmpty());
    QVERIFY(!s.page(2).isEmpty()); // read no further
    QCOMPARE(s.ausrichtung, QStringLiteral("Hoch"));
}

void TestLayoutFile::missingFileChangesNothing()
{
    FakeDialogs dialogs;
    TPageStore s;
    s.ausrichtung = QStringLiteral("Quer");
    s.PrintLine(1, 1, 2, 3, 4, 1);
    QCOMPARE(LayoutFile::DateiLaden(s, QStringLiteral("/nonexistent/a.qdx"), &dialogs, Caption), 0);
    QVERIFY(!s.page(1).isEmpty());
    QCOMPARE(s.ausrichtung, QStringLiteral("Quer"));
    QVERIFY(dialogs.asked.isEmpty());
}

void TestLayoutFile::pagesAfterLoadedOnesKeepContents()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("k.qdx"));
    writeBytes(path, QByteArray("H") + lineRecord(1, 2, 3, 4, 1).toLatin1() + char(177));
    TPageStore s;
    for (int n = 1; n <= 4; ++n)
        s.PrintLine(n, n, n, n, n, 1);
    QCOMPARE(LayoutFile::DateiLaden(s, path, nullptr, Caption), 1);
    QVERIFY(s.page(2).isEmpty()); // the page after the last one is emptied
    QCOMPARE(parse(s.page(3)).first().v[0], 3);
}

void TestLayoutFile::highCharactersKeepLowByte()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("zh.qdx"));
    TPageStore out;
    out.Printtext(1, 10, 10, 10, 0, QStringLiteral("Sans"), QStringLiteral("体重 ♀"), QStringLiteral("L"), Qt::black);
    QVERIFY(LayoutFile::wouldLoseCharacters(out, 1));
    QVERIFY(!LayoutFile::wouldLoseCharacters(out, 0));
    LayoutFile::save(out, path, false, 1);
    TPageStore in;
    QCOMPARE(LayoutFile::DateiLaden(in, path, nullptr, Caption), 1);
    const auto recs = parse(in.page(1));
    QCOMPARE(recs.size(), 1);
    QString expected;
    for (QChar c : QStringLiteral("体重 ♀"))
        expected += QChar(char16_t(c.unicode() & 0xFF));
    QCOMPARE(recs.first().text, expected);

    TPageStore plain;
    plain.Printtext(1, 10, 10, 10, 0, QStringLiteral("Sans"), QStringLiteral("Größe"), QStringLiteral("L"), Qt::black);
    QVERIFY(!LayoutFile::wouldLoseCharacters(plain, 1));
}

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

void TestLayoutFile::savesOnlyCountedPages()
{
    QTemporaryDir dir;
    TPageStore s;
    s.PrintLine(1, 1, 2, 3, 4, 1);
    s.PrintLine(2, 1, 2, 3, 4, 1);
    const QString zero = dir.filePath(QStringLiteral("zero.qdx"));
    LayoutFile::save(s, zero, true, 0);
    QCOMPARE(readBytes(zero), QByteArray("Q"));
    const QString one = dir.filePath(QStringLiteral("one.qdx"));
    LayoutFile::save(s, one, false, 1);
    QCOMPARE(readBytes(one), QByteArray("H") + s.page(1).toLatin1() + char(177));
}

void TestLayoutFile::tooManyPagesAreCut()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("big.qdx"));
    const QByteArray page = lineRecord(1, 2, 3, 4, 1).toLatin1() + char(177);
    QByteArray bytes("H");
    for (int i = 0; i < TPageStore::MaxPages + 3; ++i)
        bytes += page;
    writeBytes(path, bytes);
    FakeDialogs dialogs;
    TPageStore s;
    s.setDialogs(&dialogs);
    QCOMPARE(LayoutFile::DateiLaden(s, path, &dialogs, Caption), TPageStore::MaxPages);
    QCOMPARE(s.page(TPageStore::MaxPages), lineRecord(1, 2, 3, 4, 1));
    QVERIFY(s.refused());
    QCOMPARE(dialogs.messages().size(), 1);
}

void TestLayoutFile::userFolderIsCreated()
{
    TempDataDir data;
    const QString dir = LayoutFile::ensureUserFolder(QStringLiteral("anna"));
    QCOMPARE(dir, data.path() + QStringLiteral("/anna/DruckVorschau"));
    QVERIFY(QFileInfo(dir).isDir());
}

void TestLayoutFile::unwritablePathThrows()
{
    TPageStore s;
    QVERIFY_THROWS_EXCEPTION(IoError, LayoutFile::save(s, QStringLiteral("/nonexistent/dir/x.qdx"), false, 1));
}

QTEST_GUILESS_MAIN(TestLayoutFile)
#include "tst_layoutfile.moc"
