/*
 * Turns the JSON text of a watcher scene into a SceneScript, or throws a SceneError that names the
 * file, the place in it and the problem. readFile fetches the bytes under a size limit and hands
 * them to read, which works down from the root object: settings, identities, timeline, actors,
 * actions, expectations. That order matters, because actors look up identities, and expectations
 * look up actors and test their windows against the sensitivities in the settings. Objects are
 * wrapped in Fields, which checks type and range as a value is taken and remembers the key, so
 * that the closing done() can refuse what is left. The first problem ends the reading, and no
 * half-filled script comes out.
 */
#include "watcher/scenes/runner/script/SceneReader.h"

#include "watcher/scenes/runner/script/SceneError.h"

#include "activity/BoundedFile.h"

#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonParseError>
#include <QRegularExpression>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <map>
#include <set>

namespace {

// One JSON object being read, with where it sits in the file; every field
// taken is remembered so that the ones left over can be refused.
class Fields {
public:
    // The file and path are set in the initialiser list because fail() may run in this body and
    // needs both for its message. A list entry or nested field that is not an object is refused
    // here, so the read functions can take keys straight away.
    Fields(const QString& file, QString path, const QJsonValue& value) : file_(file), path_(std::move(path))
    {
        if (!value.isObject())
            fail(path_, "expected an object");
        object_ = value.toObject();
    }

    // Joins file, place and problem, as in "scene.json: actors[0].keys: expected at least one
    // keyframe". An empty place drops the middle part, for a problem with the whole document. It
    // does not return, so the code after a check may rely on the condition that was checked.
    [[noreturn]] void fail(const QString& where, const char* problem) const
    {
        const QString at = where.isEmpty() ? QString() : where + QStringLiteral(": ");
        throw SceneError((file_ + QStringLiteral(": ") + at + QString::fromUtf8(problem)).toStdString());
    }
    // Place of a key for messages: t inside actors[0].keys[2] becomes actors[0].keys[2].t. At the
    // root the path is empty and the key stands alone, without a leading dot.
    QString at(const QString& key) const { return path_.isEmpty() ? key : path_ + '.' + key; }
    const QString& file() const { return file_; }

    bool has(const QString& key) const { return object_.contains(key); }
    // Marks the key as known and returns its value, undefined when the key is absent. has() leaves
    // no mark, so a field that was only tested with it would still be refused by done().
    QJsonValue take(const QString& key)
    {
        taken_.insert(key);
        return object_.value(key);
    }

    // The fallback is returned unchecked, so a caller may pass one outside the limits to recognise
    // an absent field: readKey passes -1 with a lower limit of 0. A value that is present, null
    // included, must be a number between low and high, both ends allowed.
    double number(const QString& key, double fallback, double low = -1e9, double high = 1e9)
    {
        if (!has(key))
            return (void)take(key), fallback;
        return numberIn(take(key), at(key), low, high);
    }
    // Separate from number() so that list entries and time values, which have been taken already,
    // go through the same checks. It marks nothing as taken; the caller has done that with the
    // value or list it came from.
    double numberIn(const QJsonValue& v, const QString& where, double low = -1e9, double high = 1e9) const
    {
        if (!v.isDouble())
            fail(where, "expected a number");
        const double value = v.toDouble();
        // NaN compares false with both limits, so the finite test is needed to refuse it.
        if (!std::isfinite(value) || value < low || value > high)
            fail(where, "number out of range");
        return value;
    }
    bool boolean(const QString& key, bool fallback)
    {
        if (!has(key))
            return (void)take(key), fallback;
        const QJsonValue v = take(key);
        if (!v.isBool())
            fail(at(key), "expected true or false");
        return v.toBool();
    }
    QString text(const QString& key, const QString& fallback = {})
    {
        if (!has(key))
            return (void)take(key), fallback;
        const QJsonValue v = take(key);
        if (!v.isString())
            fail(at(key), "expected a text");
        return v.toString();
    }
    // An absent key fails, but an empty text passes. A caller that needs some content tests for
    // it, as readIdentities does for a photo's file name.
    QString requiredText(const QString& key)
    {
        if (!has(key))
            fail(at(key), "missing");
        return text(key);
    }
    // An absent list reads as an empty one, so a caller for which that is an error tests
    // isEmpty(). A null or a single value in place of the list is refused.
    QJsonArray array(const QString& key)
    {
        const QJsonValue v = take(key);
        if (v.isUndefined())
            return {};
        if (!v.isArray())
            fail(at(key), "expected a list");
        return v.toArray();
    }
    // An absent key gives an empty list and so fails the count, which is why callers ask has()
    // first when the field is optional. The wording covers the two counts in use, 4 and 2.
    std::vector<double> numbers(const QString& key, size_t count)
    {
        const QJsonArray list = array(key);
        if (size_t(list.size()) != count)
            fail(at(key), count == 4 ? "expected 4 numbers" : "expected 2 numbers");
        std::vector<double> out;
        for (int i = 0; i < list.size(); ++i)
            out.push_back(numberIn(list[i], at(key) + QStringLiteral("[%1]").arg(i)));
        return out;
    }
    // The limits 1 to 4294967295 keep the number inside uint32_t, since casting a negative or
    // larger double would be undefined; they also refuse 0. An absent key gives an empty vector,
    // and repeated IDs are kept as given.
    std::vector<uint32_t> screenIDs(const QString& key)
    {
        const QJsonArray list = array(key);
        std::vector<uint32_t> out;
        for (int i = 0; i < list.size(); ++i)
            out.push_back(uint32_t(numberIn(list[i], at(key) + QStringLiteral("[%1]").arg(i), 1, 4294967295.0)));
        return out;
    }

