#pragma once

#include <algorithm>
#include <cmath>

#include <opencv2/core/types.hpp>

// The small sums the anchor-based detectors share when they decode and merge.
namespace AnchorMath {

// A raw model score as a probability.
inline float sigmoid(float v) { return 1.0f / (1.0f + std::exp(-std::clamp(v, -80.0f, 80.0f))); }

// How much two boxes overlap: their intersection over their union, 0 for empty boxes.
inline float iou(const cv::Rect2f& a, const cv::Rect2f& b) {
    const float inter = (a & b).area();
    const float uni = a.area() + b.area() - inter;
    return uni > 0 ? inter / uni : 0;
}

}  // namespace AnchorMath
