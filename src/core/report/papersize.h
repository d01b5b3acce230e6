#pragma once

#include <QLocale>
#include <QPageSize>
#include <QString>

// The paper reports are saved on: A4, or Letter where that is the usual paper.
namespace PaperSize {

// "A4" or "Letter" as the setting names them (any case); any other value, or none, gives the
// paper of the territory of `system`.
QPageSize::PageSizeId forSetting(const QString& value, const QLocale& system = QLocale::system());
// The paper usual in the territory of `locale`.
QPageSize::PageSizeId usual(const QLocale& locale);
// The setting's name of a paper: "A4" or "Letter".
QString settingName(QPageSize::PageSizeId id);

} // namespace PaperSize
