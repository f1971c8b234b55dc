#include "watcher/setup/WatchSetup.h"

#include "platform/files/Defaults.h"

#include <cmath>
#include <numbers>

namespace {

// A laptop's screen is narrower than this many metres.
constexpr double kLaptopWidth = 0.4;

// Fields of view at or below 20 degrees are taken as unset. At 180 and beyond
// the focal length would come out 0 or negative.
bool isFieldOfView(double degrees) { return degrees > 20 && degrees < 180; }

} // namespace

WatchSetup WatchSetup::build(const Settings& settings)
{
    WatchSetup setup;
    setup.rules = WatchRules::forSensitivity(settings.sensitivity);
    setup.map = settings.map;
    setup.spots.reserve(settings.ignored.size());
    for (const WatchSpot::Stored& entry : settings.ignored)
        setup.spots.push_back(WatchSpot::fromStored(entry));
    setup.report = settings.testing;
    setup.wink = settings.watchWink;
    setup.watching = settings.watchOn;
    for (const ScreenMap::Screen& screen : setup.map.screens)
        if (screen.hasCamera) {
            setup.laptop = screen.rect.width < kLaptopWidth;
            break;
        }
    if (isFieldOfView(settings.watchFov))
        setup.fovGuess = settings.watchFov;
    return setup;
}

std::optional<double> WatchSetup::focalFor(double watchFov)
{
    if (!isFieldOfView(watchFov))
        return std::nullopt;
    // Half the picture's width over the distance at which it fills the view.
    return 0.5 / std::tan(watchFov / 2 * std::numbers::pi / 180);
}

double WatchSetup::storedFov(const Defaults& defaults)
{
    const auto stored = defaults.object(QStringLiteral("watchFOV"));
    return stored && stored->isDouble() ? stored->toDouble() : 0;
}
