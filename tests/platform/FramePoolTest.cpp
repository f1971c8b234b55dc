/*
 * Checks that a frame pool reuses buffers without touching a frame somebody still holds. A frame
 * counts as free once its last owner lets go, so the tests steer the pool through scopes and a
 * vector of held frames.
 */
#include "platform/camera/FramePool.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

TEST(FramePool, AReleasedFrameIsFilledAgain)
{
    FramePool pool;
    const VideoFrame* first = nullptr;
    {
        auto fill = pool.take(64, 48);
        ASSERT_TRUE(fill);
        // A raw pointer does not keep the frame held, so it is free again when the scope ends.
        first = fill->frame.get();
    }
    auto again = pool.take(64, 48);
    ASSERT_TRUE(again);
    EXPECT_EQ(again->frame.get(), first);
    EXPECT_EQ(pool.size(), 1u);
}

TEST(FramePool, HeldFramesAreNeverWrittenAndAFullPoolGivesNone)
{
    FramePool pool(3);
    std::vector<FramePtr> held;
    for (int i = 0; i < 3; ++i) {
        auto fill = pool.take(32, 18);
        ASSERT_TRUE(fill);
        fill->luma[0] = uint8_t(i);
        held.push_back(fill->frame);
    }
    EXPECT_FALSE(pool.take(32, 18));
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(held[i]->lumaAt(0, 0), i);

    held.erase(held.begin() + 1);
    auto fill = pool.take(32, 18);
    ASSERT_TRUE(fill);
    // The old luma value 1 is still there, which identifies the buffer and shows that frames are
    // not cleared.
    EXPECT_EQ(fill->luma[0], 1);  // the released one
}

TEST(FramePool, FramesTakeTheAskedSizeWithPackedPlanes)
{
    FramePool pool;
    { auto large = pool.take(1280, 720); }
    // The larger frame just released must not leave its size or row lengths behind.
    auto fill = pool.take(15, 9);
    ASSERT_TRUE(fill);
    const VideoFrame& frame = *fill->frame;
    EXPECT_TRUE(frame.valid());
    EXPECT_EQ(frame.width(), 15);
    EXPECT_EQ(frame.height(), 9);
    EXPECT_EQ(fill->lumaBytesPerRow, 15);
    // An odd width rounds up: 15 pixels need 8 chroma pairs of two bytes, so 16.
    EXPECT_EQ(fill->chromaBytesPerRow, 16);
    EXPECT_EQ(frame.chromaBytesPerRow(), 16);
    EXPECT_EQ(fill->frame->luma(), fill->luma);
    EXPECT_EQ(fill->frame->chroma(), fill->chroma);
}

}
