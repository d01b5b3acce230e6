#pragma once

#include <QString>

// Qt's own texts (standard buttons, the file, print, colour and font dialogs) in the UI
// language, from the system's Qt translations.
namespace UiLanguage {

// The folder Qt's translation files are read from.
QString qtTranslationsDir();
// Installs Qt's translations for a UI language position (0 Chinese, 1 German, 2 English,
// 3 Russian, 4 Spanish) in place of those installed before. Returns false when the language's
// file is missing: Qt's texts are then English.
bool installQtTranslations(int pos);

} // namespace UiLanguage
