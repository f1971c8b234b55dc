/*
 * Moves window opacities along in steps queued one after another. run() records a group with each
 * window's present opacity, schedule() queues a tick, and tick() updates the groups, drops the
 * finished ones and queues the next while groups remain. Progress is read from the clock, not
 * counted in ticks, so a late tick jumps ahead instead of stretching the fade.
 */
#include "cover/CoverFade.h"

#include "platform/timing/Clock.h"
#include "platform/screens/CoverSurface.h"
#include "platform/timing/Queue.h"

#include <QEasingCurve>

#include <algorithm>

namespace {
constexpr double frame = 1.0 / 60;

QEasingCurve bezier(double x1, double y1, double x2, double y2)
{
    QEasingCurve curve(QEasingCurve::BezierSpline);
    curve.addCubicBezierSegment(QPointF(x1, y1), QPointF(x2, y2), QPointF(1, 1));
    return curve;
}
}

CoverFade::CoverFade(Clock& clock, Queue& mainQueue)
    : clock_(clock), queue_(mainQueue), self_(std::make_shared<CoverFade*>(this))
{
}

CoverFade::~CoverFade() { *self_ = nullptr; }

double CoverFade::ease(Curve curve, double progress)
{
    // The usual ease-out (0, 0, 0.58, 1) and ease-in (0.42, 0, 1, 1) curves.
    static const QEasingCurve out = bezier(0, 0, 0.58, 1);
    static const QEasingCurve in = bezier(0.42, 0, 1, 1);
    const double p = std::clamp(progress, 0.0, 1.0);
    return (curve == Curve::easeOut ? out : in).valueForProgress(p);
}

void CoverFade::run(const std::vector<CoverSurface*>& windows, double target, double seconds, Curve curve,
                    std::function<void()> done)
{
    Group group{{}, target, clock_.monotonic(), std::max(0.0, seconds), curve, std::move(done)};
    for (CoverSurface* window : windows) {
        // A fade from 0 to 1 cut short at 0.6 goes on from 0.6, as the opacity is read afresh for
        // the new group.
        forget(*window);
        group.parts.push_back({window, window->opacity()});
    }
    groups_.push_back(std::move(group));
    schedule();
}

void CoverFade::set(CoverSurface& window, double opacity)
{
    forget(window);
    window.setOpacity(opacity);
}

void CoverFade::forget(const CoverSurface& window)
{
    // Groups left without parts stay in the list, because tick() still has to run their
    // completions at their own end time.
    for (auto& group : groups_)
        std::erase_if(group.parts, [&](const Part& part) { return part.window == &window; });
}

void CoverFade::schedule()
{
    // One pending tick serves all groups; a second would step them twice per frame.
    if (scheduled_ || groups_.empty())
        return;
    scheduled_ = true;
    queue_.after(frame, [weak = std::weak_ptr<CoverFade*>(self_)] {
        if (auto self = weak.lock(); self && *self)
            (*self)->tick();
    });
}

void CoverFade::tick()
{
    // Must be cleared before schedule() below, which would otherwise return early and stall the
    // fades.
    scheduled_ = false;
    const double now = clock_.monotonic();
    std::vector<std::function<void()>> finished;
    for (auto it = groups_.begin(); it != groups_.end();) {
        // A fade of zero seconds counts as complete here, which avoids dividing by zero. Its
        // target is still set by the next tick, not inside run().
        const double progress = it->seconds > 0 ? (now - it->start) / it->seconds : 1.0;
        const double eased = ease(it->curve, progress);
        for (const Part& part : it->parts)
            part.window->setOpacity(progress >= 1 ? it->target : part.from + (it->target - part.from) * eased);
        if (progress >= 1) {
            if (it->done)
                finished.push_back(std::move(it->done));
            it = groups_.erase(it);
        } else {
            ++it;
        }
    }
    // Queued before the completions, which may destroy this object: the loop below touches only
    // the local list.
    schedule();
    // Completions may start new fades; they run once this pass is done.
    for (auto& done : finished)
        done();
}
