// The scan of the sources behind tst_completeness.

#include "sourcescan.h"

#include "core/i18n/qttranslations.h"
#include "core/i18n/translator.h"
#include "support/testenv.h"
#include "tsv.h"
#include <QDialogButtonBox>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileDialog>
#include <QHash>
#include <QPushButton>
#include <QRegularExpression>
#include <QSet>
#include <QtTest>

namespace SourceScan {

// Past the call's closing parenthesis: skips the .arg(...) calls that fill the placeholders.
qsizetype afterArgs(const QString& source, qsizetype pos)
{
    // \G pins each try to pos, so only an .arg( that follows after nothing but blanks is taken;
    // any other character in between ends the loop and pos is returned. Example: from the end of
    // tr("%1 of %2") in tr("%1 of %2").arg(a).arg(f(b)) + ":", two rounds step over both calls and
    // the result stands at the blank before '+'.
    static const QRegularExpression arg(QStringLiteral("\\G\\s*\\.arg\\("));
    for (;;) {
        const QRegularExpressionMatch m = arg.match(source, pos);
        if (!m.hasMatch()) return pos;
        qsizetype i = m.capturedEnd();
        int depth = 1;
        // Starts just past the '(' the pattern ended on, so depth begins at 1; when it drops to 0,
        // i stands one past the matching ')'. For .arg(f(b)) depth runs 1, 2, 1, 0. A source that
        // ends first leaves i at source.size(), where the next try cannot match.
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
    // One joinable literal in any form the sources use: QStringLiteral, QLatin1String, a plain or
    // u-prefixed string, QLatin1Char or QChar. String bodies take escaped characters but no raw
    // line break, so a match never runs across lines.
    static const QString literal = QStringLiteral(
        "(?:QStringLiteral\\(\\s*\"(?:[^\"\\\\\\n]|\\\\.)*\"\\s*\\)|QLatin1Char\\('(?:[^'\\\\]|\\\\.)+'\\)"
        "|QLatin1String\\(\\s*\"(?:[^\"\\\\\\n]|\\\\.)*\"\\s*\\)|QChar\\([^)]*\\)|u?\"(?:[^\"\\\\\\n]|\\\\.)*"
        "\")");
    // A '+' and then a literal, starting right at the given position (\G), with the literal in
    // group 1.
    static const QRegularExpression after(QStringLiteral("\\G\\s*\\+\\s*(%1)").arg(literal));
    // A literal and a '+' at the very end of its subject, with an optional chain of member
    // accesses such as obj. or p-> between the '+' and the call's name. So both "x" + tr(...) and
    // "x" + this->tr(...) are found.
    static const QRegularExpression before(
        QStringLiteral("(%1)\\s*\\+\\s*(?:[A-Za-z_]\\w*(?:\\.|->))*$").arg(literal));
    // Exactly one newline literal and nothing else: QLatin1Char with a newline escape, or a string
    // of one newline with or without QStringLiteral. Such a join is layout, not text.
    static const QRegularExpression lineBreak(
        QStringLiteral("^(?:QLatin1Char\\('\\\\n'\\)|(?:QStringLiteral\\(|u?)\"\\\\n\"\\)?)$"));
    // The text after the call is tried first, past its .arg chain. A literal found there is
    // returned even when another also stands before the call.
    const QRegularExpressionMatch a = after.match(source, afterArgs(source, end));
    if (a.hasMatch() && !lineBreak.match(a.captured(1)).hasMatch()) return a.captured(1);
    // At most the 200 characters that end at start, since before is anchored at the end of its
    // subject. Example: start 50 gives source[0, 50); start 500 gives source[300, 500). A literal
    // further back is not seen.
    const QString head = source.mid(qMax<qsizetype>(0, start - 200), qMin<qsizetype>(start, 200));
    const QRegularExpressionMatch b = before.match(head);
    if (b.hasMatch() && !lineBreak.match(b.captured(1)).hasMatch()) return b.captured(1);
    // An empty result means nothing is joined, which is also what a join with only a line break
    // gives.
    return QString();
}

// The run-time text of the inside of a C++ string literal.
QString unescapeCpp(const QString& s)
{
    // Escapes are read left to right without looking back. A doubled backslash therefore becomes
    // one backslash, and the character after it is taken as plain text.
    QString r;
    for (qsizetype i = 0; i < s.size(); ++i) {
        const QChar c = s.at(i);
        // A backslash as the last character has nothing to escape and is kept as it is.
        if (c != QLatin1Char('\\') || i + 1 >= s.size()) {
            r += c;
            continue;
        }
        const QChar n = s.at(++i);
        switch (n.unicode()) {
        case 'n':
            r += QLatin1Char('\n');
            break;
        case 't':
            r += QLatin1Char('\t');
            break;
        case 'r':
            r += QLatin1Char('\r');
            break;
        case '0':
            r += QChar(0);
            break;
        case 'u':
            r += QChar(char16_t(s.mid(i + 1, 4).toUShort(nullptr, 16)));
            i += 4;
            break;
        default:
            r += n;
            break; // \" \\ \' \?
        }
    }
    return r;
}

// Two passes over the raw source. The first finds calls whose argument is literals only. It
// records their joined text with the third field true, plus any literal joined to a closed call.
// The second finds every call that merely opens with a literal. A call whose start the first pass
// did not take is added with the third field false and a slice of the call as its text.
QList<Found> scan(const QString& source, const QString& file)
{
    // One string literal, or adjacent literals that the compiler joins into one.
    static const QString seq = QStringLiteral("((?:\"(?:[^\"\\\\\\n]|\\\\.)*\"\\s*)+)");
    // Captures the body of one literal between its quotes; run over a matched sequence, it splits
    // adjacent literals apart.
    static const QRegularExpression piece(QStringLiteral("\"((?:[^\"\\\\\\n]|\\\\.)*)\""));
    // tr(QStringLiteral("...")), tr("..."), translate(QStringLiteral("...")[, info]), translate("...")
    static const QRegularExpression call(
        QStringLiteral("\\b(?:tr|trNoop|translate)\\(\\s*(?:QStringLiteral\\(\\s*%1\\)|%1)\\s*[,)]")
            .arg(seq));
    // Any call whose argument begins with a literal: those the pattern above misses hold more
    // than one literal.
    static const QRegularExpression start(
        QStringLiteral("\\b(?:tr|trNoop|translate)\\(\\s*(?:QStringLiteral\\(\\s*)?\""));
    // A line number is the count of newlines before pos plus one: a pos on the third line has two
    // before it and gives file:3.
    auto lineOf = [&](qsizetype pos) -> QString {
        return file + QLatin1Char(':') + QString::number(source.left(pos).count(QLatin1Char('\n')) + 1);
    };

    QList<Found> out;
    // Start positions of the calls the first pass took. Both patterns begin at the same word
    // boundary before the call's name, so a call found by both has the same start and the second
    // pass skips it by position.
    QSet<qsizetype> matched;
    for (auto it = call.globalMatch(source); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        // The pattern inserts seq twice. The literals sit in group 1 when wrapped in
        // QStringLiteral and in group 2 when bare, and only one of the two has a start.
        const QString literals = m.capturedStart(1) >= 0 ? m.captured(1) : m.captured(2);
        QString text;
        // Each piece is unescaped on its own and appended, as the compiler joins them: "a" "b"
        // reads as ab.
        for (auto p = piece.globalMatch(literals); p.hasNext();)
            text += unescapeCpp(p.next().captured(1));
        // A call with a note (", info") ends at the comma; only a closed call can be joined.
        const bool closed = source.at(m.capturedEnd() - 1) == QLatin1Char(')');
        out.append({lineOf(m.capturedStart()), text, true,
                    closed ? joinedText(source, m.capturedStart(), m.capturedEnd()) : QString()});
        matched.insert(m.capturedStart());
    }
    // Covers a call such as tr("a" + b), which the first pattern rejects. Its text is the call's
    // first 60 characters, cut at the first line break.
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

// Reads every .tsv file in resources/i18n in name order, so rows, problems and file names come in
// a stable order. Both pointers are dereferenced, so neither may be null.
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

// Lists %1, %12, %s, %d and %f in the text, sorted, so two texts compare equal when they hold the
// same placeholders in any order: "%2 of %1" gives [%1, %2]. Duplicates are kept, so a placeholder
// used twice counts twice.
QStringList placeholders(const QString& s)
{
    static const QRegularExpression re(QStringLiteral("%(?:\\d+|[sdf])"));
    QStringList l;
    for (auto it = re.globalMatch(s); it.hasNext();)
        l << it.next().captured();
    l.sort();
    return l;
}

// The blank run at the start: "  ab " gives two blanks. An all-blank text is returned whole, here
// and by trailingBlanks.
QString leadingBlanks(const QString& s)
{
    qsizetype i = 0;
    while (i < s.size() && s.at(i).isSpace())
        ++i;
    return s.left(i);
}

// The blank run at the end, found by scanning back from the last character: "  ab " gives one
// blank.
QString trailingBlanks(const QString& s)
{
    qsizetype i = s.size();
    while (i > 0 && s.at(i - 1).isSpace())
        --i;
    return s.mid(i);
}

// Prints each fault on its own line, then fails once with the count and the first fault. An empty
// list passes. QFAIL returns from this helper, not from the test function that called it.
void failWithList(const QString& what, const QStringList& faults)
{
    for (const QString& f : faults)
        qWarning().noquote() << f;
    if (!faults.isEmpty())
        QFAIL(qPrintable(
            QStringLiteral("%1 %2 (listed above; first: %3)").arg(faults.size()).arg(what, faults.first())));
}

// --- what floka-cli writes for a person to read ---

Lexed lex(const QString& source)
{
    // Returns the source with every comment and the inside of every literal turned into blanks, at
    // the same length, so a position in code is the same position in source. Quote marks stay, and
    // block comments keep their line breaks, so line counts match too. Each literal is recorded
    // with the position of its opening quote and its unescaped text.
    Lexed r;
    r.code = source;
    for (qsizetype i = 0; i < source.size();) {
        const QChar c = source.at(i);
        // A line comment is blanked up to its line break, which is kept.
        if (c == QLatin1Char('/') && source.mid(i, 2) == QLatin1String("//")) {
            const qsizetype end = source.indexOf(QLatin1Char('\n'), i);
            const qsizetype stop = end < 0 ? source.size() : end;
            for (qsizetype k = i; k < stop; ++k)
                r.code[k] = QLatin1Char(' ');
            i = stop;
        } else if (c == QLatin1Char('/') && source.mid(i, 2) == QLatin1String("/*")) {
            // An unclosed block comment runs to the end of the source.
            const qsizetype end = source.indexOf(QLatin1String("*/"), i + 2);
            const qsizetype stop = end < 0 ? source.size() : end + 2;
            for (qsizetype k = i; k < stop; ++k)
                if (source.at(k) != QLatin1Char('\n')) r.code[k] = QLatin1Char(' ');
            i = stop;
        } else if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
            // Walks to the closing quote of the same kind, stepping over each backslash and the
            // character after it. A line break ends a literal that is never closed.
            qsizetype k = i + 1;
            while (k < source.size() && source.at(k) != c && source.at(k) != QLatin1Char('\n'))
                k += source.at(k) == QLatin1Char('\\') ? 2 : 1;
            if (c == QLatin1Char('"'))
                r.literals.append({i, unescapeCpp(source.mid(i + 1, k - i - 1))});
            else // a character literal counts as a text of one character
                r.literals.append({i, unescapeCpp(source.mid(i + 1, k - i - 1))});
            // k can pass the end when a backslash is the last character, hence the bound on both
            // sides.
            for (qsizetype m = i + 1; m < k && m < source.size(); ++m)
                r.code[m] = QLatin1Char(' ');
            // Resumes after the closing quote, or after the line break that ended an unclosed
            // literal.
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
    // Depth starts at 0 and the '(' at open lifts it to 1; the ')' that brings it back to 0 is
    // returned. It is meant for lexed code, where brackets in comments and literals are blanks.
    // With no match it returns code.size().
    int depth = 0;
    for (qsizetype i = open; i < code.size(); ++i) {
        if (code.at(i) == QLatin1Char('('))
            ++depth;
        else if (code.at(i) == QLatin1Char(')') && --depth == 0)
            return i;
    }
    return code.size();
}

// The literals of one floka-cli source that reach standard output or standard error untranslated:
// every literal in a statement that writes to Cli::out() or Cli::err() (or a reference to one)
// and holds a word, unless it stands inside a translate call, is an option name ("--yes"), or
// names a command as the prefix of a line ("export: ", "target "). allowed: the texts that are
// machine-readable on purpose.
QList<Printed> untranslatedOutput(const QString& source, const QString& file, const QStringList& commands,
                                  const QSet<QString>& allowed)
{
    // All searches below run on the lexed code, so stream names, ';' and parentheses inside
    // literals or comments are not taken for code, while positions still index the original
    // source.
    const Lexed lx = lex(source);
    const QString& code = lx.code;
    auto lineOf = [&](qsizetype pos) -> QString {
        return file + QLatin1Char(':') + QString::number(source.left(pos).count(QLatin1Char('\n')) + 1);
    };
    // Each name bound by auto& x = Cli::out() or Cli::err() is added to the two streams, so writes
    // through such a reference are found too.
    QStringList streams{QStringLiteral("Cli::out()"), QStringLiteral("Cli::err()")};
    static const QRegularExpression alias(
        QStringLiteral("auto\\s*&\\s*(\\w+)\\s*=\\s*Cli::(?:out|err)\\(\\)"));
    for (auto it = alias.globalMatch(code); it.hasNext();)
        streams << it.next().captured(1);
    QString names;
    for (const QString& s : streams)
        names += (names.isEmpty() ? QString() : QStringLiteral("|")) + QRegularExpression::escape(s);
    // A name counts only where it is not part of a longer word and not preceded by ':' or '.', so
    // an alias o does not match inside foo or s.o.
    const QRegularExpression stream(QStringLiteral("(?<![\\w:.])(?:%1)(?!\\w)").arg(names));

    // The statements that write: from the last ';', '{' or '}' before a stream to the next ';'
    // outside parentheses.
    QList<QPair<qsizetype, qsizetype>> statements;
    // Each statement runs back to the last ';', '{' or '}' and forward to the first ';' or brace
    // outside parentheses, so a ';' or a lambda body inside a call's arguments does not end it.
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
        // Only statements that use << count as writes. One that only names the stream, for a flush
        // or to pass it on, is skipped.
        if (!code.mid(begin, end - begin).contains(QLatin1String("<<"))) continue;
        // Matches come in position order and every match of one statement lies inside it. A
        // statement that names streams twice therefore gives the same pair twice in a row, and
        // comparing with the last pair keeps it once.
        if (statements.isEmpty() || statements.last() != qMakePair(begin, end))
            statements.append({begin, end});
    }
    // The insides of the translate calls.
    QList<QPair<qsizetype, qsizetype>> translated;
    // Only tr( counts as a translate call here. Each pair holds the opening parenthesis and its
    // match, and a literal is inside when its quote lies strictly between them.
    static const QRegularExpression call(QStringLiteral("\\btr\\s*\\("));
    for (auto it = call.globalMatch(code); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        translated.append({m.capturedEnd() - 1, closingParen(code, m.capturedEnd() - 1)});
    }
    // Two letters make a word; a single one is a format flag ('f') or a unit.
    static const QRegularExpression letter(QStringLiteral("\\p{L}.*\\p{L}"),
                                           QRegularExpression::DotMatchesEverythingOption);
    // Option names such as --yes or --dry-run: two dashes, a lowercase letter, then lowercase
    // letters, digits or dashes.
    static const QRegularExpression option(QStringLiteral("^--[a-z][a-z0-9-]*$"));
    // A lowercase word, optionally one more, then ': ' or a single blank at the very end; group 1
    // is the first word. Example: "export: " gives export and "target list " gives target. Either
    // is skipped only when that word is among commands.
    static const QRegularExpression prefix(QStringLiteral("^([a-z][a-z-]*)(?: [a-z-]+)?(?:: | )$"));
    QList<Printed> out;
    for (const Lexed::Literal& l : lx.literals) {
        bool inStatement = false;
        // A literal belongs to a statement when its opening quote lies in [begin, end).
        for (const auto& [b, e] : statements)
            inStatement = inStatement || (l.pos >= b && l.pos < e);
        // The two letters need not touch: "a b" and "x=y" count, "%1 h" does not. The allowed set
        // is matched against the whole unescaped text, trailing line break included.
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
    // QStringList(...) is looked through as well. The empty name is what a parenthesis with no
    // identifier before it yields.
    static const QSet<QString> wrappers{QStringLiteral("QStringLiteral"), QStringLiteral("QString"),
                                        QStringLiteral("QLatin1String"), QStringLiteral("QStringList"),
                                        QString()};
    // Counts of ')' and '}' met while walking backwards. Each closes a group the literal is not
    // in, so its matching opener is skipped instead of taken as enclosing.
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
            // An unmatched '{' preceded by '(', ',', '=', '{' or a letter or digit opens an
            // initializer list, as in addItems({"a"}) or QStringList{"a"}, and the walk goes on.
            // Any other '{', as after the ')' of a function head, is a block and ends the walk
            // with no name.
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
            // Reads the identifier just before the unmatched '(', past blanks. Example: for
            // label->setText(QStringLiteral("Hi")) the first '(' gives QStringLiteral, which is
            // looked through, and the next gives setText. For new QLabel(tr("Hi")) it gives tr.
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
    // Two letters side by side, stricter than the output check: "ok" is a word, "a b" and "x=y"
    // are not.
    static const QRegularExpression word(QStringLiteral("\\p{L}\\p{L}"));
    QList<Printed> out;
    // An allowed entry is matched bare or as file + ": " + text, the same form as the keys of
    // keptTexts, so file has to be spelled exactly as there, such as src/ui/main/maintoolbar.cpp.
    for (const Lexed::Literal& l : lx.literals) {
        // Resource paths and the home folder's files are no words of a language.
        if (!l.text.contains(word) || l.text.startsWith(QLatin1String(":/")) ||
            l.text.startsWith(QLatin1String("~/")) || allowed.contains(l.text) ||
            allowed.contains(file + QStringLiteral(": ") + l.text))
            continue;
        // An empty name, from a block brace or a statement start, is not in shows, so such
        // literals are skipped.
        if (!shows.contains(enclosingCall(lx.code, l.pos))) continue;
        out.append({lineOf(l.pos), l.text});
    }
    return out;
}

// Texts the windows show as they are in every language, each with its reason: "file: text" for
// one file, a bare text for every window.
const QHash<QString, QString>& keptTexts()
{
    // Reason texts shared by several entries, built once.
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
    // Built once and returned by reference. A key is file + ": " + text, so a literal with a
    // leading blank such as " Find " gives two blanks after the colon. Keys are matched as exact
    // text, so a changed literal needs a changed key.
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

// Only the keys, in the form the scans take as their allowed set. A new set is built on each call.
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
    // Each entry ends in a line break because the scan compares the whole unescaped literal, and
    // these headers are written with their newline inside the same literal.
    static const QSet<QString> s{
        QStringLiteral("id,name,days,first_day,last_day\n"),
        QStringLiteral("id,house,name,hatch,origin,breed,checkin,checkout\n"),
        QStringLiteral("date,house,count,min,max,avg,stda,cv,uniformity,sumUp\n"),
        QStringLiteral("house,flock,date,age,count,mean,target,deviation_pct,cv,alert\n"),
        QStringLiteral("date,site,house,series,weighings,count,min,max,avg,stda,cv,uniformity\n"),
    };
    return s;
}

} // namespace SourceScan
