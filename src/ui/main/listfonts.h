#pragma once

class QTableView;

namespace ListFonts {

// The list's rows and titles in the given point sizes, the rows as high as their font needs.
// Does nothing where the sizes are already set: setting them walks every row of the list.
void apply(QTableView* list, int bodyPoints, int headerPoints);

} // namespace ListFonts
