// Every German text the program passes to the translator must have a complete row in
// resources/i18n/*.tsv, or the user sees German in every other language. The texts are found
// by scanning the sources for the translate calls, not from a list kept by hand.

#include "core/i18n/qttranslations.h"
#include "core/i18n/translator.h"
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

namespace {

struct Found
{
    QString where; // file:line
    QString text;  // as the program passes it at run time
    bool literal = true; // false: the call holds something the scan cannot read
    QString joined;      // text the code puts right before or after the translated text
};

// Past the call's closing parenthesis: skips the .arg(...) calls that fill the placeholders.
qsizetype afterArgs(const QString& source, qsizetype pos)
{
    static const QRegularExpression arg(QStringLiteral("\\G\\s*\\.arg\\("));
    for (;;) {
        const QRegularExpressionMatch m = arg.match(source, pos);
        if (!m.hasMatch()) return pos;
        qsizetype i = m.capturedEnd();
        int depth = 1;
        for (; i < source.size() && depth > 0; ++i) {
            if (source.at(i) == QLatin1Char('('))
                ++depth;
            else if (source.at(i) == QLatin1Char(')'))
                --depth;
        }
        pos = i;
    }
}

// A literal the code joins to a translated text: punctuation, blanks or words that belong in the
// translated row, where each language writes them its own way. A line break between two whole
// texts is layout and allowed.
QString joinedText(const QString& source, qsizetype start, qsizetype end)
{
    static const QString literal = QStringLiteral(
        "(?:QStringLiteral\\(\\s*\"(?:[^\"\\\\\\n]|\\\\.)*\"\\s*\\)|QLatin1Char\\('(?:[^'\\\\]|\\\\.)+'\\)"
        "|QLatin1String\\(\\s*\"(?:[^\"\\\\\\n]|\\\\.)*\"\\s*\\)|QChar\\([^)]*\\)|u?\"(?:[^\"\\\\\\n]|\\\\.)*"
        "\")");
    static const QRegularExpression after(QStringLiteral("\\G\\s*\\+\\s*(%1)").arg(literal));
    static const QRegularExpression before(
        QStringLiteral("(%1)\\s*\\+\\s*(?:[A-Za-z_]\\w*(?:\\.|->))*$").arg(literal));
    static const QRegularExpression lineBreak(
        QStringLiteral("^(?:QLatin1Char\\('\\\\n'\\)|(?:QStringLiteral\\(|u?)\"\\\\n\"\\)?)$"));
    const QRegularExpressionMatch a = after.match(source, afterArgs(source, end));
    if (a.hasMatch() && !lineBreak.match(a.captured(1)).hasMatch()) return a.captured(1);
    const QString head = source.mid(qMax<qsizetype>(0, start - 200), qMin<qsizetype>(start, 200));
    const QRegularExpressionMatch b = before.match(head);
    if (b.hasMatch() && !lineBreak.match(b.captured(1)).hasMatch()) return b.captured(1);
    return QString();
}

// The run-time text of the inside of a C++ string literal.
QString unescapeCpp(const QString& s)
{
    QString r;
    for (qsizetype i = 0; i < s.size(); ++i) {
        const QChar c = s.at(i);
        if (c != QLatin1Char('\\') || i + 1 >= s.size()) {
            r += c;
            continue;
        }
        const QChar n = s.at(++i);
        switch (n.unicode()) {
        case 'n': r += QLatin1Char('\n'); break;
        case 't': r += QLatin1Char('\t'); break;
        case 'r': r += QLatin1Char('\r'); break;
        case '0': r += QChar(0); break;
        case 'u':
            r += QChar(char16_t(s.mid(i + 1, 4).toUShort(nullptr, 16)));
            i += 4;
            break;
        default: r += n; break; // \" \\ \' \?
        }
    }
    return r;
}

QList<Found> scan(const QString& source, const QString& file)
{
    // One string literal, or adjacent literals that the compiler joins into one.
    static const QString seq = QStringLiteral("((?:\"(?:[^\"\\\\\\n]|\\\\.)*\"\\s*)+)");
    static const QRegularExpression piece(QStringLiteral("\"((?:[^\"\\\\\\n]|\\\\.)*)\""));
    // tr(QStringLiteral("...")), tr("..."), translate(QStringLiteral("...")[, info]), translate("...")
    static const QRegularExpression call(
        QStringLiteral("\\b(?:tr|trNoop|translate)\\(\\s*(?:QStringLiteral\\(\\s*%1\\)|%1)\\s*[,)]").arg(seq));
    // Any call whose argument begins with a literal: those the pattern above misses hold more
    // than one literal.
    static const QRegularExpression start(QStringLiteral("\\b(?:tr|trNoop|translate)\\(\\s*(?:QStringLiteral\\(\\s*)?\""));
    auto lineOf = [&](qsizetype pos) -> QString { return file + QLatin1Char(':') + QString::number(source.left(pos).count(QLatin1Char('\n')) + 1); };

    QList<Found> out;
    QSet<qsizetype> matched;
    for (auto it = call.globalMatch(source); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        const QString literals = m.capturedStart(1) >= 0 ? m.captured(1) : m.captured(2);
        QString text;
        for (auto p = piece.globalMatch(literals); p.hasNext();)
            text += unescapeCpp(p.next().captured(1));
        // A call with a note (", info") ends at the comma; only a closed call can be joined.
        const bool closed = source.at(m.capturedEnd() - 1) == QLatin1Char(')');
        out.append({lineOf(m.capturedStart()), text, true,
                    closed ? joinedText(source, m.capturedStart(), m.capturedEnd()) : QString()});
        matched.insert(m.capturedStart());
    }
    for (auto it = start.globalMatch(source); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        if (!matched.contains(m.capturedStart()))
            out.append({lineOf(m.capturedStart()),
                        source.mid(m.capturedStart(), 60).section(QLatin1Char('\n'), 0, 0),
                        false,
                        {}});
    }
    return out;
}

QList<TranslationTsv::Row> allRows(QStringList* problems, QStringList* files)
{
    QList<TranslationTsv::Row> rows;
    const QDir dir(sourcePath(QStringLiteral("resources/i18n")));
    for (const QString& f : dir.entryList({QStringLiteral("*.tsv")}, QDir::Files, QDir::Name)) {
        const TranslationTsv::Result r = TranslationTsv::read(dir.filePath(f));
        rows << r.rows;
        *problems << r.problems;
        *files << f;
    }
    return rows;
}

QStringList placeholders(const QString& s)
{
    static const QRegularExpression re(QStringLiteral("%(?:\\d+|[sdf])"));
    QStringList l;
    for (auto it = re.globalMatch(s); it.hasNext();)
        l << it.next().captured();
    l.sort();
    return l;
}

QString leadingBlanks(const QString& s)
{
    qsizetype i = 0;
    while (i < s.size() && s.at(i).isSpace())
        ++i;
    return s.left(i);
}

QString trailingBlanks(const QString& s)
{
    qsizetype i = s.size();
    while (i > 0 && s.at(i - 1).isSpace())
        --i;
    return s.mid(i);
}

void failWithList(const QString& what, const QStringList& faults)
{
    for (const QString& f : faults)
        qWarning().noquote() << f;
    if (!faults.isEmpty())
        QFAIL(qPrintable(QStringLiteral("%1 %2 (listed above; first: %3)").arg(faults.size()).arg(what, faults.first())));
}

// --- what floka-cli writes for a person to read ---

// A source file with its comments blanked and its literals kept apart, so that statements can be
// found without being misled by a ';' or a "//" inside a text.
struct Lexed
{
    QString code; // the source, comments and literal contents replaced by blanks
    struct Literal
    {
        qsizetype pos = 0; // of the opening quote
        QString text;      // the run-time text
    };
    QList<Literal> literals;
};

Lexed lex(const QString& source)
{
    Lexed r;
    r.code = source;
    for (qsizetype i = 0; i < source.size();) {
        const QChar c = source.at(i);
        if (c == QLatin1Char('/') && source.mid(i, 2) == QLatin1String("//")) {
            const qsizetype end = source.indexOf(QLatin1Char('\n'), i);
            const qsizetype stop = end < 0 ? source.size() : end;
            for (qsizetype k = i; k < stop; ++k)
                r.code[k] = QLatin1Char(' ');
            i = stop;
        } else if (c == QLatin1Char('/') && source.mid(i, 2) == QLatin1String("/*")) {
            const qsizetype end = source.indexOf(QLatin1String("*/"), i + 2);
            const qsizetype stop = end < 0 ? source.size() : end + 2;
            for (qsizetype k = i; k < stop; ++k)
                if (source.at(k) != QLatin1Char('\n')) r.code[k] = QLatin1Char(' ');
            i = stop;
        } else if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
            qsizetype k = i + 1;
            while (k < source.size() && source.at(k) != c && source.at(k) != QLatin1Char('\n'))
                k += source.at(k) == QLatin1Char('\\') ? 2 : 1;
            if (c == QLatin1Char('"'))
                r.literals.append({i, unescapeCpp(source.mid(i + 1, k - i - 1))});
            else // a character literal counts as a text of one character
                r.literals.append({i, unescapeCpp(source.mid(i + 1, k - i - 1))});
            for (qsizetype m = i + 1; m < k && m < source.size(); ++m)
                r.code[m] = QLatin1Char(' ');
            i = k + 1;
        } else {
            ++i;
        }
    }
    return r;
}

