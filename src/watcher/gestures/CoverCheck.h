#pragma once

#include <optional>

class GestureLog;
class VideoFrame;
struct CoverState;

// A hand or a finger over the camera: the picture goes dark and even against
// the brightness and evenness it usually has. Runs once per analysis.
class CoverCheck {
public:
    // The picture's brightness: mean and standard deviation of about 24 x 12
    // luma samples on an even grid.
    struct Brightness {
        double mean = 0;
        double spread = 0;
    };

    // True exactly once per covering, once the camera has looked covered for
    // a third of a second; it fires again only after the camera was
    // uncovered for 0.4 s. Learns the usual picture while uncovered, but
    // never from a first picture that is itself dark and even. A frame that
    // cannot be read changes nothing.
    static bool checkCover(CoverState& state, const VideoFrame& frame, double now, GestureLog* log);

    // None for a frame that cannot be read.
    static std::optional<Brightness> sample(const VideoFrame& frame);
};
