/*
 * Checks how HandShapes reads a palm, a fist and an upright fist from joint tables drawn by
 * HandFixture. A test changes a fixture's fields or removes joints with `without`, then compares
 * the verdict, and for palms also the text of why(). The hands are built from exact fractions of
 * their length, so the expected numbers follow from the fixture's geometry. No state is shared
 * between tests.
 */
#include "watcher/gestures/hands/HandShapes.h"

#include "HandFixture.h"

#include <gtest/gtest.h>

namespace {

using J = WatchHand::Joint;
// The same ratio as HandFixture's default `aspect`, which make() divides x by. A different value
// here would stretch the hands sideways and shift the expected lengths and spreads.
constexpr double kAspect = 16.0 / 9.0;

}  // namespace

TEST(HandShapes, AStretchedHandPointingUpIsAPalm)
{
    // Fingertips 0.25 above the wrist, fanned over half of that.
    const PalmShape shape = HandShapes::palmShape(HandFixture{}.make(), kAspect);
    EXPECT_TRUE(shape.ok);
    // The thumb is not counted here: all five digits of "ooooo" are stretched, yet four are out.
    EXPECT_EQ(shape.out, 4);
    EXPECT_EQ(shape.curled, 0);
    EXPECT_EQ(shape.thumb, PalmShape::Thumb::out);
    // The middle fingertip sits a twelfth of the length to the left, so the measured length is
    // 0.25 * hypot(1, 1/12) = 0.2509, hence the tolerance here and the 0.251 in the text.
    EXPECT_NEAR(shape.length, 0.25, 0.002);
    EXPECT_NEAR(shape.up, 1, 0.01);
    EXPECT_NEAR(shape.spread, 0.5, 0.01);
    EXPECT_EQ(shape.why(), "4 out, thumb out, up 1.00, spread 0.50, size 0.251");
}

TEST(HandShapes, PalmRefusalsSayWhy)
{
    struct Case {
        const char* what;
        HandFixture hand;
        bool ok;
        const char* why;
    };
    // Starts from the default open hand, so a row shows just the field that makes its hand
    // different.
    auto with = [](auto change) {
        HandFixture f;
        change(f);
        return f;
    };
    // Rows refused on the finger count end there, while the later refusals give the measures and
    // then the reason after a colon. "coooc" and "ooooc" both curl the little finger, but the
    // curled count is expected only beside "thumb out". Turned by 90 degrees, the index fingertip
    // is the highest: 0.25 * hypot(0.95, 0.25) = 0.246, rising 0.25 of that.
    const Case cases[] = {
        {"four fingers out, thumb folded: still a palm", with([](HandFixture& f) { f.fingers = "coooo"; }), true,
         "4 out, thumb in, up 1.00, spread 0.50, size 0.251"},
        {"three fingers out, thumb folded", with([](HandFixture& f) { f.fingers = "coooc"; }), false,
         "3 out, thumb in"},
        {"two fingers out", with([](HandFixture& f) { f.fingers = "ooocc"; }), false, "2 out, 2 curled, thumb out"},
        {"one finger curled", with([](HandFixture& f) { f.fingers = "ooooc"; }), false,
         "3 out, 1 curled, thumb out"},
        {"pointing sideways", with([](HandFixture& f) { f.degrees = 90; }), false,
         "4 out, thumb out, up 0.25, spread 0.18, size 0.246: not pointing up"},
        {"tiny", with([](HandFixture& f) { f.length = 0.012; }), false,
         "4 out, thumb out, up 1.00, spread 0.50, size 0.012: too small"},
        {"fingers together", with([](HandFixture& f) { f.fan = 0.1; }), false,
         "4 out, thumb out, up 1.00, spread 0.10, size 0.250: not a flat hand"},
    };
    for (const Case& c : cases) {
        const PalmShape shape = HandShapes::palmShape(c.hand.make(), kAspect);
        EXPECT_EQ(shape.ok, c.ok) << c.what;
        EXPECT_EQ(shape.why(), c.why) << c.what;
    }
}

