#include "watcher/identity/prints/PrintCrop.h"

#include <gtest/gtest.h>

namespace {

TEST(PrintCrop, ASquareALittleSmallerThanTheFaceAndLowered)
{
    // In 640 x 480 the box is 128 x 144 pixels centred at (320, 264): the square
    // is 0.92 x 144 = 132.48 wide, centred 5 % of 144 = 7.2 pixels lower.
    const auto crop = PrintCrop::of(QRectF(0.4, 0.4, 0.2, 0.3), 640, 480);
    ASSERT_TRUE(crop);
    EXPECT_NEAR(crop->x(), (320 - 66.24) / 640, 1e-9);
    EXPECT_NEAR(crop->y(), (264 - 66.24 - 7.2) / 480, 1e-9);
    EXPECT_NEAR(crop->width(), 132.48 / 640, 1e-9);
    EXPECT_NEAR(crop->height(), 132.48 / 480, 1e-9);
}

TEST(PrintCrop, TooSmallFacesAndCropsGiveNothing)
{
    struct Case {
        const char* what;
        QRectF box;
        bool printed;
    };
    const Case cases[] = {
        // 0.92 x 26 = 23.9 pixels, then 0.92 x 27 = 24.8.
        {"a face of 23.9 pixels", QRectF(0.5, 0.5, 26.0 / 640, 26.0 / 480), false},
        {"a face of 24.8 pixels", QRectF(0.5, 0.5, 27.0 / 640, 27.0 / 480), true},
        // Half of a 40-pixel square hangs off the left edge: 18.4 pixels stay.
        {"a face mostly beyond the left edge", QRectF(-20.0 / 640, 0.5, 40.0 / 640, 40.0 / 480), false},
        {"a face cut by the left edge", QRectF(-10.0 / 640, 0.5, 60.0 / 640, 60.0 / 480), true},
        {"a face beyond the top", QRectF(0.5, 1.0 - 10.0 / 480, 40.0 / 640, 40.0 / 480), false},
        {"an empty box", QRectF(0.5, 0.5, 0, 0), false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PrintCrop::of(c.box, 640, 480).has_value(), c.printed) << c.what;
}

TEST(PrintCrop, ACropAtTheEdgeIsClippedToTheFrame)
{
    const auto crop = PrintCrop::of(QRectF(-0.05, 0.3, 0.2, 0.3), 640, 480);
    ASSERT_TRUE(crop);
    EXPECT_EQ(crop->x(), 0);
    EXPECT_GT(crop->width(), 0);
    EXPECT_LE(crop->x() + crop->width(), 1);
}

TEST(PrintCrop, AnEmptyFrameGivesNothing)
{
    EXPECT_FALSE(PrintCrop::of(QRectF(0.4, 0.4, 0.2, 0.3), 0, 0));
}

}  // namespace
