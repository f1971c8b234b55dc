/*
 * Gives the Euclidean distance between two feature vectors, or nothing when their revisions or
 * lengths differ.
 */
#include "platform/FeaturePrint.h"

#include <cmath>

std::optional<float> FeaturePrint::distance(const FeaturePrint& a, const FeaturePrint& b) {
    if (a.revision != b.revision || a.values.empty() || a.values.size() != b.values.size()) return std::nullopt;
    double sum = 0;
    for (size_t i = 0; i < a.values.size(); ++i) {
        const double d = double(a.values[i]) - double(b.values[i]);
        sum += d * d;
    }
    // A NaN or infinite element in either vector ends up here.
    if (!std::isfinite(sum)) return std::nullopt;
    return float(std::sqrt(sum));
}
