/*
 * Reads the translation text source into rows and converts single fields between their stored and
 * real text. read loads a whole file, drops a leading byte-order mark and CR line ends, demands
 * the exact header on the first line and splits each further non-empty line at tabs into one Row,
 * unescaping every field but the key. Each fault becomes a problems entry with file name and
 * 1-based line; a bad header stops reading, a wrong field count only skips that line. For any text
 * t, unescape(escape(t)) gives t back.
 */
#include "tsv.h"

#include <QFile>
#include <QFileInfo>

QString TranslationTsv::unescape(const QString& field)
{
    QString r;
    r.reserve(field.size());
    for (qsizetype i = 0; i < field.size(); ++i) {
        const QChar c = field.at(i);
        // A backslash followed by n, t, r or a backslash becomes one character and the second one
        // is skipped; any other pair, or a backslash at the very end, is kept as written. Example:
        // a, \, n, b gives a, line break, b.
        if (c == QLatin1Char('\\') && i + 1 < field.size()) {
            const QChar n = field.at(i + 1);
            if (n == QLatin1Char('n')) {
                r += QLatin1Char('\n');
                ++i;
                continue;
            }
            if (n == QLatin1Char('t')) {
                r += QLatin1Char('\t');
                ++i;
                continue;
            }
            if (n == QLatin1Char('r')) {
                r += QLatin1Char('\r');
                ++i;
                continue;
            }
            if (n == QLatin1Char('\\')) {
                r += QLatin1Char('\\');
                ++i;
                continue;
            }
        }
        r += c;
    }
    return r;
}

QString TranslationTsv::escape(const QString& text)
{
    QString r;
    for (const QChar c : text) {
        if (c == QLatin1Char('\\'))
            r += QLatin1String("\\\\");
        else if (c == QLatin1Char('\n'))
            r += QLatin1String("\\n");
        else if (c == QLatin1Char('\t'))
            r += QLatin1String("\\t");
        else if (c == QLatin1Char('\r'))
            r += QLatin1String("\\r");
        else
            r += c;
    }
    return r;
}

TranslationTsv::Result TranslationTsv::read(const QString& path)
{
    Result res;
    const QString name = QFileInfo(path).fileName();
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        res.problems << QStringLiteral("%1: cannot be read: %2").arg(name, f.errorString());
        return res;
    }
    QString text = QString::fromUtf8(f.readAll());
    // Without this a leading U+FEFF would make the first header field differ from key.
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);
    const QStringList lines = text.split(QLatin1Char('\n'));
    for (int n = 0; n < lines.size(); ++n) {
        QString line = lines.at(n);
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        if (n == 0) {
            // The header must match name for name and in order; an empty file gives one empty line
            // and fails here.
            if (line.split(QLatin1Char('\t')) != Header) {
                res.problems << QStringLiteral("%1:1: the header must be \"%2\"").arg(name, Header.join(QLatin1Char(' ')));
                return res;
            }
            continue;
        }
        if (line.isEmpty())
            continue;
        const QStringList fields = line.split(QLatin1Char('\t'));
        if (fields.size() != Header.size()) {
            res.problems << QStringLiteral("%1:%2: %3 fields instead of %4")
                                .arg(name)
                                .arg(n + 1)
                                .arg(fields.size())
                                .arg(Header.size());
            continue;
        }
        Row r;
        r.file = name;
        r.line = n + 1;
        // The key is stored as written, without unescaping.
        r.key = fields.at(0);
        r.de = unescape(fields.at(1));
        r.en = unescape(fields.at(2));
        r.zh = unescape(fields.at(3));
        r.ru = unescape(fields.at(4));
        r.es = unescape(fields.at(5));
        res.rows << r;
    }
    return res;
}
