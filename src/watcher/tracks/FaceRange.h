#pragma once

#include <algorithm>
#include <cmath>

// Where a face stands, worked out from where it is in the picture and how wide
// it is, taking every face as 0.15 m wide. The tracks' motion and the looking
// verdict use the same estimate.
struct FaceRange {
    // Radians off the camera's axis, positive toward the picture's right.
    double angle = 0;
    // Metres from the camera.
    double distance = 0;
    // Metres sideways of the camera's axis, positive toward the picture's right.
    double lateral = 0;

    // The focal length in picture widths, or a guess of 0.7 while none is known
    // (or none that can place a face: 0, negative or not finite).
    static double focalOrGuess(double focal) { return focal > 0 && std::isfinite(focal) ? focal : 0.7; }

    // A face centred at `centreX` (video coordinates) and `width` picture widths wide.
    static FaceRange of(double centreX, double width, double focal)
    {
        const double f = focalOrGuess(focal);
        FaceRange range;
        range.angle = std::atan((centreX - 0.5) / f);
        range.distance = 0.15 * f / std::max(width, 0.006) / std::cos(range.angle);
        range.lateral = range.distance * std::tan(range.angle);
        return range;
    }
};