// The end of the parenthesised group that opens at code[open].
qsizetype closingParen(const QString& code, qsizetype open)
{
    int depth = 0;
    for (qsizetype i = open; i < code.size(); ++i) {
        if (code.at(i) == QLatin1Char('('))
            ++depth;
        else if (code.at(i) == QLatin1Char(')') && --depth == 0)
            return i;
    }
    return code.size();
}

struct Printed
{
    QString where;
    QString text;
};

// The literals of one floka-cli source that reach standard output or standard error untranslated:
// every literal in a statement that writes to Cli::out() or Cli::err() (or a reference to one)
// and holds a word, unless it stands inside a translate call, is an option name ("--yes"), or
// names a command as the prefix of a line ("export: ", "target "). allowed: the texts that are
// machine-readable on purpose.
QList<Printed> untranslatedOutput(const QString& source, const QString& file, const QStringList& commands,
                                  const QSet<QString>& allowed)
{
    const Lexed lx = lex(source);
    const QString& code = lx.code;
    auto lineOf = [&](qsizetype pos) -> QString {
        return file + QLatin1Char(':') + QString::number(source.left(pos).count(QLatin1Char('\n')) + 1);
    };
    QStringList streams{QStringLiteral("Cli::out()"), QStringLiteral("Cli::err()")};
    static const QRegularExpression alias(
        QStringLiteral("auto\\s*&\\s*(\\w+)\\s*=\\s*Cli::(?:out|err)\\(\\)"));
    for (auto it = alias.globalMatch(code); it.hasNext();)
        streams << it.next().captured(1);
    QString names;
    for (const QString& s : streams)
        names += (names.isEmpty() ? QString() : QStringLiteral("|")) + QRegularExpression::escape(s);
    const QRegularExpression stream(QStringLiteral("(?<![\\w:.])(?:%1)(?!\\w)").arg(names));

    // The statements that write: from the last ';', '{' or '}' before a stream to the next ';'
    // outside parentheses.
    QList<QPair<qsizetype, qsizetype>> statements;
    for (auto it = stream.globalMatch(code); it.hasNext();) {
        const qsizetype at = it.next().capturedStart();
        qsizetype begin = at;
        while (begin > 0 && !QStringLiteral(";{}").contains(code.at(begin - 1)))
            --begin;
        qsizetype end = at;
        int depth = 0;
        for (; end < code.size(); ++end) {
            const QChar ch = code.at(end);
            if (ch == QLatin1Char('('))
                ++depth;
            else if (ch == QLatin1Char(')'))
                --depth;
            else if (ch == QLatin1Char(';') && depth <= 0)
                break;
            else if ((ch == QLatin1Char('{') || ch == QLatin1Char('}')) && depth <= 0)
                break;
        }
        if (!code.mid(begin, end - begin).contains(QLatin1String("<<"))) continue;
        if (statements.isEmpty() || statements.last() != qMakePair(begin, end))
            statements.append({begin, end});
    }
    // The insides of the translate calls.
    QList<QPair<qsizetype, qsizetype>> translated;
    static const QRegularExpression call(QStringLiteral("\\btr\\s*\\("));
    for (auto it = call.globalMatch(code); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        translated.append({m.capturedEnd() - 1, closingParen(code, m.capturedEnd() - 1)});
    }
    // Two letters make a word; a single one is a format flag ('f') or a unit.
    static const QRegularExpression letter(QStringLiteral("\\p{L}.*\\p{L}"),
                                           QRegularExpression::DotMatchesEverythingOption);
    static const QRegularExpression option(QStringLiteral("^--[a-z][a-z0-9-]*$"));
    static const QRegularExpression prefix(QStringLiteral("^([a-z][a-z-]*)(?: [a-z-]+)?(?:: | )$"));
    QList<Printed> out;
    for (const Lexed::Literal& l : lx.literals) {
        bool inStatement = false;
        for (const auto& [b, e] : statements)
            inStatement = inStatement || (l.pos >= b && l.pos < e);
        if (!inStatement || !l.text.contains(letter) || allowed.contains(l.text) ||
            option.match(l.text).hasMatch())
            continue;
        bool inCall = false;
        for (const auto& [b, e] : translated)
            inCall = inCall || (l.pos > b && l.pos < e);
        const QRegularExpressionMatch p = prefix.match(l.text);
        if (inCall || (p.hasMatch() && commands.contains(p.captured(1)))) continue;
        out.append({lineOf(l.pos), l.text});
    }
    return out;
}

