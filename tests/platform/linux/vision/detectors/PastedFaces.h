#pragma once

#include <random>
#include <string>
#include <vector>

#include <QPointF>

#include <opencv2/core.hpp>

#include "platform/camera/VideoFrame.h"

class BlazeFaceDetector;

// Faces cut from the fixture photos and pasted, small, into camera-sized
// frames: a person standing far from the camera, as the camera would show
// them from one frame to the next.
namespace PastedFaces {

inline const cv::Size frameSize(1280, 720);

struct Face {
    std::string photo;
    // The face and what is around it, as a square twice the face's width.
    cv::Mat square;
    // The face's width in the square, in pixels.
    double width = 0;
    // The head's yaw the detector reads at that size, in degrees (0 when none).
    double yaw = 0;
};

// Every face at least `minWidth` pixels wide in `photos` (paths), whole in
// its photo with what is around it, as the finder sees them.
std::vector<Face> inPhotos(BlazeFaceDetector& finder, const std::vector<std::string>& photos, double minWidth);

// A grey frame with the face `width` pixels wide around `centre` (video
// coordinates), moved by up to half a pixel either way and with a little
// sensor noise, both drawn from `random`.
FramePtr pasted(const Face& face, double width, QPointF centre, std::mt19937& random);

}  // namespace PastedFaces