TEST(HandShapes, AHandSeenWithoutItsWristIsMeasuredFromItsKnuckles)
{
    const WatchHand hand = without(HandFixture{}.make(), J::wrist);
    const PalmShape shape = HandShapes::palmShape(hand, kAspect);
    EXPECT_TRUE(shape.ok) << shape.why();
    // The knuckles' mean lies 0.45 lengths up in the middle; the top is the
    // middle fingertip, a twelfth of the length to the left.
    const double reach = std::hypot(0.55 * 0.25, 0.25 / 12);
    // 1.6 * 0.1391 = 0.2225, a little under the 0.251 measured from the wrist of the same hand.
    EXPECT_NEAR(shape.length, 1.6 * reach, 1e-9);

    // The wrist is already gone from this copy. Taking the four knuckles too leaves no point to
    // measure from, though the fingertips remain.
    WatchHand bare = hand;
    for (const auto& finger : WatchHand::fingers)
        bare = without(bare, finger.mcp);
    const PalmShape none = HandShapes::palmShape(bare, kAspect);
    EXPECT_FALSE(none.ok);
    EXPECT_EQ(none.why(), "no wrist or knuckles");
}

TEST(HandShapes, JointsOnlyJustSureAreLeftOut)
{
    // Only the confidence differs from hands that pass elsewhere in these tests at the default
    // 0.9, so the refusals come from it and not from the shape.
    HandFixture palm;
    palm.sure = 0.2f;
    EXPECT_EQ(HandShapes::palmShape(palm.make(), kAspect).why(), "no wrist or knuckles");
    HandFixture fist = HandFixture::fist({0.3, 0.4});
    fist.sure = 0.2f;
    EXPECT_FALSE(HandShapes::isFist(fist.make(), kAspect));
    EXPECT_FALSE(HandShapes::fistUpright(fist.make(), kAspect));
}

TEST(HandShapes, FistNeedsThreeMeasuredFingersAllCurled)
{
    struct Case {
        const char* what;
        WatchHand hand;
        bool fist;
    };
    const WatchHand fist = HandFixture::fist({0.3, 0.4}).make();
    // The first letter is the thumb, so the 'o' in third place stretches the middle finger.
    HandFixture oneOut = HandFixture::fist({0.3, 0.4});
    oneOut.fingers = "ccocc";
    // A fingertip may be missing as long as three fingers can still be measured, but the index
    // knuckle may not, even with the other three fingers complete. Likewise, once the wrist is
    // gone, losing the middle finger's middle joint is enough to refuse the fist.
    const Case cases[] = {
        {"four curled", fist, true},
        {"three measured, all curled", without(fist, J::littleTip), true},
        {"two measured", without(without(fist, J::littleTip), J::ringTip), false},
        {"one finger stretched", oneOut.make(), false},
        {"an open hand", HandFixture{}.make(), false},
        {"no index knuckle", without(fist, J::indexMCP), false},
        {"without a wrist, from the middle joints", without(fist, J::wrist), true},
        {"without a wrist or middle joints", without(without(fist, J::wrist), J::middlePIP), false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(HandShapes::isFist(c.hand, kAspect), c.fist) << c.what;

    // Knuckles 0.012 apart or less are one point, not a fist.
    EXPECT_FALSE(HandShapes::isFist(HandFixture::fist({0.3, 0.4}, 0.035).make(), kAspect));
    // The index and little knuckles lie 0.3 lengths apart: 0.3 * 0.035 = 0.0105 falls under the
    // limit of 0.012, and 0.3 * 0.045 = 0.0135 clears it.
    EXPECT_TRUE(HandShapes::isFist(HandFixture::fist({0.3, 0.4}, 0.045).make(), kAspect));
}

TEST(HandShapes, AnUprightFistPointsUpFromTheWrist)
{
    HandFixture f = HandFixture::fist({0.3, 0.4});
    EXPECT_TRUE(HandShapes::fistUpright(f.make(), kAspect));
    f.degrees = 60;  // leaning: the knuckles still rise half a length
    EXPECT_TRUE(HandShapes::fistUpright(f.make(), kAspect));
    // The middle knuckle now rises 0.36 of its distance from the wrist, against 0.59 at 60
    // degrees.
    f.degrees = 75;
    EXPECT_FALSE(HandShapes::fistUpright(f.make(), kAspect));
    f.degrees = 180;  // knuckles below the wrist
    EXPECT_FALSE(HandShapes::fistUpright(f.make(), kAspect));

    const WatchHand upright = HandFixture::fist({0.3, 0.4}).make();
    // A missing middle knuckle is tolerated while the index knuckle is there. With both gone the
    // ring and little knuckles do not stand in, and without a wrist there is no upright fist,
    // although isFist accepts the same hand.
    EXPECT_TRUE(HandShapes::fistUpright(without(upright, J::middleMCP), kAspect));
    EXPECT_FALSE(HandShapes::fistUpright(without(without(upright, J::middleMCP), J::indexMCP), kAspect));
    EXPECT_FALSE(HandShapes::fistUpright(without(upright, J::wrist), kAspect));
}
