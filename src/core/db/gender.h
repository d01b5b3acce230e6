#pragma once

#include <optional>

// A stored weighing's gender (measurements.gender1): what the scale sent, or nothing.
enum class Gender { None = 0, Female = 1, Male = 2, Undefined = 3 };

// Which weighings an evaluation covers. Its codes are the settings' and the command line's
// ("geschlecht", --gender); 3 means every weighing here, while a stored 3 is "undefined".
enum class GenderFilter { Female = 1, Male = 2, All = 3 };

constexpr int code(Gender g)
{
    return int(g);
}

constexpr int code(GenderFilter f)
{
    return int(f);
}

// A stored code as the gender it means; a code the program never writes reads as None.
constexpr Gender genderOfCode(int c)
{
    return c >= 1 && c <= 3 ? Gender(c) : Gender::None;
}

// A filter code from the settings or the command line; nullopt for anything else.
constexpr std::optional<GenderFilter> genderFilterOfCode(int c)
{
    if (c < 1 || c > 3) return std::nullopt;
    return GenderFilter(c);
}

// The stored gender a filter for one gender selects; nullopt for all weighings.
constexpr std::optional<Gender> selectedGender(GenderFilter f)
{
    if (f == GenderFilter::All) return std::nullopt;
    return Gender(int(f));
}
