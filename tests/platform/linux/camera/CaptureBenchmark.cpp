// The per-frame cost of the capture's frame path at 1280×720: the conversion
// to NV12 that the pipeline's videoconvert does for raw (YUY2) and decoded
// MJPEG (I420) cameras, the copy into a pooled frame, plain or widening
// limited range, and the watcher's frame entry that decides what each frame
// is for; then all three together, as a raw camera's frame costs.
#include <gst/gst.h>
#include <gst/video/video.h>

#include "platform/camera/FramePool.h"
#include "platform/fake/timing/FakeQueue.h"
#include "platform/linux/camera/GStreamer.h"
#include "platform/linux/camera/Nv12Copy.h"
#include "watcher/EyeShareSlot.h"
#include "watcher/FrameEntry.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace {

constexpr int width = 1280;
constexpr int height = 720;

// A frame of the format with every plane filled with a gradient.
struct Picture {
    explicit Picture(GstVideoFormat format)
    {
        GStreamer::init();
        gst_video_info_set_format(&info, format, width, height);
        bytes.resize(GST_VIDEO_INFO_SIZE(&info));
        for (size_t i = 0; i < bytes.size(); ++i)
            bytes[i] = uint8_t(16 + (i * 7) % 219);
        frame.info = info;
        for (guint plane = 0; plane < GST_VIDEO_INFO_N_PLANES(&info); ++plane) {
            frame.data[plane] = bytes.data() + GST_VIDEO_INFO_PLANE_OFFSET(&info, plane);
        }
    }
    GstVideoInfo info;
    std::vector<uint8_t> bytes;
    GstVideoFrame frame{};
};

void convertToNv12(benchmark::State& state, GstVideoFormat from)
{
    Picture source(from);
    Picture target(GST_VIDEO_FORMAT_NV12);
    GstVideoConverter* converter = gst_video_converter_new(&source.info, &target.info, nullptr);
    for (auto _ : state) {
        gst_video_converter_frame(converter, &source.frame, &target.frame);
        benchmark::ClobberMemory();
    }
    gst_video_converter_free(converter);
}

void BM_ConvertYuy2ToNv12(benchmark::State& state) { convertToNv12(state, GST_VIDEO_FORMAT_YUY2); }
void BM_ConvertI420ToNv12(benchmark::State& state) { convertToNv12(state, GST_VIDEO_FORMAT_I420); }

void copyIntoPool(benchmark::State& state, bool limitedRange)
{
    Picture source(GST_VIDEO_FORMAT_NV12);
    const Nv12Copy::Planes planes{source.bytes.data(), GST_VIDEO_INFO_PLANE_STRIDE(&source.info, 0),
                                  source.bytes.data() + GST_VIDEO_INFO_PLANE_OFFSET(&source.info, 1),
                                  GST_VIDEO_INFO_PLANE_STRIDE(&source.info, 1), width, height};
    FramePool pool;
    const Nv12Copy copy;
    for (auto _ : state) {
        auto fill = pool.take(width, height);
        copy.copy(planes, limitedRange, *fill);
        benchmark::DoNotOptimize(fill->frame->luma());
    }
}

void BM_CopyFullRange(benchmark::State& state) { copyIntoPool(state, false); }
void BM_CopyLimitedRange(benchmark::State& state) { copyIntoPool(state, true); }

// The frame entry as the ".eyes" queue runs it for each frame: the copy of the
// share (with two other faces in it), the gesture gates and the scheduling
// test; every fourth frame goes on to a (here empty) analysis.
struct EntryBench {
    EntryBench()
    {
        EyeShare values;
        values.others = {QRectF(0.1, 0.5, 0.1, 0.1), QRectF(0.7, 0.5, 0.1, 0.1)};
        values.interval = 0.1;
        share.writePass(values);
        share.writeSettings(true, nullptr);
    }
    void frame(const FramePtr& frame)
    {
        now += 1.0 / 30;
        entry.frame(frame, now);
        watch.drain();
        eyes.drain();
    }
    FakeQueue eyes;
    FakeQueue watch;
    EyeShareSlot share;
    FrameEntry entry{eyes, watch, share, {{}, {}, {}, [](const VideoFrame&, double) {}}};
    double now = 0;
};

void BM_FrameEntry(benchmark::State& state)
{
    EntryBench bench;
    const FramePtr frame = VideoFrame::filled(width, height, 90);
    for (auto _ : state)
        bench.frame(frame);
}

void BM_FramePathYuy2(benchmark::State& state)
{
    Picture camera(GST_VIDEO_FORMAT_YUY2);
    Picture converted(GST_VIDEO_FORMAT_NV12);
    GstVideoConverter* converter = gst_video_converter_new(&camera.info, &converted.info, nullptr);
    const Nv12Copy::Planes planes{converted.bytes.data(), GST_VIDEO_INFO_PLANE_STRIDE(&converted.info, 0),
                                  converted.bytes.data() + GST_VIDEO_INFO_PLANE_OFFSET(&converted.info, 1),
                                  GST_VIDEO_INFO_PLANE_STRIDE(&converted.info, 1), width, height};
    FramePool pool;
    const Nv12Copy copy;
    EntryBench bench;
    for (auto _ : state) {
        gst_video_converter_frame(converter, &camera.frame, &converted.frame);
        auto fill = pool.take(width, height);
        copy.copy(planes, false, *fill);
        bench.frame(fill->frame);
    }
    gst_video_converter_free(converter);
}

}

BENCHMARK(BM_FrameEntry)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FramePathYuy2)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ConvertYuy2ToNv12)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ConvertI420ToNv12)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_CopyFullRange)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_CopyLimitedRange)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
