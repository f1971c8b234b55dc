/*
 * Turns a capture request into a running GStreamer pipeline and passes its frames to the caller's
 * handler. GStreamer's threads enter through static callbacks: a new sample is parked in newest_,
 * where the delivery thread picks it up, and a bus message becomes a restart or an error report.
 * start() blocks on changed_ until a sample or an error arrives or time runs out. mutex_ guards
 * the state these threads share and is let go before calls that may wait for one of them. stop()
 * takes things down in a fixed order and also clears up after a failed start.
 */
#include "platform/linux/camera/GStreamerCaptureBackend.h"

#include <gst/app/gstappsink.h>
#include <gst/gst.h>
#include <gst/video/video.h>

#include "platform/timing/Clock.h"
#include "platform/linux/camera/CaptureFailure.h"
#include "platform/linux/camera/GStreamer.h"

#include <QStringList>

#include <chrono>
#include <cmath>

namespace {

// MJPEG at 1280x720 and 30/1 gives "image/jpeg,width=1280,height=720,framerate=30/1 ! jpegdec".
// The rate stays a fraction, so 30000/1001 is not rounded.
QString capsFor(const CameraFormat& format)
{
    const QString size = QStringLiteral(",width=%1,height=%2,framerate=%3/%4")
                             .arg(format.width)
                             .arg(format.height)
                             .arg(format.rateNumerator)
                             .arg(format.rateDenominator);
    if (format.encoding == CameraFormat::Encoding::mjpeg)
        return QStringLiteral("image/jpeg") + size + QStringLiteral(" ! jpegdec");
    return QStringLiteral("video/x-raw,format=") + format.pixelFormat + size;
}


}

// GStreamer calls these on its own threads, with the backend as user data. The pointer is not
// counted, so the backend must outlive the pipeline; stop() sees to that.
struct GStreamerCaptureBackend::Callbacks {
    static GstBusSyncReply message(GstBus*, GstMessage* message, gpointer self)
    {
        static_cast<GStreamerCaptureBackend*>(self)->handle(message);
        // Nobody reads the bus; everything of interest was handled here. A
        // dropped message is ours to release: it holds its source element,
        // and so the whole pipeline, alive.
        gst_message_unref(message);
        return GST_BUS_DROP;
    }
    static GstFlowReturn newSample(GstAppSink*, gpointer self)
    {
        static_cast<GStreamerCaptureBackend*>(self)->takeSample();
        return GST_FLOW_OK;
    }
    static void startOver(GstElement*, gpointer self) { static_cast<GStreamerCaptureBackend*>(self)->startOver(); }
};

GStreamerCaptureBackend::GStreamerCaptureBackend(Clock& clock, double startTimeout)
    : clock_(clock), startTimeout_(startTimeout), info_(gst_video_info_new())
{
}

GStreamerCaptureBackend::~GStreamerCaptureBackend()
{
    // Stopping comes first, because the delivery thread reads info_ until it is joined.
    stop();
    gst_video_info_free(info_);
}

QString GStreamerCaptureBackend::pipelineDescription(const Request& request)
{
    QStringList parts{request.source};
    if (request.format)
        parts << capsFor(*request.format);
    // The sink keeps one frame and, as a display would, drops frames that come
    // too late for the clock: a file plays at its own rate.
    parts << QStringLiteral("videoconvert") << QStringLiteral("video/x-raw,format=NV12")
          << QStringLiteral("appsink name=frames max-buffers=1 drop=true sync=true qos=true max-lateness=20000000");
    return parts.join(QStringLiteral(" ! "));
}

