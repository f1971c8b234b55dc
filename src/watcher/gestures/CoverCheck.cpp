#include "watcher/gestures/CoverCheck.h"

#include "platform/camera/VideoFrame.h"
#include "watcher/gestures/CoverState.h"
#include "watcher/gestures/GestureLog.h"

#include <algorithm>
#include <cmath>

namespace {

// Darker than this, or than this share of the usual brightness, is dark.
constexpr double kDark = 14;
constexpr double kDarkShare = 0.3;
// Evener than this, or than this share of the usual spread, is even.
constexpr double kEven = 10;
constexpr double kEvenShare = 0.45;
// Seconds covered before it fires, and uncovered before it may fire again.
constexpr double kHold = 0.33;
constexpr double kRearm = 0.4;
// How fast the baseline follows the uncovered picture.
constexpr double kFollow = 0.03;
// Frame times are not exact: a span this much short still counts.
constexpr double kSlack = 1e-9;

}  // namespace

std::optional<CoverCheck::Brightness> CoverCheck::sample(const VideoFrame& frame)
{
    if (!frame.valid())
        return std::nullopt;
    const int width = frame.width(), height = frame.height();
    const int rowStep = std::max(height / 12, 1);
    const int columnStep = std::max(width / 24, 1);
    double sum = 0, squares = 0;
    int n = 0;
    for (int row = height / 24; row < height; row += rowStep) {
        const uint8_t* line = frame.luma() + size_t(row) * size_t(frame.lumaBytesPerRow());
        for (int column = width / 48; column < width; column += columnStep) {
            const double v = line[column];
            sum += v;
            squares += v * v;
            ++n;
        }
    }
    Brightness out;
    out.mean = n > 0 ? sum / n : sum;
    out.spread = std::sqrt(std::max(squares / std::max(n, 1) - out.mean * out.mean, 0.0));
    return out;
}

bool CoverCheck::checkCover(CoverState& state, const VideoFrame& frame, double now, GestureLog* log)
{
    const std::optional<Brightness> sampled = sample(frame);
    if (!sampled)
        return false;
    const Brightness& seen = *sampled;
    const bool dark = seen.mean < kDark || seen.mean < kDarkShare * state.mean;
    const bool even = seen.spread < std::max(kEven, kEvenShare * state.spread);
    if (state.mean > 0 && dark && even) {
        if (!state.coveredSince)
            state.coveredSince = now;
        state.lastCovered = now;
        if (state.coverArmed && now - *state.coveredSince >= kHold - kSlack) {
            state.coverArmed = false;
            if (log)
                log->print("COVER mean %.0f (usually %.0f) spread %.0f", seen.mean, state.mean, seen.spread);
            return true;
        }
        return false;
    }
    state.coveredSince.reset();
    if (now - state.lastCovered > kRearm)
        state.coverArmed = true;
    // A camera that starts under a shutter or in a dark room shows nothing to
    // learn: taken as the usual picture, the next dark frame would fire.
    if (state.mean == 0 && seen.mean < kDark && seen.spread < kEven)
        return false;
    state.mean = state.mean == 0 ? seen.mean : (1 - kFollow) * state.mean + kFollow * seen.mean;
    state.spread = state.spread == 0 ? seen.spread : (1 - kFollow) * state.spread + kFollow * seen.spread;
    return false;
}
