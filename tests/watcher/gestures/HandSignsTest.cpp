#include "watcher/gestures/hands/HandSigns.h"

#include "watcher/gestures/FrameGestureState.h"
#include "watcher/gestures/GestureShare.h"

#include "HandFixture.h"
#include "RecordingLog.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <vector>

namespace {

using Sign = WatchHandSign;
constexpr double kAspect = 16.0 / 9.0;

// The user at the desk, face in the middle of a 16:9 picture, 0.16 wide.
const QRectF kFace(0.42, 0.45, 0.16, 0.28);

// An open hand raised beside the face, and a fist at the chin.
HandFixture raisedPalm(QPointF wrist = {0.3, 0.35})
{
    HandFixture f;
    f.wrist = wrist;
    return f;
}
HandFixture chinFist(QPointF wrist = {0.62, 0.3}) { return HandFixture::fist(wrist, 0.22); }

// Frames of hands fed to the decision, the share kept fresh.
struct Signs {
    FrameGestureState state;
    GestureShare share;
    RecordingLog log;
    std::vector<QRectF> others;

    Signs()
    {
        share.seated = true;
        share.log = &log;
    }

    std::optional<Sign> at(double now, std::initializer_list<HandFixture> hands)
    {
        std::vector<WatchHand> made;
        for (const HandFixture& hand : hands)
            made.push_back(hand.make());
        if (!share.face || share.face->time > 0)
            share.face = GestureShare::Seen{kFace, now - 0.05};
        share.others = others;
        return HandSigns::checkHands(state, made, share, kAspect, now);
    }

    // Every `step` seconds from `from` until before `to`; the times a sign fired.
    std::vector<std::pair<double, Sign>> hold(double from, double to, double step,
                                              std::initializer_list<HandFixture> hands)
    {
        std::vector<std::pair<double, Sign>> fired;
        for (int i = 0; from + i * step < to - 1e-9; ++i)
            if (const auto sign = at(from + i * step, hands))
                fired.emplace_back(from + i * step, *sign);
        return fired;
    }
};

}  // namespace

TEST(HandSigns, APalmFiresAfterTwoFrames25MsApartAndOnce)
{
    Signs signs;
    EXPECT_FALSE(signs.at(10, {raisedPalm()}));
    EXPECT_EQ(signs.at(10.025, {raisedPalm()}), Sign::palm);
    EXPECT_TRUE(signs.log.has("PALM: blur"));
    // Held on, it does not fire again.
    EXPECT_TRUE(signs.hold(10.05, 12, 1 / 30.0, {raisedPalm()}).empty());
    // Dropped for more than half a second, it fires again.
    signs.hold(12, 12.55, 1 / 30.0, {});
    const auto again = signs.hold(12.55, 13, 1 / 30.0, {raisedPalm()});
    ASSERT_EQ(again.size(), 1u);
    EXPECT_EQ(again[0].second, Sign::palm);
}

TEST(HandSigns, AGapShorterThanHalfASecondDoesNotRepeatTheSign)
{
    Signs signs;
    ASSERT_EQ(signs.hold(10, 10.1, 1 / 30.0, {raisedPalm()}).size(), 1u);
    signs.hold(10.1, 10.5, 1 / 30.0, {});
    EXPECT_TRUE(signs.hold(10.5, 11, 1 / 30.0, {raisedPalm()}).empty());
}

TEST(HandSigns, AFistFiresAfterThreeFrames60MsApart)
{
    Signs signs;
    EXPECT_FALSE(signs.at(10, {chinFist()}));
    EXPECT_FALSE(signs.at(10.03, {chinFist()}));
    EXPECT_EQ(signs.at(10.06, {chinFist()}), Sign::fist);
    EXPECT_TRUE(signs.log.has("FIST: show"));
    EXPECT_EQ(signs.log.countStartingWith("hand FIST-SHAPE raised near (0 out, thumb in) at "), 1);

    // Two frames over 60 ms, or three over 50 ms, are not enough.
    Signs quick;
    EXPECT_FALSE(quick.at(10, {chinFist()}));
    EXPECT_FALSE(quick.at(10.06, {chinFist()}));
    Signs rushed;
    EXPECT_TRUE(rushed.hold(20, 20.075, 0.025, {chinFist()}).empty());
}

