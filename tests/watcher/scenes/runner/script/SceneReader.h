#pragma once

#include "watcher/scenes/runner/script/SceneScript.h"

#include <QByteArray>
#include <QString>

// Reads scene files. Every mistake is a SceneError naming the file and the
// field ("walk.json: actors[0].keys[2].yaw: expected a number"), and unknown
// fields are mistakes too, so a misspelt name never passes unnoticed.
namespace SceneReader {

// The largest scene file read: far beyond any scene, well short of swamping the tool.
constexpr qint64 maxFileBytes = 4 * 1024 * 1024;

// Reads only a plain file, and at most maxFileBytes of it.
SceneScript readFile(const QString& path);
// The same for text already read; `file` names it in messages.
SceneScript read(const QByteArray& json, const QString& file);

}  // namespace SceneReader
