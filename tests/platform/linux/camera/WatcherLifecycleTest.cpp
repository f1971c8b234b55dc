// The watcher's start and stop pairs repeated on the real capture: watching
// off and on, and the watch log opening and closing, hold no more open files,
// threads or memory after many rounds than after the first few.
#include "platform/linux/camera/LiveWatcherWorld.h"

#include "support/ProcessUse.h"

#include <gtest/gtest.h>

namespace {

const QString kTestSource = "videotestsrc ! video/x-raw,width=320,height=180,framerate=60/1";

TEST(WatcherLifecycle, WatchingOffAndOnGivesBackWhatTheCameraTook)
{
    LiveWatcherWorld w(kTestSource);
    auto round = [&] {
        w.prefs.setWatchOn(true);
        ASSERT_TRUE(w.runUntilStatus(WatchStatus::Case::watching)) << w.watcher.state().status().text().toStdString();
        w.prefs.setWatchOn(false);
        w.settle();
        ASSERT_EQ(w.watcher.state().status(), WatchStatus::off());
    };
    for (int i = 0; i < 3; ++i)
        round();
    const ProcessUse before = ProcessUse::now();
    for (int i = 0; i < 200 && !testing::Test::HasFatalFailure(); ++i)
        round();
    ProcessUse::expectBackTo(before);
}

// The log is opened while "watchLog" is on and closed as soon as it is off,
// also when the camera that wrote to it stopped before.
TEST(WatcherLifecycle, TheWatchLogClosesEachTimeItIsSwitchedOff)
{
    for (bool cameraStopsFirst : {false, true}) {
        SCOPED_TRACE(cameraStopsFirst ? "camera stops first" : "camera runs");
        LiveWatcherWorld w(kTestSource);
        auto round = [&] {
            w.prefs.setWatchOn(true);
            ASSERT_TRUE(w.runUntilStatus(WatchStatus::Case::watching));
            w.prefs.setWatchLog(true);
            // Frames pass on the ".eyes" queue while the log is on.
            ASSERT_TRUE(w.runForAnalyses(2));
            if (cameraStopsFirst)
                w.prefs.setWatchOn(false);
            w.prefs.setWatchLog(false);
            w.settle();
            w.prefs.setWatchOn(false);
            w.settle();
        };
        ASSERT_NO_FATAL_FAILURE(round());
        const ProcessUse before = ProcessUse::now();
        ASSERT_NO_FATAL_FAILURE(round());
        EXPECT_EQ(ProcessUse::now().openFiles, before.openFiles);
        for (int i = 0; i < 50 && !testing::Test::HasFatalFailure(); ++i)
            round();
        ProcessUse::expectBackTo(before);
    }
}

}
