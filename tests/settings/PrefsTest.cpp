/*
 * Checks the settings store from both sides: how stored JSON values, including malformed ones,
 * load into typed settings, and what the setters write and announce. Each test fills a Defaults
 * store through Fixture, builds Prefs over it, then compares getters, raw stored values and the
 * recorded change keys. Building Prefs can itself write, because it converts old sensitivity names
 * once and marks that with watchSensitivityV2. Tests about loading a sensitivity therefore set
 * that mark beforehand.
 */
#include "settings/Prefs.h"

#include "platform/files/Defaults.h"
#include "platform/fake/screens/FakeScreens.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

// A store over the given stored values, with recorded Prefs.changed keys.
struct Fixture {
    // Values go into the store before any Prefs exists, so the constructor finds them as it would
    // those of an earlier run.
    explicit Fixture(const QJsonObject& stored = {})
    {
        for (auto it = stored.begin(); it != stored.end(); ++it)
            defaults.set(it.key(), it.value());
    }
    // Builds the store on the first call and returns the same one afterwards. The one-time
    // conversion of old names runs at that first call, so stored values meant to take part in it
    // must be in place by then.
    Prefs& prefs()
    {
        if (!built) {
            built = std::make_unique<Prefs>(defaults, screens);
            // The handler keeps a pointer to this fixture, so the fixture must stay where it is
            // once the store is built.
            QObject::connect(built.get(), &Prefs::changed, [this](const QString& key) { posted.push_back(key); });
        }
        return *built;
    }

    Defaults defaults;
    // Two screens side by side: id 1 covers x from 0 to 1919 and id 2 starts at 1920, so a pointer
    // at x = 2000 is on screen 2.
    FakeScreens screens{{FakeScreens::make(1, {0, 0, 1920, 1080}), FakeScreens::make(2, {1920, 0, 1920, 1080})}};
    std::vector<QString> posted;
    // Declared last so that it is destroyed first, while the defaults, the screens and the list
    // its handler writes to still exist.
    std::unique_ptr<Prefs> built;
};

// A JSON document holds an array or an object at its top level, so a bare value such as 5 is
// wrapped as [5] and taken out again.
QJsonValue parse(const char* json) { return QJsonDocument::fromJson(QByteArray("[") + json + "]").array().at(0); }

struct IntegerCase {
    const char* key;
    const char* stored;
    int expected;
};

class PrefsIntegerLoad : public ::testing::TestWithParam<IntegerCase> {};

TEST_P(PrefsIntegerLoad, ClampsOnLoadAndKeepsStoredValue)
{
    const auto& c = GetParam();
    Fixture f({{c.key, parse(c.stored)}});
    Prefs& prefs = f.prefs();
    // Any key other than the first two reads idleOpacity, so a table row for a new setting needs
    // its own branch here.
    const int loaded = QString(c.key) == "strength" ? prefs.strength()
                       : QString(c.key) == "buttonSize" ? prefs.buttonSize()
                                                        : prefs.idleOpacity();
    EXPECT_EQ(loaded, c.expected);
    EXPECT_EQ(f.defaults.object(c.key), parse(c.stored)) << "loading must not rewrite the stored value";
}

// The ranges are 10 to 200 for strength, 0 to 2 for buttonSize and 20 to 100 for idleOpacity.
// Fractions are cut off, 1.9 giving 1. Text loads as the minimum 10, not as the default 70 that an
// absent strength gets.
INSTANTIATE_TEST_SUITE_P(Table, PrefsIntegerLoad,
                         ::testing::Values(IntegerCase{"strength", "5", 10}, IntegerCase{"strength", "250", 200},
                                           IntegerCase{"strength", "120", 120}, IntegerCase{"strength", "1e300", 200},
                                           IntegerCase{"strength", "-1e300", 10}, IntegerCase{"strength", "\"x\"", 10},
                                           IntegerCase{"buttonSize", "-1", 0}, IntegerCase{"buttonSize", "3", 2},
                                           IntegerCase{"buttonSize", "1.9", 1}, IntegerCase{"idleOpacity", "10", 20},
                                           IntegerCase{"idleOpacity", "150", 100}));