TEST(HandSigns, HandsThatAreNotSignsNeverFire)
{
    struct Case {
        const char* what;
        HandFixture hand;
        std::vector<QRectF> others;
        const char* line;
    };
    HandFixture sideways = raisedPalm();
    sideways.degrees = 60;
    HandFixture small = raisedPalm();
    small.length = 0.1;
    const Case cases[] = {
        {"a palm at the picture's edge", raisedPalm({0.97, 0.35}), {},
         "hand other near (4 out, thumb out, up 1.00, spread 0.50, size 0.251: at the picture's edge) at 0.96,"},
        {"a flat hand leaning over", sideways, {},
         "hand other near (4 out, thumb out, up 0.70, spread 0.5"},
        {"a fist far below the face", chinFist({0.62, 0.05}), {},
         "hand fist-shape, not raised (ignored) near (0 out, thumb in) at 0.62,"},
        {"a hand too small for the user's", small, {},
         "hand someone else's (ignored) near (4 out, thumb out, up 1.00, spread 0.50, size 0.100) at 0.30,0.41 "
         "scale 0.35: too small for your hand"},
        {"someone else's palm, nearer their face", raisedPalm({0.1, 0.3}), {QRectF(0.05, 0.4, 0.1, 0.18)},
         "hand someone else's (ignored) near (4 out, thumb out, up 1.00, spread 0.50, size 0.251) at 0.09,0.45 "
         "scale 0.88: nearer a face at 0.10,0.49 than yours"},
    };
    for (const Case& c : cases) {
        Signs signs;
        signs.others = c.others;
        EXPECT_TRUE(signs.hold(10, 11, 1 / 30.0, {c.hand}).empty()) << c.what;
        ASSERT_FALSE(signs.log.lines.empty()) << c.what;
        EXPECT_TRUE(signs.log.lines[0].starts_with(c.line)) << c.what << "\n" << signs.log.lines[0];
    }
}

TEST(HandSigns, AHandUnderAnotherFaceAtItsScaleIsTheirs)
{
    // A small hand below a smaller, farther face to the side: nearer the
    // user's face in face sizes, but the other face's size.
    Signs signs;
    signs.others = {QRectF(0.78, 0.55, 0.06, 0.1)};
    HandFixture theirs = raisedPalm({0.78, 0.3});
    theirs.length = 0.14;
    EXPECT_TRUE(signs.hold(10, 11, 1 / 30.0, {theirs}).empty());
    ASSERT_FALSE(signs.log.lines.empty());
    EXPECT_NE(signs.log.lines[0].find("scale 0.49: by a face at 0.81,0.60, at its scale (1.32)"), std::string::npos)
        << signs.log.lines[0];
}

TEST(HandSigns, AHandAtTheDeskNeedsToBeUprightAndHeldLonger)
{
    // Centre at y 0.15 while seated: low.
    Signs signs;
    const HandFixture desk = raisedPalm({0.3, 0.01});
    HandFixture leaning = desk;
    leaning.degrees = 54;  // up 0.77: enough for a raised palm, not for one at the desk
    EXPECT_TRUE(signs.hold(10, 11, 1 / 30.0, {leaning}).empty());
    EXPECT_TRUE(signs.log.lines[0].find("at the desk, not upright") != std::string::npos) << signs.log.lines[0];

    const auto fired = signs.hold(12, 13, 1 / 30.0, {desk});
    ASSERT_EQ(fired.size(), 1u);
    // Three frames over 0.15 s: the sixth frame, 5 frames after the first.
    EXPECT_NEAR(fired[0].first, 12 + 5 / 30.0, 1e-9);
}

