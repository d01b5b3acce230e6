#include "core/report/reportpictures.h"

#include <array>

namespace {
std::array<QImage, 15>& slots()
{
    static std::array<QImage, 15> s;
    return s;
}
} // namespace

namespace ReportPictures {

void set(int number, const QImage& image)
{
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

} // namespace ReportPictures