// --- what the windows show ---

// The name of the call whose parentheses hold code[pos]. Wrappers that only make a string
// (QStringLiteral, QString, QLatin1String, a bare parenthesis) and the braces of a list are
// looked through; a block's brace ends the search with an empty name.
QString enclosingCall(const QString& code, qsizetype pos)
{
    static const QSet<QString> wrappers{QStringLiteral("QStringLiteral"), QStringLiteral("QString"),
                                        QStringLiteral("QLatin1String"), QStringLiteral("QStringList"),
                                        QString()};
    int parens = 0, braces = 0;
    for (qsizetype i = pos - 1; i >= 0; --i) {
        const QChar c = code.at(i);
        if (c == QLatin1Char(')')) {
            ++parens;
        } else if (c == QLatin1Char('}')) {
            ++braces;
        } else if (c == QLatin1Char('{')) {
            if (braces > 0) {
                --braces;
                continue;
            }
            qsizetype k = i;
            while (k > 0 && code.at(k - 1).isSpace())
                --k;
            const QChar before = k > 0 ? code.at(k - 1) : QChar();
            if (before != QLatin1Char('(') && before != QLatin1Char(',') && before != QLatin1Char('=') &&
                before != QLatin1Char('{') && !before.isLetterOrNumber())
                return QString();
        } else if (c == QLatin1Char('(')) {
            if (parens > 0) {
                --parens;
                continue;
            }
            qsizetype e = i;
            while (e > 0 && code.at(e - 1).isSpace())
                --e;
            qsizetype b = e;
            while (b > 0 && (code.at(b - 1).isLetterOrNumber() || code.at(b - 1) == QLatin1Char('_')))
                --b;
            const QString name = code.mid(b, e - b);
            if (!wrappers.contains(name)) return name;
        } else if (c == QLatin1Char(';') && parens == 0 && braces == 0) {
            return QString();
        }
    }
    return QString();
}

