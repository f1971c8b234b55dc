#include "platform/vision/FeaturePrint.h"

#include <cmath>

std::optional<float> FeaturePrint::distance(const FeaturePrint& a, const FeaturePrint& b) {
    if (a.revision != b.revision || a.values.empty() || a.values.size() != b.values.size()) return std::nullopt;
    // Eight running sums the compiler keeps in one vector register: prints have
    // a thousand numbers and every judgement scans a few hundred prints.
    constexpr size_t lanes = 8;
    float sums[lanes] = {};
    const float* x = a.values.data();
    const float* y = b.values.data();
    const size_t n = a.values.size();
    size_t i = 0;
    for (; i + lanes <= n; i += lanes)
        for (size_t k = 0; k < lanes; ++k) {
            const float d = x[i + k] - y[i + k];
            sums[k] += d * d;
        }
    double sum = 0;
    for (; i < n; ++i) {
        const double d = double(x[i]) - double(y[i]);
        sum += d * d;
    }
    for (float s : sums) sum += double(s);
    if (!std::isfinite(sum)) return std::nullopt;
    return float(std::sqrt(sum));
}
