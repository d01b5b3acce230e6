#pragma once

#include <QDateTime>

// The source of "now" for everything that stamps or names by time, replaceable in tests.
class Clock
{
public:
    virtual ~Clock() = default;
    virtual QDateTime now() const { return QDateTime::currentDateTime(); }

    // The process-wide clock; tests may install their own (nullptr restores the system clock).
    static Clock& instance();
    static void setInstance(Clock* clock);
};
