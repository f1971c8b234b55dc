/*
 * Judges a hand's pose by comparing distances between its own joints, so the finger and thumb
 * tests hold for near and far hands alike. palmShape sorts the long fingers into stretched and
 * curled, then measures reach, tilt and fan, and returns at the first test that fails. isFist and
 * fistUpright answer separate yes-or-no questions from the same joints. Nothing is kept between
 * calls, and y grows upward throughout.
 */
#include "watcher/gestures/hands/HandShapes.h"

#include "watcher/gestures/hands/WatchHand.h"

#include <array>
#include <cmath>
#include <optional>

namespace {

using Joint = WatchHand::Joint;

// Joints less sure than this are not used.
constexpr float kSure = 0.2f;

double distance(QPointF a, QPointF b) { return std::hypot(a.x() - b.x(), a.y() - b.y()); }

}  // namespace

PalmShape HandShapes::palmShape(const WatchHand& hand, double aspect)
{
    using Outcome = PalmShape::Outcome;
    using Thumb = PalmShape::Thumb;
    PalmShape shape;
    const std::optional<QPointF> wrist = hand.at(Joint::wrist, aspect, kSure);

    std::array<QPointF, 4> tips;
    int tipCount = 0;
    QPointF knuckleSum;
    int knuckles = 0;
    for (const WatchHand::Finger& finger : WatchHand::fingers) {
        const auto tip = hand.at(finger.tip, aspect, kSure);
        const auto pip = hand.at(finger.pip, aspect, kSure);
        if (!tip || !pip)
            continue;
        bool out = false;
        if (wrist) {
            // A stretched tip lies over a tenth farther from the wrist than the pip joint: with
            // the pip at 0.10, a tip at 0.12 is out and one at 0.105 counts as curled.
            out = distance(*wrist, *tip) > 1.1 * distance(*wrist, *pip);
        } else {
            const auto mcp = hand.at(finger.mcp, aspect, kSure);
            if (!mcp)
                continue;
            knuckleSum += *mcp;
            ++knuckles;
            out = distance(*mcp, *tip) > 1.6 * distance(*mcp, *pip);
        }
        tips[size_t(tipCount++)] = *tip;
        ++(out ? shape.out : shape.curled);
    }

    if (!wrist && knuckles == 0) {
        shape.outcome = Outcome::noBase;
        return shape;
    }
    // The division is safe from zero: having neither a wrist nor a knuckle has just returned.
    const QPointF base = wrist ? *wrist : knuckleSum / knuckles;

    const auto thumbTip = hand.at(Joint::thumbTip, aspect, kSure);
    const auto thumbIP = hand.at(Joint::thumbIP, aspect, kSure);
    const auto indexKnuckle = hand.at(Joint::indexMCP, aspect, kSure);
    if (thumbTip && thumbIP && indexKnuckle)
        shape.thumb = distance(*thumbTip, *indexKnuckle) > 1.05 * distance(*thumbIP, *indexKnuckle) ? Thumb::out
                                                                                                    : Thumb::in;
    // A folded thumb is forgiven only when all four long fingers are out; an unknown thumb passes.
    if (shape.thumb == Thumb::in && shape.out <= 3) {
        shape.outcome = Outcome::thumbIn;
        return shape;
    }
    // Past this point tips[0] is set and every stored tip belongs to a stretched finger, which the
    // fan below relies on. One unseen finger is tolerated, a curled one is not.
    if (shape.out < 3 || shape.curled > 0 || tipCount < 3) {
        shape.outcome = Outcome::notOpen;
        return shape;
    }

    const QPointF* top = &tips[0];
    const QPointF* leftmost = &tips[0];
    const QPointF* rightmost = &tips[0];
    for (int i = 1; i < tipCount; ++i) {
        const QPointF* tip = &tips[size_t(i)];
        if (tip->y() > top->y())
            top = tip;
        if (tip->x() < leftmost->x())
            leftmost = tip;
        if (tip->x() > rightmost->x())
            rightmost = tip;
    }
    const double reach = distance(base, *top);
    // A reach from the knuckles misses the palm, so it is lengthened: 0.10 becomes 0.16. The tilt
    // below still divides by the plain reach, since its height difference starts at the same base.
    shape.length = reach * (wrist ? 1.0 : 1.6);
    shape.up = (top->y() - base.y()) / std::max(reach, 0.001);
    shape.spread = distance(*leftmost, *rightmost) / std::max(shape.length, 0.001);
    // The negated comparisons make a NaN fail too.
    if (!(shape.length > 0.015))
        shape.outcome = Outcome::tooSmall;
    else if (!(shape.up > 0.3))
        shape.outcome = Outcome::notPointingUp;
    else if (!(shape.spread > 0.2))
        shape.outcome = Outcome::notFlat;
    else
        shape.outcome = Outcome::ok;
    shape.ok = shape.outcome == Outcome::ok;
    return shape;
}

bool HandShapes::isFist(const WatchHand& hand, double aspect)
{
    const auto indexKnuckle = hand.at(Joint::indexMCP, aspect, kSure);
    const auto littleKnuckle = hand.at(Joint::littleMCP, aspect, kSure);
    if (!indexKnuckle || !littleKnuckle || !(distance(*indexKnuckle, *littleKnuckle) > 0.012))
        return false;
    const auto wrist = hand.at(Joint::wrist, aspect, kSure);
    int measured = 0;
    for (const WatchHand::Finger& finger : WatchHand::fingers) {
        const auto tip = hand.at(finger.tip, aspect, kSure);
        const auto mcp = hand.at(finger.mcp, aspect, kSure);
        if (!tip || !mcp)
            continue;
        ++measured;
        bool curled = false;
        if (wrist) {
            curled = distance(*wrist, *tip) < 1.25 * distance(*wrist, *mcp);
        } else if (const auto pip = hand.at(finger.pip, aspect, kSure)) {
            curled = distance(*mcp, *tip) < 1.3 * distance(*mcp, *pip);
        }
        // One straight finger rejects the hand. So does a finger with neither wrist nor pip joint
        // to judge it by, since curled then stays false.
        if (!curled)
            return false;
    }
    return measured >= 3;
}

bool HandShapes::fistUpright(const WatchHand& hand, double aspect)
{
    const auto wrist = hand.at(Joint::wrist, aspect, kSure);
    auto knuckle = hand.at(Joint::middleMCP, aspect, kSure);
    if (!knuckle)
        knuckle = hand.at(Joint::indexMCP, aspect, kSure);
    if (!wrist || !knuckle)
        return false;
    // This is the sine of the hand's angle above the horizontal, so 0.4 is about 24 degrees.
    // Coinciding joints give 0 and fail.
    return (knuckle->y() - wrist->y()) / std::max(distance(*knuckle, *wrist), 0.001) >= 0.4;
}
