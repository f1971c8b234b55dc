#pragma once

#include "platform/vision/BodyPose.h"
#include "watcher/tracks/HeadPose.h"
#include "watcher/tracks/TimedBox.h"

#include <QRectF>

#include <memory>
#include <optional>
#include <vector>

class LogFile;

// What the analysis tells the frame side: one record, written by the ".watch"
// queue at the end of every analysis and when new settings arrive, and copied
// whole by the ".eyes" queue once per frame. Nothing flows back through it.
struct EyeShare {
    // The user's face box when it was seen less than 0.3 s before the analysed
    // frame, and when; else none and 0.
    std::optional<QRectF> youBox;
    double youTime = 0;
    HeadPose pose;
    // The user sits at the desk.
    bool seated = false;
    // The user's head swung more than 18 degrees within the last moments.
    bool turning = false;
    // Winks and hand signs are looked for.
    bool gestures = false;
    std::shared_ptr<LogFile> log;
    // Seconds between the starts of two analyses.
    double interval = 1.0 / 30;
    // Where the user's face and upper body were last seen, however long ago.
    std::optional<TimedBox> face;
    std::optional<TimedBox> body;
    // Faces of the last analysis that are not the user's.
    std::vector<QRectF> others;
    // The people's joints from the latest analysis that searched for them, and
    // the time of its frame: the hand search also looks for hands at these
    // wrists. Shared, not copied, so taking
    // the record each frame costs no allocation.
    std::shared_ptr<const std::vector<BodyPose>> bodies;
    double bodiesTime = 0;

    bool operator==(const EyeShare&) const = default;
};
