#pragma once

#include "platform/files/Defaults.h"
#include "platform/camera/VideoFrame.h"
#include "platform/fake/vision/FakeDetectors.h"
#include "support/TempDir.h"
#include "watcher/tracks/WatchTrack.h"
#include "watcher/identity/Identity.h"
#include "watcher/identity/Prints.h"
#include "watcher/identity/Recognition.h"
#include "watcher/identity/you/YouAnalysis.h"

#include <QRectF>

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>
#include <vector>

// The recognition of the user in a small world of its own: tracks kept by the
// test's ids instead of by matching, faces whose prints the fake printer gives
// for their boxes, the user defaults in memory and a profile in a fresh folder.
namespace YouWorld {

// A face box centred at (x, y), `w` picture widths wide and 1.3 w high.
inline QRectF faceAt(double x, double y, double w)
{
    return QRectF(x - w / 2, y - 0.65 * w, w, 1.3 * w);
}

// One face (or head found by body pose) in one frame.
struct Face {
    int64_t id = 0;
    QRectF box;
    std::optional<FeaturePrint> print;
    std::optional<double> yaw = 0.0;
    std::optional<double> pitch = 0.0;
    std::optional<double> roll;
    bool bodyOnly = false;

    Face turned(double degrees) const
    {
        Face f = *this;
        f.yaw = degrees;
        return f;
    }
    Face head() const
    {
        Face f = *this;
        f.bodyOnly = true;
        f.yaw.reset();
        f.pitch.reset();
        return f;
    }
};

inline Face face(int64_t id, const QRectF& box, std::optional<FeaturePrint> print = {})
{
    Face f;
    f.id = id;
    f.box = box;
    f.print = std::move(print);
    return f;
}

// The watcher's test of a well-framed face, as its measurement makes it.
inline bool viewFits(const Face& f, double maxYaw)
{
    const QRectF& b = f.box;
    return !f.bodyOnly && f.yaw && f.pitch && b.width() >= 0.02 && std::abs(*f.yaw) <= maxYaw &&
           std::abs(*f.pitch) <= 30 && b.x() > 0.005 && b.x() + b.width() < 0.995 && b.y() > 0.005 &&
           b.y() + b.height() < 0.995;
}

// The user's looks: prints 0.42 apart around one face, as the printer's prints
// of one face in a moving head lie; a stranger 1.2 away, beyond 1.3 times the
// lowest limit (1.105), as half of other people lie.
inline FeaturePrint yourLook(int k)
{
    return Prints::beside(Prints::corner(0), 0.3f, k % 10);
}
inline FeaturePrint strangersLook(int k = 0)
{
    return Prints::beside(Prints::beside(Prints::corner(0), 1.2f, 11), 0.05f * float(k % 3), 10);
}

struct World {
    TempDir dir;
    Defaults defaults;
    FakeDetectors printer;
    Identity identity{printer, ProfileFile(dir.file(QStringLiteral("you2.prints")))};
    std::vector<int> published;
    YouState youState;
    Recognition recognition{identity, defaults, youState, [this](int views) { published.push_back(views); }};
    std::vector<WatchTrack> tracks;
    std::vector<PairView> pairs;
    std::vector<QRectF> people;
    FramePtr frame = VideoFrame::filled(640, 480, 128);
    double focal = 0;
    YouAnalysis::SitsThere sitsThere;
    std::vector<std::string> log;

    YouState& you() { return recognition.state(); }
    WatchTrack* track(int64_t id)
    {
        for (WatchTrack& t : tracks)
            if (t.id == id)
                return &t;
        return nullptr;
    }

    // The analysis at `now` that sees these faces (in pair order) and bodies;
    // tracks are made for new ids.
    YouAnalysis analyse(double now, const std::vector<Face>& faces, std::vector<QRectF> bodies = {})
    {
        FakeScene scene;
        pairs.clear();
        for (const Face& f : faces) {
            WatchTrack* t = track(f.id);
            if (!t) {
                WatchTrack made;
                made.id = f.id;
                made.firstSeen = now;
                tracks.push_back(made);
                t = &tracks.back();
            }
            t->box = f.box;
            t->lastSeen = now;
            t->bodyOnly = f.bodyOnly;
            PairView pair;
            pair.track = size_t(t - tracks.data());
            pair.box = f.box;
            pair.bodyOnly = f.bodyOnly;
            pair.yaw = f.yaw;
            pair.pitch = f.pitch;
            pair.roll = f.roll.value_or(0);
            pair.goodView = viewFits(f, 35);
            pair.looseView = viewFits(f, 50);
            pairs.push_back(pair);
            if (!f.bodyOnly) {
                FakeScene::Face shown;
                shown.box = f.box;
                shown.print = f.print;
                scene.faces.push_back(shown);
            }
        }
        printer.setScene(scene);
        people = std::move(bodies);
        return {.pairs = pairs,
                .tracks = tracks,
                .frame = *frame,
                .now = now,
                .people = people,
                .focal = focal,
                .sitsThere = sitsThere,
                .log = [this](std::string_view line) { log.emplace_back(line); }};
    }

    // One whole analysis: every recognition step, then the tracks unseen for
    // a second are let go.
    void see(double now, const std::vector<Face>& faces, std::vector<QRectF> bodies = {})
    {
        recognition.decide(analyse(now, faces, std::move(bodies)));
        std::erase_if(tracks, [now](const WatchTrack& t) { return now - t.lastSeen > 1; });
    }

    // Whether a log line contains this text.
    bool logged(const std::string& text) const
    {
        return std::any_of(log.begin(), log.end(), [&](const std::string& l) { return l.find(text) != l.npos; });
    }
};

}  // namespace YouWorld
