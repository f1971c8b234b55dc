/*
 * Drives Bubble through fake screens, settings, cover and queue, and checks the buttons it keeps.
 * A test changes the settings, the cover or the screen list, or sends mouse events to a button,
 * and then reads back the set of buttons, their places, their look and what was stored. Cover and
 * buttons affect each other: a click changes what is blurred, and a change in what is blurred
 * adds, removes or redraws buttons. Time passes only through the fake queue, and no event loop
 * runs, so deferred deletions happen only where they are delivered by hand.
 */
#include "app/buttons/Bubble.h"

#include "app/buttons/BubblePanel.h"
#include "app/buttons/BubblePlan.h"
#include "app/buttons/BubbleView.h"
#include "cover/Cover.h"
#include "settings/Prefs.h"
#include "support/FakeWorld.h"
#include "platform/fake/timing/FakeQueue.h"
#include "platform/fake/screens/FakeScreens.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QMenu>
#include <QMouseEvent>
#include <QPointer>
#include <QPropertyAnimation>

#include <gtest/gtest.h>

#include <memory>
#include <ostream>

namespace {

const BubbleKey roaming = BubbleKey::roaming();
const BubbleKey one = BubbleKey::of(1);
const BubbleKey two = BubbleKey::of(2);

// Screens 1 and 2 side by side, a cover and a started manager whose buttons
// are real (offscreen) windows. Animations are off unless a test turns them on.
struct Fixture {
    explicit Fixture(bool buttonOn = true, bool everyScreen = true)
        : world({FakeScreens::make(1, {0, 0, 1920, 1080}), FakeScreens::make(2, {1920, 0, 1920, 1080})},
                {{"animations", false}, {"buttonOn", buttonOn}, {"buttonEveryScreen", everyScreen}})
    {
        // The cover runs before the manager is made, and the menu callback is in place before the
        // manager starts and creates its first buttons.
        cover->start();
        bubble = std::make_unique<Bubble>(*prefs, *cover, screens, queue);
        bubble->setMenu([this](std::optional<uint32_t> id) {
            menuAskedFor.push_back(id);
            return new QMenu;
        });
        bubble->start();
    }
    ~Fixture()
    {
        // Removed buttons are deleted through Qt's deferred deletion, which needs an event loop or
        // this explicit delivery. It happens here, while the screens and the queue in world still
        // exist.
        bubble.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // A sorted set, so tests compare which buttons exist without depending on their order in the
    // manager.
    std::set<BubbleKey> keys() const
    {
        std::set<BubbleKey> result;
        for (const auto& [key, panel] : bubble->panels())
            result.insert(key);
        return result;
    }
    BubblePanel& panel(const BubbleKey& key)
    {
        BubblePanel* found = bubble->panel(key);
        // Throwing fails the test with a message; going on with a null pointer would crash the
        // whole run.
        if (!found)
            throw std::runtime_error("no such button");
        return *found;
    }
    bool looksBlurred(const BubbleKey& key) { return panel(key).button()->blurred(); }

    void mouse(BubblePanel& target, QEvent::Type type, QPointF global, Qt::KeyboardModifiers modifiers = {})
    {
        // The local position is taken from where the window is now, so it stays right after a
        // move. As in real Qt events, a move names no changed button, and a release no longer
        // lists the left button as held.
        QMouseEvent event(type, global - QPointF(target.pos()), global,
                          type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton,
                          type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, modifiers);
        QCoreApplication::sendEvent(target.button(), &event);
    }
    void click(const BubbleKey& key)
    {
        // The button is looked up once. The release may make the manager drop it, so a second
        // lookup by key could fail.
        BubblePanel& target = panel(key);
        const QPointF centre = target.frame().center();
        mouse(target, QEvent::MouseButtonPress, centre);
        mouse(target, QEvent::MouseButtonRelease, centre);
    }
    // Drags a button so that its centre ends at `to`.
    void drag(const BubbleKey& key, QPointF to)
    {
        BubblePanel& target = panel(key);
        // Gripping the centre makes the drop easy to work out: a 44-point button ends with its top
        // left corner 22 points left of and above the target.
        const QPointF from = target.frame().center();
        mouse(target, QEvent::MouseButtonPress, from);
        mouse(target, QEvent::MouseMove, to);
        mouse(target, QEvent::MouseButtonRelease, to);
    }

    // Must stay the first member, because the references below are bound to its parts, and members
    // are set up in this order and destroyed in reverse.
    FakeWorld world;
    Defaults& defaults = world.defaults;
    FakeScreens& screens = world.screens;
    FakeQueue& queue = world.mainQueue;
    Prefs* prefs = &world.prefs;
    Cover* cover = &world.cover;
    std::unique_ptr<Bubble> bubble;
    std::vector<std::optional<uint32_t>> menuAskedFor;
};

TEST(Bubble, SwitchedOffOnlyBlurredScreensCarryAButton)
{
    Fixture f(false);
    f.prefs->setButtonSpot(2, 0, 0);
    EXPECT_TRUE(f.bubble->panels().empty());

    f.cover->show(Cover::IDs{2});
    ASSERT_EQ(f.keys(), std::set<BubbleKey>{two});
    EXPECT_EQ(f.panel(two).pos(), QPoint(1926, 36)) << "at screen 2's stored spot";
    EXPECT_TRUE(f.looksBlurred(two));
    EXPECT_TRUE(f.panel(two).isVisible());

    f.cover->hide(Cover::IDs{2});
    EXPECT_TRUE(f.bubble->panels().empty());
}

TEST(Bubble, RoamingButtonAndBlurredScreens)
{
    Fixture f(true, false);
    // With the scope "all", one blurred screen would turn the look of every button, and the
    // unblurred roaming button checked below could not occur.
    f.prefs->setBlurScope(BlurScope::own);
    ASSERT_EQ(f.keys(), std::set<BubbleKey>{roaming});
    EXPECT_EQ(f.bubble->screenID(&f.panel(roaming)), 1u) << "nothing stored: the first screen";

    f.cover->show(Cover::IDs{2});
    EXPECT_EQ(f.keys(), (std::set<BubbleKey>{roaming, two}));
    EXPECT_FALSE(f.looksBlurred(roaming));

    f.cover->show(Cover::IDs{1});
    EXPECT_EQ(f.keys(), (std::set<BubbleKey>{roaming, two})) << "the roaming button stands on screen 1";
    EXPECT_TRUE(f.looksBlurred(roaming));
}

TEST(Bubble, RoamingDroppedOnBlurredScreenReplacesItsOwnButton)
{
    Fixture f(true, false);
    f.prefs->setBlurScope(BlurScope::own);
    f.cover->show(Cover::IDs{2});
    ASSERT_EQ(f.keys(), (std::set<BubbleKey>{roaming, two}));

    // The centre 2400 lies left of screen 2's usable middle, 2880, so the button goes to the left
    // edge at 1926. Its top is 500 - 22 = 478.
    f.drag(roaming, {2400, 500});

    EXPECT_EQ(f.keys(), std::set<BubbleKey>{roaming});
    EXPECT_TRUE(f.looksBlurred(roaming));
    EXPECT_EQ(f.defaults.object("buttonDisplay"), QJsonValue(2));
    EXPECT_EQ(f.defaults.object("buttonSide"), QJsonValue(0.0));
    EXPECT_EQ(f.panel(roaming).pos(), QPoint(1926, 478));

    // Dragged back off the blurred screen, the screen needs its own button again.
    f.drag(roaming, {1500, 500});
    EXPECT_EQ(f.keys(), (std::set<BubbleKey>{roaming, two}));
    EXPECT_FALSE(f.looksBlurred(roaming));
    EXPECT_EQ(f.defaults.object("buttonDisplay"), QJsonValue(1));
}

TEST(Bubble, OwnButtonGlidesBackToItsScreen)
{
    Fixture f;
    f.prefs->setAnimations(true); // rebuilds the buttons with animations on
    int changes = 0;
    // Connected after the animations were switched on, so that change is not counted.
    QObject::connect(f.prefs, &Prefs::changed, [&] { ++changes; });

    f.drag(one, {2500, 400});

    BubblePanel& button = f.panel(one);
    ASSERT_EQ(button.moveAnimation()->state(), QAbstractAnimation::Running);
    EXPECT_EQ(button.moveAnimation()->duration(), 160);
    // Jumps to the end of the glide, since no event loop runs to advance it.
    button.moveAnimation()->setCurrentTime(160);
    EXPECT_EQ(button.pos(), QPoint(1870, 378)) << "right edge of screen 1";
    const auto [side, down] = f.prefs->buttonSpot(1);
    EXPECT_EQ(side, 1.0);
    EXPECT_DOUBLE_EQ(down, (378 - 36) / 994.0);
    EXPECT_EQ(changes, 0) << "spots are stored quietly";
}

TEST(Bubble, ClickTogglesTheButtonsTargets)
{
    Fixture f;
    f.prefs->setBlurScope(BlurScope::own);
    f.click(two);
    EXPECT_EQ(f.cover->blurred(), Cover::IDs{2});
    EXPECT_TRUE(f.looksBlurred(two));
    EXPECT_FALSE(f.looksBlurred(one));
    f.click(two);
    EXPECT_TRUE(f.cover->blurred().empty());
    EXPECT_FALSE(f.looksBlurred(two));
}

// With all screens together, one screen blurred on its own: every button
// shows the blurred eye, and a click on any of them shows the screens.
TEST(Bubble, ClickOnAnotherScreensButtonShowsTheBlurredTargets)
{
    // Both modes are tried because the left button is screen 1's own in one and the roaming one in
    // the other. The click must show screen 2 either way, although the button stands on screen 1.
    for (const bool everyScreen : {true, false}) {
        Fixture f(true, everyScreen);
        f.prefs->setBlurScope(BlurScope::all);
        f.cover->show(Cover::IDs{2});
        const BubbleKey left = everyScreen ? one : roaming;
        ASSERT_TRUE(f.looksBlurred(left)) << everyScreen;

        f.click(left);

        EXPECT_TRUE(f.cover->blurred().empty()) << everyScreen;
    }
}

TEST(Bubble, ClickThatRemovesItsOwnButton)
{
    Fixture f(false);
    f.cover->show(Cover::IDs{2});
    // A guarded pointer turns null on deletion, so the test can tell a deleted button from one
    // merely taken off the list.
    QPointer<BubblePanel> button = &f.panel(two);

    f.click(two);

    EXPECT_TRUE(f.cover->blurred().empty());
    EXPECT_TRUE(f.bubble->panels().empty());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(button.isNull()) << "released once its click is over";
    f.queue.advance(5); // the click's idle wait finds its button gone
}

struct ScopeCase {
    const char* name;
    BlurScope scope;
    bool firstLooksBlurred;
    double firstOpacityLater; // with the default idle opacity 60
};
void PrintTo(const ScopeCase& c, std::ostream* os) { *os << c.name; }

class BubbleScope : public ::testing::TestWithParam<ScopeCase> {};

TEST_P(BubbleScope, ShowingOneScreenTurnsTheButtonsItConcerns)
{
    const auto& c = GetParam();
    Fixture f;
    f.prefs->setBlurScope(c.scope);
    f.cover->show();
    // Goes well past the idle wait, so a fade seen later can only come from the wait that starts
    // when screen 1 is shown.
    f.queue.advance(10);
    f.cover->hide(Cover::IDs{1});
    EXPECT_EQ(f.looksBlurred(one), c.firstLooksBlurred);
    EXPECT_TRUE(f.looksBlurred(two));
    EXPECT_EQ(f.panel(one).windowOpacity(), 1.0) << "a button that turns unblurred waits before fading";
    f.queue.advance(2.5);
    EXPECT_NEAR(f.panel(one).windowOpacity(), c.firstOpacityLater, 0.01);
    EXPECT_EQ(f.panel(two).windowOpacity(), 1.0) << "a blurred button never fades";
}

// With "own", button 1 follows screen 1 alone, turns unblurred and fades to 0.6. With "all",
// screen 2 is still blurred, so button 1 keeps its blurred look and full opacity.
INSTANTIATE_TEST_SUITE_P(Table, BubbleScope,
                         ::testing::Values(ScopeCase{"own", BlurScope::own, false, 0.6},
                                           ScopeCase{"all", BlurScope::all, true, 1.0}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Bubble, ChoosingScreensRefreshesTheLook)
{
    Fixture f;
    f.prefs->setBlurScope(BlurScope::own);
    f.cover->show(Cover::IDs{2});
    ASSERT_FALSE(f.looksBlurred(one));
    // The cover is left alone from here on, so only the change of settings can turn the look.
    f.prefs->setChosenScreens({1, 2});
    f.prefs->setBlurScope(BlurScope::chosen);
    EXPECT_TRUE(f.looksBlurred(one)) << "a click on screen 1 would now show screen 2";
}

TEST(Bubble, SizeChangeRemakesButtonsAtTheirSpots)
{
    Fixture f;
    f.prefs->setButtonSpot(1, 0, 0.5);
    const QPointer<BubblePanel> before = &f.panel(one);
    f.prefs->setButtonSize(2);
    BubblePanel& after = f.panel(one);
    // The old button is still waiting for its deferred deletion, so the new one cannot have been
    // given the same address, and the visibility check below may still use it.
    EXPECT_NE(&after, before.data());
    EXPECT_EQ(after.width(), 54);
    // The new diameter leaves 1038 - 54 = 984 points of travel, so half way down is y = 36 + 492 =
    // 528 rather than the place a 44-point button would have.
    EXPECT_EQ(after.pos(), BubblePlan::place(f.screens.list()[0], 54, 0, 0.5).toPoint());
    EXPECT_FALSE(before->isVisible());
}

TEST(Bubble, StoredSpotsOffTheScreenStillPutTheButtonOnIt)
{
    for (const bool everyScreen : {true, false}) {
        Fixture f(true, everyScreen);
        // Written past the Prefs setters to get values out of range into the store; rebuild() then
        // makes the manager read them.
        f.defaults.set("buttonDown", 5);
        f.defaults.set("buttonSpot.2", QJsonArray{1, -4});
        f.bubble->rebuild();
        const auto screens = f.screens.list();
        for (const auto& [key, panel] : f.bubble->panels()) {
            // Without a blurred screen, the roaming button stands on the first screen, so key two
            // is the only one that belongs to index 1.
            const ScreenInfo& screen = screens[key == two ? 1 : 0];
            EXPECT_TRUE(BubblePlan::usable(screen).contains(panel->frame()))
                << "button " << (key.isRoaming() ? "roaming" : std::to_string(*key.screen)) << " at "
                << panel->frame().y();
        }
    }
}

TEST(Bubble, ButtonsAreCutRoundExactlyWhileNoCompositorRuns)
{
    Fixture f; // no compositor
    EXPECT_TRUE(f.panel(one).shaped());
    f.world.coverBackend.setCompositing(true);
    EXPECT_FALSE(f.panel(one).shaped());
    EXPECT_FALSE(f.panel(two).shaped());
    // Remakes the buttons while the compositor runs. A new one has to take over the current state,
    // since no further change will tell it.
    f.prefs->setButtonSize(2);
    EXPECT_FALSE(f.panel(one).shaped()) << "a button made now";
    f.world.coverBackend.setCompositing(false);
    EXPECT_TRUE(f.panel(one).shaped());
    EXPECT_TRUE(f.panel(two).shaped());
}

TEST(Bubble, ScreenChangesRebuild)
{
    Fixture f(false);
    f.cover->show(Cover::IDs{2});
    f.screens.setScreens({FakeScreens::make(1, {0, 0, 1920, 1080})});
    EXPECT_TRUE(f.bubble->panels().empty()) << "the blurred screen is gone, and its button with it";
    // Every screen gets a button in this fixture, but only screen 1 is left in the list.
    f.prefs->setButtonOn(true);
    EXPECT_EQ(f.keys(), std::set<BubbleKey>{one});
}

TEST(Bubble, MenusAreAskedForTheButtonsScreen)
{
    Fixture f(true, false);
    f.defaults.set("buttonDisplay", 2);
    f.bubble->rebuild();
    BubblePanel& button = f.panel(roaming);
    const QPointF centre = button.frame().center();
    f.mouse(button, QEvent::MouseButtonPress, centre, Qt::ControlModifier);
    f.mouse(button, QEvent::MouseButtonRelease, centre, Qt::ControlModifier);
    // Exactly one request, for screen 2: press and release together ask for the menu once.
    EXPECT_EQ(f.menuAskedFor, std::vector<std::optional<uint32_t>>{2});
    EXPECT_TRUE(f.cover->blurred().empty()) << "no click";
}

}
