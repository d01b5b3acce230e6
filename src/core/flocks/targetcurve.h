#pragma once

#include "core/analysis/statblock.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <functional>
#include <optional>

// A breeder's or farmer's table of target weights by day of age: grams for mixed flocks and,
// where the table has them, for females and males.
struct TargetPoint
{
    int day = 0;
    double mixed = 0;
    std::optional<double> female;
    std::optional<double> male;
};

struct TargetCurve
{
    enum class Sex { Mixed, Female, Male };

    int id = 0;
    QString name;
    QList<TargetPoint> points; // days strictly increasing

    // The target weight at an age in days, linear between the table's days; nullopt outside
    // the table or where the table has no figure for the sex.
    std::optional<double> weightAt(double age, Sex sex = Sex::Mixed) const;
    // The age at which the curve reaches a weight, linear between the table's days: the first
    // crossing when the curve is not rising everywhere; nullopt when the weight is below the
    // first or above the last figure.
    std::optional<double> ageAt(double weight, Sex sex = Sex::Mixed) const;
    bool hasSex(Sex sex) const;
};

// Reading a curve from CSV text. The first line names the columns: day and mixed are required,
// female and male optional, in any order; "," or ";" separates. Empty lines and lines starting
// with "#" are skipped. A problem stops the import and names the line (counted from 1).
namespace TargetCsv {

enum class Problem {
    None,
    Empty,            // no header line
    MissingColumn,    // detail: the column
    UnknownColumn,    // detail: the column
    FieldCount,       // detail: the number of fields found
    NotANumber,       // detail: the text; column: its column
    NotADay,          // detail: the text
    DayTooLate,       // detail: the day; beyond kMaxDay
    NotPositive,      // detail: the column
    TooHeavy,         // detail: the text; column: its column; above kMaxGrams
    DuplicateDay,     // detail: the day; earlierLine: where it stood first
    DayNotIncreasing, // detail: the day; earlierLine: the line of the larger day before it
    NoRows,
};

struct Result
{
    Problem problem = Problem::None;
    int line = 0;
    int earlierLine = 0;
    QString detail;
    QString column;
    QList<TargetPoint> points;
    bool ok() const { return problem == Problem::None; }
};

// No bird weighs more, or lives longer, than this: a larger figure is a typing or export error
// that would only yield absurd targets and deviations.
constexpr double kMaxGrams = 20000;
constexpr int kMaxDay = 1000;
// A field quoted in a message is cut to this many characters.
constexpr int kMaxQuoted = 40;

Result parse(const QByteArray& text);

// The problem as a sentence for the user, through the translator.
QString message(const Result& r, const TranslateFn& tr);

// The curve as CSV text in the same format, so that it can be read back.
QByteArray write(const TargetCurve& curve);

} // namespace TargetCsv
