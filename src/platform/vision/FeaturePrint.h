#pragma once

#include <optional>
#include <vector>

// A compact descriptor of a face crop. Prints of the same person lie near one another;
// prints are only comparable with prints of the same revision.
struct FeaturePrint {
    int revision = 0;
    std::vector<float> values;

    // Euclidean distance, smaller = more alike; absent when the prints cannot be
    // compared (other revision or length, empty or not finite).
    static std::optional<float> distance(const FeaturePrint& a, const FeaturePrint& b);
};
