#include "watcher/gestures/WinkDetector.h"

#include "watcher/gestures/FrameGestureState.h"
#include "watcher/gestures/GestureShare.h"

#include "RecordingLog.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <numbers>
#include <random>
#include <vector>

namespace {

using EyePatch = EyeReading::EyePatch;

// Two zero-mean, unit-length, mutually orthogonal eye templates: a patch
// with likeness L to the open eye is L * open + sqrt(1 - L^2) * other.
EyePatch wave(int cycles)
{
    EyePatch patch;
    for (size_t i = 0; i < patch.size(); ++i)
        patch[i] = float(std::sin(2 * std::numbers::pi * cycles * double(i) / double(patch.size())) /
                         std::sqrt(patch.size() / 2.0));
    return patch;
}
double dot(const EyePatch& a, const EyePatch& b)
{
    double sum = 0;
    for (size_t i = 0; i < a.size(); ++i)
        sum += double(a[i]) * b[i];
    return sum;
}

const EyePatch kOpenEye = wave(3);
const EyePatch kOtherLook = wave(5);

// One eye as the measure reads it: outline openness, texture, likeness to
// the open eye's template, dark band.
struct Eye {
    double outline;
    double detail;
    double likeness;
    double iris;
};
constexpr Eye kOpen{0.30, 20, 1.0, 0.32};
constexpr Eye kShut{0.10, 9, 0.35, 0.0};
// A head turned 30 degrees: the far eye looks narrower, the band too.
constexpr Eye kFarEye{0.24, 17, 0.9, 0.26};
// Looking down at the keyboard: lids half down on both eyes, not evenly.
constexpr Eye kDownLeft{0.16, 14, 0.7, 0.12};
constexpr Eye kDownRight{0.21, 16, 0.8, 0.2};

constexpr double kFrame = 1 / 30.0;

// The user's eyes frame by frame at 30 frames a second.
struct Eyes {
    FrameGestureState state;
    GestureShare share;
    RecordingLog log;
    double now = 100;
    bool irises = true;
    double yaw = 0;
    double pitch = 0;
    std::array<EyePatch, 2> patches;

    Eyes()
    {
        share.seated = true;
        share.log = &log;
    }

    static EyePatch patchOf(const Eye& eye)
    {
        EyePatch patch;
        const double rest = std::sqrt(std::max(1 - eye.likeness * eye.likeness, 0.0));
        for (size_t i = 0; i < patch.size(); ++i)
            patch[i] = float(eye.likeness * kOpenEye[i] + rest * kOtherLook[i]);
        return patch;
    }

    // One frame; true when a wink fires.
    bool frame(const Eye& first, const Eye& second)
    {
        patches = {patchOf(first), patchOf(second)};
        EyeReading reading;
        reading.eyes = EyeReading::Pair{first.outline, second.outline};
        reading.detail = EyeReading::Pair{first.detail, second.detail};
        reading.patches = &patches;
        if (irises)
            reading.irises = EyeReading::Pair{first.iris, second.iris};
        reading.eyePixels = 30;
        reading.yaw = yaw;
        reading.pitch = pitch;
        const bool fired = WinkDetector::checkWink(state, reading, share, now);
        now += kFrame;
        return fired;
    }

    // Frames for `seconds`; the number of winks fired.
    int hold(double seconds, const Eye& first, const Eye& second)
    {
        int fired = 0;
        for (int i = 0; i < int(std::lround(seconds / kFrame)); ++i)
            fired += frame(first, second);
        return fired;
    }

    // Two seconds of open eyes: the baselines settle and the wink arms.
    Eyes& settled()
    {
        hold(2, kOpen, kOpen);
        return *this;
    }
};

}  // namespace

TEST(WinkDetector, ACleanWinkOfEitherEyeFiresOnce)
{
    Eyes eyes;
    eyes.settled();
    // The user's right eye (the first in the picture) for 0.4 s.
    EXPECT_EQ(eyes.hold(0.4, kShut, kOpen), 1);
    EXPECT_TRUE(eyes.log.has("wink (iris)"));
    EXPECT_EQ(eyes.hold(1, kOpen, kOpen), 0);
    // Then the left.
    EXPECT_EQ(eyes.hold(0.4, kOpen, kShut), 1);
    EXPECT_EQ(eyes.hold(1, kOpen, kOpen), 0);
    EXPECT_GE(eyes.log.countStartingWith("eyes "), 4);
}

TEST(WinkDetector, FiresOnTheSecondFrameOfAWink)
{
    Eyes eyes;
    eyes.settled();
    EXPECT_FALSE(eyes.frame(kShut, kOpen));
    EXPECT_TRUE(eyes.frame(kShut, kOpen));
}

