/*
 * Ties the camera, the analysis, the gestures and the blur together across four queues. Settings,
 * screen, camera and pause events end in update() or pushSetup() on the main queue, which run the
 * capture and send settings snapshots to the watch queue. Frames enter through entry_, which calls
 * back for the quick gesture checks and the analysis; their results are posted to the main queue,
 * where lookingChanged(), winked() and handSign() change the cover. autoBlurred_ and acting_
 * separate the watcher's own blur from one made by hand. start() must run once before any of this
 * follows events.
 */
#include "watcher/Watcher.h"

#include "activity/Activity.h"
#include "cover/Cover.h"
#include "settings/Prefs.h"
#include "platform/camera/CameraPermission.h"
#include "platform/camera/CameraSystem.h"
#include "platform/timing/Clock.h"
#include "platform/files/Defaults.h"
#include "platform/timing/Queue.h"
#include "platform/screens/Screens.h"
#include "platform/Shared.h"
#include "watcher/GestureLogFile.h"
#include "watcher/camera/CameraChoice.h"
#include "watcher/gestures/CoverCheck.h"
#include "watcher/setup/WatchSpot.h"
#include "watcher/setup/LogFile.h"

#include <QPointer>

#include <algorithm>
#include <chrono>
#include <iterator>

namespace {

// Fades of the watcher's own blur: quick to cover a look, gentler to show again.
constexpr double kLookFade = 0.03;
constexpr double kShowAgainFade = 0.05;
// Gestures blur and show as quickly as a look does.
constexpr double kGestureFade = 0.03;

} // namespace

Watcher& Watcher::shared() { return Shared<Watcher>::get(); }

Watcher::Watcher(Services services)
    : s_(std::move(services)),
      q_(s_.queues),
      session_(s_.capture, q_.main, q_.camera),
      identity_(s_.detectors.printer, ProfileFile(s_.profilePath)),
      recognition_(identity_, s_.prefs.defaults(), watch_.you,
                   [this](int views) {
                       // The destructor waits for the camera, eyes and watch queues but not for
                       // the main one, so a job posted here can outlive the watcher. The QPointer
                       // is then null and the job does nothing; the other posts to the main queue
                       // do the same.
                       q_.main.async([self = QPointer<Watcher>(this), views] {
                           if (self)
                               self->state_.setYouViews(views);
                       });
                   }),
      reading_(s_.detectors.faces, s_.detectors.landmarks, s_.detectors.bodies,
               [this](double aspect) {
                   q_.main.async([self = QPointer<Watcher>(this), aspect] {
                       if (self)
                           self->state_.setAspect(aspect);
                   });
               }),
      analysis_(watch_,
                {share_, s_.activity, identity_, recognition_, s_.prefs.defaults(),
                 [this](const std::vector<WatchSpot>& spots) {
                     // The spots are turned into their stored form before the hop, so the main
                     // queue gets a list of its own and never reads the analysis's.
                     std::vector<WatchSpot::Stored> stored;
                     for (const WatchSpot& spot : spots)
                         stored.push_back(spot.stored());
                     q_.main.async([self = QPointer<Watcher>(this), stored = std::move(stored)] {
                         if (self)
                             self->s_.prefs.setWatchIgnored(stored);
                     });
                 }},
                s_.clock,
                {[this](WatchState& state, const VideoFrame& frame, double now) {
                     // The covered-camera check comes before the search, whether the detectors or
                     // a plugged-in step do the finding.
                     checkCover(frame, now);
                     if (s_.steps.find)
                         s_.steps.find(state, frame, now);
                     else
                         reading_.read(state, frame, now);
                 },
                 [this](DecisionPass::Handoff handoff) {
                     q_.main.async([self = QPointer<Watcher>(this), handoff = std::move(handoff)] {
                         if (self)
                             self->handOff(handoff);
                     });
                 }}),
      entry_(q_.eyes, q_.watch, share_,
             {[this](const VideoFrame& frame, const QRectF& box, const EyeShare& share, double now) {
                  frameEyes(frame, box, share, now);
              },
              [this](const VideoFrame& frame, const EyeShare& share, double now) { frameHands(frame, share, now); },
              [this](const VideoFrame&) { FocalLength::readLens(watch_.focal, watch_.log.get()); },
              [this](const VideoFrame& frame, double now) { analysis_.run(frame, now); }}),
      gestures_(s_.detectors.landmarks, s_.detectors.hands)
{
    CameraSession::Hooks hooks;
    hooks.configured = [this](const CameraSession::Outcome& outcome) {
        // Tracking belongs to the watch queue and the frame entry to the eyes queue, so each gets
        // its own job. These jobs hold a plain pointer to the watcher, which is why the destructor
        // has to wait for both queues.
        q_.watch.async([this, outcome] { cameraConfigured(outcome); });
        q_.eyes.async([this] { entry_.cameraStarted(); });
    };
    hooks.stopped = [this] {
        q_.watch.async([this] {
            resetTracking();
            saveProfileIfChanged();
        });
        q_.eyes.async([this] { entry_.cameraStopped(); });
    };
    hooks.published = [this](const CameraSession::Outcome& outcome) { cameraPublished(outcome); };
    hooks.retry = [this] { update(true); };
    session_.setHooks(std::move(hooks));
    entry_.showTo(preview_);
    // Set last, when every member that a delivered frame can reach has been built.
    session_.setFrameHandler([this](const FramePtr& frame, double time) { entry_.deliver(frame, time); });
}

