#pragma once

#include <QString>

class AppSettings;

namespace UiLanguage {

// The UI language code ("de", "en", "cn", "ru", "es") of a POSIX locale name such as
// "de_DE.UTF-8" or "zh_CN"; English for anything else ("C", "POSIX", empty, a language
// without a translation).
QString codeOfLocaleName(const QString& localeName);
// The language the user's session asks for: LC_ALL, else LC_MESSAGES, else LANG, as the C
// library decides which language messages are in.
QString systemLanguageCode();
// A data folder whose settings name no language yet starts in the system's; a language the
// user chose stays. True when it wrote one.
bool adoptSystemLanguage(AppSettings& s);

} // namespace UiLanguage
