/*
 * Checks one screen's stack of cover layers by itself, without the controller: how dress() turns
 * strength, look and reduced transparency into layers, radii and tints, and what it does when the
 * compositor cannot blur. A test sets the preferences, asks the Fixture for a stack placed over
 * the frame, dresses it and reads the fake surfaces. The stack reads the preferences anew on each
 * dress(), so a test changes a setting and dresses again to see the effect. Opacity is set by the
 * tests themselves where a visible cover is needed.
 */
#include "cover/ScreenBlur.h"

#include "settings/Prefs.h"
#include "support/FakeWorld.h"
#include "platform/fake/screens/FakeCoverBackend.h"
#include "platform/fake/screens/FakeScreens.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

const QRect frame(0, 0, 1920, 1080);

struct Fixture {
    FakeWorld world{{FakeScreens::make(1, frame)}};
    Prefs& prefs = world.prefs;
    FakeCoverBackend& backend = world.coverBackend;
    // Exists for its side effect: its initialiser switches compositing on before any stack is
    // made. It must stay below backend, which it uses.
    bool compositing = (backend.compositing_ = true);

    // Places the stack but does not dress it, so preferences may still change before dress(). The
    // stack goes on using the fixture's preferences and backend, so it must be destroyed before
    // the fixture.
    std::unique_ptr<ScreenBlur> stack()
    {
        auto blur = std::make_unique<ScreenBlur>(backend, prefs);
        blur->cover(frame);
        return blur;
    }
    FakeCoverSurface& surface(const ScreenBlur& blur, size_t i)
    {
        // The cast holds because the stack gets its surfaces from the fake backend. Index 0 is the
        // top layer, higher ones lie below it.
        return static_cast<FakeCoverSurface&>(blur.windows()[i]->surface());
    }
};

struct DressCase {
    const char* name;
    int strength;
    Look look;
    bool reduceTransparency;
    int layers;
    int radius;
    QColor tint;
};

class ScreenBlurDress : public ::testing::TestWithParam<DressCase> {};

TEST_P(ScreenBlurDress, LayersRadiusAndTints)
{
    const auto& c = GetParam();
    Fixture f;
    f.prefs.setStrength(c.strength);
    f.prefs.setLook(c.look);
    f.backend.setReduceTransparency(c.reduceTransparency);
    auto blur = f.stack();
    blur->dress();

    EXPECT_EQ(blur->used(), c.layers);
    ASSERT_EQ(blur->windows().size(), size_t(c.layers)) << "no window beyond the layers in use";
    EXPECT_EQ(f.surface(*blur, 0).tint(), c.tint);
    for (int i = 0; i < c.layers; ++i) {
        auto& layer = f.surface(*blur, size_t(i));
        EXPECT_EQ(layer.radius(), c.radius) << i;
        EXPECT_FALSE(layer.frostedShown()) << i;
        EXPECT_EQ(layer.frame(), frame) << i;
        EXPECT_EQ(layer.opacity(), 0.0) << "dressing leaves opacity to the controller";
        if (i > 0) {
            EXPECT_EQ(layer.tint(), CoverWindow::hairline()) << i;
        }
    }
    EXPECT_EQ(f.backend.snapshots(), 0) << "no picture while the compositor blurs";
}

