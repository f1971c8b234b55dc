#pragma once

#include "activity/Activity.h"
#include "platform/files/Defaults.h"
#include "platform/fake/vision/FakeDetectors.h"
#include "platform/fake/timing/ManualClock.h"
#include "support/TempDir.h"
#include "watcher/DecisionPass.h"
#include "watcher/EyeShareSlot.h"
#include "watcher/WatchState.h"
#include "watcher/identity/Identity.h"
#include "watcher/identity/Recognition.h"

#include <vector>

// What a decision pass works with besides the watch state, with no watcher,
// camera or queue: an activity store and user defaults in a temporary folder,
// an empty face profile printed by the fake printer, the frame side's share,
// and the spots the pass asked to store.
struct PassParts {
    explicit PassParts(WatchState& state) : recognition(identity, defaults, state.you, {}) {}

    DecisionPass::Services services()
    {
        return {share, activity, identity, recognition, defaults,
                [this](const std::vector<WatchSpot>& spots) { stored.push_back(spots); }};
    }

    TempDir dir;
    ManualClock clock;
    Activity activity{dir.file("activity.json"), clock};
    Defaults defaults{dir.file("defaults.json")};
    FakeDetectors printer;
    Identity identity{printer, ProfileFile()};
    Recognition recognition;
    EyeShareSlot share;
    std::vector<std::vector<WatchSpot>> stored;
};
