// The camera-test window as the user meets it: opening puts the watcher in
// test mode, closing ends it and keeps the window; it follows the watcher and
// the settings, and its controls write the settings.
#include "WatchTestRecorder.h"

#include "support/FakeWorld.h"
#include "watcher/PreviewFrames.h"
#include "watcher/state/WatcherState.h"
#include "windows/CameraPreview.h"
#include "windows/FaceOverlay.h"
#include "windows/ScreenMapView.h"
#include "windows/WatchTestView.h"
#include "windows/WatchTestWindow.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QLabel>
#include <QPushButton>

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

// Runs the camera test window over a fake world, with a watcher state and preview frames of its
// own. The tests publish changes through the watcher or the settings and read the result from the
// view's named widgets; the other way, they work the widgets and look at the settings and the
// recorded calls. The view exists only after show(), so a test that looks up a widget has to show
// the window first. The window is the last member because it is built from the ones above it, and
// so it is destroyed before them.
struct TestWindowWorld {
    template <class T> T& get(const QString& name)
    {
        T* found = window.view() ? window.view()->findChild<T*>(name) : nullptr;
        if (!found)
            throw std::runtime_error("no " + name.toStdString() + " in the camera test window");
        return *found;
    }

    // Reduces the recorded calls to the on/off values of setTesting, in call order. Comparing the
    // whole list therefore catches a repeated or missing switch as well as a wrong one.
    std::vector<bool> testing() const
    {
        std::vector<bool> out;
        for (const auto& call : recorder.calls)
            if (call.name == QLatin1String("setTesting"))
                out.push_back(call.on);
        return out;
    }

    FakeWorld world;
    WatcherState watcher;
    PreviewFrames frames;
    WatchTestRecorder recorder;
    WatchTestWindow window{watcher, world.prefs, frames, recorder.actions()};
};

// Box, label and aim are the same for every face; tests tell faces apart by id, role and card.
WatchFace person(int64_t id, WatchFace::Role role, QString card)
{
    WatchFace f;
    f.id = id;
    f.box = QRectF(0.3, 0.3, 0.2, 0.3);
    f.role = role;
    f.label = QStringLiteral("label");
    f.card = std::move(card);
    f.aim = 0.1;
    return f;
}

TEST(WatchTestWindow, OpeningStartsTestModeAndClosingEndsItButKeepsTheWindow)
{
    TestWindowWorld w;
    EXPECT_FALSE(w.window.view());
    w.window.show();
    WatchTestView* view = w.window.view();
    ASSERT_TRUE(view);
    EXPECT_TRUE(view->isVisible());
    EXPECT_EQ(view->windowTitle(), QStringLiteral("Peeklid: Camera Test"));
    EXPECT_EQ(view->width(), 720);
    EXPECT_TRUE(w.frames.wanted()) << "the picture is taken while the window shows";
    EXPECT_EQ(w.testing(), std::vector<bool>{true});

    // The view is only hidden by this, not deleted, which is why the same pointer can be used
    // below.
    EXPECT_TRUE(view->close());
    EXPECT_FALSE(view->isVisible());
    EXPECT_FALSE(w.frames.wanted());
    EXPECT_EQ(w.testing(), (std::vector<bool>{true, false}));

    // Moved while hidden, to a place that centring would not give, so a second centring would show
    // up in pos().
    view->move(40, 50);
    w.window.show();
    EXPECT_EQ(w.window.view(), view) << "the window is made once";
    EXPECT_EQ(view->pos(), QPoint(40, 50)) << "and not centred again";
    EXPECT_EQ(w.testing(), (std::vector<bool>{true, false, true}));
}