CaptureBackend::Result GStreamerCaptureBackend::start(const Request& request, FrameHandler onFrame, ErrorHandler onError)
{
    stop();
    if (!GStreamer::init())
        return {Result::Outcome::failed, QStringLiteral("GStreamer is not available")};

    GError* parseError = nullptr;
    GstElement* pipeline = gst_parse_launch(pipelineDescription(request).toUtf8().constData(), &parseError);
    if (parseError || !pipeline) {
        // An unknown element or a bad description: nothing was opened yet.
        const QString why = parseError ? QString::fromUtf8(parseError->message) : QString();
        g_clear_error(&parseError);
        if (pipeline)
            gst_object_unref(pipeline);
        return {Result::Outcome::failed, why};
    }
    pipeline_ = pipeline;
    sink_ = gst_bin_get_by_name(GST_BIN(pipeline_), "frames");
    // The handlers are stored before the delivery thread and the pipeline run, and cleared only
    // after both have ended, so deliver() reads onFrame_ without the lock.
    onFrame_ = std::move(onFrame);
    onError_ = std::move(onError);
    {
        std::lock_guard lock(mutex_);
        stopping_ = false;
        starting_ = true;
        errorReported_ = false;
        sampled_ = false;
        // True although nothing has arrived yet, so that the first end of stream leads to a
        // restart and not to an error.
        sampleSinceRestart_ = true;
    }

    GstBus* bus = gst_element_get_bus(pipeline_);
    gst_bus_set_sync_handler(bus, &Callbacks::message, this, nullptr);
    gst_object_unref(bus);
    GstAppSinkCallbacks callbacks{};
    callbacks.new_sample = &Callbacks::newSample;
    gst_app_sink_set_callbacks(GST_APP_SINK(sink_), &callbacks, this, nullptr);
    delivery_ = std::thread([this] { deliverFrames(); });

    // A start counts once the first frame is in: a live source reaches playing
    // before it sends anything, and a camera may never send.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(startTimeout_);
    // The frame decides, not the state read afterwards: a short source may
    // already be starting over (and pass through paused) when it is read.
    const bool playing = gst_element_set_state(pipeline_, GST_STATE_PLAYING) != GST_STATE_CHANGE_FAILURE;

    Result result;
    {
        std::unique_lock lock(mutex_);
        if (playing)
            changed_.wait_until(lock, deadline, [this] { return startError_ || sampled_; });
        // Cleared under the same lock that reads the result: an error before this point ends up in
        // startError_, a later one goes to the error handler.
        starting_ = false;
        if (startError_)
            result = CaptureFailure::fromError(startError_, startErrorDebug_);
        else if (!sampled_)
            result = {Result::Outcome::timedOut, {}};
        g_clear_error(&startError_);
        g_clear_pointer(&startErrorDebug_, g_free);
    }
    if (result.outcome != Result::Outcome::started)
        stop();
    return result;
}

void GStreamerCaptureBackend::stop()
{
    if (!pipeline_)
        return;
    {
        std::unique_lock lock(mutex_);
        // Set first: from here on report() ignores errors, an end of stream starts no new restart
        // and the delivery thread leaves its loop. A restart already handed to GStreamer still
        // uses pipeline_, so it is waited for.
        stopping_ = true;
        changed_.notify_all();
        changed_.wait(lock, [this] { return restartsPending_ == 0; });
    }
    // Runs without mutex_: the state change waits for the streaming threads, and these may need
    // the lock in takeSample() or handle().
    gst_element_set_state(pipeline_, GST_STATE_NULL);
    delivery_.join();
    // An error report that began before stopping_ was set ends before we go on.
    { std::lock_guard wait(reporting_); }

    GstBus* bus = gst_element_get_bus(pipeline_);
    gst_bus_set_sync_handler(bus, nullptr, nullptr, nullptr);
    gst_object_unref(bus);
    gst_object_unref(sink_);
    gst_object_unref(pipeline_);
    sink_ = nullptr;
    pipeline_ = nullptr;
    {
        std::lock_guard lock(mutex_);
        // A sample that came in after the delivery thread's last round is still owned here.
        if (newest_)
            gst_sample_unref(newest_);
        newest_ = nullptr;
        g_clear_error(&startError_);
        g_clear_pointer(&startErrorDebug_, g_free);
    }
    if (caps_)
        gst_caps_unref(caps_);
    caps_ = nullptr;
    onFrame_ = nullptr;
    onError_ = nullptr;
}

void GStreamerCaptureBackend::handle(GstMessage* message)
{
    switch (GST_MESSAGE_TYPE(message)) {
    case GST_MESSAGE_ERROR: {
        GError* error = nullptr;
        gchar* debug = nullptr;
        gst_message_parse_error(message, &error, &debug);
        report(error, debug);
        g_error_free(error);
        g_free(debug);
        break;
    }
    case GST_MESSAGE_EOS: {
        std::unique_lock lock(mutex_);
        if (stopping_)
            break;
        if (!sampleSinceRestart_) {
            // Starting over gave nothing: it never will.
            lock.unlock();
            GError* error = g_error_new_literal(GST_STREAM_ERROR, GST_STREAM_ERROR_FAILED, "The picture source ended");
            report(error, nullptr);
            g_error_free(error);
            break;
        }
        sampleSinceRestart_ = false;
        ++restartsPending_;
        // This runs on the thread that posted the message, and a flushing seek from a streaming
        // thread would wait for itself. GStreamer runs the restart on another thread;
        // restartsPending_ is raised beforehand so that stop() cannot miss it.
        gst_element_call_async(pipeline_, &Callbacks::startOver, this, nullptr);
        break;
    }
    default: break;
    }
}

