#pragma once

#include "core/app/dialogs.h"
#include "core/app/errors.h"

#include <exception>

// Runs fn and shows a FlokaError or another exception in the error box: a failing action of the
// main window reports and leaves the window as it is.
template <typename F> void runGuarded(Dialogs& dialogs, F&& fn)
{
    try {
        fn();
    } catch (const FlokaError& e) {
        dialogs.showError(e.text());
    } catch (const std::exception& e) {
        dialogs.showError(QString::fromUtf8(e.what()));
    }
}
