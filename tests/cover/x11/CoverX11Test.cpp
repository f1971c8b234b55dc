#include "RecordingBackend.h"

#include "cover/Cover.h"
#include "settings/Prefs.h"
#include "platform/files/Defaults.h"
#include "platform/timing/SystemClock.h"
#include "platform/fake/screens/FakeScreens.h"
#include "platform/linux/desktop/MainQueue.h"
#include "platform/linux/screens/QtScreens.h"
#include "support/x11/Compositor.h"
#include "support/x11/OutsideView.h"

#include <QFont>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QProcess>
#include <QScreen>
#include <QWidget>

#include <xcb/shape.h>
#include <xcb/xcb.h>

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

// An ordinary window filled with a page of small black-on-white text, counting
// the clicks it gets.
class Page final : public QWidget {
public:
    explicit Page(const QRect& frame)
    {
        setGeometry(frame);
        show();
    }
    int presses = 0;
    int paints = 0;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), Qt::white);
        painter.setPen(Qt::black);
        QFont font(QStringLiteral("DejaVu Sans"));
        font.setPixelSize(13);
        painter.setFont(font);
        const QString line = QStringLiteral("The quick brown fox jumps over the lazy dog 0123456789 ");
        for (int y = 16; y < height(); y += 17)
            painter.drawText(4, y, line.repeated(8));
        ++paints;
    }
    void mousePressEvent(QMouseEvent*) override { ++presses; }
};

QImage screenshot(const QRect& area)
{
    xcb_connection_t* c = X11Display::connection();
    auto* reply = xcb_get_image_reply(c,
                                      xcb_get_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, X11Display::root(), int16_t(area.x()),
                                                    int16_t(area.y()), uint16_t(area.width()),
                                                    uint16_t(area.height()), ~0u),
                                      nullptr);
    if (!reply)
        return {};
    QImage image(xcb_get_image_data(reply), area.width(), area.height(), area.width() * 4, QImage::Format_RGB32);
    QImage copy = image.copy();
    std::free(reply);
    return copy;
}

// How much fine detail a picture holds: the energy of the differences between
// neighbouring pixels' brightness.
double detail(const QImage& image)
{
    const QImage gray = image.convertToFormat(QImage::Format_Grayscale8);
    double energy = 0;
    for (int y = 0; y + 1 < gray.height(); ++y) {
        const uchar* row = gray.constScanLine(y);
        const uchar* next = gray.constScanLine(y + 1);
        for (int x = 0; x + 1 < gray.width(); ++x) {
            const int dx = row[x + 1] - row[x];
            const int dy = next[x] - row[x];
            energy += dx * dx + dy * dy;
        }
    }
    return energy;
}

// How much of the page's fine detail is still in the picture: the picture's
// neighbour-to-neighbour brightness differences projected onto the page's
// (1: all of it, as sharp as on the page; 0: none). A soft frosted picture's
// own gentle changes do not line up with the text's and count for nothing,
// while text showing through faintly counts by how faint it is.
double detailShare(const QImage& picture, const QImage& page)
{
    const QImage a = picture.convertToFormat(QImage::Format_Grayscale8);
    const QImage b = page.convertToFormat(QImage::Format_Grayscale8);
    double along = 0;
    double energy = 0;
    for (int y = 0; y + 1 < b.height(); ++y) {
        const uchar* ar = a.constScanLine(y);
        const uchar* an = a.constScanLine(y + 1);
        const uchar* br = b.constScanLine(y);
        const uchar* bn = b.constScanLine(y + 1);
        for (int x = 0; x + 1 < b.width(); ++x) {
            const int bx = br[x + 1] - br[x];
            const int by = bn[x] - br[x];
            along += double(ar[x + 1] - ar[x]) * bx + double(an[x] - ar[x]) * by;
            energy += double(bx) * bx + double(by) * by;
        }
    }
    return energy > 0 ? along / energy : 0;
}

// Runs the application's event loop for a while without touching the X
// connection itself, as the running application would.
void runFor(int ms)
{
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}

struct Attributes {
    bool overrideRedirect = false;
    bool viewable = false;
};

Attributes attributes(uint32_t window)
{
    xcb_connection_t* c = X11Display::connection();
    auto* reply = xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, window), nullptr);
    Attributes result;
    if (reply) {
        result.overrideRedirect = reply->override_redirect;
        result.viewable = reply->map_state == XCB_MAP_STATE_VIEWABLE;
    }
    std::free(reply);
    return result;
}

