/*
 * Reads the steady clock for measuring and the system clock for dates; shared() makes its instance
 * on first use.
 */
#include "platform/timing/SystemClock.h"

SystemClock& SystemClock::shared()
{
    static SystemClock clock;
    return clock;
}

double SystemClock::monotonic() const
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

std::chrono::system_clock::time_point SystemClock::wall() const { return std::chrono::system_clock::now(); }
