// Brand selection from the distributor value, the brand table, the header line defaults, the
// About box lines, the built-in pictures, and binding of the optional DataMatrix library.

#include "core/app/datadir.h"
#include "core/printout/branding.h"
#include "core/printout/builtinpictures.h"
#include "core/printout/datamatrix.h"
#include "core/report/reportpictures.h"
#include "support/testenv.h"

#include <QDir>
#include <QFile>
#include <QLibrary>
#include <QtTest>

// Each private slot is one Qt Test case; a slot ending in _data adds the rows that the slot of the
// same name reads with QFETCH, and Qt Test runs that slot once per row.
class TestBranding : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void checkDistributor_data();
    void checkDistributor();
    void captions_data();
    void captions();
    void headerDefaults_data();
    void headerDefaults();
    void headerLinesOfSettings_data();
    void headerLinesOfSettings();
    void headerIsDefault_data();
    void headerIsDefault();
    void aboutLines_data();
    void aboutLines();
    void windowLogoLookup();
    void builtinPictures();
    void dataMatrixPresent();
    void dataMatrixIncompleteOrMissing_data();
    void dataMatrixIncompleteOrMissing();
};

// Case matters ("ZU" gives 0). Values not in the brand table, such as "wi" and "wy", also give
// brand 0. "wixo" gives brand 3, and only the empty value gives 4.
void TestBranding::checkDistributor_data()
{
    QTest::addColumn<QString>("value");
    QTest::addColumn<int>("number");
    QTest::addColumn<QString>("product");

    QTest::newRow("tamsel") << "tamsel" << 0 << "FLOKA";
    QTest::newRow("qa") << "qa" << 0 << "FLOKA";
    QTest::newRow("zu") << "zu" << 1 << "Kelvardscale";
    QTest::newRow("yo") << "yo" << 2 << "Pivoscale 2";
    QTest::newRow("wixo") << "wixo" << 3 << "FLOKA";
    QTest::newRow("wi") << "wi" << 0 << "FLOKA";
    QTest::newRow("wy") << "wy" << 0 << "FLOKA";
    // For brand 4 the product name is the fallback handed to productName, here the same scale name
    // the settings file below carries.
    QTest::newRow("empty") << "" << 4 << "Stallwaage";
    QTest::newRow("case matters") << "ZU" << 0 << "FLOKA";
}

// The same value is checked twice: directly through the pure functions, then written to a settings
// file and read back through distributorValue and configuredProductName. Both paths must agree, so
// the file has to be written before those reads.
void TestBranding::checkDistributor()
{
    QFETCH(QString, value);
    QFETCH(int, number);
    QFETCH(QString, product);
    QCOMPARE(Branding::CheckDistributor(value), number);
    QCOMPARE(Branding::productName(number, QStringLiteral("Stallwaage")), product);

    TempDataDir dir;
    dir.writeSettings(QStringLiteral("[General]\ndistributor=%1\nscalename=Stallwaage\n").arg(value));
    QCOMPARE(Branding::distributorValue(), value);
    QCOMPARE(Branding::configuredProductName(), product);
}

// A row with an empty start expects no caption at all; all other rows name the product prefix and
// the company written after the date.
void TestBranding::captions_data()
{
    QTest::addColumn<int>("number");
    QTest::addColumn<QString>("start");
    QTest::addColumn<QString>("company");

    QTest::newRow("maker") << 0 << "FLOKA - "
                           << "Tamsel Tech GmbH";
    QTest::newRow("Kelvard") << 1 << "Kelvardscale - "
                             << "Kelvard Trading Company";
    QTest::newRow("Dorvan") << 2 << "Pivoscale 2 - "
                            << "Dorvan AG";
    QTest::newRow("Quenlo") << 3 << "FLOKA - "
                            << "Quenlo Machinery";
    QTest::newRow("none") << 4 << ""
                          << "";
}

// The expected caption is built as prefix, short locale date, a space, company, two spaces, "Tel.
// " and the brand's telephone. The date is fixed so the expected text does not depend on the day
// of the run.
void TestBranding::captions()
{
    QFETCH(int, number);
    QFETCH(QString, start);
    QFETCH(QString, company);
    const QDate date(2024, 2, 29);
    const QString caption = Branding::windowCaption(number, date);
    if (start.isEmpty()) {
        QVERIFY(caption.isEmpty()); // the window keeps its caption
        return;
    }
    const QString expected = start + QLocale().toString(date, QLocale::ShortFormat) + QLatin1Char(' ') +
                             company + QStringLiteral("  Tel. ") + Branding::brand(number).telephone;
    QCOMPARE(caption, expected);
    // Without this check, an empty telephone in the brand table would still pass the comparison
    // above, since the expected text would end in "Tel. ".
    QVERIFY(!Branding::brand(number).telephone.isEmpty());
}

