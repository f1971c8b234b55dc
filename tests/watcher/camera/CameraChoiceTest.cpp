/*
 * Checks the choices CameraChoice makes, with tables of made-up devices and formats instead of
 * real hardware. Device lists go through pickCamera with a saved id, and format lists go through
 * widestFormat and presetFormat, which answer with an index into the list or with nothing. The
 * last tests call captureMode, where the format choice becomes a format plus the size text for the
 * view. No state is shared between cases, so each row can be read and changed alone.
 */
#include "watcher/camera/CameraChoice.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace {

using Kind = CameraDevice::Kind;
using Encoding = CameraFormat::Encoding;

// Name and source are built from the id, and the format list stays empty, so rows differ by id,
// kind and order alone: "loop" gives the source "src-loop".
CameraDevice camera(const char* id, Kind kind) { return {id, QString(id) + " camera", kind, QString("src-") + id, {}}; }

// The frame rate is the fraction rate / per, so 24000 over 1001 means about 23.98 frames a second,
// just under 24.
CameraFormat raw(int width, int height, int rate, int per = 1) { return {Encoding::raw, "YUY2", width, height, rate, per}; }
CameraFormat mjpeg(int width, int height, int rate, int per = 1) { return {Encoding::mjpeg, {}, width, height, rate, per}; }

struct PickCase {
    std::string name;
    std::vector<CameraDevice> devices;
    QString saved;
    std::optional<QString> picked;  // the id
};

class PickCamera : public testing::TestWithParam<PickCase> {};

TEST_P(PickCamera, ChoosesTheExpectedDevice)
{
    const PickCase& c = GetParam();
    const auto picked = CameraChoice::pickCamera(c.devices, c.saved);
    // Must be an assertion that ends the test: the comparison below dereferences the expected id,
    // which is there only if both sides agree on having a value.
    ASSERT_EQ(picked.has_value(), c.picked.has_value());
    if (picked) {
        EXPECT_EQ(picked->id, *c.picked);
    }
}

// The rows fix an order: a saved id that is present, then a test source, a built-in camera, and
// the first external one. A loopback device is taken only when its id was saved. A saved id that
// is gone counts as none saved, so "gone" still gives "laptop".
INSTANTIATE_TEST_SUITE_P(
    Cases, PickCamera,
    testing::Values(
        PickCase{"NoDevices", {}, "", std::nullopt},
        PickCase{"NoDevicesWithASavedChoice", {}, "usb-cam", std::nullopt},
        PickCase{"BuiltInBeforeAnEarlierPluggedIn",
                 {camera("usb-cam", Kind::external), camera("laptop", Kind::builtIn)}, "", "laptop"},
        PickCase{"SavedCameraNotPresentFallsBackToTheAutomaticChoice",
                 {camera("usb-cam", Kind::external), camera("laptop", Kind::builtIn)}, "gone", "laptop"},
        PickCase{"SavedCameraWinsOverTheBuiltIn",
                 {camera("laptop", Kind::builtIn), camera("usb-cam", Kind::external)}, "usb-cam", "usb-cam"},
        PickCase{"OnlyAVirtualCameraIsNeverPickedByItself", {camera("loop", Kind::loopback)}, "", std::nullopt},
        PickCase{"AVirtualCameraCanBeChosen", {camera("loop", Kind::loopback), camera("usb-cam", Kind::external)},
                 "loop", "loop"},
        PickCase{"PluggedInCameraBeforeAVirtualOne",
                 {camera("loop", Kind::loopback), camera("usb-cam", Kind::external)}, "", "usb-cam"},
        PickCase{"FirstOfTwoPluggedIn", {camera("a", Kind::external), camera("b", Kind::external)}, "", "a"},
        PickCase{"TestSourceIsTheAutomaticChoice",
                 {camera("test-source", Kind::testSource), camera("laptop", Kind::builtIn)}, "", "test-source"},
        PickCase{"SavedCameraWinsOverTheTestSource",
                 {camera("test-source", Kind::testSource), camera("laptop", Kind::builtIn)}, "laptop", "laptop"}),
    [](const testing::TestParamInfo<PickCase>& info) { return info.param.name; });

