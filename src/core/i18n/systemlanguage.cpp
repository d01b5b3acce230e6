/*
 * Maps the session's POSIX locale variables to one of the UI language codes, and writes that code
 * to the settings when they name no language.
 */
#include "core/i18n/systemlanguage.h"

#include "core/app/appsettings.h"

namespace UiLanguage {

QString codeOfLocaleName(const QString& localeName)
{
    // "de_AT.UTF-8@euro": the language is what comes before "_", "." and "@"
    QString lang = localeName.trimmed().toLower();
    // Each stop cuts the string further: "de_AT.UTF-8@euro" becomes "de", and '-' also handles
    // "de-AT". Only "zh" maps to the code "cn".
    for (const QChar stop : {QLatin1Char('_'), QLatin1Char('.'), QLatin1Char('@'), QLatin1Char('-')}) {
        const qsizetype at = lang.indexOf(stop);
        if (at >= 0) lang.truncate(at);
    }
    if (lang == QLatin1String("de")) return QStringLiteral("de");
    if (lang == QLatin1String("zh")) return QStringLiteral("cn");
    if (lang == QLatin1String("ru")) return QStringLiteral("ru");
    if (lang == QLatin1String("es")) return QStringLiteral("es");
    return QStringLiteral("en");
}

QString systemLanguageCode()
{
    // The first variable that is set wins, even if its language has no translation: LC_ALL=C gives
    // "en" without looking at LANG.
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const QString value = qEnvironmentVariable(name);
        if (!value.isEmpty()) return codeOfLocaleName(value);
    }
    return QStringLiteral("en");
}

bool adoptSystemLanguage(AppSettings& s)
{
    if (s.hasLanguage()) return false;
    s.setLanguage(systemLanguageCode());
    return true;
}

} // namespace UiLanguage
