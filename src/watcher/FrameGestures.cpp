/*
 * Runs the wink and hand-sign checks on single frames, using what the last analysis left in the
 * share instead of searching for the face again. For a wink, the user's box goes through
 * landmarks, measure and eye reading to the detector; for hands, the frame goes to the hand
 * search. Both checks work on the same gesture state, so they belong on one queue.
 */
#include "watcher/FrameGestures.h"

#include "platform/vision/LandmarkDetector.h"
#include "platform/camera/VideoFrame.h"
#include "watcher/EyeShare.h"
#include "watcher/GestureLogFile.h"
#include "watcher/gestures/GestureShare.h"
#include "watcher/gestures/WinkDetector.h"
#include "watcher/scene/LumaView.h"
#include "watcher/scene/WatchMeasure.h"

namespace {

// Keeps an absent box absent rather than turning it into an empty one with time 0.
std::optional<GestureShare::Seen> seen(const std::optional<TimedBox>& box)
{
    if (!box)
        return std::nullopt;
    return GestureShare::Seen{box->box, box->time};
}


}  // namespace

// The list starts with one face and keeps that size, so taking its front is valid on every frame.
FrameGestures::FrameGestures(LandmarkDetector& landmarks, HandDetector& hands)
    : landmarks_(landmarks), hands_(hands), face_(1)
{
}

GestureShare FrameGestures::gestureShare(const EyeShare& share, double now, GestureLog* log)
{
    GestureShare g;
    g.seated = share.seated;
    g.turning = share.turning;
    g.face = seen(share.face);
    g.body = seen(share.body);
    g.others = share.others;
    // Only a raw pointer is handed on, so the share must outlive the result. With joints from 7.0,
    // a frame at 7.9 still gets them and one at 8.0 does not.
    if (share.bodies && now - share.bodiesTime < poseAge)
        g.bodies = share.bodies.get();
    g.log = log;
    return g;
}

bool FrameGestures::quickEyes(const VideoFrame& frame, const QRectF& youBox, const EyeShare& share, double now)
{
    // Away from the desk the wink detector looks at nothing and learns
    // nothing, so the landmarks would be wasted.
    if (!share.seated)
        return false;
    FaceObservation& face = face_.front();
    face.box = youBox;
    face.yaw = share.pose.yaw;
    face.pitch = share.pose.pitch;
    face.roll = share.pose.roll;
    const std::vector<FaceLandmarks> marks = landmarks_.eyeLandmarks(frame, face_);
    if (marks.empty())
        return false;
    WatchMeasure m = WatchMeasure::measure(face, &marks.front(), LumaView::of(frame));
    // The detector gets the yaw and pitch of the last analysis, whatever the measure worked out
    // from this frame's landmarks.
    m.yaw = share.pose.yaw;
    m.pitch = share.pose.pitch;

    std::optional<GestureLogFile> log;
    if (share.log)
        log.emplace(*share.log);
    // The reading points into the local measure and the share into the local log, so both must
    // live until this call returns.
    if (!WinkDetector::checkWink(state_, eyeReading(m), gestureShare(share, now, log ? &*log : nullptr), now))
        return false;
    if (log)
        log->write("WINK");
    return true;
}

std::optional<WatchHandSign> FrameGestures::quickHands(const VideoFrame& frame, const EyeShare& share, double now)
{
    std::optional<GestureLogFile> log;
    if (share.log)
        log.emplace(*share.log);
    return hands_.check(state_, frame, gestureShare(share, now, log ? &*log : nullptr), now);
}

EyeReading FrameGestures::eyeReading(const WatchMeasure& m)
{
    EyeReading reading;
    reading.eyes = m.eyes;
    reading.detail = m.detail;
    // Points into the measure instead of copying, so the reading must not be kept longer than it.
    reading.patches = m.patches ? &*m.patches : nullptr;
    reading.irises = m.irises;
    reading.eyePixels = m.eyePixels;
    reading.yaw = m.yaw;
    reading.pitch = m.pitch;
    return reading;
}
