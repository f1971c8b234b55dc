#pragma once

#include "watcher/scene/WatchMeasure.h"
#include "watcher/scenes/runner/script/SceneScript.h"

#include <QRectF>

#include <optional>
#include <random>

// One scripted person as the analyses see them: where their face (or head) is
// at a time, read between the keyframes, shaken by the scripted jitter, and
// measured as the scene analysis would measure it.
class SceneActor {
public:
    // The camera picture the scenes are played with, in pixels: what the
    // eyes' size and the feature prints' crops are worked out for.
    static constexpr int pictureWidth = 1280;
    static constexpr int pictureHeight = 720;

    explicit SceneActor(const SceneScript::Actor& script);

    // The measure at scene time `t`, none while the actor is out of the
    // picture (before the first keyframe, after the last, hidden, or with the
    // box's centre outside the picture) and in the analyses the jitter says
    // miss the face. `focal` turns a distance into a width.
    std::optional<WatchMeasure> measure(double t, double focal);
    // The upper body at `t`, when the keyframes give one and the face is in view.
    std::optional<QRectF> body(double t) const;
    // The box without jitter, for finding the actor's track.
    std::optional<QRectF> box(double t, double focal) const;

    const SceneScript::Actor& script() const { return script_; }

private:
    std::optional<double> value(SceneScript::Field field, double t) const;
    bool inView(double t) const;
    // Uniform in -1...1, the same on every platform.
    double shake();

    const SceneScript::Actor& script_;
    std::mt19937 random_;
};