Watcher::~Watcher()
{
    session_.stop();
    // Once the capture stopped no frame comes in; then the frame side and the
    // analysis hand each other their last jobs.
    q_.camera.sync([] {});
    q_.eyes.sync([] {});
    q_.watch.sync([] {});
    // The analysis jobs that finished during the wait above may have queued more work here, so one
    // wait on this queue would not be enough.
    q_.eyes.sync([] {});
}

void Watcher::start()
{
    Q_ASSERT(q_.main.isCurrent());
    // A second call would connect every signal again, and each change would then be handled twice.
    if (started_)
        return;
    started_ = true;
    connect(&s_.prefs, &Prefs::changed, this, &Watcher::prefsChanged);
    connect(&s_.cover, &Cover::changed, this, &Watcher::coverChanged);
    connect(&s_.screens, &Screens::changed, this, &Watcher::remap);
    s_.cameras.onChange([self = QPointer<Watcher>(this)](CameraSystem::Change change) {
        if (self)
            self->camerasChanged(change == CameraSystem::Change::connected);
    });
    connect(&s_.pauseEvents, &PauseEvents::event, this,
            [this](PauseEvents::Source, bool pausing) { pauseEvent(pausing); });

    const Defaults& defaults = s_.prefs.defaults();
    // The captures are evaluated here, so the defaults are read on the main queue and only the
    // assignments run on the watch queue. Without a stored seat, the state keeps the one it has.
    q_.watch.async([this, seat = DeskSeat::load(defaults), heat = WatchHeatMaps::load(defaults),
                    sign = WatchYawSign::load(defaults)] {
        if (seat)
            watch_.you.seat = *seat;
        watch_.heat = heat;
        watch_.yawSign.sign = sign;
    });
    q_.watch.async([this] { recognition_.publishViews(); });

    listCameras();
    // The map is made before update() can start the camera, so the first snapshot already carries
    // the screens.
    remap();
    update(false);
}

