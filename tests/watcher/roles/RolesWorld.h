#pragma once

#include "activity/Activity.h"
#include "platform/fake/timing/ManualClock.h"
#include "support/TempDir.h"
#include "watcher/roles/PairStep.h"
#include "watcher/scene/WatchMeasure.h"
#include "watcher/setup/ScreenMap.h"
#include "watcher/setup/WatchRules.h"
#include "watcher/setup/WatchSpot.h"
#include "watcher/tracks/WatchHeatMaps.h"
#include "watcher/tracks/WatchTrack.h"

#include <optional>
#include <ostream>
#include <vector>

// Readable failure output.
inline void PrintTo(const QString& text, std::ostream* out) { *out << '"' << text.toStdString() << '"'; }
inline void PrintTo(WatchFace::Role role, std::ostream* out)
{
    static const char* const names[] = {"you", "away", "counting", "looking", "picture", "ignored"};
    *out << names[int(role)];
}

// A laptop's panel hanging below the camera.
inline ScreenMap laptopMap()
{
    ScreenMap map;
    map.screens = {{1, QStringLiteral("built-in screen"), {-0.15, -0.19, 0.30, 0.19}, true}};
    return map;
}

// A face 1 m away (0.105 picture widths at a focal length of 0.7), its head
// toward the camera, eyes open: it looks at the screens.
inline WatchMeasure lookingFace(double centreX = 0.5, double width = 0.105)
{
    WatchMeasure m;
    m.box = QRectF(centreX - width / 2, 0.4, width, width * 1.3);
    m.yaw = 0;
    m.pitch = 0;
    m.openness = 0.3;
    return m;
}

// The same face turned far away from the screens.
inline WatchMeasure awayFace(double centreX = 0.5, double width = 0.105)
{
    WatchMeasure m = lookingFace(centreX, width);
    m.yaw = 75;
    return m;
}

// Everything one pair's step reads besides the face: a maximum-sensitivity
// watcher over a laptop, with a real activity store in a fresh folder.
struct RolesWorld {
    TempDir dir;
    ManualClock clock;
    Activity activity{dir.file("activity.json"), clock};
    WatchRules rules = WatchRules::forSensitivity(WatchSensitivity::maximum);
    ScreenMap map = laptopMap();
    std::vector<WatchSpot> spots;
    WatchHeatMaps heat;
    std::optional<int64_t> youID;
    std::optional<int64_t> maybeYouID;
    bool youSeated = false;
    bool profileReady = false;
    double focal = 0.7;
    int yawSign = 1;
    bool record = true;
    bool detail = true;

    // A track first seen with `m` at `now`, as the tracking would make it.
    static WatchTrack track(const WatchMeasure& m, double now, int64_t id = 1) { return WatchTrack::make(id, m, now); }

    // The decision pass's work for one pair: the track follows the measure,
    // takes its time step and trail, then the step runs.
    PairStep::Outcome step(const WatchMeasure& m, WatchTrack& t, double now)
    {
        t.box = m.box;
        t.lastSeen = now;
        t.bodyOnly = m.bodyOnly;
        const double dt = t.timeStep(now);
        t.extendTrail(now, m.box);
        return PairStep::run(m, t,
                             {now, dt, rules, map, spots, youID, maybeYouID, youSeated, profileReady, focal, yawSign,
                              heat, activity, record, detail});
    }

    // Passes at `fps` from `from` for `seconds` (the first at `from`); the
    // last pass's outcome.
    PairStep::Outcome run(const WatchMeasure& m, WatchTrack& t, double from, double seconds, double fps = 30)
    {
        PairStep::Outcome last;
        const int passes = int(seconds * fps + 0.5);
        for (int i = 0; i < passes; ++i)
            last = step(m, t, from + i / fps);
        return last;
    }

    // Today's counts.
    Activity::Day today() const
    {
        const QString key = Activity::dayKey(clock.wall());
        return activity.day(key).value_or(Activity::Day::fresh(key));
    }
};
