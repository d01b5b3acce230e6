#pragma once

// The scan of the sources that tst_completeness checks the translation tables against: where the
// program passes a German text to the translator, and where a text reaches the user without it.

#include "tsv.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

namespace SourceScan {

struct Found
{
    QString where;       // file:line
    QString text;        // as the program passes it at run time
    bool literal = true; // false: the call holds something the scan cannot read
    QString joined;      // text the code puts right before or after the translated text
};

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

struct Printed
{
    QString where;
    QString text;
};

// Past the call's closing parenthesis: skips the .arg(...) calls that fill the placeholders.
qsizetype afterArgs(const QString& source, qsizetype pos);

// A literal the code joins to a translated text: punctuation, blanks or words that belong in the
// translated row, where each language writes them its own way. A line break between two whole
// texts is layout and allowed.
QString joinedText(const QString& source, qsizetype start, qsizetype end);

// The run-time text of the inside of a C++ string literal.
QString unescapeCpp(const QString& s);

QList<Found> scan(const QString& source, const QString& file);

QList<TranslationTsv::Row> allRows(QStringList* problems, QStringList* files);

QStringList placeholders(const QString& s);

QString leadingBlanks(const QString& s);

QString trailingBlanks(const QString& s);

void failWithList(const QString& what, const QStringList& faults);

Lexed lex(const QString& source);

// The end of the parenthesised group that opens at code[open].
qsizetype closingParen(const QString& code, qsizetype open);

// The literals of one floka-cli source that reach standard output or standard error untranslated:
// every literal in a statement that writes to Cli::out() or Cli::err() (or a reference to one)
// and holds a word, unless it stands inside a translate call, is an option name ("--yes"), or
// names a command as the prefix of a line ("export: ", "target "). allowed: the texts that are
// machine-readable on purpose.
QList<Printed> untranslatedOutput(const QString& source, const QString& file, const QStringList& commands,
                                  const QSet<QString>& allowed);

// The name of the call whose parentheses hold code[pos]. Wrappers that only make a string
// (QStringLiteral, QString, QLatin1String, a bare parenthesis) and the braces of a list are
// looked through; a block's brace ends the search with an empty name.
QString enclosingCall(const QString& code, qsizetype pos);

// The literals of one window source that reach the screen untranslated: a literal with a word
// in it whose nearest enclosing call puts text on a widget (setText, setWindowTitle, setToolTip,
// addAction, addItem(s), addRow, a widget's constructor, a message box...). Inside any other
// call (tr, arg, QIcon, QKeySequence, setObjectName, toString...) it is no shown text of its
// own. allowed: texts that stay as they are on purpose.
QList<Printed> untranslatedWidgetTexts(const QString& source, const QString& file,
                                       const QSet<QString>& allowed);

// Texts the windows show as they are in every language, each with its reason: "file: text" for
// one file, a bare text for every window.
const QHash<QString, QString>& keptTexts();

QSet<QString> keptTextSet();

// The machine-readable lines floka-cli writes as they are: CSV headers a script reads.
const QSet<QString>& machineReadable();

} // namespace SourceScan
