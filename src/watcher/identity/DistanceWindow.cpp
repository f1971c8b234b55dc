/*
 * Keeps recent distances in order of arrival and reads percentiles from a scratch copy.
 */
#include "watcher/identity/DistanceWindow.h"

#include <algorithm>
#include <array>
#include <cmath>

void DistanceWindow::remember(float value)
{
    if (!std::isfinite(value))
        return;
    values_.push_back(value);
    // The vector briefly holds 61 values here, which the constructor's reserve allows for.
    if (values_.size() > capacity)
        values_.erase(values_.begin());
}

float DistanceWindow::percentile(double q) const
{
    if (values_.empty())
        return 0;
    const long last = long(values_.size()) - 1;
    // With 60 values and q = 0.9, 0.9 x 59 = 53.1 gives index 53.
    const long index = std::clamp(std::lround(q * double(last)), 0L, last);
    // A copy on the stack: the window keeps its order of arrival.
    std::array<float, capacity> sorted{};
    std::copy(values_.begin(), values_.end(), sorted.begin());
    const auto end = sorted.begin() + long(values_.size());
    std::nth_element(sorted.begin(), sorted.begin() + index, end);
    return sorted[size_t(index)];
}
