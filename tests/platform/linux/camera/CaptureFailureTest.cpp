/*
 * Checks how a GStreamer error and its optional debug text become a capture outcome. The tests
 * build their error through one helper, or pass no error at all, and compare the outcome and, for
 * a plain failure, the text shown for it.
 */
#include <gst/gst.h>

#include "platform/linux/camera/CaptureFailure.h"
#include "platform/linux/camera/GStreamer.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <string>

namespace {

using Outcome = CaptureBackend::Result::Outcome;

CaptureBackend::Result resultFor(GQuark domain, int code, const char* message, const std::string& debug = {})
{
    EXPECT_TRUE(GStreamer::init());
    GError* error = g_error_new_literal(domain, code, message);
    // An empty `debug` goes in as null, the case of an error without debug text.
    auto result = CaptureFailure::fromError(error, debug.empty() ? nullptr : debug.c_str());
    g_error_free(error);
    return result;
}

TEST(CaptureFailure, ABusyDeviceIsInUse)
{
    const auto result = resultFor(GST_RESOURCE_ERROR, GST_RESOURCE_ERROR_BUSY, "Device '/dev/video0' is busy");
    EXPECT_EQ(result.outcome, Outcome::busy);
}

TEST(CaptureFailure, BuffersRefusedWithEbusyAreInUseToo)
{
    // The code alone speaks of missing space; the debug text is what tells that the device is
    // busy. strerror supplies the C library's own wording for EBUSY.
    const auto result = resultFor(GST_RESOURCE_ERROR, GST_RESOURCE_ERROR_NO_SPACE_LEFT,
                                  "Failed to allocate required memory.",
                                  std::string("error requesting 4 buffers: ") + std::strerror(EBUSY));
    EXPECT_EQ(result.outcome, Outcome::busy);
}

TEST(CaptureFailure, OtherErrorsFailWithTheirText)
{
    const auto result = resultFor(GST_RESOURCE_ERROR, GST_RESOURCE_ERROR_OPEN_READ_WRITE,
                                  "Could not open device '/dev/video9' for reading and writing.", "No such file");
    EXPECT_EQ(result.outcome, Outcome::failed);
    EXPECT_EQ(result.description, "Could not open device '/dev/video9' for reading and writing.");
}

TEST(CaptureFailure, NoErrorMeansItNeverCameUp)
{
    EXPECT_EQ(CaptureFailure::fromError(nullptr, nullptr).outcome, Outcome::timedOut);
}

}
