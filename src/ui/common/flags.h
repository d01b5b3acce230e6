#pragma once

#include <QIcon>

// Small flags of the five interface languages, drawn by code (positions 0 Chinese, 1 German,
// 2 English, 3 Russian, 4 Spanish). Any other position gives an empty icon.
QIcon flagIcon(int position);
