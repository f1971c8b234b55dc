#pragma once

#include <span>
#include <string>

// How much one hand looks like an open palm held up, judged from its joints
// alone, and why. Lengths are in picture heights.
struct PalmShape {
    enum class Thumb {
        unknown,
        out,
        in,
    };
    // The first test the hand failed, or `ok`.
    enum class Outcome {
        noBase,
        thumbIn,
        notOpen,
        tooSmall,
        notPointingUp,
        notFlat,
        ok,
    };

    bool ok = false;
    Outcome outcome = Outcome::noBase;
    // Long fingers seen stretched and seen curled.
    int out = 0;
    int curled = 0;
    Thumb thumb = Thumb::unknown;
    // From the wrist (or the knuckles) to the highest fingertip.
    double length = 0;
    // 1 when the hand points straight up.
    double up = 0;
    // The fingertips' fan over the hand's length.
    double spread = 0;

    // The reason as the log shows it, such as "4 out, thumb out, up 0.98,
    // spread 0.50, size 0.200" or "2 out, 2 curled, thumb ?". Written into
    // `text` (cut to fit, always terminated); returns the length written.
    size_t why(std::span<char> text) const;
    std::string why() const;
};