TEST(WatchTestWindow, FollowsWhatTheWatcherPublishes)
{
    TestWindowWorld w;
    w.window.show();
    auto& status = w.get<QLabel>(QStringLiteral("status"));
    auto& cards = w.get<QLabel>(QStringLiteral("cards"));
    EXPECT_EQ(status.text(), QStringLiteral("Off"));
    EXPECT_EQ(cards.text(), QStringLiteral("Nobody in view."));
    // Taken before anyone looks, as the colour that the red is compared with and that has to come
    // back at the end.
    const QColor plain = status.palette().color(QPalette::WindowText);

    ScreenMap map;
    map.screens = {{1, QStringLiteral("Left"), {-0.15, -0.19, 0.3, 0.19}, true}};
    w.watcher.setMap(map);
    w.watcher.setStatus(WatchStatus::watching(QStringLiteral("Test source")));
    w.watcher.setAspect(4.0 / 3.0);
    // Published with id 2 ahead of id 1, while the cards are expected in the order of the ids. One
    // of the two has the role `you`, so the status counts 1 other person.
    w.watcher.setFaces({person(2, WatchFace::Role::looking, QStringLiteral("#2 looking")),
                        person(1, WatchFace::Role::you, QStringLiteral("#1 you"))});
    w.watcher.setSomeoneLooking(true);

    EXPECT_EQ(status.text(), QStringLiteral("Watching with the Test source \u00B7 1 other person \u00B7 someone is "
                                            "looking (the setting is off, so no blur)"));
    EXPECT_NE(status.palette().color(QPalette::WindowText), plain) << "a look shows in red";
    EXPECT_EQ(cards.text(), QStringLiteral("#1 you\n#2 looking"));
    WatchTestView& view = *w.window.view();
    EXPECT_EQ(view.overlay().faces().size(), 2u);
    // At 4:3, a width of 540 means a height of 405, which is also the height of a 16:9 picture
    // across the window's 720.
    EXPECT_EQ(view.overlay().placement().picture().width(), 540) << "the published aspect fits the boxes";
    EXPECT_EQ(view.map().layout().dots.size(), 1u);

    // The face with the looking role is still published, so the colour has to come from this flag
    // and not from the roles.
    w.watcher.setSomeoneLooking(false);
    EXPECT_EQ(status.palette().color(QPalette::WindowText), plain);
}

// The window keeps one size, 720 x 700, however many people are in view.
TEST(WatchTestWindow, KeepsOneSizeWhateverIsInView)
{
    TestWindowWorld w;
    w.window.show();
    WatchTestView& view = *w.window.view();
    // Lets pending layout work run first; a size read before that could miss a window about to
    // grow.
    QCoreApplication::processEvents();
    EXPECT_EQ(view.size(), QSize(720, 700));
    std::vector<WatchFace> crowd;
    for (int64_t id = 1; id <= 12; ++id) {
        crowd.push_back(person(id, WatchFace::Role::counting, QStringLiteral("#%1 counting").arg(id)));
        // Published again after each added face, so the size is checked at every count from 1 to
        // 12.
        w.watcher.setFaces(crowd);
        QCoreApplication::processEvents();
        EXPECT_EQ(view.size(), QSize(720, 700)) << id << " in view";
    }
    const auto& cards = w.get<QLabel>(QStringLiteral("cards"));
    const auto& map = w.get<ScreenMapView>(QStringLiteral("screenMap"));
    EXPECT_LE(cards.geometry().bottom(), map.geometry().top()) << "the cards never run into the map";
}

TEST(WatchTestWindow, TheStoppedCameraLeavesNoPictureBehind)
{
    TestWindowWorld w;
    w.watcher.setStatus(WatchStatus::watching(QStringLiteral("Test source")));
    w.window.show();
    // Offered after show(), since frames are wanted only while the window is visible. takeFrame()
    // is then called by hand, so the test need not wait for the view to fetch the picture itself.
    w.frames.offer(*VideoFrame::filled(64, 36, 128));
    w.window.view()->camera().takeFrame();
    // Proves there is a picture to lose; without this the last check would also pass if none had
    // ever arrived.
    EXPECT_FALSE(w.window.view()->camera().picture().isNull());
    w.watcher.setStatus(WatchStatus::off());
    EXPECT_TRUE(w.window.view()->camera().picture().isNull());
}

TEST(WatchTestWindow, ForgetIgnoredSpotsIsOnlyOfferedWithSpotsAndEmptiesThem)
{
    TestWindowWorld w;
    w.window.show();
    auto& forget = w.get<QPushButton>(QStringLiteral("forgetSpots"));
    EXPECT_FALSE(forget.isEnabled());
    // Set through the store with the window already open, so the button has to react to the
    // change.
    w.world.prefs.setWatchIgnored({{0.1, 0.1, 0.2, 0.2, 0}});
    EXPECT_TRUE(forget.isEnabled());
    // click() does nothing on a disabled button, so this step relies on the button having been
    // enabled just above.
    forget.click();
    EXPECT_TRUE(w.world.prefs.watchIgnored().empty());
    EXPECT_FALSE(forget.isEnabled());
}

TEST(WatchTestWindow, TheLogBoxWritesTheSettingAndFollowsIt)
{
    TestWindowWorld w;
    w.window.show();
    auto& log = w.get<QCheckBox>(QStringLiteral("keepLog"));
    EXPECT_FALSE(log.isChecked());
    log.click();
    EXPECT_TRUE(w.world.prefs.watchLog());
    // The change now comes from the store, and the box has to follow it without a click.
    w.world.prefs.setWatchLog(false);
    EXPECT_FALSE(log.isChecked());
}

} // namespace
