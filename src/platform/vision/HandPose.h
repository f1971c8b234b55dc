#pragma once

#include <map>

#include <QPointF>

// Joints of one hand, normalised to the searched image (0...1, origin at the bottom
// left), each with a confidence 0...1 (the model's presence score for the hand when
// it gives no per-joint score).
struct HandPose {
    enum class Joint {
        wrist,
        thumbCMC, thumbMP, thumbIP, thumbTip,
        indexMCP, indexPIP, indexDIP, indexTip,
        middleMCP, middlePIP, middleDIP, middleTip,
        ringMCP, ringPIP, ringDIP, ringTip,
        littleMCP, littlePIP, littleDIP, littleTip,
    };
    struct Point {
        QPointF p;
        float confidence = 0;
    };
    std::map<Joint, Point> joints;
    float confidence = 0;
};
