// The camera-test window's status line and cards.
#include "watcher/state/WatcherState.h"
#include "windows/WatchTestTexts.h"

#include <gtest/gtest.h>

namespace {

// Faces numbered from 1 in the order given, with no label or card, for tests where the role alone
// matters.
std::vector<WatchFace> withRoles(std::initializer_list<WatchFace::Role> roles)
{
    std::vector<WatchFace> faces;
    int64_t id = 1;
    for (WatchFace::Role role : roles) {
        WatchFace f;
        f.id = id++;
        f.role = role;
        faces.push_back(f);
    }
    return faces;
}

// The inputs of one status line and the exact text expected. An empty view stands for a picture
// format that isn't known.
struct StatusCase {
    const char* name;
    WatchStatus status;
    QString view;
    std::vector<WatchFace> faces;
    bool someoneLooking;
    bool watchOn;
    QString text;
};

class StatusLine : public testing::TestWithParam<StatusCase> {};

TEST_P(StatusLine, ReadsAsTheUserExpects)
{
    const StatusCase& c = GetParam();
    // A fresh state for each case, filled through its setters. Whether watching is on isn't part
    // of the state and goes to status() separately.
    WatcherState state;
    state.setStatus(c.status);
    state.setView(c.view);
    state.setFaces(c.faces);
    state.setSomeoneLooking(c.someoneLooking);
    EXPECT_EQ(WatchTestTexts::status(state, c.watchOn), c.text);
}

using R = WatchFace::Role;
const QString cam = QStringLiteral("Integrated Camera");
const QString hd = QStringLiteral("1920\u00D71080");

// The count leaves out the user: you, away and looking make two other people, while pictures and
// ignored spots are counted. That someone is looking comes from its own flag, not from the roles.
// The setting changes just the ending of that part. Unless the status is watching, the line is the
// status text alone, even with faces, a format and the flag set.
INSTANTIATE_TEST_SUITE_P(
    Cases, StatusLine,
    testing::Values(
        StatusCase{"TwoOthersLookingWithWatchingOff", WatchStatus::watching(cam), hd,
                   withRoles({R::you, R::away, R::looking}), true, false,
                   QStringLiteral("Watching with the Integrated Camera (1920\u00D71080) \u00B7 2 other people \u00B7 "
                                  "someone is looking (the setting is off, so no blur)")},
        StatusCase{"OneOtherLookingWithWatchingOn", WatchStatus::watching(cam), hd, withRoles({R::counting}), true,
                   true,
                   QStringLiteral("Watching with the Integrated Camera (1920\u00D71080) \u00B7 1 other person \u00B7 "
                                  "someone is looking: screens blurred")},
        StatusCase{"OnlyTheUserWithoutAFormat", WatchStatus::watching(cam), {}, withRoles({R::you}), false, true,
                   QStringLiteral("Watching with the Integrated Camera \u00B7 nobody else in view")},
        StatusCase{"PicturesCountAsOthers", WatchStatus::watching(cam), {}, withRoles({R::picture, R::ignored}),
                   false, false, QStringLiteral("Watching with the Integrated Camera \u00B7 2 other people")},
        StatusCase{"OffSaysNothingMore", WatchStatus::off(), hd, withRoles({R::looking}), true, true,
                   QStringLiteral("Off")},
        StatusCase{"Starting", WatchStatus::starting(), hd, {}, true, true,
                   QStringLiteral("Starting the camera\u2026")},
        StatusCase{"Failed", WatchStatus::failed(QStringLiteral("the device is busy")), hd, withRoles({R::away}),
                   false, true, QStringLiteral("The camera didn't start: the device is busy")},
        StatusCase{"NoAccess", WatchStatus::noAccess(), {}, {}, false, true,
                   QStringLiteral("Peeklid isn't allowed to use the camera")},
        StatusCase{"NoCamera", WatchStatus::noCamera(), {}, {}, true, false, WatchStatus::noCamera().text()}),
    [](const testing::TestParamInfo<StatusCase>& info) { return info.param.name; });

TEST(WatchTestCards, NobodyInView) { EXPECT_EQ(WatchTestTexts::cards({}), QStringLiteral("Nobody in view.")); }

// Lines are sorted by id as numbers and cut to eight afterwards, so of these ten faces 9 and 12
// drop out, although 12 comes first in the list.
TEST(WatchTestCards, OneLinePerPersonByTrackAndAtMostEight)
{
    std::vector<WatchFace> faces;
    for (int64_t id : {12, 3, 7, 1, 2, 4, 5, 6, 9, 8}) {
        WatchFace f;
        f.id = id;
        f.card = QStringLiteral("#%1").arg(id);
        faces.push_back(f);
    }
    EXPECT_EQ(WatchTestTexts::cards(faces), QStringLiteral("#1\n#2\n#3\n#4\n#5\n#6\n#7\n#8"));
    // Leaves 12 and 3, the first two as they were added: cards() hasn't reordered the caller's
    // list. Sorted as text, #12 would come before #3.
    faces.resize(2);
    EXPECT_EQ(WatchTestTexts::cards(faces), QStringLiteral("#3\n#12"));
}

} // namespace
