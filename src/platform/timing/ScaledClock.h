#pragma once

#include "platform/timing/Clock.h"

#include <QString>

// Another clock's time, its monotonic seconds running at `rate` times their
// own pace from the moment this clock is made; the wall clock is the other's.
// With a rate below 1, a recorded camera fed slower than real time is seen
// at its own speed by whatever measures time on this clock.
class ScaledClock final : public Clock {
public:
    ScaledClock(const Clock& source, double rate);

    double monotonic() const override;
    std::chrono::system_clock::time_point wall() const override;

    double rate() const { return rate_; }

    // A rate written as a number above 0 and at most 1; 1 for anything else.
    static double rateFrom(const QString& text);

private:
    const Clock& source_;
    double rate_;
    double start_;
};
