#pragma once

#include "platform/desktop/PauseEvents.h"
#include "watcher/camera/CameraSession.h"
#include "watcher/EyeShareSlot.h"
#include "watcher/FrameEntry.h"
#include "watcher/FrameGestures.h"
#include "watcher/PreviewFrames.h"
#include "watcher/SceneAnalysis.h"
#include "watcher/SceneReading.h"
#include "watcher/WatchState.h"
#include "watcher/gestures/hands/WatchHandSign.h"
#include "watcher/identity/Identity.h"
#include "watcher/identity/Recognition.h"
#include "watcher/state/WatcherState.h"

#include <QObject>
#include <QString>

#include <cstdint>
#include <functional>
#include <optional>
#include <set>

class Activity;
class CameraPermission;
class CameraSystem;
class CaptureBackend;
class Clock;
class Cover;
class BodyDetector;
class FaceDetector;
class FacePrinter;
class HandDetector;
class LandmarkDetector;
class Prefs;
class Queue;
class Screens;
struct CameraDevice;

// The camera watcher. On the main queue it decides whether the camera runs
// (watching on or the camera test open, and not paused by sleep, a locked
// screen or a session in the background), picks and starts the camera, keeps
// the screen map and the settings snapshot, and publishes its state for the
// windows. Frames arrive on its ".eyes" queue, which hands some of them to
// the ".watch" queue for a scene analysis; the ".camera" queue starts and
// stops the capture. Each piece of state belongs to one of these queues and is
// written there only.
class Watcher final : public QObject {
    Q_OBJECT
public:
    // The queues the watcher's work runs on: the main one, and its own three.
    struct Queues {
        Queue& main;
        Queue& camera;  // starting and stopping the capture
        Queue& watch;   // scene analysis, tracks, the user's face profile
        Queue& eyes;    // every frame, the quick gesture checks
    };
    // What a test or a scene harness plugs in place of the detectors' own
    // work: the quick checks of each frame, and the search of the picture
    // before each decision pass. An empty step leaves the detectors' own.
    struct Steps {
        // ".eyes": true when the user winked on this frame (given the user's face box).
        std::function<bool(const VideoFrame&, const QRectF& youBox, const EyeShare&, double now)> quickEyes;
        // ".eyes": the palm or fist that fired on this frame, if any.
        std::function<std::optional<WatchHandSign>(const VideoFrame&, const EyeShare&, double now)> quickHands;
        decltype(SceneAnalysis::Hooks::find) find;
    };
    // What finds, measures and prints faces, bodies and hands in the frames.
    struct Detectors {
        FaceDetector& faces;
        LandmarkDetector& landmarks;
        BodyDetector& bodies;
        HandDetector& hands;
        FacePrinter& printer;
    };
    struct Services {
        Prefs& prefs;
        Cover& cover;
        Activity& activity;
        Screens& screens;
        CameraSystem& cameras;
        CaptureBackend& capture;
        CameraPermission& permission;
        PauseEvents& pauseEvents;
        Clock& clock;
        Detectors detectors;
        Queues queues;
        // Where the watch log goes while "watchLog" is on.
        QString logPath;
        // The user's face profile; empty keeps none.
        QString profilePath;
        Steps steps = {};
    };

    // The application's watcher, as its composition root built it.
    static Watcher& shared();

    // Starts nothing.
    explicit Watcher(Services services);
    // Stops the camera and waits until no queue holds work of the watcher's.
    ~Watcher() override;

    Watcher(const Watcher&) = delete;
    Watcher& operator=(const Watcher&) = delete;

    // Main queue, once at launch: follows the settings, the blur, the screens,
    // the cameras and the pause events, restores what it learned, lists the
    // cameras, maps the screens and starts the camera when it is wanted.
    void start();

