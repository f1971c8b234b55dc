/*
 * Tests the verdicts and the wording of `SceneCheck::of` on a record made by hand, without playing
 * a scene. `check` wraps one expectation in a small script, has `SceneReader` parse it and judges
 * it against a fresh `record()`, so the cases share no state. Samples lie 0.1 s apart and every
 * second one is analysed: facts about the actor can change only at multiples of 0.2 s, while facts
 * about the whole sample can change at any tenth.
 */
#include "watcher/scenes/runner/SceneCheck.h"
#include "watcher/scenes/runner/script/SceneReader.h"

#include <gtest/gtest.h>

namespace {

// An actor seen from 1 s to 3 s, looking from 2 s on; a blur at 2.1 s and a
// show at 2.9 s.
SceneRecord record()
{
    SceneRecord r;
    // Names such as "dwell" and "release" in the expectations get their values from these rules,
    // so the measured times in the table depend on this sensitivity.
    r.rules = WatchRules::forSensitivity(WatchSensitivity::maximum);
    r.duration = 4;
    // 41 samples, from 0 s to 4.0 s with both ends included.
    for (int k = 0; k <= 40; ++k) {
        SceneRecord::Sample s;
        s.t = k * 0.1;
        s.analysed = k % 2 == 0;
        s.actors.resize(1);
        SceneRecord::ActorSample& a = s.actors[0];
        // The tolerance keeps the samples at 1 s and 3 s in view, whichever way k * 0.1 rounds.
        a.inView = s.t >= 1 - 1e-9 && s.t <= 3 + 1e-9;
        a.tracked = a.inView;
        a.looking = a.inView && s.t >= 2 - 1e-9;
        // Evidence grows by one second a second: 0 at 2.0 s, about 0.2 at 2.2 s.
        a.evidence = a.looking ? s.t - 2 : 0;
        // This first holds at k = 21, a sample without analysis, which shows that facts not tied
        // to an actor are read there too.
        s.someoneLooking = a.looking && s.t >= 2.1;
        r.samples.push_back(s);
    }
    // Each event has its time, true for a blur or false for a show, and the screens it touched.
    r.events = {{2.1, true, {1, 2}}, {2.9, false, {1, 2}}};
    r.caught = {2.1};
    // The profile grows by one print a second; a learned spot from 3 s on.
    for (SceneRecord::Sample& s : r.samples) {
        // Cutting off the fraction gives 2 at 2.9 s and 3 at 3.0 s; the small addend guards the
        // whole seconds against rounding down.
        s.profile = int(s.t + 1e-9);
        if (s.t >= 3 - 1e-9)
            s.ignored = {{0.1, 0.1, 0.1, 0.1, 1}};
    }
    // All counts other than `looks` stay as a fresh day has them, so the case on `people` measures
    // 0.
    r.activity = Activity::Day::fresh(QString());
    r.activity.looks = 1;
    return r;
}

// The script's one actor is called "a", and expectations must use that name. Only the first
// expectation is judged.
SceneCheck check(const QString& expectation)
{
    const SceneScript script = SceneReader::read(
        QStringLiteral(R"({"actors": [{"name": "a", "keys": [{"t": 0, "x": 0.5, "y": 0.5, "w": 0.1}]}],
                          "expectations": [%1]})")
            .arg(expectation)
            .toUtf8(),
        QStringLiteral("s.json"));
    return SceneCheck::of(script.expects[0], script, record());
}

}  // namespace

