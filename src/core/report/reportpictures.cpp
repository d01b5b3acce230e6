/*
 * Holds the built-in pictures in one process-wide array indexed by picture number. set and get
 * treat 14 as 7 and ignore anything outside 1..13, so slots 0 and 14 are never written and a bad
 * number reads as an empty image.
 */
#include "core/report/reportpictures.h"

#include <array>

namespace {
std::array<QImage, 15>& slots()
{
    // Function-local static: created on first use and shared by every caller until clearAll
    // empties it.
    static std::array<QImage, 15> s;
    return s;
}
} // namespace

namespace ReportPictures {

void set(int number, const QImage& image)
{
    // 14 is another name for 7, so setting 14 replaces what 7 shows.
    if (number == 14)
        number = 7;
    if (number >= 1 && number <= 13)
        slots()[number] = image;
}

QImage get(int number)
{
    if (number == 14)
        number = 7;
    if (number < 1 || number > 13)
        return QImage();
    return slots()[number];
}

void clearAll()
{
    for (QImage& i : slots())
        i = QImage();
}

bool belongsToEvaluation(int number)
{
    return number == 3 || number == 8;
}

bool keptInFiles(int number)
{
    switch (number) {
    case 3:
    case 5:
    case 6:
    case 7:
    case 8:
    case 9:
    case 10:
    case 14:
        return true;
    default:
        return false;
    }
}

} // namespace ReportPictures
