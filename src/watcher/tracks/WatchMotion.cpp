#include "watcher/tracks/WatchMotion.h"

#include "watcher/tracks/FaceRange.h"
#include "watcher/tracks/WatchHeatMaps.h"
#include "watcher/tracks/WatchTrack.h"

#include <QLineF>

#include <algorithm>
#include <cmath>

namespace {

// A trail must span this long to tell a speed, and this long to tell a heading.
constexpr double kSpeedSpan = 0.15;
constexpr double kMotionSpan = 0.3;
// Metres per second of someone walking, of someone still slowing down from
// walking, and of someone passing by for the traffic map.
constexpr double kWalkingSpeed = 0.55;
constexpr double kSlowingSpeed = 0.3;
constexpr double kTrafficSpeed = 0.7;
// Box widths per second that are walking past whatever the distance.
constexpr double kFastAcross = 2;
// Seconds after walking during which slower steps still count as walking.
constexpr double kWalkingAfter = 0.8;
// Metres beyond which a walker's heading counts, and a spot can be busy.
constexpr double kHeadingBeyond = 1.2;
constexpr double kTightBeyond = 1.8;
// Seconds of presence, or of traffic, around a spot that make it busy.
constexpr double kBusyPresence = 60;
constexpr double kBusyTraffic = 1;
// Seconds during which a new face on a walkway counts as new.
constexpr double kNewFor = 0.3;
// Standard errors a change of distance must stand out by to count as motion.
constexpr double kStandardErrors = 2;

// A straight line fitted to readings over time by least squares, from
// running sums, times taken from `origin` so that the sums stay small.
class LineFit {
public:
    explicit LineFit(double origin) : origin_(origin) {}

    void add(double t, double y)
    {
        t -= origin_;
        n_ += 1;
        st_ += t;
        stt_ += t * t;
        sy_ += y;
        sty_ += t * y;
    }
    // Change per second; 0 without two different times.
    double slope() const
    {
        const double spread = timeSpread();
        return spread > 0 ? (sty_ - st_ * sy_ / n_) / spread : 0;
    }
    // Where the line runs at `t`.
    double at(double t) const { return mean() + slope() * (t - meanTime()); }
    // The slope's standard error from `squaredResiduals`, the readings'
    // scatter around the line; 0 with three readings or fewer, which leave
    // too little scatter to tell.
    double slopeError(double squaredResiduals) const
    {
        const double spread = timeSpread();
        if (n_ < 4 || !(spread > 0))
            return 0;
        return std::sqrt(squaredResiduals / (n_ - 2) / spread);
    }
    double meanTime() const { return origin_ + st_ / n_; }
    double mean() const { return sy_ / n_; }

private:
    double timeSpread() const { return n_ > 1 ? stt_ - st_ * st_ / n_ : 0; }

    double origin_;
    double n_ = 0, st_ = 0, stt_ = 0, sy_ = 0, sty_ = 0;
};

// How far an entry's face stands from the camera, and the tangent of its
// angle off the axis.
struct Sighting {
    double tangent = 0;
    double away = 0;
};

Sighting sightingOf(const WatchTrack::TrailPoint& p, double focal)
{
    const FaceRange range = FaceRange::of(p.c.x(), p.w, focal);
    return {std::tan(range.angle), range.distance};
}

LineFit awayFit(const std::vector<WatchTrack::TrailPoint>& trail, size_t from, size_t to, double focal)
{
    LineFit fit(trail.front().t);
    for (size_t i = from; i < to; ++i)
        fit.add(trail[i].t, sightingOf(trail[i], focal).away);
    return fit;
}

// Metres per second toward (-) or away from (+) the camera that the trail's
// distances show beyond their scatter. A distance told by a small face's
// width jumps from reading to reading, so only a change that both halves of
// the trail show in the same direction counts, no more than the slower half
// shows, and less two standard errors of the whole trail's line `whole`.
double heldAwaySpeed(const std::vector<WatchTrack::TrailPoint>& trail, const LineFit& whole, double focal)
{
    const size_t n = trail.size();
    const size_t middle = n / 2;
    const double first = awayFit(trail, 0, middle + 1, focal).slope();
    const double second = awayFit(trail, middle, n, focal).slope();
    const double speed = whole.slope();
    if (!(first * speed > 0 && second * speed > 0))
        return 0;
    double squaredResiduals = 0;
    for (const WatchTrack::TrailPoint& p : trail) {
        const double residual = sightingOf(p, focal).away - whole.at(p.t);
        squaredResiduals += residual * residual;
    }
    const double held = std::min({std::abs(speed), std::abs(first), std::abs(second)}) -
                        kStandardErrors * whole.slopeError(squaredResiduals);
    return held > 0 ? std::copysign(held, speed) : 0;
}

}  // namespace