TEST(SceneCheck, EachExpectationSaysWhatWasMeasured)
{
    struct Case {
        QString expectation;
        bool held;
        QString measured;
    };
    // Some times follow from the sampling. "Always looking" from 1.5 s fails at 1.60 s because the
    // sample at 1.5 s has no analysis. "Always seen" from 3.5 s fails at 3.60 s for the same
    // reason. The show at 2.9 s comes before the actor was last tracked at 3.0 s, so no show is
    // found after that moment.
    const Case cases[] = {
        {QStringLiteral(R"({"expect": "blur", "within": [2, 2.2]})"), true, QStringLiteral("blur at 2.10 s")},
        {QStringLiteral(R"({"expect": "blur", "within": [2.2, 3]})"), false, QStringLiteral("no blur")},
        {QStringLiteral(R"({"expect": "blur", "screens": [3]})"), false, QStringLiteral("no blur")},
        {QStringLiteral(R"({"expect": "show", "never": true})"), false, QStringLiteral("show at 2.90 s")},
        {QStringLiteral(R"({"expect": "show", "count": 1, "within": ["2 + release", 3]})"), true,
         QStringLiteral("show at 2.90 s")},
        {QStringLiteral(R"({"expect": "looking", "actor": "a", "within": [0, 4]})"), true,
         QStringLiteral("first at 2.00 s")},
        {QStringLiteral(R"({"expect": "looking", "actor": "a", "never": [0, 1.9]})"), true, QStringLiteral("never")},
        // Out of view after 3 s: nothing is said of the actor then.
        {QStringLiteral(R"({"expect": "looking", "actor": "a", "always": [2, 4]})"), true,
         QStringLiteral("all through")},
        {QStringLiteral(R"({"expect": "looking", "actor": "a", "always": [1.5, 4]})"), false,
         QStringLiteral("not at 1.60 s")},
        {QStringLiteral(R"({"expect": "seen", "actor": "a", "always": [3.5, 4]})"), false, QStringLiteral("not at 3.60 s")},
        {QStringLiteral(R"({"expect": "evidence", "actor": "a", "atLeast": "dwell", "within": [0, 4]})"), true,
         QStringLiteral("first at 2.20 s")},
        {QStringLiteral(R"({"expect": "someoneLooking", "within": [2, 2.2]})"), true, QStringLiteral("first at 2.10 s")},
        {QStringLiteral(R"({"expect": "role", "actor": "a", "role": "looking"})"), false, QStringLiteral("never")},
        {QStringLiteral(R"({"expect": "activity", "field": "looks", "equals": 1})"), true, QStringLiteral("looks 1")},
        {QStringLiteral(R"({"expect": "activity", "field": "people", "atLeast": 1})"), false, QStringLiteral("people 0")},
        // Timed from the first analysis judging the actor looking (2.00 s), or the last seeing them (3.00 s).
        {QStringLiteral(R"({"expect": "blur", "after": {"first": "looking", "actor": "a"}, "atMost": "dwell + 0.05"})"),
         true, QStringLiteral("blur at 2.10 s, 0.100 s after a judged looking first at 2.00 s")},
        {QStringLiteral(R"({"expect": "blur", "after": {"first": "looking", "actor": "a"}, "atMost": 0.05})"), false,
         QStringLiteral("blur at 2.10 s, 0.100 s after a judged looking first at 2.00 s")},
        {QStringLiteral(R"({"expect": "show", "after": {"last": "seen", "actor": "a"}, "atLeast": 0.3})"), false,
         QStringLiteral("no show after a tracked last at 3.00 s")},
        {QStringLiteral(R"({"expect": "show", "after": {"last": "caught", "actor": "a"}, "atMost": 1})"), false,
         QStringLiteral("a caught never")},
        {QStringLiteral(R"({"expect": "lastCaught", "count": 1, "within": [2, 3]})"), true,
         QStringLiteral("lastCaught set at 2.10 s")},
        {QStringLiteral(R"({"expect": "profile", "atLeast": 3, "within": [0, 4]})"), true, QStringLiteral("first at 3.00 s")},
        {QStringLiteral(R"({"expect": "ignored", "count": 1, "learned": true, "always": [3, 4]})"), true,
         QStringLiteral("all through")},
        {QStringLiteral(R"({"expect": "ignored", "learned": false, "within": [3, 4]})"), false, QStringLiteral("never")},
        {QStringLiteral(R"({"expect": "seat", "never": true})"), true, QStringLiteral("never")},
    };
    for (const Case& c : cases) {
        const SceneCheck result = check(c.expectation);
        // EXPECT lets the remaining cases run after a failure, and the streamed expectation tells
        // which row failed.
        EXPECT_EQ(result.held, c.held) << c.expectation.toStdString() << " → " << result.measured.toStdString();
        EXPECT_EQ(result.measured, c.measured) << c.expectation.toStdString();
    }
}