    // Refuses the fields nobody asked for.
    void done() const
    {
        // Must run after the last take, optional ones included. A field that is read under a
        // condition counts as unknown when the condition does not hold: screens beside the action
        // openTest fails here.
        for (const QString& key : object_.keys())
            if (!taken_.count(key))
                fail(at(key), "unknown field");
    }

private:
    QString file_;
    // Dotted place of this object, such as settings.screens[1]; empty for the root.
    QString path_;
    QJsonObject object_;
    // take() adds absent keys as well. That does no harm, because done() walks the keys of the
    // object and not this set.
    std::set<QString> taken_;
};

// Place of a list entry for messages, counted from 0: "actors" and 2 give actors[2].
QString item(const QString& list, int i)
{
    return list + QStringLiteral("[%1]").arg(i);
}

// "3 + dwell", "2*release - 0.1", or a plain number.
SceneTime timeIn(const Fields& f, const QJsonValue& v, const QString& where)
{
    if (v.isDouble())
        return {f.numberIn(v, where), 0, 0};
    if (!v.isString())
        f.fail(where, "expected a number or a sum such as \"3 + dwell\"");
    // One term at the start of the text: sign, number with an optional star, name, and the spaces
    // around them. Each part is optional, so the pattern can match nothing at all, and the test in
    // the loop has to settle what counts as a term.
    static const QRegularExpression term(QStringLiteral(R"(^\s*([+-]?)\s*(?:(\d+(?:\.\d*)?|\.\d+)\s*\*?\s*)?(dwell|release)?\s*)"));
    // Three separate sums, because what dwell and release amount to depends on the sensitivity and
    // is worked out later by value(rules). "3 + dwell" gives seconds 3 and dwells 1; "2*release -
    // 0.1" gives releases 2 and seconds -0.1.
    SceneTime time;
    QString rest = v.toString();
    bool first = true;
    while (!rest.trimmed().isEmpty()) {
        const QRegularExpressionMatch m = term.match(rest);
        const bool signed_ = m.hasMatch() && !m.captured(1).isEmpty();
        // An empty match would leave the rest unchanged and loop for ever. From the second term on
        // a sign is required, so "dwell 3" is refused at the 3. A sign with neither number nor
        // name behind it, as in "3 +", is refused too.
        if (!m.hasMatch() || m.capturedLength(0) == 0 || (!first && !signed_) ||
            (m.captured(2).isEmpty() && m.captured(3).isEmpty()))
            f.fail(where, "expected a number or a sum such as \"3 + dwell\"");
        const double sign = m.captured(1) == QStringLiteral("-") ? -1 : 1;
        // A name without a number counts once, so "- dwell" has the factor -1.
        const double factor = sign * (m.captured(2).isEmpty() ? 1 : m.captured(2).toDouble());
        // So many digits that they read as infinity.
        if (!std::isfinite(factor))
            f.fail(where, "number out of range");
        if (m.captured(3) == QStringLiteral("dwell"))
            time.dwells += factor;
        else if (m.captured(3) == QStringLiteral("release"))
            time.releases += factor;
        else
            time.seconds += factor;
        rest = rest.mid(m.capturedLength(0));
        first = false;
    }
    return time;
}

// Takes its Fields by value, as the other readers of one whole object do: the copy has its own set
// of taken keys and is closed with done() before the return. Without frame or size, the defaults
// of SceneScript::Screen stand.
SceneScript::Screen readScreen(Fields f)
{
    SceneScript::Screen s;
    s.id = uint32_t(f.number(QStringLiteral("id"), 1, 1, 4294967295.0));
    if (f.has(QStringLiteral("frame"))) {
        const auto r = f.numbers(QStringLiteral("frame"), 4);
        // The four numbers are x, y, width and height, in the order QRectF takes them. x and y may
        // be negative.
        if (r[2] <= 0 || r[3] <= 0)
            f.fail(f.at(QStringLiteral("frame")), "width and height must be above 0");
        s.frame = QRectF(r[0], r[1], r[2], r[3]);
    }
    if (f.has(QStringLiteral("size"))) {
        const auto r = f.numbers(QStringLiteral("size"), 2);
        s.size = QSizeF(r[0], r[1]);
    }
    s.builtIn = f.boolean(QStringLiteral("builtIn"), s.builtIn);
    f.done();
    return s;
}

// Starts from the defaults of SceneScript::Settings and overwrites what the file gives. The
// switches pass their current member as the fallback, so their defaults are written in the struct
// and not repeated here.
SceneScript::Settings readSettings(Fields f)
{
    SceneScript::Settings s;
    const QString sensKey = QStringLiteral("sensitivity");
    if (f.has(sensKey)) {
        const QJsonValue v = f.take(sensKey);
        // A lone name is wrapped into a list of one, so both spellings share the loop below. The
        // difference shows in the messages alone: sensitivity for the lone name, sensitivity[0]
        // for the first of a list.
        QJsonArray names = v.isArray() ? v.toArray() : QJsonArray{v};
        if (names.isEmpty())
            f.fail(f.at(sensKey), "expected a sensitivity or a list of them");
        // The given sensitivities replace the default ones and are not added to them. Their order
        // is kept.
        s.sensitivities.clear();
        for (int i = 0; i < names.size(); ++i) {
            const auto sensitivity = WatchSensitivityInfo::fromName(names[i].toString());
            // toString() gives an empty text for a number or null, so the type is tested as well
            // as the name. Both tests come before the optional is dereferenced.
            if (!names[i].isString() || !sensitivity)
                f.fail(v.isArray() ? item(f.at(sensKey), i) : f.at(sensKey),
                       "expected \"maximum\", \"balanced\" or \"strict\"");
            s.sensitivities.push_back(*sensitivity);
        }
    }
    s.watchOn = f.boolean(QStringLiteral("watchOn"), s.watchOn);
    s.testWindow = f.boolean(QStringLiteral("testWindow"), s.testWindow);
    s.showAgain = f.boolean(QStringLiteral("watchShowAgain"), s.showAgain);
    s.gestures = f.boolean(QStringLiteral("gestures"), s.gestures);
    s.cameraScreen = uint32_t(f.number(QStringLiteral("cameraScreen"), 0, 0, 4294967295.0));
    const QString camera = f.text(QStringLiteral("camera"), QStringLiteral("builtIn"));
    if (camera != QStringLiteral("builtIn") && camera != QStringLiteral("external"))
        f.fail(f.at(QStringLiteral("camera")), "expected \"builtIn\" or \"external\"");
    s.externalCamera = camera == QStringLiteral("external");
    if (f.has(QStringLiteral("screens"))) {
        const QJsonArray list = f.array(QStringLiteral("screens"));
        // A list that is present but empty must be refused, because the default screens are
        // cleared next and the scene would be left with none.
        if (list.isEmpty())
            f.fail(f.at(QStringLiteral("screens")), "expected at least one screen");
        s.screens.clear();
        for (int i = 0; i < list.size(); ++i)
            s.screens.push_back(readScreen(Fields(f.file(), item(f.at(QStringLiteral("screens")), i), list[i])));
    }
    // Taken without has(), since an absent key reads as undefined. The object is stored whole and
    // its keys are not checked here.
    const QJsonValue defaults = f.take(QStringLiteral("defaults"));
    if (!defaults.isUndefined()) {
        if (!defaults.isObject())
            f.fail(f.at(QStringLiteral("defaults")), "expected an object");
        s.defaults = defaults.toObject();
    }
    f.done();
    return s;
}

// The keyframe fields that are given as single numbers. The four body fields are not in the table
// because readKey fills them from the list "body". A new single-number field needs an entry here
// to be read.
const std::map<QString, SceneScript::Field>& fieldNames()
{
    using F = SceneScript::Field;
    static const std::map<QString, F> names{
        {QStringLiteral("x"), F::x},         {QStringLiteral("y"), F::y},
        {QStringLiteral("w"), F::w},         {QStringLiteral("h"), F::h},
        {QStringLiteral("distance"), F::distance}, {QStringLiteral("yaw"), F::yaw},
        {QStringLiteral("pitch"), F::pitch}, {QStringLiteral("turn"), F::turn},
        {QStringLiteral("openness"), F::openness}, {QStringLiteral("pupil"), F::pupil}};
    return names;
}

SceneScript::Key readKey(Fields f)
{
    SceneScript::Key key;
    // A keyframe time has no default. The fallback -1 escapes the range check and is caught by the
    // next test as missing, while a negative time in the file fails as out of range.
    key.t = f.number(QStringLiteral("t"), -1, 0);
    if (key.t < 0)
        f.fail(f.at(QStringLiteral("t")), "missing");
    // Fields that are absent stay unset, which differs from being 0: a keyframe can give yaw and
    // say nothing about x. The fallback 0 is not used, as has() was true.
    for (const auto& [name, field] : fieldNames())
        if (f.has(name))
            key.values[field] = f.number(name, 0);
    if (f.has(QStringLiteral("body"))) {
        const auto r = f.numbers(QStringLiteral("body"), 4);
        using F = SceneScript::Field;
        key.values[F::bodyX] = r[0];
        key.values[F::bodyY] = r[1];
        key.values[F::bodyW] = r[2];
        key.values[F::bodyH] = r[3];
    }
    key.hidden = f.boolean(QStringLiteral("hidden"), false);
    // This looks at a single keyframe. That an actor's keyframes agree with one another on w or
    // distance is checked by readActor.
    if (key.values[SceneScript::w] && key.values[SceneScript::distance])
        f.fail(f.at(QStringLiteral("distance")), "give either w or distance, not both");
    // number() was called with its wide default limits, so 0 and negative distances have to be
    // refused here.
    if (key.values[SceneScript::distance] && *key.values[SceneScript::distance] <= 0)
        f.fail(f.at(QStringLiteral("distance")), "number out of range");
    f.done();
    return key;
}

// Returns the number of identities when the name is not found, so the result must be compared with
// size() before it is used as an index.
size_t identityIndex(SceneScript& script, const QString& name)
{
    for (size_t i = 0; i < script.identities.size(); ++i)
        if (script.identities[i].name == name)
            return i;
    return script.identities.size();
}

// Takes the Fields by reference, unlike the readers of one whole object: read() goes on with the
// same root, and the key taken here must count in its done(). Likes are resolved after the
// identities have been collected, so an identity may be like one that comes later.
void readIdentities(SceneScript& script, Fields& f)
{
    const QJsonObject all = [&] {
        const QJsonValue v = f.take(QStringLiteral("identities"));
        if (v.isUndefined())
            return QJsonObject();
        if (!v.isObject())
            f.fail(f.at(QStringLiteral("identities")), "expected an object");
        return v.toObject();
    }();
    for (auto it = all.begin(); it != all.end(); ++it) {
        Fields g(f.file(), QStringLiteral("identities.") + it.key(), it.value());
        SceneScript::Identity identity;
        identity.name = it.key();
        // distance is taken together with like and not otherwise. On its own it has no other
        // identity to refer to, and done() refuses it as unknown. A like without a distance gets
        // 1.1.
        if (g.has(QStringLiteral("like"))) {
            identity.like = g.text(QStringLiteral("like"));
            identity.distance = g.number(QStringLiteral("distance"), 1.1, 0, 100);
        }
        identity.spread = g.number(QStringLiteral("spread"), identity.spread, 0, 100);
        const QJsonValue photo = g.take(QStringLiteral("photo"));
        if (!photo.isUndefined()) {
            Fields p(f.file(), g.at(QStringLiteral("photo")), photo);
            SceneScript::Photo face;
            face.file = p.requiredText(QStringLiteral("file"));
            // The name must be bare: "a/b.png" fails for its slash, and an empty text, which
            // requiredText() lets through, fails as well.
            if (face.file.isEmpty() || face.file.contains('/'))
                p.fail(p.at(QStringLiteral("file")), "expected the name of a fixture photo, such as \"astronaut.png\"");
            // Without a box, the photo's largest face.
            if (p.has(QStringLiteral("face"))) {
                const auto r = p.numbers(QStringLiteral("face"), 4);
                if (r[2] <= 0 || r[3] <= 0)
                    p.fail(p.at(QStringLiteral("face")), "width and height must be above 0");
                face.face = QRectF(r[0], r[1], r[2], r[3]);
            }
            p.done();
            if (identity.like)
                g.fail(g.at(QStringLiteral("photo")), "a photo's face is not like another identity");
            identity.photo = face;
        }
        identity.profile = g.boolean(QStringLiteral("profile"), false);
        g.done();
        script.identities.push_back(identity);
    }
    const size_t count = script.identities.size();
    // The names are keys of one JSON object and so differ from each other, which means no entry
    // overwrites another. The hash spares a search through the whole list for each like.
    QHash<QString, size_t> byName;
    byName.reserve(qsizetype(count));
    for (size_t i = 0; i < count; ++i)
        byName.insert(script.identities[i].name, i);
    // likes[i] is the index of the identity that i is like. The value count, one past the end,
    // means none and ends a walk below. It is also the answer for a name that is not found, so
    // identities without a like are skipped before that test.
    std::vector<size_t> likes(count, count);
    for (size_t i = 0; i < count; ++i) {
        const SceneScript::Identity& identity = script.identities[i];
        if (!identity.like)
            continue;
        likes[i] = byName.value(*identity.like, count);
        if (likes[i] == count)
            f.fail(QStringLiteral("identities.") + identity.name + QStringLiteral(".like"), "no such identity");
    }
    // A chain of likes must end at an identity of its own. Each identity is
    // walked once: a walk stops at one already known to end well.
    enum class Walk : uint8_t { unseen, onTheWay, endsWell };
    std::vector<Walk> walks(count, Walk::unseen);
    std::vector<size_t> way;
    // With a like b and b like c, the walk from a passes a, b and c, reaches count and marks the
    // three endsWell; the walks from b and c then stop at once. With a like b and b like a, the
    // walk from a returns to a while it is still onTheWay, and that is the circle.
    for (size_t i = 0; i < count; ++i) {
        way.clear();
        size_t at = i;
        while (at != count && walks[at] == Walk::unseen) {
            walks[at] = Walk::onTheWay;
            way.push_back(at);
            at = likes[at];
        }
        // The message names the identity the walk began at, which may merely lead into the circle
        // and not be part of it.
        if (at != count && walks[at] == Walk::onTheWay)
            f.fail(QStringLiteral("identities.") + script.identities[i].name + QStringLiteral(".like"),
                   "goes round in a circle");
        // Nothing may stay onTheWay once a walk has ended well, or a later walk that met the mark
        // would report a circle where there is none.
        for (size_t passed : way)
            walks[passed] = Walk::endsWell;
    }
}

// Needs the identities to be read already. It may append one of its own, so the script is not
// const. The actor holds an index and not a pointer, which stays right when the vector of
// identities grows.
SceneScript::Actor readActor(SceneScript& script, Fields f)
{
    SceneScript::Actor actor;
    actor.name = f.requiredText(QStringLiteral("name"));
    const QString kind = f.text(QStringLiteral("kind"), QStringLiteral("face"));
    if (kind != QStringLiteral("face") && kind != QStringLiteral("head"))
        f.fail(f.at(QStringLiteral("kind")), "expected \"face\" or \"head\"");
    actor.head = kind == QStringLiteral("head");
    actor.bothEyes = f.boolean(QStringLiteral("bothEyes"), false);
    if (f.has(QStringLiteral("identity"))) {
        const QString name = f.text(QStringLiteral("identity"));
        actor.identity = identityIndex(script, name);
        if (actor.identity == script.identities.size())
            f.fail(f.at(QStringLiteral("identity")), "no such identity");
    } else {
        // Someone nobody else looks like.
        SceneScript::Identity own;
        // Named after the actor, so Bob gets "(Bob)". It has no like, so the check for circles
        // that ran earlier still holds. It has no photo either, which matters to the photo check
        // in read().
        own.name = QStringLiteral("(") + actor.name + QStringLiteral(")");
        script.identities.push_back(own);
        actor.identity = script.identities.size() - 1;
    }
    // Without jitter the defaults of the struct stand. An object that is present, even an empty
    // one, sets each of the numbers: seed becomes 1 and the others 0 unless given.
    const QJsonValue jitter = f.take(QStringLiteral("jitter"));
    if (!jitter.isUndefined()) {
        Fields j(f.file(), f.at(QStringLiteral("jitter")), jitter);
        actor.jitter.seed = uint32_t(j.number(QStringLiteral("seed"), 1, 0, 4294967295.0));
        actor.jitter.box = j.number(QStringLiteral("box"), 0, 0, 1);
        actor.jitter.angle = j.number(QStringLiteral("angle"), 0, 0, 90);
        actor.jitter.width = j.number(QStringLiteral("width"), 0, 0, 0.5);
        actor.jitter.turn = j.number(QStringLiteral("turn"), 0, 0, 90);
        actor.jitter.pupil = j.number(QStringLiteral("pupil"), 0, 0, 1);
        actor.jitter.missed = j.number(QStringLiteral("missed"), 0, 0, 0.9);
        j.done();
    }
    const QJsonArray keys = f.array(QStringLiteral("keys"));
    if (keys.isEmpty())
        f.fail(f.at(QStringLiteral("keys")), "expected at least one keyframe");
    for (int i = 0; i < keys.size(); ++i) {
        actor.keys.push_back(readKey(Fields(f.file(), item(f.at(QStringLiteral("keys")), i), keys[i])));
        // Two keyframes may share a time, and only a step back is refused: the times 1, 2, 2 pass,
        // while 1, 3, 2 fail at keys[2].t.
        if (i > 0 && actor.keys[size_t(i)].t < actor.keys[size_t(i) - 1].t)
            f.fail(item(f.at(QStringLiteral("keys")), i) + QStringLiteral(".t"), "keyframes must be in time order");
    }
    // Where the face is must be known from the first keyframe on.
    const auto& first = actor.keys.front().values;
    const QString firstKey = item(f.at(QStringLiteral("keys")), 0);
    if (!first[SceneScript::x])
        f.fail(firstKey + QStringLiteral(".x"), "missing: the first keyframe places the face");
    if (!first[SceneScript::y])
        f.fail(firstKey + QStringLiteral(".y"), "missing: the first keyframe places the face");
    if (!first[SceneScript::w] && !first[SceneScript::distance])
        f.fail(firstKey + QStringLiteral(".w"), "missing: the first keyframe gives w or distance");
    // The first keyframe decides how the size is given; by now it is known to have exactly one of
    // the two. If it has w, a distance in the fourth keyframe fails as keys[3].distance. Later
    // keyframes may leave out both.
    const SceneScript::Field size = first[SceneScript::w] ? SceneScript::w : SceneScript::distance;
    const SceneScript::Field other = size == SceneScript::w ? SceneScript::distance : SceneScript::w;
    for (size_t i = 0; i < actor.keys.size(); ++i)
        if (actor.keys[i].values[other])
            f.fail(item(f.at(QStringLiteral("keys")), int(i)) + (other == SceneScript::w ? QStringLiteral(".w") : QStringLiteral(".distance")),
                   "an actor's size is given by w or by distance throughout, not both");
    f.done();
    return actor;
}

SceneScript::Action readAction(Fields f)
{
    using K = SceneScript::ActionKind;
    static const std::map<QString, K> kinds{{QStringLiteral("blur"), K::blur},         {QStringLiteral("show"), K::show},
                                            {QStringLiteral("watchOn"), K::watchOn},   {QStringLiteral("watchOff"), K::watchOff},
                                            {QStringLiteral("openTest"), K::openTest}, {QStringLiteral("closeTest"), K::closeTest},
                                            {QStringLiteral("ignore"), K::ignore},     {QStringLiteral("markYou"), K::markYou},
                                            {QStringLiteral("markNotYou"), K::markNotYou},
                                            {QStringLiteral("forgetFace"), K::forgetFace}};
    SceneScript::Action action;
    // Tested with has() because the fallback 0 is itself a valid time and could not show that the
    // field is absent.
    if (!f.has(QStringLiteral("at")))
        f.fail(f.at(QStringLiteral("at")), "missing");
    action.at = f.number(QStringLiteral("at"), 0, 0);
    const QString name = f.requiredText(QStringLiteral("do"));
    const auto it = kinds.find(name);
    if (it == kinds.end())
        f.fail(f.at(QStringLiteral("do")), "expected blur, show, watchOn, watchOff, openTest, closeTest, ignore, "
                                           "markYou, markNotYou or forgetFace");
    action.kind = it->second;
    if ((action.kind == K::blur || action.kind == K::show) && f.has(QStringLiteral("screens")))
        action.screens = f.screenIDs(QStringLiteral("screens"));
    // The point the user clicks in the camera-test window's picture.
    if (action.kind == K::ignore || action.kind == K::markYou || action.kind == K::markNotYou) {
        // Both coordinates are required, as the fallback 0 would pass for a real click at the
        // edge. The limits 0 and 1 below refuse pixel positions such as 320.
        for (const QString& key : {QStringLiteral("x"), QStringLiteral("y")})
            if (!f.has(key))
                f.fail(f.at(key), "missing: the point clicked");
        action.point = QPointF(f.number(QStringLiteral("x"), 0, 0, 1), f.number(QStringLiteral("y"), 0, 0, 1));
    }
    f.done();
    return action;
}

std::optional<size_t> actorIndex(const SceneScript& script, const QString& name)
{
    for (size_t i = 0; i < script.actors.size(); ++i)
        if (script.actors[i].name == name)
            return i;
    return std::nullopt;
}

// Reads the kind first, then the parts that depend on it, so a field of another kind, such as an
// actor beside blur, is left for done() to refuse. raw is the same JSON that f wraps, passed along
// because Fields does not hand out its object.
SceneScript::Expect readExpect(const SceneScript& script, Fields f, const QJsonValue& raw)
{
    using K = SceneScript::ExpectKind;
    static const std::map<QString, K> kinds{
        {QStringLiteral("blur"), K::blur},       {QStringLiteral("show"), K::show},
        {QStringLiteral("someoneLooking"), K::someoneLooking},
        {QStringLiteral("looking"), K::looking}, {QStringLiteral("caught"), K::caught},
        {QStringLiteral("evidence"), K::evidence}, {QStringLiteral("role"), K::role},
        {QStringLiteral("you"), K::you},         {QStringLiteral("seen"), K::seen},
        {QStringLiteral("lastCaught"), K::lastCaught}, {QStringLiteral("ignored"), K::ignored},
        {QStringLiteral("seat"), K::seat},       {QStringLiteral("profile"), K::profile},
        {QStringLiteral("activity"), K::activity}, {QStringLiteral("walking"), K::walking}};
    SceneScript::Expect e;
    const QString name = f.requiredText(QStringLiteral("expect"));
    const auto kind = kinds.find(name);
    if (kind == kinds.end())
        f.fail(f.at(QStringLiteral("expect")),
               "expected blur, show, lastCaught, someoneLooking, looking, caught, evidence, role, you, seen, "
               "ignored, seat, profile, activity or walking");
    e.kind = kind->second;
    // The expectation as one line of compact JSON, kept with the result. raw is an object by now,
    // since building f has refused anything else.
    e.text = QString::fromUtf8(QJsonDocument(raw.toObject()).toJson(QJsonDocument::Compact));

    // These kinds are about one person and must name an actor already in the script. For the
    // others e.actor stays unset.
    const bool perActor = e.kind == K::looking || e.kind == K::caught || e.kind == K::evidence ||
                          e.kind == K::role || e.kind == K::you || e.kind == K::seen || e.kind == K::walking;
    if (perActor) {
        const QString actor = f.requiredText(QStringLiteral("actor"));
        e.actor = actorIndex(script, actor);
        if (!e.actor)
            f.fail(f.at(QStringLiteral("actor")), "no such actor");
    }

    // The window and what must happen in it.
    int windows = 0;
    for (const auto& [key, quantifier] : {std::pair{QStringLiteral("within"), SceneScript::Quantifier::within},
                                          std::pair{QStringLiteral("always"), SceneScript::Quantifier::always},
                                          std::pair{QStringLiteral("never"), SceneScript::Quantifier::never}}) {
        if (!f.has(key))
            continue;
        ++windows;
        e.quantifier = quantifier;
        const QJsonValue v = f.take(key);
        // "never": true gives no window, so from and to keep their defaults, though it still
        // counts towards windows. "never": false goes on to the list test and is refused there.
        if (quantifier == SceneScript::Quantifier::never && v.isBool() && v.toBool())
            continue;
        if (!v.isArray() || v.toArray().size() != 2)
            f.fail(f.at(key), quantifier == SceneScript::Quantifier::never ? "expected true or [from, to]"
                                                                            : "expected [from, to]");
        e.from = timeIn(f, v.toArray()[0], item(f.at(key), 0));
        e.to = timeIn(f, v.toArray()[1], item(f.at(key), 1));
        // Under every sensitivity the scene is played with.
        for (const WatchSensitivity sensitivity : script.settings.sensitivities) {
            // dwell and release can differ between sensitivities, so a window from "dwell" to 1
            // may be in order under one and reversed under another. One sensitivity under which it
            // fails is enough to refuse the scene. Equal ends are accepted.
            const WatchRules rules = WatchRules::forSensitivity(sensitivity);
            if (e.from.value(rules) < 0)
                f.fail(item(f.at(key), 0), "the window starts before 0");
            if (e.to->value(rules) < e.from.value(rules))
                f.fail(item(f.at(key), 1), "the window ends before it starts");
        }
    }
    // Giving none of the three is accepted and leaves the default quantifier. With two, the later
    // one in the loop would have overwritten the earlier. The message points at within, whichever
    // were given.
    if (windows > 1)
        f.fail(f.at(QStringLiteral("within")), "give one of within, always and never");
    if (e.kind == K::activity && windows > 0)
        f.fail(f.at(QStringLiteral("within")), "activity is checked at the end of the scene");

    // blur and show take atLeast and atMost inside this block alone, where they count from the
    // anchor. Without after they are left over, and done() refuses them.
    if ((e.kind == K::blur || e.kind == K::show) && f.has(QStringLiteral("after"))) {
        Fields a(f.file(), f.at(QStringLiteral("after")), f.take(QStringLiteral("after")));
        SceneScript::Anchor anchor;
        const bool first = a.has(QStringLiteral("first"));
        // has() answers alike for first and last when both are present or neither is, and in both
        // cases it would be unclear which one is meant.
        if (first == a.has(QStringLiteral("last")))
            a.fail(a.at(QStringLiteral("first")), "give first or last");
        anchor.last = !first;
        const QString key = first ? QStringLiteral("first") : QStringLiteral("last");
        static const std::map<QString, K> facts{
            {QStringLiteral("looking"), K::looking}, {QStringLiteral("caught"), K::caught}, {QStringLiteral("seen"), K::seen}};
        const auto fact = facts.find(a.text(key));
        if (fact == facts.end())
            a.fail(a.at(key), "expected looking, caught or seen");
        anchor.kind = fact->second;
        const auto actor = actorIndex(script, a.requiredText(QStringLiteral("actor")));
        if (!actor)
            a.fail(a.at(QStringLiteral("actor")), "no such actor");
        anchor.actor = *actor;
        a.done();
        e.after = anchor;
        if (!f.has(QStringLiteral("atLeast")) && !f.has(QStringLiteral("atMost")))
            f.fail(f.at(QStringLiteral("atMost")), "give atLeast, atMost or both: how long after");
        if (f.has(QStringLiteral("atLeast")))
            e.atLeast = timeIn(f, f.take(QStringLiteral("atLeast")), f.at(QStringLiteral("atLeast")));
        if (f.has(QStringLiteral("atMost")))
            e.atMost = timeIn(f, f.take(QStringLiteral("atMost")), f.at(QStringLiteral("atMost")));
    }
    if (e.kind == K::evidence || e.kind == K::activity || e.kind == K::profile) {
        if (f.has(QStringLiteral("equals"))) {
            // equals is stored as two limits at the same value: 5 becomes atLeast 5 and atMost 5.
            // Like the other limits it may be a sum, such as "2*dwell".
            e.atLeast = timeIn(f, f.take(QStringLiteral("equals")), f.at(QStringLiteral("equals")));
            e.atMost = e.atLeast;
        }
        if (f.has(QStringLiteral("atLeast")))
            e.atLeast = timeIn(f, f.take(QStringLiteral("atLeast")), f.at(QStringLiteral("atLeast")));
        if (f.has(QStringLiteral("atMost")))
            e.atMost = timeIn(f, f.take(QStringLiteral("atMost")), f.at(QStringLiteral("atMost")));
        if (!e.atLeast && !e.atMost)
            f.fail(f.at(QStringLiteral("atLeast")), "give equals, atLeast or atMost");
    }
    if (e.kind == K::activity) {
        static const std::set<QString> counters{QStringLiteral("people"),   QStringLiteral("passing"),
                                                QStringLiteral("lookers"),  QStringLiteral("looks"),
                                                QStringLiteral("watched"),  QStringLiteral("atDesk"),
                                                QStringLiteral("longestLook"), QStringLiteral("nearestLook"),
                                                QStringLiteral("winks"),    QStringLiteral("palms"),
                                                QStringLiteral("fists"),    QStringLiteral("covers"),
                                                QStringLiteral("blurredForLooks")};
        e.field = f.requiredText(QStringLiteral("field"));
        // A new counter has to be added to the set above before a scene can name it.
        if (!counters.count(e.field))
            f.fail(f.at(QStringLiteral("field")), "no such counter");
    }
    if (e.kind == K::role) {
        static const std::set<QString> roles{QStringLiteral("you"),     QStringLiteral("away"),
                                             QStringLiteral("counting"), QStringLiteral("looking"),
                                             QStringLiteral("picture"), QStringLiteral("ignored")};
        // An absent role reads like an empty one, and the same goes for the label. A role with
        // content must be in the set above, while a label is taken as it stands.
        e.role = f.text(QStringLiteral("role"));
        if (!e.role.isEmpty() && !roles.count(e.role))
            f.fail(f.at(QStringLiteral("role")), "expected you, away, counting, looking, picture or ignored");
        e.label = f.text(QStringLiteral("label"));
        if (e.role.isEmpty() && e.label.isEmpty())
            f.fail(f.at(QStringLiteral("role")), "give a role, a label or both");
    }
    if (e.kind == K::blur || e.kind == K::show) {
        if (f.has(QStringLiteral("screens")))
            e.screens = f.screenIDs(QStringLiteral("screens"));
    }
    if (e.kind == K::blur || e.kind == K::show || e.kind == K::lastCaught || e.kind == K::ignored) {
        // The upper limit of a million keeps the number well inside int before the cast.
        if (f.has(QStringLiteral("count")))
            e.count = int(f.number(QStringLiteral("count"), 0, 0, 1e6));
    }
    if (e.kind == K::ignored) {
        if (f.has(QStringLiteral("learned")))
            e.learned = f.boolean(QStringLiteral("learned"), true);
        if (!e.count && !e.learned)
            f.fail(f.at(QStringLiteral("count")), "give count, learned or both");
    }
    f.done();
    return e;
}

}  // namespace

