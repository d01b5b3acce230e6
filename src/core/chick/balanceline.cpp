#include "core/chick/balanceline.h"

#include <cmath>

BalanceLine::Format BalanceLine::formatOf(const QString& scaleSetting)
{
    return scaleSetting == QLatin1String("ewj") ? Format::Ewj : Format::Ds8;
}

QByteArray BalanceLine::mark(Format f)
{
    return f == Format::Ewj ? QByteArrayLiteral("ST") : QByteArrayLiteral("g");
}

bool BalanceLine::keeps(char c, Format f)
{
    if (c == '-' || c == '.' || (c >= '0' && c <= '9')) return true;
    return mark(f).contains(c);
}

BalanceLine::Reading BalanceLine::evaluate(const QByteArray& kept, Format f)
{
    Reading r;
    r.marks = int(kept.count(mark(f)));
    const qsizetype points = kept.count('.');
    const qsizetype minus = kept.count('-');
    if (points != 1 || r.marks >= 2 || minus > 1) return r;
    r.accepted = true;
    double value = 0;
    int decimals = 0;
    bool afterPoint = false;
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
