// The screens as the real backend reads them from an X server (Xvfb: one RandR
// output called "screen" that reports no physical size).
#include "platform/linux/screens/QtScreens.h"
#include "platform/linux/screens/RandrOutputs.h"
#include "watcher/setup/ScreenMap.h"

#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QScreen>

namespace {

TEST(ScreensOnX11, RandrOutputsAreReadFromTheServer)
{
    const std::vector<RandrOutput> outputs = RandrOutputs::read();
    ASSERT_EQ(outputs.size(), 1u);
    EXPECT_EQ(outputs[0].name, "screen");
    EXPECT_EQ(outputs[0].shows, QRect(0, 0, 1920, 1080));
    EXPECT_EQ(outputs[0].millimetres, QSize(0, 0)) << "Xvfb's output reports no size";
    EXPECT_FALSE(outputs[0].isBuiltIn());
}

TEST(ScreensOnX11, PhysicalSizeIsTheOutputsNotOneMadeUpFromTheDotsPerInch)
{
    // Qt makes a size up for a display that reports none...
    ASSERT_NE(QGuiApplication::primaryScreen(), nullptr);
    EXPECT_FALSE(QGuiApplication::primaryScreen()->physicalSize().isEmpty());

    // ...the screens keep the output's "none", and the map sizes the screen by its points.
    QtScreens screens;
    const std::vector<ScreenInfo> list = screens.list();
    ASSERT_EQ(list.size(), 1u);
    EXPECT_TRUE(list[0].displayID.has_value());
    EXPECT_EQ(list[0].frame, QRectF(0, 0, 1920, 1080));
    EXPECT_EQ(list[0].physicalSizeMm, QSizeF(0, 0));
    EXPECT_FALSE(list[0].builtIn);

    const ScreenMap map = ScreenMap::current(list, std::nullopt);
    ASSERT_EQ(map.screens.size(), 1u);
    EXPECT_TRUE(map.screens[0].hasCamera);
    EXPECT_NEAR(map.screens[0].rect.width, 0.48, 1e-9);
    EXPECT_NEAR(map.screens[0].rect.height, 0.27, 1e-9);
}

} // namespace
