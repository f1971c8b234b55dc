#pragma once

#include "platform/screens/ScreenInfo.h"

#include <QString>

#include <cstdint>
#include <optional>
#include <vector>

// Where the user's screens stand, in metres in the plane of the screens as the
// user sees them: x to the right, y up, the camera at the origin, at the middle
// of the top edge of the screen that carries it. The looking verdict asks it
// whether a look lands on a screen. A value: built whole, never patched.
class ScreenMap {
public:
    // A rectangle in metres; (x, y) is its bottom-left corner since y grows up.
    struct Rect {
        double x = 0;
        double y = 0;
        double width = 0;
        double height = 0;

        double minX() const { return x; }
        double maxX() const { return x + width; }
        double minY() const { return y; }
        double maxY() const { return y + height; }
        double midX() const { return x + width / 2; }
        bool operator==(const Rect&) const = default;
    };

    struct Screen {
        uint32_t id = 0;
        // "built-in screen" for a laptop's own panel, else the screen's name.
        QString name;
        Rect rect;
        // True for exactly one screen of a map that has screens.
        bool hasCamera = false;
        bool operator==(const Screen&) const = default;
    };

    // The system's order: the primary screen first.
    std::vector<Screen> screens;

    // The map of `screens` (as the platform lists them) with an external camera
    // on the screen `cameraOn`; none for a built-in camera, which sits on the
    // first built-in screen. Screens without a display ID are left off.
    static ScreenMap current(const std::vector<ScreenInfo>& screens, std::optional<uint32_t> cameraOn);

    // The screen that carries the camera, as `current` wants it: none for a
    // built-in camera; else the chosen screen when it is connected; else the
    // primary screen's display ID (none without screens).
    static std::optional<uint32_t> cameraScreen(bool cameraIsBuiltIn, uint32_t chosenScreen,
                                                const std::vector<ScreenInfo>& screens);

    // The extent in metres. Without screens: a 0.6 m band under the camera
    // (-0.3, 0.3, 0, -0.3).
    double left() const;
    double right() const;
    double top() const;
    double bottom() const;

    // Horizontal distance from x to the nearest screen (0 above or below one).
    double gap(double x) const;
    // The name of the screen nearest to x, "screen" without screens.
    QString name(double x) const;
    // x moved onto that nearest screen (x itself without screens).
    double onNearest(double x) const;

    bool operator==(const ScreenMap&) const = default;

private:
    const Screen* nearest(double x) const;
};
