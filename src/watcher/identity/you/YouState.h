#pragma once

#include "watcher/tracks/HeadPose.h"
#include "watcher/tracks/TimedBox.h"

#include "watcher/identity/DeskSeat.h"

#include <QRectF>

#include <cstdint>
#include <optional>
#include <vector>

struct WatchTrack;

// What the watcher knows and remembers about the user in the picture between
// analyses: which track is the user, where their face and body were last seen,
// whether they sit at the desk, when they left, and which newcomer may be them
// coming back. Lives on the watcher's ".watch" queue, like the tracks.
struct YouState {
    using Seen = TimedBox;
    using Pose = HeadPose;
    struct Yaw {
        double t = 0;
        double yaw = 0;
    };

    // The track taken for the user.
    std::optional<int64_t> youID;
    // In the last analysis the user's face was measured at desk size.
    bool youSeated = false;
    // Where the user's face was last seen, or placed on the user's body.
    std::optional<Seen> youLast;
    Pose youPose;
    // The upper body last found to be the user's.
    std::optional<Seen> youBody;
    // When the user was lost with no face left in view.
    std::optional<double> youGone;
    // Since the user left, two or more faces were seen at once.
    bool othersSinceGone = false;
    // A newcomer on probation as the returning user, and since when.
    std::optional<int64_t> maybeYouID;
    double maybeYouSince = 0;
    // The user's yaws of the last 0.35 s, oldest first.
    std::vector<Yaw> yawTrail;
    DeskSeat seat;
    // The profile size last published; -1 before the first.
    int lastCount = -1;

    // Marked "This Is Not Me", or shown twice by its prints to be someone
    // else: never taken for the user at the desk, on return or by a take-over.
    static bool ruledOut(const WatchTrack& track);
    // The track taken for the user without the user's mark "This Is Me" (a
    // marked one is the user without recognition and is never printed again).
    bool isRecognisedYou(const WatchTrack& track) const;
};
