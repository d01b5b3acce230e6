/*
 * Keeps the fixed table of balance line formats, finds a format by its setting name, and holds the
 * filtering and evaluation that every format inherits; the formats differ only in name and
 * stability mark.
 */
#include "core/chick/balanceline.h"

#include <array>
#include <cmath>

namespace BalanceLine {

namespace {
const EwjFormat ewj;
const Ds8Format ds8;
// Every kind of balance line the program reads.
const std::array<const Format*, 2> formats{&ewj, &ds8};
} // namespace

const Format* formatNamed(const QString& name)
{
    // The name is trimmed, so blanks around the setting still match; letter case must match
    // exactly.
    for (const Format* f : formats)
        if (f->name() == name.trimmed()) return f;
    return nullptr;
}

QStringList formatNames()
{
    QStringList r;
    for (const Format* f : formats)
        r << f->name();
    return r;
}

bool Format::keeps(char c) const
{
    if (c == '-' || c == '.' || (c >= '0' && c <= '9')) return true;
    // Each character of the mark is kept: for "ST", 'S' and 'T'.
    return mark().contains(c);
}

Reading Format::evaluate(const QByteArray& kept) const
{
    Reading r;
    r.marks = int(kept.count(mark()));
    const qsizetype points = kept.count('.');
    const qsizetype minus = kept.count('-');
    // Kept text such as "12.5.0" or "-1-2.5" is rejected, and only the mark count is returned.
    if (points != 1 || r.marks >= 2 || minus > 1) return r;
    r.accepted = true;
    double value = 0;
    int decimals = 0;
    bool afterPoint = false;
    // "-12.50ST" yields the text "12.50", value 1250 with 2 decimals, weight 12.5, and then -12.5;
    // the minus may stand anywhere.
    for (const char c : kept) {
        if (c == '.') {
            afterPoint = true;
            r.text += QLatin1Char('.');
        } else if (c >= '0' && c <= '9') {
            r.text += QLatin1Char(c);
            value = value * 10 + (c - '0');
            if (afterPoint) ++decimals;
        }
    }
    r.weight = value / std::pow(10.0, decimals);
    if (minus == 1) r.weight = -r.weight;
    return r;
}

} // namespace BalanceLine
