/*
 * Checks how HotKeys turns the stored shortcuts into grabs on fake global keys and presses into
 * changes of the cover. Each action has a fixed id: 1 for toggle, 2 for all, 3 for this_ and 4 for
 * showAll. An action whose combination is refused is listed in taken() instead of being grabbed.
 * Nothing in ShortcutWorld reloads by itself, so the tests call reload after changing a setting.
 */
#include "ShortcutFixture.h"

#include <gtest/gtest.h>

namespace {

using Combo = FakeGlobalKeys::Combo;
// The same three modifiers as keys::superMask, in the bits that GlobalKeys uses.
constexpr uint32_t kGlobalAll = GlobalKeys::control | GlobalKeys::alt | GlobalKeys::super;

TEST(HotKeys, ReloadGrabsTheDefaultsAndPressesActOnTheCover)
{
    ShortcutWorld w;
    w.pointAt(1);
    w.hotKeys.reload();

    EXPECT_EQ(w.globalKeys.grabbed(), (std::map<uint32_t, Combo>{{1, {keys::b, kGlobalAll}}, {2, {keys::a, kGlobalAll}}}));
    EXPECT_TRUE(w.hotKeys.taken().empty());

    EXPECT_TRUE(w.globalKeys.press({keys::b, kGlobalAll}));
    EXPECT_EQ(w.cover.blurred(), (Cover::IDs{1, 2, 3}));
    EXPECT_TRUE(w.globalKeys.press({keys::b, kGlobalAll}));
    EXPECT_TRUE(w.cover.blurred().empty());
}

TEST(HotKeys, EveryReloadRebuildsTheGrabsFromTheStoredShortcuts)
{
    ShortcutWorld w;
    w.hotKeys.reload();
    w.prefs.setShortcut(Shortcut{keys::q, Shortcut::control | Shortcut::shift}, ShortcutAction::showAll);
    w.prefs.setShortcut(std::nullopt, ShortcutAction::all);
    w.hotKeys.reload();
    // A second reload with unchanged settings must neither add nor lose a grab: id 2 stays gone
    // because all has no shortcut, and id 4 stays with the new one.
    w.hotKeys.reload();

    EXPECT_EQ(w.globalKeys.grabbed(), (std::map<uint32_t, Combo>{
                                          {1, {keys::b, kGlobalAll}},
                                          {4, {keys::q, GlobalKeys::control | GlobalKeys::shift}},
                                      }));
    EXPECT_EQ(w.globalKeys.handlersInstalled(), 1) << "the handler is installed once";
}

TEST(HotKeys, ACombinationHeldElsewhereIsTakenAndTheOthersStillWork)
{
    ShortcutWorld w;
    w.globalKeys.holdElsewhere({keys::b, kGlobalAll});
    w.hotKeys.reload();

    EXPECT_EQ(w.hotKeys.taken(), std::set<ShortcutAction>{ShortcutAction::toggle});
    EXPECT_EQ(w.hotKeys.actions(), (std::map<uint32_t, ShortcutAction>{{2, ShortcutAction::all}}));
    EXPECT_TRUE(w.globalKeys.press({keys::a, kGlobalAll}));
    EXPECT_EQ(w.cover.blurred(), (Cover::IDs{1, 2, 3}));

    // Taken is rebuilt by every reload, and unregistering alone keeps it.
    w.hotKeys.unregisterAll();
    EXPECT_EQ(w.hotKeys.taken(), std::set<ShortcutAction>{ShortcutAction::toggle});
    EXPECT_TRUE(w.globalKeys.grabbed().empty());
    w.prefs.setShortcut(Shortcut{keys::q, keys::superMask}, ShortcutAction::toggle);
    w.hotKeys.reload();
    EXPECT_TRUE(w.hotKeys.taken().empty());
}

TEST(HotKeys, AShortcutWithoutCtrlAltOrSuperIsTakenInsteadOfGrabbed)
{
    for (uint32_t modifiers : {0u, Shortcut::shift}) {
        ShortcutWorld w;
        // Writes the stored form directly, key code first and modifier mask second, without going
        // through Prefs::setShortcut.
        w.defaults.set("shortcut.this", QJsonArray{qint64(keys::q), qint64(modifiers)});
        w.hotKeys.reload();
        EXPECT_EQ(w.hotKeys.taken(), std::set<ShortcutAction>{ShortcutAction::this_}) << modifiers;
        EXPECT_EQ(w.globalKeys.grabbed().count(3), 0u) << modifiers;
    }
}

TEST(HotKeys, SuspendedRegistersNothing)
{
    ShortcutWorld w;
    w.globalKeys.holdElsewhere({keys::b, kGlobalAll});
    w.hotKeys.reload();
    w.hotKeys.setSuspended(true);
    // Before suspension toggle was taken and id 2 was grabbed, so the two empty results show that
    // both are cleared, not that they were empty all along.
    w.hotKeys.reload();
    EXPECT_TRUE(w.globalKeys.grabbed().empty());
    EXPECT_TRUE(w.hotKeys.taken().empty());
}

TEST(HotKeys, AnUnknownIdIsNotHandledAndChangesNothing)
{
    ShortcutWorld w;
    w.hotKeys.reload();
    w.cover.show(Cover::IDs{2});
    // Only toggle and all have default shortcuts, so ids 3 and 4 count as unknown here although
    // they belong to actions.
    for (uint32_t id : {0u, 3u, 4u, 99u})
        EXPECT_FALSE(w.globalKeys.deliver(id)) << id;
    EXPECT_EQ(w.cover.blurred(), Cover::IDs{2});
}

} // namespace
