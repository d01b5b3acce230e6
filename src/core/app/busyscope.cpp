#include "core/app/busyscope.h"

namespace {
BusyScope::Hook g_hook = nullptr;
} // namespace

void BusyScope::setHook(Hook hook)
{
    g_hook = hook;
}

// The hook in force at the start also ends the stretch, should it change in between.
BusyScope::BusyScope() : m_hook(g_hook)
{
    if (m_hook) m_hook(true);
}

BusyScope::~BusyScope()
{
    if (m_hook) m_hook(false);
}
