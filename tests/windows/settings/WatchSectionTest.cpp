// The watch section follows the watcher's published state: its status line
// and colour, the camera-access row, the pickers that appear with cameras
// and screens, the face caption; and its buttons call out.
#include "SettingsFixture.h"

#include "windows/settings/rows/Caption.h"
#include "windows/settings/rows/CheckRow.h"
#include "windows/settings/rows/PickerRow.h"
#include "windows/settings/sections/WatchSection.h"

#include <QComboBox>
#include <QLocale>
#include <QPushButton>

#include <gtest/gtest.h>

#include <optional>

namespace {

// Expected whenever watching is switched off in the preferences, whatever the watcher reports.
const QString kOffLine = QStringLiteral("Uses the camera, like Cheese. Its green light is on while it watches.");
const QString kLooking = QStringLiteral(" \u00B7 someone is looking");

// Formats with the default locale, as the expected text must match the section's on any machine:
// 14:05 may read "14:05" or "2:05 PM".
QString lastLook(const QDateTime& when)
{
    return QStringLiteral(" \u00B7 last blurred for a look at ") +
           QLocale().toString(when.time(), QLocale::ShortFormat);
}

// watchOn is the stored preference and status is what the watcher reports. The two may disagree,
// as in "offWhileWatching", and then the preference decides the line.
struct StatusCase {
    const char* name;
    bool watchOn;
    WatchStatus status;
    bool looking;
    bool caught;
    QString line; // with the last look's suffix added when `caught`
    Caption::Tone tone;
    // Follows the noAccess status alone: the row is expected with watching off as well as on.
    bool accessRow;
};

class StatusLine : public ::testing::TestWithParam<StatusCase> {};

TEST_P(StatusLine, TextColourAndAccessRow)
{
    const auto& c = GetParam();
    const QDateTime caught(QDate(2025, 3, 4), QTime(14, 5));
    SettingsWorld w(twoScreens(), {{"watchOn", c.watchOn}});
    w.open();
    // Opening the window may write preferences, so the list is emptied here and the final check
    // covers just the watcher's changes.
    w.writes.clear();

    // Set after the window is open, so the line has to follow changes and not only read the state
    // once.
    w.watcher.setStatus(c.status);
    w.watcher.setSomeoneLooking(c.looking);
    if (c.caught)
        w.watcher.setLastCaught(caught);

    const Caption& line = w.get<Caption>("watchStatus");
    // The last look is added only when watching is on and no one is looking now. "someoneLooking"
    // has a last look too, but expects just the looking suffix; "pausedOff" and "failed" do get
    // the time.
    EXPECT_EQ(line.text(), c.line + (c.caught && c.watchOn && !c.looking ? lastLook(caught) : QString()));
    EXPECT_EQ(line.tone(), c.tone);
    EXPECT_EQ(w.shown("cameraAccess"), c.accessRow);
    // The section reads the watcher and writes nothing back.
    EXPECT_TRUE(w.writes.isEmpty());
}

INSTANTIATE_TEST_SUITE_P(
    Table, StatusLine,
    ::testing::Values(StatusCase{"offWhileWatching", false, WatchStatus::watching("Desk Camera"), true, true, kOffLine,
                                 Caption::Tone::dimmed, false},
                      StatusCase{"offWithNoAccess", false, WatchStatus::noAccess(), false, false, kOffLine,
                                 Caption::Tone::dimmed, true},
                      StatusCase{"watching", true, WatchStatus::watching("Desk Camera"), false, false,
                                 "Watching with the Desk Camera", Caption::Tone::green, false},
                      StatusCase{"someoneLooking", true, WatchStatus::watching("Desk Camera"), true, true,
                                 "Watching with the Desk Camera" + kLooking, Caption::Tone::red, false},
                      StatusCase{"afterALook", true, WatchStatus::watching("Desk Camera"), false, true,
                                 "Watching with the Desk Camera", Caption::Tone::green, false},
                      StatusCase{"starting", true, WatchStatus::starting(), false, false, "Starting the camera\u2026",
                                 Caption::Tone::dimmed, false},
                      StatusCase{"pausedOff", true, WatchStatus::off(), false, true, "Off", Caption::Tone::dimmed,
                                 false},
                      StatusCase{"failed", true, WatchStatus::failed("busy"), false, true,
                                 "The camera didn't start: busy", Caption::Tone::red, false},
                      StatusCase{"noAccess", true, WatchStatus::noAccess(), false, false,
                                 "Peeklid isn't allowed to use the camera", Caption::Tone::red, true},
                      StatusCase{"noCamera", true, WatchStatus::noCamera(), false, false,
                                 "No camera found: connect one (a laptop's own camera is off while its lid is closed)",
                                 Caption::Tone::red, false}),
    [](const auto& info) { return std::string(info.param.name); });

// Needs no window: statusLine() builds its text from the preference and a WatcherState alone. A
// look in 2020 adds only the time, 9:30 in the locale's short form, and no date.
TEST(StatusLine, ALookFromAnEarlierDayShowsItsTimeOfDayOnly)
{
    WatcherState watcher;
    watcher.setStatus(WatchStatus::watching("Desk Camera"));
    const QDateTime longAgo(QDate(2020, 1, 2), QTime(9, 30));
    watcher.setLastCaught(longAgo);
    EXPECT_EQ(WatchSection::statusLine(true, watcher), "Watching with the Desk Camera" + lastLook(longAgo));
}

// The last two fields are the expected visibility of the camera picker and of the screen picker.
struct PickerCase {
    const char* name;
    int cameras;
    bool builtIn;
    int screens;
    bool cameraPicker;
    bool screenPicker;
};

class Pickers : public ::testing::TestWithParam<PickerCase> {};

TEST_P(Pickers, ShowByCamerasAndScreens)
{
    const auto& c = GetParam();
    std::vector<ScreenInfo> screens = twoScreens();
    // twoScreens() gives two entries, so a count of 1 drops the second and leaves the first.
    screens.resize(size_t(c.screens));
    SettingsWorld w(screens);
    std::vector<WatchCamera> cameras;
    for (int i = 0; i < c.cameras; ++i)
        cameras.push_back({QStringLiteral("cam-%1").arg(i), QStringLiteral("Camera %1").arg(i), i == 0});
    w.watcher.setCameras(cameras);
    // Set apart from the camera list, so a case can pair any number of cameras with either answer.
    w.watcher.setCameraIsBuiltIn(c.builtIn);

    // The camera picker needs at least two cameras. The screen picker needs a camera that is not
    // built in and more than one screen. With two external cameras and one screen only the first
    // shows; with one external camera and two screens only the second.
    EXPECT_EQ(w.shown("watchCamera"), c.cameraPicker);
    EXPECT_EQ(w.shown("watchCameraScreen"), c.screenPicker);
}

INSTANTIATE_TEST_SUITE_P(Table, Pickers,
                         ::testing::Values(PickerCase{"noCamera", 0, true, 2, false, false},
                                           PickerCase{"oneCamera", 1, true, 2, false, false},
                                           PickerCase{"twoCameras", 2, true, 2, true, false},
                                           PickerCase{"externalOneScreen", 2, false, 1, true, false},
                                           PickerCase{"externalTwoScreens", 1, false, 2, false, true}),
                         [](const auto& info) { return std::string(info.param.name); });

QStringList items(const QComboBox& list)
{
    QStringList texts;
    for (int i = 0; i < list.count(); ++i)
        texts << list.itemText(i);
    return texts;
}

TEST(Pickers, ListTheAutomaticChoiceThenEachCameraAndScreen)
{
    // The stored choices exist before any camera is known, so the lists must select them when the
    // cameras arrive.
    SettingsWorld w(twoScreens(), {{"watchCamera", "cam-b"}, {"watchCameraScreen", 2}});
    w.watcher.setCameras({{"cam-a", "Desk Camera", true}, {"cam-b", "Room Camera", false}});
    w.watcher.setCameraIsBuiltIn(false);

    const QComboBox& camera = *w.get<PickerRow>("watchCamera").list();
    // The automatic choice comes first, then the cameras in the order the watcher gave them.
    EXPECT_EQ(items(camera), QStringList({"The computer's own camera", "Desk Camera", "Room Camera"}));
    EXPECT_EQ(camera.currentText(), "Room Camera");
    const QComboBox& screen = *w.get<PickerRow>("watchCameraScreen").list();
    EXPECT_EQ(items(screen), QStringList({"The main screen", "Left", "Right"}));
    // The stored 2 is the id of the screen named Right, and that item is selected.
    EXPECT_EQ(screen.currentText(), "Right");
}

TEST(Pickers, AStoredValueThatMatchesNoItemStaysStored)
{
    // Neither "unplugged" nor 77 belongs to a camera or screen here.
    SettingsWorld w(twoScreens(), {{"watchCamera", "unplugged"}, {"watchCameraScreen", 77}});
    w.watcher.setCameras({{"cam-a", "Desk Camera", true}, {"cam-b", "Room Camera", false}});
    w.watcher.setCameraIsBuiltIn(false);
    w.open();
    w.writes.clear();

    // Cameras and screens come and go; the lists follow without writing.
    w.watcher.setCameras({{"cam-b", "Room Camera", false}, {"cam-c", "Other Camera", false}});
    // The same two screens in reverse order, which makes the list refill without giving 77 a
    // match.
    w.world.screens.setScreens({twoScreens()[1], twoScreens()[0]});

    // -1 is Qt's index for no selection. The picker does not fall back to the automatic choice at
    // index 0, which would misstate what is stored.
    EXPECT_EQ(w.get<PickerRow>("watchCamera").list()->currentIndex(), -1);
    EXPECT_EQ(w.get<PickerRow>("watchCameraScreen").list()->currentIndex(), -1);
    // Refilling a combo box can change its current index, and writing on such a change would
    // replace the stored camera or screen. Only a choice by the user may write.
    EXPECT_TRUE(w.writes.isEmpty());
    EXPECT_EQ(w.world.prefs.watchCamera(), "unplugged");
    EXPECT_EQ(w.world.prefs.watchCameraScreen(), 77u);
}

// canForget and the caption turn at different points. At 3 views there is something to forget, so
// the button is enabled, but the caption still says it is learning. At 6 it gives the number of
// views.
struct FaceCase {
    int views;
    bool canForget;
    const char* caption;
};

class FaceViews : public ::testing::TestWithParam<FaceCase> {};

TEST_P(FaceViews, CaptionAndForgetButton)
{
    SettingsWorld w;
    w.open();
    // Set with the window already open, so both the button and the caption must update in place.
    w.watcher.setYouViews(GetParam().views);
    EXPECT_EQ(w.get<QPushButton>("forgetFace").isEnabled(), GetParam().canForget);
    EXPECT_EQ(w.get<Caption>("youViewsNote").text(), GetParam().caption);
}

INSTANTIATE_TEST_SUITE_P(
    Table, FaceViews,
    ::testing::Values(FaceCase{0, false,
                               "Learning your face while you sit at the computer (a few seconds), so you never set "
                               "it off, even standing elsewhere."},
                      FaceCase{3, true,
                               "Learning your face while you sit at the computer (a few seconds), so you never set "
                               "it off, even standing elsewhere."},
                      FaceCase{6, true,
                               "Learned from 6 views of your face, so you never set it off, even standing "
                               "elsewhere. It keeps learning while you sit at the computer."}));

TEST(SensitivityNote, FollowsTheStoredSensitivity)
{
    SettingsWorld w;
    // Changed through the preferences and not by the picker, so the note and the picker must both
    // take it from the stored value.
    w.world.prefs.setWatchSensitivity(WatchSensitivity::balanced);
    EXPECT_EQ(w.get<Caption>("sensitivityNote").text(),
              "Looks that point a little more clearly at your screens. Blurs in about a quarter of a second.");
    EXPECT_EQ(w.get<PickerRow>("watchSensitivity").list()->currentText(), "Balanced");
}

TEST(Buttons, CallTheWatcherTheCameraTestAndTheReport)
{
    SettingsWorld w;
    // noAccess brings up the camera-access row, and 8 views enable the forget button. Without
    // views that button is disabled, and click() on a disabled button does nothing, so its count
    // would stay 0.
    w.watcher.setStatus(WatchStatus::noAccess());
    w.watcher.setYouViews(8);

    w.get<QPushButton>("openCameraSettings").click();
    w.get<QPushButton>("forgetFace").click();
    w.get<QPushButton>("watchTest").click();
    w.get<QPushButton>("saveReport").click();
    // Picking a period must not save by itself: two clicks on the save button give exactly two
    // reports.
    pick(w.get<QComboBox>("reportPeriod"), int(ReportPeriod::yesterday));
    w.get<QPushButton>("saveReport").click();

    EXPECT_EQ(w.privacyOpened, 1);
    EXPECT_EQ(w.facesForgotten, 1);
    EXPECT_EQ(w.watchTests, 1);
    // The period starts at the last seven days; a save takes the one chosen at the click.
    EXPECT_EQ(w.reports, (std::vector<ReportPeriod>{ReportPeriod::week, ReportPeriod::yesterday}));
}

} // namespace
