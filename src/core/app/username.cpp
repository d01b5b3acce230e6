#include "core/app/username.h"

#include <pwd.h>
#include <unistd.h>

namespace {
std::function<QString()> g_prompt;
}

void setUserNamePrompt(std::function<QString()> prompt)
{
    g_prompt = std::move(prompt);
}

QString currentUserName()
{
    for (const char* var : {"USER", "LOGNAME"}) {
        const QString v = qEnvironmentVariable(var).trimmed();
        if (!v.isEmpty())
            return v;
    }
    if (const passwd* pw = getpwuid(geteuid()); pw && pw->pw_name && *pw->pw_name)
        return QString::fromLocal8Bit(pw->pw_name);
    if (!g_prompt)
        return QStringLiteral("unknown");
    QString name;
    while (name.trimmed().isEmpty())
        name = g_prompt();
    return name;
}
