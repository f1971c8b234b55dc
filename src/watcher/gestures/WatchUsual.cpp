/*
 * Keeps the samples in a ring and selects the baseline from a copy, so that the ring's write order
 * stays intact.
 */
#include "watcher/gestures/WatchUsual.h"

#include <algorithm>

namespace {

// The baseline is worked out again on every this many samples.
constexpr int kEvery = 8;
constexpr double kPercentile = 0.8;

}  // namespace

double WatchUsual::add(double sample)
{
    samples[size_t(next_)] = sample;
    next_ = (next_ + 1) % kept;
    count = std::min(count + 1, kept);
    ++added;
    if (value == 0 || added % kEvery == 0) {
        std::array<double, kept> sorted;
        std::copy_n(samples.begin(), count, sorted.begin());
        // With 240 samples this is index 191 (0.8 × 239, cut), with 48 samples after it.
        const auto at = sorted.begin() + int(kPercentile * (count - 1));
        std::nth_element(sorted.begin(), at, sorted.begin() + count);
        value = *at;
    }
    return value;
}
