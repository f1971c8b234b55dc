// The boxes over the camera picture: where they are drawn and where their
// labels go, and that a click on one finds the person the watcher means,
// mirrored or not, whatever bands fit the picture into the view.
#include "watcher/PreviewFrames.h"
#include "windows/CameraPreview.h"
#include "windows/FaceOverlay.h"
#include "WatchTestRecorder.h"

#include <QMenu>

#include <gtest/gtest.h>

namespace {

// The label is made from the id, while the card stays empty unless given; the card matters to the
// dashed() cases, which read its text.
WatchFace face(int64_t id, QRectF box, WatchFace::Role role, QString card = {})
{
    WatchFace f;
    f.id = id;
    f.box = box;
    f.role = role;
    f.label = QStringLiteral("person %1").arg(id);
    f.card = std::move(card);
    return f;
}

// Separators become "---", so one list comparison covers the items, their order and where the
// separator stands.
QStringList texts(const QMenu& menu)
{
    QStringList out;
    for (const QAction* action : menu.actions())
        out << (action->isSeparator() ? QStringLiteral("---") : action->text());
    return out;
}

// An overlay over a camera preview of its own, in a 720 × 405 view.
struct OverlayOnPicture {
    // The view is itself 16:9, so the default aspect fills it without bands; other aspects leave
    // bands on two sides.
    explicit OverlayOnPicture(bool mirrored, double aspect = 16.0 / 9.0)
    {
        camera.setMirrored(mirrored);
        overlay.setCamera(&camera);
        overlay.resize(720, 405);
        overlay.setAspect(aspect);
    }