// Each row gives four header lines before and after loadDistributorPrint. Only brands 0 to 2 fill
// anything. The brand 0 header name is spelled differently from its company name in the caption,
// so the two must not be swapped.
void TestBranding::headerDefaults_data()
{
    QTest::addColumn<QString>("distributor");
    QTest::addColumn<QStringList>("in");
    QTest::addColumn<QStringList>("out");

    const QStringList empty{"", "", "", ""};
    const BrandInfo& m = Branding::brand(0);
    const BrandInfo& k = Branding::brand(1);
    const BrandInfo& d = Branding::brand(2);
    QTest::newRow("qa") << "qa" << empty << QStringList{"TAMSEL Tech GmbH", m.street, m.town, m.web};
    QTest::newRow("zu") << "zu" << empty << QStringList{"Kelvard-Trading", k.street, k.town, k.web};
    QTest::newRow("yo") << "yo" << empty << QStringList{"Dorvan AG", d.street, d.town, d.web};
    // Only the empty first line is filled with the brand name; the three lines the user typed stay
    // as they were.
    QTest::newRow("yo, txt1 empty only") << "yo" << QStringList{"", "Weg 2", "12345 Ort", "www.hof.example"}
                                         << QStringList{"Dorvan AG", "Weg 2", "12345 Ort", "www.hof.example"};
    // "wi" and "tamsel" both map to brand 0 in CheckDistributor, yet leave every line empty. The
    // filling depends on the distributor value itself, not only on the brand number.
    QTest::newRow("wi stays empty") << "wi" << empty << empty;
    QTest::newRow("tamsel stays empty") << "tamsel" << empty << empty;
    QTest::newRow("empty value") << "" << empty << empty;
}

void TestBranding::headerDefaults()
{
    QFETCH(QString, distributor);
    QFETCH(QStringList, in);
    QFETCH(QStringList, out);
    // Copies of the row's strings are handed in, because loadDistributorPrint fills the four
    // strings through references.
    QString t1 = in[0], t2 = in[1], t3 = in[2], t4 = in[3];
    Branding::loadDistributorPrint(distributor, t1, t2, t3, t4);
    QCOMPARE((QStringList{t1, t2, t3, t4}), out);
}

// A missing txt key shows the selected brand's line, never a name that belongs to no brand; a
// key the user saved, even empty, is his.
void TestBranding::headerLinesOfSettings_data()
{
    // The window flag selects the company spelling: the same "zu" settings give the report header
    // name or the window company name. A missing distributor key, or an empty one, yields brand
    // 0's lines. A saved empty txt2 stays empty while the unsaved txt3 and txt4 come from the
    // brand.
    QTest::addColumn<QString>("settings");
    QTest::addColumn<bool>("window");
    QTest::addColumn<QStringList>("lines");
    const BrandInfo& m = Branding::brand(0);
    const BrandInfo& k = Branding::brand(1);
    const BrandInfo& d = Branding::brand(2);
    QTest::newRow("Kelvard on the report")
        << "distributor=zu\n"
        << false << QStringList{"Kelvard-Trading", k.street, k.town, k.web};
    QTest::newRow("Kelvard in the window")
        << "distributor=zu\n"
        << true << QStringList{"Kelvard Trading Company", k.street, k.town, k.web};
    QTest::newRow("Dorvan") << "distributor=yo\n"
                            << false << QStringList{"Dorvan AG", d.street, d.town, d.web};
    QTest::newRow("default distributor: the maker")
        << "" << false << QStringList{"TAMSEL Tech GmbH", m.street, m.town, m.web};
    QTest::newRow("no brand: the maker") << "distributor=\n"
                                         << true << QStringList{"Tamsel Tech GmbH", m.street, m.town, m.web};
    QTest::newRow("saved lines, one empty") << "distributor=zu\ntxt1=Hof Meyer\ntxt2=\n"
                                            << false << QStringList{"Hof Meyer", "", k.town, k.web};
}

void TestBranding::headerLinesOfSettings()
{
    QFETCH(QString, settings);
    QFETCH(bool, window);
    TempDataDir dir;
    // The distributor is read back through distributorValue, so the default for an absent key is
    // part of what this test covers.
    dir.writeSettings(QStringLiteral("[General]\n") + settings);
    QFETCH(QStringList, lines);
    QCOMPARE(Branding::headerLines(Branding::distributorValue(), window), lines);
}

void TestBranding::headerIsDefault_data()
{
    // The header counts as default only while no header key is saved in [General]: an empty txt3
    // or a png path already makes it the user's, and a txt1 in another section does not count.
    QTest::addColumn<QString>("settings");
    QTest::addColumn<bool>("isDefault");
    QTest::newRow("nothing saved") << "distributor=zu\nlang=de\n" << true;
    QTest::newRow("no file at all") << QString() << true;
    QTest::newRow("an empty line saved") << "txt3=\n" << false;
    QTest::newRow("a logo saved") << "png=/tmp/x.png\n" << false;
    QTest::newRow("another section's txt1") << "[Other]\ntxt1=x\n" << true;
}

