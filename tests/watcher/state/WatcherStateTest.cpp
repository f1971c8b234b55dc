/*
 * Checks the text shown for each camera status and that WatcherState emits its change signals only
 * when a setter brings a new value. The second rests on the first type's equality, which has to
 * include the payload: otherwise a switch from one camera to another would go unannounced.
 */
#include "watcher/state/WatcherState.h"

#include <gtest/gtest.h>

TEST(WatchStatus, DisplayTexts)
{
    struct Case {
        WatchStatus status;
        const char* text;
    };
    for (const auto& c : std::vector<Case>{
             {WatchStatus::watching("Integrated Camera"), "Watching with the Integrated Camera"},
             {WatchStatus::failed("it may be in use"), "The camera didn't start: it may be in use"},
             {WatchStatus::off(), "Off"},
             {WatchStatus::starting(), "Starting the camera\u2026"},
             {WatchStatus::noAccess(), "Peeklid isn't allowed to use the camera"},
             {WatchStatus::noCamera(),
              "No camera found: connect one (a laptop's own camera is off while its lid is closed)"},
         })
        EXPECT_EQ(c.status.text(), QString::fromUtf8(c.text));
    EXPECT_NE(WatchStatus::watching("A"), WatchStatus::watching("B")) << "the payload counts";
}

TEST(WatcherState, AnnouncesOnlyRealChanges)
{
    WatcherState state;
    int statusChanges = 0;
    int viewChanges = 0;
    QObject::connect(&state, &WatcherState::statusChanged, [&] { ++statusChanges; });
    QObject::connect(&state, &WatcherState::youViewsChanged, [&] { ++viewChanges; });
    // A new state is already off, so this emits nothing; of the three calls only the first change
    // to starting counts.
    state.setStatus(WatchStatus::off());
    state.setStatus(WatchStatus::starting());
    state.setStatus(WatchStatus::starting());
    state.setYouViews(3);
    state.setYouViews(3);
    EXPECT_EQ(statusChanges, 1);
    EXPECT_EQ(viewChanges, 1);
    EXPECT_EQ(state.youViews(), 3);
}
