/*
 * Keeps the process-wide Shell: null until setInstance installs one.
 */
#include "core/app/shell.h"

namespace {
Shell* g_shell = nullptr;
}

Shell* Shell::instance()
{
    return g_shell;
}

void Shell::setInstance(Shell* shell)
{
    g_shell = shell;
}