// The root's children that are on the screen, bottom first.
std::vector<uint32_t> viewableStack()
{
    xcb_connection_t* c = X11Display::connection();
    auto* tree = xcb_query_tree_reply(c, xcb_query_tree(c, X11Display::root()), nullptr);
    std::vector<uint32_t> result;
    const xcb_window_t* children = xcb_query_tree_children(tree);
    for (int i = 0; i < xcb_query_tree_children_length(tree); ++i)
        if (attributes(children[i]).viewable)
            result.push_back(children[i]);
    std::free(tree);
    return result;
}

uint32_t cardinal(uint32_t window, const QByteArray& name)
{
    xcb_connection_t* c = X11Display::connection();
    auto* reply = xcb_get_property_reply(
        c, xcb_get_property(c, 0, window, X11Display::atom(name), XCB_ATOM_CARDINAL, 0, 1), nullptr);
    uint32_t value = 0;
    if (reply && xcb_get_property_value_length(reply) == 4)
        value = *static_cast<uint32_t*>(xcb_get_property_value(reply));
    std::free(reply);
    return value;
}

int inputRectangles(uint32_t window)
{
    xcb_connection_t* c = X11Display::connection();
    auto* reply = xcb_shape_get_rectangles_reply(c, xcb_shape_get_rectangles(c, window, XCB_SHAPE_SK_INPUT), nullptr);
    const int count = reply ? int(reply->rectangles_len) : -1;
    std::free(reply);
    return count;
}

// A controller on the X server under the test, over the given screens.
struct Fixture {
    explicit Fixture(Screens& screens) : screens(screens), prefs(defaults, screens)
    {
        prefs.setAnimations(false);
        cover = std::make_unique<Cover>(prefs, screens, backend, SystemClock::shared(), MainQueue::shared());
        cover->start();
    }
    ~Fixture()
    {
        cover->hide(std::nullopt, 0.0);
        cover.reset();
        waitUntil([] { return false; }, 50);
    }
    // Shows the screens and waits until their top windows have painted.
    void showAndWait(std::optional<Cover::IDs> ids = std::nullopt)
    {
        std::vector<int> before;
        for (auto* surface : backend.made)
            before.push_back(surface->paints());
        cover->show(ids, 0.0);
        ASSERT_TRUE(waitUntil([&] {
            for (size_t i = 0; i < backend.made.size(); ++i)
                if (backend.made[i]->opacity() > 0 && backend.made[i]->paints() == (i < before.size() ? before[i] : 0))
                    return false;
            return true;
        }));
    }

    Screens& screens;
    Defaults defaults;
    Prefs prefs;
    RecordingBackend backend;
    std::unique_ptr<Cover> cover;
};

TEST(CoverOnX11, CoversAreOverrideRedirectOnTopOfEveryWindowAndLetInputThrough)
{
    QtScreens screens;
    const QRect frame = QGuiApplication::primaryScreen()->geometry();
    Page page(frame);
    ASSERT_TRUE(waitUntil([&] { return page.paints > 0; }));
    Fixture f(screens);
    f.prefs.setStrength(200);
    f.showAndWait();

    ASSERT_EQ(f.backend.made.size(), 4u);
    const auto stack = viewableStack();
    ASSERT_GE(stack.size(), 5u);
    // Top window last (frontmost), its three extra layers right below it.
    for (size_t i = 0; i < 4; ++i) {
        const uint32_t window = f.backend.made[i]->windowNumber();
        EXPECT_EQ(stack[stack.size() - 1 - i], window) << "layer " << i;
        EXPECT_TRUE(attributes(window).overrideRedirect) << "layer " << i;
        EXPECT_EQ(inputRectangles(window), 0) << "layer " << i;
        EXPECT_EQ(cardinal(window, "_NET_WM_DESKTOP"), 0xFFFFFFFFu) << "layer " << i;
        EXPECT_EQ(f.backend.made[i]->frame(), frame);
    }

    // A click on the covered page reaches the page.
    const QPoint point = frame.center();
    ASSERT_EQ(QProcess::execute(QStringLiteral("xdotool"),
                                {QStringLiteral("mousemove"), QString::number(point.x()), QString::number(point.y()),
                                 QStringLiteral("click"), QStringLiteral("1")}),
              0);
    EXPECT_TRUE(waitUntil([&] { return page.presses > 0; }));
}

