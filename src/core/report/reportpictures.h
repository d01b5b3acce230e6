#pragma once

#include <QImage>

// The built-in pictures a picture record can name (1..14). The report and print-header code
// fill them; an empty slot, and any number outside 1..14, draws nothing. 14 shows whatever 7
// holds.
namespace ReportPictures {
void set(int number, const QImage& image);
QImage get(int number);
void clearAll();
} // namespace ReportPictures
