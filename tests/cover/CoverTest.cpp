/*
 * Drives the blur controller on a fake window system and checks which screens it holds blurred,
 * what it posts and how the covers over a screen look. A test builds a Fixture, which starts the
 * controller, then calls show or hide or changes settings or screens. Fades and queued work run
 * only when a test moves the fake clock and queue on, so the state right after a call and the
 * state after a fade can be checked apart. Tables cover membership, joining screens, immediate
 * changes and target choice; single tests follow longer sequences, such as a hide interrupted by a
 * show.
 */
#include "cover/Cover.h"

#include "settings/Prefs.h"
#include "cover/ScreenBlur.h"
#include "support/FakeWorld.h"
#include "platform/fake/screens/FakeCoverBackend.h"
#include "platform/fake/timing/FakeQueue.h"
#include "platform/fake/screens/FakeScreens.h"
#include "platform/fake/timing/ManualClock.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>

namespace {

using IDs = Cover::IDs;

const QRect left(0, 0, 1920, 1080);
const QRect right(1920, 0, 1920, 1080);
const QRect below(0, 1080, 1280, 800);

// Two screens side by side under a controller on the fake window system, with
// every Cover.changed recorded together with the blurred set its observers saw.
struct Fixture {
    // The compositing flag and both connections are in place before start(), so the controller
    // starts under a compositor and whatever it emits while starting is recorded too. Tests that
    // count posts or restackings therefore clear seen, or note the count, first.
    Fixture()
    {
        backend.compositing_ = true;
        QObject::connect(&cover, &Cover::changed, [this] { seen.push_back(cover.blurred()); });
        QObject::connect(&cover, &Cover::stacked, [this] { ++stackings; });
        cover.start();
    }

    // Moves time on in display-frame steps, as the event loop would.
    void advance(double seconds)
    {
        // The clock moves before the queue, so a job that falls due reads the new time. Spans are
        // rounded up to whole frames: 0.04 s takes 5 steps, about 0.042 s. The small tolerance
        // stops rounding in the running sum from adding a step to an exact span such as 0.2 s,
        // which is 24 steps.
        for (double t = 0; t < seconds - 1e-9; t += 1.0 / 120) {
            clock.advance(1.0 / 120);
            queue.advance(1.0 / 120);
        }
    }
    // The backend lists the surfaces with this frame front to back, so the first is the top layer,
    // which carries the look's tint. Null means that no cover has this frame.
    FakeCoverSurface* top(const QRect& frame) const
    {
        auto at = backend.surfacesAt(frame);
        return at.empty() ? nullptr : at.front();
    }

