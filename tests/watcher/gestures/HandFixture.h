#pragma once

#include "watcher/gestures/hands/WatchHand.h"

#include <QPointF>

#include <cmath>
#include <numbers>
#include <string_view>

// Joint tables of made-up hands for the shape and sign tests. A hand is drawn
// in hand units (x times the picture's aspect, so lengths are in picture
// heights) from its wrist, `length` long to the middle fingertip, turned
// `degrees` clockwise from pointing straight up, and stored in video
// coordinates. `fingers` names the thumb and then the index, middle, ring
// and little fingers: 'o' stretched out, 'c' curled in (a folded thumb for
// the thumb).
struct HandFixture {
    QPointF wrist{0.3, 0.4};
    double length = 0.25;
    double degrees = 0;
    double aspect = 16.0 / 9.0;
    std::string_view fingers = "ooooo";
    // Fingertips fanned over this share of the length, leftmost to rightmost.
    double fan = 0.5;
    float sure = 0.9f;

    WatchHand make() const
    {
        using J = WatchHand::Joint;
        const double a = degrees * std::numbers::pi / 180;
        const QPointF up(std::sin(a), std::cos(a));
        const QPointF side(std::cos(a), -std::sin(a));
        const QPointF base(wrist.x() * aspect, wrist.y());
        WatchHand hand;
        auto put = [&](J joint, double along, double across) {
            const QPointF p = base + up * (along * length) + side * (across * length);
            hand.set(joint, QPointF(p.x() / aspect, p.y()), sure);
        };
        put(J::wrist, 0, 0);
        // Thumb on the left of the hand.
        put(J::thumbCMC, 0.1, -0.15);
        put(J::thumbMP, 0.2, -0.25);
        if (fingers[0] == 'o') {
            put(J::thumbIP, 0.3, -0.35);
            put(J::thumbTip, 0.4, -0.45);
        } else {
            put(J::thumbIP, 0.3, -0.25);
            put(J::thumbTip, 0.4, -0.05);
        }
        const J joints[4][4] = {
            {J::indexMCP, J::indexPIP, J::indexDIP, J::indexTip},
            {J::middleMCP, J::middlePIP, J::middleDIP, J::middleTip},
            {J::ringMCP, J::ringPIP, J::ringDIP, J::ringTip},
            {J::littleMCP, J::littlePIP, J::littleDIP, J::littleTip},
        };
        for (int i = 0; i < 4; ++i) {
            const double knuckle = -0.15 + 0.1 * i;
            const double tip = fan * (i / 3.0 - 0.5);
            const double reach = i == 1 ? 1.0 : 0.95;
            put(joints[i][0], 0.45, knuckle);
            if (fingers[size_t(i) + 1] == 'o') {
                put(joints[i][1], 0.45 + 0.2 * reach, knuckle + 0.35 * (tip - knuckle));
                put(joints[i][2], 0.45 + 0.37 * reach, knuckle + 0.65 * (tip - knuckle));
                put(joints[i][3], reach, tip);
            } else {
                // Folded forward over the palm: the middle joint up, the tip back down.
                put(joints[i][1], 0.55, knuckle);
                put(joints[i][2], 0.45, knuckle);
                put(joints[i][3], 0.35, knuckle);
            }
        }
        return hand;
    }

    // A fist held upright with the back of the hand to the camera.
    static HandFixture fist(QPointF wrist, double length = 0.25)
    {
        HandFixture f;
        f.wrist = wrist;
        f.length = length;
        f.fingers = "ccccc";
        return f;
    }
};

inline WatchHand without(WatchHand hand, WatchHand::Joint joint)
{
    hand.points[size_t(joint)] = {};
    return hand;
}
