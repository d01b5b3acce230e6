/*
 * Keeps the process-wide clock; nullptr falls back to the built-in system clock.
 */
#include "core/app/clock.h"

namespace {
Clock g_systemClock;
Clock* g_clock = &g_systemClock;
} // namespace

Clock& Clock::instance()
{
    return *g_clock;
}

void Clock::setInstance(Clock* clock)
{
    g_clock = clock ? clock : &g_systemClock;
}
