/*
 * Runs Hush against fakes for sound, media, screens and the main queue, and checks what a blur
 * made by hand does to them and what comes back afterwards. The fixture's blur() and show() change
 * the cover and then drain the queue, because the hush makes its decision on a later turn. The
 * fakes record writes, pauses and plays, so the tests can tell one action from a repeated one. A
 * parameterised suite runs one blur and show over many device layouts. The last tests drop the
 * Hush while it is active and build a new one over the same stored defaults, as a restart would.
 */
#include "app/hush/Hush.h"

#include "cover/Cover.h"
#include "settings/Prefs.h"
#include "support/FakeWorld.h"
#include "platform/fake/desktop/FakeMedia.h"
#include "platform/fake/timing/FakeQueue.h"
#include "platform/fake/screens/FakeScreens.h"
#include "platform/fake/desktop/FakeSoundOutput.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

using Control = SoundOutput::Control;
const QString kSpeakers = QStringLiteral("speakers");

// Two screens, a default output with a mute switch and a volume, and a player.
struct HushTest : ::testing::Test {
    HushTest()
    {
        sound.setDefault(kSpeakers);
        sound.add(kSpeakers, Control::mute, 0, {0});
        sound.add(kSpeakers, Control::volume, 0, {0.6f});
        cover.start();
    }

    // Builds and starts the hush on first use, so a test can set preferences, media and controls
    // before start() sees them. After built.reset() the next call makes a fresh one, which is how
    // the tests play a second launch.
    Hush& hush()
    {
        if (!built) {
            built = std::make_unique<Hush>(
                Hush::Services{prefs, cover, [this] { return autoBlurred; }, queue, sound, media});
            built->start();
        }
        return *built;
    }
    // Blurs by hand and lets the hush decide on the next turn.
    void blur(std::optional<Cover::IDs> ids = std::nullopt)
    {
        // The hush has to exist before the cover changes, or the test would check a start over an
        // already blurred cover instead of a blur.
        hush();
        cover.show(ids);
        queue.drain();
    }
    void show(std::optional<Cover::IDs> ids = std::nullopt)
    {
        cover.hide(ids);
        queue.drain();
    }
    float speakers(Control control) { return sound.at(kSpeakers, control, 0).value; }
    // Reads the stored defaults rather than the hush, so it still answers after built.reset().
    bool remembered() const { return defaults.hasStored(QString::fromLatin1(Hush::silencedKey)); }

    FakeWorld world{{FakeScreens::make(1, {0, 0, 1920, 1080}), FakeScreens::make(2, {1920, 0, 1920, 1080})}};
    Defaults& defaults = world.defaults;
    Prefs& prefs = world.prefs;
    Cover& cover = world.cover;
    FakeQueue& queue = world.mainQueue;
    // Screens the watcher blurred. The hush reads them through a callback, so a test may change
    // them after the hush is built.
    std::set<uint32_t> autoBlurred;
    FakeSoundOutput sound;
    FakeMedia media;
    // Declared last so that it is destroyed first, while the services handed to it still exist.
    std::unique_ptr<Hush> built;
};

// media.answer() delivers the reply to the hush's question whether anything is playing, and the
// pause follows only then. Blurring screen 2 as well adds neither a pause nor a write, and the
// hush lasts until no screen is blurred by hand.
TEST_F(HushTest, BlurByHandPausesOnceAndMutesOnce)
{
    media.playing = true;
    hush();
    cover.show(Cover::IDs{1});
    EXPECT_EQ(speakers(Control::mute), 0) << "decided on a later turn, not inside the notification";
    queue.drain();
    EXPECT_TRUE(hush().hushed());
    EXPECT_EQ(speakers(Control::mute), 1);
    media.answer();
    EXPECT_EQ(media.pauses, 1);

    blur(Cover::IDs{2});
    media.answer();
    EXPECT_EQ(media.pauses, 1);
    EXPECT_EQ(sound.writes().size(), 1u);

    show(Cover::IDs{1});
    EXPECT_EQ(speakers(Control::mute), 1) << "screen 2 is still blurred by hand";
    show();
    EXPECT_FALSE(hush().hushed());
    EXPECT_EQ(speakers(Control::mute), 0);
    EXPECT_EQ(media.plays, 1);
    EXPECT_TRUE(media.playing);
    EXPECT_EQ(speakers(Control::volume), 0.6f) << "a mute switch leaves the volume alone";
}

// The reply comes when the hush is already over, so it must not pause anything. The second round
// checks that the stale reply left no mark that would make a later show() start the player.
TEST_F(HushTest, LateIsPlayingAnswerAfterShowPausesNothing)
{
    media.playing = true;
    blur();
    show();
    media.answer();
    EXPECT_EQ(media.pauses, 0);
    EXPECT_TRUE(media.playing);
    blur();
    show();
    EXPECT_EQ(media.plays, 0);
}

