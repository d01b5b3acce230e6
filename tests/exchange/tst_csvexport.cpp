/*
 * Tests the tab-separated export of weighing series. It first checks CsvExport's static helpers
 * for field quoting, file encoding, the .csv extension, formula protection and gender texts, then
 * runs whole exports through exportSelection and CsvExport::csvExport. Each export test builds a
 * World with a fresh database and scripted dialogs, stores series with addSeries and sets the
 * selection with select. It then queues the dialog answers in the order the export asks for them,
 * runs the export and compares the written bytes with a file built independently from header,
 * weighing rows and footer. The German default locale set in initTestCase decides the decimal
 * comma in every expected figure.
 */
#include "core/analysis/evaluation.h"
#include "core/db/appcontext.h"
#include "core/db/gender.h"
#include "core/exchange/csvexport.h"
#include "support/fakedialogs.h"
#include "support/testenv.h"

#include <QDir>
#include <QFile>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QStringConverter>
#include <QtTest>

namespace {

// One weighing to store: the value is in grams and the gender is a raw code passed through
// genderOfCode. The pounds test shows the gram storage, where 1000 is exported as 2,205 lbs.
struct Weighing
{
    int value;
    int gender;
    // The number of birds on the scale at once: 1 by default, and 3 in
    // groupWeighingWrittenWithGroupWeight, where it raises the bird count rather than the row
    // count.
    int mt = 1;
};

// A data folder with a fresh database, the main window's evaluation and scripted dialogs.
struct World
{
    TempDataDir dir;
    // Fixed current time. The proposed file names carry its day, not the day addSeries gives as
    // the series start, which is one day earlier.
    FakeClock clock{QDateTime(QDate(2024, 3, 5), QTime(14, 7, 31))};
    FakeDialogs dialogs;
    // Declared before eval, which is built from *dm. Members are destroyed in reverse order, so
    // the evaluation goes before the context.
    std::unique_ptr<AppContext> dm;
    std::unique_ptr<Evaluation> eval;

    explicit World(const QString& unit = QStringLiteral("g"))
    {
        // The settings file must be written before WeightUnit::load reads the unit.
        // World(QStringLiteral("lbs")) relies on this to get pounds.
        dir.writeSettings(QStringLiteral("[General]\nunit=") + unit + QLatin1Char('\n'));
        dm = std::make_unique<AppContext>(dialogs);
        eval = std::make_unique<Evaluation>(*dm, dm->translator());
        eval->sel.unit = WeightUnit::load();
    }

    // Stores one series for the given house and scale number, with one measurement per weighing
    // numbered from 1, each 61 seconds after the previous one. For example, the third weighing (i
    // = 2) is stamped 122 s after 06:30:00, i.e. 06:32:02. Returns the series id that select and
    // csvExport take.
    int addSeries(int house, const QString& sn, const QList<Weighing>& ws, const QString& comment = QString())
    {
        const QDateTime start(QDate(2024, 3, 4), QTime(6, 30, 0));
        const int id = dm->insert_testseries(17, house, start, sn, start.toSecsSinceEpoch(), 1, 3);
        for (int i = 0; i < ws.size(); ++i) {
            dm->insert_measure(id, ws.at(i).value, genderOfCode(ws.at(i).gender), i + 1, ws.at(i).mt, start.addSecs(61 * i));
            // A code the program never writes (a file from elsewhere) is stored as it stands.
            if (genderOfCode(ws.at(i).gender) != Gender(ws.at(i).gender)) {
                QSqlQuery q(dm->connection());
                // Any failure stops the whole run, because every later comparison would test a
                // different database than intended.
                if (!q.exec(QStringLiteral("UPDATE measurements SET gender1 = %1 WHERE testseries_id = %2 AND number = %3")
                                .arg(ws.at(i).gender).arg(id).arg(i + 1)))
                    qFatal("cannot store the gender code");
            }
        }
        // A null comment skips the update. An empty but non-null string would still overwrite the
        // column.
        if (!comment.isNull()) {
            QSqlQuery q(dm->connection());
            // Bound values keep tabs and double quotes in the comment intact, which the quoting
            // tests depend on.
            q.prepare(QStringLiteral("UPDATE testseries SET comment = :c WHERE _id = :id"));
            q.bindValue(QStringLiteral(":c"), comment);
            q.bindValue(QStringLiteral(":id"), id);
            if (!q.exec())
                qFatal("cannot set the comment");
        }
        return id;
    }

    // What a row click in the main window computes.
    void select(int current, const QList<int>& selected, int gender)
    {
        eval->sel.currentId = current;
        eval->sel.selectedIds = selected;
        eval->sel.gender = GenderFilter(gender);
        eval->resetSelectionValues();
        eval->loadFigures(false);
    }