    // Must stay the first member: the references below bind to its parts, and members are
    // initialised in order of declaration.
    FakeWorld world{{FakeScreens::make(1, left), FakeScreens::make(2, right)}};
    FakeScreens& screens = world.screens;
    Prefs& prefs = world.prefs;
    FakeCoverBackend& backend = world.coverBackend;
    ManualClock& clock = world.clock;
    FakeQueue& queue = world.mainQueue;
    Cover& cover = world.cover;
    std::vector<IDs> seen;
    int stackings = 0;
};

enum class Call { show, hide };

struct MembershipCase {
    const char* name;
    IDs before;
    Call call;
    // No value stands for every connected screen, while an empty set names none: the ShowEmptySet
    // row blurs nothing, the ShowAll row blurs both.
    std::optional<IDs> ids;
    IDs after;
    bool posted;
};

class CoverMembership : public ::testing::TestWithParam<MembershipCase> {};

TEST_P(CoverMembership, ChangesBlurredSetAndPostsOnlyOnChange)
{
    const auto& c = GetParam();
    Fixture f;
    // Without animations the opacity reaches its end inside the call, so the checks below need no
    // advance().
    f.prefs.setAnimations(false);
    if (!c.before.empty())
        f.cover.show(c.before);
    f.seen.clear();

    if (c.call == Call::show)
        f.cover.show(c.ids);
    else
        f.cover.hide(c.ids);

    EXPECT_EQ(f.cover.blurred(), c.after);
    // Stops the test on a mismatch, because front() on an empty vector is undefined.
    ASSERT_EQ(f.seen.size(), c.posted ? 1u : 0u);
    if (c.posted) {
        EXPECT_EQ(f.seen.front(), c.after) << "observers run inside the call and see the new set";
    }
    for (auto [id, frame] : {std::pair{1u, left}, std::pair{2u, right}}) {
        ASSERT_NE(f.top(frame), nullptr);
        EXPECT_TRUE(f.top(frame)->orderedIn()) << "every connected screen keeps its cover ordered in";
        EXPECT_EQ(f.top(frame)->opacity(), c.after.count(id) ? 1.0 : 0.0) << id;
        EXPECT_EQ(f.cover.isBlurred(id), c.after.count(id) > 0);
    }
}

// The posted column follows the resulting set, not the request. Showing {2, 9} blurs 2 and posts
// once, showing {9} changes nothing and stays silent, and hiding {1, 2} while only 1 is blurred
// still posts once, with the empty set.
INSTANTIATE_TEST_SUITE_P(
    Table, CoverMembership,
    ::testing::Values(MembershipCase{"ShowAll", {}, Call::show, std::nullopt, {1, 2}, true},
                      MembershipCase{"ShowAllWhileAllBlurred", {1, 2}, Call::show, std::nullopt, {1, 2}, false},
                      MembershipCase{"ShowIgnoresUnconnected", {}, Call::show, IDs{2, 9}, {2}, true},
                      MembershipCase{"ShowOnlyUnconnected", {}, Call::show, IDs{9}, {}, false},
                      MembershipCase{"ShowEmptySet", {}, Call::show, IDs{}, {}, false},
                      MembershipCase{"ShowAddsToBlurred", {1}, Call::show, std::nullopt, {1, 2}, true},
                      MembershipCase{"HideNoneBlurredOfSet", {1}, Call::hide, IDs{2}, {1}, false},
                      MembershipCase{"HideOneBlurredOfSet", {1}, Call::hide, IDs{1, 2}, {}, true},
                      MembershipCase{"HideAll", {1, 2}, Call::hide, std::nullopt, {}, true},
                      MembershipCase{"HideAllWhileNoneBlurred", {}, Call::hide, std::nullopt, {}, false}),
    [](const auto& info) { return std::string(info.param.name); });

struct ConnectCase {
    const char* name;
    BlurScope scope;
    IDs before;
    bool thirdBlurred;
};

class CoverConnect : public ::testing::TestWithParam<ConnectCase> {};

TEST_P(CoverConnect, NewScreenJoinsOnlyWhenEverythingIsBlurredUnderAll)
{
    const auto& c = GetParam();
    Fixture f;
    f.prefs.setBlurScope(c.scope);
    // The 0.08 s fade is over after the 0.2 s that follow, so the screens in the before set are
    // fully blurred when the third one arrives.
    f.cover.show(c.before, 0.08);
    f.advance(0.2);
    f.seen.clear();

    // The controller reacts inside this call. Time does not move again in this test, so the
    // opacity checked below cannot come from a fade.
    f.screens.setScreens({FakeScreens::make(1, left), FakeScreens::make(2, right), FakeScreens::make(3, below)});

    EXPECT_EQ(f.cover.isBlurred(3), c.thirdBlurred);
    EXPECT_TRUE(f.seen.empty()) << "a screen joining never posts";
    ASSERT_NE(f.top(below), nullptr);
    EXPECT_TRUE(f.top(below)->orderedIn());
    // At once, without a fade.
    EXPECT_EQ(f.top(below)->opacity(), c.thirdBlurred ? 1.0 : 0.0);
    EXPECT_EQ(f.top(below)->tint(), c.thirdBlurred ? ScreenBlur::tint(Look::dark) : QColor(Qt::transparent));
}

// Joining needs both conditions: {1, 2} blurred under the scope all takes screen 3 in, while {1}
// under all, or {1, 2} under own or chosen, leaves it clear. An empty blurred set does not count
// as everything being blurred.
INSTANTIATE_TEST_SUITE_P(Table, CoverConnect,
                         ::testing::Values(ConnectCase{"AllBlurredScopeAll", BlurScope::all, {1, 2}, true},
                                           ConnectCase{"AllBlurredScopeOwn", BlurScope::own, {1, 2}, false},
                                           ConnectCase{"AllBlurredScopeChosen", BlurScope::chosen, {1, 2}, false},
                                           ConnectCase{"SomeBlurredScopeAll", BlurScope::all, {1}, false},
                                           ConnectCase{"SomeBlurredScopeOwn", BlurScope::own, {1}, false},
                                           ConnectCase{"NoneBlurredScopeAll", BlurScope::all, {}, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Cover, DisconnectingPostsOnlyForABlurredScreenAndTakesItsCoverAway)
{
    Fixture f;
    f.screens.setScreens({FakeScreens::make(1, left), FakeScreens::make(2, right), FakeScreens::make(3, below)});
    f.cover.show(IDs{1, 2});
    f.seen.clear();

    f.screens.setScreens({FakeScreens::make(1, left), FakeScreens::make(2, right)});
    EXPECT_TRUE(f.seen.empty()) << "screen 3 was not blurred";
    EXPECT_TRUE(f.backend.surfacesAt(below).empty());

    // Screen 2 was blurred, so losing it shrinks the set from {1, 2} to {1} and posts once; the
    // loss of screen 3 above left the set as it was.
    f.screens.setScreens({FakeScreens::make(1, left)});
    ASSERT_EQ(f.seen.size(), 1u);
    EXPECT_EQ(f.seen.front(), (IDs{1}));
    EXPECT_TRUE(f.backend.surfacesAt(right).empty());

    // Every remaining screen is blurred, so the screen coming back (with a new
    // stack) joins them, silently.
    f.screens.setScreens({FakeScreens::make(1, left), FakeScreens::make(2, right)});
    EXPECT_TRUE(f.cover.isBlurred(2));
    ASSERT_NE(f.top(right), nullptr);
    EXPECT_EQ(f.top(right)->opacity(), 1.0);
    EXPECT_EQ(f.seen.size(), 1u);
}

TEST(Cover, ShowMatchesScreensFirstAndPostsForAVanishedBlurredScreen)
{
    Fixture f;
    f.cover.show(IDs{2});
    f.seen.clear();
    // The screen goes without the controller being told yet.
    f.screens.setScreens({});
    f.screens.setScreens({FakeScreens::make(1, left)});
    // Drops the posts of both screen changes, so the one counted below comes from show() alone.
    // That it posts at all means screen 1 was not already blurred when it connected.
    f.seen.clear();
    f.cover.show();
    ASSERT_EQ(f.seen.size(), 1u);
    EXPECT_EQ(f.seen.front(), (IDs{1}));
}

TEST(Cover, ShowRaisesTheStackWithExtraLayersDirectlyBelowTheTop)
{
    Fixture f;
    f.prefs.setStrength(200);
    // Start-up may have restacked already, so the test looks for growth over this count and not
    // for a fixed number.
    const int before = f.stackings;
    f.cover.show(IDs{1});
    f.advance(0.2);
    EXPECT_GT(f.stackings, before);

    const auto stack = f.backend.surfacesAt(left);
    ASSERT_EQ(stack.size(), 4u);
    const auto& z = f.backend.zOrder();
    ASSERT_EQ(z.size(), 5u) << "four layers here, one on the other screen";
    // A missing window gives the index 5, the size of the list, which the next check rejects. With
    // the index at most 1, the loop reads no further than entry 1 + 3 = 4, the last of the five.
    const auto top = size_t(std::find(z.begin(), z.end(), stack[0]) - z.begin());
    ASSERT_LE(top, 1u) << "raised above everything but the other screen's stack";
    for (size_t i = 1; i < 4; ++i) {
        EXPECT_EQ(z[top + i], stack[i]) << "extra layers directly below the top, in order";
        EXPECT_EQ(stack[i]->tint(), CoverWindow::hairline());
        EXPECT_EQ(stack[i]->opacity(), 1.0);
    }
    EXPECT_EQ(stack[0]->tint(), ScreenBlur::tint(Look::dark));
}

TEST(Cover, StartReadiesTheCoversLaterWithoutShowingOrReadingTheScreen)
{
    Fixture f;
    EXPECT_TRUE(f.backend.preparedSnapshots().empty()) << "left to the main queue";
    // Runs the work that start() left on the queue. It prepares the surfaces and the snapshots but
    // takes no picture, which is why the two kinds of snapshot are counted apart.
    f.queue.drain();
    EXPECT_EQ(f.backend.preparedSnapshots(), (std::vector<QRect>{left, right}));
    for (FakeCoverSurface* surface : f.backend.surfaces()) {
        EXPECT_EQ(surface->prepared(), 1);
        EXPECT_EQ(surface->opacity(), 0.0);
    }
    EXPECT_EQ(f.backend.snapshots(), 0);
    EXPECT_TRUE(f.cover.blurred().empty());
}

TEST(Cover, ScreenBlurredBeforeStartUpWorkRunsIsLeftAlone)
{
    Fixture f;
    // Blurring before the queue runs means the waiting preparation finds screen 1 in use; it must
    // pass over it and still prepare screen 2.
    f.cover.show(IDs{1});
    f.queue.drain();
    EXPECT_EQ(f.backend.preparedSnapshots(), (std::vector<QRect>{right}));
    EXPECT_EQ(f.top(left)->prepared(), 0);
    EXPECT_EQ(f.top(right)->prepared(), 1);
}

TEST(Cover, HideThenShowWithinTheFadeEndsBlurred)
{
    Fixture f;
    f.cover.show(IDs{1});
    f.advance(0.2);
    // The pointer stays good through the hide and the show, because a connected screen keeps its
    // cover surface when it is no longer blurred.
    FakeCoverSurface* top = f.top(left);
    ASSERT_EQ(top->opacity(), 1.0);

    f.cover.hide(IDs{1});
    f.advance(0.03);
    EXPECT_GT(top->opacity(), 0.0);
    EXPECT_LT(top->opacity(), 1.0);
    f.cover.show(IDs{1});
    // Long enough for the new fade to finish and for the stripping due after the interrupted hide
    // to come round. If that still took effect, the tint would be transparent and the radius 1, as
    // after a completed hide.
    f.advance(0.5);

    EXPECT_TRUE(f.cover.isBlurred(1));
    EXPECT_EQ(top->opacity(), 1.0);
    EXPECT_EQ(top->tint(), ScreenBlur::tint(Look::dark)) << "the late strip must skip a screen blurred again";
    EXPECT_EQ(top->radius(), 168);
}

TEST(Cover, HideFadesOutThenStripsTheStack)
{
    Fixture f;
    f.cover.show(IDs{1});
    f.advance(0.2);
    FakeCoverSurface* top = f.top(left);

    f.cover.hide(IDs{1}, 0.08);
    EXPECT_EQ(top->tint(), ScreenBlur::tint(Look::dark)) << "still dressed while it fades";
    // Five steps make about 0.042 s of the 0.08 s fade. A linear fade would be down to about 0.48
    // by now, so a value above 0.5 shows the slow start.
    f.advance(0.04);
    const double halfway = top->opacity();
    EXPECT_GT(halfway, 0.5) << "showing eases in: slow at first";
    f.advance(0.1);
    EXPECT_EQ(top->opacity(), 0.0);
    EXPECT_EQ(top->tint(), QColor(Qt::transparent));
    EXPECT_EQ(top->radius(), 1);
    EXPECT_TRUE(top->orderedIn());
}

TEST(Cover, BlurringEasesOut)
{
    Fixture f;
    f.cover.show(IDs{1}, 0.1);
    // Rounds up to seven steps, about 0.058 s, which is still inside the 0.1 s fade.
    f.advance(0.055);
    EXPECT_GT(f.top(left)->opacity(), 0.5) << "blurring eases out: fast at first";
    EXPECT_LT(f.top(left)->opacity(), 1.0);
}

struct ImmediateCase {
    const char* name;
    bool animations;
    bool compositing;
    std::optional<double> fade;
};

class CoverImmediate : public ::testing::TestWithParam<ImmediateCase> {};

TEST_P(CoverImmediate, ChangesAtOnceAndStripsBeforePosting)
{
    const auto& c = GetParam();
    Fixture f;
    f.prefs.setAnimations(c.animations);
    f.backend.compositing_ = c.compositing;
    f.cover.show(IDs{1}, c.fade);
    EXPECT_EQ(f.top(left)->opacity(), 1.0);

    // Stays empty unless the observer runs, which tells a missing post from a transparent tint. It
    // is connected after show(), so it sees only the post of the hide. Stripping has to come first
    // in the hide for the tint to be transparent by then.
    std::optional<QColor> tintWhenPosted;
    QObject::connect(&f.cover, &Cover::changed, [&] { tintWhenPosted = f.top(left)->tint(); });
    f.cover.hide(IDs{1}, c.fade);
    EXPECT_EQ(f.top(left)->opacity(), 0.0);
    ASSERT_TRUE(tintWhenPosted);
    EXPECT_EQ(*tintWhenPosted, QColor(Qt::transparent));
    EXPECT_EQ(f.queue.delayedCount(), 0u) << "nothing left to animate";
}

// Any one of the three conditions is enough to skip the fade; each row leaves the other two in the
// state that would allow it.
INSTANTIATE_TEST_SUITE_P(Table, CoverImmediate,
                         ::testing::Values(ImmediateCase{"AnimationsOff", false, true, std::nullopt},
                                           ImmediateCase{"NoCompositor", true, false, std::nullopt},
                                           ImmediateCase{"ZeroFade", true, true, 0.0}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Cover, RestyleRedressesOnlyBlurredScreens)
{
    Fixture f;
    f.cover.show(IDs{1});
    f.advance(0.2);
    f.seen.clear();

    // Takes effect inside the call: the three extra layers appear at full opacity at once, as the
    // screen is already covered and a fade would show.
    f.prefs.setStrength(200);
    EXPECT_EQ(f.backend.surfacesAt(left).size(), 4u);
    for (auto* layer : f.backend.surfacesAt(left))
        EXPECT_EQ(layer->opacity(), 1.0);
    EXPECT_EQ(f.backend.surfacesAt(right).size(), 1u) << "a shown screen is dressed when next blurred";
    EXPECT_EQ(f.top(right)->tint(), QColor(Qt::transparent));

    f.prefs.setLook(Look::light);
    EXPECT_EQ(f.top(left)->tint(), ScreenBlur::tint(Look::light));
    // Overrides the look: the light look is still set, yet the cover turns to the solid colour.
    f.backend.setReduceTransparency(true);
    EXPECT_EQ(f.top(left)->tint(), LookInfo::solidColor());
    EXPECT_TRUE(f.seen.empty()) << "restyling changes no membership";
}

TEST(Cover, ABlurredScreenKeepsItsCoverAsTheCompositorsBlurGoesAndComes)
{
    Fixture f;
    int heard = 0;
    QObject::connect(&f.cover, &Cover::compositingChanged, [&] { ++heard; });
    f.cover.show(IDs{1});
    f.advance(0.2);
    FakeCoverSurface* top = f.top(left);
    ASSERT_GT(top->radius(), 1) << "the compositor blurs";
    ASSERT_FALSE(top->frostedShown());
    f.seen.clear();

    // The compositor leaves, and its blur with it.
    f.backend.blurAvailable_ = false;
    f.backend.setCompositing(false);
    EXPECT_EQ(heard, 1);
    EXPECT_TRUE(top->frostedShown()) << "the cover draws its own picture now";
    EXPECT_EQ(top->opacity(), 1.0);

    f.backend.blurAvailable_ = true;
    f.backend.setCompositing(true);
    EXPECT_EQ(heard, 2);
    EXPECT_GT(top->radius(), 1);
    EXPECT_FALSE(top->frostedShown());
    EXPECT_EQ(top->opacity(), 1.0);
    EXPECT_EQ(f.cover.blurred(), (IDs{1}));
    EXPECT_TRUE(f.seen.empty()) << "the blurred screens stay as they were";
}

TEST(Cover, FrostedFallbackIsTakenOnceBeforeShowingAndDroppedAfter)
{
    Fixture f;
    f.backend.blurAvailable_ = false;
    f.cover.show(IDs{1});
    f.advance(0.2);
    FakeCoverSurface* top = f.top(left);
    EXPECT_EQ(f.backend.snapshots(), 1);
    ASSERT_TRUE(top->frostedShown());
    EXPECT_GT(top->frosted().width(), 1) << "a frosted picture of the screen";

    // Restyling a visible cover must not photograph the cover itself.
    f.prefs.setStrength(150);
    EXPECT_EQ(f.backend.snapshots(), 1);
    EXPECT_TRUE(top->frostedShown());

    // Once the fade is over, stripping drops the picture itself and does not merely hide it. The
    // next show() therefore has to take a new one, bringing the count to 2.
    f.cover.hide(IDs{1});
    f.advance(0.2);
    EXPECT_FALSE(top->frostedShown());
    EXPECT_TRUE(top->frosted().isNull());

    f.cover.show(IDs{1});
    EXPECT_EQ(f.backend.snapshots(), 2) << "a fresh picture for every blur";
}

TEST(Cover, UnreadableScreenFallsBackToTheSolidColour)
{
    Fixture f;
    f.backend.blurAvailable_ = false;
    f.backend.snapshotFails_ = true;
    // The picture is made inside show(), before the fade has moved, so it can be checked without
    // advancing the time.
    f.cover.show(IDs{1});
    const QImage& picture = f.top(left)->frosted();
    ASSERT_FALSE(picture.isNull());
    EXPECT_EQ(picture.pixelColor(0, 0), LookInfo::solidColor());
}

struct TargetCase {
    const char* name;
    BlurScope scope;
    std::vector<uint32_t> chosen;
    std::optional<uint32_t> screen;
    IDs expected;
};

class CoverTargets : public ::testing::TestWithParam<TargetCase> {};

TEST_P(CoverTargets, FollowTheScope)
{
    const auto& c = GetParam();
    Fixture f;
    f.prefs.setChosenScreens(c.chosen);
    f.prefs.setBlurScope(c.scope);
    EXPECT_EQ(f.cover.targets(c.screen), c.expected);
}

// A scope that leads to no connected screen falls back to all of them: own with screen 7 or with
// none, and chosen with only 7, give {1, 2}. Chosen with {2, 7} keeps just the connected 2 and
// ignores the screen passed in.
INSTANTIATE_TEST_SUITE_P(
    Table, CoverTargets,
    ::testing::Values(TargetCase{"All", BlurScope::all, {}, 1, {1, 2}},
                      TargetCase{"Own", BlurScope::own, {}, 2, {2}},
                      TargetCase{"OwnUnconnected", BlurScope::own, {}, 7, {1, 2}},
                      TargetCase{"OwnNone", BlurScope::own, {}, std::nullopt, {1, 2}},
                      TargetCase{"Chosen", BlurScope::chosen, {2, 7}, 1, {2}},
                      TargetCase{"ChosenNoneConnected", BlurScope::chosen, {7}, 1, {1, 2}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Cover, ScreenUnderPointerOnASharedEdgeAndOffEveryScreen)
{
    Fixture f;
    f.prefs.setBlurScope(BlurScope::own);
    struct Case {
        QPointF pointer;
        std::optional<uint32_t> screen;
        IDs targets;
    };
    // A screen owns its left edge but not its right one. 1919.5 still belongs to screen 1, so the
    // position must not be rounded up to 1920, where screen 2 starts; 3840 is 1920 + 1920, just
    // past screen 2. Off all screens there is no own screen, so the targets are both.
    for (const auto& c : std::vector<Case>{{{1919.5, 500}, 1, {1}},
                                           {{1920, 500}, 2, {2}},
                                           {{3840, 500}, std::nullopt, {1, 2}},
                                           {{-1, -1}, std::nullopt, {1, 2}}}) {
        f.screens.setPointer(c.pointer);
        EXPECT_EQ(f.cover.screenUnderPointer(), c.screen) << c.pointer.x();
        EXPECT_EQ(f.cover.targets(f.cover.screenUnderPointer()), c.targets) << c.pointer.x();
    }
}

}
