/*
 * Feeds scene JSON to SceneReader::read and checks both ways it can end: a SceneError whose text
 * starts with file and field, or a SceneScript with the expected contents. Cases made by `scene`
 * are valid but for the piece a test swaps in, so the error seen belongs to that piece. `errorOf`
 * turns a refusal into text for the table of mistakes, while the other tests let an exception
 * through and fail on it. One test reads its scene from the README in PEEKLID_SCENES, so that
 * folder must be there at run time.
 */
#include "watcher/scenes/runner/script/SceneError.h"
#include "watcher/scenes/runner/script/SceneReader.h"

#include <gtest/gtest.h>

#include <QFile>

namespace {

// Other cases lean on these details: expectations name the actor "a", "b" must stay unknown, and
// the photo case needs an actor without an identity.
const QString oneActor = QStringLiteral(R"({"name": "a", "keys": [{"t": 0, "x": 0.5, "y": 0.5, "w": 0.1}]})");
const QString noBlur = QStringLiteral(R"({"expect": "blur", "never": true})");

// A small scene with one actor and one expectation, changed by each case.
QByteArray scene(const QString& actor = oneActor, const QString& expectation = noBlur, const QString& more = {})
{
    // The three pieces go in with one call, so a %1 inside an inserted piece is left alone. `more`
    // lands right behind the expectations' bracket and so has to bring its own leading comma.
    return QStringLiteral(R"({"actors": [%1], "expectations": [%2]%3})").arg(actor, expectation, more).toUtf8();
}

// A scene that reads without complaint gives "no error", which matches none of the expected texts,
// so a mistake let through fails its case.
std::string errorOf(const QByteArray& json)
{
    try {
        SceneReader::read(json, QStringLiteral("s.json"));
    } catch (const SceneError& error) {
        return error.what();
    }
    return "no error";
}

}  // namespace

