// The window: made once and kept, brought forward on every show where the
// user left it, sized by the primary screen, and in step with the login item.
#include "SettingsFixture.h"

#include "platform/Shared.h"
#include "windows/settings/rows/Caption.h"
#include "windows/settings/rows/CheckRow.h"
#include "windows/settings/sections/GeneralSection.h"
#include "windows/settings/rows/PickerRow.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QMouseEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QWheelEvent>

#include <gtest/gtest.h>

namespace {

// Checks the settings window as a whole: how it is made, placed, sized and shown again, then how
// the form and a few of its rows behave inside it. present() makes the view on the first call and
// shows the same one afterwards, so tests keep a pointer to it across closing. Sizes come from the
// primary screen's available area, which the fake screens supply, and the login switch is compared
// with the login item at each showing. Input is sent as Qt events straight to the widget
// concerned.
TEST(SettingsWindow, ShowingTwiceMakesOneWindowThatKeepsItsPlace)
{
    SettingsWorld w;

    w.window.present();
    SettingsView* first = w.window.view();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->windowTitle(), "Peeklid");
    EXPECT_TRUE(first->isVisible());
    // Centred on the primary screen's available area (1920 x 1050 below a 30-pixel panel).
    EXPECT_EQ(first->geometry().center(), QPoint(960, 30 + 525));

    // A place that centring would not give, so centring again on the second show would be noticed.
    first->move(123, 45);
    first->close();
    EXPECT_FALSE(first->isVisible());
    w.window.present();

    EXPECT_EQ(w.window.view(), first);
    EXPECT_TRUE(first->isVisible());
    EXPECT_EQ(first->pos(), QPoint(123, 45));
    // Brought forward once for each present(), both times with the same view.
    EXPECT_EQ(w.broughtForward, (std::vector<QWidget*>{first, first}));
    const QWidgetList windows = QApplication::topLevelWidgets();
    // Counts hidden windows too, so a second view that was made but not shown would also be found.
    EXPECT_EQ(std::count_if(windows.begin(), windows.end(),
                            [](QWidget* window) { return qobject_cast<SettingsView*>(window); }),
              1);
}

TEST(SettingsWindow, TheStaticShowReachesTheApplicationsWindow)
{
    SettingsWorld w;
    // Makes this window the one that the static show() reaches. Being declared after the world,
    // the registration ends before the window is destroyed.
    Shared<SettingsWindow>::Registration registration(w.window, "The settings window");
    SettingsWindow::show();
    ASSERT_NE(w.window.view(), nullptr);
    EXPECT_TRUE(w.window.view()->isVisible());
}

TEST(SettingsWindow, IsFixedInSizeAndOffersOnlyClosing)
{
    SettingsWorld w;
    const SettingsView& view = w.open();
    // Equal minimum and maximum sizes are what keep the user from resizing the window.
    EXPECT_EQ(view.minimumSize(), view.maximumSize());
    EXPECT_TRUE(view.windowFlags() & Qt::WindowCloseButtonHint);
    EXPECT_FALSE(view.windowFlags() & Qt::WindowMinimizeButtonHint);
    EXPECT_FALSE(view.windowFlags() & Qt::WindowMaximizeButtonHint);
}

// The screen is 30 pixels taller than its available area, so a height worked out from the full
// screen would come out wrong: 570 in place of 540 for an available height of 600.
ScreenInfo screenWithAvailableHeight(double height)
{
    ScreenInfo screen = FakeScreens::make(1, {0, 0, 1920, height + 30});
    screen.available = {0, 30, 1920, height};
    return screen;
}

struct HeightCase {
    // Empty stands for no screen connected at all.
    std::optional<double> available;
    int height;
};

class Height : public ::testing::TestWithParam<HeightCase> {};