namespace SceneReader {

SceneScript read(const QByteArray& json, const QString& file)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(json, &error);
    // There is no Fields yet to report through, so the message is put together here, with the
    // parser's offset in place of a field's path.
    if (error.error != QJsonParseError::NoError)
        throw SceneError((file + QStringLiteral(": not valid JSON at offset %1: ").arg(error.offset) +
                          error.errorString()).toStdString());
    // object() gives an empty object when the document is a list, so the constructor lets it pass.
    // The test that follows refuses it, and needs f to do so.
    Fields f(file, QString(), document.object());
    if (!document.isObject())
        f.fail(QString(), "expected an object");

    SceneScript script;
    script.file = file;
    script.pending = f.text(QStringLiteral("pending"));
    // Called for its checks and not for its result: about must be a text when present, and taking
    // it keeps done() from refusing it.
    f.text(QStringLiteral("about"));
    if (f.has(QStringLiteral("settings")))
        script.settings = readSettings(Fields(file, QStringLiteral("settings"), f.take(QStringLiteral("settings"))));
    readIdentities(script, f);

    if (f.has(QStringLiteral("timeline"))) {
        Fields t(file, QStringLiteral("timeline"), f.take(QStringLiteral("timeline")));
        // The current members are the fallbacks, so a timeline may give just one of the three. The
        // lower limits keep them above 0.
        script.timeline.duration = t.number(QStringLiteral("duration"), script.timeline.duration, 0.1, 3600);
        script.timeline.fps = t.number(QStringLiteral("fps"), script.timeline.fps, 1, 240);
        script.timeline.cost = t.number(QStringLiteral("cost"), script.timeline.cost, 0.001, 2);
        t.done();
    }

