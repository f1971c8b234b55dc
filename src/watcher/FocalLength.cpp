#include "watcher/FocalLength.h"

#include "watcher/setup/LogFile.h"
#include "watcher/setup/WatchSetup.h"
#include "watcher/WatchState.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

// The diagonal of the 35 mm format, in millimetres.
constexpr double kFullFrameDiagonal = 43.27;
// A seat needs this many samples and a face this wide before it tells distance.
constexpr int kSeatSamples = 60;
constexpr double kSeatWidth = 0.03;
// A face is about 15 cm wide, seen from 0.55 m at a laptop and 0.62 m elsewhere.
constexpr double kFaceWidth = 0.15;
constexpr double kLaptopDistance = 0.55;
constexpr double kDeskDistance = 0.62;
// The longest focal length a seat may give: a field of view of 20 degrees, the
// narrowest a watching camera is taken to have. A longer one comes from a seat
// no camera could have seen (a stored width far beyond the picture).
const double kLongestSeatFocal = 0.5 / std::tan(10 * std::numbers::pi / 180);

} // namespace

const char* focalSourceName(FocalSource source)
{
    switch (source) {
    case FocalSource::set: return "set";
    case FocalSource::lens: return "lens";
    case FocalSource::seat: return "seat";
    case FocalSource::guess: break;
    }
    return "guess";
}

void FocalLength::setFieldOfView(FocalState& state, double watchFov)
{
    if (const auto focal = WatchSetup::focalFor(watchFov)) {
        state.focal = *focal;
        state.source = FocalSource::set;
    }
}

void FocalLength::readLens(FocalState&, LogFile* log)
{
    if (log)
        log->write("lens: no attachments");
}

double FocalLength::current(FocalState& state, const DeskSeat& seat, const WatchSetup& setup, double lastAspect)
{
    if (state.source == FocalSource::set && state.focal > 0)
        return state.focal;
    if (state.exifFocal > 0) {
        state.source = FocalSource::lens;
        const double a = std::isfinite(lastAspect) ? std::max(lastAspect, 1.0) : 1.0;
        // The width of a frame of that aspect whose diagonal is the 35 mm format's.
        return state.exifFocal / (kFullFrameDiagonal * a / std::sqrt(a * a + 1));
    }
    if (seat.samples >= kSeatSamples && seat.width > kSeatWidth) {
        const double focal = (setup.laptop ? kLaptopDistance : kDeskDistance) * seat.width / kFaceWidth;
        if (focal <= kLongestSeatFocal) {
            state.source = FocalSource::seat;
            return focal;
        }
    }
    state.source = FocalSource::guess;
    return 0.5 / std::tan(setup.fovGuess / 2 * std::numbers::pi / 180);
}
