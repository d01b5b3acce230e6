#pragma once

#include "core/central/centralconfig.h"
#include "core/central/pgconnection.h"

#include <optional>

// Whether the own central database answers with the given settings, said for the user: the
// server reached, whether the line is encrypted, which version its tables have, and what the
// TLS settings really check. Nothing is written to the server.
struct CentralCheck
{
    bool ok = false;
    QString text;
    // Why it failed; empty when it worked.
    std::optional<CentralError::Kind> failure;

    // Ends when the server answered, or why it did not; the event loop runs meanwhile.
    static Task<CentralCheck> probe(CentralConfig config, CentralTranslate tr);
};