    const QJsonArray actors = f.array(QStringLiteral("actors"));
    for (int i = 0; i < actors.size(); ++i) {
        script.actors.push_back(readActor(script, Fields(file, item(QStringLiteral("actors"), i), actors[i])));
        // actorIndex() finds the first actor of a name, so an earlier namesake shows up as a
        // smaller index: if the third actor has the name of the first, the result is 0 and not 2.
        if (actorIndex(script, script.actors.back().name) != script.actors.size() - 1)
            f.fail(item(QStringLiteral("actors"), i) + QStringLiteral(".name"), "two actors of this name");
    }
    // Real prints and made-up ones cannot be compared: a scene has one kind.
    const bool photos = std::any_of(script.identities.begin(), script.identities.end(),
                                    [](const SceneScript::Identity& identity) { return identity.photo.has_value(); });
    // One identity with a photo makes it a photo scene, even if no actor uses that identity. An
    // actor that names no identity was given one without a photo by readActor, so it fails here
    // too.
    for (size_t i = 0; photos && i < script.actors.size(); ++i)
        if (!script.identities[script.actors[i].identity].photo)
            f.fail(item(QStringLiteral("actors"), int(i)) + QStringLiteral(".identity"),
                   "in a scene with faces from photos, every actor needs a photo's identity");
    const QJsonArray actions = f.array(QStringLiteral("actions"));
    for (int i = 0; i < actions.size(); ++i)
        script.actions.push_back(readAction(Fields(file, item(QStringLiteral("actions"), i), actions[i])));
    // Actions may stand in the file in any order. The stable sort keeps file order among equal
    // times: actions at 2, 1, 2 become the second, the first, the third. It runs after the
    // reading, so messages count positions as in the file.
    std::stable_sort(script.actions.begin(), script.actions.end(),
                     [](const auto& a, const auto& b) { return a.at < b.at; });