// Nothing plays when the question is answered, so no pause is on record. What starts during the
// hush is not the hush's to touch at the end.
TEST_F(HushTest, NothingPausedMeansNothingResumed)
{
    blur();
    media.answer();
    media.playing = true; // started by the user during the hush
    show();
    EXPECT_EQ(media.pauses, 0);
    EXPECT_EQ(media.plays, 0);
}

TEST_F(HushTest, PausedMediaStaysPausedWithResumeOff)
{
    media.playing = true;
    blur();
    media.answer();
    // Switched off after the pause was made, so it is the setting at the end of the hush that
    // counts.
    prefs.setResumeMedia(false);
    show();
    EXPECT_EQ(media.plays, 0);
    EXPECT_FALSE(media.playing);
}

TEST_F(HushTest, SettingsOffLeaveMediaAndSoundAlone)
{
    media.playing = true;
    prefs.setPauseMedia(false);
    prefs.setMuteSound(false);
    blur();
    // Being hushed is a state of its own: it holds even when both effects are switched off. The
    // media is not even asked.
    EXPECT_TRUE(hush().hushed());
    EXPECT_EQ(media.waiting(), 0u);
    EXPECT_TRUE(sound.writes().empty());
}

// Only screens blurred beyond the watcher's count as blurred by hand. At first {1, 2} less {1, 2}
// leaves none. After the clear and hiding screen 2, {1} less nothing leaves screen 1, so the hush
// begins.
TEST_F(HushTest, WatcherBlurNeverHushesButLeftOverScreensDo)
{
    media.playing = true;
    autoBlurred = {1, 2};
    blur();
    EXPECT_FALSE(hush().hushed());
    EXPECT_EQ(media.waiting(), 0u);
    EXPECT_TRUE(sound.writes().empty());

    // A change the watcher did not make: what is still blurred is the user's.
    autoBlurred.clear();
    show(Cover::IDs{2});
    EXPECT_TRUE(hush().hushed());
    EXPECT_EQ(speakers(Control::mute), 1);
}

TEST_F(HushTest, MuteSoundSwitchTakesEffectAtOnce)
{
    blur();
    // The queue is not drained here: unlike a change of the cover, this setting must act within
    // the call itself.
    prefs.setMuteSound(false);
    EXPECT_EQ(speakers(Control::mute), 0);
    EXPECT_TRUE(hush().hushed());
    prefs.setMuteSound(true);
    EXPECT_EQ(speakers(Control::mute), 1);
}

TEST_F(HushTest, NewDefaultDeviceDuringHushIsMutedAndBothRestored)
{
    const QString headset = QStringLiteral("headset");
    sound.add(headset, Control::mute, 0, {0});
    blur();
    sound.switchDefault(headset);
    EXPECT_EQ(sound.at(headset, Control::mute, 0).value, 1);
    sound.switchDefault(kSpeakers);
    // One write for the speakers and one for the headset. Coming back to the speakers adds no
    // third, which would risk recording the hush's own mute as the user's state.
    EXPECT_EQ(sound.writes().size(), 2u) << "each device is silenced once per hush";
    show();
    EXPECT_EQ(speakers(Control::mute), 0);
    EXPECT_EQ(sound.at(headset, Control::mute, 0).value, 0);
}

TEST_F(HushTest, RestoreActsOnceWhenCalledTwice)
{
    media.playing = true;
    blur();
    media.answer();
    hush().restore();
    hush().restore();
    EXPECT_FALSE(hush().hushed());
    EXPECT_EQ(media.plays, 1);
    // One write mutes and one gives back; the second restore() adds none.
    EXPECT_EQ(sound.writes().size(), 2u);
    EXPECT_EQ(speakers(Control::mute), 0);
}

TEST_F(HushTest, UnavailableMediaIsNeverAsked)
{
    media.isAvailable = false;
    media.playing = true;
    blur();
    show();
    EXPECT_EQ(media.waiting(), 0u);
    EXPECT_EQ(media.plays, 0);
    EXPECT_EQ(speakers(Control::mute), 0);
    EXPECT_EQ(sound.writes().size(), 2u);
}

// How a device's controls look, what a hush makes of them and what is left after.
struct Layout {
    const char* name;
    struct Item {
        Control control;
        uint32_t element;
        FakeSoundOutput::Setting setting;
    };
    std::vector<Item> controls;
    std::vector<float> hushed; // each control's value while hushed, in order
    std::vector<float> after;  // and after the hush
    // The user's change during the hush, applied to the first control.
    std::optional<float> userSets = std::nullopt;
};

class HushDevices : public HushTest, public ::testing::WithParamInterface<Layout> {};