TEST_P(Height, FromThePrimaryScreen)
{
    std::vector<ScreenInfo> screens;
    // The second screen is much taller. If it were measured in place of the primary one, the first
    // case would reach the limit of 1000 and not give 940.
    if (GetParam().available)
        screens = {screenWithAvailableHeight(*GetParam().available), FakeScreens::make(2, {1920, 0, 1920, 2000})};
    SettingsWorld w(screens);
    // Checks the calculation by itself and then the size of the real window, which has to use it.
    EXPECT_EQ(SettingsView::formHeight(screens), GetParam().height);
    EXPECT_EQ(w.open().size(), QSize(480, GetParam().height));
}

// The form is 60 pixels lower than the available area, up to a limit of 1000: 1000 gives 940, 600
// gives 540, and 1200 would give 1140 but is held at 1000. With no screen the height is 840.
INSTANTIATE_TEST_SUITE_P(Table, Height,
                         ::testing::Values(HeightCase{1000, 940}, HeightCase{1200, 1000}, HeightCase{600, 540},
                                           HeightCase{std::nullopt, 840}));

TEST(SettingsWindow, HeightFollowsTheScreens)
{
    SettingsWorld w({screenWithAvailableHeight(1000)});
    w.open();
    // The window is already open at a height of 940 and has to shrink to 700 - 60 = 640 without
    // being shown again.
    w.world.screens.setScreens({screenWithAvailableHeight(700)});
    EXPECT_EQ(w.open().height(), 640);
}

struct LoginCase {
    const char* name;
    bool enabledWhenMade;
    bool enabledWhenShown;
    // What setLogin receives during the second showing; empty if the switch did not have to move.
    std::vector<bool> passedOn;
};

class LoginOnShow : public ::testing::TestWithParam<LoginCase> {};

TEST_P(LoginOnShow, TheSwitchFollowsTheLoginItem)
{
    const auto& c = GetParam();
    SettingsWorld w;
    // Can still be set after the window object is made, because the service reads this field each
    // time it is asked.
    w.loginEnabled = c.enabledWhenMade;
    SettingsView& view = w.open();
    view.close();
    // Forgets the calls of the first showing, so that only those of the second are compared.
    w.loginSets.clear();

    w.loginEnabled = c.enabledWhenShown;
    w.window.present();

    EXPECT_EQ(w.get<CheckRow>("openAtLogin").box()->isChecked(), c.enabledWhenShown);
    // When the switch has to move, its new value is passed on once, although the login item
    // already has that state. When both agree, nothing is passed on.
    EXPECT_EQ(w.loginSets, c.passedOn);
}

