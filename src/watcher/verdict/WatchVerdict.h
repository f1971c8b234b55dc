#pragma once

#include <QString>

#include <array>
#include <optional>

class ScreenMap;
struct WatchMeasure;
struct WatchRules;

// Whether one person's look lands on one of the user's screens, and why. The
// landing point comes from the face's distance (its width in the picture), the
// head's yaw and the eyes' direction, projected onto the screen map.
struct WatchVerdict {
    enum class Reason {
        onScreen,
        turnedAway,
        eyesClosed,
        eyesTooFar,
        headTilted,
        walkingLookingAhead,
        lookingAway,
        turnedAwayByNose,
        besideScreens,
    };

    // What every verdict of an analysis rests on besides the face.
    struct Context {
        const WatchRules& rules;
        const ScreenMap& map;
        // Picture widths; 0 while unknown (a guess of 0.7 stands in).
        double focal = 0;
        // The face detector's yaw sign (+1 or -1), 0 while not yet learned.
        int yawSign = 0;
    };

    // One or two candidate head yaws in degrees.
    struct HeadTurns {
        std::array<double, 2> yaws{};
        int count = 0;
        const double* begin() const { return yaws.data(); }
        const double* end() const { return yaws.data() + count; }
    };

    bool looking = false;
    Reason reason = Reason::lookingAway;
    // The screen the look lands on, when it does.
    QString screen;
    // Metres along the map where the look lands, once a landing point was found.
    std::optional<double> aim;
    // Metres from the camera.
    double distance = 0;

    // The reason as the face card and the log show it, such as "eyes closed"
    // or "on the built-in screen".
    QString why() const;

    // Judges one face. Someone `walking` past or standing in a busy spot
    // (`tight`) gets the rules' narrower walking margin, and a walker's eyes
    // count for less; `heading` is a walker's direction (radians, 0 toward
    // the camera, +pi/2 toward larger picture x), and a look along it is not
    // a look at the screens; `extra` is an allowance in degrees added to the
    // margin and to the tilt.
    static WatchVerdict judge(const WatchMeasure& m, const Context& context, bool walking, bool tight,
                              std::optional<double> heading, double extra);

    // The head yaws a face may have: the detector's yaw with its learned
    // sign, or, while the sign is not known, the yaw turned the nose's way,
    // or both signs of it; the nose's turn when there is no yaw.
    static HeadTurns headTurns(const WatchMeasure& m, int yawSign);

    // A face far off the camera's axis or touching the picture's edge, whose
    // yaw alone is not trusted.
    static bool needsNose(const WatchMeasure& m, double focal);
};
