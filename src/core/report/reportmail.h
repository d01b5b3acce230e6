#pragma once

#include <QString>

// Sending a file by mail through the desktop's mail program (xdg-email). The mail program's
// own window asks for whatever is not given.
namespace ReportMail {
// Returns 0 on success, the mail program's exit code when it failed, -1 when it could not be
// started at all. The program name can be replaced for tests and unusual desktops.
int send(const QString& subject, const QString& body, const QString& fileName, const QString& recipientEMail);
void setProgram(const QString& program); // empty: "xdg-email"
} // namespace ReportMail