    // The file names the save dialogs proposed.
    QStringList proposals() const
    {
        QStringList r;
        // Each recorded save dialog text carries the proposed path after the first '|'. Keeping
        // only the file name makes proposals independent of the temporary folder.
        for (const auto& a : dialogs.asked)
            if (a.kind == QLatin1String("save"))
                r << QFileInfo(a.text.section(QLatin1Char('|'), 1)).fileName();
        return r;
    }
    // The folders they started in.
    QStringList proposalDirs() const
    {
        QStringList r;
        // Same entries, keeping the folder instead, to check where each dialog started.
        for (const auto& a : dialogs.asked)
            if (a.kind == QLatin1String("save"))
                r << QFileInfo(a.text.section(QLatin1Char('|'), 1)).absolutePath();
        return r;
    }
};

// The file as the format requires it, encoded independently of the exporter.
QByteArray expectedFile(const QStringList& lines)
{
    QString text;
    // Every line ends in CR LF, including the last, so a missing final line break also makes the
    // byte comparison fail.
    for (const QString& l : lines)
        text += l + QStringLiteral("\r\n");
    QStringEncoder enc(QStringEncoder::Utf16LE);
    // The FF FE byte-order mark precedes the UTF-16LE text, as the exporter is expected to write
    // it.
    return QByteArray("\xFF\xFE", 2) + QByteArray(enc(text));
}

QByteArray readAll(const QString& path)
{
    QFile f(path);
    // A missing or unreadable file yields an empty array, so the comparison that follows fails
    // instead of the test stopping here.
    if (!f.open(QIODevice::ReadOnly))
        return QByteArray();
    return f.readAll();
}

// Six tabs form a row of seven empty fields, the width of a weighing row: five values followed by
// two empty fields.
const QString Empty7 = QStringLiteral("\t\t\t\t\t\t");
// A figure that was not computed.
const QString NotShown = QStringLiteral("\u2013");

// Builds the five header lines: file, count and coefficient of variation; scale, mean and
// uniformity; comment, standard deviation and an empty speed value; a blank row; then the column
// titles. The unit appears in the mean, deviation and weight labels. Figures are passed as the
// exact expected text, already in German format.
QStringList header(const QString& house, int count, const QString& cv, const QString& sn, const QString& avg,
                   const QString& unif, const QString& comment, const QString& stda, const QString& unit)
{
    return {
        QStringLiteral("Datei:\t%1\t\tAnzahl:\t%2\t\tVariationskoeffizient[%]:\t%3").arg(house).arg(count).arg(cv),
        QStringLiteral("Waage:\tSCALE %1\t\tDurchschnitt[%2]:\t%3\t\tUniformität[%]\t%4").arg(sn, unit, avg, unif),
        QStringLiteral("Anmerkung:\t%1\t\tSt.Abweichung[%2]:\t%3\t\tGeschwindigkeit[1/Stunde]:\t").arg(comment, unit, stda),
        Empty7,
        QStringLiteral("Datei\tNummer\tDatum und Zeit\tGewicht[%1]\tGeschlecht\t\t").arg(unit),
    };
}

QStringList footer()
{
    // Three blank rows close every expected file, whether they follow the last weighing row or,
    // with no weighings, the header.
    return {Empty7, Empty7, Empty7};
}

} // namespace