void TestBranding::headerIsDefault()
{
    QFETCH(QString, settings);
    TempDataDir dir;
    // A null string stands for "no file at all"; an empty but non-null string would still write a
    // file holding only the section line.
    if (!settings.isNull()) dir.writeSettings(QStringLiteral("[General]\n") + settings);
    QTEST(Branding::headerIsDefault(), "isDefault");
}

// Brands 0 to 2 replace the About box lines with their own company and telephone. "wy" applies but
// shows only a bare "Tel." with brand 2 as the closing company. "wixo" and "tamsel" do not apply,
// and every field stays empty.
void TestBranding::aboutLines_data()
{
    QTest::addColumn<QString>("distributor");
    QTest::addColumn<bool>("applies");
    QTest::addColumn<QString>("company");
    QTest::addColumn<QString>("telephone");
    QTest::addColumn<QString>("closing");

    QTest::newRow("qa") << "qa" << true << "Tamsel Tech GmbH"
                        << "Tel. " + Branding::brand(0).telephone << "Tamsel Tech GmbH";
    QTest::newRow("zu") << "zu" << true << "Kelvard Trading Company"
                        << "Tel. " + Branding::brand(1).telephone << "Kelvard Trading Company";
    QTest::newRow("yo") << "yo" << true << "Dorvan AG"
                        << "Tel. " + Branding::brand(2).telephone << "Dorvan AG";
    QTest::newRow("wy") << "wy" << true << ""
                        << "Tel."
                        << "Dorvan AG";
    QTest::newRow("wixo keeps built-in") << "wixo" << false << ""
                                         << ""
                                         << "";
    QTest::newRow("tamsel keeps built-in") << "tamsel" << false << ""
                                           << ""
                                           << "";
}

void TestBranding::aboutLines()
{
    QFETCH(QString, distributor);
    QFETCH(bool, applies);
    QFETCH(QString, company);
    QFETCH(QString, telephone);
    QFETCH(QString, closing);
    const Branding::AboutLines a = Branding::aboutLines(distributor);
    QCOMPARE(a.applies, applies);
    QCOMPARE(a.company, company);
    QCOMPARE(a.telephone, telephone);
    QCOMPARE(a.closingCompany, closing);
    // Only the "wy" row checks that the address, e-mail and web fields are empty too.
    if (distributor == QLatin1String("wy")) {
        for (const QString& s : {a.street, a.town, a.country, a.email, a.web})
            QVERIFY(s.isEmpty());
    }
}

// Logo lookup is tied to the data directory. Before the file is written, the path for brand 2 may
// be empty or lie elsewhere, but never inside the new temporary directory. Once the brand's file
// exists under Logos in that directory, the lookup returns exactly it. Brand 4 never has a window
// logo.
void TestBranding::windowLogoLookup()
{
    TempDataDir dir;
    QVERIFY(Branding::windowLogoPath(2).isEmpty() || !Branding::windowLogoPath(2).startsWith(dir.path()));
    QVERIFY(QDir(dir.path()).mkpath(QStringLiteral("Logos/Dorvan")));
    const QString file = dir.file(QStringLiteral("Logos/Dorvan/Dorvan_Logo.png"));
    QVERIFY(BuiltinPictures::windowLogo(2).save(file));
    QCOMPARE(Branding::windowLogoPath(2), file);
    QVERIFY(Branding::windowLogoPath(4).isEmpty());
}

