#pragma once

#include "watcher/scenes/runner/script/SceneRecord.h"
#include "watcher/scenes/runner/script/SceneScript.h"

#include <QString>

// Whether one expectation held in one run, with what was measured
// ("blur at 1.23 s", "never looking", "passing 1").
struct SceneCheck {
    bool held = false;
    // What was expected, in words.
    QString expected;
    // What happened.
    QString measured;

    static SceneCheck of(const SceneScript::Expect& expect, const SceneScript& script, const SceneRecord& record);
};
