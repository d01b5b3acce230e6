#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

// The text lines a laboratory balance sends, one per reading, ended by a line feed. Only the
// characters "-", ".", the digits and those of the stability mark are kept; the rest (blanks,
// signs, units, commas) is dropped as it arrives.
namespace BalanceLine {

// The longest line buffer worth keeping: a line that grows beyond it never ends in a reading.
constexpr int kMaxKept = 64;

struct Reading
{
    bool accepted = false; // exactly one point, fewer than two marks, at most one minus sign
    QString text;          // the digits and the point, as the live display shows them
    double weight = 0;     // grams
    int marks = 0;         // how often the stability mark occurs
};

// One kind of balance line. A new kind is one subclass and one row of the table in
// balanceline.cpp; the settings name it by name().
class Format
{
public:
    virtual ~Format() = default;
    // The value of [kern] scale that chooses this kind.
    virtual QString name() const = 0;
    // What marks a stable reading in the line.
    virtual QByteArray mark() const = 0;
    // Whether a received character is kept in the line buffer.
    virtual bool keeps(char c) const;
    // Evaluates the kept characters of one line.
    virtual Reading evaluate(const QByteArray& kept) const;
};

// "ewj" balances mark a stable reading with "ST" (and an unstable one with "US").
class EwjFormat : public Format
{
public:
    QString name() const override { return QStringLiteral("ewj"); }
    QByteArray mark() const override { return QByteArrayLiteral("ST"); }
};

// "ds8" balances send their unit "g" only with a stable reading.
class Ds8Format : public Format
{
public:
    QString name() const override { return QStringLiteral("ds8"); }
    QByteArray mark() const override { return QByteArrayLiteral("g"); }
};

// The kind a setting names; nullptr for a name that is none of them (never a guess: a wrong
// kind would read every weight as unstable or every unstable one as steady).
const Format* formatNamed(const QString& name);
// The names the settings may hold, in the table's order.
QStringList formatNames();

} // namespace BalanceLine
