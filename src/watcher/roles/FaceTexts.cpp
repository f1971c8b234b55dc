#include "watcher/roles/FaceTexts.h"

#include "watcher/roles/PrintfText.h"
#include "watcher/scene/WatchMeasure.h"
#include "watcher/tracks/WatchMotion.h"
#include "watcher/tracks/WatchTrack.h"
#include "watcher/verdict/WatchVerdict.h"

#include <array>
#include <cstdio>
#include <optional>

namespace {

// A short number, or "-" when there is none, without a heap string.
struct Figure {
    // Zero-filled, so the text ends properly at any length snprintf leaves; a figure longer than
    // 31 characters is cut. The pointer from c_str leads into the figure itself and is good only
    // while the figure lives.
    std::array<char, 32> text{};
    const char* c_str() const { return text.data(); }
};

Figure figure(const char* format, std::optional<double> value)
{
    Figure f;
    // Adding 0 turns a negative zero (a look straight at the camera) into "+0.00".
    if (value)
        std::snprintf(f.text.data(), f.text.size(), format, *value + 0.0);
    else
        std::snprintf(f.text.data(), f.text.size(), "-");
    return f;
}

// %lld wants a long long, but int64_t is a plain long on some platforms; the cast keeps the
// checked formats right on both.
long long idOf(int64_t id) { return static_cast<long long>(id); }

const char* seatedPart(bool seated) { return seated ? " at the desk" : " away"; }

QString distanceText(double metres) { return printfText("%.1f m", metres); }

}  // namespace

QString FaceTexts::judge(const WatchTrack& track)
{
    if (!track.lastJudge)
        return QStringLiteral("id -");
    return printfText("id %.2f/%.2f", double(track.lastJudge->you), double(track.lastJudge->other));
}

QString FaceTexts::youLabel(bool seated, double distance)
{
    // Both formats take exactly one double, so either choice fits the argument; a format added
    // here must do the same.
    return printfText(seated ? "You · %.1f m" : "You (recognised) · %.1f m", distance);
}

QString FaceTexts::youCard(const WatchTrack& track, bool seated, double distance)
{
    // The bytes behind qUtf8Printable live until the end of this statement, long enough for
    // printfText to copy them; a pointer kept in a variable would dangle.
    return printfText("#%lld you%s · %.1f m · votes %+.1f · %s", idOf(track.id), seatedPart(seated), distance,
                             track.youVotes, qUtf8Printable(judge(track)));
}

QString FaceTexts::youDetail(const WatchMeasure& m, int64_t id, bool seated, double distance)
{
    Figure eyes;
    // Two values share one figure here, for instance "0.31/0.29", which figure() cannot write
    // because it takes a single number.
    if (m.eyes)
        std::snprintf(eyes.text.data(), eyes.text.size(), "%.2f/%.2f", (*m.eyes)[0], (*m.eyes)[1]);
    else
        std::snprintf(eyes.text.data(), eyes.text.size(), "-");
    // A missing yaw or turn is logged as +0, just like a measured zero; only the eyes have a dash
    // for "none".
    return printfText("#%lld you%s w%.3f d%.1f yaw%+.0f turn%+.0f eyes%s", idOf(id), seated ? "" : "-away",
                             m.box.width(), distance, m.yaw.value_or(0), m.turn.value_or(0), eyes.c_str());
}

QString FaceTexts::maybeYouLabel() { return QStringLiteral("You? (checking)"); }

QString FaceTexts::maybeYouCard(int64_t id)
{
    return printfText("#%lld probably you, back into an empty picture: checking", idOf(id));
}

QString FaceTexts::maybeYouDetail(int64_t id) { return printfText("#%lld maybe-you", idOf(id)); }

QString FaceTexts::spotLabel(bool learned)
{
    return learned ? QStringLiteral("A picture? Ignored") : QStringLiteral("Ignored spot");
}

QString FaceTexts::spotCard(int64_t id, bool learned)
{
    return printfText("#%lld %s", idOf(id), learned ? "picture (no sign of life for 30 s)" : "ignored spot");
}

QString FaceTexts::spotDetail(int64_t id, bool learned, bool justLearned)
{
    // The pass that learns a picture sets both flags, so justLearned has to be asked first or
    // "(learned)" would never appear.
    return printfText("#%lld %s", idOf(id), justLearned ? "picture (learned)" : learned ? "picture" : "ignored");
}

