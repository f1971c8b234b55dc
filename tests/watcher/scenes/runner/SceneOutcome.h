#pragma once

#include "watcher/scenes/runner/SceneCheck.h"
#include "watcher/scenes/runner/script/SceneScript.h"

#include <QStringList>

// A scene played under each of its sensitivities and every expectation
// checked: one line per expectation and run, such as
// "held   walk.json [maximum] blur within 1.00 s–2.00 s: blur at 1.23 s".
struct SceneOutcome {
    QStringList lines;
    bool held = true;

    // With `log`, each run's watch log follows its lines, indented.
    static SceneOutcome of(const SceneScript& script, bool log = false);
};
