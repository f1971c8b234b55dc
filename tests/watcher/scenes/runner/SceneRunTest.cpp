/*
 * Plays short scenes built from JSON text through the runner and checks the record that comes
 * back: when analyses and actions took place, and which actors each analysis saw. The first two
 * tests share one scene template and vary its timeline or its actions. They read samples and
 * events from the record directly, so the template's expectation is never judged here. The last
 * test checks the error raised when a scene needs real faces.
 */
#include "watcher/scenes/runner/script/SceneError.h"
#include "watcher/scenes/runner/script/SceneReader.h"
#include "watcher/scenes/runner/SceneRun.h"

#include <gtest/gtest.h>

namespace {

SceneScript scriptWith(const QString& timeline, const QString& actions = QStringLiteral("[]"))
{
    // Both texts go in with a single arg call, so a percent sign inside one of them is not taken
    // for a placeholder.
    return SceneReader::read(QStringLiteral(R"({"timeline": %1, "actions": %2,
        "actors": [{"name": "a", "keys": [{"t": 0.5, "x": 0.5, "y": 0.5, "w": 0.1}, {"t": 1.5}]}],
        "expectations": [{"expect": "blur", "never": true}]})")
                                 .arg(timeline, actions)
                                 .toUtf8(),
                             QStringLiteral("s.json"));
}

}  // namespace

TEST(SceneRun, AnalysesComeAtThePaceTheirCostSetsAndSeeTheActorsInView)
{
    struct Case {
        double cost;
        // Analyses are at least this far apart: the cost, or a frame when it is quicker.
        double gap;
    };
    // At 30 frames a second a cost of 0.05 is one and a half frames, so the next frame free to be
    // analysed is the second. A cost of 0.1 spans three frames, and 0.01 fits within one.
    for (const Case& c : {Case{0.01, 1.0 / 30}, Case{0.05, 2.0 / 30}, Case{0.1, 3.0 / 30}}) {
        const SceneRecord record =
            SceneRun::run(scriptWith(QStringLiteral(R"({"duration": 2, "fps": 30, "cost": %1})").arg(c.cost)),
                          WatchSensitivity::maximum);
        std::vector<double> times;
        for (const SceneRecord::Sample& s : record.samples) {
            if (!s.analysed)
                continue;
            times.push_back(s.t);
            EXPECT_EQ(s.actors[0].inView, s.t >= 0.5 - 1e-9 && s.t <= 1.5 + 1e-9) << s.t;
        }
        // Stops here when there are too few analyses, as the lines below index the list and take
        // its last entry.
        ASSERT_GT(times.size(), 5u) << c.cost;
        for (size_t i = 1; i < times.size(); ++i)
            EXPECT_GE(times[i] - times[i - 1], c.gap - 1e-6) << c.cost << " at " << times[i];
        EXPECT_GE(times.back(), 2 - c.gap - 1.0 / 30) << "analyses go on to the end";
        EXPECT_GE(double(times.size()), 2.0 / (c.gap + 1.0 / 30)) << c.cost;
    }
}

TEST(SceneRun, TheUsersActionsHappenAtTheirTimes)
{
    const SceneRecord record = SceneRun::run(
        scriptWith(QStringLiteral(R"({"duration": 3})"),
                   QStringLiteral(R"([{"at": 0.7, "do": "blur"}, {"at": 1.2, "do": "watchOff"},
                                      {"at": 1.9, "do": "show"}, {"at": 2.0, "do": "watchOn"}])")),
        WatchSensitivity::maximum);
    // Four actions give two events: switching the watch off at 1.2 and on at 2.0 changes no cover.
    ASSERT_EQ(record.events.size(), 2u);
    EXPECT_NEAR(record.events[0].t, 0.7, 1e-6);
    EXPECT_TRUE(record.events[0].blur);
    EXPECT_EQ(record.events[0].screens, std::set<uint32_t>{1});
    EXPECT_NEAR(record.events[1].t, 1.9, 1e-6);
    EXPECT_FALSE(record.events[1].blur);
    // No analyses while watching is off.
    for (const SceneRecord::Sample& s : record.samples) {
        // The margins leave out samples close to the two switches.
        if (s.t > 1.25 && s.t < 1.95) {
            EXPECT_FALSE(s.analysed) << s.t;
        }
    }
}

TEST(SceneRun, AFaceFromAPhotoNeedsTheRealPrinter)
{
    const SceneScript script = SceneReader::read(
        QByteArrayLiteral(R"({"identities": {"you": {"photo": {"file": "astronaut.png"}}},
            "actors": [{"name": "a", "identity": "you", "keys": [{"t": 0, "x": 0.5, "y": 0.5, "w": 0.1}]}],
            "expectations": [{"expect": "blur", "never": true}]})"),
        QStringLiteral("real.json"));
    try {
        // Nothing in this test installs a maker of photo prints, so the run must throw.
        SceneRun::run(script, WatchSensitivity::maximum);
        FAIL() << "played without prints";
    } catch (const SceneError& error) {
        EXPECT_STREQ(error.what(), "real.json: faces from photos need the real face printer: play this scene with "
                                   "peeklid-scene or scene_photo_tests");
    }
}
