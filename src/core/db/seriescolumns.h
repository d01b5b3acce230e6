#pragma once

#include <QString>
#include <Qt>
#include <span>

// The columns of the series list, described once. The listing's SELECT and the list's header,
// alignment and widths are all built from this table: a new column is one row here and a
// translation of its title.
namespace SeriesColumns {

enum class Kind { Text, Date };

struct Column
{
    const char* field;       // the value's name in the listing's result
    const char* expression;  // SQL over testseries t left-joined to flocks f
    const char* title;       // German title, translated for the header; empty for a hidden key
    Qt::Alignment align;
    Kind kind;
    const char* widthSample; // the widest value that may occur, so short lists keep the width
    int minDataWidth;        // pixels the values keep at least, whatever they hold
    bool hidden;
};

// In the order the list shows them.
std::span<const Column> all();
// The position of a field in the list, -1 when no column has it.
int indexOf(const char* field);
// The SELECT and FROM of every listing: hidden keys first (readers take the key from the
// first field), then the shown columns in their order.
QString selectFrom();

} // namespace SeriesColumns
