#pragma once

#include <array>
#include <cstdint>

// A rolling baseline of one quantity: the 80th percentile of its most recent
// 240 samples, so the odd low sample (a blink, a wink) leaves it alone. It
// takes the first sample at once and is worked out afresh on every eighth,
// which keeps the sort off most frames. Holds its samples in place: adding
// allocates nothing.
struct WatchUsual {
    static constexpr int kept = 240;

    // The most recent samples, in no particular order once full.
    std::array<double, kept> samples{};
    int count = 0;
    // How many samples were ever added.
    int64_t added = 0;
    // The baseline; 0 until the first sample.
    double value = 0;

    // Adds a sample; returns the baseline after it.
    double add(double sample);

private:
    int next_ = 0;
};
