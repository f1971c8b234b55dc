#pragma once

#include <QRectF>

#include <optional>

struct BodyPose;

// A head that body pose found, for faces the face finder cannot see (turned
// away, too far, in profile). The watcher measures it as a body-only head.
struct BodyHead {
    // Joints surer than this count as located.
    static constexpr float jointSure = 0.3f;
    // A head narrower than this (picture widths) is too small to judge.
    static constexpr double minWidth = 0.012;
    // Degrees a head seen with one ear only counts as turned.
    static constexpr double oneEarTurn = 65;
    // A head whose centre lies this many box sizes around a face already found
    // is that face.
    static constexpr double faceReach = 0.6;

    // Video coordinates; 1.2 times as tall as wide in pixels, the nose a little
    // below the middle.
    QRectF box;
    // Degrees, positive when the nose points toward larger x.
    double turn = 0;
    bool bothEyes = false;

    bool operator==(const BodyHead&) const = default;

    // The head of one person's joints in a picture of this aspect (width over
    // height); none without a nose, without an eye, or too small.
    static std::optional<BodyHead> of(const BodyPose& body, double aspect);

    // The head's centre lies inside the face's box grown by `faceReach` of its
    // size to every side.
    bool isAt(const QRectF& face) const;
};
