// The watcher's camera decisions on the main queue against fake cameras, a
// scripted capture and a camera permission the test sets: whether the camera
// runs, what the status says, pausing, the test mode, plugging cameras in and
// out, failures and their retry, and the release of the watcher's own blur.
#include "platform/files/Defaults.h"
#include "watcher/setup/LogFile.h"
#include "watcher/WatcherWorld.h"

#include <QFile>
#include <QJsonArray>

#include <functional>

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace {

using Permission = CameraPermission::Status;
using Outcome = CaptureBackend::Result::Outcome;
using Source = PauseEvents::Source;

// One row of the decision table below. The defaults describe the ordinary case of watching on, the
// laptop camera present and access granted, so a row names just what differs from it. A row that
// leaves out expected is checked against off.
struct UpdateCase {
    std::string name;
    bool watchOn = true;
    bool testing = false;
    bool paused = false;
    std::vector<CameraDevice> devices = {cameras::laptop()};
    Permission permission = Permission::authorized;
    // Left empty, nothing is scripted and the fake capture gives its own answer, which the rows
    // without one show to be a successful start.
    std::optional<CaptureBackend::Result> answer = std::nullopt;
    WatchStatus expected = WatchStatus::off();
    bool capturing = false;
};

TEST(WatcherUpdate, DecidesWhetherTheCameraRunsAndWhatTheStatusSays)
{
    // The rows also fix which input wins. A camera test turns the camera on although watching is
    // off, but a pause beats both watching and the test. The test source runs even with permission
    // at noAccess, because the permission concerns video devices.
    const std::vector<UpdateCase> cases = {
        {.name = "watching off", .watchOn = false, .expected = WatchStatus::off()},
        {.name = "watching with the built-in camera", .expected = WatchStatus::watching("Laptop Camera"),
         .capturing = true},
        {.name = "no camera at all", .devices = {}, .permission = Permission::noCamera,
         .expected = WatchStatus::noCamera()},
        {.name = "camera refused", .permission = Permission::noAccess, .expected = WatchStatus::noAccess()},
        {.name = "the test source needs no video device", .devices = {cameras::testSource()},
         .permission = Permission::noAccess, .expected = WatchStatus::watching("Test source"), .capturing = true},
        {.name = "another program holds the camera", .answer = {{Outcome::busy, {}}},
         .expected = WatchStatus::failed("it may be in use")},
        {.name = "the camera cannot be opened", .answer = {{Outcome::failed, "Cannot identify device"}},
         .expected = WatchStatus::failed("Cannot identify device")},
        {.name = "the camera never sends a frame", .answer = {{Outcome::timedOut, {}}},
         .expected = WatchStatus::failed("it may be in use or blocked")},
        {.name = "camera test with watching off", .watchOn = false, .testing = true,
         .expected = WatchStatus::watching("Laptop Camera"), .capturing = true},
        {.name = "paused", .paused = true, .expected = WatchStatus::off()},
        {.name = "camera test while paused", .watchOn = false, .testing = true, .paused = true,
         .expected = WatchStatus::off()},
    };
    // A fresh world per row keeps a scripted answer, a pause or queued work from leaking into the
    // next row.
    for (const UpdateCase& c : cases) {
        SCOPED_TRACE(c.name);
        WatcherWorld w;
        // Devices, permission and the scripted answer have to be in place before start(), which
        // settles the queues and so already carries the first camera start through to its result.
        w.cameraSystem.setDevices(c.devices);
        w.permission.setStatus(c.permission);
        if (c.answer)
            w.capture.willAnswer(*c.answer);
        w.prefs.setWatchOn(c.watchOn);
        Watcher& watcher = w.start();
        // The pause comes after start(), so in the row that watches, the camera has already run
        // and must be stopped again. It also precedes setTesting, so the last row checks that
        // opening the test during a pause does not start the camera.
        if (c.paused)
            w.pauseEvents.send(Source::sleep, true);
        if (c.testing)
            watcher.setTesting(true);
        w.settle();
        EXPECT_EQ(w.status(), c.expected) << w.status().text().toStdString();
        // The capture's own state and the watcher's idea of it are compared separately, since
        // either could go wrong without the other.
        EXPECT_EQ(w.capture.running(), c.capturing);
        EXPECT_EQ(watcher.running(), c.capturing);
    }
}

TEST(WatcherUpdate, ShowsStartingUntilTheCaptureAnswersThenTheCameraAndItsFormat)
{
    WatcherWorld w;
    w.prefs.setWatchOn(true);
    // build() and start() are called apart because the world's start() also settles the queues,
    // and the starting status can be seen only while the capture's answer is still outstanding.
    Watcher& watcher = w.build();
    watcher.start();
    EXPECT_EQ(w.status(), WatchStatus::starting());
    // The watcher counts as running from the moment it asks for the camera, not from the capture's
    // answer.
    EXPECT_TRUE(watcher.running());
    w.settle();
    EXPECT_EQ(w.status(), WatchStatus::watching("Laptop Camera"));
    // The size comes from the one format the fake laptop camera offers, 1920 by 1080.
    EXPECT_EQ(watcher.state().view(), QString::fromUtf8("1920×1080"));
    EXPECT_TRUE(watcher.state().cameraIsBuiltIn());
    ASSERT_EQ(w.capture.requests().size(), 1u);
    EXPECT_EQ(w.capture.requests()[0].source, "v4l2src device=/dev/video0");
}

TEST(WatcherUpdate, AccessGrantedLaterStartsTheCameraOnTheNextUpdate)
{
    WatcherWorld w;
    w.permission.setStatus(Permission::noAccess);
    w.prefs.setWatchOn(true);
    w.start();
    EXPECT_EQ(w.status(), WatchStatus::noAccess());
    // A refusal is found before the capture is asked, so no request is recorded at all.
    EXPECT_TRUE(w.capture.requests().empty());

    w.permission.setStatus(Permission::authorized);
    // Watching is already on. Writing the same value again serves as the next update, at which the
    // changed permission is taken into account.
    w.prefs.setWatchOn(true);
    w.settle();
    EXPECT_EQ(w.status(), WatchStatus::watching("Laptop Camera"));

    // Taken away again: a running camera keeps running until it is restarted.
    w.permission.setStatus(Permission::noAccess);
    // The device list holds just the laptop camera, so "usb-desk" names no camera present. The
    // changed choice still forces a restart, and the restart then meets the refused permission and
    // leaves the camera stopped.
    w.prefs.setWatchCamera("usb-desk");
    w.settle();
    EXPECT_EQ(w.status(), WatchStatus::noAccess());
    EXPECT_FALSE(w.capture.running());
}

TEST(WatcherUpdate, AnUpdateWhileRunningLeavesTheCameraAlone)
{
    WatcherWorld w;
    w.prefs.setWatchOn(true);
    Watcher& watcher = w.start();
    // Neither a direct update nor a changed sensitivity may interrupt a running camera. A restart
    // would show below as a second request and a stop.
    watcher.update(false);
    w.prefs.setWatchSensitivity(WatchSensitivity::strict);
    w.settle();
    EXPECT_EQ(w.capture.requests().size(), 1u);
    EXPECT_EQ(w.capture.stops(), 0);
    EXPECT_EQ(w.status(), WatchStatus::watching("Laptop Camera"));
}

TEST(WatcherUpdate, ChoosingAnotherCameraRestartsOnIt)
{
    WatcherWorld w;
    w.cameraSystem.setDevices({cameras::laptop(), cameras::webcam()});
    w.prefs.setWatchOn(true);
    Watcher& watcher = w.start();
    w.prefs.setWatchCamera("usb-desk");
    w.settle();
    // Stops the test here if the restart did not happen, because the next line reads the second
    // request by index.
    ASSERT_EQ(w.capture.requests().size(), 2u);
    EXPECT_EQ(w.capture.requests()[1].source, "v4l2src device=/dev/video2");
    EXPECT_EQ(w.status(), WatchStatus::watching("Desk Camera"));
    EXPECT_FALSE(watcher.state().cameraIsBuiltIn());
    // The picture size must follow the new camera's format, 1280 by 720, and not stay at the
    // laptop's.
    EXPECT_EQ(watcher.state().view(), QString::fromUtf8("1280×720"));
}

// Each of the four sources pauses, and each lets the camera go on: whichever
// came last wins, and a repeated pause or resume does nothing.
TEST(WatcherPause, EightEventsActAsOnePauseFlag)
{
    // The two loops pair each source that pauses with each that resumes, 16 worlds in all, so a
    // pause from lock is also ended by, say, the screen saver.
    const Source sources[] = {Source::sleep, Source::lock, Source::session, Source::screenSaver};
    for (Source pausing : sources)
        for (Source resuming : sources) {
            SCOPED_TRACE(testing::Message() << "paused by " << int(pausing) << ", resumed by " << int(resuming));
            WatcherWorld w;
            w.prefs.setWatchOn(true);
            Watcher& watcher = w.start();
            ASSERT_TRUE(w.capture.running());

            w.pauseEvents.send(pausing, true);
            w.settle();
            EXPECT_TRUE(watcher.paused());
            EXPECT_EQ(w.status(), WatchStatus::off());
            EXPECT_FALSE(w.capture.running());
            // Four more pauses follow, one of them from the source that paused first. The stop
            // count stays at 1 because the camera is already stopped.
            for (Source other : sources)
                w.pauseEvents.send(other, true);
            w.settle();
            EXPECT_EQ(w.capture.stops(), 1);

            // A single resume is enough although four sources have sent a pause. A counter or a
            // flag per source would still be paused here.
            w.pauseEvents.send(resuming, false);
            w.settle();
            EXPECT_FALSE(watcher.paused());
            EXPECT_EQ(w.status(), WatchStatus::watching("Laptop Camera"));
            for (Source other : sources)
                w.pauseEvents.send(other, false);
            w.settle();
            // One request is from the launch and one from the first resume. The four repeated
            // resumes add none, as the camera is running again by then.
            EXPECT_EQ(w.capture.requests().size(), 2u);
        }
}

TEST(WatcherPause, PausingWithWatchingOffStartsNothingOnResume)
{
    WatcherWorld w;
    Watcher& watcher = w.start();
    // Both events are sent before the queues run. The resume has to go back to what the settings
    // ask for, which is no camera, rather than start one unconditionally.
    w.pauseEvents.send(Source::lock, true);
    w.pauseEvents.send(Source::lock, false);
    w.settle();
    EXPECT_FALSE(watcher.paused());
    EXPECT_EQ(w.status(), WatchStatus::off());
    EXPECT_TRUE(w.capture.requests().empty());
}

TEST(WatcherTestMode, TheCameraTestRunsTheCameraAndReportsFacesOnlyWhileOpen)
{
    WatcherWorld w;
    Watcher& watcher = w.start();
    watcher.setTesting(true);
    w.settle();
    EXPECT_TRUE(watcher.testing());
    EXPECT_EQ(w.status(), WatchStatus::watching("Laptop Camera"));
    // The snapshot for the analysis carries the two purposes apart: report asks for faces to be
    // published, watching would allow a look to have consequences. The test mode sets just the
    // first.
    EXPECT_TRUE(watcher.watchState().setup.report);
    EXPECT_FALSE(watcher.watchState().setup.watching);

    // Looks are published but blur nothing while watching is off.
    const WatchFace face{4, QRectF(0.4, 0.4, 0.1, 0.1), WatchFace::Role::looking, "4", "looking", 0.1};
    // Hands over a result directly, without a frame or an analysis. The first value is the faces
    // to publish, the second whether someone is looking.
    watcher.handOff({std::vector<WatchFace>{face}, true});
    EXPECT_EQ(watcher.state().faces().size(), 1u);
    EXPECT_TRUE(watcher.state().someoneLooking());
    EXPECT_FALSE(watcher.state().lastCaught());
    EXPECT_TRUE(w.cover.blurred().empty());

    // With watching off the test was the sole reason for the camera to run, so closing it stops
    // the camera, and the published faces and the look go with it.
    watcher.setTesting(false);
    w.settle();
    EXPECT_TRUE(watcher.state().faces().empty());
    EXPECT_FALSE(watcher.state().someoneLooking());
    EXPECT_EQ(w.status(), WatchStatus::off());
    EXPECT_FALSE(w.capture.running());
    EXPECT_FALSE(watcher.watchState().setup.report);
}

// One setting of "watchShowAgain" and the screens that are still blurred after watching goes off.
struct ReleaseCase {
    std::string name;
    bool showAgain;
    Cover::IDs blurredAfter;
};

// Watching switched off during a look: the watcher lets go of the screens it
// blurred at once, showing them again only when "watchShowAgain" is on.
TEST(WatcherBlur, WatchingOffReleasesTheWatchersOwnBlur)
{
    for (const ReleaseCase& c : std::vector<ReleaseCase>{{"show again", true, {}}, {"stay blurred", false, {1, 2}}}) {
        SCOPED_TRACE(c.name);
        WatcherWorld w{{FakeScreens::make(1, {0, 0, 1440, 900}), FakeScreens::make(2, {1440, 0, 1920, 1080})}};
        w.cover.start();
        w.prefs.setWatchOn(true);
        w.prefs.setWatchShowAgain(c.showAgain);
        Watcher& watcher = w.start();
        // A look without a list of faces. It is enough to blur both screens, and autoBlurred then
        // records them as the watcher's own.
        watcher.handOff({std::nullopt, true});
        EXPECT_EQ(w.cover.blurred(), (Cover::IDs{1, 2}));
        EXPECT_EQ(watcher.autoBlurred(), (std::set<uint32_t>{1, 2}));
        EXPECT_TRUE(watcher.state().lastCaught());

        w.prefs.setWatchOn(false);
        w.settle();
        // The watcher gives up its claim in both rows. With showing again off, the cover keeps
        // screens 1 and 2 blurred, but no longer on the watcher's account.
        EXPECT_TRUE(watcher.autoBlurred().empty());
        EXPECT_EQ(w.cover.blurred(), c.blurredAfter);
        EXPECT_FALSE(watcher.state().someoneLooking());
        EXPECT_EQ(w.status(), WatchStatus::off());
    }
}

TEST(WatcherBlur, AScreenBlurredOrShownByHandIsNoLongerTheWatchers)
{
    WatcherWorld w{{FakeScreens::make(1, {0, 0, 1440, 900}), FakeScreens::make(2, {1440, 0, 1920, 1080})}};
    w.cover.start();
    w.prefs.setWatchOn(true);
    Watcher& watcher = w.start();
    // On the cover, show() puts the blur on a screen and hide() takes it off. Screen 1 is
    // therefore already blurred by hand when the look arrives, and the watcher claims just screen
    // 2.
    w.cover.show(Cover::IDs{1});
    watcher.handOff({std::nullopt, true});
    EXPECT_EQ(watcher.autoBlurred(), (std::set<uint32_t>{2}));

    // Uncovering screen 1 by hand ends the watcher's claim on screen 2 as well, although that
    // screen was not touched.
    w.cover.hide(Cover::IDs{1});
    EXPECT_TRUE(watcher.autoBlurred().empty());
    // The look ends, but the watcher has no screens of its own left to show, so screen 2 stays
    // blurred.
    watcher.handOff({std::nullopt, false});
    EXPECT_EQ(w.cover.blurred(), (Cover::IDs{2}));
}

TEST(WatcherBlur, ALookGoingOnDoesNotBlurAgainWhatTheUserShowed)
{
    WatcherWorld w{{FakeScreens::make(1, {0, 0, 1440, 900})}};
    w.cover.start();
    w.prefs.setWatchOn(true);
    Watcher& watcher = w.start();
    watcher.handOff({std::nullopt, true});
    ASSERT_EQ(w.cover.blurred(), Cover::IDs{1});
    const auto caught = watcher.state().lastCaught();

    w.cover.hide(Cover::IDs{1});
    // Moves the clock so that a second catch would carry another time. The unchanged lastCaught
    // below then shows that the same look was continued and not counted anew.
    w.clock.advance(5);
    // No result without a look came in between, so this is still the first look. A screen the user
    // uncovered during it stays uncovered, while someoneLooking remains true.
    watcher.handOff({std::nullopt, true});
    EXPECT_TRUE(w.cover.blurred().empty());
    EXPECT_EQ(watcher.state().lastCaught(), caught);
    EXPECT_TRUE(watcher.state().someoneLooking());
}

TEST(WatcherCamera, AFailingCaptureIsMarkedStoppedAndRetriedTwoSecondsLater)
{
    WatcherWorld w;
    w.prefs.setWatchOn(true);
    Watcher& watcher = w.start();
    w.capture.sendError("unplugged");
    w.settle();
    EXPECT_FALSE(watcher.running());
    EXPECT_EQ(w.status(), WatchStatus::failed("unplugged"));
    // The failure is reported at once, but the retry waits: the request count is still that of the
    // first start.
    EXPECT_EQ(w.capture.requests().size(), 1u);

    // Brings the main queue to just before the retry is due. The further 0.1 below makes exactly
    // 2.0 seconds, at which the second request must appear.
    w.mainQueue.advance(1.9);
    w.settle();
    EXPECT_EQ(w.capture.requests().size(), 1u);
    w.mainQueue.advance(0.1);
    w.settle();
    EXPECT_EQ(w.capture.requests().size(), 2u);
    EXPECT_EQ(w.status(), WatchStatus::watching("Laptop Camera"));
}

TEST(WatcherCamera, ACameraThatFailsToStartIsTriedEveryTwoSecondsUntilItStarts)
{
    WatcherWorld w;
    // Scripted answers are used up in order, one per request. The first start fails, the second
    // times out, and the third finds no script left and succeeds.
    w.capture.willAnswer({CaptureBackend::Result::Outcome::failed, "Resource not found."});
    w.capture.willAnswer({CaptureBackend::Result::Outcome::timedOut, {}});
    w.prefs.setWatchOn(true);
    Watcher& watcher = w.start();
    EXPECT_EQ(w.status(), WatchStatus::failed("Resource not found."));
    EXPECT_FALSE(watcher.running());

    // The second failure must schedule a retry of its own. If just the first one did, the third
    // request below would not come.
    w.mainQueue.advance(2.0);
    w.settle();
    EXPECT_EQ(w.capture.requests().size(), 2u);
    EXPECT_EQ(w.status(), WatchStatus::failed("it may be in use or blocked"));

    w.mainQueue.advance(2.0);
    w.settle();
    EXPECT_EQ(w.capture.requests().size(), 3u);
    EXPECT_EQ(w.status(), WatchStatus::watching("Laptop Camera"));
}

TEST(WatcherCamera, ACameraThatSendsNoFrameShowsAsFailedAndIsRetried)
{
    WatcherWorld w;
    w.prefs.setWatchOn(true);
    Watcher& watcher = w.start();
    ASSERT_EQ(w.status(), WatchStatus::watching("Laptop Camera"));

    // No frame has been sent since the start succeeded. Advancing by the look interval times the
    // number of silent looks reaches the point where the session gives up on the camera. Using its
    // constants keeps the test right if they change.
    w.mainQueue.advance(CameraSession::silenceLookInterval * CameraSession::silentLooks);
    w.settle();
    EXPECT_EQ(w.status(), WatchStatus::failed("it sends no picture"));
    EXPECT_FALSE(watcher.running());
    // The silent capture has to be really stopped, not just reported as failed, before the retry
    // opens the camera again.
    EXPECT_FALSE(w.capture.running());

    w.mainQueue.advance(CameraSession::retryDelay);
    w.settle();
    EXPECT_EQ(w.capture.requests().size(), 2u);
    EXPECT_EQ(w.status(), WatchStatus::watching("Laptop Camera"));
}

TEST(WatcherCamera, ARetryAfterWatchingWentOffLeavesTheCameraOff)
{
    WatcherWorld w;
    w.prefs.setWatchOn(true);
    w.start();
    w.capture.sendError("unplugged");
    w.settle();
    // The retry is still waiting on the main queue when watching goes off. When it comes due it
    // must see the current settings: the request count stays 1 and the status is off rather than
    // failed.
    w.prefs.setWatchOn(false);
    w.mainQueue.advance(2.0);
    w.settle();
    EXPECT_EQ(w.capture.requests().size(), 1u);
    EXPECT_EQ(w.status(), WatchStatus::off());
}

TEST(WatcherCamera, AStopDuringTheStartDropsTheStartsResult)
{
    WatcherWorld w;
    Watcher& watcher = w.start();
    // No queue runs between the two settings, so the stop overtakes the start, whose work is still
    // queued.
    w.prefs.setWatchOn(true);
    w.prefs.setWatchOn(false);
    EXPECT_EQ(w.status(), WatchStatus::off());
    w.settle();
    EXPECT_EQ(w.status(), WatchStatus::off());
    // The queued start did reach the capture, hence one request. Its late success must neither
    // bring back the watching status nor leave the capture running.
    EXPECT_EQ(w.capture.requests().size(), 1u);
    EXPECT_FALSE(w.capture.running());
    EXPECT_FALSE(watcher.running());
}

// One change to the set of cameras while watching is on, and what must hold afterwards.
struct PlugCase {
    std::string name;
    std::vector<CameraDevice> before;
    bool plugIn;  // else the first camera is unplugged
    // Counts from the launch, so 1 can mean that the first start was left alone, or that the
    // plugged-in camera caused the first start.
    size_t requestsAfter;
    WatchStatus statusAfter;
};

TEST(WatcherCamera, PluggingInAndOutPicksAgainWhenItMatters)
{
    // A built-in camera in use is kept when another appears. A camera of another kind in use is
    // picked again: the third row restarts, making 2 requests, even though the choice falls on the
    // test source once more.
    const std::vector<PlugCase> cases = {
        {"a camera plugged in beside the built-in one in use", {cameras::laptop()}, true, 1,
         WatchStatus::watching("Laptop Camera")},
        {"a camera plugged in while none was found", {}, true, 1, WatchStatus::watching("Desk Camera")},
        {"a camera plugged in while a plugged-in one is in use", {cameras::testSource()}, true, 2,
         WatchStatus::watching("Test source")},
        {"the camera in use unplugged", {cameras::laptop()}, false, 1, WatchStatus::noCamera()},
    };
    for (const PlugCase& c : cases) {
        SCOPED_TRACE(c.name);
        WatcherWorld w;
        w.cameraSystem.setDevices(c.before);
        w.prefs.setWatchOn(true);
        Watcher& watcher = w.start();
        // Unplugging takes the first camera of the row, so a row with plugIn false has to list at
        // least one.
        if (c.plugIn)
            w.cameraSystem.plug(cameras::webcam());
        else
            w.cameraSystem.unplug(c.before.front().id);
        w.settle();
        // The published list must follow the devices whether or not the change restarted the
        // camera.
        EXPECT_EQ(watcher.state().cameras().size(), w.cameraSystem.devices().size());
        EXPECT_EQ(w.capture.requests().size(), c.requestsAfter);
        EXPECT_EQ(w.status(), c.statusAfter) << w.status().text().toStdString();
    }
}

TEST(WatcherCamera, CamerasAreListedForTheSettingsWindow)
{
    WatcherWorld w;
    w.cameraSystem.setDevices({cameras::laptop(), cameras::webcam()});
    Watcher& watcher = w.start();
    // The list is filled with watching off, so the user can choose a camera before one is started.
    // The last value of an entry is true for the built-in camera.
    EXPECT_EQ(watcher.state().cameras(),
              (std::vector<WatchCamera>{{"platform-builtin", "Laptop Camera", true}, {"usb-desk", "Desk Camera", false}}));
}

// A track with just an id and a box; the other fields keep their defaults, as the clearing tests
// do not depend on them.
WatchTrack trackAt(int64_t id, QRectF box)
{
    WatchTrack track;
    track.id = id;
    track.box = box;
    return track;
}

TEST(WatcherCamera, EveryStartAndStopClearsTheTracksAndEndsALookInProgress)
{
    WatcherWorld w{{FakeScreens::make(1, {0, 0, 1440, 900})}};
    w.cover.start();
    w.prefs.setWatchOn(true);
    Watcher& watcher = w.start();
    watcher.handOff({std::nullopt, true});
    // A reference to the live state, not a copy, so the checks after the stop see what the watcher
    // did to it. The queues are drained at this point, so no queued work touches the state while
    // the test fills it.
    WatchState& state = watcher.watchState();
    state.tracking.tracks = {trackAt(3, QRectF(0.1, 0.1, 0.1, 0.1))};
    state.tracking.ghosts = {trackAt(2, QRectF(0.5, 0.1, 0.1, 0.1))};
    state.you.youID = 3;
    state.you.youSeated = true;
    // The look is dated now and the clock then moves 1.5 seconds. Stopping the camera must close
    // the look and record that length as the day's longest.
    state.alert = {.alerting = true, .lookSince = w.clock.monotonic()};
    w.clock.advance(1.5);

    w.prefs.setWatchOn(false);
    w.settle();
    EXPECT_TRUE(state.tracking.tracks.empty());
    EXPECT_TRUE(state.tracking.ghosts.empty());
    EXPECT_FALSE(state.you.youID);
    EXPECT_TRUE(state.you.youSeated) << "what is known of the user outlives the camera";
    EXPECT_FALSE(state.alert.alerting);
    // The day is found by the wall clock, while the look's length was measured on the monotonic
    // one.
    const auto day = w.activity.day(Activity::dayKey(w.clock.wall()));
    ASSERT_TRUE(day);
    EXPECT_DOUBLE_EQ(day->longestLook, 1.5);
    EXPECT_FALSE(watcher.state().someoneLooking());
    EXPECT_TRUE(w.cover.blurred().empty());

    // Planted while the camera is off, so that its removal can be due just to the next start and
    // not to the stop tested above.
    state.tracking.tracks = {trackAt(4, QRectF())};
    w.prefs.setWatchOn(true);
    w.settle();
    EXPECT_TRUE(state.tracking.tracks.empty());
}

TEST(WatcherSetup, SettingsReachTheAnalysisAsOneSnapshot)
{
    WatcherWorld w;
    Watcher& watcher = w.start();
    const WatchState& state = watcher.watchState();
    // Before any setting is written the snapshot already holds the rules for maximum sensitivity,
    // the default.
    EXPECT_EQ(state.setup.rules, WatchRules::forSensitivity(WatchSensitivity::maximum));
    EXPECT_EQ(state.setup.map, watcher.state().map());
    EXPECT_TRUE(state.setup.laptop);

    w.prefs.setWatchSensitivity(WatchSensitivity::strict);
    // The fifth number of a spot tells its kind: 1 marks a learned one, 0 one the user chose.
    w.prefs.setWatchIgnored({{0.1, 0.2, 0.3, 0.4, 1}});
    w.defaults.set("watchFOV", 90);
    w.prefs.setWatchWink(false);
    w.settle();
    EXPECT_TRUE(state.setup.rules.needEyes);
    EXPECT_FALSE(state.setup.rules.bodies);
    ASSERT_EQ(state.setup.spots.size(), 1u);
    EXPECT_TRUE(state.setup.spots[0].learned);
    EXPECT_EQ(state.setup.fovGuess, 90);
    // Half the picture divided by the tangent of half the angle: 0.5 / tan(45°) = 0.5 for the 90
    // degrees set above.
    EXPECT_DOUBLE_EQ(state.focal.focal, 0.5);
    EXPECT_EQ(state.focal.source, FocalSource::set);
    EXPECT_FALSE(state.setup.wink);
}

TEST(WatcherSetup, GesturesReachTheFrameSideOnlyWithWatchingAndWinkOn)
{
    WatcherWorld w;
    std::vector<std::pair<bool, bool>> seen;
    // Has to be assigned before start(), because the world passes on just those steps that are set
    // when it builds the watcher. Each call is noted in seen, and the empty result means that no
    // hand sign was found.
    w.quickHands = [&](const VideoFrame&, const EyeShare& copy, double) {
        seen.emplace_back(copy.gestures, true);
        return std::optional<WatchHandSign>();
    };
    Watcher& watcher = w.start();
    watcher.setTesting(true);
    w.settle();
    // The camera runs for the test window alone: no gesture is looked for.
    auto frameWithFace = [&] {
        // The user's last box is dated with the current clock, so it counts as recent when the
        // frames arrive. It is set again on each use of this helper, since the clock has moved on
        // by then.
        watcher.watchState().you.youLast = TimedBox{QRectF(0.4, 0.4, 0.2, 0.2), w.clock.monotonic()};
        watcher.watchState().pace.cost = 0.001;
        w.capture.sendFrame(VideoFrame::filled(64, 36, 80), w.clock.monotonic());
        w.settle();
        // The second frame gets a later time than the first, 0.1 seconds on, and each is worked
        // through before the next is sent.
        w.clock.advance(0.1);
        w.capture.sendFrame(VideoFrame::filled(64, 36, 80), w.clock.monotonic());
        w.settle();
    };
    frameWithFace();
    EXPECT_TRUE(seen.empty());
    w.prefs.setWatchOn(true);
    // The changed settings must reach the frame side before the next frames are sent, or these
    // would still be judged with watching off.
    w.settle();
    frameWithFace();
    EXPECT_FALSE(seen.empty());
}

TEST(WatcherLog, TheLogOpensWithItsSettingAndNamesEachCameraStart)
{
    WatcherWorld w;
    w.prefs.setWatchLog(true);
    w.prefs.setWatchOn(true);
    Watcher& watcher = w.start();
    ASSERT_TRUE(watcher.watchState().log);
    w.capture.sendFrame(VideoFrame::filled(64, 36, 80), w.clock.monotonic());
    w.settle();
    // Turning the setting off lets go of the log before the file is read back below.
    w.prefs.setWatchLog(false);
    w.settle();
    EXPECT_FALSE(watcher.watchState().log);

    QFile file(w.dir.file("state/peeklid/watch.log"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QStringList lines = QString::fromUtf8(file.readAll()).split('\n', Qt::SkipEmptyParts);
    // One camera start and one frame give four lines: camera, lens, identity and the pass. The
    // assertion also guards the indexing that follows.
    ASSERT_EQ(lines.size(), 4);
    // Compares the end of the line, since what comes before the message is not under test.
    EXPECT_TRUE(lines[0].endsWith(QString::fromUtf8(" camera Laptop Camera 1920×1080 builtIn true")))
        << lines[0].toStdString();
    EXPECT_TRUE(lines[1].endsWith(" lens: no attachments")) << lines[1].toStdString();
    // The frame's analysis: the identity summary, then the pass's line.
    EXPECT_TRUE(lines[2].contains(" identity: ")) << lines[2].toStdString();
    EXPECT_TRUE(lines[3].contains(" - 0  f")) << lines[3].toStdString();
}

TEST(WatcherLog, ALogThatCannotBeOpenedLeavesWatchingUnharmed)
{
    WatcherWorld w;
    // A file where the log's folder should be.
    QFile blocker(w.dir.file("state"));
    // Opening for writing creates the file. With a plain file named "state" in the way, the folder
    // "state/peeklid" cannot be made.
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    w.prefs.setWatchLog(true);
    w.prefs.setWatchOn(true);
    Watcher& watcher = w.start();
    w.capture.sendFrame(VideoFrame::filled(64, 36, 80), w.clock.monotonic());
    w.settle();
    // The log object exists even though its file could not be opened, so its presence alone does
    // not mean that lines are being written.
    ASSERT_TRUE(watcher.watchState().log);
    EXPECT_FALSE(watcher.watchState().log->isOpen());
    EXPECT_EQ(w.status(), WatchStatus::watching("Laptop Camera"));
}

TEST(WatcherScreens, TheMapFollowsTheScreensAndTheCamerasScreen)
{
    // Two equal screens side by side, with their physical sizes given, so that they differ just in
    // number and position.
    WatcherWorld w{{FakeScreens::make(1, {0, 0, 1920, 1080}, QSizeF(600, 340)),
                    FakeScreens::make(2, {1920, 0, 1920, 1080}, QSizeF(600, 340))}};
    w.cameraSystem.setDevices({cameras::webcam()});
    w.prefs.setWatchOn(true);
    Watcher& watcher = w.start();
    // The id of the first screen in the published map that is marked as having the camera, or
    // nothing if none is.
    auto cameraScreen = [&]() -> std::optional<uint32_t> {
        for (const ScreenMap::Screen& screen : watcher.state().map().screens)
            if (screen.hasCamera)
                return screen.id;
        return std::nullopt;
    };
    EXPECT_EQ(cameraScreen(), 1u) << "an external camera sits on the primary screen by default";
    w.prefs.setWatchCameraScreen(2);
    w.settle();
    EXPECT_EQ(cameraScreen(), 2u);
    EXPECT_EQ(watcher.watchState().setup.map, watcher.state().map());

    // Screen 2 disappears while the settings still name it as the camera's screen. The map must
    // fall back to screen 1 instead of having no camera screen.
    w.screens.setScreens({FakeScreens::make(1, {0, 0, 1920, 1080}, QSizeF(600, 340))});
    w.settle();
    EXPECT_EQ(watcher.state().map().screens.size(), 1u);
    EXPECT_EQ(cameraScreen(), 1u);
    // The analysis works from its own copy of the map, which has to be renewed with the published
    // one on each change.
    EXPECT_EQ(watcher.watchState().setup.map, watcher.state().map());
}

TEST(WatcherStart, RestoresTheDeskSeatAndPublishesNoViewsYet)
{
    // A stored value and the seat it must be read as; anything malformed gives the empty seat.
    struct SeatCase {
        QJsonValue stored;
        DeskSeat expected;
    };
    // The four numbers are one value, the two coordinates of a point and a count, whose fraction
    // is cut off, 75.9 becoming 75. An array of three numbers or a string is rejected as a whole,
    // not read in part.
    const std::vector<SeatCase> cases = {
        {QJsonArray{0.2, 0.4, 0.6, 75.9}, {0.2, QPointF(0.4, 0.6), 75}},
        {QJsonArray{0.2, 0.4, 0.6}, {}},
        {QJsonValue("0.2,0.4,0.6,75"), {}},
    };
    for (const SeatCase& c : cases) {
        // The empty first argument means a world without screens, not the default one. The stored
        // value has to be there before the watcher is built, as it is restored at the start.
        WatcherWorld w{{}, QJsonObject{{"watchSeat", c.stored}}};
        Watcher& watcher = w.start();
        EXPECT_EQ(watcher.watchState().you.seat, c.expected);
        EXPECT_EQ(watcher.state().youViews(), 0);
    }
}

TEST(WatcherStart, RestoresTheYawSignAndTheHeatMaps)
{
    WatchHeatMaps stored;
    // Single cells far apart and with different counts, so that mixed-up maps or shifted cells
    // would not compare equal.
    stored.presence[5] = 75;
    stored.traffic[300] = 12;
    QJsonObject values{{"watchYawSign", -1}};
    {
        // Saves the maps through a throwaway Defaults to get them in their stored form, so the
        // test need not know that form. The two objects are copied out before the folder goes.
        TempDir dir;
        Defaults defaults(dir.file("defaults.json"));
        stored.save(defaults);
        values["watchPresence"] = *defaults.object("watchPresence");
        values["watchTraffic"] = *defaults.object("watchTraffic");
    }
    WatcherWorld w{{}, values};
    Watcher& watcher = w.start();
    EXPECT_EQ(watcher.watchState().yawSign.sign, -1);
    EXPECT_EQ(watcher.watchState().heat.presence, stored.presence);
    EXPECT_EQ(watcher.watchState().heat.traffic, stored.traffic);
}

// A print of the user the face menu adds leaves the profile with something to save.
void markTheUser(WatcherWorld& w)
{
    WatchTrack track;
    track.id = 5;
    track.box = QRectF(0.3, 0.3, 0.1, 0.1);
    track.lastPrint = FeaturePrint{1, std::vector<float>(32, 0.5f)};
    // The tracks are written on the watch queue, where the analysis state is worked on. The lambda
    // takes the track by value and the world by reference, and settle() runs it before this
    // function returns.
    w.watchQueue.async([&w, track] { w.watcher->watchState().tracking.tracks = {track}; });
    w.settle();
    // The middle of the track's box, which spans 0.3 to 0.4 both ways. The mark is found by
    // position, so the track has to be in place first.
    w.watcher->markYou(QPointF(0.35, 0.35));
    w.settle();
}

TEST(WatcherProfile, TheFaceProfileIsSavedWhenTheCameraStopsAndAtTheEnd)
{
    // A way for the run of the camera to end, each of which must write the profile.
    struct Case {
        const char* name;
        std::function<void(WatcherWorld&)> end;
    };
    const std::vector<Case> cases = {
        {"watching turned off", [](WatcherWorld& w) { w.prefs.setWatchOn(false); }},
        {"the run ends", [](WatcherWorld& w) { w.watcher->saveForExit(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WatcherWorld w;
        w.prefs.setWatchOn(true);
        w.start();
        ASSERT_TRUE(w.watcher->running());
        markTheUser(w);
        const QString profile = w.dir.file("data/peeklid/you2.prints");
        // Marking the user changes the profile in memory but does not write it. Without this check
        // the file found at the end might be from the mark.
        ASSERT_FALSE(QFile::exists(profile));
        c.end(w);
        w.settle();
        EXPECT_TRUE(QFile::exists(profile));
    }
}

// The spots stored before a click, the clicked point and the spots expected after it. The order
// counts, and a new spot goes to the end.
struct IgnoreCase {
    std::string name;
    std::vector<Prefs::Spot> before;
    QPointF click;
    std::vector<Prefs::Spot> after;
};

// The face menu's "Ignore This Spot" and "Watch This Spot Again": a click on a
// face that is not the user's adds its box as a chosen spot, or removes the
// spot (learned or chosen) that matches it.
TEST(WatcherFaceMenu, TogglingASpotAddsOrRemovesTheMatchingEntry)
{
    // Spans 0.2 to 0.3 across and 0.5 to 0.62 down.
    const QRectF box(0.2, 0.5, 0.1, 0.12);
    const Prefs::Spot chosen{0.2, 0.5, 0.1, 0.12, 0};
    // Lies 0.005 to the right of the face's box, so removing it shows that a spot need not match
    // the box exactly.
    const Prefs::Spot learned{0.205, 0.5, 0.1, 0.12, 1};
    const Prefs::Spot elsewhere{0.7, 0.1, 0.05, 0.06, 0};
    // In the fourth row the click at 0.305 is 0.005 outside the box's edge at 0.3, within the
    // allowed 0.01. In the last row the point lies in the user's box, 0.6 to 0.7 across and 0.35
    // to 0.55 down, so no spot is added.
    const std::vector<IgnoreCase> cases = {
        {"adds a chosen spot", {elsewhere}, box.center(), {elsewhere, chosen}},
        {"removes a chosen spot", {chosen, elsewhere}, box.center(), {elsewhere}},
        {"removes a learned picture", {learned}, QPointF(0.295, 0.61), {}},
        {"the box grown by 0.01 still counts", {}, QPointF(0.305, 0.5), {chosen}},
        {"a click beside every face", {elsewhere}, QPointF(0.5, 0.9), {elsewhere}},
        {"a click on the user's face", {}, QPointF(0.65, 0.45), {}},
    };
    for (const IgnoreCase& c : cases) {
        SCOPED_TRACE(c.name);
        WatcherWorld w;
        w.prefs.setWatchIgnored(c.before);
        Watcher& watcher = w.start();
        WatchFace you{1, QRectF(0.6, 0.35, 0.1, 0.2), WatchFace::Role::you, {}, {}, std::nullopt};
        WatchFace stranger{2, box, WatchFace::Role::away, {}, {}, std::nullopt};
        // The click is matched against the published faces, so they have to be handed over before
        // toggleIgnore is called.
        watcher.handOff({std::vector<WatchFace>{you, stranger}, std::nullopt});
        watcher.toggleIgnore(c.click);
        w.settle();
        EXPECT_EQ(w.prefs.watchIgnored(), c.after);
    }
}

TEST(WatcherFaceMenu, MarksActOnTheTrackUnderThePointAndForgettingEmptiesTheProfile)
{
    // Starts with a stored seat so that forgetting has something to remove, both from the state
    // and from the settings.
    WatcherWorld w{{}, QJsonObject{{"watchSeat", QJsonArray{0.2, 0.4, 0.6, 75}}}};
    Watcher& watcher = w.start();
    WatchTrack track;
    track.id = 5;
    track.box = QRectF(0.3, 0.3, 0.1, 0.1);
    // Runs on the watch queue like the analysis. Capturing by reference works because settle()
    // follows while the locals are still alive.
    w.watchQueue.async([&] { watcher.watchState().tracking.tracks = {track}; });
    w.settle();

    watcher.markYou(QPointF(0.35, 0.35));
    w.settle();
    EXPECT_EQ(watcher.watchState().you.youID, 5);
    EXPECT_EQ(watcher.watchState().tracking.tracks[0].forced, true);

    watcher.markNotYou(QPointF(0.35, 0.35));
    // The mark is carried out on a queue, so the state shows it only after this.
    w.settle();
    EXPECT_FALSE(watcher.watchState().you.youID);
    // The track stays in the list with the opposite mark, and the user's ID, which pointed to it,
    // is cleared.
    EXPECT_EQ(watcher.watchState().tracking.tracks[0].forced, false);

    watcher.forgetFace();
    w.settle();
    EXPECT_EQ(watcher.watchState().you.seat, DeskSeat{});
    // The stored seat must go too, otherwise the next start would restore it.
    EXPECT_FALSE(w.prefs.defaults().hasStored("watchSeat"));
    EXPECT_EQ(watcher.state().youViews(), 0);
}

} // namespace
