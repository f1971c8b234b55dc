#pragma once

#include <gst/gst.h>

#include "platform/linux/camera/GStreamer.h"

#include <QString>

#include <gtest/gtest.h>

// Writes a short clip for the capture to play: six frames of one test pattern
// ("black", "white") at 20 a second, 320×180, MJPEG in Matroska, encoded full
// range as cameras send it. Call through ASSERT_NO_FATAL_FAILURE.
inline void writeClip(const QString& path, const char* pattern)
{
    ASSERT_TRUE(GStreamer::init());
    GError* error = nullptr;
    const QString description =
        QString("videotestsrc num-buffers=6 pattern=%1 ! video/x-raw,format=BGRx,width=320,height=180,framerate=20/1 ! "
                "videoconvert ! video/x-raw,format=I420,colorimetry=1:4:0:0 ! jpegenc ! matroskamux ! "
                "filesink location=\"%2\"")
            .arg(pattern, path);
    GstElement* pipeline = gst_parse_launch(description.toUtf8().constData(), &error);
    ASSERT_FALSE(error) << error->message;
    gst_element_set_state(pipeline, GST_STATE_PLAYING);
    GstBus* bus = gst_element_get_bus(pipeline);
    GstMessage* end = gst_bus_timed_pop_filtered(bus, 30 * GST_SECOND, GstMessageType(GST_MESSAGE_EOS | GST_MESSAGE_ERROR));
    ASSERT_TRUE(end);
    EXPECT_EQ(GST_MESSAGE_TYPE(end), GST_MESSAGE_EOS);
    gst_message_unref(end);
    gst_object_unref(bus);
    gst_element_set_state(pipeline, GST_STATE_NULL);
    gst_object_unref(pipeline);
}