TEST_P(HushDevices, SilencesAndGivesBack)
{
    const QString device = QStringLiteral("dev");
    // Made the default before blur() builds the hush, so the fixture's speakers play no part.
    sound.setDefault(device);
    const Layout& layout = GetParam();
    for (const auto& item : layout.controls)
        sound.add(device, item.control, item.element, item.setting);
    auto values = [&] {
        std::vector<float> out;
        for (const auto& item : layout.controls)
            out.push_back(sound.at(device, item.control, item.element).value);
        return out;
    };
    blur();
    EXPECT_EQ(values(), layout.hushed);
    if (layout.userSets) {
        const auto& first = layout.controls.front();
        // Set directly in the fake, so it looks like a change from outside the hush.
        sound.at(device, first.control, first.element).value = *layout.userSets;
    }
    show();
    EXPECT_EQ(values(), layout.after);
    EXPECT_FALSE(remembered());
}

const auto M = Control::mute;
const auto V = Control::volume;

// The rows show the order of preference: a settable mute is used and the volume left alone,
// otherwise the volume goes to 0. A mute that cannot be read does not fall back to the volume,
// which stays at 0.5. At the end a volume of 0.4 comes back if the user left it at 0 or barely
// moved it, as with 0.005, while a user's 0.3 is kept.
INSTANTIATE_TEST_SUITE_P(
    Table, HushDevices,
    ::testing::Values(
        Layout{"MainMute", {{M, 0, {0}}, {V, 0, {0.5f}}}, {1, 0.5f}, {0, 0.5f}},
        Layout{"MutedByUserStaysMuted", {{M, 0, {1}}, {V, 0, {0.5f}}}, {1, 0.5f}, {1, 0.5f}},
        Layout{"VolumeOnlyRestored", {{V, 0, {0.4f}}}, {0}, {0.4f}},
        Layout{"VolumeRaisedByUserKept", {{V, 0, {0.4f}}}, {0}, {0.3f}, 0.3f},
        Layout{"VolumeBarelyRaisedRestored", {{V, 0, {0.4f}}}, {0}, {0.4f}, 0.005f},
        Layout{"VolumeAtZeroLeftAlone", {{V, 0, {0}}}, {0}, {0}},
        Layout{"MainMuteNotSettableUsesVolume", {{M, 0, {0, false}}, {V, 0, {0.7f}}}, {0, 0}, {0, 0.7f}},
        Layout{"ChannelMutes", {{M, 1, {0}}, {M, 2, {0}}, {V, 1, {0.5f}}}, {1, 1, 0.5f}, {0, 0, 0.5f}},
        Layout{"ChannelVolumes", {{V, 1, {0.2f}}, {V, 2, {0.9f}}}, {0, 0}, {0.2f, 0.9f}},
        Layout{"UnreadableMuteRecordsNothing", {{M, 0, {0, true, true}}, {V, 0, {0.5f}}}, {0, 0.5f}, {0, 0.5f}},
        Layout{"FailedWriteRecordsNothing", {{M, 0, {0, true, false, true}}}, {0}, {0}},
        Layout{"NothingSettable", {{M, 0, {0, false}}, {V, 0, {0.5f, false}}}, {0, 0.5f}, {0, 0.5f}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(HushTest, MuteIsRememberedUntilGivenBack)
{
    blur();
    EXPECT_TRUE(remembered());
    show();
    EXPECT_FALSE(remembered());
}

// The cover is still blurred and the queue is not drained after the new start, so the unmuting
// seen here is the work of start() alone.
TEST_F(HushTest, NextStartGivesBackWhatACrashLeftMuted)
{
    blur();
    built.reset(); // the process ends without restoring
    ASSERT_EQ(speakers(Control::mute), 1);

    hush();
    EXPECT_EQ(speakers(Control::mute), 0);
    EXPECT_FALSE(remembered());
}

// A value that cannot be given back at the start must stay stored, or the device would be silent
// for good. The change of default device, even to the same name, is what prompts the next try, and
// 0.6 returns without a turn of the queue.
TEST_F(HushTest, LeftoverOnAMissingDeviceWaitsForTheServer)
{
    sound.at(kSpeakers, Control::mute, 0).settable = false; // silenced through the volume
    blur();
    built.reset();
    ASSERT_EQ(speakers(Control::volume), 0);

    sound.at(kSpeakers, Control::volume, 0).failRead = true; // the server is not up yet
    hush();
    EXPECT_TRUE(remembered());
    sound.at(kSpeakers, Control::volume, 0).failRead = false;
    sound.switchDefault(kSpeakers); // it came up
    EXPECT_EQ(speakers(Control::volume), 0.6f);
    EXPECT_FALSE(remembered());
}

} // namespace
