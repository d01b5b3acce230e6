// Every German text the program passes to the translator must have a complete row in
// resources/i18n/*.tsv, or the user sees German in every other language. The texts are found
// by scanning the sources for the translate calls, not from a list kept by hand.

#include "core/i18n/qttranslations.h"
#include "core/i18n/translator.h"
#include "sourcescan.h"
#include "support/testenv.h"
#include "tsv.h"

#include <QDialogButtonBox>
#include <QDir>
#include <QDirIterator>
#include <QFileDialog>
#include <QPushButton>
#include <QFile>
#include <QHash>
#include <QRegularExpression>
#include <QSet>
#include <QtTest>

using namespace SourceScan;

class TstCompleteness : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Each row holds a piece of code, the texts scan must return as readable literals in that
    // order, and how many Found entries must come back with literal=false.
    void scannerFindsTheCallForms_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QStringList>("texts");
        QTest::addColumn<int>("unreadable");
        // The text sits inside the QStringLiteral wrapper, yet the call's text is that of the
        // literal.
        QTest::newRow("data module") << QStringLiteral("x = dm.tr(QStringLiteral(\"Waage einlesen\"));")
                                     << QStringList{QStringLiteral("Waage einlesen")} << 0;
        QTest::newRow("plain literal") << QStringLiteral("dialogs.tr(\"Ja\")") << QStringList{QStringLiteral("Ja")} << 0;
        QTest::newRow("translator with note")
            << QStringLiteral("translator.translate(QStringLiteral(\"Stall\"), QString())")
            << QStringList{QStringLiteral("Stall")} << 0;
        QTest::newRow("spread over lines") << QStringLiteral("m_dm.tr(\n    QStringLiteral(\"Gewicht\")\n)")
                                           << QStringList{QStringLiteral("Gewicht")} << 0;
        // The code column holds the escapes as written in a source (\n, \", \\), while texts holds
        // their run-time meaning: a real line break, plain quotes, one backslash and the trailing
        // blank. This row checks the unescaping that scan applies.
        QTest::newRow("escapes") << QStringLiteral("tr(QStringLiteral(\"Zeile 1\\nZeile \\\"2\\\" \\\\ %1 \"))")
                                 << QStringList{QStringLiteral("Zeile 1\nZeile \"2\" \\ %1 ")} << 0;
        QTest::newRow("UTF-8 text") << QStringLiteral("tr(QStringLiteral(\"Kükenwiegung\"))")
                                    << QStringList{QStringLiteral("Kükenwiegung")} << 0;
        // Adjacent literals split over lines must come back joined into one text, as the compiler
        // joins them. The QLatin1Char('.') after the call is no part of the text.
        QTest::newRow("adjacent literals are one text")
            << QStringLiteral("tr(QStringLiteral(\"Waage nicht \"\n    \"gefunden\")) + QLatin1Char('.')")
            << QStringList{QStringLiteral("Waage nicht gefunden")} << 0;
        QTest::newRow("two calls on a line") << QStringLiteral("tr(QStringLiteral(\"vom\")) + tr(\"Version\")")
                                             << QStringList{QStringLiteral("vom"), QStringLiteral("Version")} << 0;
        // A variable argument yields no Found at all, not an unreadable one. The expected empty
        // result also shows that m_tr( is not taken as a translate call.
        QTest::newRow("variable is not a text") << QStringLiteral("tr(german); m_tr(QStringLiteral(\"x\"))")
                                                << QStringList{} << 0;
        // A literal joined to a variable inside the call cannot be read as one text, so it yields
        // one Found with literal=false and no readable text.
        QTest::newRow("concatenation inside the call is reported")
            << QStringLiteral("tr(QStringLiteral(\"Stall \") + nr)") << QStringList{} << 1;
    }
    // Punctuation and joining words belong in the row: code that adds them around a translated
    // text is found; placeholders filled by .arg() and line breaks between texts are not joins.
    void scannerFindsJoinedText_data()
    {
        // The joined column holds the joined literal as it is written in the source, with its
        // wrapper, or an empty string when nothing is joined.
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("joined");
        QTest::newRow("question mark after")
            << QStringLiteral("dm.tr(QStringLiteral(\"Wollen Sie\")) + QLatin1Char('?')")
            << QStringLiteral("QLatin1Char('?')");
        QTest::newRow("colon and blank after")
            << QStringLiteral("tr(QStringLiteral(\"Versuch\")) + QStringLiteral(\": \") + n")
            << QStringLiteral("QStringLiteral(\": \")");
        // The .arg(k).arg(f(n, 2)) calls are skipped, nested parentheses included, so the literal
        // after the last .arg is the one joined to the text.
        QTest::newRow("after the placeholders")
            << QStringLiteral(
                   "tr(QStringLiteral(\"%1 von %2\")).arg(k).arg(f(n, 2)) + QStringLiteral(\", \")")
            << QStringLiteral("QStringLiteral(\", \")");
        QTest::newRow("plain literal after")
            << QStringLiteral("tr(\"Ja\") + \"!\"") << QStringLiteral("\"!\"");
        QTest::newRow("text before")
            << QStringLiteral("a + QStringLiteral(\" - \") + m_dm.tr(QStringLiteral(\"Auswertung\"))")
            << QStringLiteral("QStringLiteral(\" - \")");
        // Whole words after the text count as a join as well, not only punctuation.
        QTest::newRow("English after German")
            << QStringLiteral("tr(QStringLiteral(\"Serienummer wurde übernommen!\")) + "
                              "QStringLiteral(\"Please restart\")")
            << QStringLiteral("QStringLiteral(\"Please restart\")");
        // A placeholder filled by .arg is part of the row's own text, so it is no join.
        QTest::newRow("placeholder filled")
            << QStringLiteral("tr(QStringLiteral(\"Seite %1\")).arg(s)") << QString();
        // A variable after the text is no literal, so nothing is reported.
        QTest::newRow("a value after")
            << QStringLiteral("tr(QStringLiteral(\"Gewicht\")) + unitLabel") << QString();
        // A line break between two texts is layout and allowed, as the header of joinedText
        // states.
        QTest::newRow("line break after")
            << QStringLiteral("tr(QStringLiteral(\"Neue Waage!\")) + QLatin1Char('\\n') + x") << QString();
        QTest::newRow("line break before")
            << QStringLiteral("x + QStringLiteral(\"\\n\") + tr(QStringLiteral(\"Ja\"))") << QString();
        // Here the translated text is an argument of another string's .arg, with nothing glued to
        // it.
        QTest::newRow("argument of a format")
            << QStringLiteral("label.arg(tr(QStringLiteral(\"Datei\")))") << QString();
    }
    void scannerFindsJoinedText()
    {
        QFETCH(QString, code);
        QFETCH(QString, joined);
        // Only the first Found is checked, and each row holds exactly one translate call.
        const QList<Found> found = scan(code, QStringLiteral("x.cpp"));
        QVERIFY(!found.isEmpty());
        QCOMPARE(found.first().joined, joined);
    }

    void scannerFindsTheCallForms()
    {
        QFETCH(QString, code);
        QFETCH(QStringList, texts);
        QFETCH(int, unreadable);
        QStringList got;
        int bad = 0;
        // Readable and unreadable finds are split, so a row can expect texts and unreadable calls
        // at the same time.
        for (const Found& f : scan(code, QStringLiteral("x.cpp"))) {
            if (f.literal)
                got << f.text;
            else
                ++bad;
        }
        // The comparison is of ordered lists, so the scan must keep the order in which the calls
        // appear in the source.
        QCOMPARE(got, texts);
        QCOMPARE(bad, unreadable);
    }

    // The scan of floka-cli's output statements: what it lets through and what it reports.
    void cliScanFindsUntranslatedLines_data()
    {
        // Each row holds a piece of floka-cli code and the literals untranslatedOutput must report
        // for it, in source order.
        QTest::addColumn<QString>("code");
        QTest::addColumn<QStringList>("reported");
        const QStringList none;
        QTest::newRow("English label")
            << QStringLiteral("Cli::out() << \"stored series: \" << n << Qt::endl;")
            << QStringList{QStringLiteral("stored series: ")};
        QTest::newRow("translated")
            << QStringLiteral("Cli::out() << Cli::tr(QStringLiteral(\"Messreihen: %1\")).arg(n);") << none;
        QTest::newRow("data module translates")
            << QStringLiteral("out << dm.tr(QStringLiteral(\"Ja\")) << '\\n';") << none;
        // Neither ": " nor " / " holds a word, and '\n' is a character literal, so nothing is
        // reported.
        QTest::newRow("punctuation and numbers")
            << QStringLiteral("Cli::err() << \": \" << 5 << \" / \" << '\\n';") << none;
        // The 'f' format flag of QString::number and the ',' are both expected to pass.
        QTest::newRow("format flag") << QStringLiteral("Cli::out() << QString::number(v, 'f', 2) << ',';")
                                     << none;
        // "export: " passes because export is in the command list this test hands to the scan, and
        // a command name as a line prefix is allowed.
        QTest::newRow("command prefix")
            << QStringLiteral("Cli::err() << \"export: \" << Cli::tr(x);") << none;
        // A prefix made of a command and a subcommand passes as well, since flock is in the list.
        QTest::newRow("command and subcommand prefix")
            << QStringLiteral("Cli::err() << \"flock checkin: \" << Cli::tr(x);") << none;
        // "error" is in no command list, so "error: " is a label and is reported.
        QTest::newRow("not a command")
            << QStringLiteral("Cli::err() << \"error: \" << text;") << QStringList{QStringLiteral("error: ")};
        QTest::newRow("option name in a format")
            << QStringLiteral(
                   "Cli::err() << Cli::tr(QStringLiteral(\"%1 fehlt\")).arg(QStringLiteral(\"--out\"));")
            << none;
        // A word glued after a translated text is reported, since that word reaches the user
        // untranslated.
        QTest::newRow("word after the translated text")
            << QStringLiteral("Cli::err() << Cli::tr(QStringLiteral(\"Fertig\")) << \" (done)\";")
            << QStringList{QStringLiteral(" (done)")};
        QTest::newRow("choice of English words")
            << QStringLiteral("Cli::out() << (on ? \"on\" : \"off\") << Qt::endl;")
            << QStringList{QStringLiteral("on"), QStringLiteral("off")};
        // o is bound to Cli::out() by reference, so a statement that writes to o counts as output
        // too.
        QTest::newRow("reference to the stream")
            << QStringLiteral("auto& o = Cli::out();\nint f() { o << \"written to \" << path; }")
            << QStringList{QStringLiteral("written to ")};
        // A stream chosen by a ?: between err() and out() still counts as an output statement.
        QTest::newRow("stream chosen by a condition")
            << QStringLiteral("(bad ? Cli::err() : Cli::out()) << \"sending\" << Qt::endl;")
            << QStringList{QStringLiteral("sending")};
        QTest::newRow("statement over lines")
            << QStringLiteral("Cli::out() << n\n    << \"pages\"\n    << Qt::endl;")
            << QStringList{QStringLiteral("pages")};
        QTest::newRow("not written") << QStringLiteral(
                                            "const QString s = QStringLiteral(\"--series\"); x = \"abc\";")
                                     << none;
        // A quoted text inside a comment is blanked by the lexer and so never reported.
        QTest::newRow("comment") << QStringLiteral("Cli::out() << n; // \"stored series\"") << none;
        // The header is expected to pass. o refers to Cli::out(), but this header is a
        // machine-readable line of the kind machineReadable() lists, and the reference is declared
        // only after the statement that uses it.
        QTest::newRow("machine-readable header")
            << QStringLiteral("o << \"id,name,days,first_day,last_day\\n\";\nauto& o = Cli::out();") << none;
    }
    void cliScanFindsUntranslatedLines()
    {
        QFETCH(QString, code);
        QFETCH(QStringList, reported);
        QStringList got;
        // The scan gets just export and flock as command names, so these rows do not depend on the
        // real sources.
        for (const Printed& p :
             untranslatedOutput(code, QStringLiteral("x.cpp"),
                                {QStringLiteral("export"), QStringLiteral("flock")}, machineReadable()))
            got << p.text;
        QCOMPARE(got, reported);
    }

    // Every line floka-cli writes for a person goes through the translator; only the help and
    // usage texts (kept apart from the output statements), option names, command names and the
    // machine-readable outputs stay as they are.
    void everyCliLineIsTranslated()
    {
        const QDir dir(sourcePath(QStringLiteral("src/cli")));
        const QStringList files = dir.entryList({QStringLiteral("*.cpp")}, QDir::Files, QDir::Name);
        // This guard stops a wrong source path from giving an empty file list, which would let the
        // test pass with nothing checked.
        QVERIFY2(files.contains(QStringLiteral("cmd_scale.cpp")), qPrintable(dir.path()));
        QString all;
        for (const QString& f : files) {
            QFile file(dir.filePath(f));
            QVERIFY(file.open(QIODevice::ReadOnly));
            // The files are joined only to find the registered command names. The scan itself then
            // runs file by file, so each fault names its own file.
            all += QString::fromUtf8(file.readAll());
        }
        // The command names, as the commands register themselves, and the program's own.
        QStringList commands{QStringLiteral("floka-cli")};
        // The pattern matches CliRegistrar reg({QStringLiteral("name") with any whitespace between
        // the tokens. It captures only the first name in the braces, made of lowercase letters and
        // hyphens. For example, CliRegistrar reg({QStringLiteral("report-demo"), ... captures
        // report-demo.
        static const QRegularExpression reg(
            QStringLiteral("CliRegistrar\\s+reg\\s*\\(\\s*\\{\\s*QStringLiteral\\(\\s*\"([a-z-]+)\"\\s*\\)"));
        for (auto it = reg.globalMatch(all); it.hasNext();)
            commands << it.next().captured(1);
        // If scale or export is missing here, the pattern no longer matches the way the commands
        // register. Their prefixes would then be reported as faults.
        QVERIFY2(commands.contains(QStringLiteral("scale")) && commands.contains(QStringLiteral("export")),
                 qPrintable(commands.join(QLatin1Char(' '))));
        QStringList faults;
        int statements = 0;
        for (const QString& f : files) {
            QFile file(dir.filePath(f));
            QVERIFY(file.open(QIODevice::ReadOnly));
            const QString source = QString::fromUtf8(file.readAll());
            // This count of "<<" is a rough measure that output code was read at all. The check
            // against 50 below turns a broken read into a failure.
            statements += int(source.count(QLatin1String("<<")));
            for (const Printed& p :
                 untranslatedOutput(source, QStringLiteral("src/cli/") + f, commands, machineReadable()))
                faults << QStringLiteral("%1: \"%2\" is written untranslated").arg(p.where, p.text);
        }
        QVERIFY2(statements > 50, qPrintable(QString::number(statements)));
        failWithList(QStringLiteral("floka-cli lines outside the translator"), faults);
    }

    // The scan of the windows' sources: what it lets through and what it reports.
    void widgetScanFindsUntranslatedTexts_data()
    {
        // Each row holds a piece of window code and the literals untranslatedWidgetTexts must
        // report for it, in source order.
        QTest::addColumn<QString>("code");
        QTest::addColumn<QStringList>("reported");
        const QStringList none;
        QTest::newRow("English label")
            << QStringLiteral("m_loading = new QLabel(QStringLiteral(\"Loading...\"), this);")
            << QStringList{QStringLiteral("Loading...")};
        // German texts shown without the translator are reported as well, not only English ones.
        QTest::newRow("German caption") << QStringLiteral("box->setTitle(QStringLiteral(\"Kalibrierung\"));")
                                        << QStringList{QStringLiteral("Kalibrierung")};
        QTest::newRow("translated") << QStringLiteral("b->setText(m_dm.tr(QStringLiteral(\"Schließen\")));")
                                    << none;
        QTest::newRow("menu entry") << QStringLiteral("menu->addAction(QStringLiteral(\"Debug\"));")
                                    << QStringList{QStringLiteral("Debug")};
        // Only the entry outside tr is reported: the tr call is the nearest call around "Tara", so
        // it belongs to tr.
        QTest::newRow("entries of a box")
            << QStringLiteral("c->addItems({QStringLiteral(\"kein Tara\"), tr(QStringLiteral(\"Tara\"))});")
            << QStringList{QStringLiteral("kein Tara")};
        QTest::newRow("error box")
            << QStringLiteral("m_dm.dialogs().showError(QStringLiteral(\"Fehler: nichts gelesen\"));")
            << QStringList{QStringLiteral("Fehler: nichts gelesen")};
        QTest::newRow("word glued to a translated text")
            << QStringLiteral("l->setText(tr(QStringLiteral(\"Gewicht\")) + QStringLiteral(\" in g\"));")
            << QStringList{QStringLiteral(" in g")};
        // " %" holds no word, so a number with a percent sign passes.
        QTest::newRow("number and punctuation")
            << QStringLiteral("l->setText(QString::number(n) + QStringLiteral(\" %\"));") << none;
        // QIcon and QKeySequence are the nearest calls around their literals, so a path and a
        // shortcut are no shown text.
        QTest::newRow("icon and shortcut")
            << QStringLiteral("m->addAction(QIcon(QStringLiteral(\":/ui/icons/print.svg\")), t, "
                              "QKeySequence(QStringLiteral(\"Ctrl+P\")));")
            << none;
        QTest::newRow("object name") << QStringLiteral("b->setObjectName(QStringLiteral(\"btnClose\"));")
                                     << none;
        QTest::newRow("date format") << QStringLiteral(
                                            "l->setText(d.toString(QStringLiteral(\"dd.MM.yyyy\")));")
                                     << none;
        // The expected empty result rests on keptTextSet() holding "Floka" as a bare text that is
        // kept in every window.
        QTest::newRow("kept everywhere")
            << QStringLiteral("setWindowTitle(QStringLiteral(\"Floka\"));") << none;
        // This text is kept only for another file, in the "file: text" form, so in x.cpp it is
        // still reported.
        QTest::newRow("kept in another file only")
            << QStringLiteral("l->setText(QStringLiteral(\"AD 1 kg: %1\").arg(v));")
            << QStringList{QStringLiteral("AD 1 kg: %1")};
        // "FrameSwatch" belongs to the swatch call around it, not to addRow, so it is no shown
        // text.
        QTest::newRow("inside a call of its own")
            << QStringLiteral("f->addRow(tr(QStringLiteral(\"Farbe\")), swatch(\"FrameSwatch\", c));")
            << none;
        // The braces of the QStringList are looked through, so both entries count as arguments of
        // addItems.
        QTest::newRow("list of entries")
            << QStringLiteral(
                   "c->addItems(QStringList{QStringLiteral(\"0: normal\"), QStringLiteral(\"1: Flash\")});")
            << QStringList{QStringLiteral("0: normal"), QStringLiteral("1: Flash")};
        // Both arms of the ?: lie inside setText, so both are reported.
        QTest::newRow("choice of words")
            << QStringLiteral("b->setText(on ? QStringLiteral(\"An\") : QStringLiteral(\"Aus\"));")
            << QStringList{QStringLiteral("An"), QStringLiteral("Aus")};
        // The literal's nearest call is arg, so it is a value filled into a translated text, not a
        // text of its own.
        QTest::newRow("filled in by arg")
            << QStringLiteral(
                   "l->setText(tr(QStringLiteral(\"%1 von %2\")).arg(QStringLiteral(\"Floka\"), n));")
            << none;
        QTest::newRow("comment") << QStringLiteral("l->setText(t); // \"Loading...\"") << none;
    }
    void widgetScanFindsUntranslatedTexts()
    {
        QFETCH(QString, code);
        QFETCH(QStringList, reported);
        QStringList got;
        // keptTextSet() is passed as the allowed set. keptTexts() holds the same entries together
        // with their reasons.
        for (const Printed& p : untranslatedWidgetTexts(code, QStringLiteral("x.cpp"), keptTextSet()))
            got << p.text;
        QCOMPARE(got, reported);
    }

    // Every text a window puts on a widget goes through the translator, German and English alike;
    // the few kept on purpose are listed with their reason in keptTexts().
    void everyWindowTextIsTranslated()
    {
        const QString ui = sourcePath(QStringLiteral("src/ui"));
        QVERIFY2(QDir(ui).exists(), qPrintable(ui));
        QStringList faults;
        int files = 0;
        // Subdirectories are included, so windows in nested folders of src/ui are checked too.
        QDirIterator it(ui, {QStringLiteral("*.cpp")}, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            QFile f(path);
            QVERIFY(f.open(QIODevice::ReadOnly));
            ++files;
            // A path relative to the source root, such as src/ui/x.cpp, is what the fault messages
            // name.
            const QString rel = QDir(sourcePath(QString())).relativeFilePath(path);
            for (const Printed& p :
                 untranslatedWidgetTexts(QString::fromUtf8(f.readAll()), rel, keptTextSet()))
                faults << QStringLiteral("%1: \"%2\" is shown untranslated").arg(p.where, p.text);
        }
        // Fewer than 21 files means the tree was not found whole, so the test fails rather than
        // passing on too few files.
        QVERIFY2(files > 20, qPrintable(QString::number(files)));
        failWithList(QStringLiteral("window texts outside the translator"), faults);
    }

    void everyTranslatedTextHasACompleteRow()
    {
        QStringList problems, files;
        // The parse problems are left out here; rowsAreWellFormed reports them.
        const QList<TranslationTsv::Row> rows = allRows(&problems, &files);
        QHash<QString, TranslationTsv::Row> byKey;
        for (const TranslationTsv::Row& r : rows)
            byKey.insert(r.key.toLower(), r);

        const QString src = sourcePath(QStringLiteral("src"));
        QVERIFY2(QDir(src).exists(), qPrintable(src));
        QStringList faults;
        int texts = 0;
        // Headers are scanned too, because translate calls can stand in inline code.
        QDirIterator it(src, {QStringLiteral("*.cpp"), QStringLiteral("*.h")}, QDir::Files,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            QFile f(path);
            QVERIFY(f.open(QIODevice::ReadOnly));
            const QString rel = QDir(sourcePath(QString())).relativeFilePath(path);
            for (const Found& found : scan(QString::fromUtf8(f.readAll()), rel)) {
                // An unreadable call is reported and is not counted in texts.
                if (!found.literal) {
                    faults << QStringLiteral("%1: the call must hold exactly one literal: %2").arg(found.where, found.text);
                    continue;
                }
                ++texts;
                // The key is computed from the German text the same way rowsAreWellFormed checks
                // the stored keys, so a lookup succeeds only for rows whose key is right.
                const QString key = translationKey(found.text);
                // A text made only of blanks, or one that yields no key, cannot be found by the
                // translator.
                if (found.text.trimmed().isEmpty() || key.isEmpty()) {
                    faults << QStringLiteral("%1: \"%2\" has no key: the translator shows nothing for it")
                                  .arg(found.where, found.text);
                    continue;
                }
                const auto row = byKey.constFind(key.toLower());
                if (row == byKey.constEnd()) {
                    faults << QStringLiteral("%1: \"%2\" has no row (key %3)").arg(found.where, found.text, key);
                    continue;
                }
                // A join is reported only once the row exists, so one text never gets both a
                // missing-row and a joined fault.
                if (!found.joined.isEmpty())
                    faults << QStringLiteral("%1: \"%2\" is joined to %3 in the code: put it in the row")
                                  .arg(found.where, found.text, found.joined);
                // Every language column must be filled, German included. The message points at the
                // row's own file and line.
                if (row->en.isEmpty() || row->zh.isEmpty() || row->ru.isEmpty() || row->es.isEmpty() || row->de.isEmpty())
                    faults << QStringLiteral("%1: \"%2\": row %3:%4 lacks a language")
                                  .arg(found.where, found.text, row->file)
                                  .arg(row->line);
            }
        }
        // The foundation alone passes more than a handful of texts: an empty scan is a broken scan.
        QVERIFY2(texts >= 10, qPrintable(QStringLiteral("only %1 texts found").arg(texts)));
        failWithList(QStringLiteral("translated texts without a complete row"), faults);
    }

    void rowsAreWellFormed()
    {
        QStringList problems, files;
        const QList<TranslationTsv::Row> rows = allRows(&problems, &files);
        // This guard makes sure the folder was read: without common.tsv the checks below would
        // pass on too few rows.
        QVERIFY2(files.contains(QStringLiteral("common.tsv")), qPrintable(files.join(QLatin1Char(' '))));
        // The faults start from the parse problems of allRows, so malformed lines are reported
        // together with the faults found in the rows.
        QStringList faults = problems;
        for (const TranslationTsv::Row& r : rows) {
            const QString where = r.file + QLatin1Char(':') + QString::number(r.line);
            const QString key = translationKey(r.de);
            // The stored key must equal the one computed from the German text, so an edit to a
            // German text also needs a new key.
            if (r.key != key)
                faults << QStringLiteral("%1: key %2 should be %3").arg(where, r.key, key);
            const QList<QPair<QString, QString>> langs = {
                {QStringLiteral("en"), r.en}, {QStringLiteral("zh"), r.zh}, {QStringLiteral("ru"), r.ru},
                {QStringLiteral("es"), r.es}};
            for (const auto& [code, text] : langs) {
                // A blank text gives one fault, and the placeholder and blank checks for that
                // language are skipped.
                if (text.trimmed().isEmpty()) {
                    faults << QStringLiteral("%1: no %2 text for \"%3\"").arg(where, code, r.de);
                    continue;
                }
                // The placeholders found by placeholders() must match between the translation and
                // the German text. For example, "%1 von %2" needs %1 and %2 in every language.
                if (placeholders(text) != placeholders(r.de))
                    faults << QStringLiteral("%1: the %2 text \"%3\" has other placeholders than \"%4\"")
                                  .arg(where, code, text, r.de);
                // Blanks at the ends are kept because the code joins texts at run time. A German
                // text "Gewicht: " ending in a blank needs that blank in each language.
                if (leadingBlanks(text) != leadingBlanks(r.de) || trailingBlanks(text) != trailingBlanks(r.de))
                    faults << QStringLiteral("%1: the %2 text \"%3\" does not keep the blanks at the ends of \"%4\"")
                                  .arg(where, code, text, r.de);
            }
        }
        failWithList(QStringLiteral("faulty rows"), faults);
    }

    // A glossary term is written one way per language wherever its German word stands: a row
    // that uses another word for it reads as a different thing. scope: rows of that file only,
    // or "!file" for every other file (the lab balance of the chick windows is not the scale; the
    // printout header's "Standort" is a town).
    void glossaryTermsAreTranslatedAlike_data()
    {
        // german is the word searched for in the German text, scope limits the files as the
        // comment above describes, lang picks the column, and term must stand in that column.
        QTest::addColumn<QString>("german");
        QTest::addColumn<QString>("scope");
        QTest::addColumn<QString>("lang");
        QTest::addColumn<QString>("term");
        QTest::newRow("Zwangstara zh") << "Zwangstara" << "" << "zh" << "强制去皮";
        QTest::newRow("Zwangstara ru") << "Zwangstara" << "" << "ru" << "принудительное тарирование";
        QTest::newRow("Standort zh") << "Standort" << "!printout.tsv" << "zh" << "站点";
        QTest::newRow("Standort es") << "Standort" << "!printout.tsv" << "es" << "ubicación";
        // The term is matched as a substring without regard to case, so a stem like this one
        // matches every inflected ending.
        QTest::newRow("Standort ru") << "Standort" << "!printout.tsv" << "ru" << "площадк";
        QTest::newRow("Sollkurve zh") << "Sollkurve" << "" << "zh" << "目标体重曲线";
        QTest::newRow("Sollkurve es") << "Sollkurve" << "" << "es" << "peso objetivo";
        QTest::newRow("Herde zh") << "Herde" << "" << "zh" << "鸡群";
        // The lowercase word still matches a capitalised "Stammdaten", and it also matches the
        // word inside a compound.
        QTest::newRow("Stammdaten es") << "stammdaten" << "" << "es" << "datos del lote";
        QTest::newRow("Stammdaten zh") << "stammdaten" << "" << "zh" << "基本资料";
        QTest::newRow("Check-Out ru") << "Check-Out" << "" << "ru" << "вывоз";
        QTest::newRow("Check-Out zh") << "Check-Out" << "" << "zh" << "出栏";
        QTest::newRow("Konfidenz ru") << "Konfidenz" << "" << "ru" << "ДИ 95 %";
        QTest::newRow("Konfidenz es") << "Konfidenz" << "" << "es" << "IC 95 %";
        QTest::newRow("Protokoll zh") << "Protokoll" << "chick.tsv" << "zh" << "日志";
        QTest::newRow("balance zh") << "Waage" << "chick.tsv" << "zh" << "天平";
        QTest::newRow("balance es") << "Waage" << "chick.tsv" << "es" << "balanza";
        QTest::newRow("balance en") << "Waage" << "chick.tsv" << "en" << "balance";
        QTest::newRow("scale zh") << "Waage" << "!chick.tsv" << "zh" << "秤";
        QTest::newRow("scale es") << "Waage" << "!chick.tsv" << "es" << "báscula";
    }
    void glossaryTermsAreTranslatedAlike()
    {
        QFETCH(QString, german);
        QFETCH(QString, scope);
        QFETCH(QString, lang);
        QFETCH(QString, term);
        QStringList problems, files;
        const QList<TranslationTsv::Row> rows = allRows(&problems, &files);
        QStringList faults;
        int checked = 0;
        for (const TranslationTsv::Row& r : rows) {
            // Here is how the scope works. With an empty scope no row is skipped. With "chick.tsv"
            // the rows of every other file are skipped. With "!chick.tsv" only the rows of
            // chick.tsv are skipped.
            if (scope.startsWith(QLatin1Char('!')) ? r.file == scope.mid(1) : !scope.isEmpty() && r.file != scope)
                continue;
            if (!r.de.contains(german, Qt::CaseInsensitive)) continue;
            // Any lang other than en, zh or ru falls through to the es column.
            const QString text = lang == QLatin1String("en")   ? r.en
                                 : lang == QLatin1String("zh") ? r.zh
                                 : lang == QLatin1String("ru") ? r.ru
                                                               : r.es;
            ++checked;
            if (!text.contains(term, Qt::CaseInsensitive))
                faults << QStringLiteral("%1:%2: \"%3\" says \"%4\" without \"%5\"")
                              .arg(r.file)
                              .arg(r.line)
                              .arg(r.de, text, term);
        }
        // This guard fails the test if no row in scope holds the word, so a row set that can never
        // match does not pass unnoticed.
        QVERIFY2(checked > 0, qPrintable(QStringLiteral("no row holds \"%1\"").arg(german)));
        failWithList(QStringLiteral("rows with another word"), faults);
    }

    // Qt's own dialogs (here the file chooser's buttons) follow the UI language, also when it
    // changes while the program runs.
    void qtDialogsSpeakTheUiLanguage_data()
    {
        // pos is a UiLanguage value stored as an int, the form installQtTranslations takes.
        QTest::addColumn<int>("pos");
        QTest::addColumn<QString>("cancel");
        QTest::newRow("German") << int(UiLanguage::German) << "Abbrechen";
        QTest::newRow("Chinese") << int(UiLanguage::Chinese) << "取消";
        QTest::newRow("Russian") << int(UiLanguage::Russian) << "Отмена";
        QTest::newRow("Spanish") << int(UiLanguage::Spanish) << "Cancelar";
        // Data rows run in order, so this last row switches back to English after other languages
        // were loaded while the program runs.
        QTest::newRow("English again") << int(UiLanguage::English) << "Cancel";
    }
    void qtDialogsSpeakTheUiLanguage()
    {
        QFETCH(int, pos);
        QFETCH(QString, cancel);
        // This installs Qt's own translations for the chosen language and fails if none are found
        // in qtTranslationsDir().
        QVERIFY2(UiLanguage::installQtTranslations(pos),
                 qPrintable(QStringLiteral("no Qt translations in %1").arg(UiLanguage::qtTranslationsDir())));
        QFileDialog dialog;
        // The non-native dialog builds Qt's own widgets, so findChild can reach its
        // QDialogButtonBox.
        dialog.setOption(QFileDialog::DontUseNativeDialog);
        const auto* box = dialog.findChild<QDialogButtonBox*>();
        QVERIFY(box);
        const QPushButton* button = box->button(QDialogButtonBox::Cancel);
        QVERIFY(button);
        // The '&' markers of the shortcut letters are removed before comparing, so "&Abbrechen"
        // compares as "Abbrechen".
        QCOMPARE(button->text().remove(QLatin1Char('&')), cancel);
    }

    void noKeyIsGivenTwice()
    {
        QStringList problems, files;
        const QList<TranslationTsv::Row> rows = allRows(&problems, &files);
        QHash<QString, QString> first;
        QStringList faults;
        for (const TranslationTsv::Row& r : rows) {
            const QString where = r.file + QLatin1Char(':') + QString::number(r.line);
            // Keys match without regard to case, so "OK" and "Ok" are one key.
            const QString folded = translationKey(r.de).toLower();
            // The first row with a key records its location. Each later row with that folded key
            // is reported and points back to the first. The key is computed from r.de, so two rows
            // whose stored keys differ still collide when their German texts give one key.
            if (first.contains(folded))
                faults << QStringLiteral("%1: key %2 is already given in %3").arg(where, r.key, first.value(folded));
            else
                first.insert(folded, where);
        }
        failWithList(QStringLiteral("keys given twice"), faults);
    }
};

// QTEST_MAIN provides the application object that the QFileDialog in qtDialogsSpeakTheUiLanguage
// needs.
QTEST_MAIN(TstCompleteness)
#include "tst_completeness.moc"
