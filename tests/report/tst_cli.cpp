// floka-cli report-demo: the test reports it writes load as layout files with every page, and
// its PDFs have one sheet per page in the report's orientation.
#include "core/report/demoreport.h"
#include "core/report/layoutfile.h"
#include "core/report/pagestore.h"
#include "support/cliprocess.h"

#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// What a test reads back from one CLI run: the exit code and both output streams.
struct Run
{
    int code = -1;
    QString out, err;
};

// Points the data folder into the test's own temporary home, so each run starts from an empty
// folder, then appends the test's arguments after the fixed options.
Run run(const QTemporaryDir& home, const QStringList& args)
{
    // The lines asserted below are the English ones.
    const CliRun c = runCli(QStringList{QStringLiteral("--data-dir"), home.filePath(QStringLiteral("data")),
                                        QStringLiteral("--lang"), QStringLiteral("en")} +
                            args);
    return Run{c.exitCode, c.out, c.err};
}

// Returns the whole file, or an empty array if it cannot be opened; an empty array then fails the
// %PDF check in the test.
QByteArray pdfBytes(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The lookahead skips /Type /Pages, the page tree node, so only page objects are counted and a
// seven-page file gives 7.
int countPdfPages(const QByteArray& data)
{
    static const QRegularExpression page(QStringLiteral("/Type\\s*/Page(?![s])"));
    return int(QString::fromLatin1(data).count(page));
}

} // namespace

class TestReportCli : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Covers a single page, a multi-page report and the landscape switch, which is the only way
    // the CLI gets a Quer report.
    void layoutFileHoldsEveryPage_data()
    {
        QTest::addColumn<int>("pages");
        QTest::addColumn<bool>("landscape");
        QTest::newRow("one page") << 1 << false;
        QTest::newRow("twelve pages") << 12 << false;
        QTest::newRow("landscape") << 3 << true;
    }
    void layoutFileHoldsEveryPage()
    {
        QFETCH(int, pages);
        QFETCH(bool, landscape);
        QTemporaryDir home;
        const QString out = home.filePath(QStringLiteral("demo.qdx"));
        QStringList args{QStringLiteral("report-demo"), QStringLiteral("--pages"), QString::number(pages),
                         QStringLiteral("--out"), out};
        if (landscape) args << QStringLiteral("--landscape");
        const Run r = run(home, args);
        QVERIFY2(r.code == 0, qPrintable(r.err));
        // The success line names both the output path and the page count, for example "Pages
        // written to …/demo.qdx: 12".
        QVERIFY(r.out.contains(QStringLiteral("Pages written to %1: %2").arg(out, QString::number(pages))));

        PageStore loaded;
        // Loading returns the number of pages read, which must match the number the CLI was asked
        // for.
        QCOMPARE(LayoutFile::DateiLaden(loaded, out, nullptr, QString()), pages);
        QCOMPARE(loaded.ausrichtung, landscape ? QStringLiteral("Quer") : QStringLiteral("Hoch"));
        // The same pages as the composer builds in memory.
        PageStore built;
        QVERIFY(DemoReport::compose(built, pages, loaded.ausrichtung));
        for (int p = 1; p <= pages; ++p)
            QCOMPARE(loaded.page(p), built.page(p));
        // One page past the end stays empty, so the file holds no extra pages.
        QVERIFY(loaded.page(pages + 1).isEmpty());
    }

    // Seven pages in portrait, checked by the page count and the A4 media box.
    void pdfHasOneSheetPerPage()
    {
        QTemporaryDir home;
        const QString out = home.filePath(QStringLiteral("demo.pdf"));
        const Run r = run(home, {QStringLiteral("report-demo"), QStringLiteral("--pages"),
                                 QStringLiteral("7"), QStringLiteral("--out"), out});
        QVERIFY2(r.code == 0, qPrintable(r.err));
        const QByteArray pdf = pdfBytes(out);
        QVERIFY(pdf.startsWith("%PDF"));
        QCOMPARE(countPdfPages(pdf), 7);
        // Portrait A4: the media box is 595 x 842 points.
        QVERIFY(QString::fromLatin1(pdf).contains(
            QRegularExpression(QStringLiteral("/MediaBox \\[0 0 595[.0-9]* 842"))));
    }

    // Each row leaves out or breaks one option: no --out, zero pages, 5001 pages, and an extension
    // that is neither .qdx nor .pdf.
    void badOptionsAreRefused_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::newRow("no output") << QStringList{QStringLiteral("--pages"), QStringLiteral("2")};
        QTest::newRow("zero pages") << QStringList{QStringLiteral("--pages"), QStringLiteral("0"),
                                                   QStringLiteral("--out"), QStringLiteral("x.qdx")};
        QTest::newRow("beyond the store") << QStringList{QStringLiteral("--pages"), QStringLiteral("5001"),
                                                         QStringLiteral("--out"), QStringLiteral("x.qdx")};
        QTest::newRow("other extension") << QStringList{QStringLiteral("--pages"), QStringLiteral("2"),
                                                        QStringLiteral("--out"), QStringLiteral("x.txt")};
    }
    void badOptionsAreRefused()
    {
        QFETCH(QStringList, args);
        QTemporaryDir home;
        const Run r = run(home, QStringList{QStringLiteral("report-demo")} + args);
        // Exit code 2 marks refused options, which is distinct from the code 1 that a failed write
        // gives in unwritableOutputFails.
        QCOMPARE(r.code, 2);
        // Errors start with the command name, so the test checks for that prefix rather than the
        // exact wording.
        QVERIFY(r.err.contains(QStringLiteral("report-demo:")));
    }

    void unwritableOutputFails()
    {
        QTemporaryDir home;
        // The folder missing does not exist under the temporary home, so both the layout writer
        // and the PDF writer must fail to create the file.
        for (const QString& name : {QStringLiteral("missing/demo.qdx"), QStringLiteral("missing/demo.pdf")}) {
            const Run r = run(home, {QStringLiteral("report-demo"), QStringLiteral("--pages"),
                                     QStringLiteral("2"), QStringLiteral("--out"), home.filePath(name)});
            QCOMPARE(r.code, 1);
            QVERIFY(!r.err.isEmpty());
        }
    }
};

// Runs without a GUI, since this test only starts processes and reads files.
QTEST_GUILESS_MAIN(TestReportCli)
#include "tst_cli.moc"
