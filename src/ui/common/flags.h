#pragma once

#include "core/i18n/translator.h"

#include <QIcon>

// Small flags of the five interface languages, drawn by code. Any other position gives an empty
// icon.
QIcon flagIcon(UiLanguage::Position language);
