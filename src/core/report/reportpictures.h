#pragma once

#include <QImage>

// The built-in pictures a picture record can name (1..14). The report and print-header code
// fill them; an empty slot, and any number outside 1..14, draws nothing. 14 shows whatever 7
// holds.
namespace ReportPictures {
void set(int number, const QImage& image);
QImage get(int number);
void clearAll();

// The pictures drawn for one evaluation (the histogram 3 and its arrow strip 8), which only
// mean something in the report they were made for.
bool belongsToEvaluation(int number);
// The pictures a layout file keeps with its report: the evaluation's, the overflow arrows and
// the user's logos. The brand artwork ships with the program and is not copied into files.
bool keptInFiles(int number);
} // namespace ReportPictures
