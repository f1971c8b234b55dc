// The camera-test window opened and closed with watching off, on the real
// capture of a test source: each opening starts the camera and shows its
// picture, each closing stops it, and nothing stays behind.
#include "platform/linux/camera/LiveWatcherWorld.h"
#include "windows/CameraPreview.h"
#include "windows/WatchTestView.h"
#include "windows/WatchTestWindow.h"

#include "support/ProcessUse.h"

#include <QThreadPool>

#include <gtest/gtest.h>

namespace {

TEST(WatchTestLifecycle, OpeningAndClosingGivesBackTheCameraAndItsPicture)
{
    LiveWatcherWorld w("videotestsrc ! video/x-raw,width=320,height=180,framerate=60/1");
    WatchTestWindow window(w.watcher.state(), w.prefs, w.watcher.preview(),
                           {.setTesting = [&](bool on) { w.watcher.setTesting(on); }});
    ASSERT_FALSE(w.prefs.watchOn());
    auto round = [&] {
        window.show();
        ASSERT_TRUE(w.runUntilStatus(WatchStatus::Case::watching)) << w.watcher.state().status().text().toStdString();
        ASSERT_TRUE(w.runUntil([&] { return !window.view()->camera().picture().isNull(); })) << "no picture";
        window.view()->close();
        w.settle();
        ASSERT_EQ(w.watcher.state().status(), WatchStatus::off());
        ASSERT_FALSE(w.watcher.preview().wanted());
    };
    // Drawing the picture may hand work to Qt's pool of helper threads, which
    // stay a while once idle (each with a file of its own); they are let go
    // before each reading.
    auto reading = [] {
        QThreadPool::globalInstance()->waitForDone();
        return ProcessUse::now();
    };
    for (int i = 0; i < 3; ++i)
        round();
    const ProcessUse before = reading();

    for (int i = 0; i < 100 && !testing::Test::HasFatalFailure(); ++i)
        round();
    ProcessUse::expectBackTo(before, reading);

}

}
