/*
 * Derives a head's box and turn from the nose, eyes and ears of one body pose, then tells whether
 * that head is a face already found. The width comes first, since it gives the height and decides
 * whether the head is large enough to judge.
 */
#include "watcher/scene/BodyHead.h"

#include "platform/vision/BodyPose.h"

#include <algorithm>
#include <cmath>
#include <numbers>

std::optional<BodyHead> BodyHead::of(const BodyPose& body, double aspect)
{
    using J = BodyPose::Joint;
    const auto* leftEar = body.at(J::leftEar, jointSure);
    const auto* rightEar = body.at(J::rightEar, jointSure);
    const auto* leftEye = body.at(J::leftEye, jointSure);
    const auto* rightEye = body.at(J::rightEye, jointSure);
    const auto* nose = body.at(J::nose, jointSure);
    if (!nose || (!leftEye && !rightEye))
        return std::nullopt;
    const double noseX = nose->p.x();

    double w = leftEar && rightEar ? std::abs(leftEar->p.x() - rightEar->p.x()) * 1.15 : 0;
    // Ears that nearly coincide also land here, not only absent ones, so a head in profile falls
    // back to its eyes and then to one ear.
    if (w < 0.01 && leftEye && rightEye)
        w = std::abs(leftEye->p.x() - rightEye->p.x()) * 2.6;
    const auto* oneEar = leftEar ? leftEar : rightEar;
    if (w < 0.01 && oneEar)
        w = std::abs(oneEar->p.x() - noseX) * 1.6;
    if (w < minWidth)
        return std::nullopt;
    // The aspect turns picture widths into picture heights: at 16:9 a width of 0.115 gives a
    // height of about 0.245.
    const double h = aspect * 1.2 * w;

    BodyHead head;
    head.box = QRectF(noseX - 0.5 * w, nose->p.y() - 0.55 * h, w, h);
    head.bothEyes = leftEye && rightEye;
    constexpr double degrees = 180 / std::numbers::pi;
    if (leftEar && rightEar) {
        const double middle = (leftEar->p.x() + rightEar->p.x()) / 2;
        const double half = std::max(std::abs(leftEar->p.x() - rightEar->p.x()) / 2, 0.001);
        // The clamp keeps asin defined when the nose lies beyond an ear; a nose halfway from the
        // middle to an ear gives asin(0.45), about 27 degrees.
        head.turn = std::asin(std::clamp(0.9 * (noseX - middle) / half, -1.0, 1.0)) * degrees;
    } else if (oneEar) {
        head.turn = noseX > oneEar->p.x() ? oneEarTurn : -oneEarTurn;
    } else if (head.bothEyes) {
        const double middle = (leftEye->p.x() + rightEye->p.x()) / 2;
        head.turn = 90 * (noseX - middle) / std::max(std::abs(leftEye->p.x() - rightEye->p.x()), 0.001);
    }
    return head;
}

bool BodyHead::isAt(const QRectF& face) const
{
    const double dx = faceReach * face.width(), dy = faceReach * face.height();
    return face.adjusted(-dx, -dy, dx, dy).contains(box.center());
}
