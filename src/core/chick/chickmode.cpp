/*
 * Converts chick modes to and from their settings.ini text and steps the mode button through its
 * cycle. After trimming, any stored text other than "0" or "1" reads as display only.
 */
#include "core/chick/chickmode.h"

ChickMode ChickModes::fromSetting(const QString& text)
{
    const QString t = text.trimmed();
    if (t == QLatin1String("0")) return ChickMode::Placing;
    if (t == QLatin1String("1")) return ChickMode::Removal;
    return ChickMode::DisplayOnly;
}

QString ChickModes::toSetting(ChickMode mode)
{
    return QString::number(int(mode));
}

ChickMode ChickModes::next(ChickMode mode)
{
    switch (mode) {
    case ChickMode::Placing:
        return ChickMode::Removal;
    case ChickMode::Removal:
        return ChickMode::DisplayOnly;
    case ChickMode::DisplayOnly:
        break;
    }
    return ChickMode::Placing;
}
