// The small map of the screens: scaled to fill the view's inner area the
// tighter way, centred on it, with the camera and each look's dot.
#include "windows/ScreenMapView.h"

#include <gtest/gtest.h>

namespace {

// The window's map: 688 × 130, so the inner area is 672 × 86 at (8, 22).
const QRectF kBounds(0, 0, 688, 130);

// Positions are in metres from the camera, with y growing upwards. Starting at -height puts the
// top edge at 0, level with the camera, and x is the screen's left edge.
ScreenMap::Screen screen(uint32_t id, double x, double width, double height, bool camera)
{
    return {id, QStringLiteral("screen %1").arg(id), {x, -height, width, height}, camera};
}

// The aim lies on the same sideways axis as the screens, with 0 at the camera; nullopt is a face
// whose aim isn't known.
WatchFace looker(int64_t id, WatchFace::Role role, std::optional<double> aim)
{
    WatchFace f;
    f.id = id;
    f.role = role;
    f.aim = aim;
    return f;
}

// Compares with a small tolerance because the expected values come from a divided scale and rarely
// match to the last bit.
void expectRect(const QRectF& actual, const QRectF& expected)
{
    EXPECT_NEAR(actual.left(), expected.left(), 1e-6);
    EXPECT_NEAR(actual.top(), expected.top(), 1e-6);
    EXPECT_NEAR(actual.width(), expected.width(), 1e-6);
    EXPECT_NEAR(actual.height(), expected.height(), 1e-6);
}

TEST(ScreenMapView, OneLaptopScreenFillsTheHeightAndSitsInTheMiddle)
{
    ScreenMap map;
    map.screens = {screen(1, -0.15, 0.30, 0.19, true)};
    const auto drawn = ScreenMapView::layout(map, {}, kBounds);
    // From 0.03 above the camera down to the screen's bottom edge: 0.22 m in 86 points.
    const double s = 86 / 0.22;
    // The smaller of two scales wins, so that everything fits: the width would allow 672 / 0.30 =
    // 2240 points per metre, the height only 86 / 0.22, about 391.
    EXPECT_NEAR(drawn.scale, s, 1e-9);
    ASSERT_EQ(drawn.screens.size(), 1u);
    const double middleY = 22 + 43;
    // The 0.22 m run from 0.03 above the top edge to 0.19 below it, so their middle is 0.08 below
    // that edge. This middle is placed at y 65, the centre of the inner area.
    expectRect(drawn.screens[0], QRectF(344 - 0.15 * s, middleY - 0.08 * s, 0.30 * s, 0.19 * s));
    EXPECT_NEAR(drawn.screens[0].bottom(), 130 - 22, 1e-6);
    EXPECT_NEAR(drawn.camera.x(), 344, 1e-9);
    EXPECT_NEAR(drawn.camera.y(), drawn.screens[0].top(), 1e-9) << "the camera sits on the screen's top edge";
}

TEST(ScreenMapView, TwoScreensSideBySideKeepTheirGapAndOneScale)
{
    ScreenMap map;
    // The first screen ends at 0.30 and the second starts at 0.32, hence the gap of 0.02. Height
    // sets the scale again: 86 / 0.37 is about 232, against 672 / 1.22, about 551.
    map.screens = {screen(1, -0.30, 0.60, 0.34, true), screen(2, 0.32, 0.60, 0.34, false)};
    const auto drawn = ScreenMapView::layout(map, {}, kBounds);
    ASSERT_EQ(drawn.screens.size(), 2u);
    const QRectF& left = drawn.screens[0];
    const QRectF& right = drawn.screens[1];
    EXPECT_NEAR(left.width(), right.width(), 1e-9);
    EXPECT_NEAR(left.top(), right.top(), 1e-9);
    EXPECT_NEAR(right.left() - left.right(), 0.02 * drawn.scale, 1e-9);
    // Both together are centred in the inner area.
    EXPECT_NEAR((left.left() + right.right()) / 2, 344, 1e-9);
    // The screens are centred as a group, not around the camera, which therefore stands left of
    // the middle here.
    EXPECT_NEAR(drawn.camera.x(), left.center().x(), 1e-9);
}

TEST(ScreenMapView, AWideRowOfScreensFillsTheWidthInstead)
{
    ScreenMap map;
    // The list isn't in order from left to right: the third screen is leftmost at -0.92 and the
    // fourth ends at 1.54, which makes 2.46 in all. The results keep the order of the list, so
    // index 2 touches the left side and index 3 the right.
    map.screens = {screen(1, -0.3, 0.6, 0.19, true), screen(2, 0.32, 0.6, 0.19, false),
                   screen(3, -0.92, 0.6, 0.19, false), screen(4, 0.94, 0.6, 0.19, false)};
    const auto drawn = ScreenMapView::layout(map, {}, kBounds);
    EXPECT_NEAR(drawn.scale, 672 / 2.46, 1e-9);
    EXPECT_NEAR(drawn.screens[2].left(), 8, 1e-9);
    EXPECT_NEAR(drawn.screens[3].right(), 680, 1e-9);
}

TEST(ScreenMapView, LooksBeyondTheMapDrawAtTheViewsSide)
{
    ScreenMap map;
    map.screens = {screen(1, -0.15, 0.30, 0.19, true)};
    const auto drawn = ScreenMapView::layout(
        map,
        {looker(1, WatchFace::Role::looking, 5.0), looker(2, WatchFace::Role::counting, -5.0),
         looker(3, WatchFace::Role::away, 0.0), looker(4, WatchFace::Role::you, 0.0),
         looker(5, WatchFace::Role::away, std::nullopt)},
        kBounds);
    // Five faces give three dots, in the order of the list. Checking the count first keeps the
    // indexing below within bounds.
    ASSERT_EQ(drawn.dots.size(), 3u) << "the user's own look and faces without an aim get no dot";
    // An aim of 5 m is far off the map, so the dot is held at the inner area's side, 8 or 680.
    // Dots lie at half its height, 22 + 43 = 65.
    EXPECT_EQ(drawn.dots[0].centre, QPointF(680, 65));
    EXPECT_EQ(drawn.dots[0].role, WatchFace::Role::looking);
    EXPECT_EQ(drawn.dots[1].centre, QPointF(8, 65));
    EXPECT_NEAR(drawn.dots[2].centre.x(), 344, 1e-9);
    EXPECT_EQ(drawn.dots[2].role, WatchFace::Role::away);
}

TEST(ScreenMapView, AMapWithoutScreensDrawsNothing)
{
    // The look has a valid aim, yet without screens there is no extent to take a scale from, so
    // its dot is left out as well.
    const auto drawn = ScreenMapView::layout(ScreenMap{}, {looker(1, WatchFace::Role::looking, 0.0)}, kBounds);
    EXPECT_TRUE(drawn.screens.empty());
    EXPECT_TRUE(drawn.dots.empty());
}

} // namespace