void GStreamerCaptureBackend::startOver()
{
    bool stopping;
    {
        std::lock_guard lock(mutex_);
        stopping = stopping_;
    }
    const auto flags = GstSeekFlags(GST_SEEK_FLAG_FLUSH | GST_SEEK_FLAG_KEY_UNIT);
    // The seek runs without mutex_, since the flush lets samples and messages flow that need it.
    if (!stopping && !gst_element_seek_simple(pipeline_, GST_FORMAT_TIME, flags, 0)) {
        GError* error = g_error_new_literal(GST_STREAM_ERROR, GST_STREAM_ERROR_FAILED, "The picture source ended");
        report(error, nullptr);
        g_error_free(error);
    }
    // This must stay the last step. Once the count is 0, stop() may go on and the backend may be
    // destroyed; notifying under the lock keeps changed_ alive until the call is over.
    std::lock_guard lock(mutex_);
    --restartsPending_;
    changed_.notify_all();
}

// The caller keeps ownership of `error` and `debug`. While start() waits, the first error is
// copied for it and later ones are dropped; afterwards the handler hears one error per start.
void GStreamerCaptureBackend::report(GError* error, const char* debug)
{
    std::unique_lock lock(mutex_);
    if (stopping_)
        return;
    if (starting_) {
        if (!startError_) {
            startError_ = g_error_copy(error);
            startErrorDebug_ = g_strdup(debug);
            changed_.notify_all();
        }
        return;
    }
    if (errorReported_ || !onError_)
        return;
    errorReported_ = true;
    // Taken before mutex_ is released. stop() sets stopping_ under mutex_, so either this call saw
    // it and returned, or stop() finds reporting_ held and waits for the handler.
    std::lock_guard reporting(reporting_);
    lock.unlock();
    onError_(QString::fromUtf8(error->message));
}

void GStreamerCaptureBackend::takeSample()
{
    GstSample* sample = gst_app_sink_pull_sample(GST_APP_SINK(sink_));
    if (!sample)
        return;
    // Frames carry the time they arrived by clock_, not the buffer's own timestamp.
    const double time = clock_.monotonic();
    GstSample* older = nullptr;
    {
        std::lock_guard lock(mutex_);
        older = newest_;
        newest_ = sample;
        newestTime_ = time;
        sampled_ = true;
        sampleSinceRestart_ = true;
    }
    changed_.notify_all();
    // The replaced sample was never delivered; it is released outside the lock to keep the lock
    // short.
    if (older)
        gst_sample_unref(older);
}

void GStreamerCaptureBackend::deliverFrames()
{
    for (;;) {
        GstSample* sample = nullptr;
        double time = 0;
        {
            std::unique_lock lock(mutex_);
            changed_.wait(lock, [this] { return stopping_ || newest_; });
            if (stopping_)
                return;
            // Ownership moves to this thread and the slot is empty again, so takeSample() can fill
            // it during the copy.
            sample = std::exchange(newest_, nullptr);
            time = newestTime_;
        }
        deliver(sample, time);
        gst_sample_unref(sample);
    }
}

void GStreamerCaptureBackend::deliver(GstSample* sample, double time)
{
    GstCaps* caps = gst_sample_get_caps(sample);
    GstBuffer* buffer = gst_sample_get_buffer(sample);
    if (!caps || !buffer)
        return;
    // Comparing pointers is enough: caps_ holds a reference, so its address cannot be reused for
    // other caps. The format is parsed again only when the pointer differs.
    if (caps != caps_) {
        if (!gst_video_info_from_caps(info_, caps) || GST_VIDEO_INFO_FORMAT(info_) != GST_VIDEO_FORMAT_NV12)
            return;
        gst_caps_replace(&caps_, caps);
        // A source that does not state its range counts as limited.
        limitedRange_ = info_->colorimetry.range != GST_VIDEO_COLOR_RANGE_0_255;
    }
    auto fill = pool_.take(GST_VIDEO_INFO_WIDTH(info_), GST_VIDEO_INFO_HEIGHT(info_));
    if (!fill)
        return;
    GstVideoFrame frame;
    if (!gst_video_frame_map(&frame, info_, buffer, GST_MAP_READ))
        return;
    const Nv12Copy::Planes planes{static_cast<const uint8_t*>(GST_VIDEO_FRAME_PLANE_DATA(&frame, 0)),
                                  GST_VIDEO_FRAME_PLANE_STRIDE(&frame, 0),
                                  static_cast<const uint8_t*>(GST_VIDEO_FRAME_PLANE_DATA(&frame, 1)),
                                  GST_VIDEO_FRAME_PLANE_STRIDE(&frame, 1),
                                  GST_VIDEO_FRAME_WIDTH(&frame),
                                  GST_VIDEO_FRAME_HEIGHT(&frame)};
    copy_.copy(planes, limitedRange_, *fill);
    gst_video_frame_unmap(&frame);
    if (onFrame_)
        onFrame_(fill->frame, time);
}
