/*
 * Tests a single button window and its view, without the manager that places it. Fake mouse, enter
 * and leave events go in; counted callbacks, the window's position and its opacity come out. The
 * view tells a click from a drag or a menu press and reports each through its own callback.
 * Opacity follows a 2.5-second idle wait on a fake queue: waking brings the button to full
 * opacity, and resting starts the wait again. Fades are moved to their end by hand, since no event
 * loop runs.
 */
#include "app/buttons/BubblePanel.h"
#include "app/buttons/BubbleView.h"

#include "platform/fake/timing/FakeQueue.h"

#include <QAccessible>
#include <QCoreApplication>
#include <QEnterEvent>
#include <QMouseEvent>
#include <QPropertyAnimation>

#include <gtest/gtest.h>

#include <memory>
#include <ostream>

namespace {

// One 44-point button at (100, 100) with counted callbacks; the idle wait runs
// on a fake queue.
struct ButtonFixture {
    explicit ButtonFixture(double idleAlpha = 0.6, bool animate = false)
        : panel(std::make_unique<BubblePanel>(44, idleAlpha, animate, false, queue))
    {
        panel->move(100, 100);
        panel->show();
        // The callbacks only count, so nothing moves the button after a drop, and a test sees
        // exactly what the view itself did.
        view().onClick = [this] { ++clicks; };
        view().onMoved = [this] { ++moves; };
        view().onMenu = [this](QMouseEvent*, BubbleView*) { ++menus; };
    }
    BubbleView& view() { return *panel->button(); }

    void mouse(QEvent::Type type, QPointF global, Qt::MouseButton button = Qt::LeftButton,
               Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        // Qt lists the buttons still held after the event, so a release of the only button lists
        // none.
        const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(button);
        QMouseEvent event(type, global - QPointF(panel->pos()), global,
                          type == QEvent::MouseMove ? Qt::NoButton : button, held, modifiers);
        QCoreApplication::sendEvent(&view(), &event);
    }
    void enter()
    {
        // The middle of the button: 22 points inside the window, which stands at 100, so 122 on
        // the screen.
        QEnterEvent event(QPointF(22, 22), QPointF(22, 22), QPointF(122, 122));
        QCoreApplication::sendEvent(&view(), &event);
    }
    void leave()
    {
        QEvent event(QEvent::Leave);
        QCoreApplication::sendEvent(&view(), &event);
    }
    double opacity() const { return panel->windowOpacity(); }