struct FormatCase {
    std::string name;
    std::vector<CameraFormat> formats;
    // An index into formats, counted from 0; nullopt means that no format qualifies, which is
    // different from index 0.
    std::optional<size_t> widest;
    std::optional<size_t> preset;
};

class Formats : public testing::TestWithParam<FormatCase> {};

TEST_P(Formats, WidestAndPreset)
{
    const FormatCase& c = GetParam();
    EXPECT_EQ(CameraChoice::widestFormat(c.formats), c.widest);
    EXPECT_EQ(CameraChoice::presetFormat(c.formats), c.preset);
}

// Where the two answers differ, the row shows why. At 24000/1001 the full HD format misses the 24
// frame limit, so widest moves on to 1280x720 at index 1, while the preset still takes index 0.
// Among 4:3 formats, 1280x960 at 30 beats the larger 1600x1200 at 10, but when all are slow the
// larger picture wins.
INSTANTIATE_TEST_SUITE_P(
    Cases, Formats,
    testing::Values(
        FormatCase{"None", {}, std::nullopt, std::nullopt},
        FormatCase{"WidestOfSeveral", {raw(1280, 720, 30), mjpeg(1920, 1080, 30), raw(640, 360, 30)}, 1, 1},
        FormatCase{"FourByThreeOnlyFallsToThePreset",
                   {raw(640, 480, 30), raw(1600, 1200, 10), raw(1280, 960, 30)}, std::nullopt, 2},
        FormatCase{"SlowFourByThreeTakesTheMostPixels", {raw(640, 480, 15), raw(1600, 1200, 5)}, std::nullopt, 1},
        FormatCase{"TwoFullHdFormatsTakeTheFirstListed", {raw(1920, 1080, 30), mjpeg(1920, 1080, 30)}, 0, 0},
        FormatCase{"UltraHdIsNeverActivated", {mjpeg(3840, 2160, 30), mjpeg(1920, 1080, 30)}, 1, 1},
        FormatCase{"UltraHdAloneRunsUnderThePreset", {mjpeg(3840, 2160, 30)}, std::nullopt, 0},
        FormatCase{"MjpegOnlyFullHdAtThirtyFrames",
                   {raw(1920, 1080, 5), raw(1280, 720, 10), raw(640, 480, 30), mjpeg(1920, 1080, 30),
                    mjpeg(1280, 720, 30)},
                   3, 3},
        FormatCase{"NarrowerThan1280", {raw(1024, 576, 30), raw(640, 360, 30)}, std::nullopt, 0},
        FormatCase{"BelowTwentyFourFramesIsNoCandidate", {raw(1920, 1080, 24000, 1001), raw(1280, 720, 24)}, 1, 0},
        FormatCase{"NearlySixteenByNine", {raw(1280, 800, 30), raw(1920, 1088, 30)}, 1, 1},
        FormatCase{"HdWhenThereIsNoFullHd", {raw(640, 480, 30), raw(1280, 720, 10)}, std::nullopt, 1}),
    [](const testing::TestParamInfo<FormatCase>& info) { return info.param.name; });

TEST(CaptureMode, AWideFormatIsNamedInTheView)
{
    // The wide format is listed second, so taking the first entry would fail here.
    const auto mode = CameraChoice::captureMode({raw(640, 480, 30), mjpeg(1920, 1080, 30)});
    ASSERT_TRUE(mode.format);
    EXPECT_EQ(*mode.format, mjpeg(1920, 1080, 30));
    EXPECT_EQ(mode.view, QString::fromUtf8("1920×1080"));
}

TEST(CaptureMode, APresetHasNoView)
{
    // 1280x960 is wide enough but 4:3, so it comes from the preset rule and the view text stays
    // empty.
    const auto mode = CameraChoice::captureMode({raw(1280, 960, 30), raw(640, 480, 30)});
    ASSERT_TRUE(mode.format);
    EXPECT_EQ(mode.format->width, 1280);
    EXPECT_TRUE(mode.view.isEmpty());
}

TEST(CaptureMode, UnknownFormatsLeaveTheSourceItsOwn)
{
    const auto mode = CameraChoice::captureMode({});
    EXPECT_FALSE(mode.format);
    EXPECT_TRUE(mode.view.isEmpty());
}

}