void Watcher::update(bool restart)
{
    Q_ASSERT(q_.main.isCurrent());
    const bool watchOn = s_.prefs.watchOn();
    // A pause wins over both reasons to run: with watching off and the test open the camera runs,
    // but once paused_ is true it stops in either case.
    const bool wanted = (watchOn || testing_) && !paused_;
    if (!watchOn)
        showAgain();
    // This comes before the early returns below, so the watch queue gets the new settings even
    // when the camera stays off or is already running.
    pushSetup();
    if (!wanted) {
        stopCamera();
        state_.setStatus(WatchStatus::off());
        return;
    }
    // Without this stop, the running() check below would return and the old camera would stay in
    // use.
    if (restart)
        stopCamera();
    if (session_.running())
        return;
    const auto device = CameraChoice::pickCamera(s_.cameras.devices(), s_.prefs.watchCamera());
    // A test source needs no video device; every real camera does.
    const bool needsDevice = !device || device->kind != CameraDevice::Kind::testSource;
    // Having no device also counts as needing one, so without permission the status is noAccess
    // even when the list of cameras is empty.
    if (needsDevice && s_.permission.status() == CameraPermission::Status::noAccess) {
        state_.setStatus(WatchStatus::noAccess());
        return;
    }
    startCamera(device);
}

void Watcher::startCamera(const std::optional<CameraDevice>& device)
{
    if (!device) {
        state_.setStatus(WatchStatus::noCamera());
        return;
    }
    state_.setStatus(WatchStatus::starting());
    // remap() reads this flag to choose the camera's screen, so it must be set first, and both
    // come before the capture starts.
    state_.setCameraIsBuiltIn(device->builtIn());
    remap();
    session_.start(*device);
}

void Watcher::stopCamera()
{
    if (!session_.running())
        return;
    session_.stop();
    state_.setFaces({});
    // The look ends here at once, without waiting for the watch queue. When resetTracking() posts
    // its own end of the look later, that job finds the flag already false and does nothing.
    if (state_.someoneLooking()) {
        state_.setSomeoneLooking(false);
        showAgain();
    }
}

void Watcher::cameraPublished(const CameraSession::Outcome& outcome)
{
    state_.setView(outcome.view);
    state_.setStatus(outcome.started ? WatchStatus::watching(outcome.name) : WatchStatus::failed(outcome.failure));
}

void Watcher::cameraConfigured(const CameraSession::Outcome& outcome)
{
    Q_ASSERT(q_.watch.isCurrent());
    // Tracks and the user's track id describe the picture of the earlier run, so they go before
    // the new camera's frames are matched against them.
    resetTracking();
    if (watch_.log)
        watch_.log->write(QStringLiteral("camera %1 %2 builtIn %3")
                              .arg(outcome.name, outcome.view,
                                   outcome.builtIn ? QStringLiteral("true") : QStringLiteral("false")));
    // With a plugged-in find step, reading_ is never asked to read a frame, so its detectors need
    // no preparing.
    if (!s_.steps.find)
        reading_.prepare(watch_);
}

void Watcher::resetTracking()
{
    Q_ASSERT(q_.watch.isCurrent());
    watch_.tracking.reset();
    watch_.you.youID.reset();
    AlertState& alert = watch_.alert;
    // Only a look still in progress has an end to report; the tracks above are dropped either way.
    if (!alert.alerting)
        return;
    alert.alerting = false;
    // A look that began at 100.0 and is cut off at 104.5 is reported as 4.5 seconds long.
    s_.activity.lookEnded(s_.clock.monotonic() - alert.lookSince);
    q_.main.async([self = QPointer<Watcher>(this)] {
        if (!self || !self->state_.someoneLooking())
            return;
        self->state_.setSomeoneLooking(false);
        self->showAgain();
    });
}

void Watcher::listCameras()
{
    Q_ASSERT(q_.main.isCurrent());
    std::vector<WatchCamera> cameras;
    for (const CameraDevice& device : s_.cameras.devices())
        cameras.push_back({device.id, device.name, device.builtIn()});
    state_.setCameras(cameras);
}

void Watcher::camerasChanged(bool connected)
{
    // The list is refreshed even when the running camera stays. Plugging in a second camera while
    // the built-in one is watching changes the list and nothing else.
    listCameras();
    // A new camera matters when none was found, or the one in use is not the
    // computer's own; losing one always means picking again.
    if (!connected || state_.status().kind == WatchStatus::Case::noCamera || !state_.cameraIsBuiltIn())
        update(true);
}

