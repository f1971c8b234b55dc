#pragma once

#include <array>
#include <optional>

// What the wink detector reads of the user's face in one frame: the eye
// measurements of the face measure (landmarks and luma of that frame) with
// the head pose the latest analysis found. Pairs list the eye with the
// smaller x in the picture first.
struct EyeReading {
    using Pair = std::array<double, 2>;
    static constexpr int patchSize = 288;
    using EyePatch = std::array<float, patchSize>;

    // Height over width of each eye.
    std::optional<Pair> eyes;
    // Texture of each eye.
    std::optional<Pair> detail;
    // Zero-mean, unit-length template of each eye; none when either is
    // missing. Points into the measure, which outlives the check.
    const std::array<EyePatch, 2>* patches = nullptr;
    // Height of each eye's dark band, in eye widths.
    std::optional<Pair> irises;
    // Width in pixels of the widest eye seen.
    double eyePixels = 0;
    // Degrees, from the analysis.
    std::optional<double> yaw;
    std::optional<double> pitch;
};
