#pragma once

#include "platform/vision/FacePrinter.h"
#include "watcher/scenes/runner/script/SceneScript.h"

#include <functional>
#include <vector>

// Feature prints of faces in photos, for the scenes whose identities are real
// faces. The runner has no face models of its own: a program that links the
// vision library installs a maker (see photos/ScenePhotoPrinter), and a scene
// with photo faces played without one is refused.
namespace ScenePhotos {

// One face's prints, each from a slightly different crop of it: `profile` for
// the user's stored profile, `near` and `far` for the analyses to be handed.
struct Prints {
    std::vector<FeaturePrint> profile;
    std::vector<FeaturePrint> near;
    std::vector<FeaturePrint> far;
};
// Throws SceneError when the face cannot be printed.
using Maker = std::function<Prints(const SceneScript::Photo&)>;

void install(Maker maker);
// The prints of `photo`; throws SceneError naming the scene's file when no maker is installed.
Prints of(const SceneScript::Photo& photo, const QString& file);

}  // namespace ScenePhotos
