#pragma once

#include <QImage>

// The brand artwork of the report's built-in pictures, drawn by this program at run time:
// 1 a small company logo, 2 the maker's brand mark, 4 the scale, 7 (default) the Dorvan emblem,
// 11 the Kelvard logo with contact lines, 12 the Dorvan logo, 13 the Quenlo logo.
namespace BuiltinPictures {

// The picture of a number above at its natural size; a null image for other numbers.
QImage draw(int number);

// Puts pictures 1, 2, 4, 11, 12 and 13 into the report's picture slots, and 7 only while it
// holds nothing (it keeps the last user logo once one was loaded). Drawn once per process
// unless the slots were emptied since.
void install();

// The window logo of a brand number 0..3 (what the brand's logo file shows), for writing the
// shipped logo files and as the About box's built-in picture.
QImage windowLogo(int number);

} // namespace BuiltinPictures
