#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// The text source of the translation file: resources/i18n/*.tsv, UTF-8, one row per German
// text, TAB-separated, first line "key de en zh ru es". Inside a field \n stands for a line
// break, \t for a tab and \\ for a backslash; blanks at either end belong to the text.
namespace TranslationTsv {

inline const QStringList Header = {QStringLiteral("key"), QStringLiteral("de"), QStringLiteral("en"),
                                   QStringLiteral("zh"), QStringLiteral("ru"), QStringLiteral("es")};

struct Row
{
    QString file;
    int line = 0;
    QString key;
    QString de, en, zh, ru, es;
};

struct Result
{
    QList<Row> rows;
    QStringList problems; // "file:line: what is wrong"; such lines are not in rows
};

QString unescape(const QString& field);
QString escape(const QString& text);

// Reads one file; a missing file or a wrong header is a problem and gives no rows.
Result read(const QString& path);

} // namespace TranslationTsv
