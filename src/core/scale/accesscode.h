#pragma once

class AppContext;

namespace AccessCode {

// Attempts the technician gets before the service settings stay closed.
constexpr int Attempts = 3;

// Asks for the service access code with the password dialog, up to three times, each prompt
// naming the attempts left and preset with the previous entry. True when the code was typed;
// false after three wrong entries or as soon as the dialog is cancelled.
bool ask(AppContext& dm);

} // namespace AccessCode