TEST(HandSigns, AHandOnTheFaceNeverSignsAndQuietsTheWink)
{
    Signs signs;
    const HandFixture onFace = raisedPalm({0.5, 0.45});
    EXPECT_TRUE(signs.hold(10, 11, 1 / 30.0, {onFace}).empty());
    EXPECT_NEAR(signs.state.handNearFace, 11 - 1 / 30.0, 1e-9);
    // Not the user's hand at all: no hand line either.
    EXPECT_TRUE(signs.log.lines.empty());
}

TEST(HandSigns, SomeoneElsesHandAtTheUsersFaceStillQuietsTheWink)
{
    Signs signs;
    signs.others = {QRectF(0.72, 0.45, 0.12, 0.22)};
    // Nearer the other face, but a fingertip reaches beside the user's face.
    HandFixture reaching = raisedPalm({0.75, 0.3});
    reaching.degrees = -50;
    signs.at(10, {reaching});
    EXPECT_EQ(signs.state.handNearFace, 10);
    EXPECT_TRUE(HandSigns::nearYourFace(reaching.make(), signs.share, 10));
    EXPECT_FALSE(HandSigns::nearYourFace(raisedPalm({0.1, 0.1}).make(), signs.share, 10));
}

TEST(HandSigns, WithoutARecentFaceOrBodyNoHandIsTheUsers)
{
    Signs signs;
    signs.share.face = GestureShare::Seen{kFace, 0};  // never refreshed: long gone
    EXPECT_TRUE(signs.hold(10, 11, 1 / 30.0, {raisedPalm()}).empty());
    const HandSize size = HandSigns::handSize(raisedPalm().make(), true, signs.share, 0.25, kAspect, 10);
    EXPECT_TRUE(size.ok);
    EXPECT_EQ(size.text(), "");
}

TEST(HandSigns, TheUpperBodyStandsInForAFaceNotSeenLately)
{
    Signs signs;
    signs.share.seated = false;
    signs.share.face = GestureShare::Seen{kFace, 0};
    signs.share.body = GestureShare::Seen{QRectF(0.3, 0.0, 0.4, 0.8), 10};
    // A fist held high at the top of the body.
    const auto fired = signs.hold(10, 10.2, 1 / 30.0, {chinFist({0.62, 0.5})});
    ASSERT_EQ(fired.size(), 1u);
    EXPECT_EQ(fired[0].second, Sign::fist);
    // Its reference: a square 0.4 body widths on top of the body.
    const HandSize size = HandSigns::handSize(chinFist({0.62, 0.5}).make(), false, signs.share, 0, kAspect, 10.2);
    EXPECT_TRUE(size.ok);
    EXPECT_EQ(size.reason, HandSize::Reason::fits);
}

TEST(HandSigns, APalmAndAFistInOneFrameCountAsAPalm)
{
    Signs signs;
    const auto fired = signs.hold(10, 10.2, 1 / 30.0, {chinFist(), raisedPalm()});
    ASSERT_EQ(fired.size(), 1u);
    EXPECT_EQ(fired[0].second, Sign::palm);
}

TEST(HandSigns, AFistRightAfterAPalmWaitsThreeTenthsOfASecond)
{
    Signs signs;
    ASSERT_EQ(signs.at(10, {raisedPalm()}), std::nullopt);
    ASSERT_EQ(signs.at(10.025, {raisedPalm()}), Sign::palm);
    // The fist from 10.125 would be ready at 10.185; it fires only after 10.325.
    const auto fired = signs.hold(10.125, 10.6, 0.02, {chinFist()});
    ASSERT_EQ(fired.size(), 1u);
    EXPECT_EQ(fired[0].second, Sign::fist);
    EXPECT_NEAR(fired[0].first, 10.345, 1e-9);
}

TEST(HandSigns, ALoneNoisyFrameDoesNotFire)
{
    Signs signs;
    EXPECT_FALSE(signs.at(10, {raisedPalm()}));
    EXPECT_TRUE(signs.hold(10.03, 11, 1 / 30.0, {}).empty());
    // Two palm frames 0.3 s apart: the first has left the quarter-second history.
    EXPECT_FALSE(signs.at(11.3, {raisedPalm()}));
    EXPECT_FALSE(signs.at(11.6, {raisedPalm()}));
}
