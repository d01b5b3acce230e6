#pragma once

// A stretch of work the user waits for. The window program shows the hourglass for it through
// the hook it sets at start-up; floka-cli and the core's tests, with no screen, set none, and
// the core needs no GUI library for it.
class BusyScope
{
public:
    using Hook = void (*)(bool busy);
    static void setHook(Hook hook);

    BusyScope();
    ~BusyScope();
    BusyScope(const BusyScope&) = delete;
    BusyScope& operator=(const BusyScope&) = delete;

private:
    Hook m_hook;
};