TEST(SceneReader, MistakesNameTheFileAndTheField)
{
    struct Case {
        QByteArray json;
        std::string error;
    };
    // Some rows depend on more than their own field. "3.1 - dwell" is 3.05 under maximum, after
    // the start at 3, but 2.8 under strict, so a window has to hold under every sensitivity the
    // scene lists. "1%1" becomes a 1 with 400 zeros, more than a double can hold. In a → b → c → b
    // the circle leaves out `a`, yet `a` is the one named, since following its likes never ends.
    const Case cases[] = {
        {"{\"actors\": [", "s.json: not valid JSON at offset"},
        {"[]", "s.json: expected an object"},
        {scene(oneActor, noBlur, QStringLiteral(R"(, "colour": 1)")), "s.json: colour: unknown field"},
        {R"({"actors": []})", "s.json: expectations: expected at least one expectation"},
        {scene(QStringLiteral(R"({"name": "a", "keys": [{"t": 0, "x": 0.5, "y": 0.5, "w": 0.1}, {"t": 1, "yaw": "left"}]})")),
         "s.json: actors[0].keys[1].yaw: expected a number"},
        {scene(QStringLiteral(R"({"name": "a", "keys": [{"t": 1, "x": 0.5, "y": 0.5, "w": 0.1}, {"t": 0}]})")),
         "s.json: actors[0].keys[1].t: keyframes must be in time order"},
        {scene(QStringLiteral(R"({"name": "a", "keys": [{"t": 0, "x": 0.5, "y": 0.5}]})")),
         "s.json: actors[0].keys[0].w: missing: the first keyframe gives w or distance"},
        {scene(QStringLiteral(R"({"name": "a", "keys": [{"t": 0, "y": 0.5, "w": 0.1}, {"t": 1, "x": 0.5}]})")),
         "s.json: actors[0].keys[0].x: missing"},
        {scene(QStringLiteral(R"({"name": "a", "identity": "bob", "keys": [{"t": 0, "x": 0.5, "y": 0.5, "w": 0.1}]})")),
         "s.json: actors[0].identity: no such identity"},
        {scene(oneActor, QStringLiteral(R"({"expect": "caught", "actor": "b"})")), "s.json: expectations[0].actor: no such actor"},
        {scene(oneActor, QStringLiteral(R"({"expect": "blurred"})")), "s.json: expectations[0].expect: expected blur, show"},
        {scene(oneActor, QStringLiteral(R"({"expect": "blur", "within": [1, "2 + dwel"]})")),
         "s.json: expectations[0].within[1]: expected a number or a sum"},
        {scene(oneActor, QStringLiteral(R"({"expect": "activity", "field": "walkers", "equals": 1})")),
         "s.json: expectations[0].field: no such counter"},
        {scene(oneActor, noBlur, QStringLiteral(R"(, "settings": {"sensitivity": ["maximum", "loose"]})")),
         "s.json: settings.sensitivity[1]: expected \"maximum\", \"balanced\" or \"strict\""},
        {scene(oneActor, noBlur, QStringLiteral(R"(, "actions": [{"at": 1, "do": "markYou", "x": 0.5}])")),
         "s.json: actions[0].y: missing: the point clicked"},
        {scene(oneActor, QStringLiteral(R"({"expect": "show", "after": {"last": "looking", "actor": "a"}})")),
         "s.json: expectations[0].atMost: give atLeast, atMost or both"},
        {scene(oneActor, QStringLiteral(R"({"expect": "blur", "after": {"first": "blur", "actor": "a"}, "atMost": 1})")),
         "s.json: expectations[0].after.first: expected looking, caught or seen"},
        {scene(oneActor, QStringLiteral(R"({"expect": "ignored"})")), "s.json: expectations[0].count: give count, learned or both"},
        {scene(oneActor, noBlur, QStringLiteral(R"(, "identities": {"you": {"photo": {"file": "/tmp/me.png"}}})")),
         "s.json: identities.you.photo.file: expected the name of a fixture photo"},
        {scene(oneActor, noBlur, QStringLiteral(R"(, "identities": {"you": {"photo": {"file": "astronaut.png"}}})")),
         "s.json: actors[0].identity: in a scene with faces from photos, every actor needs a photo's identity"},
        {scene(oneActor, noBlur, QStringLiteral(R"(, "actions": [{"at": 1, "do": "dance"}])")),
         "s.json: actions[0].do: expected blur, show"},
        {scene(oneActor, noBlur, QStringLiteral(R"(, "identities": {"x": {"like": "y"}, "y": {"like": "x"}})")),
         "s.json: identities.x.like: goes round in a circle"},
        {scene(oneActor, noBlur, QStringLiteral(R"(, "identities": {"a": {"like": "b"}, "b": {"like": "c"}, "c": {"like": "b"}})")),
         "s.json: identities.a.like: goes round in a circle"},
        {scene(oneActor, QStringLiteral(R"({"expect": "blur", "within": [2, 1]})")),
         "s.json: expectations[0].within[1]: the window ends before it starts"},
        {scene(oneActor, QStringLiteral(R"({"expect": "blur", "never": [3, "3.1 - dwell"]})"),
               QStringLiteral(R"(, "settings": {"sensitivity": ["maximum", "strict"]})")),
         "s.json: expectations[0].never[1]: the window ends before it starts"},
        {scene(oneActor, QStringLiteral(R"({"expect": "blur", "always": [-1, 1]})")),
         "s.json: expectations[0].always[0]: the window starts before 0"},
        {scene(oneActor, QStringLiteral(R"({"expect": "blur", "within": [0, "1%1 + dwell"]})").arg(QString(400, '0'))),
         "s.json: expectations[0].within[1]: number out of range"},
    };
    for (const Case& c : cases) {
        const std::string error = errorOf(c.json);
        // Searching backwards from position 0 can match only at the very start, so the text must
        // begin with the expected part; what follows it, such as the offset of a JSON error, is
        // free.
        EXPECT_EQ(error.rfind(c.error, 0), 0u) << "got: " << error << "\nfor: " << c.json.toStdString();
    }
}

