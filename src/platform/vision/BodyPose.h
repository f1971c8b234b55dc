#pragma once

#include <map>

#include <QPointF>

// Joints of one person, in video coordinates of the searched image (0...1, origin at
// the bottom left), each with a confidence 0...1. A joint that was not found is missing.
struct BodyPose {
    enum class Joint {
        nose, leftEye, rightEye, leftEar, rightEar,
        leftShoulder, rightShoulder, leftElbow, rightElbow, leftWrist, rightWrist,
        leftHip, rightHip, leftKnee, rightKnee, leftAnkle, rightAnkle,
    };
    struct Point {
        QPointF p;
        float confidence = 0;
    };
    std::map<Joint, Point> joints;
    float score = 0;  // mean confidence of the found joints

    // The joint when it is present with a confidence above the threshold.
    const Point* at(Joint joint, float above = 0) const {
        auto it = joints.find(joint);
        return it != joints.end() && it->second.confidence > above ? &it->second : nullptr;
    }
};