void Watcher::pauseEvent(bool pausing)
{
    // Only a change of state reaches update(), so a repeated pause or resume has no effect.
    if (paused_ == pausing)
        return;
    paused_ = pausing;
    update(false);
}

void Watcher::setTesting(bool on)
{
    Q_ASSERT(q_.main.isCurrent());
    testing_ = on;
    if (!on)
        state_.setFaces({});
    pushSetup();
    update(false);
}

void Watcher::pushSetup()
{
    Q_ASSERT(q_.main.isCurrent());
    WatchSetup::Settings settings;
    settings.sensitivity = s_.prefs.watchSensitivity();
    settings.map = state_.map();
    settings.ignored = s_.prefs.watchIgnored();
    settings.testing = testing_;
    settings.watchWink = s_.prefs.watchWink();
    settings.watchOn = s_.prefs.watchOn();
    settings.watchFov = WatchSetup::storedFov(s_.prefs.defaults());
    // The setup is built here on the main queue, from preferences and state that belong to it. The
    // watch queue receives a finished value and reads no preferences for it.
    q_.watch.async([this, setup = WatchSetup::build(settings), fov = settings.watchFov, logOn = s_.prefs.watchLog()] {
        installSetup(setup, fov, logOn);
    });
}

void Watcher::installSetup(const WatchSetup& setup, double watchFov, bool logOn)
{
    Q_ASSERT(q_.watch.isCurrent());
    watch_.setup = setup;
    FocalLength::setFieldOfView(watch_.focal, watchFov);
    // Snapshots arrive often, so a log that is already open is kept and not opened again. When
    // logging is off the pointer is reset, and the share below then gets a null log too.
    if (!logOn)
        watch_.log.reset();
    else if (!watch_.log)
        watch_.log = LogFile::open(s_.logPath);
    share_.writeSettings(setup.gestures(), watch_.log);
}

void Watcher::remap()
{
    Q_ASSERT(q_.main.isCurrent());
    const std::vector<ScreenInfo> screens = s_.screens.list();
    const auto cameraOn = ScreenMap::cameraScreen(state_.cameraIsBuiltIn(), s_.prefs.watchCameraScreen(), screens);
    state_.setMap(ScreenMap::current(screens, cameraOn));
    pushSetup();
}

void Watcher::prefsChanged(const QString& key)
{
    // Only a new camera choice forces a restart. Keys not named here need no action at this point:
    // watchShowAgain, for one, is read when a look ends.
    if (key == QLatin1String("watchOn"))
        update(false);
    else if (key == QLatin1String("watchCamera"))
        update(true);
    else if (key == QLatin1String("watchCameraScreen"))
        remap();
    else if (key == QLatin1String("watchSensitivity") || key == QLatin1String("watchIgnored") ||
             key == QLatin1String("watchLog") || key == QLatin1String("watchWink"))
        pushSetup();
}

void Watcher::coverChanged()
{
    // A change the watcher did not make itself: whatever is still blurred now
    // counts as blurred by hand, and the end of the look leaves it alone.
    if (!acting_)
        autoBlurred_.clear();
}

void Watcher::showAgain()
{
    if (autoBlurred_.empty())
        return;
    // The set is emptied before the setting is checked. With watchShowAgain off the screens stay
    // blurred, but they no longer count as the watcher's, so a later look's end will not show
    // them.
    const std::set<uint32_t> screens = std::move(autoBlurred_);
    autoBlurred_.clear();
    if (!s_.prefs.watchShowAgain())
        return;
    acting_ = true;
    s_.cover.hide(screens, kShowAgainFade);
    acting_ = false;
}

void Watcher::handOff(const DecisionPass::Handoff& handoff)
{
    Q_ASSERT(q_.main.isCurrent());
    // An absent value means no news, not an empty result: the faces and the look then stay as they
    // are.
    if (handoff.faces)
        state_.setFaces(*handoff.faces);
    if (handoff.alertEdge)
        lookingChanged(*handoff.alertEdge);
}

