#pragma once

#include <QPointF>
#include <QRectF>

#include <array>
#include <optional>
#include <span>

struct FaceLandmarks;
struct FaceObservation;
struct LumaView;

// What the watcher measures of one face (or of one head that only body pose
// found) in one frame. Everything downstream reads these numbers and never the
// picture again. Eye pairs list the eye with the smaller x in the picture first.
struct WatchMeasure {
    using Pair = std::array<double, 2>;
    // 12 rows of 24 luma samples across an eye, turned with it, zero mean and
    // unit length (the EyeLuma::eyePatch layout).
    using EyePatch = std::array<float, 288>;

    // Video coordinates: 0...1, origin at the bottom left of the un-mirrored picture.
    QRectF box;
    // Degrees; absent when the detector gave none, and for a head from body pose.
    std::optional<double> yaw;
    // Degrees; 0 for a face whose detector gave none, absent for a head from body pose.
    std::optional<double> pitch;
    // Degrees: how far the nose sits beside the middle of the eyes; for a head
    // from body pose, its turn from the joints.
    std::optional<double> turn;
    // Mean height over width of the eyes kept.
    std::optional<double> openness;
    // Height over width of each eye, only when exactly two eyes were kept.
    std::optional<Pair> eyes;
    // Texture of each eye (EyeLuma::eyeDetail), only when both have one.
    std::optional<Pair> detail;
    // Template of each eye, only when both exist.
    std::optional<std::array<EyePatch, 2>> patches;
    // Height of each eye's dark band in eye widths (EyeLuma::irisBand), only
    // when both exist.
    std::optional<Pair> irises;
    // Width in pixels of the widest eye region seen, also of one too small to
    // keep; 0 without usable landmarks.
    double eyePixels = 0;
    // Mean offset of the pupils from the middle of their eyes along the eye
    // axis, in eye widths, positive toward the eye with the larger x.
    std::optional<double> pupil;
    // A head found by body pose, not a face.
    bool bodyOnly = false;
    // For a head from body pose: both eyes were found. Always true for a face.
    bool bothEyes = true;
    // Degrees, the detector's tilt of the face (FaceObservation::roll); 0 when
    // it gave none. Only the per-frame eye check reads it, to turn the face upright.
    double roll = 0;

    // Measures a face from its observation, its landmarks (picture pixels,
    // origin at the bottom left; none when the search gave none) and the
    // frame's luma. Never fails: what cannot be measured is absent, and an
    // empty luma view leaves out the eyes' texture, templates and bands.
    static WatchMeasure measure(const FaceObservation& face, const FaceLandmarks* landmarks, const LumaView& luma);

    // The mean of some points; (0, 0) for none.
    static QPointF mean(std::span<const QPointF> points);

    // A frontal, well-framed face: not a body-pose head, at least 0.02 wide,
    // |yaw| at most 35 degrees (50 when loose), |pitch| at most 30, and clear
    // of the picture's edges by more than 0.005.
    bool goodView(bool loose) const;
};