    const QJsonArray expects = f.array(QStringLiteral("expectations"));
    // An absent list reads as an empty one and fails here as well.
    if (expects.isEmpty())
        f.fail(QStringLiteral("expectations"), "expected at least one expectation");
    for (int i = 0; i < expects.size(); ++i)
        script.expects.push_back(
            readExpect(script, Fields(file, item(QStringLiteral("expectations"), i), expects[i]), expects[i]));
    f.done();
    return script;
}

// The path serves to open the file, as its name in messages and as SceneScript::file. Problems
// with the file and problems with its content both reach the caller as SceneError.
SceneScript readFile(const QString& path)
{
    // A FIFO or a device would block or never end; a scene is a few kilobytes.
    const BoundedFile::Result file = BoundedFile::read(path, maxFileBytes);
    // The failed case leaves the switch for the throw at the end, which adds the error text from
    // BoundedFile. The other cases return or throw on the spot.
    switch (file.status) {
    case BoundedFile::Status::read: return read(file.data, path);
    case BoundedFile::Status::missing:
        throw SceneError((path + QStringLiteral(": cannot be read: no such file")).toStdString());
    case BoundedFile::Status::notRegular:
        throw SceneError((path + QStringLiteral(": cannot be read: not a plain file")).toStdString());
    case BoundedFile::Status::failed: break;
    }
    throw SceneError((path + QStringLiteral(": cannot be read: ") + file.error).toStdString());
}

}  // namespace SceneReader
