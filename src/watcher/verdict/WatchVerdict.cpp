#include "watcher/verdict/WatchVerdict.h"

#include "watcher/tracks/FaceRange.h"
#include "watcher/verdict/ReadingTrust.h"
#include "watcher/setup/ScreenMap.h"
#include "watcher/scene/WatchMeasure.h"
#include "watcher/setup/WatchRules.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

constexpr double kDegreesPerRadian = 57.29577951308232;
// Degrees of yaw or turn below which the sign of a yaw is not clear.
constexpr double kClearTurn = 6;
// A gaze this far off the screens' normal (radians) lands nowhere.
constexpr double kLandsNowhere = 1.45;
// A gaze within this of the walking direction (radians) looks where one walks.
constexpr double kLookingAhead = std::numbers::pi / 4;
// How much the eyes add to the head's direction, walking and otherwise.
constexpr double kEyeShareWalking = 0.5;
constexpr double kEyeShare = 0.9;
// Metres below the camera where a low screen's bottom starts to allow more tilt.
constexpr double kTiltFloor = -0.35;
// A map whose top rises less than this above the camera allows no upward tilt.
constexpr double kTiltTop = 0.03;
// Metres added to every tolerance, and the widest angle a margin may reach.
constexpr double kToleranceSlack = 0.05;
constexpr double kWidestMargin = 80;

double radians(double degrees) { return degrees / kDegreesPerRadian; }
double degrees(double radians) { return radians * kDegreesPerRadian; }

// The eyes' angle beside the head, in degrees, from the pupils' offset.
double eyeAngle(const WatchMeasure& m, double head)
{
    if (!m.pupil || std::abs(head) > 45)
        return 0;
    const double x = (*m.pupil - 0.18 * std::tan(radians(head))) / 0.36;
    if (!(std::abs(x) < 0.95))
        return 0;
    return std::clamp(degrees(std::asin(x)), -30.0, 30.0);
}

WatchVerdict refusal(WatchVerdict verdict, WatchVerdict::Reason reason)
{
    verdict.looking = false;
    verdict.reason = reason;
    return verdict;
}

}  // namespace

QString WatchVerdict::why() const
{
    switch (reason) {
    case Reason::onScreen: return QStringLiteral("on the ") + screen;
    case Reason::turnedAway: return QStringLiteral("turned away");
    case Reason::eyesClosed: return QStringLiteral("eyes closed");
    case Reason::eyesTooFar: return QStringLiteral("eyes too far to see");
    case Reason::headTilted: return QStringLiteral("head tilted");
    case Reason::walkingLookingAhead: return QStringLiteral("walking, looking ahead");
    case Reason::lookingAway: return QStringLiteral("looking away");
    case Reason::turnedAwayByNose: return QStringLiteral("head turned away (by the nose)");
    case Reason::besideScreens: return QStringLiteral("looking beside the screens");
    }
    return {};
}

