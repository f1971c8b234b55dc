#pragma once

#include <chrono>

// Time as the system reads it: a monotonic clock in seconds for measuring, and
// the wall clock for dates. Replaced by ManualClock in tests.
class Clock {
public:
    virtual ~Clock() = default;
    // Seconds since some fixed point (the host's media clock); never goes back.
    virtual double monotonic() const = 0;
    virtual std::chrono::system_clock::time_point wall() const = 0;
};