TEST(Prefs, AbsentValuesGiveTheDefaults)
{
    Fixture f;
    Prefs& p = f.prefs();
    EXPECT_EQ(p.strength(), 70);
    EXPECT_EQ(p.look(), Look::dark);
    EXPECT_TRUE(p.animations());
    EXPECT_EQ(p.blurScope(), BlurScope::all);
    EXPECT_TRUE(p.chosenScreens().empty());
    EXPECT_TRUE(p.buttonOn());
    EXPECT_TRUE(p.buttonEveryScreen());
    EXPECT_EQ(p.buttonSize(), 1);
    EXPECT_EQ(p.idleOpacity(), 60);
    EXPECT_TRUE(p.muteSound() && p.pauseMedia() && p.resumeMedia());
    EXPECT_FALSE(p.watchOn());
    // With neither the value nor the watchSensitivityV2 mark stored, the conversion at
    // construction yields maximum.
    EXPECT_EQ(p.watchSensitivity(), WatchSensitivity::maximum);
    EXPECT_TRUE(p.watchShowAgain());
    EXPECT_TRUE(p.watchCamera().isEmpty());
    EXPECT_EQ(p.watchCameraScreen(), 0u);
    EXPECT_TRUE(p.watchIgnored().empty());
    EXPECT_FALSE(p.watchLog());
    EXPECT_TRUE(p.watchWink());
    EXPECT_TRUE(f.posted.empty()) << "building the store posts nothing";
}

TEST(Prefs, UnknownEnumerationNamesFallBack)
{
    // The mark keeps the conversion from running. Without it "careful" would be taken as an old
    // name and become strict instead of falling back to maximum.
    Fixture f({{"style", "frosted"}, {"blurScope", "some"}, {"watchSensitivityV2", true}, {"watchSensitivity", "careful"}});
    EXPECT_EQ(f.prefs().look(), Look::dark);
    EXPECT_EQ(f.prefs().blurScope(), BlurScope::all);
    EXPECT_EQ(f.prefs().watchSensitivity(), WatchSensitivity::maximum);
}

TEST(Prefs, KnownEnumerationNamesLoad)
{
    // Here too the mark matters: without it "balanced" would be converted to maximum.
    Fixture f({{"style", "solid"}, {"blurScope", "chosen"}, {"watchSensitivityV2", true}, {"watchSensitivity", "balanced"}});
    EXPECT_EQ(f.prefs().look(), Look::solid);
    EXPECT_EQ(f.prefs().blurScope(), BlurScope::chosen);
    EXPECT_EQ(f.prefs().watchSensitivity(), WatchSensitivity::balanced);
}

struct ArrayCase {
    const char* name;
    const char* chosenScreens;
    std::vector<uint32_t> expected;
};

class PrefsChosenScreensLoad : public ::testing::TestWithParam<ArrayCase> {};

