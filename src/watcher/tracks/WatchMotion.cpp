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

// The mean time and position on the floor of some trail entries.
struct FloorPoint {
    double t = 0;
    double across = 0;
    double away = 0;
};

FloorPoint average(const WatchTrack::TrailPoint* first, size_t count, double focal)
{
    FloorPoint sum;
    for (size_t i = 0; i < count; ++i) {
        const WatchTrack::TrailPoint& p = first[i];
        const FaceRange range = FaceRange::of(p.c.x(), p.w, focal);
        sum.t += p.t;
        sum.across += range.lateral;
        sum.away += range.distance;
    }
    const double n = double(count);
    return {sum.t / n, sum.across / n, sum.away / n};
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
    const size_t k = n / 3;
    const FloorPoint a = average(trail.data(), k, focal);
    const FloorPoint b = average(trail.data() + (n - k), k, focal);
    const double dt = b.t - a.t;
    if (!(dt >= kSpeedSpan))
        return {};
    const double vAcross = (b.across - a.across) / dt;
    const double vAway = (b.away - a.away) / dt;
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