void Watcher::lookingChanged(bool looking)
{
    // The flag may already have been changed by stopCamera() or resetTracking(), so an edge that
    // brings nothing new is dropped.
    if (state_.someoneLooking() == looking)
        return;
    state_.setSomeoneLooking(looking);
    if (!looking) {
        showAgain();
        return;
    }
    // With the camera running for the test window alone, a look is published
    // but blurs nothing.
    if (!s_.prefs.watchOn())
        return;
    // The time is recorded before the screens are checked, so a look counts as caught even when
    // every screen was already blurred.
    state_.setLastCaught(QDateTime::fromMSecsSinceEpoch(
        std::chrono::duration_cast<std::chrono::milliseconds>(s_.clock.wall().time_since_epoch()).count()));
    std::set<uint32_t> screens;
    const Cover::IDs connected = s_.cover.connected();
    // Only screens that are not yet blurred are taken: with 1, 2 and 3 connected and 2 blurred,
    // the result is 1 and 3. Screen 2 was covered before this look, so the look's end must not
    // show it. Both ranges have to be sorted for this.
    std::set_difference(connected.begin(), connected.end(), s_.cover.blurred().begin(), s_.cover.blurred().end(),
                        std::inserter(screens, screens.end()));
    if (screens.empty())
        return;
    // While this is true, coverChanged() ignores the change made by show(). Otherwise it would
    // take it for one made by hand and forget the screens still held in autoBlurred_.
    acting_ = true;
    s_.cover.show(screens, kLookFade);
    acting_ = false;
    autoBlurred_.insert(screens.begin(), screens.end());
}

void Watcher::saveForExit()
{
    // A plain async job could still be waiting when the process ends, so this call blocks until
    // the save has run.
    q_.watch.sync([this] { saveProfileIfChanged(); });
}

void Watcher::saveProfileIfChanged()
{
    Q_ASSERT(q_.watch.isCurrent());
    identity_.saveIfDirty(s_.clock.monotonic());
}

void Watcher::markYou(QPointF point)
{
    Q_ASSERT(q_.main.isCurrent());
    q_.watch.async([this, point] {
        // The tracks are read when the job runs, not at the click, so the point is compared with
        // where the faces are by then.
        recognition_.markYou(point, watch_.tracking.tracks, s_.clock.monotonic());
    });
}

void Watcher::markNotYou(QPointF point)
{
    Q_ASSERT(q_.main.isCurrent());
    q_.watch.async([this, point] {
        recognition_.markNotYou(point, watch_.tracking.tracks, s_.clock.monotonic());
    });
}

void Watcher::forgetFace()
{
    Q_ASSERT(q_.main.isCurrent());
    q_.watch.async([this] { recognition_.forgetFace(); });
}

void Watcher::toggleIgnore(QPointF point)
{
    Q_ASSERT(q_.main.isCurrent());
    // The box is widened by 0.01 on each side, so a face spanning 0.30 to 0.50 also takes a click
    // at 0.295. The user's own face is passed over, and a click that hits no other face changes
    // nothing.
    const auto face = std::find_if(state_.faces().begin(), state_.faces().end(), [&](const WatchFace& f) {
        return f.role != WatchFace::Role::you && f.box.adjusted(-0.01, -0.01, 0.01, 0.01).contains(point);
    });
    if (face == state_.faces().end())
        return;
    std::vector<WatchSpot::Stored> stored = s_.prefs.watchIgnored();
    // A stored spot that matches the face is removed, and with no match a new one is added, so a
    // second click on a face that stayed in place undoes the first.
    const auto spot = std::find_if(stored.begin(), stored.end(), [&](const WatchSpot::Stored& entry) {
        return WatchSpot::fromStored(entry).matches(face->box);
    });
    if (spot != stored.end())
        stored.erase(spot);
    else
        stored.push_back(WatchSpot{face->box, false}.stored());
    s_.prefs.setWatchIgnored(stored);
}

void Watcher::openCameraPrivacySettings() { s_.cameras.openPrivacySettings(); }