    // Main queue. The one place that decides whether the camera runs; with
    // `restart` a running camera is stopped and picked again.
    void update(bool restart);
    // Main queue: hands the analysis a fresh settings snapshot.
    void pushSetup();
    // Main queue: maps the screens around the camera again, then pushSetup().
    void remap();
    // Main queue: the cameras for the settings window.
    void listCameras();
    // Main queue: the camera-test window opened or closed (or "watch-test").
    // The camera runs for it even with watching off; closing empties `faces`.
    void setTesting(bool on);
    // Main queue, when the run ends: saves what the watcher keeps, waiting for
    // its ".watch" queue.
    void saveForExit();
    // The desktop's camera privacy settings, where it has them.
    void openCameraPrivacySettings();

    // Main queue, from the camera-test window's face menu: the face at this
    // point (video coordinates) is the user ("This Is Me"), is not the user
    // ("This Is Not Me"), or its spot is ignored or watched again.
    void markYou(QPointF point);
    void markNotYou(QPointF point);
    void toggleIgnore(QPointF point);
    // Main queue: "Forget My Face": the profile empties and the desk seat is
    // learned again.
    void forgetFace();

    // What the windows follow.
    WatcherState& state() { return state_; }
    // The newest frames, for the camera-test window's picture.
    PreviewFrames& preview() { return preview_; }
    const WatcherState& state() const { return state_; }
    // The screens the watcher blurred for the look in progress.
    const std::set<uint32_t>& autoBlurred() const { return autoBlurred_; }
    bool testing() const { return testing_; }
    bool paused() const { return paused_; }
    // The camera runs or is starting.
    bool running() const { return session_.running(); }

    // Main queue: what a decision pass hands over (the faces in test mode, a
    // look alert beginning or ending).
    void handOff(const DecisionPass::Handoff& handoff);

    // ".watch" queue only: the analysis state, for the scene harness and tests.
    WatchState& watchState() { return watch_; }

    // Gestures, main queue: each acts only while watching and gestures are
    // both still on, is counted, and changes the blur as the user's own hand
    // would (the watcher does not take the screens as its own).
    // A wink (false) or a covered camera (true): shows every blurred screen
    // when any is blurred, else blurs every connected screen. `at` is the
    // frame's time: a covering that follows a wink within a second is the
    // hand that darkened one eye on its way to the camera, one sign already
    // acted on.
    void winked(bool cover, std::optional<double> at = std::nullopt);
    // A palm blurs every connected screen; a fist shows every blurred one.
    void handSign(WatchHandSign sign);

private:
    // Main queue.
    void prefsChanged(const QString& key);
    void coverChanged();
    void camerasChanged(bool connected);
    void pauseEvent(bool pausing);
    void startCamera(const std::optional<CameraDevice>& device);
    void stopCamera();
    void cameraPublished(const CameraSession::Outcome& outcome);
    void lookingChanged(bool looking);
    void showAgain();

    // ".watch" queue.
    void installSetup(const WatchSetup& setup, double watchFov, bool logOn);
    void resetTracking();
    void cameraConfigured(const CameraSession::Outcome& outcome);
    void saveProfileIfChanged();

    Services s_;
    Queues& q_;

    // Main queue.
    WatcherState state_;
    CameraSession session_;
    bool testing_ = false;
    bool paused_ = false;
    std::set<uint32_t> autoBlurred_;
    // True only while the watcher's own call into the cover runs.
    bool acting_ = false;
    // The frame time of the last wink acted on.
    std::optional<double> lastWink_;
    bool started_ = false;

    // ".watch" queue (the share has its own lock).
    WatchState watch_;
    Identity identity_;
    Recognition recognition_;
    EyeShareSlot share_;
    SceneReading reading_;
    SceneAnalysis analysis_;

    // Filled on the ".eyes" queue, read on the main one (it has its own lock).
    PreviewFrames preview_;
    // ".eyes" queue.
    FrameEntry entry_;

    // Gestures found off the main queue, handed to it: the frame checks on
    // ".eyes", the covered camera on ".watch" before each analysis.
    FrameGestures gestures_;  // ".eyes" queue
    void frameEyes(const VideoFrame& frame, const QRectF& youBox, const EyeShare& share, double now);
    void frameHands(const VideoFrame& frame, const EyeShare& share, double now);
    void checkCover(const VideoFrame& frame, double now);
};