INSTANTIATE_TEST_SUITE_P(Table, LoginOnShow,
                         ::testing::Values(LoginCase{"switchedOffElsewhere", true, false, {false}},
                                           LoginCase{"switchedOnElsewhere", false, true, {true}},
                                           LoginCase{"agreeing", true, true, {}}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(SettingsWindow, FooterNamesTheVersion)
{
    EXPECT_EQ(GeneralSection::about("0.1"),
              "Peeklid 0.1 lives in the tray (the crossed-out eye): click it to blur or show the screen, right-click "
              "it for the menu. Nothing on your screen is recorded or sent anywhere.");
    // Without a version the two blanks stay.
    EXPECT_TRUE(GeneralSection::about({}).startsWith("Peeklid  lives in the tray"));
}

TEST(SettingsWindow, TheWheelScrollsTheFormUnlessAListHasTheFocus)
{
    SettingsWorld w;
    QComboBox& look = *w.get<PickerRow>("style").list();
    w.writes.clear();
    // Sends one notch downwards, as Qt counts 120 units to a notch. The event goes directly to the
    // list, so only the list's own handling decides whether the choice changes.
    auto wheel = [&look] {
        QWheelEvent event(QPointF(5, 5), look.mapToGlobal(QPointF(5, 5)), {}, {0, -120}, Qt::NoButton, Qt::NoModifier,
                          Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(&look, &event);
    };

    wheel();
    EXPECT_TRUE(w.writes.isEmpty());

    // Clicked or tabbed into, a list takes the wheel.
    w.open().activateWindow();
    // The window has to become active before the list can really have the focus, and that happens
    // through events.
    QApplication::processEvents();
    look.setFocus();
    // Stops here if the focus did not arrive, so that a focus problem is not mistaken for a list
    // ignoring the wheel.
    ASSERT_TRUE(look.hasFocus());
    wheel();
    EXPECT_EQ(w.writes, QStringList{"style"});
}

TEST(SettingsWindow, EverythingFitsTheWidthWithALargeFont)
{
    // As a desktop with large text sets it before the window is made.
    const QFont before = QApplication::font();
    QFont large = before;
    large.setPointSizeF(14);
    QApplication::setFont(large);
    // Together with the watcher's settings below, this brings up parts of the form that are hidden
    // in other states, so their widths count too.
    SettingsWorld w(twoScreens(), {{"blurScope", "chosen"}, {"buttonOn", false}});
    w.watcher.setStatus(WatchStatus::noAccess());
    w.watcher.setCameras({{"cam-a", "Desk Camera", true}, {"cam-b", "Room Camera", false}});
    w.watcher.setCameraIsBuiltIn(false);
    const QScrollArea& scroll = *w.open().findChild<QScrollArea*>();
    // The width left for the form once the vertical scroll bar takes its share.
    const int room = SettingsView::formWidth - scroll.verticalScrollBar()->sizeHint().width();
    const int needed = scroll.widget()->minimumSizeHint().width();
    // Put back only after the width is measured, since the font affects it, and before the test
    // ends, since the application's font is shared with the tests that follow.
    QApplication::setFont(before);
    EXPECT_LE(needed, room);
}

TEST(CheckRow, AClickOnTheTitleTicksTheBox)
{
    SettingsWorld w;
    QLabel& title = *w.get<CheckRow>("watchWink").title();
    w.writes.clear();
    // Press and release both go to the title label and not to the box, so the row itself has to
    // turn them into a click.
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(5, 5), title.mapToGlobal(QPointF(5, 5)), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(5, 5), title.mapToGlobal(QPointF(5, 5)), Qt::LeftButton,
                        Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&title, &press);
    QCoreApplication::sendEvent(&title, &release);

    // Exactly one entry: a box that was toggled by the press and again by the release would write
    // twice.
    EXPECT_EQ(w.writes, QStringList{"watchWink"});
    EXPECT_FALSE(w.world.prefs.watchWink());
}

TEST(Caption, ColoursFollowTheSurroundingPalette)
{
    QWidget parent;
    QPalette light;
    light.setColor(QPalette::Window, Qt::white);
    light.setColor(QPalette::WindowText, Qt::black);
    light.setColor(QPalette::Text, Qt::black);
    parent.setPalette(light);
    // On a panel, as in the form.
    parent.setBackgroundRole(QPalette::Base);
    // Owned by the parent, from which it also inherits its palette.
    auto* caption = new Caption(QStringLiteral("text"), &parent);
    // The colour the caption draws its text in.
    auto text = [caption] { return caption->palette().color(QPalette::Active, caption->foregroundRole()); };
    const QColor dimmedOnLight = text();
    // Neither near black nor near white: the caption is dimmed compared with the parent's black
    // text, yet still stands out from the background.
    EXPECT_GT(dimmedOnLight.lightnessF(), 0.2);
    EXPECT_LT(dimmedOnLight.lightnessF(), 0.8);

    QPalette dark = light;
    dark.setColor(QPalette::Window, QColor(40, 40, 40));
    dark.setColor(QPalette::WindowText, QColor(235, 235, 235));
    dark.setColor(QPalette::Text, QColor(235, 235, 235));
    // The same caption stays in place, so it has to work out its colour again when the parent's
    // palette changes.
    parent.setPalette(dark);
    EXPECT_GT(text().lightnessF(), 0.5);
    EXPECT_LT(text().lightnessF(), 0.95);

    caption->setTone(Caption::Tone::red);
    EXPECT_EQ(text(), Caption::colour(Caption::Tone::red, dark));
    // The red depends on the palette as well, so one fixed red for both backgrounds would fail.
    EXPECT_NE(Caption::colour(Caption::Tone::red, dark), Caption::colour(Caption::Tone::red, light));
}

} // namespace