WatchVerdict WatchVerdict::judge(const WatchMeasure& m, const Context& context, bool walking, bool tight,
                                 std::optional<double> heading, double extra)
{
    const WatchRules& rules = context.rules;
    const ScreenMap& map = context.map;
    const FaceRange range = FaceRange::of(m.box.center().x(), m.box.width(), context.focal);
    const double d = range.distance;
    WatchVerdict verdict;
    verdict.distance = d;

    if (m.bodyOnly && !m.bothEyes)
        return refusal(verdict, Reason::turnedAway);
    const ReadingTrust trust = ReadingTrust::of(m.eyePixels, d);
    if (m.openness && trust.openness && *m.openness < rules.minOpenness)
        return refusal(verdict, Reason::eyesClosed);
    if (!m.openness && rules.needEyes)
        return refusal(verdict, Reason::eyesTooFar);
    if (m.pitch) {
        // Looking up at a screen above the camera, or down at one far below
        // it, tilts the head on its own.
        const double top = map.top();
        const double topAngle = top > kTiltTop ? degrees(std::atan(top / d)) : 0;
        const double bottomAngle = std::max(0.0, degrees(std::atan((kTiltFloor - map.bottom()) / d)));
        if (std::abs(*m.pitch) > rules.maxPitch + std::max(topAngle, bottomAngle) + extra)
            return refusal(verdict, Reason::headTilted);
    }

    const double eyeShare = walking ? kEyeShareWalking : kEyeShare;
    const auto gazeFor = [&](double head) {
        return radians(head + (trust.pupil ? eyeShare * eyeAngle(m, head) : 0)) - range.angle;
    };
    // The map is seen from the user's side of the screens: the picture's
    // right is the map's left.
    const auto landing = [&](double gaze) { return -(std::tan(gaze) * d + range.lateral); };

    // On a small face far away the nose tells the head's turn better than
    // the detector's yaw does.
    const bool noseLeads = trust.yawSlack > 0 && m.turn && !m.bodyOnly;
    const HeadTurns heads = noseLeads ? HeadTurns{{*m.turn, 0}, 1} : headTurns(m, context.yawSign);
    bool lookedAhead = false;
    std::optional<double> aim;
    double gap = 0;
    for (double head : heads) {
        const double gaze = gazeFor(head);
        if (std::abs(gaze) >= kLandsNowhere)
            continue;
        if (heading && std::abs(std::remainder(gaze - *heading, 2 * std::numbers::pi)) < kLookingAhead) {
            lookedAhead = true;
            continue;
        }
        const double x = landing(gaze);
        // A face too far to place (an infinite distance) lands nowhere.
        if (!std::isfinite(x))
            continue;
        const double g = map.gap(x);
        if (!aim || g < gap) {
            aim = x;
            gap = g;
        }
    }
    if (!aim)
        return refusal(verdict, lookedAhead ? Reason::walkingLookingAhead : Reason::lookingAway);

    verdict.aim = aim;
    const double margin = walking || tight ? rules.marginWalking : rules.margin;
    const auto toleranceFor = [&](double degrees) {
        return std::tan(radians(std::min(degrees, kWidestMargin))) * d + kToleranceSlack;
    };
    // Someone walking past looks where they go, whatever their eyes do.
    const double eyeSlack =
        walking ? 0 : std::clamp(ReadingTrust::widestWithEyes - margin, 0.0, trust.eyeSlack);
    const double tolerance = toleranceFor(extra + margin + eyeSlack);
    const auto landsWithin = [&](double head, double degrees) {
        const double gaze = gazeFor(head);
        return std::abs(gaze) < kLandsNowhere && map.gap(landing(gaze)) <= toleranceFor(degrees);
    };
    if (gap <= tolerance && noseLeads) {
        // A head the detector sees turned from the camera far beyond its
        // own error is turned away, such as a face seen from the side,
        // whose nose the landmarks place badly.
        if (m.yaw && std::abs(*m.yaw) > extra + margin + eyeSlack + trust.yawSlack)
            return refusal(verdict, Reason::turnedAway);
    } else if (gap <= tolerance && !m.bodyOnly && m.turn) {
        // The detector's yaw can be wrong far off the axis; the nose must
        // agree, within what a nose of that size can tell.
        if (!landsWithin(*m.turn, extra + margin + eyeSlack + trust.noseSlack))
            return refusal(verdict, Reason::turnedAwayByNose);
    }
    if (gap > tolerance)
        return refusal(verdict, Reason::besideScreens);
    verdict.looking = true;
    verdict.reason = Reason::onScreen;
    verdict.screen = map.name(*aim);
    return verdict;
}

WatchVerdict::HeadTurns WatchVerdict::headTurns(const WatchMeasure& m, int yawSign)
{
    if (!m.yaw)
        return {{m.turn.value_or(0), 0}, 1};
    const double yaw = *m.yaw;
    if (yawSign != 0)
        return {{yaw * yawSign, 0}, 1};
    if (m.turn && std::abs(*m.turn) >= kClearTurn)
        return {{std::copysign(std::abs(yaw), *m.turn), 0}, 1};
    if (std::abs(yaw) < kClearTurn)
        return {{yaw, 0}, 1};
    return {{yaw, -yaw}, 2};
}

bool WatchVerdict::needsNose(const WatchMeasure& m, double focal)
{
    if (m.bodyOnly)
        return false;
    const double f = FaceRange::focalOrGuess(focal);
    const QRectF& box = m.box;
    const double offAxis = degrees(std::abs(std::atan((box.center().x() - 0.5) / f)));
    return offAxis > 30 || box.x() < 0.01 || box.x() + box.width() > 0.99 || box.y() < 0.01 ||
           box.y() + box.height() > 0.99;
}
