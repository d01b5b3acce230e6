/*
 * Describes the series list's columns in one table and builds the query that reads them. all()
 * exposes the table as a span, indexOf finds an entry by field name, and selectFrom turns the
 * expressions into the SELECT list over testseries joined to its flock.
 */
#include "core/db/seriescolumns.h"

#include "core/i18n/trnoop.h"

#include <QStringList>

#include <array>
#include <cstring>

namespace SeriesColumns {

namespace {
constexpr Qt::Alignment left = Qt::AlignLeft | Qt::AlignVCenter;
constexpr Qt::Alignment right = Qt::AlignRight | Qt::AlignVCenter;

// clang-format off
const std::array<Column, 7> columns{{
    // field          expression        title                      align  kind        width sample  min   hidden
    {"date",          "date(t.date)",   trNoop("Datum"),           left,  Kind::Date, "",           0,    false},
    {"description",   "f.description",  trNoop("Herde"),           left,  Kind::Text, "",           64,   false},
    {"dev_sn",        "t.dev_sn",       trNoop("Seriennummer"),    right, Kind::Text, "8888-8888",  0,    false},
    {"houses_id",     "t.houses_id",    trNoop("Stall-Nr"),        right, Kind::Text, "8888",       0,    false},
    {"farms_id",      "t.farms_id",     trNoop("Farm-Nr"),         right, Kind::Text, "88888",      0,    false},
    {"testseries_id", "t.testseries_id",trNoop("Messreihen-Nr"),   right, Kind::Text, "888888",     0,    false},
    {"_id",           "t._id",          "",                        right, Kind::Text, "",           0,    true},
}};
// clang-format on
} // namespace

std::span<const Column> all()
{
    return columns;
}

int indexOf(const char* field)
{
    // Positions follow the table and -1 means no such field. selectFrom lists hidden columns
    // first, so its result puts _id at 0 and date at 1, while indexOf("date") gives 0.
    for (std::size_t i = 0; i < columns.size(); ++i)
        if (std::strcmp(columns[i].field, field) == 0) return int(i);
    return -1;
}

QString selectFrom()
{
    QStringList fields;
    // Two passes: hidden columns first, then the visible ones, each as expression AS field, for
    // example t._id AS _id, date(t.date) AS date, f.description AS description.
    for (const bool hidden : {true, false})
        for (const Column& c : columns)
            if (c.hidden == hidden)
                fields << QString::fromLatin1(c.expression) + QStringLiteral(" AS ") + QString::fromLatin1(c.field);
    // The LEFT JOIN keeps series without a flock, whose description then reads NULL.
    return QStringLiteral("SELECT ") + fields.join(QStringLiteral(", ")) +
           QStringLiteral("\nFROM testseries t\nLEFT JOIN flocks f ON t.flocks_id = f._id");
}

} // namespace SeriesColumns
