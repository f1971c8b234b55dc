/*
 * Keeps a monotonic reading in seconds and a wall reading in whole microseconds, both atomic so
 * that other threads can read them while a test moves time. advance() moves both, whereas
 * setWall() changes the wall reading alone.
 */
#pragma once

#include "platform/timing/Clock.h"

#include <atomic>

// A clock that moves only when a test moves it. Both readings advance together.
class ManualClock final : public Clock {
public:
    explicit ManualClock(double monotonic = 1000.0,
                         std::chrono::system_clock::time_point wall = std::chrono::system_clock::time_point{})
        : monotonic_(monotonic), wallMicros_(std::chrono::duration_cast<std::chrono::microseconds>(wall.time_since_epoch()).count())
    {
    }

    double monotonic() const override { return monotonic_.load(); }
    std::chrono::system_clock::time_point wall() const override
    {
        return std::chrono::system_clock::time_point{std::chrono::microseconds{wallMicros_.load()}};
    }

    void advance(double seconds)
    {
        // The load and the store are separate steps, so only one thread at a time may advance the
        // clock.
        monotonic_ = monotonic_.load() + seconds;
        // The cast drops fractions of a microsecond: advancing by 0.0000025 seconds adds 2 to the
        // wall reading.
        wallMicros_ += static_cast<long long>(seconds * 1e6);
    }
    void setWall(std::chrono::system_clock::time_point wall)
    {
        wallMicros_ = std::chrono::duration_cast<std::chrono::microseconds>(wall.time_since_epoch()).count();
    }

private:
    std::atomic<double> monotonic_;
    std::atomic<long long> wallMicros_;
};
