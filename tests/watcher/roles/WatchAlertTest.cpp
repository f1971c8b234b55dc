/*
 * Checks how caught tracks become an alert and what is recorded of it: how long a track holds the
 * alert, what its start and end add to the day, how watched time is gathered, and when log lines
 * are written. Times are passed in as plain seconds, so nothing has to wait. AlertState carries
 * the running look and the time not yet flushed from call to call, so the steps inside a test
 * build on each other.
 */
#include "watcher/roles/WatchAlert.h"

#include "RolesWorld.h"

#include "watcher/setup/LogFile.h"

#include <QFile>
#include <QRegularExpression>

#include <gtest/gtest.h>

namespace {

TEST(WatchAlert, ATrackHoldsTheAlertReleaseAfterItsCatchOr03SecondsAfterItWasLastSeen)
{
    // Two limits apply together, and reaching either one ends the hold: 0.5 s after the catch with
    // a release of 0.5 is already too late. The track lostJustNow was seen 0.25 s ago and holds;
    // lost03SecondsAgo does not, although its release has 0.3 s to go.
    const struct {
        const char* name;
        double lastAlert, lastSeen, now, release;
        bool holds;
    } cases[] = {
        {"neverCaught", WatchTrack::never, 10, 10, 0.5, false},
        {"inSightWithinRelease", 10, 10.45, 10.45, 0.5, true},
        {"inSightAtRelease", 10, 10.5, 10.5, 0.5, false},
        {"inSightLongerRelease", 10, 10.9, 10.9, 1.0, true},
        {"lostJustNow", 10, 10.1, 10.35, 0.7, true},
        {"lost03SecondsAgo", 10, 10.1, 10.4, 0.7, false},
        {"lostButReleaseComesFirst", 10, 10.3, 10.55, 0.5, false},
        {"lostWithinBoth", 10, 10.3, 10.45, 0.5, true},
    };
    for (const auto& c : cases) {
        WatchTrack track;
        track.lastAlert = c.lastAlert;
        track.lastSeen = c.lastSeen;
        EXPECT_EQ(WatchAlert::holds(track, c.now, c.release), c.holds) << c.name;
    }
}

TEST(WatchAlert, EdgesCountLooksAndTheirDurations)
{
    RolesWorld world;
    AlertState alert;
    // The result has three states: nothing while the alert stays as it is, true when it starts,
    // false when it ends. A caller has to tell nothing from false, as both would fail a plain
    // truth test.
    EXPECT_EQ(WatchAlert::settle(alert, false, 100, world.activity), std::nullopt);
    EXPECT_EQ(WatchAlert::settle(alert, true, 100, world.activity), true);
    EXPECT_TRUE(alert.alerting);
    EXPECT_EQ(alert.lookSince, 100);
    EXPECT_EQ(WatchAlert::settle(alert, true, 100.5, world.activity), std::nullopt);
    // The look is counted when it starts, before its duration is known; the durations follow when
    // it ends.
    EXPECT_EQ(world.today().looks, 1);
    EXPECT_EQ(WatchAlert::settle(alert, false, 101.25, world.activity), false);
    EXPECT_FALSE(alert.alerting);
    EXPECT_EQ(WatchAlert::settle(alert, false, 101.5, world.activity), std::nullopt);

    // A second look 2 s after the first.
    EXPECT_EQ(WatchAlert::settle(alert, true, 102, world.activity), true);
    EXPECT_EQ(WatchAlert::settle(alert, false, 102.5, world.activity), false);
    // The looks last 1.25 s and 0.5 s: together 1.75 s, with the first as the longest. The 0.75 s
    // between them counts for neither.
    const Activity::Day day = world.today();
    EXPECT_EQ(day.looks, 2);
    EXPECT_EQ(day.blurredForLooks, 1.75);
    EXPECT_EQ(day.longestLook, 1.25);
}

TEST(WatchAlert, CountsWatchedAndAtDeskTimeFlushedEvery5Seconds)
{
    RolesWorld world;
    AlertState alert;
    // The first pass after the start counts 1 s, and flushes at once.
    WatchAlert::countTime(alert, 1000, true, world.activity);
    EXPECT_EQ(world.today().watched, 1);
    EXPECT_EQ(world.today().atDesk, 1);
    EXPECT_TRUE(QFile::exists(world.activity.path())) << "saved after the flush";

    // 4.5 s of passes, the user away for the last 2 s: nothing flushed yet.
    for (int i = 1; i <= 45; ++i)
        WatchAlert::countTime(alert, 1000 + i / 10.0, i <= 25, world.activity);
    // The last pass came 4.5 s after the flush at 1000, so the day still shows the first second
    // and the rest waits in the alert state.
    EXPECT_EQ(world.today().watched, 1);
    EXPECT_NEAR(alert.timeWatched, 4.5, 1e-9);
    EXPECT_NEAR(alert.timeAtDesk, 2.5, 1e-9);

    // A long pause counts 1 s, and its pass flushes.
    WatchAlert::countTime(alert, 1030, false, world.activity);
    // The 25.5 s since the last pass count as 1 s, giving 1 + 4.5 + 1 = 6.5. The user is away in
    // this pass, so desk time gains just the 2.5 s that were waiting: 1 + 2.5 = 3.5.
    EXPECT_NEAR(world.today().watched, 6.5, 1e-9);
    EXPECT_NEAR(world.today().atDesk, 3.5, 1e-9);
    EXPECT_EQ(alert.timeWatched, 0);
    EXPECT_EQ(alert.lastTimeFlush, 1030);

    // A clock that steps back counts nothing.
    WatchAlert::countTime(alert, 1029, true, world.activity);
    // The step of -1 s is dropped, not subtracted; otherwise the next flush would take time away
    // from the day.
    EXPECT_EQ(alert.timeWatched, 0);
}

// Returns the log's lines without their time stamps, so they can be compared as whole texts. A
// file that cannot be opened gives an empty list, which then fails the caller's comparison.
QStringList loggedTexts(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    static const QRegularExpression stamp(QStringLiteral("^\\d\\d:\\d\\d:\\d\\d\\.\\d\\d\\d "));
    QStringList texts;
    for (QString line : QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        // The stamp is checked before it is removed, since remove would leave a line without one
        // unchanged and say nothing.
        EXPECT_TRUE(line.contains(stamp)) << line.toStdString();
        texts << line.remove(stamp);
    }
    return texts;
}

TEST(WatchAlert, LogsTheSummaryEvery10SecondsAndALineEveryQuarterSecondOrEdge)
{
    TempDir dir;
    const QString path = dir.file("watch.log");
    LogFile log(path);
    AlertState alert;
    // The word LOOKING comes from this flag. An edge in the inputs only forces a line out; it does
    // not choose the word.
    alert.alerting = true;
    int summaries = 0;
    const QString details[] = {QStringLiteral("#1 you w0.105 d1.0 yaw+0 turn+0 eyes-"),
                               QStringLiteral("#2 face w0.080 x0.31 d1.3 yaw+2 turn+0 pitch- open- pupil- aim- LOOK "
                                              "ev0.10 c1 id -")};
    WatchAlert::LogInputs inputs;
    inputs.measures = 2;
    inputs.youSeated = true;
    inputs.youFound = true;
    inputs.focal = 0.7;
    inputs.focalSource = "seat";
    inputs.cost = 0.0254;
    inputs.details = details;
    inputs.summary = [&] {
        // Counting the calls shows that the summary is built only when it is due: twice in six
        // calls.
        ++summaries;
        return std::string("views 3 others 1");
    };

    // Of the six calls, 100 writes summary and line, 100.1 comes too soon, and 100.2 writes
    // because of its edge. That line restarts the quarter second: 100.3 is too soon and 100.45 is
    // just due. At 110 the summary's 10 s are over and both are written again.
    WatchAlert::log(alert, 100, inputs, log);
    WatchAlert::log(alert, 100.1, inputs, log);
    inputs.edge = false;
    alert.alerting = false;
    WatchAlert::log(alert, 100.2, inputs, log);
    inputs.edge.reset();
    // With no details the line still ends in its separator, and an empty desk part leaves two
    // spaces in a row; the expected texts keep both.
    inputs.details = {};
    inputs.youSeated = false;
    inputs.focalSource = "guess";
    inputs.measures = 0;
    WatchAlert::log(alert, 100.3, inputs, log);
    WatchAlert::log(alert, 100.45, inputs, log);
    WatchAlert::log(alert, 110, inputs, log);

    EXPECT_EQ(loggedTexts(path),
              (QStringList{"identity: views 3 others 1",
                           "LOOKING 2 seated f0.70(seat) 25ms | #1 you w0.105 d1.0 yaw+0 turn+0 eyes- | #2 face w0.080 "
                           "x0.31 d1.3 yaw+2 turn+0 pitch- open- pupil- aim- LOOK ev0.10 c1 id -",
                           "- 2 seated f0.70(seat) 25ms | #1 you w0.105 d1.0 yaw+0 turn+0 eyes- | #2 face w0.080 "
                           "x0.31 d1.3 yaw+2 turn+0 pitch- open- pupil- aim- LOOK ev0.10 c1 id -",
                           "- 0  f0.70(guess) 25ms | ", "identity: views 3 others 1", "- 0  f0.70(guess) 25ms | "}));
    EXPECT_EQ(summaries, 2);
}

TEST(WatchAlert, TheDeskPartOfTheLine)
{
    // A body seen 0.5 s ago still explains a hidden face, one seen 0.625 s ago does not. A face
    // that was found rules out the hidden note even with a body seen 0.1 s ago.
    const struct {
        const char* name;
        bool seated, youFound;
        std::optional<double> bodySeen;
        const char* line;
    } cases[] = {
        {"seated", true, true, std::nullopt, "- 1 seated f0.62(lens) 30ms | "},
        {"hiddenFaceOnARecentBody", false, false, 99.5, "- 1 you-hidden(body) f0.62(lens) 30ms | "},
        {"bodyTooOld", false, false, 99.375, "- 1  f0.62(lens) 30ms | "},
        {"faceFoundBesideTheBody", false, true, 99.9, "- 1  f0.62(lens) 30ms | "},
        {"nobody", false, false, std::nullopt, "- 1  f0.62(lens) 30ms | "},
    };
    for (const auto& c : cases) {
        WatchAlert::LogInputs inputs;
        inputs.measures = 1;
        inputs.youSeated = c.seated;
        inputs.youFound = c.youFound;
        inputs.youBodySeen = c.bodySeen;
        inputs.focal = 0.6249;
        inputs.focalSource = "lens";
        inputs.cost = 0.03;
        EXPECT_EQ(WatchAlert::line(AlertState{}, 100, inputs), QString::fromUtf8(c.line)) << c.name;
    }
}

}  // namespace
