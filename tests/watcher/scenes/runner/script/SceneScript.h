#pragma once

#include "settings/WatchSensitivity.h"
#include "watcher/scenes/runner/script/SceneTime.h"

#include <QJsonObject>
#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QString>

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

// One scene file, read and checked: the settings the watcher starts with, who
// is in the picture and how they move, what the user does by hand, and what
// must come of it. Times are seconds from the start of the camera.
struct SceneScript {
    struct Screen {
        uint32_t id = 1;
        QRectF frame{0, 0, 1440, 900};
        // Millimetres, as the display reports them.
        QSizeF size{300, 190};
        bool builtIn = true;
    };
    struct Settings {
        // The scene runs once under each.
        std::vector<WatchSensitivity> sensitivities{WatchSensitivity::maximum};
        bool watchOn = true;
        bool testWindow = false;
        bool showAgain = true;
        bool gestures = true;
        uint32_t cameraScreen = 0;
        bool externalCamera = false;
        std::vector<Screen> screens{Screen{}};
        // Other user defaults stored before the watcher starts ("watchYawSign", ...).
        QJsonObject defaults;
    };
    // A face's look: its prints lie `spread` apart around one point; points of
    // identities are far apart unless one is set `distance` from another.
    // A face in a photo, printed by the real face printer (see ScenePhotos).
    struct Photo {
        // A photo of the fixtures, by its file name ("astronaut.png", "sample2.jpg").
        QString file;
        // Near the face in the photo's pixels, from the top left; empty: the
        // photo's largest face.
        QRectF face;
    };
    struct Identity {
        QString name;
        // Prints of a real face rather than made-up vectors.
        std::optional<Photo> photo;
        std::optional<QString> like;
        double distance = 0;
        double spread = 0.3;
        // The user's face profile holds this identity's prints at the start.
        bool profile = false;
    };

    // What a keyframe may set; each is linear between the keyframes that set it.
    enum Field { x, y, w, h, distance, yaw, pitch, turn, openness, pupil, bodyX, bodyY, bodyW, bodyH, fieldCount };
    struct Key {
        double t = 0;
        std::array<std::optional<double>, fieldCount> values;
        // Out of the picture from this key until the next one.
        bool hidden = false;
    };
    struct Jitter {
        uint32_t seed = 1;
        // Picture widths, and degrees; each reading moves by up to this much either way.
        double box = 0;
        double angle = 0;
        // A fraction of the box's width by which its width moves either way.
        double width = 0;
        // Degrees by which the nose's turn moves either way on its own, as
        // the landmarks of a small face place it (0: it follows the yaw).
        double turn = 0;
        // Eye widths by which a pupil offset moves either way.
        double pupil = 0;
        // The share of analyses that miss the face.
        double missed = 0;
    };
    struct Actor {
        QString name;
        // A head found by body pose rather than a face.
        bool head = false;
        // For a head: both eyes were seen.
        bool bothEyes = false;
        // Index into `identities`; each actor has one, given or its own.
        size_t identity = 0;
        Jitter jitter;
        // By time.
        std::vector<Key> keys;
    };

    struct Timeline {
        double duration = 10;
        double fps = 30;
        // The time each analysis takes on the watcher's clock.
        double cost = 0.03;
    };

    enum class ActionKind { blur, show, watchOn, watchOff, openTest, closeTest, ignore, markYou, markNotYou, forgetFace };
    struct Action {
        double at = 0;
        ActionKind kind = ActionKind::blur;
        // For blur and show: these screens; none means every screen.
        std::optional<std::vector<uint32_t>> screens;
        // For ignore and the marks: the point of the camera-test window's
        // picture, in video coordinates.
        QPointF point;
    };

    enum class ExpectKind {
        blur, show, lastCaught, someoneLooking, looking, caught, evidence, role, you, seen,
        ignored, seat, profile, activity, walking
    };
    // A moment an actor's fact first or last held, which a blur or show is timed from.
    struct Anchor {
        ExpectKind kind = ExpectKind::looking;  // looking, caught or seen
        size_t actor = 0;
        bool last = false;
    };
    // When a sampled fact must hold: becomes true at some time within a
    // window, holds all through it, or never holds in it.
    enum class Quantifier { within, always, never };
    struct Expect {
        ExpectKind kind = ExpectKind::blur;
        // As written in the file, for the report.
        QString text;
        Quantifier quantifier = Quantifier::within;
        SceneTime from;
        std::optional<SceneTime> to;  // none: the end of the scene
        std::optional<size_t> actor;
        std::optional<std::vector<uint32_t>> screens;
        // evidence and activity: the bounds.
        std::optional<SceneTime> atLeast;
        std::optional<SceneTime> atMost;
        // role: the role's name and a piece of its label.
        QString role;
        QString label;
        // activity: the counter's name.
        QString field;
        // blur, show and lastCaught: how many there are in the window;
        // ignored: how many spots "watchIgnored" holds.
        std::optional<int> count;
        // blur and show: timed from this moment, within atLeast…atMost.
        std::optional<Anchor> after;
        // ignored: the spots were learned (true) or chosen by the user (false).
        std::optional<bool> learned;
    };

    QString file;
    // Expected to fail until the watcher can do what the scene asks; the
    // test suite then reports it as skipped.
    QString pending;
    Settings settings;
    std::vector<Identity> identities;
    std::vector<Actor> actors;
    Timeline timeline;
    std::vector<Action> actions;
    std::vector<Expect> expects;
};
