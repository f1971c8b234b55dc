#include "app/buttons/Bubble.h"
#include "app/buttons/BubblePanel.h"
#include "app/buttons/BubbleView.h"
#include "cover/Cover.h"
#include "settings/Look.h"
#include "settings/Prefs.h"
#include "platform/files/Defaults.h"
#include "platform/linux/desktop/MainQueue.h"
#include "platform/timing/SystemClock.h"
#include "platform/linux/screens/QtScreens.h"
#include "platform/linux/covers/X11CoverBackend.h"
#include "support/x11/Compositor.h"
#include "support/x11/OutsideView.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QGuiApplication>
#include <QImage>
#include <QLineEdit>
#include <QPixmap>
#include <QPointer>
#include <QProcess>
#include <QScreen>
#include <QWidget>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

// Runs the event loop until `done` holds; false if it never did. The bound
// only keeps a broken run from hanging.
bool spinUntil(const std::function<bool()>& done)
{
    QDeadlineTimer deadline(10000);
    while (!done()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return true;
}

// Runs xdotool while the event loop keeps going; its output.
QString xdotool(const QStringList& arguments)
{
    QProcess process;
    process.start(QStringLiteral("xdotool"), arguments);
    spinUntil([&] { return process.state() == QProcess::NotRunning; });
    return QString::fromUtf8(process.readAllStandardOutput()).trimmed();
}

QString keyboardFocus() { return xdotool({QStringLiteral("getwindowfocus")}); }

QColor pixelAt(QPoint global)
{
    const QImage shot = QGuiApplication::primaryScreen()->grabWindow(0).toImage();
    return shot.pixelColor(global);
}

bool near(QColor a, QColor b)
{
    return std::abs(a.red() - b.red()) <= 4 && std::abs(a.green() - b.green()) <= 4 &&
           std::abs(a.blue() - b.blue()) <= 4;
}

const QColor blurredFill(74, 85, 200);
// The solid look: the cover's colour does not depend on what it hides.
const QColor coverColour = LookInfo::solidColor();

// The app's pieces on the X server, with the real cover windows, and a window
// that has the keyboard.
struct OnScreen {
    explicit OnScreen(bool buttonOn)
    {
        defaults.set("animations", false);
        defaults.set("buttonOn", buttonOn);
        prefs = std::make_unique<Prefs>(defaults, screens);
        prefs->setLook(Look::solid);
        cover = std::make_unique<Cover>(*prefs, screens, coverBackend, SystemClock::shared(), MainQueue::shared());
        cover->start();
        bubble = std::make_unique<Bubble>(*prefs, *cover, screens, MainQueue::shared());
        bubble->start();

        typing.setGeometry(100, 100, 400, 80);
        edit.setGeometry(10, 10, 380, 40);
        typing.show();
        typing.activateWindow();
        edit.setFocus();
        focused = spinUntil([&] { return QGuiApplication::focusWindow() == typing.windowHandle() && edit.hasFocus(); });
        focusBefore = keyboardFocus();

        screen = screens.list().front();
    }
    ~OnScreen()
    {
        bubble.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // Blurs the first screen: its cover goes to the top and the buttons
    // follow it there.
    void blurFirstScreen() { cover->show(Cover::IDs{*screen.displayID}); }

    BubblePanel* button() const { return bubble->panel(BubbleKey::of(*screen.displayID)); }

    void clickButton()
    {
        const QPoint centre = button()->frame().center().toPoint();
        // No --sync: it waits forever when the pointer is already there.
        xdotool({QStringLiteral("mousemove"), QString::number(centre.x()),
                 QString::number(centre.y()), QStringLiteral("click"), QStringLiteral("1")});
    }

    Defaults defaults;
    QtScreens screens;
    X11CoverBackend coverBackend;
    std::unique_ptr<Prefs> prefs;
    std::unique_ptr<Cover> cover;
    std::unique_ptr<Bubble> bubble;
    QWidget typing;
    QLineEdit edit{&typing};
    bool focused = false;
    QString focusBefore;
    ScreenInfo screen;
};

TEST(BubbleOnScreen, ButtonStaysAboveTheCoverAndClickShowsTheScreen)
{
    ASSERT_EQ(QGuiApplication::platformName(), QLatin1String("xcb")) << "run on an X server";
    OnScreen s(true);
    ASSERT_TRUE(s.focused);
    ASSERT_NE(s.focusBefore, QString());
    s.blurFirstScreen();

    BubblePanel* button = s.button();
    ASSERT_NE(button, nullptr);
    ASSERT_TRUE(button->button()->blurred());
    const QRect frame = button->frame().toRect();
    const QPoint fill = frame.center() + QPoint(0, 13); // inside the circle, clear of the eye
    const QPoint corner = frame.topLeft() + QPoint(2, 2); // inside the window, outside the circle
    const QPoint beside = frame.topLeft() - QPoint(10, 0);
    EXPECT_TRUE(spinUntil([&] { return near(pixelAt(fill), blurredFill); }))
        << "the blurred button is drawn above the cover; found " << pixelAt(fill).name().toStdString();
    EXPECT_TRUE(near(pixelAt(corner), coverColour)) << "the button is round";
    EXPECT_TRUE(near(pixelAt(beside), coverColour)) << "the cover is there";

    s.clickButton();
    EXPECT_TRUE(spinUntil([&] { return s.cover->blurred().empty(); })) << "the click shows the screen";
    EXPECT_FALSE(s.button()->button()->blurred());
    EXPECT_EQ(keyboardFocus(), s.focusBefore) << "the click leaves the keyboard where it was";
    EXPECT_TRUE(s.edit.hasFocus());
    EXPECT_EQ(QGuiApplication::focusWindow(), s.typing.windowHandle());
}

TEST(BubbleOnScreen, ClickThatRemovesItsOwnButton)
{
    OnScreen s(false);
    ASSERT_TRUE(s.focused);
    s.blurFirstScreen();
    const QPointer<BubblePanel> button = s.button();
    ASSERT_TRUE(button);
    ASSERT_TRUE(spinUntil([&] { return near(pixelAt(button->frame().center().toPoint() + QPoint(0, 13)), blurredFill); }));

    s.clickButton();
    EXPECT_TRUE(spinUntil([&] { return s.cover->blurred().empty(); }));
    EXPECT_TRUE(s.bubble->panels().empty());
    EXPECT_TRUE(spinUntil([&] { return button.isNull(); })) << "released once its click is over";
    EXPECT_EQ(keyboardFocus(), s.focusBefore);
}

// A white window over the whole first screen, under everything else.
struct WhitePage {
    WhitePage()
    {
        page.setGeometry(QGuiApplication::primaryScreen()->geometry());
        page.setPalette(QPalette(Qt::white));
        page.setAutoFillBackground(true);
        page.show();
    }
    QWidget page;
};

// A compositor may come and go while the application runs: the button keeps
// its round shape through both, never showing the square window around it.
TEST(BubbleOnScreen, StaysRoundAsACompositorComesAndGoes)
{
    // A white page under everything, so a black corner would show.
    const WhitePage page;
    Compositor compositor(QStringLiteral("picom"));
    if (!compositor.running())
        GTEST_SKIP() << compositor.reason().toStdString();
    OnScreen s(true);
    BubblePanel* button = s.button();
    ASSERT_NE(button, nullptr);
    OutsideView outside;
    const QPoint corner = button->frame().topLeft().toPoint() + QPoint(2, 2); // in the window, off the circle
    const QPoint fill = button->frame().center().toPoint() + QPoint(0, 13);
    auto colourAt = [&](QPoint at) { return outside.screenshot(QRect(at, QSize(1, 1))).pixelColor(0, 0); };
    auto cornerShowsThePage = [&] { return near(colourAt(corner), Qt::white); };
    auto buttonIsDrawn = [&] { return !near(colourAt(fill), Qt::white) && colourAt(fill) != QColor(Qt::black); };

    EXPECT_TRUE(spinUntil([&] { return cornerShowsThePage() && buttonIsDrawn(); }))
        << "under the compositor; the corner shows " << colourAt(corner).name().toStdString();
    EXPECT_FALSE(button->shaped()) << "see-through corners, smooth edge";

    compositor.stop();
    EXPECT_TRUE(spinUntil([&] { return button->shaped(); })) << "cut round once the compositor left";
    EXPECT_TRUE(spinUntil([&] { return cornerShowsThePage() && buttonIsDrawn(); }))
        << "without the compositor; the corner shows " << colourAt(corner).name().toStdString();

    Compositor again(QStringLiteral("picom"));
    ASSERT_TRUE(again.running()) << again.reason().toStdString();
    EXPECT_TRUE(spinUntil([&] { return !button->shaped(); })) << "see-through again";
    EXPECT_TRUE(spinUntil([&] { return cornerShowsThePage() && buttonIsDrawn(); }))
        << "under the compositor again; the corner shows " << colourAt(corner).name().toStdString();
}


// Under a compositor the button casts a soft shadow on what lies below it;
// without one it has none. The circle stays where it was either way.
TEST(BubbleOnScreen, CastsAShadowOnlyUnderACompositor)
{
    const WhitePage page;
    OnScreen s(true);
    BubblePanel* button = s.button();
    ASSERT_NE(button, nullptr);
    const QRectF circle = button->frame();
    OutsideView outside;
    const QPoint below = circle.center().toPoint() + QPoint(0, int(circle.height() / 2) + 2);
    const QPoint fill = circle.center().toPoint() + QPoint(0, 13);
    auto colourAt = [&](QPoint at) { return outside.screenshot(QRect(at, QSize(1, 1))).pixelColor(0, 0); };
    // Dimmed, not black: black is a compositor that has not drawn yet.
    auto shaded = [&] { return colourAt(below).lightness() < 245 && colourAt(below).lightness() > 128; };
    auto drawn = [&] { return !near(colourAt(fill), Qt::white) && colourAt(fill) != QColor(Qt::black); };

    EXPECT_TRUE(spinUntil([&] { return drawn() && near(colourAt(below), Qt::white); }))
        << "no shadow without a compositor; below shows " << colourAt(below).name().toStdString();
    EXPECT_FALSE(button->castsShadow());

    Compositor compositor(QStringLiteral("picom"));
    if (!compositor.running())
        GTEST_SKIP() << compositor.reason().toStdString();
    EXPECT_TRUE(spinUntil([&] { return button->castsShadow() && drawn() && shaded(); }))
        << "a shadow under the compositor; below shows " << colourAt(below).name().toStdString();
    EXPECT_EQ(button->frame(), circle) << "the circle stays put";

    compositor.stop();
    EXPECT_TRUE(spinUntil([&] { return !button->castsShadow() && drawn() && near(colourAt(below), Qt::white); }))
        << "no shadow once the compositor left; below shows " << colourAt(below).name().toStdString();
    EXPECT_EQ(button->frame(), circle);
}

}

