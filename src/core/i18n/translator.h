#pragma once

#include <QString>

// The translation store. Every caption and message is written in German in the program and
// passes through Uebersetzen before it is shown.
// (Placeholder until the translation file is wired in: returns the German text.)
class TTranslator
{
public:
    QString Uebersetzen(const QString& Wert, const QString& Information = QString());
};
