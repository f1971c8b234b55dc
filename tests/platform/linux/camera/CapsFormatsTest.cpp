/*
 * Feeds capability descriptions written as text to CapsFormats::read and compares the camera
 * formats it returns. No camera is needed, because GStreamer parses the same notation that it uses
 * for real devices. The expected lists also fix the order of the formats.
 */
#include <gst/gst.h>

#include "platform/linux/camera/CapsFormats.h"
#include "platform/linux/camera/GStreamer.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

using Encoding = CameraFormat::Encoding;

std::vector<CameraFormat> read(const char* description)
{
    // GStreamer has to be initialised before its caps functions are used, and each test comes
    // through here first.
    EXPECT_TRUE(GStreamer::init());
    // The pointer releases the caps when this function returns, so the formats handed back must
    // not refer to them.
    std::unique_ptr<GstCaps, decltype(&gst_caps_unref)> caps(gst_caps_from_string(description), gst_caps_unref);
    EXPECT_TRUE(caps) << description;
    return CapsFormats::read(caps.get());
}

TEST(CapsFormats, AWebcamsRawAndMjpegModesWithTheirFastestRates)
{
    // Each size keeps only its highest rate, wherever that is in the list: { 15/1, 30/1 } and {
    // 30/1, 15/1 } both give 30/1. MJPEG has no raw pixel format, so that field is empty, and the
    // H.264 mode is dropped.
    const auto formats = read("video/x-raw, format=YUY2, width=1920, height=1080, framerate={ 5/1 }; "
                              "video/x-raw, format=YUY2, width=640, height=480, framerate={ 15/1, 30/1 }; "
                              "image/jpeg, width=1920, height=1080, framerate={ 30/1, 15/1 }; "
                              "video/x-h264, stream-format=byte-stream, width=1920, height=1080, framerate=30/1");
    const std::vector<CameraFormat> expected{
        {Encoding::raw, "YUY2", 1920, 1080, 5, 1},
        {Encoding::raw, "YUY2", 640, 480, 30, 1},
        {Encoding::mjpeg, {}, 1920, 1080, 30, 1},
    };
    EXPECT_EQ(formats, expected);
}

TEST(CapsFormats, KeepsFractionalRatesAsTheDeviceGivesThem)
{
    const auto formats = read("video/x-raw, format=NV12, width=1280, height=720, framerate=30000/1001");
    ASSERT_EQ(formats.size(), 1u);
    EXPECT_EQ(formats[0].rateNumerator, 30000);
    // Keeping the fraction avoids rounding; 30000/1001 is about 29.97, and a whole 30 would be a
    // different rate.
    EXPECT_EQ(formats[0].rateDenominator, 1001);
    EXPECT_NEAR(formats[0].maxFrameRate(), 29.97, 0.01);
}

TEST(CapsFormats, RangesStandForTheLargestAndTheCommonSizesInThem)
{
    const auto formats =
        read("video/x-raw, format=YUY2, width=[ 160, 2560 ], height=[ 120, 1440 ], framerate=[ 1/1, 60/1 ]");
    // The upper ends of both ranges come first, 2560x1440, followed by the common sizes that fit,
    // from large to small. Each takes the top of the rate range, 60/1.
    const std::vector<CameraFormat> expected{
        {Encoding::raw, "YUY2", 2560, 1440, 60, 1},
        {Encoding::raw, "YUY2", 1920, 1080, 60, 1},
        {Encoding::raw, "YUY2", 1280, 720, 60, 1},
        {Encoding::raw, "YUY2", 640, 480, 60, 1},
    };
    EXPECT_EQ(formats, expected);
}

TEST(CapsFormats, LeavesOutWhatCannotBeCaptured)
{
    // ANY and EMPTY describe no concrete format, so there is no size or rate to read from them.
    EXPECT_TRUE(read("ANY").empty());
    EXPECT_TRUE(read("EMPTY").empty());
    // No frame rate, no pixel format, a compressed format we do not decode.
    EXPECT_TRUE(read("video/x-raw, format=YUY2, width=640, height=480; "
                     "video/x-raw, width=640, height=480, framerate=30/1; "
                     "video/x-h264, width=640, height=480, framerate=30/1")
                    .empty());
}

}
