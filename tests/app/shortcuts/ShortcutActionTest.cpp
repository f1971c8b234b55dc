/*
 * Checks what each shortcut action does to the set of blurred screens by calling HotKeys::perform
 * directly, with no key grabbed or pressed. Each table row sets the scope, the pointer and the
 * screens blurred beforehand, then compares the set afterwards. The scope matters to toggle alone;
 * the other actions have fixed targets.
 */
#include "ShortcutFixture.h"

#include <gtest/gtest.h>

namespace {

using IDs = Cover::IDs;

struct PerformCase {
    const char* name;
    ShortcutAction action;
    BlurScope scope;
    std::optional<uint32_t> pointer;
    IDs before;
    IDs after;
};

class Perform : public ::testing::TestWithParam<PerformCase> {};

TEST_P(Perform, ActsOnTheCover)
{
    const auto& c = GetParam();
    ShortcutWorld w;
    w.prefs.setChosenScreens({2, 3});
    w.prefs.setBlurScope(c.scope);
    w.cover.show(c.before);
    w.pointAt(c.pointer);

    HotKeys::perform(c.action, w.cover);

    EXPECT_EQ(w.cover.blurred(), c.after);
}

// Toggle shows its targets if one of them is blurred and otherwise blurs them all. With scope own
// and the pointer on screen 2, {1} becomes {1, 2}, as screen 1 is no target. With the pointer off
// every screen, own falls back to all three, while this_ changes nothing.
INSTANTIATE_TEST_SUITE_P(
    Table, Perform,
    ::testing::Values(
        PerformCase{"toggleBlursEveryTarget", ShortcutAction::toggle, BlurScope::all, 1, {}, {1, 2, 3}},
        PerformCase{"toggleShowsOnlyBlurredTargets", ShortcutAction::toggle, BlurScope::all, 1, {2}, {}},
        PerformCase{"toggleOwnScreen", ShortcutAction::toggle, BlurScope::own, 2, {1}, {1, 2}},
        PerformCase{"toggleOwnScreenShows", ShortcutAction::toggle, BlurScope::own, 2, {1, 2}, {1}},
        PerformCase{"toggleChosen", ShortcutAction::toggle, BlurScope::chosen, 1, {}, {2, 3}},
        PerformCase{"toggleOffScreenUsesScopeForNoScreen", ShortcutAction::toggle, BlurScope::own, std::nullopt, {},
                    {1, 2, 3}},
        PerformCase{"allShowsTheOneBlurred", ShortcutAction::all, BlurScope::own, 1, {3}, {}},
        PerformCase{"allBlursEveryScreen", ShortcutAction::all, BlurScope::chosen, 1, {}, {1, 2, 3}},
        PerformCase{"thisBlursOnlyItsScreen", ShortcutAction::this_, BlurScope::all, 3, {}, {3}},
        PerformCase{"thisShowsItsScreen", ShortcutAction::this_, BlurScope::all, 3, {1, 3}, {1}},
        PerformCase{"thisOffScreenDoesNothing", ShortcutAction::this_, BlurScope::all, std::nullopt, {1}, {1}},
        PerformCase{"showAllShowsEverything", ShortcutAction::showAll, BlurScope::own, 2, {1, 3}, {}},
        PerformCase{"showAllWithNothingBlurred", ShortcutAction::showAll, BlurScope::all, 2, {}, {}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Perform, AllPressedTwiceShowsThenBlursEveryScreen)
{
    ShortcutWorld w;
    // One blurred screen of three is enough for the first press to show, so the set goes from {2}
    // to {} and then to {1, 2, 3}.
    w.cover.show(IDs{2});
    HotKeys::perform(ShortcutAction::all, w.cover);
    EXPECT_EQ(w.cover.blurred(), IDs{});
    HotKeys::perform(ShortcutAction::all, w.cover);
    EXPECT_EQ(w.cover.blurred(), (IDs{1, 2, 3}));
}

} // namespace
