/*
 * Swaps Qt's own translator for the chosen UI language. installed() holds, for the whole process,
 * the one QTranslator this code has put into the application, so each call can take it out before
 * loading another.
 */
#include "core/i18n/qttranslations.h"

#include "core/i18n/uilocale.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>
#include <memory>

namespace {

std::unique_ptr<QTranslator>& installed()
{
    static std::unique_ptr<QTranslator> t;
    return t;
}

} // namespace

QString UiLanguage::qtTranslationsDir()
{
    return QLibraryInfo::path(QLibraryInfo::TranslationsPath);
}

bool UiLanguage::installQtTranslations(int pos)
{
    if (installed()) {
        // Removed from the application before it is destroyed, since the application keeps only a
        // pointer to it.
        QCoreApplication::removeTranslator(installed().get());
        installed().reset();
    }
    // English is Qt's own language: there is nothing to load.
    if (locale(pos).language() == QLocale::English) return true;
    auto t = std::make_unique<QTranslator>();
    // For German this loads qtbase_de from the translations folder. On failure, no Qt translator
    // from here stays installed.
    if (!t->load(locale(pos), QStringLiteral("qtbase"), QStringLiteral("_"), qtTranslationsDir()))
        return false;
    QCoreApplication::installTranslator(t.get());
    installed() = std::move(t);
    return true;
}