// Gestures.

void Watcher::frameEyes(const VideoFrame& frame, const QRectF& youBox, const EyeShare& share, double now)
{
    Q_ASSERT(q_.eyes.isCurrent());
    const bool wink = s_.steps.quickEyes ? s_.steps.quickEyes(frame, youBox, share, now)
                                         : gestures_.quickEyes(frame, youBox, share, now);
    if (!wink)
        return;
    // The frame's time goes along because winked() compares it with that of a later covering; the
    // time at which this job runs would include the queue's delay.
    q_.main.async([self = QPointer<Watcher>(this), now] {
        if (self)
            self->winked(false, now);
    });
}

void Watcher::frameHands(const VideoFrame& frame, const EyeShare& share, double now)
{
    Q_ASSERT(q_.eyes.isCurrent());
    const std::optional<WatchHandSign> sign =
        s_.steps.quickHands ? s_.steps.quickHands(frame, share, now) : gestures_.quickHands(frame, share, now);
    if (!sign)
        return;
    q_.main.async([self = QPointer<Watcher>(this), sign = *sign] {
        if (self)
            self->handSign(sign);
    });
}

void Watcher::checkCover(const VideoFrame& frame, double now)
{
    Q_ASSERT(q_.watch.isCurrent());
    if (!watch_.setup.gestures())
        return;
    // The wrapper exists only while the watch log is open; without it the check gets a null
    // pointer and still runs.
    std::optional<GestureLogFile> log;
    if (watch_.log)
        log.emplace(*watch_.log);
    if (!CoverCheck::checkCover(watch_.cover, frame, now, log ? &*log : nullptr))
        return;
    q_.main.async([self = QPointer<Watcher>(this), now] {
        if (self)
            self->winked(true, now);
    });
}

void Watcher::winked(bool cover, std::optional<double> at)
{
    Q_ASSERT(q_.main.isCurrent());
    // The settings are read again here because they may have been switched off after the frame was
    // checked.
    if (!s_.prefs.watchOn() || !s_.prefs.watchWink())
        return;
    constexpr double kWinkBeforeCover = 1.0;
    // After a wink at 10.0, a covering at 10.8 is 0.8 seconds later and belongs to it, while one
    // at 11.2 stands alone. A missing time on either side, or a covering dated before the wink,
    // also makes it a sign of its own.
    const bool handOnItsWay = cover && at && lastWink_ && *at >= *lastWink_ && *at - *lastWink_ <= kWinkBeforeCover;
    // A covering clears the time, so one wink can absorb one covering at most; the next covering
    // acts normally.
    lastWink_ = cover ? std::nullopt : at;
    if (handOnItsWay) {
        // The "wink" was the hand darkening an eye on its way over the camera.
        s_.activity.recount(Activity::Gesture::wink, Activity::Gesture::cover);
        return;
    }
    s_.activity.gesture(cover ? Activity::Gesture::cover : Activity::Gesture::wink);
    // acting_ stays false here, so coverChanged() treats the change as made by hand and empties
    // autoBlurred_. The end of a look in progress then leaves the screens as the gesture set them.
    if (!s_.cover.blurred().empty())
        s_.cover.hide(std::nullopt, kGestureFade);
    else
        s_.cover.show(std::nullopt, kGestureFade);
}

void Watcher::handSign(WatchHandSign sign)
{
    Q_ASSERT(q_.main.isCurrent());
    if (!s_.prefs.watchOn() || !s_.prefs.watchWink())
        return;
    // Each sign has one fixed result whatever is blurred now, so repeating a palm never shows the
    // screens, as a second wink would. lastWink_ is left untouched.
    if (sign == WatchHandSign::palm) {
        s_.activity.gesture(Activity::Gesture::palm);
        s_.cover.show(std::nullopt, kGestureFade);
    } else {
        s_.activity.gesture(Activity::Gesture::fist);
        s_.cover.hide(std::nullopt, kGestureFade);
    }
}
