#pragma once

#include "core/app/errors.h"

#include <functional>

// A failure of the central server's connection, schema or push. The text is for the user (the
// window's box, floka-cli's standard error); the kind lets callers and tests tell the cases
// apart without reading the text.
class CentralError : public FlokaError
{
public:
    enum class Kind {
        Settings,       // [Central] or the password file is unusable; nothing was tried
        Unreachable,    // no connection, or the connection broke off
        Authentication, // the server refused the user or the password
        Certificate,    // TLS: no certificate to check against, or the server's did not verify
        NoTls,          // TLS was required, but the server offers none
        SchemaNewer,    // the server's tables were made by a newer program
        Server,         // a statement failed on the server
        TimedOut,       // a lock held by another connection, or a statement, took too long
        Cancelled,      // the user stopped the push
        Local,          // the local database cannot take part (read only, not upgraded, a failed read)
    };
    CentralError(Kind kind, const QString& text, QString sqlState = QString())
        : FlokaError(text), m_kind(kind), m_sqlState(std::move(sqlState))
    {
    }
    Kind kind() const { return m_kind; }
    // The server's five-character error code when a statement failed (e.g. 23505), else empty.
    QString sqlState() const { return m_sqlState; }

private:
    Kind m_kind;
    QString m_sqlState;
};

using CentralTranslate = std::function<QString(const QString&)>;