WatchFace::Role FaceTexts::personRole(const Person& person)
{
    if (person.caught)
        return WatchFace::Role::looking;
    // Evidence left from an earlier look keeps the person in this role until it has faded to zero.
    // The verdict is asked as well, so a look counts from its first pass even if the time step
    // added nothing.
    if (person.track.evidence > 0 || person.verdict.looking)
        return WatchFace::Role::counting;
    return WatchFace::Role::away;
}

QString FaceTexts::personLabel(const Person& person)
{
    const QString dist = distanceText(person.verdict.distance);
    switch (personRole(person)) {
    case WatchFace::Role::looking:
        return QStringLiteral("Looking ") + person.verdict.why() + QStringLiteral(" · ") + dist;
    case WatchFace::Role::counting:
        return printfText("Looking… %.2f s · %s", person.track.evidence, qUtf8Printable(dist));
    default:
        return QStringLiteral("Not looking (") + person.verdict.why() + QStringLiteral(") · ") + dist;
    }
}

QString FaceTexts::personCard(const Person& person)
{
    const WatchMeasure& m = person.m;
    const WatchVerdict& v = person.verdict;
    // The body-only case is asked first, so a head without a face is never called a face, even in
    // a tight spot.
    const char* kind = m.bodyOnly ? "head (no face)" : person.motion.tight ? "face, sits there" : "face";
    // The sign turns the detector's yaw to one common direction: a yaw of 20 with sign -1 reads
    // "head -20°". While the sign is still 0 the yaw is shown as measured, since multiplying by 0
    // would wipe it out. Without a yaw the turn stands in, marked with "~".
    const QString head = m.yaw ? printfText("head %+.0f°", *m.yaw * (person.yawSign == 0 ? 1 : person.yawSign))
                               : printfText("head ~%+.0f°", m.turn.value_or(0));
    const QString tilt = m.pitch ? printfText("tilt %+.0f° · ", *m.pitch) : QString();
    const QString eyes = m.openness ? printfText("eyes %.2f", *m.openness)
                                    : QString::fromUtf8(m.bodyOnly ? "body pose" : "eyes too small");
    const QString reason = v.looking ? QStringLiteral("→ ") + v.why() : v.why();
    return printfText("#%lld %s · %s · %s · %s%s · %s · evidence %.2f s · caught %d× · %s",
                             idOf(person.track.id), kind, qUtf8Printable(distanceText(v.distance)),
                             qUtf8Printable(head), qUtf8Printable(tilt), qUtf8Printable(eyes), qUtf8Printable(reason),
                             person.track.evidence, person.track.catches, qUtf8Printable(judge(person.track)));
}

QString FaceTexts::personDetail(const Person& person)
{
    const WatchMeasure& m = person.m;
    const WatchVerdict& v = person.verdict;
    const WatchMotion& motion = person.motion;
    const Figure pitch = figure("%+.2f", m.pitch);
    const Figure open = figure("%.2f", m.openness);
    const Figure pupil = figure("%+.2f", m.pupil);
    const Figure aim = figure("%+.2f", v.aim);
    // Unlike the card, the log has the yaw as measured, without the sign. With sign -1 the same
    // head reads -20° on the card and yaw+20 here.
    QString line = printfText(
        "#%lld %s w%.3f x%.2f d%.1f yaw%+.0f turn%+.0f pitch%s open%s pupil%s aim%s %s ev%.2f c%d %s",
        idOf(person.track.id), m.bodyOnly ? "body" : "face", m.box.width(), m.box.center().x(), v.distance,
        m.yaw.value_or(0), m.turn.value_or(0), pitch.c_str(), open.c_str(), pupil.c_str(), aim.c_str(),
        v.looking ? "LOOK" : qUtf8Printable(v.why()), person.track.evidence, person.track.catches,
        qUtf8Printable(judge(person.track)));
    // These remarks are added at the end and only when they hold, so the columns before them keep
    // their places.
    if (motion.walking)
        line += printfText(" moving %.1fm/s", motion.movement.speed);
    if (motion.tight)
        line += QStringLiteral(" sits");
    if (motion.newOnWalkway)
        line += QStringLiteral(" new-on-walkway");
    return line;
}
