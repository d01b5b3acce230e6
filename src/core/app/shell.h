#pragma once

#include <QString>

// Opening a web address, a mail link or a document with the desktop's handler.
// The windows install the real one; tests record what would have been opened.
class Shell
{
public:
    virtual ~Shell() = default;
    virtual bool openUrl(const QString& url) = 0;

    static Shell* instance();
    static void setInstance(Shell* shell);
};
