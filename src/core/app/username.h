#pragma once

#include <QString>
#include <functional>

// The name of the person at the keyboard, for log lines: $USER, else $LOGNAME, else the passwd
// entry. Only when all of these fail is the prompt asked, again and again until it gives a name.
QString currentUserName();
void setUserNamePrompt(std::function<QString()> prompt);
