/*
 * Checks the camera list with a test source given directly, given through the environment, or left
 * out. A test source has to be the first entry, and real cameras of the machine may follow it, so
 * the tests look at the front entry or at rules that fit whatever is plugged in.
 */
#include "platform/linux/camera/GStreamerCameraSystem.h"

#include "platform/fake/timing/FakeQueue.h"

#include <gtest/gtest.h>

namespace {

TEST(GStreamerCameraSystem, ATestSourceComesFirst)
{
    FakeQueue main;
    GStreamerCameraSystem system(main, "videotestsrc pattern=ball");
    const auto devices = system.devices();
    ASSERT_FALSE(devices.empty());
    EXPECT_EQ(devices.front().id, "test-source");
    EXPECT_EQ(devices.front().name, "Test source");
    EXPECT_EQ(devices.front().kind, CameraDevice::Kind::testSource);
    EXPECT_FALSE(devices.front().builtIn());
    EXPECT_EQ(devices.front().source, "videotestsrc pattern=ball");
    EXPECT_TRUE(devices.front().formats.empty());
}

TEST(GStreamerCameraSystem, TheTestSourceComesFromTheEnvironment)
{
    qputenv(GStreamerCameraSystem::testSourceVariable, "videotestsrc pattern=snow");
    FakeQueue main;
    GStreamerCameraSystem system(main);
    // Unset before the list is asked for, so the variable has to be read on construction.
    qunsetenv(GStreamerCameraSystem::testSourceVariable);
    const auto devices = system.devices();
    ASSERT_FALSE(devices.empty());
    EXPECT_EQ(devices.front().source, "videotestsrc pattern=snow");
}

TEST(GStreamerCameraSystem, WithoutATestSourceOnlyCamerasAreListed)
{
    FakeQueue main;
    // Blanks count as no test source. Without cameras the loop has nothing to check.
    GStreamerCameraSystem system(main, "  ");
    for (const CameraDevice& device : system.devices()) {
        EXPECT_NE(device.kind, CameraDevice::Kind::testSource);
        EXPECT_TRUE(device.source.startsWith("v4l2src device=")) << device.source.toStdString();
    }
}

}