class TstCsvExport : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // QLocale::setDefault affects locales created afterwards, and this slot runs once before all
    // tests, so every World and exporter formats with a decimal comma.
    void initTestCase()
    {
        // German numbers and dates: decimal comma, short date 05.03.24.
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    }

    // Only tab, double quote and line breaks force quoting, because the tab is the separator. A
    // quote inside is doubled, so 6" Rohr becomes "6"" Rohr". Semicolons and commas stay bare.
    void fieldQuoting_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("written");
        QTest::newRow("plain") << QStringLiteral("Stall Ost") << QStringLiteral("Stall Ost");
        QTest::newRow("empty") << QString() << QString();
        QTest::newRow("tab") << QStringLiteral("a\tb") << QStringLiteral("\"a\tb\"");
        QTest::newRow("quote doubled") << QStringLiteral("6\" Rohr") << QStringLiteral("\"6\"\" Rohr\"");
        QTest::newRow("semicolon and comma stay bare") << QStringLiteral("a;b,c") << QStringLiteral("a;b,c");
        QTest::newRow("line break kept inside the field") << QStringLiteral("a\r\nb") << QStringLiteral("\"a\r\nb\"");
    }
    void fieldQuoting()
    {
        QFETCH(QString, field);
        QFETCH(QString, written);
        QCOMPARE(CsvExport::quoteField(field), written);
    }

    void encodingIsUtf16LeWithBomAndCrLf()
    {
        // Two rows: the first has two fields, and its empty second field adds only the tab. Each
        // row ends in CR LF, and the mark comes first, giving 2 + 7 × 2 = 16 bytes.
        const QByteArray b = CsvExport::encode({{QStringLiteral("Ä"), QString()}, {QStringLiteral("x")}});
        QCOMPARE(b, QByteArray("\xFF\xFE\xC4\x00\t\x00\r\x00\n\x00x\x00\r\x00\n\x00", 16));
    }

    // The .csv check ignores case and looks only at the file name. A dot in a folder name does not
    // count, and another extension such as .txt gets .csv added after it.
    void csvExtension_data()
    {
        QTest::addColumn<QString>("chosen");
        QTest::addColumn<QString>("used");
        QTest::newRow("appended") << QStringLiteral("/tmp/stall") << QStringLiteral("/tmp/stall.csv");
        QTest::newRow("kept") << QStringLiteral("/tmp/stall.csv") << QStringLiteral("/tmp/stall.csv");
        QTest::newRow("upper case kept") << QStringLiteral("/tmp/stall.CSV") << QStringLiteral("/tmp/stall.CSV");
        QTest::newRow("dot in a folder") << QStringLiteral("/tmp/v1.2/stall") << QStringLiteral("/tmp/v1.2/stall.csv");
        QTest::newRow("dot in a folder, kept") << QStringLiteral("/tmp/v1.2/stall.csv")
                                               << QStringLiteral("/tmp/v1.2/stall.csv");
        QTest::newRow("other extension") << QStringLiteral("/tmp/stall.txt") << QStringLiteral("/tmp/stall.txt.csv");
    }
    void csvExtension()
    {
        QFETCH(QString, chosen);
        QFETCH(QString, used);
        QCOMPARE(CsvExport::withCsvExtension(chosen), used);
    }

    // Texts for one series: 1 f, 2 m, 3 and 0 both Undefined, and any other code an empty field.
    // The several-series tests below expect x for 3 and 0 instead.
    void modeZeroGenderTexts_data()
    {
        QTest::addColumn<int>("gender1");
        QTest::addColumn<QString>("text");
        QTest::newRow("female") << 1 << QStringLiteral("f");
        QTest::newRow("male") << 2 << QStringLiteral("m");
        QTest::newRow("undetermined") << 3 << QStringLiteral("Undefined");
        QTest::newRow("zero") << 0 << QStringLiteral("Undefined");
        QTest::newRow("other") << 7 << QString();
    }
    void modeZeroGenderTexts()
    {
        QFETCH(int, gender1);
        QFETCH(QString, text);
        QCOMPARE(CsvExport::genderTextOne(gender1), text);
    }

    // One series, gender filter male: only the males, statistics of the males, the proposal
    // with house and date, ".csv" appended to the typed name.
    void oneSeriesMaleFilter()
    {
        World w;
        const int id = w.addSeries(7, QStringLiteral("1234-5678"),
                                   {{1000, 2}, {900, 1}, {1200, 2}, {1500, 3}, {1100, 0}}, QStringLiteral("Tag 12"));
        w.select(id, {}, 2);
        QCOMPARE(w.eval->identity.birds, 2);
        const QString typed = w.dir.file(QStringLiteral("maennlich"));
        // The typed name has no extension, so the file is expected at that name plus .csv and
        // nothing at the bare name.
        w.dialogs.answerText(typed);
        exportSelection(*w.dm, *w.eval, w.dialogs);

        // Built from house 7 and the fake clock's day. No suffix is added, because only one file
        // is written.
        QCOMPARE(w.proposals(), QStringList{QStringLiteral("Export_Stall-7_2024-03-05.csv")});
        QVERIFY(w.dialogs.errors().isEmpty());
        // Males 1000 and 1200 give mean 1100, sample deviation sqrt((100² + 100²) / 1) = 141.42
        // and CV 141.42 / 1100 = 12.86 %. Both lie inside the ±10 % band around the mean
        // (990..1210), so uniformity is 100 %.
        QStringList lines = header(QStringLiteral("7"), 2, QStringLiteral("12,86"), QStringLiteral("1234-5678"),
                                   QStringLiteral("1100,00"), QStringLiteral("100,00"), QStringLiteral("Tag 12"),
                                   QStringLiteral("141,42"), QStringLiteral("g"));
        // The rows keep their stored numbers 1 and 3, because the female numbered 2 and the others
        // are filtered out.
        lines << QStringLiteral("7\t1\t2024-03-04 06:30:00\t1000\tm\t\t")
              << QStringLiteral("7\t3\t2024-03-04 06:32:02\t1200\tm\t\t");
        lines << footer();
        QCOMPARE(readAll(typed + QStringLiteral(".csv")), expectedFile(lines));
        QVERIFY(!QFile::exists(typed));
    }

    // Without a window: the statistics are computed from the selection; the file is the one
    // the window's evaluation gives.
    void selectionWithoutWindow()
    {
        World w;
        const int a = w.addSeries(3, QStringLiteral("A1"), {{1000, 1}, {1200, 2}, {900, 2}});
        const int b = w.addSeries(4, QStringLiteral("B2"), {{1500, 2}});
        w.select(a, {a, b}, 2);
        const QString viaWindow = w.dir.file(QStringLiteral("fenster.csv"));
        // Two selected rows make the export ask together or single first. Yes chooses together,
        // and the save dialog then takes the path.
        w.dialogs.answer(Dialogs::AnsweredYes);
        w.dialogs.answerText(viaWindow);
        exportSelection(*w.dm, *w.eval, w.dialogs);

        // A bare Selection with the same fields select set, so this overload of exportSelection
        // has to compute the statistics itself.
        Selection sel;
        sel.currentId = a;
        sel.selectedIds = {a, b};
        sel.gender = GenderFilter::Male;
        sel.unit = WeightUnit::fromName(QStringLiteral("g"));
        const QString direct = w.dir.file(QStringLiteral("direkt.csv"));
        w.dialogs.answer(Dialogs::AnsweredYes);
        w.dialogs.answerText(direct);
        exportSelection(*w.dm, sel, w.dialogs);
        const QByteArray bytes = readAll(direct);
        // Two failed reads would both be empty and compare equal, so a real file is required
        // first.
        QVERIFY(bytes.size() > 100);
        QCOMPARE(bytes, readAll(viaWindow));
    }

    // All genders, mode 0: the texts of one series, "Undefined" for 3 and 0, nothing for others.
    void oneSeriesAllGenders()
    {
        World w;
        const int id = w.addSeries(4, QStringLiteral("77"), {{1000, 1}, {1000, 3}, {1000, 0}, {1000, 5}});
        w.select(id, {}, 3);
        const QString path = w.dir.file(QStringLiteral("alle.csv"));
        w.dialogs.answerText(path);
        exportSelection(*w.dm, *w.eval, w.dialogs);
        // Four equal weights give deviation and CV 0, and all four lie in the band, so uniformity
        // is 100 %. Code 5 gets an empty gender field.
        QStringList lines = header(QStringLiteral("4"), 4, QStringLiteral("0,00"), QStringLiteral("77"),
                                   QStringLiteral("1000,00"), QStringLiteral("100,00"), QString(),
                                   QStringLiteral("0,00"), QStringLiteral("g"));
        lines << QStringLiteral("4\t1\t2024-03-04 06:30:00\t1000\tf\t\t")
              << QStringLiteral("4\t2\t2024-03-04 06:31:01\t1000\tUndefined\t\t")
              << QStringLiteral("4\t3\t2024-03-04 06:32:02\t1000\tUndefined\t\t")
              << QStringLiteral("4\t4\t2024-03-04 06:33:03\t1000\t\t\t");
        lines << footer();
        QCOMPARE(readAll(path), expectedFile(lines));
    }

    // Three birds weighed together: the line carries the group's weight, the count the birds.
    void groupWeighingWrittenWithGroupWeight()
    {
        World w;
        // Three birds weighed together at 4500 g plus one bird at 1400 g make four birds in two
        // rows.
        const int id = w.addSeries(2, QStringLiteral("55"), {{4500, 3, 3}, {1400, 3, 1}});
        w.select(id, {}, 3);
        QCOMPARE(w.eval->identity.birds, 4);
        const QString path = w.dir.file(QStringLiteral("gruppe.csv"));
        w.dialogs.answerText(path);
        exportSelection(*w.dm, *w.eval, w.dialogs);
        // Mean (4500 + 1400) / 4 birds; spread and uniformity are not computed for group weighings.
        // A group weighing: spread and uniformity are not computed, and say so.
        QStringList lines =
            header(QStringLiteral("2"), 4, NotShown, QStringLiteral("55"), QStringLiteral("1475,00"),
                   NotShown, QString(), NotShown, QStringLiteral("g"));
        // Each row shows the weight as stored for the whole weighing, not per bird. Only the
        // header count reflects the birds.
        lines << QStringLiteral("2\t1\t2024-03-04 06:30:00\t4500\tUndefined\t\t")
              << QStringLiteral("2\t2\t2024-03-04 06:31:01\t1400\tUndefined\t\t");
        lines << footer();
        QCOMPARE(readAll(path), expectedFile(lines));
    }

    void commentWithTabIsQuoted()
    {
        World w;
        const int id = w.addSeries(9, QStringLiteral("42"), {{2000, 1}}, QStringLiteral("Ost\tWest \"neu\""));
        w.select(id, {}, 3);
        const QString path = w.dir.file(QStringLiteral("kommentar.csv"));
        w.dialogs.answerText(path);
        exportSelection(*w.dm, *w.eval, w.dialogs);
        // A single weighing gives no deviation or CV, shown as the dash, while uniformity is 100
        // %. The comment is wrapped in quotes, with its inner quotes doubled.
        QStringList lines =
            header(QStringLiteral("9"), 1, NotShown, QStringLiteral("42"), QStringLiteral("2000,00"),
                   QStringLiteral("100,00"), QStringLiteral("\"Ost\tWest \"\"neu\"\"\""), NotShown,
                   QStringLiteral("g"));
        lines << QStringLiteral("9\t1\t2024-03-04 06:30:00\t2000\tf\t\t");
        lines << footer();
        QCOMPARE(readAll(path), expectedFile(lines));
    }

    // Texts a spreadsheet would run as formulas get an apostrophe; numbers stay numbers.
    void formulaTexts_data()
    {
        // A leading =, +, - or @ gets an apostrophe unless the whole text reads as a number with
        // comma or point decimals. Signs later in the text do not matter.
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("written");
        QTest::newRow("formula") << QStringLiteral("=HYPERLINK(\"http://x\")")
                                 << QStringLiteral("'=HYPERLINK(\"http://x\")");
        QTest::newRow("plus") << QStringLiteral("+49 171 555") << QStringLiteral("'+49 171 555");
        QTest::newRow("minus text") << QStringLiteral("-Stall 3 leer") << QStringLiteral("'-Stall 3 leer");
        QTest::newRow("at") << QStringLiteral("@SUM(A1)") << QStringLiteral("'@SUM(A1)");
        QTest::newRow("negative number, comma") << QStringLiteral("-1,50") << QStringLiteral("-1,50");
        QTest::newRow("negative number, point") << QStringLiteral("-2.125") << QStringLiteral("-2.125");
        QTest::newRow("signed integer") << QStringLiteral("+7") << QStringLiteral("+7");
        QTest::newRow("sign inside") << QStringLiteral("A-1=B") << QStringLiteral("A-1=B");
        QTest::newRow("empty") << QString() << QString();
    }
    void formulaTexts()
    {
        QFETCH(QString, field);
        QFETCH(QString, written);
        QCOMPARE(CsvExport::textCell(field), written);
    }

    void formulaCommentIsNotRun()
    {
        World w;
        const int id = w.addSeries(9, QStringLiteral("42"), {{2000, 1}}, QStringLiteral("=1+2\t\"x\""));
        w.select(id, {}, 3);
        const QString path = w.dir.file(QStringLiteral("formel.csv"));
        w.dialogs.answerText(path);
        exportSelection(*w.dm, *w.eval, w.dialogs);
        // The apostrophe is added first and the quoting second, so the surrounding quotes enclose
        // the apostrophe together with the tab and the doubled quotes.
        QStringList lines =
            header(QStringLiteral("9"), 1, NotShown, QStringLiteral("42"), QStringLiteral("2000,00"),
                   QStringLiteral("100,00"), QStringLiteral("\"'=1+2\t\"\"x\"\"\""), NotShown,
                   QStringLiteral("g"));
        lines << QStringLiteral("9\t1\t2024-03-04 06:30:00\t2000\tf\t\t");
        lines << footer();
        QCOMPARE(readAll(path), expectedFile(lines));
    }

    // Pounds: three decimals for weights, two for statistics, "lbs" in the labels.
    void pounds()
    {
        World w(QStringLiteral("lbs"));
        // Confirms that the unit written by World reached the evaluation before anything is
        // computed.
        QVERIFY(w.eval->sel.unit.isPounds());
        const int id = w.addSeries(5, QStringLiteral("88"), {{1000, 1}, {2000, 1}});
        w.select(id, {}, 3);
        const QString path = w.dir.file(QStringLiteral("pfund.csv"));
        w.dialogs.answerText(path);
        exportSelection(*w.dm, *w.eval, w.dialogs);
        // Mean 1500 g = 3.30693 lbs; deviation sqrt(2 * (1.10231)^2) = 1.55890; CV 47.14 %;
        // band 2.976..3.638 lbs holds neither weighing.
        QStringList lines = header(QStringLiteral("5"), 2, QStringLiteral("47,14"), QStringLiteral("88"),
                                   QStringLiteral("3,31"), QStringLiteral("0,00"), QString(), QStringLiteral("1,56"),
                                   QStringLiteral("lbs"));
        // Grams are converted at about 0.00220462 lbs per gram: 1000 g gives 2,205 and 2000 g
        // gives 4,409, with three decimals.
        lines << QStringLiteral("5\t1\t2024-03-04 06:30:00\t2,205\tf\t\t")
              << QStringLiteral("5\t2\t2024-03-04 06:31:01\t4,409\tf\t\t");
        lines << footer();
        QCOMPARE(readAll(path), expectedFile(lines));
    }

    // Three rows, "single": three dialogs proposing _0, _1, _2, each file with its own series'
    // statistics and the several-series gender texts; the flag is cleared afterwards and the
    // statistics are those of the last series.
    void singleFilesForThreeRows()
    {
        World w;
        const int a = w.addSeries(3, QStringLiteral("A1"), {{1000, 1}, {1200, 2}});
        const int b = w.addSeries(4, QStringLiteral("B2"), {{2000, 3}}, QStringLiteral("zweite"));
        const int c = w.addSeries(7, QStringLiteral("C3"), {{850, 0}, {1150, 2}, {1000, 2}});
        // Row b is current among three. The export asks its question once, and the queued No
        // chooses single files.
        w.select(b, {a, b, c}, 3);
        w.dialogs.answer(Dialogs::AnsweredNo); // "Einzeln"
        // pa and pc lack .csv and get it appended; pb already ends in it and is used as typed.
        const QString pa = w.dir.file(QStringLiteral("a")), pb = w.dir.file(QStringLiteral("b.csv")),
                      pc = w.dir.file(QStringLiteral("c"));
        w.dialogs.answerText(pa);
        w.dialogs.answerText(pb);
        w.dialogs.answerText(pc);
        exportSelection(*w.dm, *w.eval, w.dialogs);

        // Exactly one question is asked for all three files.
        QCOMPARE(w.dialogs.messages().size(), 1);
        QCOMPARE(w.dialogs.asked.first().captions,
                 (QStringList{QStringLiteral("Zusammen"), QStringLiteral("Einzeln"), QStringLiteral("Abbrechen")}));
        // Each proposal carries its own series' house and a suffix counting from 1 in selection
        // order.
        QCOMPARE(w.proposals(), (QStringList{QStringLiteral("Export_Stall-3_2024-03-05_1.csv"),
                                             QStringLiteral("Export_Stall-4_2024-03-05_2.csv"),
                                             QStringLiteral("Export_Stall-7_2024-03-05_3.csv")}));
        // The first dialog starts in the documents folder (or home), the next ones in the folder
        // the user chose.
        const QString docs = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
        // The first dialog falls back to the home folder when the documents location is not an
        // existing folder.
        QCOMPARE(w.proposalDirs().first(), QFileInfo(docs).isDir() ? docs : QDir::homePath());
        QCOMPARE(w.proposalDirs().mid(1), QStringList(2, QFileInfo(pa).absolutePath()));

        // Series a alone: 1000 f and 1200 m give mean 1100, deviation 141.42 and CV 12.86 %, and
        // both lie in 990..1210.
        QStringList la = header(QStringLiteral("3"), 2, QStringLiteral("12,86"), QStringLiteral("A1"),
                                QStringLiteral("1100,00"), QStringLiteral("100,00"), QString(),
                                QStringLiteral("141,42"), QStringLiteral("g"));
        la << QStringLiteral("3\t1\t2024-03-04 06:30:00\t1000\tf\t\t")
           << QStringLiteral("3\t2\t2024-03-04 06:31:01\t1200\tm\t\t") << footer();
        QCOMPARE(readAll(pa + QStringLiteral(".csv")), expectedFile(la));

        // One bird: no spread, and none carried over from the series before.
        QStringList lb =
            header(QStringLiteral("4"), 1, NotShown, QStringLiteral("B2"), QStringLiteral("2000,00"),
                   QStringLiteral("100,00"), QStringLiteral("zweite"), NotShown, QStringLiteral("g"));
        // Code 3 in a several-series export is written x, not Undefined as in oneSeriesAllGenders.
        lb << QStringLiteral("4\t1\t2024-03-04 06:30:00\t2000\tx\t\t") << footer();
        QCOMPARE(readAll(pb), expectedFile(lb));

        // 850, 1150 and 1000 give mean 1000 and deviation sqrt((150² + 150²) / 2) = 150, so CV is
        // 15 %. Only 1000 lies in 900..1100, so uniformity is 33.33 %.
        QStringList lc = header(QStringLiteral("7"), 3, QStringLiteral("15,00"), QStringLiteral("C3"),
                                QStringLiteral("1000,00"), QStringLiteral("33,33"), QString(),
                                QStringLiteral("150,00"), QStringLiteral("g"));
        lc << QStringLiteral("7\t1\t2024-03-04 06:30:00\t850\tx\t\t")
           << QStringLiteral("7\t2\t2024-03-04 06:31:01\t1150\tm\t\t")
           << QStringLiteral("7\t3\t2024-03-04 06:32:02\t1000\tm\t\t") << footer();
        QCOMPARE(readAll(pc + QStringLiteral(".csv")), expectedFile(lc));

        // The window's figures stay those of the whole selection: 7200 g in 6 birds.
        QVERIFY(!w.eval->sel.singleSeries);
        // 1000 + 1200 + 2000 + 850 + 1150 + 1000 = 7200, spread over the six birds of all three
        // series.
        QCOMPARE(w.eval->identity.birds, 6);
        QCOMPARE(w.eval->stats.avg, 1200.0);
    }

    // "Single" with a gender filter and a cancelled second dialog: that file alone is skipped.
    void singleFilesCancelSkipsOneFile()
    {
        World w;
        const int a = w.addSeries(3, QStringLiteral("A1"), {{1000, 1}, {1200, 2}});
        const int b = w.addSeries(4, QStringLiteral("B2"), {{2000, 2}});
        const int c = w.addSeries(5, QStringLiteral("C3"), {{800, 1}});
        // Filter 1 keeps females: 1000 from a, nothing from b and 800 from c.
        w.select(a, {a, b, c}, 1);
        w.dialogs.answer(Dialogs::AnsweredNo);
        const QString pa = w.dir.file(QStringLiteral("a.csv")), pc = w.dir.file(QStringLiteral("c.csv"));
        w.dialogs.answerText(pa);
        // The second save dialog is cancelled. The third answer still follows, so only b's file is
        // missing.
        w.dialogs.cancelInput();
        w.dialogs.answerText(pc);
        exportSelection(*w.dm, *w.eval, w.dialogs);

        // All three dialogs appear, including b's, even though b's only bird is male and filtered
        // out.
        QCOMPARE(w.proposals().size(), 3);
        QCOMPARE(QDir(w.dir.path()).entryList({QStringLiteral("*.csv")}, QDir::Files),
                 (QStringList{QStringLiteral("a.csv"), QStringLiteral("c.csv")}));
        QStringList la =
            header(QStringLiteral("3"), 1, NotShown, QStringLiteral("A1"), QStringLiteral("1000,00"),
                   QStringLiteral("100,00"), QString(), NotShown, QStringLiteral("g"));
        la << QStringLiteral("3\t1\t2024-03-04 06:30:00\t1000\tf\t\t") << footer();
        QCOMPARE(readAll(pa), expectedFile(la));
        QStringList lc =
            header(QStringLiteral("5"), 1, NotShown, QStringLiteral("C3"), QStringLiteral("800,00"),
                   QStringLiteral("100,00"), QString(), NotShown, QStringLiteral("g"));
        lc << QStringLiteral("5\t1\t2024-03-04 06:30:00\t800\tf\t\t") << footer();
        QCOMPARE(readAll(pc), expectedFile(lc));
    }

    // "Together": one file, the selection's statistics, the houses joined by "_", the rows of all
    // selected series with the several-series gender texts.
    void togetherOneFile()
    {
        World w;
        const int a = w.addSeries(3, QStringLiteral("A1"), {{1000, 1}, {1200, 2}}, QStringLiteral("erste"));
        const int other = w.addSeries(6, QStringLiteral("Z9"), {{5000, 1}});
        const int c = w.addSeries(7, QStringLiteral("C3"), {{900, 3}, {1100, 1}});
        // Stored but not selected, so its 5000 g must not reach the file or the statistics.
        Q_UNUSED(other);
        w.select(a, {a, c}, 3);
        QCOMPARE(w.eval->identity.birds, 4);
        w.dialogs.answer(Dialogs::AnsweredYes); // "Zusammen"
        const QString path = w.dir.file(QStringLiteral("zusammen"));
        w.dialogs.answerText(path);
        exportSelection(*w.dm, *w.eval, w.dialogs);

        // In the proposal the houses are joined by '-'. In the header each house is followed by
        // '_'.
        QCOMPARE(w.proposals(), QStringList{QStringLiteral("Export_Stall-3-7_2024-03-05.csv")});
        // Mean 4200 / 4 = 1050, deviation sqrt(50000 / 3) = 129.10, CV 12.30 %, uniformity 50 %.
        QStringList lines = header(QStringLiteral("3_7_"), 4, QStringLiteral("12,30"), QStringLiteral("A1"),
                                   QStringLiteral("1050,00"), QStringLiteral("50,00"), QStringLiteral("erste"),
                                   QStringLiteral("129,10"), QStringLiteral("g"));
        // Rows follow the selection order, each series keeping its own numbering. The scale and
        // comment fields are a's.
        lines << QStringLiteral("3\t1\t2024-03-04 06:30:00\t1000\tf\t\t")
              << QStringLiteral("3\t2\t2024-03-04 06:31:01\t1200\tm\t\t")
              << QStringLiteral("7\t1\t2024-03-04 06:30:00\t900\tx\t\t")
              << QStringLiteral("7\t2\t2024-03-04 06:31:01\t1100\tf\t\t");
        lines << footer();
        QCOMPARE(readAll(path + QStringLiteral(".csv")), expectedFile(lines));
    }

    void togetherWithGenderFilter()
    {
        World w;
        const int a = w.addSeries(3, QStringLiteral("A1"), {{1000, 1}, {1200, 2}});
        const int c = w.addSeries(7, QStringLiteral("C3"), {{900, 3}, {1100, 2}});
        w.select(a, {a, c}, 2);
        w.dialogs.answer(Dialogs::AnsweredYes);
        const QString path = w.dir.file(QStringLiteral("m.csv"));
        w.dialogs.answerText(path);
        exportSelection(*w.dm, *w.eval, w.dialogs);
        // Males 1200 and 1100 give mean 1150, deviation sqrt(50² + 50²) = 70.71 and CV 6.15 %, and
        // both lie within ±10 %.
        QStringList lines = header(QStringLiteral("3_7_"), 2, QStringLiteral("6,15"), QStringLiteral("A1"),
                                   QStringLiteral("1150,00"), QStringLiteral("100,00"), QString(),
                                   QStringLiteral("70,71"), QStringLiteral("g"));
        lines << QStringLiteral("3\t2\t2024-03-04 06:31:01\t1200\tm\t\t")
              << QStringLiteral("7\t2\t2024-03-04 06:31:01\t1100\tm\t\t");
        lines << footer();
        QCOMPARE(readAll(path), expectedFile(lines));
    }

    void cancelledQuestionOrDialogWritesNothing_data()
    {
        QTest::addColumn<int>("rows");
        QTest::addColumn<int>("answer"); // the question's answer, when there is one
        // -1 marks the one-row case, where no question is asked and no answer is queued.
        QTest::newRow("one series, dialog cancelled") << 1 << -1;
        QTest::newRow("two series, question cancelled") << 2 << int(Dialogs::AnsweredCancel);
        QTest::newRow("two series together, dialog cancelled") << 2 << int(Dialogs::AnsweredYes);
    }
    void cancelledQuestionOrDialogWritesNothing()
    {
        QFETCH(int, rows);
        QFETCH(int, answer);
        World w;
        const int a = w.addSeries(3, QStringLiteral("A1"), {{1000, 1}});
        const int b = w.addSeries(4, QStringLiteral("B2"), {{1000, 1}});
        w.select(a, rows == 1 ? QList<int>{} : QList<int>{a, b}, 3);
        if (answer >= 0)
            w.dialogs.answer(answer);
        // Whatever the question's answer, the save dialog, if shown, is cancelled.
        w.dialogs.cancelInput();
        exportSelection(*w.dm, *w.eval, w.dialogs);
        // A cancelled question means no save dialog at all. In the other two cases exactly one
        // dialog was offered.
        QCOMPARE(w.proposals().size(), answer == int(Dialogs::AnsweredCancel) ? 0 : 1);
        QVERIFY(QDir(w.dir.path()).entryList({QStringLiteral("*.csv")}, QDir::Files).isEmpty());
        QVERIFY(w.dialogs.errors().isEmpty());
    }

    // The button does nothing without birds in the selection.
    void buttonNeedsData()
    {
        World w;
        const int id = w.addSeries(3, QStringLiteral("A1"), {{1000, 1}});
        w.select(id, {}, 2); // no males
        QCOMPARE(w.eval->identity.birds, 0);
        // The only bird is female and the filter keeps males, so neither the question nor a save
        // dialog is shown.
        exportSelection(*w.dm, *w.eval, w.dialogs);
        QVERIFY(w.dialogs.asked.isEmpty());
    }

    // A series without weighings after the filter: the header with empty house, comment and
    // scale, no weighing lines.
    void seriesWithoutWeighings()
    {
        World w;
        const int id = w.addSeries(3, QStringLiteral("A1"), {{1000, 1}}, QStringLiteral("nichts"));
        w.select(id, {}, 2);
        // Calls CsvExport directly for the series, bypassing the bird check that buttonNeedsData
        // shows exportSelection making.
        CsvExport e(*w.dm, *w.eval, w.dialogs);
        const QString path = w.dir.file(QStringLiteral("leer.csv"));
        w.dialogs.answerText(path);
        e.csvExport(id);
        // With no weighings after the filter, the house, scale and comment fields are empty, the
        // count is 0 and the mean reads 0,00.
        QStringList lines = header(QString(), 0, NotShown, QString(), QStringLiteral("0,00"), NotShown,
                                   QString(), NotShown, QStringLiteral("g"));
        lines << footer();
        QCOMPARE(readAll(path), expectedFile(lines));
        // written() lists the paths actually written, here the single file.
        QCOMPARE(e.written(), QStringList{path});
    }

    void unwritableFileShowsTheErrorAndWritesNothing()
    {
        World w;
        const int id = w.addSeries(3, QStringLiteral("A1"), {{1000, 1}});
        w.select(id, {}, 3);
        // The folder fehlt is never created, so the file cannot be opened. Exactly one non-empty
        // error is expected and no file.
        const QString path = w.dir.file(QStringLiteral("fehlt/datei.csv"));
        w.dialogs.answerText(path);
        exportSelection(*w.dm, *w.eval, w.dialogs);
        QCOMPARE(w.dialogs.errors().size(), 1);
        QVERIFY(!w.dialogs.errors().first().isEmpty());
        QVERIFY(!QFile::exists(path));
    }

    // The decimal separator follows the locale; dates with slashes do not turn the proposal into
    // a path.
    void localeOfNumbersAndProposal()
    {
        World w;
        const int id = w.addSeries(8, QStringLiteral("S"), {{1000, 1}, {1001, 1}, {1003, 1}});
        w.select(id, {}, 3);
        CsvExport e(*w.dm, *w.eval, w.dialogs);
        // Changes only this exporter's locale; the default stays German for the other tests.
        e.locale = QLocale(QLocale::English, QLocale::UnitedStates);
        QCOMPARE(e.fixed(1234.567, 2), QStringLiteral("1234.57"));
        // A value that rounds to zero is written without a minus sign.
        QCOMPARE(e.fixed(-0.001, 2), QStringLiteral("0.00"));
        QCOMPARE(e.fixed(-1.5, 1), QStringLiteral("-1.5"));
        const QString path = w.dir.file(QStringLiteral("us.csv"));
        w.dialogs.answerText(path);
        e.csvExport(id);
        // The proposal keeps its dashed date under the US locale, so a slashed locale date never
        // turns it into folders.
        QCOMPARE(w.proposals(), QStringList{QStringLiteral("Export_Stall-8_2024-03-05.csv")});
        const QByteArray b = readAll(path);
        QVERIFY(b.startsWith("\xFF\xFE"));
        QStringDecoder dec(QStringDecoder::Utf16LE);
        const QString text = dec(b.mid(2));
        // Mean 3004 / 3 = 1001.33 g, not cut to whole grams; deviation sqrt((14 / 3) / 2).
        QVERIFY2(text.contains(QStringLiteral("Durchschnitt[g]:\t1001.33\t")), qPrintable(text));
        // Deviations -4/3, -1/3 and 5/3 square to 14/3 in sum; divided by 2 and rooted, that is
        // 1.53.
        QVERIFY2(text.contains(QStringLiteral("St.Abweichung[g]:\t1.53\t")), qPrintable(text));
    }
};

// Runs the tests without a GUI application; every dialog is scripted through FakeDialogs.
QTEST_GUILESS_MAIN(TstCsvExport)
#include "tst_csvexport.moc"