// One element of the wrong type empties the whole list, so [1, "2"] does not load as {1}. Numbers
// are converted one by one: -1 wraps to 4294967295 and 2.7 becomes 2.
TEST_P(PrefsChosenScreensLoad, Table)
{
    Fixture f({{"chosenScreens", parse(GetParam().chosenScreens)}});
    EXPECT_EQ(f.prefs().chosenScreens(), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Table, PrefsChosenScreensLoad,
    ::testing::Values(ArrayCase{"numbers", "[1, 4294967295]", {1, 4294967295u}},
                      ArrayCase{"textElement", "[1, \"2\"]", {}}, ArrayCase{"notArray", "7", {}},
                      // Out-of-range numbers wrap or drop to 0 without undefined behaviour.
                      ArrayCase{"negative", "[-1]", {4294967295u}}, ArrayCase{"huge", "[1e20]", {2643984384u}},
                      ArrayCase{"fraction", "[2.7]", {2}}),
    [](const auto& info) { return std::string(info.param.name); });

// NaN and infinity have no integer value and give 0. Ordinary values wrap modulo 2^32, so
// 4294967296 + 5 gives 5.
TEST(Prefs, OutOfRangeNumbersNeverOverflow)
{
    EXPECT_EQ(Prefs::toUInt32(std::numeric_limits<double>::quiet_NaN()), 0u);
    EXPECT_EQ(Prefs::toUInt32(std::numeric_limits<double>::infinity()), 0u);
    EXPECT_EQ(Prefs::toUInt32(-1), 4294967295u);
    EXPECT_EQ(Prefs::toUInt32(4294967296.0 + 5), 5u);
    // Beyond int64 the value saturates before it wraps.
    EXPECT_NO_FATAL_FAILURE(Prefs::toUInt32(1e300));
    EXPECT_NO_FATAL_FAILURE(Prefs::toUInt32(-1e300));
}

// The text "42" is not converted to a number and gives 0, the same as an absent value, while -1
// wraps as it does in the list of chosen screens.
TEST(Prefs, WatchCameraScreenTakesNumbersOnly)
{
    EXPECT_EQ(Fixture({{"watchCameraScreen", 42}}).prefs().watchCameraScreen(), 42u);
    EXPECT_EQ(Fixture({{"watchCameraScreen", "42"}}).prefs().watchCameraScreen(), 0u);
    EXPECT_EQ(Fixture({{"watchCameraScreen", -1}}).prefs().watchCameraScreen(), 4294967295u);
}

struct IgnoredCase {
    const char* name;
    const char* stored;
    std::vector<Prefs::Spot> expected;
};

class PrefsWatchIgnoredLoad : public ::testing::TestWithParam<IgnoredCase> {};

TEST_P(PrefsWatchIgnoredLoad, Table)
{
    Fixture f({{"watchIgnored", parse(GetParam().stored)}});
    EXPECT_EQ(f.prefs().watchIgnored(), GetParam().expected);
}

// A spot is five numbers. An inner array of another length is dropped alone, so [1,2] leaves its
// neighbour in place, but a text element discards the whole list. A flat list of five numbers is
// not taken as one spot.
INSTANTIATE_TEST_SUITE_P(
    Table, PrefsWatchIgnoredLoad,
    ::testing::Values(IgnoredCase{"fiveAndTwo", "[[0.1,0.2,0.3,0.4,1],[1,2]]", {{0.1, 0.2, 0.3, 0.4, 1}}},
                      IgnoredCase{"textElement", "[[0.1,0.2,0.3,0.4,1],[\"a\"]]", {}},
                      IgnoredCase{"flatNumbers", "[1,2,3,4,5]", {}}, IgnoredCase{"notArray", "{}", {}},
                      IgnoredCase{"orderKept", "[[1,1,1,1,0],[2,2,2,2,1]]", {{1, 1, 1, 1, 0}, {2, 2, 2, 2, 1}}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Prefs, OnlyTheNewestIgnoredSpotsAreKept)
{
    // Five more than the limit. Each spot carries its index as its first number, which shows later
    // which ones survived.
    const size_t stored = Prefs::maxIgnoredSpots + 5;
    QJsonArray spots;
    std::vector<Prefs::Spot> all;
    for (size_t i = 0; i < stored; ++i) {
        all.push_back({double(i), 0.5, 0.1, 0.1, 1});
        spots.append(QJsonArray{double(i), 0.5, 0.1, 0.1, 1});
    }
    // New spots are at the end of the list, so trimming takes from the front.
    const std::vector<Prefs::Spot> newest(all.end() - Prefs::maxIgnoredSpots, all.end());
    Fixture f({{"watchIgnored", spots}});
    EXPECT_EQ(f.prefs().watchIgnored(), newest);

    // The limit holds on writing as well: the stored array is cut too, and its first spot is
    // number 5 because 0 to 4 were dropped.
    f.prefs().setWatchIgnored(all);
    EXPECT_EQ(f.prefs().watchIgnored(), newest);
    EXPECT_EQ(f.defaults.object("watchIgnored")->toArray().size(), qsizetype(Prefs::maxIgnoredSpots));
    EXPECT_EQ(f.defaults.object("watchIgnored")->toArray().first().toArray().first().toDouble(), 5);
}

// Expected is the name found in the store after the first build, not an enumeration value.
struct MigrationCase {
    const char* stored; // nullptr: absent
    const char* expected;
};

class PrefsMigration : public ::testing::TestWithParam<MigrationCase> {};

TEST_P(PrefsMigration, FirstLaunchMapsOldNames)
{
    QJsonObject stored;
    if (GetParam().stored)
        stored.insert("watchSensitivity", GetParam().stored);
    Fixture f(stored);
    // Called only for its effect: building the store performs the conversion.
    f.prefs();
    EXPECT_EQ(f.defaults.object("watchSensitivity")->toString(), GetParam().expected);
    EXPECT_EQ(f.defaults.object("watchSensitivityV2"), QJsonValue(true));
}

// "balanced" and "strict" are valid both before and after the conversion but change meaning, so
// the name alone cannot tell whether it was converted. That is what the watchSensitivityV2 mark
// decides, and it is set even when no sensitivity was stored.
INSTANTIATE_TEST_SUITE_P(Table, PrefsMigration,
                         ::testing::Values(MigrationCase{"careful", "strict"}, MigrationCase{"balanced", "maximum"},
                                           MigrationCase{"strict", "maximum"}, MigrationCase{nullptr, "maximum"}));

// The first build turns "careful" into "strict" and sets the mark. The "balanced" written
// afterwards must survive a second store over the same defaults; another conversion would make it
// maximum.
TEST(Prefs, MigrationRunsOnce)
{
    Fixture f({{"watchSensitivity", "careful"}});
    f.prefs();
    f.defaults.set("watchSensitivity", "balanced");
    Prefs again(f.defaults, f.screens);
    EXPECT_EQ(again.watchSensitivity(), WatchSensitivity::balanced);
}

TEST(Prefs, UnchangedAssignmentStillWritesAndNotifiesWithTheValueVisible)
{
    Fixture f;
    Prefs& prefs = f.prefs();
    // Outside the range of strength, so a 70 seen later proves that the handler ran.
    int seen = -1;
    QJsonValue stored;
    QObject::connect(&prefs, &Prefs::changed, [&](const QString& key) {
        if (key == "strength") {
            seen = prefs.strength();
            // Nothing is stored for strength before the first assignment, so this dereference
            // relies on the setter writing the value before it emits changed.
            stored = *f.defaults.object("strength");
        }
    });
    int changeSignals = 0;
    QObject::connect(&prefs, &Prefs::changed, [&] { ++changeSignals; });
    // 70 is already the value by default. Assigning it still stores it, which turns a default into
    // an explicit choice, and notifies exactly once.
    prefs.setStrength(70);
    EXPECT_EQ(f.posted, std::vector<QString>{"strength"});
    EXPECT_EQ(seen, 70);
    EXPECT_TRUE(f.defaults.hasStored("strength"));
    EXPECT_EQ(changeSignals, 1);

    prefs.setStrength(150);
    EXPECT_EQ(seen, 150);
    EXPECT_EQ(stored, QJsonValue(150));
}

TEST(Prefs, SettersWriteTheirStoredForms)
{
    Fixture f;
    Prefs& p = f.prefs();
    p.setLook(Look::clear);
    p.setBlurScope(BlurScope::own);
    // Screen ids use the full unsigned 32-bit range. 4294967295 does not fit a signed int, but a
    // JSON double holds it exactly.
    p.setChosenScreens({7, 4294967295u});
    p.setWatchSensitivity(WatchSensitivity::strict);
    p.setWatchCameraScreen(4000000000u);
    p.setWatchIgnored({{0.1, 0.2, 0.3, 0.4, 1}});
    EXPECT_EQ(f.defaults.object("style"), QJsonValue("clear"));
    EXPECT_EQ(f.defaults.object("blurScope"), QJsonValue("own"));
    EXPECT_EQ(f.defaults.object("chosenScreens"), QJsonValue(QJsonArray{7, 4294967295.0}));
    EXPECT_EQ(f.defaults.object("watchSensitivity"), QJsonValue("strict"));
    EXPECT_EQ(f.defaults.object("watchCameraScreen"), QJsonValue(4000000000.0));
    EXPECT_EQ(f.defaults.object("watchIgnored"), QJsonValue(QJsonArray{QJsonArray{0.1, 0.2, 0.3, 0.4, 1}}));
    // The keys announced are the storage keys, in call order: setLook posts "style", not a name
    // taken from the setter.
    EXPECT_EQ(f.posted, (std::vector<QString>{"style", "blurScope", "chosenScreens", "watchSensitivity",
                                              "watchCameraScreen", "watchIgnored"}));

    // What was written loads back the same.
    Prefs again(f.defaults, f.screens);
    EXPECT_EQ(again.chosenScreens(), (std::vector<uint32_t>{7, 4294967295u}));
    EXPECT_EQ(again.watchCameraScreen(), 4000000000u);
    EXPECT_EQ(again.watchIgnored(), p.watchIgnored());
}

// The hotkeyOff flag stores hotkeyOn as false; otherwise that key is left absent.
struct ShortcutCase {
    const char* name;
    ShortcutAction action;
    const char* stored; // nullptr: absent
    bool hotkeyOff;
    std::optional<Shortcut> expected;
};

class PrefsShortcut : public ::testing::TestWithParam<ShortcutCase> {};

TEST_P(PrefsShortcut, Table)
{
    const auto& c = GetParam();
    QJsonObject stored;
    // Each action has its own storage key, formed from "shortcut." and the action's name.
    if (c.stored)
        stored.insert("shortcut." + ShortcutActionInfo::name(c.action), parse(c.stored));
    if (c.hotkeyOff)
        stored.insert("hotkeyOn", false);
    Fixture f(stored);
    EXPECT_EQ(f.prefs().shortcut(c.action), c.expected);
}

// Stored shortcuts are plain numbers, [12, 4608] loading as key 12 with modifiers 4608, so the
// modifier bit values are part of the stored format.
constexpr uint32_t kCtrlAltSuper = 0x1900;

// An absent value and an empty array differ: absent gives the action's default, if it has one,
// while [] means no shortcut. Turning hotkeyOn off removes the default of toggle. A list of three
// numbers gives no shortcut, but a text element gives the default again.
INSTANTIATE_TEST_SUITE_P(
    Table, PrefsShortcut,
    ::testing::Values(ShortcutCase{"toggleEmpty", ShortcutAction::toggle, "[]", false, std::nullopt},
                      ShortcutCase{"toggleAbsent", ShortcutAction::toggle, nullptr, false, Shortcut{56, kCtrlAltSuper}},
                      ShortcutCase{"toggleAbsentHotkeyOff", ShortcutAction::toggle, nullptr, true, std::nullopt},
                      ShortcutCase{"allAbsent", ShortcutAction::all, nullptr, false, Shortcut{38, kCtrlAltSuper}},
                      ShortcutCase{"thisAbsent", ShortcutAction::this_, nullptr, false, std::nullopt},
                      ShortcutCase{"showAllAbsent", ShortcutAction::showAll, nullptr, false, std::nullopt},
                      ShortcutCase{"threeNumbers", ShortcutAction::all, "[1,2,3]", false, std::nullopt},
                      ShortcutCase{"stored", ShortcutAction::this_, "[12, 4608]", false, Shortcut{12, 4608}},
                      ShortcutCase{"textElementGivesDefault", ShortcutAction::all, "[\"a\", 1]", false,
                                   Shortcut{38, kCtrlAltSuper}}),
    [](const auto& info) { return std::string(info.param.name); });

// Both actions announce the shared key "shortcuts", though each is stored under its own. Clearing
// toggle writes an empty array instead of removing the entry, since an absent entry would bring
// its default back.
TEST(Prefs, SetShortcutPostsShortcutsKey)
{
    Fixture f;
    f.prefs().setShortcut(Shortcut{12, 0x1100}, ShortcutAction::showAll);
    f.prefs().setShortcut(std::nullopt, ShortcutAction::toggle);
    EXPECT_EQ(f.posted, (std::vector<QString>{"shortcuts", "shortcuts"}));
    EXPECT_EQ(f.prefs().shortcut(ShortcutAction::showAll), (Shortcut{12, 0x1100}));
    EXPECT_EQ(f.prefs().shortcut(ShortcutAction::toggle), std::nullopt);
    EXPECT_EQ(f.defaults.object("shortcut.toggle"), QJsonValue(QJsonArray{}));
}

TEST(Prefs, ButtonSpotsFallBackToTheSingleButton)
{
    // Screen 9 has a full pair. Screen 8 has one number, which is no pair, and the text in
    // buttonDown is not usable either, so its spot becomes 1.0 and 0.62.
    Fixture f({{"buttonSpot.9", QJsonArray{0.0, 0.25}}, {"buttonSpot.8", QJsonArray{1}}, {"buttonDown", "x"}});
    EXPECT_EQ(f.prefs().buttonSpot(9), std::make_pair(0.0, 0.25));
    EXPECT_EQ(f.prefs().buttonSpot(8), std::make_pair(1.0, 0.62));
    f.prefs().setButtonSpot(8, 0.0, 0.5);
    EXPECT_EQ(f.prefs().buttonSpot(8), std::make_pair(0.0, 0.5));
    EXPECT_TRUE(f.posted.empty()) << "button spots are stored without a notification";
}

struct ChooseCase {
    const char* name;
    std::vector<uint32_t> chosenBefore;
    QPointF pointer;
    std::vector<uint32_t> chosenAfter;
    std::vector<QString> posted;
};

class PrefsChoose : public ::testing::TestWithParam<ChooseCase> {};

TEST_P(PrefsChoose, Table)
{
    const auto& c = GetParam();
    QJsonArray before;
    // QJsonValue has no unsigned 32-bit constructor, and qint64 holds every id without changing
    // it.
    for (uint32_t id : c.chosenBefore)
        before.append(qint64(id));
    Fixture f({{"chosenScreens", before}});
    // Must come before choose, which looks up the screen under the pointer.
    f.screens.setPointer(c.pointer);
    f.prefs().choose(BlurScope::chosen);
    EXPECT_EQ(f.prefs().chosenScreens(), c.chosenAfter);
    EXPECT_EQ(f.posted, c.posted);
    EXPECT_EQ(f.prefs().blurScope(), BlurScope::chosen);
}

// A choice is kept only if it covers some but not all connected screens. {1, 2} covers both and
// {99} covers none, so each is replaced by the pointer's screen 2; a pointer outside both screens
// gives the first one. The screens are announced before the scope, and not at all when they stay
// the same.
INSTANTIATE_TEST_SUITE_P(
    Table, PrefsChoose,
    ::testing::Values(
        ChooseCase{"allChosenShrinksToPointer", {1, 2}, {2000, 10}, {2}, {"chosenScreens", "blurScope"}},
        ChooseCase{"someChosenKept", {1}, {2000, 10}, {1}, {"blurScope"}},
        ChooseCase{"noneConnectedTakesPointer", {99}, {2000, 10}, {2}, {"chosenScreens", "blurScope"}},
        ChooseCase{"pointerOffScreensTakesFirst", {}, {-50, -50}, {1}, {"chosenScreens", "blurScope"}}),
    [](const auto& info) { return std::string(info.param.name); });

// Both screens are chosen, which the chosen scope would narrow to one; another scope leaves the
// list alone and announces only itself.
TEST(Prefs, ChooseOtherScopesLeavesChosenScreens)
{
    Fixture f({{"chosenScreens", QJsonArray{1, 2}}});
    f.prefs().choose(BlurScope::own);
    EXPECT_EQ(f.prefs().chosenScreens(), (std::vector<uint32_t>{1, 2}));
    EXPECT_EQ(f.posted, std::vector<QString>{"blurScope"});
}

TEST(Prefs, BlurForStrengthTable)
{
    // Rows are strength, layers, radius. Strength is first limited to 10 to 200, and one layer
    // needs a radius of 2.4 times that. Above 240 more layers share it, each with the radius
    // divided by the square root of their number. Strength 101 needs 242.4, so two layers of 171;
    // 142 would need 241 with two, so it takes three of 197.
    const std::vector<std::tuple<int, int, int>> table{
        {0, 1, 24},     {10, 1, 24},    {70, 1, 168},   {100, 1, 240},  {101, 2, 171},  {141, 2, 239},
        {142, 3, 197},  {150, 3, 208},  {173, 3, 240},  {174, 4, 209},  {200, 4, 240},  {1000, 4, 240},
        {-5000, 1, 24}, {std::numeric_limits<int>::max(), 4, 240}, {std::numeric_limits<int>::min(), 1, 24}};
    for (const auto& [strength, layers, radius] : table)
        EXPECT_EQ(Prefs::blur(strength), std::make_pair(layers, radius)) << "strength " << strength;
}

} // namespace
