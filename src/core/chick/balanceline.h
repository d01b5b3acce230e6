#pragma once

#include <QByteArray>
#include <QString>

// The text lines a laboratory balance sends, one per reading, ended by a line feed. Only the
// characters "-", ".", the digits and those of the stability mark are kept; the rest (blanks,
// signs, units, commas) is dropped as it arrives.
namespace BalanceLine {

// "ewj" balances mark a stable reading with "ST" (and an unstable one with "US"); the other
// kind ("ds8") sends its unit "g" only with a stable reading.
enum class Format { Ewj, Ds8 };
Format formatOf(const QString& scaleSetting);
QByteArray mark(Format f);

// Whether a received character is kept in the line buffer.
bool keeps(char c, Format f);

// The longest line buffer worth keeping: a line that grows beyond it never ends in a reading.
constexpr int kMaxKept = 64;

struct Reading
{
    bool accepted = false; // exactly one point, fewer than two marks, at most one minus sign
    QString text;          // the digits and the point, as the live display shows them
    double weight = 0;     // grams
    int marks = 0;         // how often the stability mark occurs
};

// Evaluates the kept characters of one line.
Reading evaluate(const QByteArray& kept, Format f);

} // namespace BalanceLine
