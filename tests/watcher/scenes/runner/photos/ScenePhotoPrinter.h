#pragma once

#include "watcher/scenes/runner/ScenePhotos.h"

#include <memory>

class BlazeFaceDetector;
class FaceRecognitionPrinter;

// Prints faces of the fixture photos with the real face detector and printer,
// for scenes whose identities are photos. The models load on the first photo.
// Each face is printed from several crops, shifted and scaled a little as a
// face moves between frames: the profile's prints from some, the analyses'
// from others (and from the mirrored photo), so the user is never handed a
// print the profile already holds.
class ScenePhotoPrinter {
public:
    ScenePhotoPrinter();
    ~ScenePhotoPrinter();

    // Whether the face models are installed.
    bool available();
    // Throws SceneError when the models, the photo or a face in it are missing.
    ScenePhotos::Prints prints(const SceneScript::Photo& photo);

    // Installs a shared printer as the runner's maker of photo prints.
    static void install();

private:
    void load();

    std::unique_ptr<BlazeFaceDetector> finder_;
    std::unique_ptr<FaceRecognitionPrinter> printer_;
};