double WatchMotion::speedOf(const WatchTrack& track)
{
    const auto& trail = track.trail;
    if (trail.empty())
        return 0;
    const double dt = trail.back().t - trail.front().t;
    if (!(dt >= kSpeedSpan))
        return 0;
    double widths = 0;
    for (const WatchTrack::TrailPoint& p : trail)
        widths += p.w;
    const double meanWidth = widths / double(trail.size());
    return QLineF(trail.front().c, trail.back().c).length() / std::max(meanWidth, 0.01) / dt;
}

WatchMotion::Movement WatchMotion::motion(const WatchTrack& track, double focal)
{
    const auto& trail = track.trail;
    const size_t n = trail.size();
    if (n < 3 || !(trail.back().t - trail.front().t >= kMotionSpan))
        return {};
    // The distance smoothed over the trail: its fitted line, moving only as
    // fast as the distances truly change. Across the picture the centre is
    // sharp, so the sideways position is the centre's angle at that distance.
    const LineFit away = awayFit(trail, 0, n, focal);
    const double vAway = heldAwaySpeed(trail, away, focal);
    LineFit across(trail.front().t);
    for (const WatchTrack::TrailPoint& p : trail)
        across.add(p.t, sightingOf(p, focal).tangent * (away.mean() + vAway * (p.t - away.meanTime())));
    const double vAcross = across.slope();
    return {std::hypot(vAcross, vAway), std::atan2(vAcross, -vAway)};
}

WatchMotion WatchMotion::follow(WatchTrack& track, const QRectF& box, double now, double dt, double focal,
                                WatchHeatMaps& heat)
{
    WatchMotion result;
    result.widthsPerSecond = speedOf(track);
    result.movement = motion(track, focal);
    const double speed = result.movement.speed;
    if (speed >= kWalkingSpeed)
        track.lastMoving = now;
    const QPointF centre = box.center();
    result.distance = FaceRange::of(centre.x(), box.width(), focal).distance;
    result.walking = result.widthsPerSecond > kFastAcross || speed >= kWalkingSpeed ||
                     (now - track.lastMoving < kWalkingAfter && speed >= kSlowingSpeed);
    if (result.distance > kHeadingBeyond && result.walking)
        result.heading = result.movement.heading;

    const int cell = WatchHeatMaps::cellOf(centre);
    if (result.widthsPerSecond > kFastAcross || speed >= kTrafficSpeed)
        heat.traffic[size_t(cell)] += dt;
    if (!result.walking)
        heat.presence[size_t(cell)] += dt;
    const double presence = WatchHeatMaps::around(heat.presence, cell);
    const double traffic = WatchHeatMaps::around(heat.traffic, cell);
    result.tight = (presence >= kBusyPresence || traffic >= kBusyTraffic) && result.distance > kTightBeyond &&
                   !result.walking;
    result.newOnWalkway = traffic >= kBusyTraffic && now - track.firstSeen < kNewFor &&
                          result.distance > kHeadingBeyond;
    return result;
}