void TestBranding::builtinPictures()
{
    // Cleared first so that pictures stored by an earlier test cannot satisfy the checks below.
    ReportPictures::clearAll();
    const QMap<int, QSize> sizes{{1, {164, 48}},   {4, {150, 150}},  {7, {196, 196}},
                                 {11, {278, 268}}, {12, {320, 320}}, {13, {160, 145}}};
    for (auto it = sizes.begin(); it != sizes.end(); ++it)
        QCOMPARE(BuiltinPictures::draw(it.key()).size(), it.value());
    // Number 3 has no built-in drawing, and number 2's size is not pinned, only that it is square.
    QVERIFY(BuiltinPictures::draw(3).isNull());
    QVERIFY(BuiltinPictures::draw(2).width() == BuiltinPictures::draw(2).height());

    // The user's logo in 7 survives installing the built-in set.
    QImage user(10, 20, QImage::Format_RGB32);
    // A user picture put into slot 7 before install must survive it. The test also expects slot 14
    // to return that same image afterwards.
    user.fill(Qt::red);
    ReportPictures::set(7, user);
    BuiltinPictures::install();
    QCOMPARE(ReportPictures::get(7), user);
    QCOMPARE(ReportPictures::get(14), user);
    for (int n : {1, 2, 4, 11, 12, 13}) {
        const QImage img = ReportPictures::get(n);
        QVERIFY2(!img.isNull(), qPrintable(QString::number(n)));
        // Artwork, not a blank rectangle: a good share of the pixels is coloured.
        int ink = 0;
        // Only every second pixel in each direction is sampled, about a quarter of all pixels, so
        // ink * 4 estimates the full count. For 150 x 150 the bound is 22500 / 20 = 1125, so at
        // least 282 sampled pixels must differ from white.
        for (int y = 0; y < img.height(); y += 2)
            for (int x = 0; x < img.width(); x += 2)
                ink += img.pixel(x, y) != qRgb(255, 255, 255);
        QVERIFY2(ink * 4 > img.width() * img.height() / 20, qPrintable(QString::number(n)));
    }
    ReportPictures::clearAll();
    BuiltinPictures::install();
    // With slot 7 empty, install puts the built-in 196 x 196 emblem there, the size draw(7) gave
    // above.
    QCOMPARE(ReportPictures::get(7).size(), QSize(196, 196));
    // The window logos as shipped in Logos/ are these pictures; they are written to the build
    // folder so that a changed drawing can be looked at and shipped.
    const QString out =
        qEnvironmentVariable("FLOKA_BINARY_DIR", QStringLiteral(".")) + QStringLiteral("/logos-drawn/");
    // Brands 0 to 3 have window logos. Each is converted to RGB32 and saved under the brand's
    // logoFolder and logoFile, below FLOKA_BINARY_DIR or the current directory.
    for (int b = 0; b < 4; ++b) {
        const QImage logo = BuiltinPictures::windowLogo(b);
        QVERIFY(!logo.isNull());
        const BrandInfo& info = Branding::brand(b);
        QVERIFY(QDir().mkpath(out + info.logoFolder));
        QVERIFY(logo.convertToFormat(QImage::Format_RGB32)
                    .save(out + info.logoFolder + QLatin1Char('/') + info.logoFile));
    }
}

void TestBranding::dataMatrixPresent()
{
    // The function name list is checked first, so this part runs even when the library is absent.
    QCOMPARE(DataMatrix::functionNames().size(), 23);
    QCOMPARE(DataMatrix::functionNames().first(), QStringLiteral("dmtxVersion"));
    QCOMPARE(DataMatrix::functionNames().last(), QStringLiteral("dmtxMessageDestroy"));
    QLibrary check(QStringLiteral("libdmtx.so.0"));
    // QSKIP marks the test as skipped rather than failed when the system has no libdmtx.
    if (!check.load()) QSKIP("libdmtx0b is not installed (scripts/deps installs it)");
    const DataMatrix::LoadResult r = DataMatrix::load();
    // On failure the message joins the load error with the name of any function that could not be
    // bound.
    QVERIFY2(r.present, qPrintable(r.error + r.missing));
    QVERIFY(DataMatrix::present());
    QVERIFY(DataMatrix::function(QStringLiteral("dmtxEncodeDataMatrix")));
    QVERIFY(DataMatrix::function(QStringLiteral("dmtxMessageDestroy")));
    QVERIFY(!DataMatrix::function(QStringLiteral("dmtxNoSuchFunction")));
    // The bound version function really runs.
    QVERIFY(DataMatrix::version().startsWith(QLatin1Char('0')));
    // Later calls keep the first result.
    QCOMPARE(DataMatrix::load(QStringLiteral("no-such-library.so")).present, true);
}

void TestBranding::dataMatrixIncompleteOrMissing_data()
{
    // probe is expected to report on the named file itself. These rows fail even after
    // dataMatrixPresent, which Qt Test runs earlier in declaration order, has loaded the real
    // library. A missing file leaves missing empty and sets error. zlib loads but lacks every
    // function, and missing holds just the first absent name.
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("missing");
    QTest::newRow("missing file") << "libdoes-not-exist-floka.so.9"
                                  << "";
    // A real shared library without any of the functions.
    QTest::newRow("incomplete") << "libz.so.1"
                                << "dmtxVersion";
}

void TestBranding::dataMatrixIncompleteOrMissing()
{
    QFETCH(QString, file);
    QFETCH(QString, missing);
    const DataMatrix::LoadResult r = DataMatrix::probe(file);
    QVERIFY(!r.present);
    QCOMPARE(r.missing, missing);
    if (missing.isEmpty()) QVERIFY(!r.error.isEmpty());
}

// QTEST_MAIN supplies main(). The moc include is needed because the Q_OBJECT class is declared in
// this .cpp file.
QTEST_MAIN(TestBranding)
#include "tst_branding.moc"
