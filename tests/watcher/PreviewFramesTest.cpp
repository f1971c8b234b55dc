// The camera-test window's copy of the newest frame: kept only while wanted,
// taken once, turned into a picture the view can paint, and never a frame of
// the capture's pool held back.
#include "platform/camera/FramePool.h"
#include "platform/fake/timing/FakeQueue.h"
#include "watcher/EyeShareSlot.h"
#include "watcher/FrameEntry.h"
#include "watcher/PreviewFrames.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// A frame of one colour, with padded rows as cameras deliver them.
FramePtr paddedFrame(int width, int height, uint8_t luma, uint8_t cb, uint8_t cr)
{
    // Each row ends in 16 padding bytes of value 0, so a 64 pixel row is 80 bytes long in both
    // planes. Chroma rounds odd sizes up: one Cb, Cr pair covers two columns and two rows, so 36
    // rows need 18.
    const int lumaRow = width + 16;
    const int chromaRow = 2 * ((width + 1) / 2) + 16;
    std::vector<uint8_t> lumaPlane(size_t(lumaRow) * size_t(height), 0);
    std::vector<uint8_t> chromaPlane(size_t(chromaRow) * size_t((height + 1) / 2), 0);
    for (int row = 0; row < height; ++row)
        std::memset(lumaPlane.data() + size_t(row) * size_t(lumaRow), luma, size_t(width));
    for (int row = 0; row < (height + 1) / 2; ++row)
        for (int column = 0; column < width; column += 2) {
            chromaPlane[size_t(row) * size_t(chromaRow) + size_t(column)] = cb;
            chromaPlane[size_t(row) * size_t(chromaRow) + size_t(column) + 1] = cr;
        }
    return std::make_shared<const VideoFrame>(width, height, std::move(lumaPlane), lumaRow, std::move(chromaPlane),
                                              chromaRow);
}

TEST(PreviewFrames, KeepsNothingUntilWantedAndDropsWhatItKeptWhenNoLongerWanted)
{
    PreviewFrames preview;
    QImage picture;
    preview.offer(*VideoFrame::filled(64, 36, 90));
    EXPECT_FALSE(preview.takeNewest(picture));

    preview.setWanted(true);
    preview.offer(*VideoFrame::filled(64, 36, 90));
    // There is no take between the offer and this call, so the frame just offered is still there
    // to be dropped.
    preview.setWanted(false);
    preview.setWanted(true);
    EXPECT_FALSE(preview.takeNewest(picture)) << "an old frame would show on the next opening";
    EXPECT_TRUE(picture.isNull());
}

TEST(PreviewFrames, TheNewestFrameIsTakenOnceAsAPicture)
{
    PreviewFrames preview;
    preview.setWanted(true);
    preview.offer(*paddedFrame(64, 36, 40, 128, 128));
    // With chroma at 128 the luma 200 has to come out as 200 in each channel, so it is read as
    // full range; stretching 16 to 235 would give about 214.
    preview.offer(*paddedFrame(64, 36, 200, 128, 128));
    QImage picture;
    ASSERT_TRUE(preview.takeNewest(picture));
    EXPECT_EQ(picture.size(), QSize(64, 36));
    // Only the newest, row padding left out, grey stays grey.
    EXPECT_EQ(picture.pixel(0, 0), qRgb(200, 200, 200));
    EXPECT_EQ(picture.pixel(63, 35), qRgb(200, 200, 200));
    EXPECT_FALSE(preview.takeNewest(picture));
    EXPECT_EQ(picture.pixel(0, 0), qRgb(200, 200, 200)) << "a take without a frame leaves the picture alone";
}

TEST(PreviewFrames, ColoursFollowTheChroma)
{
    PreviewFrames preview;
    preview.setWanted(true);
    QImage picture;
    // Cr 255 at luma 128 pushes red to about 128 + 1.402 * 127, clamped to 255, and green down to
    // about 37. Taking Cr for Cb would turn the picture blue instead.
    preview.offer(*paddedFrame(8, 8, 128, 128, 255));
    ASSERT_TRUE(preview.takeNewest(picture));
    const QColor reddish = picture.pixelColor(3, 3);
    EXPECT_GT(reddish.red(), 240);
    EXPECT_LT(reddish.green(), 60);

    preview.offer(*paddedFrame(8, 8, 128, 255, 128));
    ASSERT_TRUE(preview.takeNewest(picture));
    const QColor bluish = picture.pixelColor(3, 3);
    EXPECT_GT(bluish.blue(), 240);
    EXPECT_LT(bluish.red(), 140);
}

TEST(PreviewFrames, AWideFrameShrinksByWholeStepsDownToTheViewsWidth)
{
    PreviewFrames preview;
    preview.setWanted(true);
    QImage picture;
    preview.offer(*VideoFrame::filled(1920, 1080, 128));
    // The step is the largest whole one that keeps the view's 720: 1920 / 2 is 960, while 1920 / 3
    // is 640 and too narrow. For 1280 even a half is 640, so that frame stays whole.
    ASSERT_TRUE(preview.takeNewest(picture, 720));
    EXPECT_EQ(picture.size(), QSize(960, 540)) << "half, but never narrower than the view";
    preview.offer(*VideoFrame::filled(1280, 720, 128));
    ASSERT_TRUE(preview.takeNewest(picture, 720));
    EXPECT_EQ(picture.size(), QSize(1280, 720));
    preview.offer(*VideoFrame::filled(640, 360, 128));
    ASSERT_TRUE(preview.takeNewest(picture, 720));
    EXPECT_EQ(picture.size(), QSize(640, 360)) << "a small frame is never enlarged here";
}

TEST(PreviewFrames, NeverHoldsAFrameOfTheCapturesPool)
{
    FramePool pool(1);
    PreviewFrames preview;
    // Wanted has to be on, or the preview would keep nothing and the test would pass without
    // proving anything.
    preview.setWanted(true);
    {
        auto fill = pool.take(32, 18);
        ASSERT_TRUE(fill);
        // The preview is handed a reference, not the FramePtr, and its picture is still untaken
        // when fill goes out of scope.
        preview.offer(*fill->frame);
    }
    EXPECT_TRUE(pool.take(32, 18)) << "the pool's only frame is free again once the frame side lets go";
}

TEST(PreviewFrames, TheFrameEntryFillsItOnlyWhileWanted)
{
    FakeQueue eyes;
    FakeQueue watch;
    EyeShareSlot share;
    FrameEntry entry{eyes, watch, share, {}};
    PreviewFrames preview;
    entry.showTo(preview);
    QImage picture;

    // Neither queue is drained in this test, so the preview has to have its copy by the time frame
    // returns.
    entry.frame(VideoFrame::filled(32, 18, 70), 1.0);
    EXPECT_FALSE(preview.takeNewest(picture));
    preview.setWanted(true);
    entry.frame(VideoFrame::filled(32, 18, 70), 2.0);
    EXPECT_TRUE(preview.takeNewest(picture));
}

} // namespace
