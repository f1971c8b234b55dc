#pragma once

#include <optional>

#include <QRectF>

// One face found in a frame. The box is in video coordinates (0...1, origin at the
// bottom left, un-mirrored) of the whole frame, also for searches limited to a region.
// Yaw is positive when the nose points toward larger x, pitch positive when the face
// looks up; both in degrees, absent when the detector could not estimate them.
// Roll is the tilt of the line from the person's right eye to their left eye, in
// degrees, positive when the face leans clockwise as the picture is seen; absent
// when not estimated.
struct FaceObservation {
    QRectF box;
    std::optional<double> yaw;
    std::optional<double> pitch;
    float confidence = 0;
    std::optional<double> roll = std::nullopt;
    // Whether the face's look will be judged. Set by whoever asks for its
    // landmarks: a detector may read the pupils of a face whose look never is
    // (the user's own) the cheaper way.
    bool lookJudged = true;
};
