/*
 * Keeps one maker of face prints for the whole program and hands photos to it, throwing when there
 * is none.
 */
#include "watcher/scenes/runner/ScenePhotos.h"

#include "watcher/scenes/runner/script/SceneError.h"

#include <QFileInfo>

namespace {

ScenePhotos::Maker& installed()
{
    // Built on first use, so installing works even during another file's static initialization.
    static ScenePhotos::Maker maker;
    return maker;
}

}  // namespace

namespace ScenePhotos {

void install(Maker maker)
{
    installed() = std::move(maker);
}

Prints of(const SceneScript::Photo& photo, const QString& file)
{
    // An empty std::function tests as false.
    if (!installed())
        throw SceneError((QFileInfo(file).fileName() +
                          QStringLiteral(": faces from photos need the real face printer: play this scene with "
                                         "peeklid-scene or scene_photo_tests"))
                             .toStdString());
    return installed()(photo);
}

}  // namespace ScenePhotos
