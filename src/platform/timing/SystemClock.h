/*
 * A stateless Clock over the system's own clocks, with one instance for sharing.
 */
#pragma once

#include "platform/timing/Clock.h"

class SystemClock final : public Clock {
public:
    static SystemClock& shared();
    double monotonic() const override;
    std::chrono::system_clock::time_point wall() const override;
};
