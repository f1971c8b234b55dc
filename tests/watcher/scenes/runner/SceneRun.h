#pragma once

#include "watcher/scenes/runner/script/SceneRecord.h"
#include "watcher/scenes/runner/script/SceneScript.h"

// Plays a scene against a real watcher in a world of fakes (see WatcherWorld):
// the camera sends frames at the scripted rate, the scene's own find step hands
// each analysis the actors' measures and moves the clock on by the analysis
// cost, the queues run in their order (frame side, ".watch", main), and the
// user's actions happen at their times. Frames that fall while an analysis
// still runs on the clock are skipped, as the frame side would drop them.
namespace SceneRun {

// With `log`, the watch log is on ("watchLog") and the record holds its lines.
SceneRecord run(const SceneScript& script, WatchSensitivity sensitivity, bool log = false);

}  // namespace SceneRun