// The script is read once per case and its time evaluated twice, which works because SceneTime
// keeps the factors of dwell and release apart until `value` gets the rules.
TEST(SceneReader, TimesMayBeSumsOfTheSensitivitysDwellAndRelease)
{
    struct Case {
        QString written;
        double maximum;  // dwell 0.05, release 0.5
        double strict;   // dwell 0.3, release 1.0
    };
    // `written` is pasted into the JSON as it stands, so sums carry their own quotes and the 3
    // stays a plain number. "2*release - 0.1" gives 2 * 0.5 - 0.1 = 0.9 under maximum and 2 * 1.0
    // - 0.1 = 1.9 under strict.
    const Case cases[] = {
        {QStringLiteral("3"), 3, 3},
        {QStringLiteral("\"4.15 + dwell\""), 4.2, 4.45},
        {QStringLiteral("\"2*release - 0.1\""), 0.9, 1.9},
        {QStringLiteral("\"dwell+release+1\""), 1.55, 2.3},
    };
    for (const Case& c : cases) {
        const SceneScript script = SceneReader::read(
            scene(oneActor, QStringLiteral(R"({"expect": "blur", "within": [0, %1]})").arg(c.written)), QStringLiteral("s.json"));
        // `to` is empty for a window that runs to the end of the scene; here the window's second
        // entry fills it.
        const SceneTime to = *script.expects[0].to;
        // Sums such as 4.15 + 0.05 are not exact in binary, hence the small tolerance.
        EXPECT_NEAR(to.value(WatchRules::forSensitivity(WatchSensitivity::maximum)), c.maximum, 1e-9)
            << c.written.toStdString();
        EXPECT_NEAR(to.value(WatchRules::forSensitivity(WatchSensitivity::strict)), c.strict, 1e-9)
            << c.written.toStdString();
    }
}

TEST(SceneReader, ActorsWithoutAnIdentityEachGetOneOfTheirOwn)
{
    const SceneScript script = SceneReader::read(
        scene(QStringLiteral(R"({"name": "a", "keys": [{"t": 0, "x": 0.3, "y": 0.5, "w": 0.1}]},
                               {"name": "b", "identity": "you", "keys": [{"t": 0, "x": 0.6, "y": 0.5, "w": 0.1}]},
                               {"name": "c", "keys": [{"t": 0, "x": 0.8, "y": 0.5, "w": 0.1}]})"),
              noBlur, QStringLiteral(R"(, "identities": {"you": {"profile": true}})")),
        QStringLiteral("s.json"));
    // The listed "you" and one made for each of `a` and `c`: 1 + 2 = 3. The indexes below are only
    // worth checking once this holds.
    ASSERT_EQ(script.identities.size(), 3u);
    // Listed identities come before those made for actors, so "you" is at 0.
    EXPECT_EQ(script.actors[1].identity, 0u);
    EXPECT_NE(script.actors[0].identity, script.actors[2].identity);
    EXPECT_NE(script.actors[0].identity, 0u);
}

TEST(SceneReader, TheExampleOfTheReadmeIsAScene)
{
    QFile readme(QStringLiteral(PEEKLID_SCENES "/README.md"));
    ASSERT_TRUE(readme.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(readme.readAll());
    // The first fenced JSON block of the README is taken as the example, so another one put before
    // it would be tested instead.
    const qsizetype from = text.indexOf(QStringLiteral("```json\n"));
    ASSERT_GE(from, 0);
    // The opening fence with its line end is 8 characters long. Searching from behind it keeps the
    // opening fence from being found as the closing one.
    const qsizetype to = text.indexOf(QStringLiteral("```"), from + 8);
    const SceneScript script =
        SceneReader::read(text.mid(from + 8, to - from - 8).toUtf8(), QStringLiteral("README.md"));
    // These counts follow the README's example and have to change along with it.
    EXPECT_EQ(script.actors.size(), 1u);
    EXPECT_EQ(script.expects.size(), 4u);
}

TEST(SceneReader, ALongChainOfLikesReadsWhole)
{
    const int count = 10000;
    // "i0" is like nobody, which ends the chain. Each later one is like the one before it, so
    // "i9999" is 9999 steps from the end, and a reader that recursed once per step would go that
    // deep.
    QString identities = QStringLiteral(R"("i0": {})");
    for (int i = 1; i < count; ++i)
        identities += QStringLiteral(R"(, "i%1": {"like": "i%2"})").arg(i).arg(i - 1);
    const SceneScript script = SceneReader::read(
        scene(oneActor, noBlur, QStringLiteral(R"(, "identities": {%1})").arg(identities)), QStringLiteral("s.json"));
    // The 10000 listed identities and one for the actor, who names none: 10001.
    EXPECT_EQ(script.identities.size(), size_t(count) + 1) << "the actor's own one besides";
}