TEST(WinkDetector, WithoutDarkBandsTheEvidenceAloneFires)
{
    Eyes eyes;
    eyes.irises = false;
    eyes.settled();
    EXPECT_EQ(eyes.hold(0.4, kOpen, kShut), 1);
    EXPECT_FALSE(eyes.log.has("wink (iris)"));
    EXPECT_EQ(eyes.hold(1, kOpen, kOpen), 0);
    EXPECT_EQ(eyes.hold(0.4, kShut, kOpen), 1);
}

TEST(WinkDetector, BlinksTurnsNodsAndNoiseDoNotFire)
{
    struct Case {
        const char* what;
        std::function<int(Eyes&)> act;
    };
    const Case cases[] = {
        {"a blink", [](Eyes& e) { return e.hold(0.15, kShut, kShut); }},
        {"a blink with one eye a frame late",
         [](Eyes& e) { return e.hold(kFrame, kShut, kOpen) + e.hold(0.1, kShut, kShut) + e.hold(kFrame, kOpen, kShut); }},
        {"a head turning, the share says so",
         [](Eyes& e) {
             e.share.turning = true;
             e.yaw = 30;
             return e.hold(1, kFarEye, kShut);
         }},
        {"a head turned 30 degrees, held",
         [](Eyes& e) {
             e.yaw = 30;
             return e.hold(2, kFarEye, kOpen);
         }},
        {"a head turned too far to read",
         [](Eyes& e) {
             e.yaw = 45;
             return e.hold(1, kShut, kOpen);
         }},
        {"a nod down to the keyboard",
         [](Eyes& e) {
             e.pitch = -25;
             return e.hold(1, kDownLeft, kDownRight) + e.hold(0.5, kShut, kOpen);
         }},
        {"the landmark fit slipping off both eyes, one reading closed",
         [](Eyes& e) { return e.hold(0.4, Eye{0.2, 14, 0.3, 0.15}, Eye{0.28, 19, 0.5, 0.3}); }},
        {"the dark band of one eye dipping for a tenth of a second, its outline, texture and template open",
         [](Eyes& e) {
             const Eye steady{kOpen.outline, kOpen.detail, 0.9, kOpen.iris};
             const Eye bandGone{kOpen.outline, kOpen.detail, 1.0, 0.16};
             return e.hold(0.1, steady, bandGone);
         }},
        {"one eye unreadable for two frames, then read half closed for one",
         [](Eyes& e) {
             const Eye unreadable{kOpen.outline, kOpen.detail, 0.05, kOpen.iris};
             return e.hold(2 * kFrame, kOpen, unreadable) + e.frame(kOpen, Eye{0.27, 18, 0.3, 0.2});
         }},
        {"noise on both eyes",
         [](Eyes& e) {
             std::mt19937 random(7);
             std::normal_distribution<double> jitter(1, 0.06);
             int fired = 0;
             for (int i = 0; i < 150; ++i) {
                 auto noisy = [&] {
                     return Eye{kOpen.outline * jitter(random), kOpen.detail * jitter(random),
                                std::min(jitter(random), 1.0), kOpen.iris * jitter(random)};
                 };
                 fired += e.frame(noisy(), noisy());
             }
             return fired;
         }},
    };
    for (const Case& c : cases) {
        Eyes eyes;
        eyes.settled();
        EXPECT_EQ(c.act(eyes), 0) << c.what;
        // Back to open eyes: nothing left over fires.
        eyes.share.turning = false;
        eyes.yaw = 0;
        eyes.pitch = 0;
        EXPECT_EQ(eyes.hold(0.5, kOpen, kOpen), 0) << c.what;
        // ...and a real wink still does.
        EXPECT_EQ(eyes.hold(0.3, kShut, kOpen), 1) << c.what;
    }
}

TEST(WinkDetector, ANodIsLoggedAsHeadDown)
{
    Eyes eyes;
    eyes.settled();
    eyes.pitch = -25;
    EXPECT_EQ(eyes.hold(0.5, kShut, kOpen), 0);
    ASSERT_GE(eyes.log.countStartingWith("eyes "), 1);
    EXPECT_TRUE(eyes.log.lines.back().ends_with(" head-down")) << eyes.log.lines.back();
}

TEST(WinkDetector, AHandNearTheFaceKeepsTheWinkQuietForASecond)
{
    Eyes eyes;
    eyes.settled();
    eyes.state.handNearFace = eyes.now - 0.1;
    EXPECT_EQ(eyes.hold(0.4, kShut, kOpen), 0);
    EXPECT_EQ(eyes.state.wink.winkEvidence, (std::array<double, 2>{0, 0}));
    eyes.hold(0.6, kOpen, kOpen);
    EXPECT_EQ(eyes.hold(0.4, kShut, kOpen), 1);
}

