/*
 * Feeds URL batches to the delegate's open and checks the blurred screens, the logged calls and
 * the pending timer that shows the screens again. Each URL first has its host carried out, and
 * only then is its seconds value considered, so whether a timer starts depends on what the host
 * left blurred. Time is the fixture's queue, moved forward by hand, so the timer tests wait for
 * nothing and can stop just before the end. The last table covers how URLs are picked out of the
 * command line.
 */
#include "ShellFixture.h"

#include <gtest/gtest.h>

namespace {

using IDs = Cover::IDs;
constexpr uint32_t A = ShellFixture::A;
constexpr uint32_t B = ShellFixture::B;

// One batch handed to a single open call, with the state before and after it. The timer flag
// defaults to false, so only rows that expect a pending timer name it.
struct UrlCase {
    const char* name;
    QStringList batch;
    IDs blurredBefore;
    IDs blurredAfter;
    std::vector<std::string> calls;
    bool timer = false;
};

// Scope "own" with the pointer on A, so a toggle acts on A alone and is told
// apart from blurring every screen.
class AppDelegateUrl : public ::testing::TestWithParam<UrlCase> {};

TEST_P(AppDelegateUrl, Table)
{
    const auto& c = GetParam();
    ShellFixture shell;
    shell.prefs.setBlurScope(BlurScope::own);
    shell.blur(c.blurredBefore);
    shell.delegate->open(c.batch);
    EXPECT_EQ(shell.cover.blurred(), c.blurredAfter);
    EXPECT_EQ(shell.calls, c.calls);
    // Read without moving the queue, so this tells only whether a timer was started, not how long
    // it runs.
    EXPECT_EQ(shell.delegate->autoShowPending(), c.timer);
}

// The starting sets are chosen so that a toggle is visible. "Show" with A and B blurred leaves B,
// because the toggle clears A alone, while the real show host would leave nothing.
INSTANTIATE_TEST_SUITE_P(
    Hosts, AppDelegateUrl,
    ::testing::Values(UrlCase{"blur", {"peeklid://blur"}, {}, {A, B}, {}},
                      UrlCase{"on", {"peeklid://on"}, {}, {A, B}, {}},
                      UrlCase{"show", {"peeklid://show"}, {A, B}, {}, {}},
                      UrlCase{"off", {"peeklid://off"}, {A, B}, {}, {}},
                      UrlCase{"clear", {"peeklid://clear"}, {A}, {}, {}},
                      UrlCase{"settings", {"peeklid://settings"}, {}, {}, {"settings"}},
                      UrlCase{"watchTest", {"peeklid://watch-test"}, {}, {}, {"watchTest"}},
                      UrlCase{"pathAndPortIgnored", {"peeklid://blur:1/x/y"}, {}, {A, B}, {}},
                      // Hosts are compared exactly: anything else toggles what is under the pointer.
                      UrlCase{"capitalHostToggles", {"peeklid://BLUR"}, {}, {A}, {}},
                      UrlCase{"capitalShowToggles", {"peeklid://Show"}, {A, B}, {B}, {}},
                      UrlCase{"noHostToggles", {"peeklid://"}, {}, {A}, {}},
                      UrlCase{"noAuthorityToggles", {"peeklid:blur"}, {A}, {}, {}},
                      UrlCase{"otherHostToggles", {"peeklid://hello"}, {}, {A}, {}}),
    [](const auto& info) { return std::string(info.param.name); });

// URLs act one after another on the state left by the one before. In eachInTurn blur gives A and
// B, show clears both, and the unknown host x then toggles A back on.
INSTANTIATE_TEST_SUITE_P(
    Batches, AppDelegateUrl,
    ::testing::Values(UrlCase{"otherSchemesSkipped",
                              {"https://blur", "peeklid://settings", "PEEKLID://show", "blur", "mailto:x@y",
                               "peeklid://blur"},
                              {},
                              {A, B},
                              {"settings"}},
                      UrlCase{"eachInTurn", {"peeklid://blur", "peeklid://show", "peeklid://x"}, {}, {A}, {}}),
    [](const auto& info) { return std::string(info.param.name); });

// A timer needs a complete, finite, positive number that fits a timer, and something blurred once
// the host has acted. show?seconds=5 starts none because it leaves nothing blurred, while
// settings?seconds=3 starts one because B still is. A refused value cancels only the timer: the
// host's action has been done all the same. When seconds occurs twice, the first one decides, even
// if it is the bad one.
INSTANTIATE_TEST_SUITE_P(
    Seconds, AppDelegateUrl,
    ::testing::Values(UrlCase{"blurTen", {"peeklid://blur?seconds=10"}, {}, {A, B}, {}, true},
                      UrlCase{"fraction", {"peeklid://blur?seconds=0.25"}, {}, {A, B}, {}, true},
                      UrlCase{"exponent", {"peeklid://blur?seconds=1e1"}, {}, {A, B}, {}, true},
                      UrlCase{"anyHostWhileBlurred", {"peeklid://settings?seconds=3"}, {B}, {B}, {"settings"}, true},
                      UrlCase{"firstItemCounts", {"peeklid://blur?x=1&seconds=2&seconds=no"}, {}, {A, B}, {}, true},
                      UrlCase{"firstItemRejected", {"peeklid://blur?seconds=no&seconds=2"}, {}, {A, B}, {}},
                      UrlCase{"nothingBlurred", {"peeklid://show?seconds=5"}, {A}, {}, {}},
                      UrlCase{"negativeToggles", {"peeklid://?seconds=-3"}, {}, {A}, {}},
                      UrlCase{"zero", {"peeklid://blur?seconds=0"}, {}, {A, B}, {}},
                      UrlCase{"empty", {"peeklid://blur?seconds="}, {}, {A, B}, {}},
                      UrlCase{"noValue", {"peeklid://blur?seconds"}, {}, {A, B}, {}},
                      UrlCase{"trailingText", {"peeklid://blur?seconds=2s"}, {}, {A, B}, {}},
                      UrlCase{"leadingSpace", {"peeklid://blur?seconds=%202"}, {}, {A, B}, {}},
                      UrlCase{"notFinite", {"peeklid://blur?seconds=inf"}, {}, {A, B}, {}},
                      UrlCase{"notANumber", {"peeklid://blur?seconds=nan"}, {}, {A, B}, {}},
                      UrlCase{"tooLongForATimer", {"peeklid://blur?seconds=1e12"}, {}, {A, B}, {}},
                      UrlCase{"nameIsExact", {"peeklid://blur?Seconds=2"}, {}, {A, B}, {}},
                      UrlCase{"otherSchemeNoTimer", {"https://blur?seconds=2"}, {A}, {A}, {}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(AppDelegateUrlTimer, ShowsEveryScreenWhenItFires)
{
    ShellFixture shell;
    shell.delegate->open({"peeklid://blur?seconds=10"});
    // Stops at 9.9 of the 10 seconds to prove that the screens are not shown early; the next 0.1
    // completes the wait.
    shell.queue.advance(9.9);
    EXPECT_EQ(shell.cover.blurred(), (IDs{A, B}));
    shell.queue.advance(0.1);
    EXPECT_TRUE(shell.cover.blurred().empty());
    EXPECT_FALSE(shell.delegate->autoShowPending());
}

TEST(AppDelegateUrlTimer, ASecondRequestRestartsTheWait)
{
    ShellFixture shell;
    shell.delegate->open({"peeklid://blur?seconds=10"});
    shell.queue.advance(6);
    // Asked for at 6 seconds, so the end moves from 10 to 16. The check at 11 is past the first
    // end, and the last step reaches 16.
    shell.delegate->open({"peeklid://blur?seconds=10"});
    shell.queue.advance(5);
    EXPECT_EQ(shell.cover.blurred(), (IDs{A, B})) << "the first wait was replaced";
    shell.queue.advance(5);
    EXPECT_TRUE(shell.cover.blurred().empty());
}

TEST(AppDelegateUrlTimer, RejectedValuesLeaveThePendingTimer)
{
    ShellFixture shell;
    shell.delegate->open({"peeklid://blur?seconds=10"});
    shell.queue.advance(3);
    // None of these may restart or cancel the wait begun at 0. After 3 seconds another 6.9 gives
    // 9.9, still blurred, and 0.1 more reaches the original 10.
    shell.delegate->open({"peeklid://blur?seconds=-1", "peeklid://blur?seconds=abc", "peeklid://blur?seconds=nan",
                          "peeklid://blur?seconds=1e12", "peeklid://blur?seconds", "peeklid://blur"});
    EXPECT_TRUE(shell.delegate->autoShowPending());
    shell.queue.advance(6.9);
    EXPECT_EQ(shell.cover.blurred(), (IDs{A, B}));
    shell.queue.advance(0.1);
    EXPECT_TRUE(shell.cover.blurred().empty());
}

TEST(AppDelegateUrlTimer, ShowingWithSecondsKeepsAnEarlierTimer)
{
    ShellFixture shell;
    shell.delegate->open({"peeklid://blur?seconds=10"});
    shell.queue.advance(2);
    // Shows everything at 2 seconds, which neither stops the first timer nor starts one of its
    // own.
    shell.delegate->open({"peeklid://show?seconds=5"});
    shell.queue.advance(1);
    shell.delegate->open({"peeklid://blur"});
    shell.queue.advance(6.5); // the 5 seconds asked for at 2 s would have ended here
    EXPECT_EQ(shell.cover.blurred(), (IDs{A, B}));
    // 2 + 1 + 6.5 + 0.5 makes 10, so the first timer ends a blur that was asked for later and
    // without seconds.
    shell.queue.advance(0.5);
    EXPECT_TRUE(shell.cover.blurred().empty());
}

TEST(AppDelegateUrl, WatchHostsSwitchWatchingAndAnnounceIt)
{
    ShellFixture shell;
    std::vector<QString> keys;
    // Collects the key of every signal, so a second announcement for one switch would show up as
    // an extra entry.
    QObject::connect(&shell.prefs, &Prefs::changed, [&](const QString& key) { keys.push_back(key); });
    shell.delegate->open({"peeklid://watch-on"});
    EXPECT_TRUE(shell.prefs.watchOn());
    shell.delegate->open({"peeklid://watch-off"});
    EXPECT_FALSE(shell.prefs.watchOn());
    EXPECT_EQ(keys, (std::vector<QString>{"watchOn", "watchOn"}));
}

struct ArgumentsCase {
    const char* name;
    QStringList arguments;
    QStringList urls;
};

class AppDelegateArguments : public ::testing::TestWithParam<ArgumentsCase> {};

TEST_P(AppDelegateArguments, UrlsAreTheArgumentsWithAScheme)
{
    const auto& c = GetParam();
    // The list begins with the program's name, as a real command line does, and that name must not
    // come out as a URL.
    EXPECT_EQ(AppDelegate::urlArguments(QStringList{"peeklid"} + c.arguments), c.urls);
}

INSTANTIATE_TEST_SUITE_P(
    Table, AppDelegateArguments,
    ::testing::Values(ArgumentsCase{"none", {}, {}},
                      ArgumentsCase{"one", {"peeklid://blur?seconds=2"}, {"peeklid://blur?seconds=2"}},
                      ArgumentsCase{"inOrder", {"peeklid://show", "https://x"}, {"peeklid://show", "https://x"}},
                      ArgumentsCase{"optionsAndWords", {"-platform", "xcb", "--report", "today"}, {}},
                      ArgumentsCase{"noScheme", {"://blur", "1peeklid://blur"}, {}}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
