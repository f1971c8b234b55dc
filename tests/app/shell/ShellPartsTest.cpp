/*
 * Tests four small parts of the shell, each by itself: the URL parser, the autostart entry, the
 * switch in front of it and the status icon. The URL and Exec tests run from tables, the entry
 * tests work on real files in a temporary folder, and the icon tests render to images and compare
 * pixels. In the LoginItem::set tests, nullopt means success and a value means failure.
 */
#include "app/shell/launch/LoginItem.h"
#include "app/shell/launch/LoginSwitch.h"
#include "app/shell/commands/SchemeUrl.h"
#include "app/shell/menu/StatusItem.h"
#include "support/TempDir.h"

#include <QFile>

#include <QPainter>

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

struct ParseCase {
    const char* name;
    const char* text;
    // None means the part is absent from the URL, which is not the same as an empty text.
    std::optional<QString> scheme;
    std::optional<QString> host;
};

class SchemeUrlParse : public ::testing::TestWithParam<ParseCase> {};

TEST_P(SchemeUrlParse, KeepsTheTextAsWritten)
{
    const auto& c = GetParam();
    const auto url = SchemeUrl::parse(c.text);
    EXPECT_EQ(url.scheme(), c.scheme);
    EXPECT_EQ(url.host(), c.host);
}

INSTANTIATE_TEST_SUITE_P(
    Table, SchemeUrlParse,
    ::testing::Values(ParseCase{"plain", "peeklid://blur", "peeklid", "blur"},
                      ParseCase{"caseKept", "PeekLid://BLUR", "PeekLid", "BLUR"},
                      ParseCase{"queryAndFragment", "peeklid://blur?seconds=2#x", "peeklid", "blur"},
                      ParseCase{"userPortPath", "peeklid://me@blur:8/path", "peeklid", "blur"},
                      ParseCase{"ipv6", "peeklid://[::1]:8", "peeklid", "::1"},
                      ParseCase{"percentDecoded", "peeklid://bl%75r", "peeklid", "blur"},
                      ParseCase{"emptyAuthority", "peeklid://", "peeklid", std::nullopt},
                      ParseCase{"noAuthority", "peeklid:blur", "peeklid", std::nullopt},
                      ParseCase{"noScheme", "//blur", std::nullopt, "blur"},
                      ParseCase{"badScheme", "1x://blur", std::nullopt, std::nullopt},
                      ParseCase{"empty", "", std::nullopt, std::nullopt}),
    [](const auto& info) { return std::string(info.param.name); });

// The outer optional tells whether the item exists, the inner one whether it has a value: "flag"
// has none, "e=" has an empty one. Of two "seconds" the first counts, and its %32 decodes to "2",
// giving "2.5". The "seconds=1" after # belongs to the fragment and is not found.
TEST(SchemeUrl, QueryItems)
{
    using Item = std::optional<std::optional<QString>>;
    const auto url = SchemeUrl::parse("peeklid://x?a=1&flag&seconds=%32.5&seconds=9&e=#seconds=1");
    EXPECT_EQ(url.queryItem("seconds"), Item(QString("2.5")));
    EXPECT_EQ(url.queryItem("flag"), Item(std::optional<QString>())) << "an item without a value";
    EXPECT_EQ(url.queryItem("e"), Item(QString("")));
    EXPECT_EQ(url.queryItem("Seconds"), std::nullopt);
    EXPECT_EQ(SchemeUrl::parse("peeklid://x").queryItem("seconds"), std::nullopt);
}

TEST(LoginItem, WritesAnEntryThatStartsThisProgramAndRemovesIt)
{
    TempDir dir;
    // Neither config nor autostart exists yet, so set has to create the folders as well.
    const QString path = dir.file("config/autostart/peeklid.desktop");
    EXPECT_FALSE(LoginItem::enabled(path));
    ASSERT_EQ(LoginItem::set(true, path, "/opt/my apps/peeklid"), std::nullopt);
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(file.readAll());
    EXPECT_TRUE(text.startsWith("[Desktop Entry]\n"));
    // The newlines at both ends pin the whole line, so nothing may follow the closing quote.
    EXPECT_TRUE(text.contains("\nExec=\"/opt/my apps/peeklid\"\n"));
    EXPECT_TRUE(LoginItem::enabled(path));
    ASSERT_EQ(LoginItem::set(false, path, "/opt/peeklid"), std::nullopt);
    EXPECT_FALSE(QFile::exists(path));
    EXPECT_EQ(LoginItem::set(false, path, "/opt/peeklid"), std::nullopt) << "already gone is no failure";
}

TEST(LoginItem, AHiddenEntryIsOff)
{
    TempDir dir;
    const QString path = dir.file("peeklid.desktop");
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // The spaces around "=" are deliberate: the key must be recognised with them too.
    file.write("[Desktop Entry]\nType=Application\nHidden = true\n");
    // Closing flushes the buffered text, which enabled would otherwise not find in the file.
    file.close();
    EXPECT_FALSE(LoginItem::enabled(path));
}

