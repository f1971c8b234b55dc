#include "watcher/gestures/WinkDetector.h"

#include "watcher/gestures/FrameGestureState.h"
#include "watcher/gestures/GestureLog.h"
#include "watcher/gestures/GestureShare.h"

#include <algorithm>
#include <cmath>
#include <numeric>

namespace {

using Pair = EyeReading::Pair;

// Frame times are not exact: a span this much short still counts.
constexpr double kSlack = 1e-9;

// The gate: a second after a hand near the face, eyes wide enough to read,
// the head not turned or tilted far.
constexpr double kHandQuiet = 1;
constexpr double kMinEyePixels = 14;
constexpr double kMaxYaw = 40;
constexpr double kMaxPitch = 45;
// Baselines too small to divide by.
constexpr double kMinOutline = 0.12;
constexpr double kMinDetail = 4;
constexpr double kMinIris = 0.06;
// Likeness to the templates: both eyes open, alike and like their templates.
constexpr double kOpenRatio = 0.85;
constexpr double kFirstLikeness = 0.9;
constexpr double kLikeTemplate = 0.55;
constexpr double kLikenessGap = 0.08;
// While one eye closes, the other stays at least this like its template.
constexpr double kOpenEyeLikeItself = 0.7;
// The first templates wait for outline baselines of a second's frames: until
// then "open" means only "like the first frame", which may be a blink or a
// wink, and a template taken from a closed eye would never be replaced.
constexpr int64_t kTemplateAfter = 30;

double dot(const EyeReading::EyePatch& a, const EyeReading::EyePatch& b)
{
    return std::inner_product(a.begin(), a.end(), b.begin(), 0.0, std::plus<>(),
                              [](float x, float y) { return double(x) * double(y); });
}

bool within(double since, double now, double seconds) { return now - since >= seconds - kSlack; }

}  // namespace

void WinkDetector::blend(EyeReading::EyePatch& eyeTemplate, const EyeReading::EyePatch& patch)
{
    float squares = 0;
    for (size_t i = 0; i < eyeTemplate.size(); ++i) {
        eyeTemplate[i] = 0.95f * eyeTemplate[i] + 0.05f * patch[i];
        squares += eyeTemplate[i] * eyeTemplate[i];
    }
    const float length = std::max(std::sqrt(squares), 1e-6f);
    for (float& v : eyeTemplate)
        v /= length;
}

