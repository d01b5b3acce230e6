/*
 * Resolves the user name from $USER or $LOGNAME, then from the passwd entry looked up once, and
 * only then from the stored prompt.
 */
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
        if (!v.isEmpty()) return v;
    }
    // The account does not change while the program runs: it is looked up once.
    static const QString account = [] {
        const passwd* pw = getpwuid(geteuid());
        return pw && pw->pw_name && *pw->pw_name ? QString::fromLocal8Bit(pw->pw_name) : QString();
    }();
    if (!account.isEmpty()) return account;
    // Without a prompt, a fixed name is returned rather than waiting for one.
    if (!g_prompt) return QStringLiteral("unknown");
    QString name;
    // A blank answer is asked again; the first non-blank one is returned untrimmed.
    while (name.trimmed().isEmpty())
        name = g_prompt();
    return name;
}