// The blurred rows fit a radius of 2.4 times the strength divided by the square root of the
// layers: 70 gives 168 on one layer, 150 gives 360 / 1.73, about 208, on three, and 200 gives 480
// / 2 = 240 on four. Solid and reduced transparency need no blur, so even strength 200 leaves one
// layer of radius 1.
INSTANTIATE_TEST_SUITE_P(
    Table, ScreenBlurDress,
    ::testing::Values(DressCase{"DarkDefault", 70, Look::dark, false, 1, 168, QColor::fromRgbF(0, 0, 0, 0.4f)},
                      DressCase{"LightWeak", 10, Look::light, false, 1, 24, QColor(244, 245, 248, 166)},
                      DressCase{"ClearStrong", 150, Look::clear, false, 3, 208, QColor(0, 0, 0, 15)},
                      DressCase{"DarkStrongest", 200, Look::dark, false, 4, 240, QColor::fromRgbF(0, 0, 0, 0.4f)},
                      DressCase{"Solid", 200, Look::solid, false, 1, 1, QColor(14, 16, 21)},
                      DressCase{"ReducedTransparency", 200, Look::light, true, 1, 1, QColor(14, 16, 21)}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ScreenBlur, LoweringTheStrengthKeepsSpareLayersOff)
{
    Fixture f;
    f.prefs.setStrength(200);
    auto blur = f.stack();
    blur->dress();
    // Plays the controller's part and makes all four layers visible, so that the zeros checked
    // below must come from dress(). It leaves the opacity of a layer in use alone but turns off
    // one that it no longer needs.
    for (size_t i = 0; i < 4; ++i)
        f.surface(*blur, i).setOpacity(1);

    f.prefs.setStrength(70);
    blur->dress();
    EXPECT_EQ(blur->used(), 1);
    ASSERT_EQ(blur->windows().size(), 4u);
    EXPECT_EQ(f.surface(*blur, 0).opacity(), 1.0);
    EXPECT_EQ(f.surface(*blur, 0).radius(), 168);
    for (size_t i = 1; i < 4; ++i) {
        auto& spare = f.surface(*blur, i);
        EXPECT_EQ(spare.opacity(), 0.0);
        EXPECT_EQ(spare.radius(), 1);
        EXPECT_EQ(spare.tint(), QColor(Qt::transparent));
        EXPECT_TRUE(spare.orderedIn()) << "spare layers stay in the stack";
    }
}

// Three ways to lose the live blur: it is not there, it is there but fails when used, or the
// windows have no number to ask for it with. All must end in the same frosted picture.
struct FallbackCase {
    const char* name;
    bool available;
    bool fails;
    bool noWindowNumbers;
};

class ScreenBlurFallback : public ::testing::TestWithParam<FallbackCase> {};

TEST_P(ScreenBlurFallback, FrostedPictureUnderTheTintWhateverTheStrength)
{
    const auto& c = GetParam();
    for (int strength : {10, 70, 200}) {
        Fixture f;
        f.backend.blurAvailable_ = c.available;
        f.backend.blurFails_ = c.fails;
        f.backend.noWindowNumbers_ = c.noWindowNumbers;
        f.prefs.setStrength(strength);
        auto blur = f.stack();
        blur->dress();
        for (int i = 0; i < blur->used(); ++i) {
            auto& layer = f.surface(*blur, size_t(i));
            EXPECT_TRUE(layer.frostedShown()) << strength << " layer " << i;
            EXPECT_FALSE(layer.frosted().isNull());
            EXPECT_EQ(layer.radius(), 1);
        }
        EXPECT_EQ(f.surface(*blur, 0).tint(), ScreenBlur::tint(Look::dark));
        // At strength 200 four layers show a picture, yet the screen is read once for all of them.
        EXPECT_EQ(f.backend.snapshots(), 1) << "one picture per stack";

        // Back to a working compositor: the picture goes away.
        f.backend.blurAvailable_ = true;
        f.backend.blurFails_ = false;
        // The missing window numbers are not restored above, so in that case the live blur still
        // cannot work and there is nothing to check.
        if (!c.noWindowNumbers) {
            blur->dress();
            EXPECT_FALSE(f.surface(*blur, 0).frostedShown());
            EXPECT_TRUE(blur->windows()[0]->hasFallback()) << "kept once made";
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Table, ScreenBlurFallback,
                         ::testing::Values(FallbackCase{"Missing", false, false, false},
                                           FallbackCase{"Failing", true, true, false},
                                           FallbackCase{"NoWindowNumber", true, false, true}),
                         [](const auto& info) { return std::string(info.param.name); });

// How much of a page survives in a picture: the spread of its grey levels.
double contrast(const QImage& picture)
{
    const QImage grey = picture.convertToFormat(QImage::Format_Grayscale8);
    double sum = 0;
    double squares = 0;
    const double count = double(grey.width()) * grey.height();
    for (int y = 0; y < grey.height(); ++y)
        for (int x = 0; x < grey.width(); ++x) {
            const double v = grey.constScanLine(y)[x];
            sum += v;
            squares += v * v;
        }
    const double mean = sum / count;
    // The standard deviation: a flat picture gives 0, one half black and half white gives 127.5.
    // Rounding can push the difference slightly below zero for a flat picture, and the root of
    // that would be NaN.
    return std::sqrt(std::max(0.0, squares / count - mean * mean));
}

// A page of text: dark lines 12 pixels high every 36, in blocks of words.
QImage page()
{
    QImage image(frame.size(), QImage::Format_RGB32);
    image.fill(Qt::white);
    // Each block of 90 pixels is followed by a gap of 50, each line of 12 by one of 24, so there
    // is contrast in both directions for the blur to remove. The bounds keep whole blocks inside
    // the image.
    for (int y = 40; y + 12 < image.height(); y += 36)
        for (int x = 60; x + 90 < image.width(); x += 140)
            for (int row = y; row < y + 12; ++row)
                for (int column = x; column < x + 90; ++column)
                    image.setPixel(column, row, 0xff202020);
    return image;
}

// Without the compositor's blur the frosted picture follows the strength, its
// radius and, above 100 %, its layers: a weaker blur keeps more of the page.
TEST(ScreenBlur, TheFrostedPictureFollowsTheStrength)
{
    // Lets the first strength pass whatever it keeps; after that each one must keep strictly less
    // than the one before, also across 100, where further layers come in.
    double weaker = std::numeric_limits<double>::infinity();
    for (int strength : {10, 40, 70, 100, 150, 200}) {
        Fixture f;
        f.backend.blurAvailable_ = false;
        f.backend.snapshotPicture_ = page();
        f.prefs.setStrength(strength);
        auto blur = f.stack();
        blur->dress();
        const double kept = contrast(f.surface(*blur, 0).frosted());
        EXPECT_LT(kept, weaker) << strength << " % keeps less of the page than a weaker strength";
        weaker = kept;
    }
}

// A change of strength while the screen is blurred frosts the picture taken
// before again, without reading the covered screen.
TEST(ScreenBlur, StrengthChangedWhileBlurredFrostsAgain)
{
    Fixture f;
    f.backend.blurAvailable_ = false;
    f.backend.snapshotPicture_ = page();
    f.prefs.setStrength(10);
    auto blur = f.stack();
    blur->dress();
    // A QImage shares its pixels until one side changes, so this copy still holds the weak
    // frosting after the surface gets a new picture.
    const QImage before = f.surface(*blur, 0).frosted();
    // Makes the cover visible, as it is on a blurred screen, where a new snapshot would contain
    // the cover.
    f.surface(*blur, 0).setOpacity(1);

    f.prefs.setStrength(200);
    blur->dress();
    EXPECT_LT(contrast(f.surface(*blur, 0).frosted()), contrast(before));
    EXPECT_EQ(f.backend.snapshots(), 1);
}

TEST(ScreenBlur, SolidNeedsNoPictureAndStripClearsEverything)
{
    Fixture f;
    f.backend.blurAvailable_ = false;
    f.prefs.setLook(Look::solid);
    auto blur = f.stack();
    blur->dress();
    EXPECT_FALSE(f.surface(*blur, 0).frostedShown());
    EXPECT_EQ(f.backend.snapshots(), 0);

    // The stack has no picture yet, since solid never asked for one, and its opacity is still 0,
    // so this dress() can read the screen.
    f.prefs.setLook(Look::dark);
    blur->dress();
    ASSERT_TRUE(f.surface(*blur, 0).frostedShown());
    blur->strip();
    EXPECT_FALSE(f.surface(*blur, 0).frostedShown());
    EXPECT_EQ(f.surface(*blur, 0).tint(), QColor(Qt::transparent));
}

}
