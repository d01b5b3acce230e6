#include "core/i18n/translator.h"

QString TTranslator::Uebersetzen(const QString& Wert, const QString& Information)
{
    Q_UNUSED(Information);
    return Wert.trimmed().isEmpty() ? QString() : Wert;
}