bool WinkDetector::checkWink(FrameGestureState& state, const EyeReading& m, const GestureShare& share, double t)
{
    FrameGestureState::Wink& w = state.wink;
    auto& evidence = w.winkEvidence;

    // 1. Only the seated user, eyes readable, head roughly frontal, no hand about.
    if (!share.seated)
        return false;
    if (!within(state.handNearFace, t, kHandQuiet) || !m.eyes || !(m.eyePixels >= kMinEyePixels) || !m.yaw ||
        !(std::abs(*m.yaw) <= kMaxYaw) || !m.pitch || !(std::abs(*m.pitch) <= kMaxPitch)) {
        evidence = {0, 0};
        return false;
    }
    const double pitch = *m.pitch;

    // 2. Outline against its baseline.
    const Pair& eyes = *m.eyes;
    const Pair outline = {w.bases.outline[0].add(eyes[0]), w.bases.outline[1].add(eyes[1])};
    if (outline[0] <= kMinOutline || outline[1] <= kMinOutline)
        return false;
    const Pair r = {eyes[0] / outline[0], eyes[1] / outline[1]};

    // 3. Texture against its baseline.
    Pair d = {1, 1};
    if (m.detail) {
        const Pair base = {w.bases.detail[0].add((*m.detail)[0]), w.bases.detail[1].add((*m.detail)[1])};
        if (base[0] > kMinDetail && base[1] > kMinDetail)
            d = {(*m.detail)[0] / base[0], (*m.detail)[1] / base[1]};
    }

    // 4. Likeness to the open-eye templates, learned while both eyes are open.
    Pair likeness = {1, 1};
    if (m.patches) {
        const auto& patches = *m.patches;
        const bool bothOpen = r[0] > kOpenRatio && r[1] > kOpenRatio;
        if (!w.eyeTemplates) {
            if (bothOpen && w.bases.outline[0].added >= kTemplateAfter && w.bases.outline[1].added >= kTemplateAfter) {
                w.eyeTemplates = patches;
                w.eyeLikeness = {kFirstLikeness, kFirstLikeness};
            }
        } else {
            auto& templates = *w.eyeTemplates;
            const Pair L = {dot(patches[0], templates[0]), dot(patches[1], templates[1])};
            if (bothOpen && L[0] > kLikeTemplate && L[1] > kLikeTemplate && std::abs(L[0] - L[1]) < kLikenessGap) {
                for (size_t i = 0; i < 2; ++i) {
                    w.eyeLikeness[i] = 0.95 * w.eyeLikeness[i] + 0.05 * L[i];
                    blend(templates[i], patches[i]);
                }
            }
            likeness = {L[0] / std::max(w.eyeLikeness[0], 0.3), L[1] / std::max(w.eyeLikeness[1], 0.3)};
        }
    }

    // 5. Each eye's score; an eye unlike its template at all is no eye.
    Pair s;
    for (size_t i = 0; i < 2; ++i)
        s[i] = 0.2 * std::min(r[i], 1.1) + 0.3 * std::min(d[i], 1.1) + 0.5 * std::min(likeness[i], 1.1);
    if (likeness[0] <= 0.1 || likeness[1] <= 0.1) {
        // An unreadable frame is a pause: the evidence and the steady gap
        // start again, and the next frame's step counts from here, so that
        // it cannot weigh the frames it follows as if it had seen them.
        evidence = {0, 0};
        w.steadyGap = 0;
        w.lastEyeFrame = t;
        return false;
    }

    // 6. The scores against their own baselines.
    const Pair open = {w.bases.open[0].add(s[0]), w.bases.open[1].add(s[1])};
    const Pair o = {s[0] / std::max(open[0], 0.3), s[1] / std::max(open[1], 0.3)};
    const Pair c = {std::min(o[0], 1.2), std::min(o[1], 1.2)};

    // 7. The dark bands against theirs; -1 when not measured.
    Pair k = {-1, -1};
    bool irises = false;
    if (m.irises) {
        const Pair base = {w.bases.iris[0].add((*m.irises)[0]), w.bases.iris[1].add((*m.irises)[1])};
        if (base[0] > kMinIris && base[1] > kMinIris) {
            k = {std::min((*m.irises)[0] / base[0], 1.2), std::min((*m.irises)[1] / base[1], 1.2)};
            irises = true;
        }
    }

    // 8. Final values; the gap is positive when the first eye is the more closed.
    const Pair f = irises ? Pair{0.4 * c[0] + 0.6 * k[0], 0.4 * c[1] + 0.6 * k[1]} : c;
    const double g = f[1] - f[0];

    // 9. Time step; after a pause the evidence starts again.
    const double step = t - w.lastEyeFrame;
    const double P = std::clamp(step, 0.01, 0.1);
    if (step > 0.15) {
        evidence = {0, 0};
        w.steadyGap = 0;
    }
    w.lastEyeFrame = t;
    double& Q = w.steadyGap;
    Q += (g - Q) * std::min(P / 0.12, 1.0);

    auto decay = [&] {
        for (double& e : evidence)
            e = std::max(e - 0.05 * P, 0.0);
    };

    // 10. A nod, a turn, or eyes that disagree with the steady gap gather
    // nothing; nor does a frame whose more open eye no longer looks like
    // itself: a wink leaves the other eye as it was, so there the landmark
    // fit has slipped, and the gap between the eyes is the fit's.
    const bool headDown = w.usualPitchCount >= 30 && std::abs(pitch - w.usualPitch) > 20;
    const bool contradicts = (irises && (k[1] - k[0]) * Q <= -0.02) || (o[1] - o[0]) * Q <= -0.02;
    const bool slipped = (g >= 0 ? likeness[1] : likeness[0]) < kOpenEyeLikeItself;
    const bool rejected = headDown || share.turning || contradicts || slipped;
    if (rejected) {
        w.lastGap = g;
        decay();
    } else {
        // 11. Evidence for the more closed eye.
        const double b = g >= 0.35 && w.lastGap >= 0.35 && f[0] <= 0.55
                             ? (std::min(w.lastGap, g) - 0.22) * P * 1.5
                             : 0;
        const double cc = g <= -0.35 && w.lastGap <= -0.35 && f[1] <= 0.55
                              ? (-0.22 - std::max(w.lastGap, g)) * P * 1.5
                              : 0;
        w.lastGap = g;
        if (Q >= 0.07 && f[0] <= 0.72 && (f[1] >= 0.62 || g >= 0.3))
            evidence[0] += std::max(b, P * (Q - 0.07));
        else if (Q <= -0.07 && f[1] <= 0.72 && (f[0] >= 0.62 || g <= -0.3))
            evidence[1] += std::max(cc, P * (-0.07 - Q));
        else if (b > 0 || cc > 0) {
            evidence[0] += b;
            evidence[1] += cc;
        } else
            decay();
    }

    // 12. Both eyes closed: a blink.
    if (std::max(f[0], f[1]) <= 0.55) {
        w.blinkAt = t;
        w.cleanWink.reset();
    }

    // 13. One eye clearly closed, the other clearly open.
    const int cleanSide = f[0] <= 0.6 && f[1] >= 0.78 ? 1 : f[1] <= 0.6 && f[0] >= 0.78 ? 2 : 0;
    if (cleanSide == 0)
        w.cleanWink.reset();
    else if (!w.cleanWink || w.cleanWink->side != cleanSide)
        w.cleanWink = FrameGestureState::Closure{cleanSide, t};

    // 14. The diagnostic line.
    const bool afterBlink = w.blinkAt && t - *w.blinkAt <= 0.35;
    if (share.log && t - w.winkLogged > 0.03 && (f[0] < 0.9 || f[1] < 0.9)) {
        w.winkLogged = t;
        const char* label = Q >= 0.07 && f[0] <= 0.72    ? "WINK-R"
                            : Q <= -0.07 && f[1] <= 0.72 ? "WINK-L"
                            : f[0] < 0.65 && f[1] < 0.65 ? "blink"
                                                         : "";
        share.log->print("eyes %.2f/%.2f gap %+.2f %s (iris %.2f/%.2f model %.2f/%.2f outline %.2f/%.2f) ev "
                         "%.3f/%.3f steady %+.2f pitch %+.0f/%+.0f %s%s%s%s%s",
                         f[0], f[1], g, "near", k[0], k[1], s[0], s[1], r[0], r[1], evidence[0], evidence[1], Q, pitch,
                         w.usualPitch, label, rejected && headDown ? " head-down" : "",
                         rejected && share.turning ? " turning" : "", slipped ? " slipped" : "",
                         afterBlink ? " after-blink" : "");
    }

    // 15. Both eyes open: the usual pitch, and a steady stretch arms the next wink.
    if (std::abs(g) < 0.15 && std::min(f[0], f[1]) >= 0.7) {
        ++w.openFrames;
        if (!w.eyesOpenSince)
            w.eyesOpenSince = t;
        w.blinkAt.reset();
        const int n = std::min(w.usualPitchCount, 300);
        w.usualPitch = (n * w.usualPitch + pitch) / (n + 1);
        ++w.usualPitchCount;
        if (w.openFrames >= 2) {
            evidence = {0, 0};
            Q = 0;
            if (within(*w.eyesOpenSince, t, 0.2) && t - w.lastWink > 0.3)
                w.winkArmed = true;
        }
    } else {
        w.openFrames = 0;
        w.eyesOpenSince.reset();
    }

    // 16. A dark band gone from one eye only, for 30 ms, where that eye's
    // score agrees it is the more closed: on a small blurred eye the band
    // alone can vanish from an eye whose outline, texture and template say open.
    int side = 0;
    bool byIris = false;
    if (!rejected && irises) {
        const int irisSide = k[0] <= 0.5 && k[1] - k[0] >= 0.3 && k[1] >= 0.62 && c[0] < c[1]   ? 1
                             : k[1] <= 0.5 && k[0] - k[1] >= 0.3 && k[0] >= 0.62 && c[1] < c[0] ? 2
                                                                                               : 0;
        if (irisSide != 0) {
            if (!w.irisSince || w.irisSince->side != irisSide || t - w.irisSince->last > 0.05 + kSlack)
                w.irisSince = FrameGestureState::IrisClosure{irisSide, t, t};
            w.irisSince->last = t;
            if (within(w.irisSince->start, t, 0.03)) {
                side = irisSide;
                byIris = true;
            }
        } else if (w.irisSince && t - w.irisSince->last > 0.05 + kSlack) {
            w.irisSince.reset();
        }
    }

    // 17. Otherwise enough evidence for one eye, twice the other's.
    if (side == 0) {
        if (evidence[0] >= 0.015 && evidence[0] > 2 * evidence[1])
            side = 1;
        else if (evidence[1] >= 0.015 && evidence[1] > 2 * evidence[0])
            side = 2;
        else
            return false;
    }

    // 18. Firing.
    if (!w.winkArmed || !(t - w.lastWink > 0.6))
        return false;
    if (afterBlink && w.blinkAt &&
        !(w.cleanWink && w.cleanWink->side == side && w.cleanWink->since > *w.blinkAt &&
          within(w.cleanWink->since, t, 0.06)))
        return false;
    w.lastWink = t;
    w.winkArmed = false;
    evidence = {0, 0};
    w.irisSince.reset();
    if (byIris && share.log)
        share.log->write("wink (iris)");
    return true;
}
