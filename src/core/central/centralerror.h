#pragma once

#include "core/app/errors.h"

#include <functional>

// A failure of the central server's connection, schema or push. The text is for the user (the
// window's box, floka-cli's standard error): a sentence in the user's language, and below it the
// database library's own words as a "details" paragraph for whoever helps. The kind lets callers
// and tests tell the cases apart without reading the text.
class CentralError : public FlokaError
{
public:
    enum class Kind {
        Settings,       // [Central] or the password file is unusable; nothing was tried
        Unreachable,    // no connection, or the connection broke off
        Authentication, // the server refused the user or the password
        Certificate,    // TLS: no certificate to check against, or the server's did not verify
        NoTls,          // TLS was required, but the server offers none
        TlsRequired,    // the server takes this login only over TLS, which the settings turn off
        SchemaNewer,    // the server's tables were made by a newer program
        Server,         // a statement failed on the server
        TimedOut,       // a lock held by another connection, or a statement, took too long
        Cancelled,      // the user stopped the push
        Local,          // the local database cannot take part (read only, not upgraded, a failed read)
    };
    CentralError(Kind kind, const QString& text, QString sqlState = QString())
        : FlokaError(text), m_kind(kind), m_sentence(text), m_sqlState(std::move(sqlState))
    {
    }
    // `detailsLabel` is the translated "Einzelheiten: %1" that introduces the library's text.
    CentralError(Kind kind, const QString& sentence, const QString& details, const QString& detailsLabel,
                 QString sqlState = QString())
        : FlokaError(details.isEmpty() ? sentence
                                       : sentence + QStringLiteral("\n\n") + detailsLabel.arg(details)),
          m_kind(kind), m_sentence(sentence), m_details(details), m_sqlState(std::move(sqlState))
    {
    }
    Kind kind() const { return m_kind; }
    // The translated sentence alone, and the library's own message (for the log), maybe empty.
    QString sentence() const { return m_sentence; }
    QString details() const { return m_details; }
    // The server's five-character error code when a statement failed (e.g. 23505), else empty.
    QString sqlState() const { return m_sqlState; }

private:
    Kind m_kind;
    QString m_sentence;
    QString m_details;
    QString m_sqlState;
};

using CentralTranslate = std::function<QString(const QString&)>;
