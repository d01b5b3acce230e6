#pragma once

#include <QString>
#include <QStringList>
#include <initializer_list>

namespace SqlText {

// An SQL statement written as one string per line, joined with line breaks, so that the
// statement reads in the source as it is logged and shown in errors.
inline QString lines(std::initializer_list<const char*> parts)
{
    QStringList l;
    for (const char* p : parts)
        l << QString::fromUtf8(p);
    return l.join(QLatin1Char('\n'));
}

} // namespace SqlText
