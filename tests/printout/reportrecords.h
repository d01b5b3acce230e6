#pragma once

// Reading a report's pages back: the texts and pictures of a page as records.

#include "core/report/pagestore.h"
#include "core/report/reportcodec.h"
#include "core/report/reportrenderer.h"

#include <QFontMetrics>
#include <QtTest>
#include <functional>
#include <optional>

using ReportCodec::Record;

inline QList<Record> records(const PageStore& s, int page)
{
    return ReportCodec::parse(s.page(page));
}

inline QList<Record> textsWhere(const PageStore& s, int page, const std::function<bool(const Record&)>& pred)
{
    QList<Record> out;
    for (const Record& r : records(s, page))
        if (r.kind == QLatin1Char('T') && pred(r)) out << r;
    return out;
}

// The record-number cells of the weighing list (size 8, at a column's left edge).
inline QList<Record> rowNumbers(const PageStore& s, int page)
{
    return textsWhere(s, page, [](const Record& r) {
        return r.v[2] == 8 && r.align == QLatin1String("L") && (r.v[0] - 57) % 155 == 0 && r.v[0] >= 57 &&
               r.v[1] >= 245;
    });
}

inline std::optional<Record> textNamed(const PageStore& s, int page, const QString& text)
{
    const auto l = textsWhere(s, page, [&](const Record& r) { return r.text == text; });
    if (l.isEmpty()) return std::nullopt;
    return l.first();
}

inline QList<Record> pictures(const PageStore& s, int page)
{
    QList<Record> out;
    for (const Record& r : records(s, page))
        if (r.kind == QLatin1Char('B')) out << r;
    return out;
}

inline std::optional<Record> picture(const PageStore& s, int page, int number)
{
    for (const Record& r : pictures(s, page))
        if (r.v[0] == number) return r;
    return std::nullopt;
}

// The horizontal extents of the texts on one line of a page, as the screen page draws them,
// must not run into each other.
inline void checkNoOverlap(const PageStore& s, int page, int y)
{
    QList<std::pair<int, int>> spans;
    QStringList texts;
    for (const Record& r : records(s, page)) {
        if (r.kind != QLatin1Char('T') || r.v[1] != y || r.text.isEmpty()) continue;
        const QFont font = ReportRenderer::recordFont(r.fontName, r.v[2], r.v[3], 96);
        const int w = QFontMetrics(font).horizontalAdvance(
            ReportCodec::substitutePlaceholders(r.text, QStringLiteral("9"), 9));
        const int left = r.align == QLatin1String("R")   ? r.v[0] - w
                         : r.align == QLatin1String("Z") ? r.v[0] - w / 2
                                                         : r.v[0];
        spans << std::pair{left, left + w};
        texts << r.text;
    }
    for (int i = 0; i < spans.size(); ++i)
        for (int j = i + 1; j < spans.size(); ++j)
            QVERIFY2(spans[i].second <= spans[j].first || spans[j].second <= spans[i].first,
                     qPrintable(QStringLiteral("y %1: \"%2\" and \"%3\"").arg(y).arg(texts[i], texts[j])));
}

// A data table of the five UI languages: the code and the position.
inline void languageRows()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<int>("language");
    QTest::newRow("Chinese") << "cn" << 0;
    QTest::newRow("German") << "de" << 1;
    QTest::newRow("English") << "en" << 2;
    QTest::newRow("Russian") << "ru" << 3;
    QTest::newRow("Spanish") << "es" << 4;
}