// The literals of one window source that reach the screen untranslated: a literal with a word
// in it whose nearest enclosing call puts text on a widget (setText, setWindowTitle, setToolTip,
// addAction, addItem(s), addRow, a widget's constructor, a message box...). Inside any other
// call (tr, arg, QIcon, QKeySequence, setObjectName, toString...) it is no shown text of its
// own. allowed: texts that stay as they are on purpose.
QList<Printed> untranslatedWidgetTexts(const QString& source, const QString& file,
                                       const QSet<QString>& allowed)
{
    static const QSet<QString> shows{QStringLiteral("setText"),
                                     QStringLiteral("setWindowTitle"),
                                     QStringLiteral("setToolTip"),
                                     QStringLiteral("setStatusTip"),
                                     QStringLiteral("setWhatsThis"),
                                     QStringLiteral("setPlaceholderText"),
                                     QStringLiteral("setTitle"),
                                     QStringLiteral("setPrefix"),
                                     QStringLiteral("setSuffix"),
                                     QStringLiteral("setSpecialValueText"),
                                     QStringLiteral("setLabelText"),
                                     QStringLiteral("setTabText"),
                                     QStringLiteral("addAction"),
                                     QStringLiteral("addMenu"),
                                     QStringLiteral("addItem"),
                                     QStringLiteral("addItems"),
                                     QStringLiteral("insertItem"),
                                     QStringLiteral("insertItems"),
                                     QStringLiteral("addRow"),
                                     QStringLiteral("addTab"),
                                     QStringLiteral("setHeaderLabels"),
                                     QStringLiteral("setHorizontalHeaderLabels"),
                                     QStringLiteral("setVerticalHeaderLabels"),
                                     QStringLiteral("showError"),
                                     QStringLiteral("showMessage"),
                                     QStringLiteral("messageBox"),
                                     QStringLiteral("inform"),
                                     QStringLiteral("information"),
                                     QStringLiteral("warning"),
                                     QStringLiteral("critical"),
                                     QStringLiteral("question"),
                                     QStringLiteral("setInformativeText"),
                                     QStringLiteral("addButton"),
                                     QStringLiteral("QLabel"),
                                     QStringLiteral("QPushButton"),
                                     QStringLiteral("QToolButton"),
                                     QStringLiteral("QCheckBox"),
                                     QStringLiteral("QRadioButton"),
                                     QStringLiteral("QGroupBox"),
                                     QStringLiteral("QAction"),
                                     QStringLiteral("QMenu")};
    const Lexed lx = lex(source);
    auto lineOf = [&](qsizetype pos) -> QString {
        return file + QLatin1Char(':') + QString::number(source.left(pos).count(QLatin1Char('\n')) + 1);
    };
    static const QRegularExpression word(QStringLiteral("\\p{L}\\p{L}"));
    QList<Printed> out;
    for (const Lexed::Literal& l : lx.literals) {
        // Resource paths and the home folder's files are no words of a language.
        if (!l.text.contains(word) || l.text.startsWith(QLatin1String(":/")) ||
            l.text.startsWith(QLatin1String("~/")) || allowed.contains(l.text) ||
            allowed.contains(file + QStringLiteral(": ") + l.text))
            continue;
        if (!shows.contains(enclosingCall(lx.code, l.pos))) continue;
        out.append({lineOf(l.pos), l.text});
    }
    return out;
}

// Texts the windows show as they are in every language, each with its reason: "file: text" for
// one file, a bare text for every window.
const QHash<QString, QString>& keptTexts()
{
    static const QString calibration = QStringLiteral("a calibration value as the scale's firmware names it");
    static const QString lineMonitor =
        QStringLiteral("the line monitor, a debug-mode tool that shows the raw telegrams to the technician");
    static const QString debugBar =
        QStringLiteral("the readout window's debug bar, shown in debug mode only");
    static const QString editor = QStringLiteral(
        "the translation editor, a debug-mode tool whose captions are English in every language");
    static const QString about = QStringLiteral("names of the program and its libraries");
    static const QString ruler = QStringLiteral(
        "the unit symbol on the print preview's 17-pixel ruler corner, which also names the unit");
    static const QHash<QString, QString> s{
        {QStringLiteral("Floka"), QStringLiteral("the program's name")},
        {QStringLiteral("src/ui/main/maintoolbar.cpp: English"),
         QStringLiteral("the flag button names its language in that language")},
        {QStringLiteral("src/ui/main/mainwindow.cpp: Debug(STRG+B)"),
         QStringLiteral("the hidden button that switches the debug mode, for the technician")},
        {QStringLiteral("src/ui/main/mainwindow.cpp: Hello World"),
         QStringLiteral("the hidden entry behind the debug short-cut; never shown")},
        {QStringLiteral("src/ui/scale/scaleparameterswindow.cpp: Hello World"),
         QStringLiteral("the hidden entry behind the serial panel's short-cut; never shown")},
        {QStringLiteral("src/ui/scale/scaleparameterswindow.cpp: SN"),
         QStringLiteral("the hidden button of the serial panel, for the technician")},
        {QStringLiteral("src/ui/web/phoneviewwindow.cpp: <a href=\"%1\">%2</a>"),
         QStringLiteral("the markup that makes the phone view's address a link; it holds no words")},
        {QStringLiteral("src/ui/scale/readouttopbar.cpp: VN"),
         QStringLiteral("the scale's version label, shown to the technician only")},
        {QStringLiteral("src/ui/scale/bluetoothpanel.cpp: A + Text"),
         QStringLiteral("names the Bluetooth command it sends, for the technician")},
        {QStringLiteral("src/ui/chick/chickpanels.cpp: TestData"),
         QStringLiteral("the chick window's hidden test-data button, debug mode only")},
        {QStringLiteral("src/ui/chick/chickwindow.cpp: Debug"),
         QStringLiteral("the chick window's debug entry, shown in debug mode only")},
        {QStringLiteral("src/ui/report/printpreview.cpp: Vor"),
         QStringLiteral("the print preview's page key; the entry is never shown")},
        {QStringLiteral("src/ui/report/printpreview.cpp: zurück"),
         QStringLiteral("the print preview's page key; the entry is never shown")},
        {QStringLiteral("src/ui/scale/scalesettingswindow.cpp: AD 1 kg: %1"), calibration},
        {QStringLiteral("src/ui/scale/scalesettingswindow.cpp: AD Tara: %1"), calibration},
        {QStringLiteral("src/ui/scale/scalesettingswindow.cpp: KalXMin: %1"), calibration},
        {QStringLiteral("src/ui/scale/scalesettingswindow.cpp: KalXMax: %1"), calibration},
        {QStringLiteral("src/ui/scale/scalesettingswindow.cpp: KalYMax: %1"), calibration},
        {QStringLiteral("src/ui/scale/scalesettingswindow.cpp: KalYMin: %1"), calibration},
        {QStringLiteral("src/ui/scale/linemonitor.cpp: Memo löschen"), lineMonitor},
        {QStringLiteral("src/ui/scale/linemonitor.cpp: Zwischenablage"), lineMonitor},
        {QStringLiteral("src/ui/scale/linemonitor.cpp: RX Count: %llu"), lineMonitor},
        {QStringLiteral("src/ui/scale/linemonitor.cpp: TX Count: %llu"), lineMonitor},
        {QStringLiteral("src/ui/scale/linemonitor.cpp: RX Count: 0"), lineMonitor},
        {QStringLiteral("src/ui/scale/linemonitor.cpp: TX Count: 0"), lineMonitor},
        {QStringLiteral("src/ui/scale/readoutdebugbar.cpp: Translate"), debugBar},
        {QStringLiteral("src/ui/scale/readoutdebugbar.cpp: Alle fehlenden speichern"), debugBar},
        {QStringLiteral("src/ui/scale/readoutdebugbar.cpp: Close"), debugBar},
        {QStringLiteral("src/ui/scale/readoutdebugbar.cpp: Speichern"), debugBar},
        {QStringLiteral("src/ui/i18n/translatoreditor.cpp: Translator"), editor},
        {QStringLiteral("src/ui/i18n/translatoreditor.cpp: Original"), editor},
        {QStringLiteral("src/ui/i18n/translatoreditor.cpp: Translation"), editor},
        {QStringLiteral("src/ui/i18n/translatoreditor.cpp: Information"), editor},
        {QStringLiteral("src/ui/i18n/translatoreditor.cpp: &Close"), editor},
        {QStringLiteral("src/ui/i18n/translatoreditor.cpp:  Find "), editor},
        {QStringLiteral("src/ui/i18n/translatoreditor.cpp: Find next (F3)"), editor},
        {QStringLiteral("src/ui/i18n/translatoreditor.cpp: Cancel"), editor},
        {QStringLiteral("src/ui/i18n/translatoreditor.cpp: findnext"), editor},
        {QStringLiteral("src/ui/i18n/translatoreditor.cpp: End of file!"), editor},
        {QStringLiteral("src/ui/report/printpreview.cpp: cm"), ruler},
        {QStringLiteral("src/ui/report/printpreview.cpp: pix"), ruler},
        {QStringLiteral("src/ui/report/printpreview_designer.cpp: cm"), ruler},
        {QStringLiteral("src/ui/report/printpreview_designer.cpp: pix"), ruler},
        {QStringLiteral("src/ui/printout/aboutbox.cpp: Floka "), about},
        {QStringLiteral("src/ui/printout/aboutbox.cpp: , Qt "), about},
        {QStringLiteral("src/ui/printout/aboutbox.cpp: libdmtx: "), about},
        {QStringLiteral("src/ui/printout/aboutbox.cpp: SQLite: "), about},
        {QStringLiteral("src/ui/exchange/uploadsettingswindow.cpp: https://…/android"),
         QStringLiteral("the form of the service address the field takes, the same in every language")},
        {QStringLiteral("src/ui/scale/portchooser.cpp: tcp://192.168.1.50:4001"),
         QStringLiteral("an example address in the form the field takes, the same in every language")},
    };
    return s;
}

