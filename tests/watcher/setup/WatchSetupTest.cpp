/*
 * Checks how WatchSetup::build turns a Settings value into the snapshot of rules, map, spots and
 * switches that watching goes by. Some values are passed on as they are, others are derived: the
 * rules from the sensitivity, the laptop flag from the width of the camera screen, the angle guess
 * from the stored field of view. storedFov and focalFor handle that angle before and beside build,
 * and a 0 or an angle out of range must mean "unknown" to them alike. WatchSpot, made from the
 * ignored entries, is tested on its own for which faces it matches.
 */
#include "platform/files/Defaults.h"
#include "platform/fake/screens/FakeScreens.h"
#include "watcher/setup/WatchSetup.h"

#include <gtest/gtest.h>

#include <QJsonValue>

namespace {

TEST(WatchSetup, TheDefaultSnapshotWatchesNothingAndGuesses70Degrees)
{
    const WatchSetup setup;
    EXPECT_EQ(setup.rules, WatchRules::forSensitivity(WatchSensitivity::maximum));
    EXPECT_TRUE(setup.map.screens.empty());
    EXPECT_TRUE(setup.spots.empty());
    EXPECT_FALSE(setup.report);
    EXPECT_TRUE(setup.wink);
    EXPECT_FALSE(setup.watching);
    EXPECT_FALSE(setup.laptop);
    EXPECT_EQ(setup.fovGuess, 70);
    // Ties the member defaults to what build derives from default settings: a default changed on
    // one side alone fails here.
    EXPECT_EQ(WatchSetup::build({}), setup) << "default settings build the default snapshot";
}

TEST(WatchSetup, RulesOfEachSensitivity)
{
    struct Case {
        WatchSensitivity sensitivity;
        WatchRules rules;
    };
    // The numbers are written out again, so a changed threshold has to be changed here too. From
    // maximum to strict, dwell and release grow while the margins and the pitch limit shrink;
    // strict alone needs eyes and does without bodies.
    const Case cases[] = {
        {WatchSensitivity::maximum,
         {.dwell = 0.05, .release = 0.5, .margin = 12, .marginWalking = 5, .maxPitch = 22, .minOpenness = 0.08,
          .needEyes = false, .bodies = true}},
        {WatchSensitivity::balanced,
         {.dwell = 0.12, .release = 0.7, .margin = 9, .marginWalking = 4, .maxPitch = 20, .minOpenness = 0.10,
          .needEyes = false, .bodies = true}},
        {WatchSensitivity::strict,
         {.dwell = 0.3, .release = 1.0, .margin = 6, .marginWalking = 3, .maxPitch = 18, .minOpenness = 0.12,
          .needEyes = true, .bodies = false}},
    };
    for (const Case& c : cases) {
        WatchSetup::Settings settings;
        settings.sensitivity = c.sensitivity;
        const WatchSetup setup = WatchSetup::build(settings);
        const auto name = WatchSensitivityInfo::name(c.sensitivity).toStdString();
        EXPECT_EQ(setup.rules, c.rules) << name;
        EXPECT_EQ(WatchRules::forSensitivity(c.sensitivity), c.rules) << name;
    }
}

TEST(WatchSetup, SwitchesAndMapAreTakenAsTheyStand)
{
    WatchSetup::Settings settings;
    settings.map = ScreenMap::current({FakeScreens::make(4, {0, 0, 1920, 1080}, QSizeF(600, 340))}, std::nullopt);
    settings.testing = true;
    settings.watchWink = true;
    settings.watchOn = false;
    const WatchSetup setup = WatchSetup::build(settings);
    EXPECT_EQ(setup.map, settings.map);
    EXPECT_TRUE(setup.report);
    EXPECT_TRUE(setup.wink);
    EXPECT_FALSE(setup.watching);
    EXPECT_FALSE(setup.gestures()) << "the camera runs for the test window only";

    // Nothing but this switch changes, so it is what gestures() was waiting for; the wink setting
    // was on already.
    settings.watchOn = true;
    EXPECT_TRUE(WatchSetup::build(settings).gestures());

    settings.testing = false;
    settings.watchWink = false;
    settings.watchOn = true;
    const WatchSetup other = WatchSetup::build(settings);
    EXPECT_FALSE(other.report);
    EXPECT_FALSE(other.wink);
    EXPECT_TRUE(other.watching);
}

TEST(WatchSetup, IgnoredEntriesBecomeSpots)
{
    WatchSetup::Settings settings;
    // An entry is a flat list of x, y, width, height and the learned flag, all as numbers.
    settings.ignored = {{0.1, 0.2, 0.3, 0.4, 1}, {0.5, 0.5, 0.1, 0.1, 0}, {0, 0, 0.2, 0.2, 0.5}};
    const WatchSetup setup = WatchSetup::build(settings);
    ASSERT_EQ(setup.spots.size(), 3u);
    EXPECT_EQ(setup.spots[0], (WatchSpot{QRectF(0.1, 0.2, 0.3, 0.4), true}));
    EXPECT_EQ(setup.spots[1], (WatchSpot{QRectF(0.5, 0.5, 0.1, 0.1), false}));
    EXPECT_TRUE(setup.spots[2].learned) << "any number but 0 marks a learned picture";
    // stored() must give back the entry it came from, or a spot would change when written and read
    // again.
    EXPECT_EQ(setup.spots[0].stored(), settings.ignored[0]);
    EXPECT_EQ(setup.spots[1].stored(), settings.ignored[1]);
}

TEST(WatchSetup, LaptopWhenTheCameraScreenIsNarrowerThan40Centimetres)
{
    const ScreenInfo laptopPanel = FakeScreens::make(1, {0, 0, 1440, 900}, QSizeF(300, 190), true);
    const ScreenInfo wide = FakeScreens::make(2, {1440, 0, 1920, 1080}, QSizeF(600, 340));
    // 1600 points at a quarter millimetre: exactly 0.4 m.
    const ScreenInfo fortyCentimetres = FakeScreens::make(3, {0, 0, 1600, 1000});
    struct Case {
        const char* what;
        ScreenMap map;
        bool laptop;
    };
    // The camera's screen decides, not the first in the list: the wide screen comes first in one
    // row and the laptop's panel in the other. The limit itself is excluded, so 1600 x 0.00025 =
    // 0.4 m is no laptop, and neither is a map without screens.
    const Case cases[] = {
        {"built-in camera on the laptop's panel", ScreenMap::current({wide, laptopPanel}, std::nullopt), true},
        {"external camera on the wide screen", ScreenMap::current({laptopPanel, wide}, 2), false},
        {"a screen exactly 0.4 m wide", ScreenMap::current({fortyCentimetres}, std::nullopt), false},
        {"no screens", ScreenMap{}, false},
    };
    for (const Case& c : cases) {
        WatchSetup::Settings settings;
        settings.map = c.map;
        EXPECT_EQ(WatchSetup::build(settings).laptop, c.laptop) << c.what;
    }
}

TEST(WatchSetup, FieldOfViewSetsTheGuessAndTheFocalLength)
{
    struct Case {
        double watchFov;
        double guess;
        std::optional<double> focal;
    };
    // The focal length is in picture widths, 0.5 / tan(angle / 2): 60 degrees give about 0.866. An
    // angle out of range gives no focal length and leaves the guess at 70, so the two results have
    // to agree on the range.
    const Case cases[] = {
        {0, 70, std::nullopt},       // absent
        {20, 70, std::nullopt},      // too narrow to be meant
        {-90, 70, std::nullopt},
        {90, 90, 0.5},               // 0.5 / tan(45 degrees)
        {60, 60, 0.5 / std::tan(30 * M_PI / 180)},
        {180, 70, std::nullopt},     // would give a focal length of 0
        {250, 70, std::nullopt},     // would give a negative one
    };
    for (const Case& c : cases) {
        WatchSetup::Settings settings;
        settings.watchFov = c.watchFov;
        EXPECT_EQ(WatchSetup::build(settings).fovGuess, c.guess) << c.watchFov;
        const auto focal = WatchSetup::focalFor(c.watchFov);
        ASSERT_EQ(focal.has_value(), c.focal.has_value()) << c.watchFov;
        if (focal) {
            EXPECT_NEAR(*focal, *c.focal, 1e-12) << c.watchFov;
        }
    }
}

TEST(WatchSetup, StoredFieldOfViewIsANumberOrNothing)
{
    Defaults defaults;
    EXPECT_EQ(WatchSetup::storedFov(defaults), 0) << "absent";
    defaults.set(QStringLiteral("watchFOV"), 78.5);
    EXPECT_EQ(WatchSetup::storedFov(defaults), 78.5);
    // Text is refused even if it reads as a number. The resulting 0 is the same as for an absent
    // value, which build turns into the guess of 70.
    defaults.set(QStringLiteral("watchFOV"), QStringLiteral("90"));
    EXPECT_EQ(WatchSetup::storedFov(defaults), 0) << "text is not a number";
}

TEST(WatchSpot, AFaceMatchesASpotOfAboutItsSizeAndPlace)
{
    const WatchSpot spot{QRectF(0.4, 0.4, 0.2, 0.2), true};
    struct Case {
        const char* what;
        QRectF face;
        bool matches;
    };
    // The width ratio must lie between about 0.7 and 1.43, and the centres within 0.4 of the
    // larger width. The two size rows, 0.139 / 0.2 = 0.695 and 0.287 / 0.2 = 1.435, keep their
    // centres almost in place so that size alone decides. For two boxes 0.2 wide the limit is
    // 0.08, between the shifts of 0.079 and 0.081. The last face is 0.095 off, which its own width
    // of 0.25 allows, as 0.4 x 0.25 = 0.1.
    const Case cases[] = {
        {"the same box", QRectF(0.4, 0.4, 0.2, 0.2), true},
        {"a little smaller", QRectF(0.42, 0.42, 0.15, 0.15), true},
        {"under 0.7 of the width", QRectF(0.43, 0.43, 0.139, 0.139), false},
        {"over 1.43 of the width", QRectF(0.356, 0.356, 0.287, 0.287), false},
        {"centre just within 0.4 of the width", QRectF(0.479, 0.4, 0.2, 0.2), true},
        {"centre just beyond", QRectF(0.481, 0.4, 0.2, 0.2), false},
        {"a larger face allows more", QRectF(0.47, 0.375, 0.25, 0.25), true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(spot.matches(c.face), c.matches) << c.what;

    // Without a least width, the ratio to a spot of width 0 would be a division by zero.
    const WatchSpot tiny{QRectF(0.5, 0.5, 0, 0), false};
    EXPECT_TRUE(tiny.matches(QRectF(0.4995, 0.4995, 0.001, 0.001))) << "a spot of no width counts as 0.001 wide";
}

} // namespace