    // Declared before the panel, which is built with a reference to it: the queue is then ready
    // first and destroyed last.
    FakeQueue queue;
    std::unique_ptr<BubblePanel> panel;
    int clicks = 0;
    int moves = 0;
    int menus = 0;
};

struct PressCase {
    const char* name;
    QPointF moved; // pointer movement between press and release
    bool isClick;
};
void PrintTo(const PressCase& c, std::ostream* os) { *os << c.name; }

class BubbleViewPress : public ::testing::TestWithParam<PressCase> {};

// Press, move and release at the same distance from the press point; each row must end in either
// one click or one reported move, not both.
TEST_P(BubbleViewPress, ShortMoveClicksLongerMoveDrags)
{
    const auto& c = GetParam();
    ButtonFixture f;
    const QPointF down(120, 120);
    f.mouse(QEvent::MouseButtonPress, down);
    f.mouse(QEvent::MouseMove, down + c.moved);
    f.mouse(QEvent::MouseButtonRelease, down + c.moved);

    EXPECT_EQ(f.clicks, c.isClick ? 1 : 0);
    EXPECT_EQ(f.moves, c.isClick ? 0 : 1);
    EXPECT_FALSE(f.view().dragging());
    const QPoint expected = c.isClick ? QPoint(100, 100) : QPoint(100, 100) + c.moved.toPoint();
    EXPECT_EQ(f.panel->pos(), expected) << "a drag carries the button along, a click leaves it";
}

// The limit is the straight distance, with 3 itself still a click: (-2, 2) is about 2.83 and
// clicks, (3, -1) is about 3.16 and drags.
INSTANTIATE_TEST_SUITE_P(Table, BubbleViewPress,
                         ::testing::Values(PressCase{"still", {0, 0}, true},
                                           PressCase{"threePoints", {3, 0}, true},
                                           PressCase{"diagonalUnderThree", {-2, 2}, true},
                                           PressCase{"justOverThree", {3, -1}, false},
                                           PressCase{"farAcrossScreens", {2000, -40}, false}),
                         [](const auto& info) { return std::string(info.param.name); });

// Under a compositor the window has room around the circle for its shadow:
// the circle still sits where it was put, a drag moves it by the pointer's
// way, and the compositor coming or going leaves it in place.
TEST(BubblePanel, ShadowRoomLeavesTheCircleWhereItIs)
{
    for (const bool compositing : {true, false}) {
        FakeQueue queue;
        // The window may be larger than its circle here, so the checks use frame(), the circle,
        // and the events are based on origin(), the corner of the window.
        BubblePanel panel(44, 0.6, false, compositing, queue);
        panel.moveTo({100, 100}, false);
        panel.show();
        EXPECT_EQ(panel.frame(), QRectF(100, 100, 44, 44)) << compositing;
        EXPECT_EQ(panel.castsShadow(), compositing);

        auto mouse = [&](QEvent::Type type, QPointF global) {
            QMouseEvent event(type, global - QPointF(panel.origin()), global,
                              type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton,
                              type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier);
            QCoreApplication::sendEvent(panel.button(), &event);
        };
        mouse(QEvent::MouseButtonPress, {120, 120});
        mouse(QEvent::MouseMove, {170, 150});
        mouse(QEvent::MouseButtonRelease, {170, 150});
        // The pointer went 50 right and 30 down, so the circle moves from (100, 100) to (150,
        // 130), with or without room for a shadow.
        EXPECT_EQ(panel.frame(), QRectF(150, 130, 44, 44)) << compositing;

        panel.setCompositing(!compositing);
        EXPECT_EQ(panel.frame(), QRectF(150, 130, 44, 44)) << compositing;
        EXPECT_EQ(panel.castsShadow(), !compositing);
        // The state has just been flipped, so a panel that began under a compositor is now without
        // one and must be cut round.
        EXPECT_EQ(panel.shaped(), compositing) << "cut round only without a compositor";
    }
}

TEST(BubbleView, ControlPressOpensMenuAndNeverClicks)
{
    // The key may be let go before the mouse button. What the press began must hold until the
    // release, or the 20-point move would count as a drag.
    for (Qt::KeyboardModifiers releaseWith : {Qt::KeyboardModifiers(Qt::ControlModifier), Qt::KeyboardModifiers()}) {
        ButtonFixture f;
        f.mouse(QEvent::MouseButtonPress, {120, 120}, Qt::LeftButton, Qt::ControlModifier);
        EXPECT_EQ(f.menus, 1) << "the menu opens on the press";
        f.mouse(QEvent::MouseMove, {140, 120}, Qt::LeftButton, releaseWith);
        f.mouse(QEvent::MouseButtonRelease, {140, 120}, Qt::LeftButton, releaseWith);
        EXPECT_EQ(f.clicks, 0);
        EXPECT_EQ(f.moves, 0);
        EXPECT_EQ(f.panel->pos(), QPoint(100, 100));
    }
}

TEST(BubbleView, RightPressOpensMenuAtFullOpacity)
{
    ButtonFixture f(0.2);
    f.queue.advance(2.5);
    ASSERT_NEAR(f.opacity(), 0.2, 0.01);
    double opacityInMenu = 0;
    // Replaces the counting callback, so it counts for itself. It reads the opacity during the
    // call, which shows that the button wakes before the menu opens and not only afterwards.
    f.view().onMenu = [&](QMouseEvent* event, BubbleView* view) {
        ++f.menus;
        opacityInMenu = f.opacity();
        EXPECT_EQ(view, &f.view());
        EXPECT_EQ(event->globalPosition(), QPointF(120, 120));
    };
    f.mouse(QEvent::MouseButtonPress, {120, 120}, Qt::RightButton);
    f.mouse(QEvent::MouseButtonRelease, {120, 120}, Qt::RightButton);
    EXPECT_EQ(f.menus, 1);
    EXPECT_EQ(f.clicks, 0);
    EXPECT_DOUBLE_EQ(opacityInMenu, 1.0);
}

struct FadeCase {
    const char* name;
    // Opacity the button fades to when left alone; 1.0 leaves nothing to fade.
    double idleAlpha;
    bool animate;
    bool hovered;
    bool blurred;
    double expected; // opacity once the idle wait is over
};
void PrintTo(const FadeCase& c, std::ostream* os) { *os << c.name; }

class BubbleViewFade : public ::testing::TestWithParam<FadeCase> {};

TEST_P(BubbleViewFade, FadesAfterTheIdleWait)
{
    const auto& c = GetParam();
    ButtonFixture f(c.idleAlpha, c.animate);
    if (c.hovered)
        f.enter();
    if (c.blurred) {
        // Two steps: setBlurred() sets the state and wake() brings back full opacity. The way
        // back, further down, pairs setBlurred(false) with rest().
        f.view().setBlurred(true);
        f.view().wake();
    }
    // Stops just short of the 2.5-second wait, so the next 0.1 seconds pin down when it ends.
    f.queue.advance(2.4);
    EXPECT_DOUBLE_EQ(f.opacity(), 1.0) << "still waiting";
    f.queue.advance(0.1);
    QPropertyAnimation* fade = f.panel->fadeAnimation();
    // Runs only for a fade that is animated and has somewhere to go. Rows without animation have
    // reached their opacity already, and rows that stay full have none running.
    if (fade->state() == QAbstractAnimation::Running) {
        EXPECT_TRUE(c.animate);
        EXPECT_EQ(fade->duration(), 300);
        fade->setCurrentTime(fade->duration());
    }
    EXPECT_NEAR(f.opacity(), c.expected, 0.01) << "opacity is kept in 1/255 steps";
}

INSTANTIATE_TEST_SUITE_P(Table, BubbleViewFade,
                         ::testing::Values(FadeCase{"faintAtOnce", 0.2, false, false, false, 0.2},
                                           FadeCase{"faintAnimated", 0.2, true, false, false, 0.2},
                                           FadeCase{"fullStaysFull", 1.0, true, false, false, 1.0},
                                           FadeCase{"hoveredStaysFull", 0.2, false, true, false, 1.0},
                                           FadeCase{"blurredStaysFull", 0.2, true, false, true, 1.0}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(BubbleView, LeavingStartsAFreshWait)
{
    ButtonFixture f(0.2);
    // The first wait would end at 2.5 s, but the pointer is over the button from 2 s to 4 s. The
    // new wait counts from leaving, so the button is still full at 6.4 s and faint at 6.5 s.
    f.queue.advance(2);
    f.enter();
    f.queue.advance(2);
    f.leave(); // at 4 s
    f.queue.advance(2.4);
    EXPECT_DOUBLE_EQ(f.opacity(), 1.0);
    f.queue.advance(0.1);
    EXPECT_NEAR(f.opacity(), 0.2, 0.01) << "opacity is kept in 1/255 steps";
}

TEST(BubbleView, TurningBlurredCancelsThePendingFadeAndWakes)
{
    ButtonFixture f(0.2, true);
    f.queue.advance(2.5);
    // Confirms that the fade is under way; otherwise the stopped state checked below would prove
    // nothing.
    ASSERT_EQ(f.panel->fadeAnimation()->state(), QAbstractAnimation::Running);
    f.view().setBlurred(true);
    f.view().wake();
    EXPECT_EQ(f.panel->fadeAnimation()->state(), QAbstractAnimation::Stopped);
    EXPECT_DOUBLE_EQ(f.opacity(), 1.0);

    // Shown again: the wait starts over.
    f.view().setBlurred(false);
    f.view().rest();
    f.queue.advance(2.5);
    // 300 ms is the full length of the fade, so this is its last frame.
    f.panel->fadeAnimation()->setCurrentTime(300);
    EXPECT_NEAR(f.opacity(), 0.2, 0.01) << "opacity is kept in 1/255 steps";
}

TEST(BubbleView, DescribesItselfAsAButtonForEachState)
{
    ButtonFixture f;
    // One view goes through both states, so the texts have to follow the change and not just be
    // right at creation. The accessible name is the short form, without shortcut or hints.
    for (bool blurred : {false, true}) {
        f.view().setBlurred(blurred);
        EXPECT_EQ(f.view().toolTip(), blurred ? "Show the screen (Ctrl+Alt+Super+B)"
                                              : "Blur the screen (Ctrl+Alt+Super+B). Drag to move, "
                                                "right-click for more.");
        QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(&f.view());
        // Stops the test here, because the next lines use the pointer.
        ASSERT_NE(accessible, nullptr);
        EXPECT_EQ(accessible->role(), QAccessible::Button);
        EXPECT_EQ(accessible->text(QAccessible::Name), blurred ? "Show the screen" : "Blur the screen");
    }
}

TEST(BubbleView, AssistivePressClicks)
{
    ButtonFixture f;
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(&f.view());
    ASSERT_NE(accessible, nullptr);
    ASSERT_NE(accessible->actionInterface(), nullptr);
    // Goes through the accessibility interface with no mouse event at all, and must still reach
    // the same click callback.
    accessible->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    EXPECT_EQ(f.clicks, 1);
}

TEST(BubblePanel, NeverTakesFocusOrTheWindowManager)
{
    ButtonFixture f;
    const Qt::WindowFlags flags = f.panel->windowFlags();
    // Together with showing without activation, this keeps the keyboard in the window the user is
    // typing in when the button appears or is clicked.
    EXPECT_TRUE(flags.testFlag(Qt::WindowDoesNotAcceptFocus));
    EXPECT_TRUE(flags.testFlag(Qt::X11BypassWindowManagerHint));
    EXPECT_TRUE(flags.testFlag(Qt::FramelessWindowHint));
    EXPECT_TRUE(f.panel->testAttribute(Qt::WA_ShowWithoutActivating));
    // Qt normally shows tooltips only in active windows, and this one does not become active.
    EXPECT_TRUE(f.panel->testAttribute(Qt::WA_AlwaysShowToolTips));
    EXPECT_EQ(f.panel->focusPolicy(), Qt::NoFocus);
    // Without a compositor there is no room for a shadow, so the window is exactly as large as the
    // circle.
    EXPECT_EQ(f.panel->size(), QSize(44, 44));
}

}