TEST(WinkDetector, TheBaselinesLearnOnlyTheUsersOpenEyes)
{
    Eyes eyes;
    // Open eyes with a blink or a wink now and then.
    for (int i = 0; i < 60; ++i)
        eyes.frame(i % 12 == 5 ? kShut : kOpen, i % 12 == 11 ? kShut : kOpen);
    const auto& bases = eyes.state.wink.bases;
    EXPECT_EQ(bases.outline[0].value, kOpen.outline);
    EXPECT_EQ(bases.outline[1].value, kOpen.outline);
    EXPECT_EQ(bases.detail[0].value, kOpen.detail);
    EXPECT_EQ(bases.iris[1].value, kOpen.iris);
    // The templates are the open eyes.
    ASSERT_TRUE(eyes.state.wink.eyeTemplates);
    EXPECT_NEAR(dot((*eyes.state.wink.eyeTemplates)[0], kOpenEye), 1, 1e-4);

    // Frames of someone not seated at the desk, or of a face turned away, teach nothing.
    const int64_t added = bases.outline[0].added;
    eyes.share.seated = false;
    eyes.hold(0.5, kShut, kShut);
    eyes.share.seated = true;
    eyes.yaw = 50;
    eyes.hold(0.5, kShut, kShut);
    EXPECT_EQ(bases.outline[0].added, added);
}

TEST(WinkDetector, NothingFiresBeforeTheEyesWereOpenForAMoment)
{
    Eyes first;
    EXPECT_EQ(first.hold(0.5, kShut, kOpen), 0);

    // Open eyes over less than 0.2 s do not arm it; over more they do.
    Eyes eyes;
    eyes.hold(0.15, kOpen, kOpen);
    EXPECT_EQ(eyes.hold(0.3, kShut, kOpen), 0);
    eyes.hold(0.3, kOpen, kOpen);
    EXPECT_EQ(eyes.hold(0.3, kShut, kOpen), 1);
}

TEST(WinkDetector, AWinkAtTheVeryStartDoesNotBecomeTheTemplate)
{
    // The first frame is a wink: as the only sample it is its own baseline,
    // so by outline alone both eyes look open.
    Eyes eyes;
    eyes.hold(0.2, kShut, kOpen);
    EXPECT_FALSE(eyes.state.wink.eyeTemplates);
    eyes.hold(2, kOpen, kOpen);
    ASSERT_TRUE(eyes.state.wink.eyeTemplates);
    EXPECT_NEAR(dot((*eyes.state.wink.eyeTemplates)[0], kOpenEye), 1, 1e-4);
    EXPECT_EQ(eyes.hold(0.4, kShut, kOpen), 1);
    eyes.hold(1, kOpen, kOpen);
    EXPECT_EQ(eyes.hold(0.4, kOpen, kShut), 1);
}

TEST(WinkDetector, TwoWinksLessThan0_6SecondsApartFireOnce)
{
    Eyes eyes;
    eyes.settled();
    EXPECT_EQ(eyes.hold(0.1, kShut, kOpen), 1);
    eyes.hold(0.3, kOpen, kOpen);
    EXPECT_EQ(eyes.hold(0.15, kOpen, kShut), 0);
}

TEST(WinkDetector, AWinkRightAfterABlinkNeedsAClean60Ms)
{
    // Without the blink the wink fires on its second frame; after it, on the
    // third, once the one-sided closure has lasted 60 ms.
    Eyes eyes;
    eyes.settled();
    eyes.hold(0.1, kShut, kShut);
    EXPECT_FALSE(eyes.frame(kShut, kOpen));
    EXPECT_FALSE(eyes.frame(kShut, kOpen));
    EXPECT_TRUE(eyes.frame(kShut, kOpen));
}

TEST(WinkDetector, BlendMovesTheTemplateAndKeepsItUnitLength)
{
    EyePatch eyeTemplate = kOpenEye;
    WinkDetector::blend(eyeTemplate, kOtherLook);
    double length = 0, toOpen = 0;
    for (size_t i = 0; i < eyeTemplate.size(); ++i) {
        length += double(eyeTemplate[i]) * eyeTemplate[i];
        toOpen += double(eyeTemplate[i]) * kOpenEye[i];
    }
    EXPECT_NEAR(length, 1, 1e-5);
    EXPECT_NEAR(toOpen, 0.95 / std::hypot(0.95, 0.05), 1e-5);

    EyePatch flat{};
    WinkDetector::blend(flat, EyePatch{});
    EXPECT_EQ(flat[0], 0);
}
