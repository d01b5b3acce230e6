#pragma once

#include <QString>

// How the chicks come onto the balance. The numbers are the values settings.ini stores under
// [kern] mode, so that existing settings files keep their meaning.
enum class ChickMode : int {
    Placing = 0,     // each chick is put on the pan and weighed
    Removal = 1,     // a crate stands on the pan; each chick lifted off is weighed by the drop
    DisplayOnly = 2, // the balance shows its weight; nothing is recorded
};

namespace ChickModes {

// The mode a stored value names. A value the program does not know records nothing, as
// display only does, and so it is shown and switched on from as display only.
ChickMode fromSetting(const QString& text);
// The value stored for a mode: "0", "1" or "2".
QString toSetting(ChickMode mode);
// The mode the mode button switches to: placing, removal, display only, and round again.
ChickMode next(ChickMode mode);

} // namespace ChickModes
