/*
 * Checks the copy of two-plane pictures into pooled frames, with and without widening from limited
 * to full range. The source is 5×3 with padded rows, so odd sizes and differing row lengths are
 * covered along with the values.
 */
#include "platform/linux/camera/Nv12Copy.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Planes of a 5×3 picture with rows wider than the picture, filled with one
// luma and one chroma value; the padding holds 99 so that a copy of it shows.
struct Source {
    Source(uint8_t lumaValue, uint8_t chromaValue) : luma(8 * 3, 99), chroma(8 * 2, 99)
    {
        for (int row = 0; row < 3; ++row)
            std::fill_n(luma.begin() + row * 8, 5, lumaValue);
        // Five pixels need three chroma pairs, so six bytes a row, and three rows of luma need two
        // of chroma.
        for (int row = 0; row < 2; ++row)
            std::fill_n(chroma.begin() + row * 8, 6, chromaValue);
    }
    // Points into the vectors, so the Source must outlive the copy.
    Nv12Copy::Planes planes() const { return {luma.data(), 8, chroma.data(), 8, 5, 3}; }

    std::vector<uint8_t> luma;
    std::vector<uint8_t> chroma;
};

struct RangeCase {
    // What goes in; the next two are what must come out.
    uint8_t luma, chroma;
    uint8_t fullLuma, fullChroma;
};

class Nv12CopyRange : public testing::TestWithParam<RangeCase> {};

TEST_P(Nv12CopyRange, WidensLimitedRangeToFullRange)
{
    const RangeCase& c = GetParam();
    const Source source(c.luma, c.chroma);
    FramePool pool;
    auto fill = pool.take(5, 3);
    ASSERT_TRUE(fill);
    Nv12Copy().copy(source.planes(), true, *fill);
    const VideoFrame& frame = *fill->frame;
    for (int row = 0; row < 3; ++row)
        for (int column = 0; column < 5; ++column)
            EXPECT_EQ(frame.lumaAt(column, row), c.fullLuma);
    for (int i = 0; i < 2 * frame.chromaBytesPerRow(); ++i)
        EXPECT_EQ(frame.chroma()[i], c.fullChroma);
}

// Luma 126 gives (126 - 16) * 255 / 219 = 128.1, so 128, and chroma 72 gives 128 - 56 * 255 / 224
// = 64.25, so 64. Values outside the limited range stop at 0 and 255.
INSTANTIATE_TEST_SUITE_P(Values, Nv12CopyRange,
                         testing::Values(RangeCase{16, 128, 0, 128},  // black, no colour
                                         RangeCase{235, 240, 255, 255},
                                         RangeCase{0, 0, 0, 0},  // below the range
                                         RangeCase{255, 255, 255, 255},
                                         RangeCase{126, 72, 128, 64}));

TEST(Nv12Copy, FullRangeIsCopiedAsItIsWithoutThePadding)
{
    const Source source(16, 200);
    FramePool pool;
    auto fill = pool.take(5, 3);
    ASSERT_TRUE(fill);
    Nv12Copy().copy(source.planes(), false, *fill);
    const VideoFrame& frame = *fill->frame;
    EXPECT_EQ(frame.lumaBytesPerRow(), 5);
    // Source rows are 8 bytes apart and the frame's 5, so 15 bytes in one run are the whole
    // picture; a padding byte would show as 99.
    for (int i = 0; i < 15; ++i)
        EXPECT_EQ(frame.luma()[i], 16);
    for (int i = 0; i < 12; ++i)
        EXPECT_EQ(frame.chroma()[i], 200);
}

}