TEST(LoginItem, FailureIsReported)
{
    TempDir dir;
    // A plain file stands where a folder is needed, so the path below it cannot be created
    // whatever the user's rights.
    QFile blocker(dir.file("file"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    EXPECT_NE(LoginItem::set(true, dir.file("file/autostart/peeklid.desktop"), "/usr/bin/peeklid"), std::nullopt);
}

struct ExecCase {
    const char* name;
    const char* program;
    std::optional<QString> exec;
};

class LoginItemExec : public ::testing::TestWithParam<ExecCase> {};

TEST_P(LoginItemExec, QuotesWhatNeedsIt)
{
    EXPECT_EQ(LoginItem::execArgument(GetParam().program), GetParam().exec);
}

// A quoted argument is escaped twice, once for the quoting and once for the desktop entry's string
// value, so $ becomes \\$ with two backslashes. A percent sign is doubled because a single one
// starts a field code, but it needs no quotes. A control character gives no argument at all.
INSTANTIATE_TEST_SUITE_P(Table, LoginItemExec,
                         ::testing::Values(ExecCase{"plain", "/usr/bin/peeklid", "/usr/bin/peeklid"},
                                           ExecCase{"space", "/a b/peeklid", "\"/a b/peeklid\""},
                                           ExecCase{"escaped", "/a$b/x\"y", "\"/a\\\\$b/x\\\\\"y\""},
                                           ExecCase{"percent", "/100%/peeklid", "/100%%/peeklid"},
                                           ExecCase{"controlCharacter", "/a\nb", std::nullopt}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(LoginItem, RunsInstalledOnlyFromTheInstalledFolder)
{
    TempDir dir;
    // Only the folder is made; no program file exists in it, so the answer must come from the
    // paths. An empty installed folder matches nothing.
    ASSERT_TRUE(QDir().mkpath(dir.file("bin")));
    EXPECT_TRUE(LoginItem::runsFrom(dir.file("bin/peeklid"), dir.file("bin")));
    EXPECT_FALSE(LoginItem::runsFrom(dir.file("build/peeklid"), dir.file("bin")));
    EXPECT_FALSE(LoginItem::runsFrom(dir.file("bin/peeklid"), ""));
}

TEST(LoginSwitch, OnlyAChangeReachesTheLoginItem)
{
    std::vector<bool> sets;
    // The getter keeps saying true, so the switch has to remember what was set: the second
    // setOn(false) is dropped, and the last setOn(true) goes through although the getter already
    // says true.
    LoginSwitch login([] { return true; }, [&](bool on) { sets.push_back(on); });
    EXPECT_TRUE(login.on());
    login.setOn(true);
    EXPECT_TRUE(sets.empty());
    login.setOn(false);
    login.setOn(false);
    login.setOn(true);
    EXPECT_EQ(sets, (std::vector<bool>{false, true}));
}

TEST(StatusItem, IconsDifferAndSayWhatAClickDoes)
{
    StatusItem item(false);
    // The symbol shows what a click will do, not the present state: an unblurred screen gets the
    // slashed eye.
    item.setBlurred(false);
    EXPECT_EQ(item.symbol(), "eye.slash");
    EXPECT_EQ(item.toolTip(),
              "Peeklid: click to blur or show the screen, right-click for the menu\nBlur the screen");
    item.setBlurred(true);
    EXPECT_EQ(item.symbol(), "eye");
    EXPECT_EQ(item.description(), "Show the screen");
    const QImage open = StatusItem::icon(false).pixmap(32, 32).toImage();
    const QImage slashed = StatusItem::icon(true).pixmap(32, 32).toImage();
    EXPECT_FALSE(open.isNull());
    EXPECT_NE(open, slashed);
}

// How many pixels of the icon, laid on a panel of that colour, stand out
// clearly from the panel.
int standingOut(const QIcon& icon, int size, const QColor& panel)
{
    QImage image(size, size, QImage::Format_RGB32);
    image.fill(panel);
    QPainter painter(&image);
    icon.paint(&painter, image.rect());
    // Painting must end before the pixels are read below.
    painter.end();
    // A pixel counts when its gray differs from the panel's by 96 or more: on the middle panel,
    // gray 128, it must be at most 32 or at least 224.
    int count = 0;
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x)
            count += std::abs(qGray(image.pixel(x, y)) - qGray(panel.rgb())) >= 96;
    return count;
}

TEST(StatusItem, IconReadsOnDarkAndLightPanels)
{
    // Both icons are tried at three sizes on five panels. The middle gray is the hardest, being
    // far from neither black nor white. The bound is rounded down: 25 pixels at size 16, 48 at 22
    // and 102 at 32.
    for (const bool slashed : {false, true})
        for (const int size : {16, 22, 32})
            for (const QColor panel : {QColor(Qt::black), QColor(0x20, 0x20, 0x20), QColor(0x80, 0x80, 0x80),
                                       QColor(0xd6, 0xd6, 0xd6), QColor(Qt::white)}) {
                // A tenth of the area at least: the eye itself, not a stray edge.
                EXPECT_GE(standingOut(StatusItem::icon(slashed), size, panel), size * size / 10)
                    << (slashed ? "eye.slash" : "eye") << " at " << size << " px on " << panel.name().toStdString();
            }
}

} // namespace
