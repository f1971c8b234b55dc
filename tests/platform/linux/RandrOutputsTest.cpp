#include "platform/linux/screens/QtScreens.h"
#include "platform/linux/screens/RandrOutputs.h"

#include <gtest/gtest.h>

namespace {

TEST(RandrOutputs, BuiltInPanelsByConnectorTypeOrName)
{
    struct Case {
        const char* name;
        const char* connectorType;
        bool builtIn;
    };
    const Case cases[] = {
        {"eDP-1", "", true},
        {"eDP1", "Panel", true},
        {"LVDS-1", "", true},
        {"DSI-1", "", true},
        {"Virtual-1", "Panel", true},   // the type says so though the name does not
        {"HDMI-1", "HDMI", false},
        {"DP-2", "DisplayPort", false},
        {"screen", "", false},          // Xvfb's one output
        {"edp-1", "", false},           // connector names are case-sensitive
    };
    for (const Case& c : cases) {
        RandrOutput output;
        output.name = QString::fromLatin1(c.name);
        output.connectorType = QString::fromLatin1(c.connectorType);
        EXPECT_EQ(output.isBuiltIn(), c.builtIn) << c.name << " " << c.connectorType;
    }
}

TEST(RandrOutputs, AScreenIsShownByTheOutputOfItsNameElseOfItsGeometry)
{
    const std::vector<RandrOutput> outputs = {
        {"eDP-1", {300, 190}, "Panel", {0, 0, 2880, 1800}},
        {"HDMI-1", {600, 340}, "HDMI", {2880, 0, 1920, 1080}},
        {"DP-1", {0, 0}, "DisplayPort", {2880, 0, 1920, 1080}}, // mirrors HDMI-1
    };
    struct Case {
        const char* what;
        QString screenName;
        QRect native;
        const char* expected; // null: none
    };
    const Case cases[] = {
        {"by name", "DP-1", {2880, 0, 1920, 1080}, "DP-1"},
        {"the name wins over the geometry", "eDP-1", {2880, 0, 1920, 1080}, "eDP-1"},
        {"a monitor of another name: by geometry, the first", "Left", {2880, 0, 1920, 1080}, "HDMI-1"},
        {"neither", "Left", {0, 0, 1440, 1800}, nullptr},
    };
    for (const Case& c : cases) {
        const RandrOutput* output = RandrOutputs::showing(outputs, c.screenName, c.native);
        if (!c.expected) {
            EXPECT_EQ(output, nullptr) << c.what;
            continue;
        }
        ASSERT_NE(output, nullptr) << c.what;
        EXPECT_EQ(output->name, c.expected) << c.what;
    }
    EXPECT_EQ(RandrOutputs::showing({}, "eDP-1", {0, 0, 10, 10}), nullptr);
}

// Qt keeps a scaled screen's top left in pixels and divides only its size;
// the pixel frame finds the output showing a screen that is not at the origin.
TEST(RandrOutputs, ScaledScreensAreMatchedByTheirPixels)
{
    struct Case {
        QRect geometry;
        qreal ratio;
        QRect pixels;
    };
    const Case cases[] = {
        {{0, 0, 1440, 900}, 2, {0, 0, 2880, 1800}},
        {{2880, 0, 1920, 1080}, 2, {2880, 0, 3840, 2160}},
        {{1920, 0, 2048, 1152}, 1.25, {1920, 0, 2560, 1440}},
        {{0, 1080, 1920, 1080}, 1, {0, 1080, 1920, 1080}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(QtScreens::pixelFrame(c.geometry, c.ratio), c.pixels) << c.ratio;

    const std::vector<RandrOutput> outputs = {{"eDP-1", {300, 190}, "Panel", {0, 0, 2880, 1800}},
                                              {"HDMI-1", {600, 340}, "HDMI", {2880, 0, 3840, 2160}}};
    const RandrOutput* output =
        RandrOutputs::showing(outputs, "Monitor", QtScreens::pixelFrame({2880, 0, 1920, 1080}, 2));
    ASSERT_NE(output, nullptr);
    EXPECT_EQ(output->name, "HDMI-1");
}

// A screen is called by the monitor's own name, else plainly by its connector,
// never by a raw output name.
TEST(RandrOutputs, ScreensAreCalledByTheMonitorsNameElsePlainly)
{
    struct Case {
        QString model;
        QString connector;
        QString name;
    };
    const Case cases[] = {
        {"DELL U2720Q", "DP-1", "DELL U2720Q"},
        {"", "eDP-1", "built-in screen"},
        {"", "HDMI-A-1", "HDMI screen"},
        {"", "DP-2", "DisplayPort screen"},
        {"", "DVI-I-1", "DVI screen"},
        {"", "VGA-1", "VGA screen"},
        {"", "Virtual-1", "virtual screen"},
        {"  ", "screen", "screen"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(QtScreens::displayName(c.model, c.connector), c.name) << c.connector.toStdString();
}

TEST(RandrOutputs, NoneWithoutAnXServer)
{
    // The unit tests run on Qt's offscreen platform.
    EXPECT_TRUE(RandrOutputs::read().empty());
}

} // namespace
