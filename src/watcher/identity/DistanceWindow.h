#pragma once

#include <cstddef>
#include <vector>

// The last 60 distances of one kind, for the percentiles that set how close a
// print must be to count as the user.
class DistanceWindow {
public:
    static constexpr size_t capacity = 60;

    DistanceWindow() { values_.reserve(capacity + 1); }

    // Keeps a finite distance, letting go of the oldest beyond 60; ignores
    // infinite and NaN ones.
    void remember(float value);
    void clear() { values_.clear(); }

    size_t size() const { return values_.size(); }
    bool empty() const { return values_.empty(); }
    // Oldest first.
    const std::vector<float>& values() const { return values_; }

    // The element at index q x (n - 1), rounded half away from zero and kept
    // within the list, of the sorted values; 0 for none. No allocation.
    float percentile(double q) const;

private:
    std::vector<float> values_;
};