    // The order of these members matters: actions holds lambdas pointing at recorder, camera is
    // built on frames, and overlay on actions. Destruction runs backwards, so the overlay goes
    // before the camera it was given a pointer to.
    WatchTestRecorder recorder;
    WatchTestActions actions = recorder.actions();
    PreviewFrames frames;
    CameraPreview camera{frames};
    FaceOverlay overlay{actions};
};

// One way to fit the picture into the view. The name becomes part of the test's name, where
// GoogleTest allows only letters, digits and underscores, and it must be unique in the suite.
struct Fit {
    const char* name;
    double aspect;
    bool mirrored;
};

class OverlayRoundTrip : public testing::TestWithParam<Fit> {};

TEST_P(OverlayRoundTrip, TheCentreOfADrawnBoxGivesBackItsVideoPoint)
{
    OverlayOnPicture on(GetParam().mirrored, GetParam().aspect);
    const QRectF box(0.1, 0.6, 0.2, 0.25);  // at the left and high up in the camera's picture
    on.overlay.setFaces({face(1, box, WatchFace::Role::counting)});
    // In the 16:9 case without mirroring, the box spans 72 to 216 across and 60.75 to 162 down,
    // because its upper edge at 0.85 lies 0.15 of 405 below the top. Its centre is at x 144, or at
    // 576 when mirrored.
    const QRectF drawn = on.overlay.placement().toView(box);
    EXPECT_TRUE(on.overlay.placement().picture().contains(drawn));
    EXPECT_LT(drawn.center().y(), 405 / 2.0) << "y grows up in the picture, down in the view";
    if (GetParam().mirrored)
        EXPECT_GT(drawn.center().x(), 360) << "like a mirror, the left of the picture shows at the right";
    else
        EXPECT_LT(drawn.center().x(), 360);

    // menuAt() does two things: it remembers the click as a point in the video, and it returns a
    // menu if a box was hit or null if not. The menu isn't shown, so its actions can be triggered
    // directly.
    const auto menu = on.overlay.menuAt(drawn.center());
    ASSERT_TRUE(menu);
    // The box's own centre, 0.1 + 0.2 / 2 and 0.6 + 0.25 / 2, must come back whether or not the
    // picture is mirrored.
    EXPECT_NEAR(on.overlay.clicked().x(), 0.2, 1e-9);
    EXPECT_NEAR(on.overlay.clicked().y(), 0.725, 1e-9);
    menu->actions().front()->trigger();
    ASSERT_EQ(on.recorder.calls.size(), 1u);
    EXPECT_EQ(on.recorder.calls[0].name, QStringLiteral("markYou"));
    EXPECT_NEAR(on.recorder.calls[0].point.x(), 0.2, 1e-9);
}

TEST_P(OverlayRoundTrip, AClickInTheBandsBesideOrAboveThePictureOpensNothing)
{
    OverlayOnPicture on(GetParam().mirrored, GetParam().aspect);
    // A box along the whole picture's edge, so the grown hit area reaches into any band.
    on.overlay.setFaces({face(1, QRectF(0, 0, 1, 1), WatchFace::Role::looking)});
    const QRectF picture = on.overlay.placement().picture();
    // An aspect gives bands in one direction at most, so the checks depend on where the picture
    // starts. At 4:3 it starts 90 in from the left, at 21:9 about 48 down, and at 16:9 there is no
    // band to click.
    if (picture.left() > 0)
        EXPECT_FALSE(on.overlay.menuAt({picture.left() - 2, picture.center().y()}));
    if (picture.top() > 0)
        EXPECT_FALSE(on.overlay.menuAt({picture.center().x(), picture.top() - 2}));
    // The same box does open a menu just inside the corner, which shows that the clicks above
    // failed because of the band and not because the box can't be hit.
    EXPECT_TRUE(on.overlay.menuAt({picture.left() + 2, picture.top() + 2}));
}

// Three shapes, each mirrored and not: as wide as the view, narrower with bands at the sides, and
// wider with bands above and below.
INSTANTIATE_TEST_SUITE_P(Fits, OverlayRoundTrip,
                         testing::Values(Fit{"WideMirrored", 16.0 / 9.0, true}, Fit{"Wide", 16.0 / 9.0, false},
                                         Fit{"FourThreeMirrored", 4.0 / 3.0, true},
                                         Fit{"FourThree", 4.0 / 3.0, false},
                                         Fit{"CinemaMirrored", 21.0 / 9.0, true}, Fit{"Cinema", 21.0 / 9.0, false}),
                         [](const testing::TestParamInfo<Fit>& info) { return info.param.name; });

TEST(FaceOverlay, BandsSitBesideANarrowPictureAndAboveAWideOne)
{
    OverlayOnPicture narrow(true, 4.0 / 3.0);
    // The full height of 405 at 4:3 is 540 wide, and the remaining 180 is split into 90 on either
    // side. At 2:1 the full width gives a height of 360 and bands of 22.5.
    EXPECT_EQ(narrow.overlay.placement().picture(), QRectF(90, 0, 540, 405));
    OverlayOnPicture wide(true, 2.0);
    EXPECT_EQ(wide.overlay.placement().picture(), QRectF(0, 22.5, 720, 360));
}

TEST(FaceOverlay, AClickOffEveryBoxOpensNothing)
{
    OverlayOnPicture on(true);
    on.overlay.setFaces({face(1, QRectF(0.1, 0.1, 0.1, 0.1), WatchFace::Role::away)});
    // x 360 is the middle of the view, which mirroring leaves at 0.5; the box ends at 0.2. The
    // point is stored even though null comes back, so clicked() alone doesn't tell that a box was
    // hit.
    EXPECT_FALSE(on.overlay.menuAt({360, 200}));
    EXPECT_NEAR(on.overlay.clicked().x(), 0.5, 1e-9) << "the click is still remembered";
}

TEST(FaceOverlay, OverlappingBoxesGiveTheMenuOfTheFirstInTheList)
{
    OverlayOnPicture on(false);
    // Both boxes contain (0.5, 0.5). The roles differ so that the menu tells which one was chosen:
    // a picture's menu would have a further item after the separator. Id 7 stands before 3, so the
    // place in the list decides and not the lower id.
    on.overlay.setFaces({face(7, QRectF(0.4, 0.4, 0.2, 0.2), WatchFace::Role::you),
                         face(3, QRectF(0.45, 0.45, 0.2, 0.2), WatchFace::Role::picture)});
    const auto menu = on.overlay.menuAt(on.overlay.placement().toView(QPointF(0.5, 0.5)));
    ASSERT_TRUE(menu);
    EXPECT_EQ(texts(*menu), (QStringList{FaceOverlay::isMeText, FaceOverlay::notMeText, QStringLiteral("---")}));
}

// What a right click offers for one role, and the recorded calls it leads to.
struct MenuCase {
    WatchFace::Role role;
    QStringList items;
    // The action behind each item, in order; empty for the separator.
    QStringList calls;
};

class FaceMenu : public testing::TestWithParam<MenuCase> {};

TEST_P(FaceMenu, HoldsTheItemsOfTheRoleAndEachCallsTheWatcherWithTheClick)
{
    OverlayOnPicture on(true);
    on.overlay.setFaces({face(1, QRectF(0.2, 0.3, 0.2, 0.3), GetParam().role)});
    // Off the box's centre at (0.3, 0.45) on purpose: the calls must carry the clicked point, not
    // a point worked out from the box.
    const QPointF video(0.25, 0.35);
    const auto menu = on.overlay.menuAt(on.overlay.placement().toView(video));
    ASSERT_TRUE(menu);
    ASSERT_EQ(texts(*menu), GetParam().items);
    // The separator is triggered too and must record nothing, so the calls are one fewer than the
    // items: four items make three calls.
    for (QAction* action : menu->actions())
        action->trigger();
    QStringList made;
    for (const auto& call : on.recorder.calls) {
        made << call.name;
        EXPECT_NEAR(call.point.x(), video.x(), 1e-9);
        EXPECT_NEAR(call.point.y(), video.y(), 1e-9);
    }
    EXPECT_EQ(made, GetParam().calls);
}

const QStringList marks{QStringLiteral("markYou"), QStringLiteral("markNotYou")};
// toggleIgnore is behind both the ignore and the watch-again item; the texts differ with the role,
// the call doesn't.
const QStringList marksAndSpot{QStringLiteral("markYou"), QStringLiteral("markNotYou"),
                               QStringLiteral("toggleIgnore")};
const QString sep = QStringLiteral("---");

// The user's own face gets no item after the separator. Pictures and ignored spots offer to watch
// again, the other roles to ignore.
INSTANTIATE_TEST_SUITE_P(
    Roles, FaceMenu,
    testing::Values(
        MenuCase{WatchFace::Role::you, {FaceOverlay::isMeText, FaceOverlay::notMeText, sep}, marks},
        MenuCase{WatchFace::Role::away, {FaceOverlay::isMeText, FaceOverlay::notMeText, sep, FaceOverlay::ignoreText},
                 marksAndSpot},
        MenuCase{WatchFace::Role::counting,
                 {FaceOverlay::isMeText, FaceOverlay::notMeText, sep, FaceOverlay::ignoreText}, marksAndSpot},
        MenuCase{WatchFace::Role::looking,
                 {FaceOverlay::isMeText, FaceOverlay::notMeText, sep, FaceOverlay::ignoreText}, marksAndSpot},
        MenuCase{WatchFace::Role::picture,
                 {FaceOverlay::isMeText, FaceOverlay::notMeText, sep, FaceOverlay::watchAgainText}, marksAndSpot},
        MenuCase{WatchFace::Role::ignored,
                 {FaceOverlay::isMeText, FaceOverlay::notMeText, sep, FaceOverlay::watchAgainText}, marksAndSpot}));

struct PillCase {
    const char* name;
    QRectF box;
    QRectF pill;
};

class LabelPill : public testing::TestWithParam<PillCase> {};

// The pill is 60 × 17 and keeps 3 from the box. Above a box at 200 it starts at 200 - 3 - 17 =
// 180. For a box at 10 that would be -10, outside the view, so it goes under the bottom edge at
// 100 + 3 = 103.
TEST_P(LabelPill, SitsOverTheBoxOrUnderItAtTheTopAndStaysInsideSideways)
{
    const QRectF bounds(0, 0, 720, 405);
    EXPECT_EQ(FaceOverlay::labelPill(GetParam().box, QSizeF(60, 17), bounds), GetParam().pill);
}

// A top of exactly 0 still counts as fitting above. Sideways the pill starts at the box's left
// edge but is held in the bounds: 690 + 60 would pass 720, so it moves to 660, and -8 becomes 0.
INSTANTIATE_TEST_SUITE_P(
    Places, LabelPill,
    testing::Values(PillCase{"Above", QRectF(100, 200, 80, 90), QRectF(100, 180, 60, 17)},
                    PillCase{"UnderAtTheTop", QRectF(100, 10, 80, 90), QRectF(100, 103, 60, 17)},
                    PillCase{"JustFitsAbove", QRectF(100, 20, 80, 90), QRectF(100, 0, 60, 17)},
                    PillCase{"PushedLeftAtTheRightEdge", QRectF(690, 200, 30, 40), QRectF(660, 180, 60, 17)},
                    PillCase{"KeptInAtTheLeftEdge", QRectF(-8, 200, 30, 40), QRectF(0, 180, 60, 17)}),
    [](const testing::TestParamInfo<PillCase>& info) { return info.param.name; });

TEST(FaceOverlay, PicturesIgnoredSpotsAndHeadsWithoutAFaceAreDashed)
{
    // For one and the same role the card's text decides between a solid and a dashed outline, so a
    // change to the wording "head (no face)" also affects the drawing. Pictures and ignored spots
    // are dashed by role, even with an empty card.
    EXPECT_FALSE(FaceOverlay::dashed(face(1, {}, WatchFace::Role::looking, QStringLiteral("#1 looking"))));
    EXPECT_TRUE(FaceOverlay::dashed(face(1, {}, WatchFace::Role::looking, QStringLiteral("#1 head (no face)"))));
    EXPECT_TRUE(FaceOverlay::dashed(face(1, {}, WatchFace::Role::picture)));
    EXPECT_TRUE(FaceOverlay::dashed(face(1, {}, WatchFace::Role::ignored)));
    EXPECT_FALSE(FaceOverlay::dashed(face(1, {}, WatchFace::Role::you)));
}

TEST(FaceOverlay, WithoutAPreviewThePictureIsNotMirrored)
{
    WatchTestActions actions;
    // No setCamera() call here: mirrored() must give an answer before the overlay has a preview to
    // ask.
    FaceOverlay overlay(actions);
    EXPECT_FALSE(overlay.mirrored());
}

} // namespace
