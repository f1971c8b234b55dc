#include "watcher/scenes/runner/SceneActor.h"

#include <cmath>

namespace {

// A face box is a little taller than wide, as the detector draws it.
constexpr double faceAspect = 1.3;
// A face taken as 0.15 m wide, as the watcher's distance estimate does.
constexpr double faceWidth = 0.15;
// Open eyes, for the faces whose keyframes say nothing of them.
constexpr double openEyes = 0.3;

}  // namespace

SceneActor::SceneActor(const SceneScript::Actor& script) : script_(script), random_(script.jitter.seed) {}

std::optional<double> SceneActor::value(SceneScript::Field field, double t) const
{
    const SceneScript::Key* before = nullptr;
    const SceneScript::Key* after = nullptr;
    for (const SceneScript::Key& key : script_.keys) {
        if (!key.values[field])
            continue;
        if (key.t <= t)
            before = &key;
        else if (!after)
            after = &key;
    }
    if (before && after) {
        const double a = *before->values[field];
        const double b = *after->values[field];
        const double span = after->t - before->t;
        return span > 0 ? a + (b - a) * (t - before->t) / span : b;
    }
    // A field holds from the first keyframe that sets it; before, it is unset.
    if (before)
        return before->values[field];
    return std::nullopt;
}

bool SceneActor::inView(double t) const
{
    if (t < script_.keys.front().t || t > script_.keys.back().t)
        return false;
    bool hidden = false;
    for (const SceneScript::Key& key : script_.keys)
        if (key.t <= t)
            hidden = key.hidden;
    return !hidden;
}

std::optional<QRectF> SceneActor::box(double t, double focal) const
{
    if (!inView(t))
        return std::nullopt;
    const double x = *value(SceneScript::x, t);
    const double y = *value(SceneScript::y, t);
    double w = 0;
    if (const auto given = value(SceneScript::w, t)) {
        w = *given;
    } else {
        const double f = focal > 0 ? focal : 0.7;
        w = faceWidth * f / *value(SceneScript::distance, t) / std::cos(std::atan((x - 0.5) / f));
    }
    const double h = value(SceneScript::h, t).value_or(faceAspect * w);
    if (x <= 0 || x >= 1 || y <= 0 || y >= 1 || w <= 0 || h <= 0)
        return std::nullopt;
    return QRectF(x - w / 2, y - h / 2, w, h);
}

std::optional<QRectF> SceneActor::body(double t) const
{
    if (!inView(t))
        return std::nullopt;
    const auto x = value(SceneScript::bodyX, t);
    if (!x)
        return std::nullopt;
    return QRectF(*x, *value(SceneScript::bodyY, t), *value(SceneScript::bodyW, t), *value(SceneScript::bodyH, t));
}

double SceneActor::shake()
{
    return double(random_()) / double(std::mt19937::max()) * 2 - 1;
}

std::optional<WatchMeasure> SceneActor::measure(double t, double focal)
{
    std::optional<QRectF> at = box(t, focal);
    if (!at)
        return std::nullopt;
    const SceneScript::Jitter& jitter = script_.jitter;
    if (jitter.missed > 0 && (shake() + 1) / 2 < jitter.missed)
        return std::nullopt;
    WatchMeasure m;
    m.box = *at;
    if (jitter.box > 0)
        m.box.translate(jitter.box * shake(), jitter.box * shake());
    if (jitter.width > 0) {
        // The box keeps its centre and its shape.
        const double scale = 1 + jitter.width * shake();
        const QPointF centre = m.box.center();
        m.box.setSize(m.box.size() * scale);
        m.box.moveCenter(centre);
    }
    const auto angle = [&](std::optional<double> v) -> std::optional<double> {
        if (v && jitter.angle > 0)
            return *v + jitter.angle * shake();
        return v;
    };
    m.bodyOnly = script_.head;
    if (script_.head) {
        // Body pose gives a head's turn from its joints, nothing else.
        m.bothEyes = script_.bothEyes;
        m.turn = angle(value(SceneScript::turn, t));
        return m;
    }
    m.yaw = angle(value(SceneScript::yaw, t).value_or(0));
    m.pitch = angle(value(SceneScript::pitch, t).value_or(0));
    // The nose follows the head unless the scene says otherwise; with a
    // jitter of its own, it scatters apart from the yaw.
    const auto turn = value(SceneScript::turn, t);
    if (jitter.turn > 0)
        m.turn = turn.value_or(value(SceneScript::yaw, t).value_or(0)) + jitter.turn * shake();
    else
        m.turn = turn ? angle(turn) : m.yaw;
    const double open = value(SceneScript::openness, t).value_or(openEyes);
    m.openness = open;
    m.eyes = WatchMeasure::Pair{open, open};
    m.pupil = value(SceneScript::pupil, t);
    if (m.pupil && jitter.pupil > 0)
        *m.pupil += jitter.pupil * shake();
    // The eyes' regions the landmarks give are about 0.18 of the face's box
    // wide (as measured on real faces from 32 to 120 pixels). As the
    // measurement does, eyes under 8 pixels give no openness, under 13 no pupil.
    m.eyePixels = m.box.width() * pictureWidth * 0.18;
    if (m.eyePixels < 8) {
        m.openness.reset();
        m.eyes.reset();
    }
    if (m.eyePixels < 13)
        m.pupil.reset();
    return m;
}
