/*
 * Moves a frame from the capture thread to the ".eyes" queue and, when the pace allows, on to
 * ".watch". One flag limits the frames waiting for the first queue, another the analyses on the
 * second. The gesture checks come before the pace test, so they also run on frames that are not
 * analysed.
 */
#include "watcher/FrameEntry.h"

#include "platform/timing/Queue.h"
#include "watcher/EyeShareSlot.h"
#include "watcher/PreviewFrames.h"

FrameEntry::FrameEntry(Queue& eyes, Queue& watch, const EyeShareSlot& share, Hooks hooks)
    : eyes_(eyes), watch_(watch), share_(share), hooks_(std::move(hooks))
{
}

void FrameEntry::deliver(const FramePtr& frame, double now)
{
    // A frame that comes while the previous one still waits is dropped: when
    // the checks fall behind the camera, they skip frames rather than lag
    // further and further behind it.
    if (waiting_.exchange(true))
        return;
    eyes_.async([this, frame, now] {
        // Cleared before the checks run, so one newer frame can already queue up behind them.
        waiting_ = false;
        this->frame(frame, now);
    });
}

void FrameEntry::cameraStarted()
{
    Q_ASSERT(eyes_.isCurrent());
    exifChecked_ = false;
}

void FrameEntry::cameraStopped()
{
    Q_ASSERT(eyes_.isCurrent());
    copy_.log.reset();
    copy_.bodies.reset();
}

void FrameEntry::frame(const FramePtr& frame, double now)
{
    Q_ASSERT(eyes_.isCurrent());
    if (!exifChecked_) {
        exifChecked_ = true;
        if (hooks_.readLens)
            watch_.async([this, frame] { hooks_.readLens(*frame); });
    }
    if (!frame || !frame->valid())
        return;
    if (preview_)
        preview_->offer(*frame);

    share_.copyTo(copy_);
    if (copy_.gestures) {
        if (copy_.youBox && now - copy_.youTime < winkFaceAge && hooks_.quickEyes)
            hooks_.quickEyes(*frame, *copy_.youBox, copy_, now);
        if (copy_.face && now - copy_.face->time < handFaceAge && hooks_.quickHands)
            hooks_.quickHands(*frame, copy_, now);
    }

    // With an interval of 0.1 and the last start at 5.00, a frame at 5.06 stops here and one at
    // 5.12 goes on.
    if (sceneBusy_ || now - lastScene_ < copy_.interval)
        return;
    sceneBusy_ = true;
    lastScene_ = now;
    watch_.async([this, frame, now] {
        if (hooks_.analyse)
            hooks_.analyse(*frame, now);
        // The flag is reset back on ".eyes", the queue that reads it, so a plain bool is enough.
        eyes_.async([this] { sceneBusy_ = false; });
    });
}