QSet<QString> keptTextSet()
{
    QSet<QString> out;
    for (auto it = keptTexts().cbegin(); it != keptTexts().cend(); ++it)
        out.insert(it.key());
    return out;
}

// The machine-readable lines floka-cli writes as they are: CSV headers a script reads.
const QSet<QString>& machineReadable()
{
    static const QSet<QString> s{
        QStringLiteral("id,name,days,first_day,last_day\n"),
        QStringLiteral("id,house,name,hatch,origin,breed,checkin,checkout\n"),
        QStringLiteral("date,house,count,min,max,avg,stda,cv,uniformity,sumUp\n"),
        QStringLiteral("house,flock,date,age,count,mean,target,deviation_pct,cv,alert\n"),
        QStringLiteral("date,site,house,series,weighings,count,min,max,avg,stda,cv,uniformity\n"),
    };
    return s;
}

} // namespace

class TstCompleteness : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void scannerFindsTheCallForms_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QStringList>("texts");
        QTest::addColumn<int>("unreadable");
        QTest::newRow("data module") << QStringLiteral("x = dm.tr(QStringLiteral(\"Waage einlesen\"));")
                                     << QStringList{QStringLiteral("Waage einlesen")} << 0;
        QTest::newRow("plain literal") << QStringLiteral("dialogs.tr(\"Ja\")") << QStringList{QStringLiteral("Ja")} << 0;
        QTest::newRow("translator with note")
            << QStringLiteral("translator.translate(QStringLiteral(\"Stall\"), QString())")
            << QStringList{QStringLiteral("Stall")} << 0;
        QTest::newRow("spread over lines") << QStringLiteral("m_dm.tr(\n    QStringLiteral(\"Gewicht\")\n)")
                                           << QStringList{QStringLiteral("Gewicht")} << 0;
        QTest::newRow("escapes") << QStringLiteral("tr(QStringLiteral(\"Zeile 1\\nZeile \\\"2\\\" \\\\ %1 \"))")
                                 << QStringList{QStringLiteral("Zeile 1\nZeile \"2\" \\ %1 ")} << 0;
        QTest::newRow("UTF-8 text") << QStringLiteral("tr(QStringLiteral(\"Kükenwiegung\"))")
                                    << QStringList{QStringLiteral("Kükenwiegung")} << 0;
        QTest::newRow("adjacent literals are one text")
            << QStringLiteral("tr(QStringLiteral(\"Waage nicht \"\n    \"gefunden\")) + QLatin1Char('.')")
            << QStringList{QStringLiteral("Waage nicht gefunden")} << 0;
        QTest::newRow("two calls on a line") << QStringLiteral("tr(QStringLiteral(\"vom\")) + tr(\"Version\")")
                                             << QStringList{QStringLiteral("vom"), QStringLiteral("Version")} << 0;
        QTest::newRow("variable is not a text") << QStringLiteral("tr(german); m_tr(QStringLiteral(\"x\"))")
                                                << QStringList{} << 0;
        QTest::newRow("concatenation inside the call is reported")
            << QStringLiteral("tr(QStringLiteral(\"Stall \") + nr)") << QStringList{} << 1;
    }
    // Punctuation and joining words belong in the row: code that adds them around a translated
    // text is found; placeholders filled by .arg() and line breaks between texts are not joins.
    void scannerFindsJoinedText_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("joined");
        QTest::newRow("question mark after")
            << QStringLiteral("dm.tr(QStringLiteral(\"Wollen Sie\")) + QLatin1Char('?')")
            << QStringLiteral("QLatin1Char('?')");
        QTest::newRow("colon and blank after")
            << QStringLiteral("tr(QStringLiteral(\"Versuch\")) + QStringLiteral(\": \") + n")
            << QStringLiteral("QStringLiteral(\": \")");
        QTest::newRow("after the placeholders")
            << QStringLiteral(
                   "tr(QStringLiteral(\"%1 von %2\")).arg(k).arg(f(n, 2)) + QStringLiteral(\", \")")
            << QStringLiteral("QStringLiteral(\", \")");
        QTest::newRow("plain literal after")
            << QStringLiteral("tr(\"Ja\") + \"!\"") << QStringLiteral("\"!\"");
        QTest::newRow("text before")
            << QStringLiteral("a + QStringLiteral(\" - \") + m_dm.tr(QStringLiteral(\"Auswertung\"))")
            << QStringLiteral("QStringLiteral(\" - \")");
        QTest::newRow("English after German")
            << QStringLiteral("tr(QStringLiteral(\"Serienummer wurde übernommen!\")) + "
                              "QStringLiteral(\"Please restart\")")
            << QStringLiteral("QStringLiteral(\"Please restart\")");
        QTest::newRow("placeholder filled")
            << QStringLiteral("tr(QStringLiteral(\"Seite %1\")).arg(s)") << QString();
        QTest::newRow("a value after")
            << QStringLiteral("tr(QStringLiteral(\"Gewicht\")) + unitLabel") << QString();
        QTest::newRow("line break after")
            << QStringLiteral("tr(QStringLiteral(\"Neue Waage!\")) + QLatin1Char('\\n') + x") << QString();
        QTest::newRow("line break before")
            << QStringLiteral("x + QStringLiteral(\"\\n\") + tr(QStringLiteral(\"Ja\"))") << QString();
        QTest::newRow("argument of a format")
            << QStringLiteral("label.arg(tr(QStringLiteral(\"Datei\")))") << QString();
    }
    void scannerFindsJoinedText()
    {
        QFETCH(QString, code);
        QFETCH(QString, joined);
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
        for (const Found& f : scan(code, QStringLiteral("x.cpp"))) {
            if (f.literal)
                got << f.text;
            else
                ++bad;
        }
        QCOMPARE(got, texts);
        QCOMPARE(bad, unreadable);
    }

    // The scan of floka-cli's output statements: what it lets through and what it reports.
    void cliScanFindsUntranslatedLines_data()
    {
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
        QTest::newRow("punctuation and numbers")
            << QStringLiteral("Cli::err() << \": \" << 5 << \" / \" << '\\n';") << none;
        QTest::newRow("format flag") << QStringLiteral("Cli::out() << QString::number(v, 'f', 2) << ',';")
                                     << none;
        QTest::newRow("command prefix")
            << QStringLiteral("Cli::err() << \"export: \" << Cli::tr(x);") << none;
        QTest::newRow("command and subcommand prefix")
            << QStringLiteral("Cli::err() << \"flock checkin: \" << Cli::tr(x);") << none;
        QTest::newRow("not a command")
            << QStringLiteral("Cli::err() << \"error: \" << text;") << QStringList{QStringLiteral("error: ")};
        QTest::newRow("option name in a format")
            << QStringLiteral(
                   "Cli::err() << Cli::tr(QStringLiteral(\"%1 fehlt\")).arg(QStringLiteral(\"--out\"));")
            << none;
        QTest::newRow("word after the translated text")
            << QStringLiteral("Cli::err() << Cli::tr(QStringLiteral(\"Fertig\")) << \" (done)\";")
            << QStringList{QStringLiteral(" (done)")};
        QTest::newRow("choice of English words")
            << QStringLiteral("Cli::out() << (on ? \"on\" : \"off\") << Qt::endl;")
            << QStringList{QStringLiteral("on"), QStringLiteral("off")};
        QTest::newRow("reference to the stream")
            << QStringLiteral("auto& o = Cli::out();\nint f() { o << \"written to \" << path; }")
            << QStringList{QStringLiteral("written to ")};
        QTest::newRow("stream chosen by a condition")
            << QStringLiteral("(bad ? Cli::err() : Cli::out()) << \"sending\" << Qt::endl;")
            << QStringList{QStringLiteral("sending")};
        QTest::newRow("statement over lines")
            << QStringLiteral("Cli::out() << n\n    << \"pages\"\n    << Qt::endl;")
            << QStringList{QStringLiteral("pages")};
        QTest::newRow("not written") << QStringLiteral(
                                            "const QString s = QStringLiteral(\"--series\"); x = \"abc\";")
                                     << none;
        QTest::newRow("comment") << QStringLiteral("Cli::out() << n; // \"stored series\"") << none;
        QTest::newRow("machine-readable header")
            << QStringLiteral("o << \"id,name,days,first_day,last_day\\n\";\nauto& o = Cli::out();") << none;
    }
    void cliScanFindsUntranslatedLines()
    {
        QFETCH(QString, code);
        QFETCH(QStringList, reported);
        QStringList got;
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
        QVERIFY2(files.contains(QStringLiteral("cmd_scale.cpp")), qPrintable(dir.path()));
        QString all;
        for (const QString& f : files) {
            QFile file(dir.filePath(f));
            QVERIFY(file.open(QIODevice::ReadOnly));
            all += QString::fromUtf8(file.readAll());
        }
        // The command names, as the commands register themselves, and the program's own.
        QStringList commands{QStringLiteral("floka-cli")};
        static const QRegularExpression reg(
            QStringLiteral("CliRegistrar\\s+reg\\s*\\(\\s*\\{\\s*QStringLiteral\\(\\s*\"([a-z-]+)\"\\s*\\)"));
        for (auto it = reg.globalMatch(all); it.hasNext();)
            commands << it.next().captured(1);
        QVERIFY2(commands.contains(QStringLiteral("scale")) && commands.contains(QStringLiteral("export")),
                 qPrintable(commands.join(QLatin1Char(' '))));
        QStringList faults;
        int statements = 0;
        for (const QString& f : files) {
            QFile file(dir.filePath(f));
            QVERIFY(file.open(QIODevice::ReadOnly));
            const QString source = QString::fromUtf8(file.readAll());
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
        QTest::addColumn<QString>("code");
        QTest::addColumn<QStringList>("reported");
        const QStringList none;
        QTest::newRow("English label")
            << QStringLiteral("m_loading = new QLabel(QStringLiteral(\"Loading...\"), this);")
            << QStringList{QStringLiteral("Loading...")};
        QTest::newRow("German caption") << QStringLiteral("box->setTitle(QStringLiteral(\"Kalibrierung\"));")
                                        << QStringList{QStringLiteral("Kalibrierung")};
        QTest::newRow("translated") << QStringLiteral("b->setText(m_dm.tr(QStringLiteral(\"Schließen\")));")
                                    << none;
        QTest::newRow("menu entry") << QStringLiteral("menu->addAction(QStringLiteral(\"Debug\"));")
                                    << QStringList{QStringLiteral("Debug")};
        QTest::newRow("entries of a box")
            << QStringLiteral("c->addItems({QStringLiteral(\"kein Tara\"), tr(QStringLiteral(\"Tara\"))});")
            << QStringList{QStringLiteral("kein Tara")};
        QTest::newRow("error box")
            << QStringLiteral("m_dm.dialogs().showError(QStringLiteral(\"Fehler: nichts gelesen\"));")
            << QStringList{QStringLiteral("Fehler: nichts gelesen")};
        QTest::newRow("word glued to a translated text")
            << QStringLiteral("l->setText(tr(QStringLiteral(\"Gewicht\")) + QStringLiteral(\" in g\"));")
            << QStringList{QStringLiteral(" in g")};
        QTest::newRow("number and punctuation")
            << QStringLiteral("l->setText(QString::number(n) + QStringLiteral(\" %\"));") << none;
        QTest::newRow("icon and shortcut")
            << QStringLiteral("m->addAction(QIcon(QStringLiteral(\":/ui/icons/print.svg\")), t, "
                              "QKeySequence(QStringLiteral(\"Ctrl+P\")));")
            << none;
        QTest::newRow("object name") << QStringLiteral("b->setObjectName(QStringLiteral(\"btnClose\"));")
                                     << none;
        QTest::newRow("date format") << QStringLiteral(
                                            "l->setText(d.toString(QStringLiteral(\"dd.MM.yyyy\")));")
                                     << none;
        QTest::newRow("kept everywhere")
            << QStringLiteral("setWindowTitle(QStringLiteral(\"Floka\"));") << none;
        QTest::newRow("kept in another file only")
            << QStringLiteral("l->setText(QStringLiteral(\"AD 1 kg: %1\").arg(v));")
            << QStringList{QStringLiteral("AD 1 kg: %1")};
        QTest::newRow("inside a call of its own")
            << QStringLiteral("f->addRow(tr(QStringLiteral(\"Farbe\")), swatch(\"FrameSwatch\", c));")
            << none;
        QTest::newRow("list of entries")
            << QStringLiteral(
                   "c->addItems(QStringList{QStringLiteral(\"0: normal\"), QStringLiteral(\"1: Flash\")});")
            << QStringList{QStringLiteral("0: normal"), QStringLiteral("1: Flash")};
        QTest::newRow("choice of words")
            << QStringLiteral("b->setText(on ? QStringLiteral(\"An\") : QStringLiteral(\"Aus\"));")
            << QStringList{QStringLiteral("An"), QStringLiteral("Aus")};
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
        QDirIterator it(ui, {QStringLiteral("*.cpp")}, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            QFile f(path);
            QVERIFY(f.open(QIODevice::ReadOnly));
            ++files;
            const QString rel = QDir(sourcePath(QString())).relativeFilePath(path);
            for (const Printed& p :
                 untranslatedWidgetTexts(QString::fromUtf8(f.readAll()), rel, keptTextSet()))
                faults << QStringLiteral("%1: \"%2\" is shown untranslated").arg(p.where, p.text);
        }
        QVERIFY2(files > 20, qPrintable(QString::number(files)));
        failWithList(QStringLiteral("window texts outside the translator"), faults);
    }

    void everyTranslatedTextHasACompleteRow()
    {
        QStringList problems, files;
        const QList<TranslationTsv::Row> rows = allRows(&problems, &files);
        QHash<QString, TranslationTsv::Row> byKey;
        for (const TranslationTsv::Row& r : rows)
            byKey.insert(r.key.toLower(), r);

        const QString src = sourcePath(QStringLiteral("src"));
        QVERIFY2(QDir(src).exists(), qPrintable(src));
        QStringList faults;
        int texts = 0;
        QDirIterator it(src, {QStringLiteral("*.cpp"), QStringLiteral("*.h")}, QDir::Files,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            QFile f(path);
            QVERIFY(f.open(QIODevice::ReadOnly));
            const QString rel = QDir(sourcePath(QString())).relativeFilePath(path);
            for (const Found& found : scan(QString::fromUtf8(f.readAll()), rel)) {
                if (!found.literal) {
                    faults << QStringLiteral("%1: the call must hold exactly one literal: %2").arg(found.where, found.text);
                    continue;
                }
                ++texts;
                const QString key = translationKey(found.text);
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
                if (!found.joined.isEmpty())
                    faults << QStringLiteral("%1: \"%2\" is joined to %3 in the code: put it in the row")
                                  .arg(found.where, found.text, found.joined);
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
        QVERIFY2(files.contains(QStringLiteral("common.tsv")), qPrintable(files.join(QLatin1Char(' '))));
        QStringList faults = problems;
        for (const TranslationTsv::Row& r : rows) {
            const QString where = r.file + QLatin1Char(':') + QString::number(r.line);
            const QString key = translationKey(r.de);
            if (r.key != key)
                faults << QStringLiteral("%1: key %2 should be %3").arg(where, r.key, key);
            const QList<QPair<QString, QString>> langs = {
                {QStringLiteral("en"), r.en}, {QStringLiteral("zh"), r.zh}, {QStringLiteral("ru"), r.ru},
                {QStringLiteral("es"), r.es}};
            for (const auto& [code, text] : langs) {
                if (text.trimmed().isEmpty()) {
                    faults << QStringLiteral("%1: no %2 text for \"%3\"").arg(where, code, r.de);
                    continue;
                }
                if (placeholders(text) != placeholders(r.de))
                    faults << QStringLiteral("%1: the %2 text \"%3\" has other placeholders than \"%4\"")
                                  .arg(where, code, text, r.de);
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
        QTest::addColumn<QString>("german");
        QTest::addColumn<QString>("scope");
        QTest::addColumn<QString>("lang");
        QTest::addColumn<QString>("term");
        QTest::newRow("Zwangstara zh") << "Zwangstara" << "" << "zh" << "强制去皮";
        QTest::newRow("Zwangstara ru") << "Zwangstara" << "" << "ru" << "принудительное тарирование";
        QTest::newRow("Standort zh") << "Standort" << "!printout.tsv" << "zh" << "站点";
        QTest::newRow("Standort es") << "Standort" << "!printout.tsv" << "es" << "ubicación";
        QTest::newRow("Standort ru") << "Standort" << "!printout.tsv" << "ru" << "площадк";
        QTest::newRow("Sollkurve zh") << "Sollkurve" << "" << "zh" << "目标体重曲线";
        QTest::newRow("Sollkurve es") << "Sollkurve" << "" << "es" << "peso objetivo";
        QTest::newRow("Herde zh") << "Herde" << "" << "zh" << "鸡群";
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
            if (scope.startsWith(QLatin1Char('!')) ? r.file == scope.mid(1) : !scope.isEmpty() && r.file != scope)
                continue;
            if (!r.de.contains(german, Qt::CaseInsensitive)) continue;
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
        QVERIFY2(checked > 0, qPrintable(QStringLiteral("no row holds \"%1\"").arg(german)));
        failWithList(QStringLiteral("rows with another word"), faults);
    }

    // Qt's own dialogs (here the file chooser's buttons) follow the UI language, also when it
    // changes while the program runs.
    void qtDialogsSpeakTheUiLanguage_data()
    {
        QTest::addColumn<int>("pos");
        QTest::addColumn<QString>("cancel");
        QTest::newRow("German") << int(UiLanguage::German) << "Abbrechen";
        QTest::newRow("Chinese") << int(UiLanguage::Chinese) << "取消";
        QTest::newRow("Russian") << int(UiLanguage::Russian) << "Отмена";
        QTest::newRow("Spanish") << int(UiLanguage::Spanish) << "Cancelar";
        QTest::newRow("English again") << int(UiLanguage::English) << "Cancel";
    }
    void qtDialogsSpeakTheUiLanguage()
    {
        QFETCH(int, pos);
        QFETCH(QString, cancel);
        QVERIFY2(UiLanguage::installQtTranslations(pos),
                 qPrintable(QStringLiteral("no Qt translations in %1").arg(UiLanguage::qtTranslationsDir())));
        QFileDialog dialog;
        dialog.setOption(QFileDialog::DontUseNativeDialog);
        const auto* box = dialog.findChild<QDialogButtonBox*>();
        QVERIFY(box);
        const QPushButton* button = box->button(QDialogButtonBox::Cancel);
        QVERIFY(button);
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
            if (first.contains(folded))
                faults << QStringLiteral("%1: key %2 is already given in %3").arg(where, r.key, first.value(folded));
            else
                first.insert(folded, where);
        }
        failWithList(QStringLiteral("keys given twice"), faults);
    }
};

QTEST_MAIN(TstCompleteness)
#include "tst_completeness.moc"