TEST(CoverOnX11, CoveredTextLosesItsDetailAndTheOtherScreenIsUntouched)
{
    const QRect root = QGuiApplication::primaryScreen()->geometry();
    // The X server's one screen split into two side by side.
    const QRect left(root.x(), root.y(), root.width() / 2, root.height());
    const QRect right(left.right() + 1, root.y(), root.width() - left.width(), root.height());
    FakeScreens screens({FakeScreens::make(1, left), FakeScreens::make(2, right)});
    Page page(root);
    ASSERT_TRUE(waitUntil([&] { return page.paints > 0; }));
    const QImage bareLeft = screenshot(left);
    const QImage bareRight = screenshot(right);
    ASSERT_GT(detail(bareLeft), 0);

    for (Look look : LookInfo::all) {
        SCOPED_TRACE(LookInfo::name(look).toStdString());
        Fixture f(screens);
        f.prefs.setLook(look);
        f.showAndWait(Cover::IDs{1});

        const double ratio = detail(screenshot(left)) / detail(bareLeft);
        EXPECT_LT(ratio, 0.01) << "the text's fine detail must be gone";
        EXPECT_EQ(screenshot(right), bareRight) << "the screen that is not blurred shows exactly what it did";

        f.cover->hide(std::nullopt, 0.0);
        EXPECT_TRUE(waitUntil([&] { return screenshot(left) == bareLeft; })) << "nothing is left behind";
    }
}

// The covers of screens that are shown stay on the screen, invisible, while a
// compositor runs. When it leaves they must go, or they black the screen out.
TEST(CoverOnX11, ACompositorLeavingLeavesTheScreenAsItWas)
{
    OutsideView outside;
    ASSERT_TRUE(outside.connected());
    QtScreens screens;
    const QRect frame = QGuiApplication::primaryScreen()->geometry();
    Page page(frame);
    ASSERT_TRUE(waitUntil([&] { return page.paints > 0; }));
    const QImage bare = outside.screenshot(frame);
    Compositor compositor(QStringLiteral("picom"));
    if (!compositor.running())
        GTEST_SKIP() << compositor.reason().toStdString();
    Fixture f(screens);
    ASSERT_TRUE(f.cover->compositing());
    // Blurred and shown once: the covers have drawn, and stay on the screen.
    f.showAndWait();
    f.cover->hide(std::nullopt, 0.0);
    ASSERT_TRUE(waitUntil([&] { return outside.screenshot(frame) == bare; }));

    compositor.stop();
    EXPECT_TRUE(waitUntil([&] { return outside.screenshot(frame) == bare; })) << "the page shows, not the covers";
    f.showAndWait();
    EXPECT_LT(detailShare(outside.screenshot(frame), bare), 0.01) << "and blurring still hides it";
}

// Under a compositor the cover fades in through the window's opacity. When
// the fade is over the cover must be fully opaque, or the live windows beneath
// show through the frosted picture.
class CoverComposited : public ::testing::TestWithParam<const char*> {};

TEST_P(CoverComposited, AfterTheFadeTheCoverIsOpaqueAndTheTextBeneathIsGone)
{
    Compositor compositor(QString::fromLatin1(GetParam()));
    if (!compositor.running())
        GTEST_SKIP() << compositor.reason().toStdString();
    OutsideView outside;
    ASSERT_TRUE(outside.connected());
    QtScreens screens;
    const QRect frame = QGuiApplication::primaryScreen()->geometry();
    Page page(frame);
    ASSERT_TRUE(waitUntil([&] { return page.paints > 0; }));
    // Settled once the compositor shows the same page twice in a row.
    QImage bare;
    ASSERT_TRUE(waitUntil([&] {
        const QImage now = outside.screenshot(frame);
        const bool settled = !bare.isNull() && now == bare;
        bare = now;
        return settled;
    }));
    ASSERT_GT(detail(bare), 0);

    Fixture f(screens);
    ASSERT_TRUE(f.cover->compositing());
    f.prefs.setAnimations(true);
    for (Look look : {Look::dark, Look::light, Look::clear}) {
        SCOPED_TRACE(LookInfo::name(look).toStdString());
        f.prefs.setLook(look);
        f.cover->show();
        // Well past the fade, with nothing but the application's own loop running.
        runFor(500);
        ASSERT_FALSE(f.backend.made.empty());
        EXPECT_EQ(outside.cardinal(f.backend.made.front()->windowNumber(), "_NET_WM_WINDOW_OPACITY"), 0xFFFFFFFFu)
            << "the window server holds the cover's full opacity";
        EXPECT_LT(detailShare(outside.screenshot(frame), bare), 0.01) << "the text must not show through";

        f.cover->hide();
        runFor(300);
        EXPECT_TRUE(waitUntil([&] { return outside.screenshot(frame) == bare; })) << "nothing is left behind";
    }
}

INSTANTIATE_TEST_SUITE_P(Compositors, CoverComposited, ::testing::Values("picom", "xcompmgr"),
                         [](const auto& info) { return std::string(info.param); });

}

