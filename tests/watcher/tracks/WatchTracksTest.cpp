/*
 * Exercises how the measurements of successive analyses are tied to lasting tracks. For each
 * measurement match takes a track within reach, else revives a ghost or makes a new track, and
 * reports the result as pairs of indices. loseTracks removes tracks unseen for over a second and
 * turns some into ghosts; expireGhosts ends those and calls the walked-past callback. Scene keeps
 * the pair list and the counter that these calls share, and the tests pass in the time themselves.
 */
#include "watcher/tracks/WatchTracks.h"

#include "watcher/scene/WatchMeasure.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using Pair = WatchTracks::Pair;

WatchMeasure face(double x, double y, double width)
{
    WatchMeasure m;
    // The box is 1.3 widths tall, so starting 0.65 widths before y centres it on (x, y). Distances
    // between faces in the cases are thus distances between box centres.
    m.box = QRectF(x - width / 2, y - width * 0.65, width, width * 1.3);
    m.yaw = 5;
    return m;
}

WatchMeasure head(double x, double y, double width)
{
    WatchMeasure m = face(x, y, width);
    // Built from a face so that the box is identical and just the kind of measurement differs: a
    // turn, but no yaw or pitch.
    m.yaw.reset();
    m.pitch.reset();
    m.turn = -20;
    m.bodyOnly = true;
    return m;
}

// Tracks and the walked-past counts of one scene.
struct Scene {
    WatchTracks tracks;
    std::vector<Pair> pairs;
    int walkedPast = 0;
    // The callback holds `this`, so a copied or moved Scene would go on counting into the old one.
    // Leave a Scene where it was made.
    WatchTracks::WalkedPast counter = [this] { ++walkedPast; };

    void see(const std::vector<WatchMeasure>& measures, double now) { tracks.match(measures, now, pairs, counter); }
    void lose(double now, std::optional<int64_t> youID = std::nullopt, std::optional<int64_t> maybeYouID = std::nullopt)
    {
        tracks.loseTracks(now, youID, maybeYouID, counter);
    }
    // A pair holds an index into the tracks, which losing or resetting tracks makes stale. Ask for
    // ids right after see.
    int64_t idOf(size_t pair) const { return tracks.tracks[pairs[pair].track].id; }
};

TEST(WatchTracks, ANewTrackStartsFromItsMeasurement)
{
    Scene scene;
    WatchMeasure m = face(0.4, 0.5, 0.1);
    m.yaw.reset();
    m.turn = -8;
    scene.see({m}, 10);
    ASSERT_EQ(scene.pairs, std::vector<Pair>({{0, 0}}));
    const WatchTrack& t = scene.tracks.tracks[0];
    EXPECT_EQ(t.id, 1);
    EXPECT_EQ(scene.tracks.nextTrackID, 2);
    EXPECT_EQ(t.box, m.box);
    EXPECT_EQ(t.firstSeen, 10);
    EXPECT_EQ(t.lastSeen, 10);
    EXPECT_DOUBLE_EQ(t.lastUpdate, 10 - 1.0 / 30);
    EXPECT_EQ(t.anchor, m.box.center());
    EXPECT_EQ(t.anchorYaw, -8) << "the turn stands in for a missing yaw";
    EXPECT_EQ(t.stillSince, 10);
    EXPECT_TRUE(t.trail.empty());
    EXPECT_EQ(t.lastAlert, WatchTrack::never);
    EXPECT_EQ(t.lastMoving, WatchTrack::never);
    EXPECT_EQ(t.lastPrintTime, WatchTrack::never);
    EXPECT_FALSE(t.known || t.counted || t.lookedCounted || t.showedLife || t.bodyOnly);
}

TEST(WatchTracks, WidthRatiosThatMayMatchAFaceOrAHead)
{
    // A track 0.125 wide; every measurement at its centre.
    struct Case {
        const char* what;
        WatchMeasure m;
        bool matches;
    };
    // Dividing by 0.125, a power of two, is exact, so 0.25 and 0.35 hit the ratios 2 and 2.8
    // precisely. The limits are excluded: a face matches strictly between 0.5 and 2, a head
    // strictly between 0.35 and 2.8.
    const Case cases[] = {
        {"a face twice as wide", face(0.5, 0.5, 0.25), false},
        {"a face just under twice as wide", face(0.5, 0.5, 0.2499), true},
        {"a face half as wide", face(0.5, 0.5, 0.0625), false},
        {"a face just over half as wide", face(0.5, 0.5, 0.0626), true},
        {"a head 2.8 times as wide", head(0.5, 0.5, 0.35), false},
        {"a head just under 2.8 times as wide", head(0.5, 0.5, 0.349), true},
        {"a head 0.35 as wide", head(0.5, 0.5, 0.04375), false},
        {"a head just over 0.35 as wide", head(0.5, 0.5, 0.044), true},
    };
    // Both kinds of track get the same expectations, because the measurement's kind picks the
    // limits, not the track's. The track then takes over that kind.
    for (const bool headTrack : {false, true}) {
        for (const Case& c : cases) {
            Scene scene;
            scene.see({headTrack ? head(0.5, 0.5, 0.125) : face(0.5, 0.5, 0.125)}, 1);
            scene.see({c.m}, 1.1);
            const bool matched = scene.idOf(0) == 1;
            EXPECT_EQ(matched, c.matches) << c.what << (headTrack ? " on a head track" : " on a face track");
            EXPECT_EQ(scene.tracks.tracks[scene.pairs[0].track].bodyOnly, c.m.bodyOnly) << c.what;
        }
    }
}

TEST(WatchTracks, AMatchReachesAsFarAsTheFacesWidthAndAtLeast006)
{
    struct Case {
        const char* what;
        double trackWidth;
        double beside;
        bool matches;
    };
    const Case cases[] = {
        {"wide face, within its width", 0.1, 0.0999, true},
        {"wide face, beyond its width", 0.1, 0.1001, false},
        {"narrow face, within 0.06", 0.03, 0.0599, true},
        {"narrow face, beyond 0.06", 0.03, 0.0601, false},
    };
    for (const Case& c : cases) {
        Scene scene;
        scene.see({face(0.5, 0.5, c.trackWidth)}, 1);
        scene.see({face(0.5 + c.beside, 0.5, c.trackWidth)}, 1.1);
        EXPECT_EQ(scene.idOf(0) == 1, c.matches) << c.what;
        EXPECT_EQ(scene.tracks.tracks.size(), c.matches ? 1u : 2u) << c.what;
    }
}

TEST(WatchTracks, TwoFacesNearestOneTrack)
{
    // Tracks 1 at x 0.5 and 2 further left; both faces are nearest track 1
    // and equally wide, so the first listed takes it.
    struct Case {
        const char* what;
        double otherTrackX;
        int64_t secondGets;
    };
    // Tracks 0.1 wide reach 0.1. The first face, at 0.46, takes track 1. The second, at 0.44, is
    // 0.08 from a track at 0.36 and takes it, but 0.14 from one at 0.3, so it starts track 3
    // instead of sharing track 1.
    const Case cases[] = {
        {"the second takes the other track", 0.36, 2},
        {"the second makes a new track", 0.3, 3},
    };
    for (const Case& c : cases) {
        Scene scene;
        scene.see({face(0.5, 0.5, 0.1), face(c.otherTrackX, 0.5, 0.1)}, 1);
        scene.see({face(0.46, 0.5, 0.1), face(0.44, 0.5, 0.1)}, 1.1);
        ASSERT_EQ(scene.pairs.size(), 2u) << c.what;
        EXPECT_EQ(scene.pairs[0].measure, 0u) << c.what;
        EXPECT_EQ(scene.idOf(0), 1) << c.what;
        EXPECT_EQ(scene.idOf(1), c.secondGets) << c.what;
    }
}

TEST(WatchTracks, FacesAreMatchedBeforeHeadsAndWiderBeforeNarrower)
{
    Scene scene;
    scene.see({face(0.5, 0.5, 0.1)}, 1);
    // A head on the face's place is listed first, but the face takes the track.
    scene.see({head(0.5, 0.5, 0.1), face(0.2, 0.5, 0.05), face(0.52, 0.5, 0.1)}, 1.1);
    ASSERT_EQ(scene.pairs.size(), 3u);
    // A Pair names the measurement first and the track second. Pairs stand in the order of
    // matching, not in the order the measurements were listed.
    EXPECT_EQ(scene.pairs[0], (Pair{2, 0})) << "the wider face first, on the old track";
    EXPECT_EQ(scene.pairs[1].measure, 1u) << "then the narrower face";
    EXPECT_EQ(scene.pairs[2].measure, 0u) << "the head last";
    EXPECT_EQ(scene.idOf(2), 3) << "the head makes a track of its own";
    EXPECT_FALSE(scene.tracks.tracks[0].bodyOnly);
}

TEST(WatchTracks, AMatchMovesTheTrackWithTheMeasurement)
{
    Scene scene;
    scene.see({face(0.5, 0.5, 0.1)}, 1);
    const WatchMeasure moved = face(0.53, 0.49, 0.11);
    scene.see({moved}, 1.2);
    const WatchTrack& t = scene.tracks.tracks[0];
    EXPECT_EQ(t.box, moved.box);
    EXPECT_EQ(t.lastSeen, 1.2);
    EXPECT_EQ(t.firstSeen, 1);
    EXPECT_DOUBLE_EQ(t.lastUpdate, 1 - 1.0 / 30) << "only the per-track step moves it";
}

TEST(WatchTracks, APersonBackWhereTheyLeftIsRevivedWithANewId)
{
    Scene scene;
    scene.see({face(0.5, 0.5, 0.1)}, 10);
    // This reference ends with its track: do not use it after the lose call below.
    WatchTrack& before = scene.tracks.tracks[0];
    before.counted = true;
    before.lookedCounted = true;
    before.evidence = 0.4;
    before.lastAlert = 10;
    before.catches = 2;
    before.lookStreak = 5;
    before.seenTime = 8;
    before.youVotes = -1.5;
    before.prints = 3;
    before.forced = false;
    before.notYouCount = 1;
    before.deskNotYou = 2;
    before.showedLife = true;
    before.lastMoving = 9;
    // Unseen for 1.5 s, the track passes the 1 s limit and becomes a ghost. The face returns 3 s
    // after it was last seen, while the ghost is still kept.
    scene.lose(11.5);
    ASSERT_TRUE(scene.tracks.tracks.empty());
    ASSERT_EQ(scene.tracks.ghosts.size(), 1u);

    scene.see({face(0.51, 0.5, 0.1)}, 13);
    EXPECT_TRUE(scene.tracks.ghosts.empty());
    const WatchTrack& t = scene.tracks.tracks[0];
    EXPECT_EQ(t.id, 2);
    EXPECT_TRUE(t.known);
    EXPECT_TRUE(t.counted) << "not counted as a person twice";
    EXPECT_TRUE(t.lookedCounted);
    EXPECT_EQ(t.firstSeen, 10);
    EXPECT_EQ(t.evidence, 0.4);
    EXPECT_EQ(t.lastAlert, 10);
    EXPECT_EQ(t.catches, 2);
    EXPECT_EQ(t.seenTime, 8);
    EXPECT_EQ(t.youVotes, -1.5);
    EXPECT_EQ(t.prints, 3);
    EXPECT_EQ(t.forced, false);
    EXPECT_EQ(t.notYouCount, 1);
    EXPECT_EQ(t.deskNotYou, 2);
    EXPECT_TRUE(t.showedLife);
    EXPECT_EQ(t.lookStreak, 0) << "a streak does not survive the gap";
    EXPECT_EQ(t.lastMoving, WatchTrack::never);
    EXPECT_EQ(t.lastSeen, 13);
    EXPECT_EQ(t.stillSince, 13);
}

TEST(WatchTracks, AGhostIsRevivedOnlyNearlyAsWideAndWhereItWas)
{
    // The lost face was 0.125 wide at (0.5, 0.5).
    struct Case {
        const char* what;
        WatchMeasure m;
        bool revived;
    };
    // Both width limits are excluded here too: 0.2 / 0.125 is exactly 1.6. The reach is 1.5 *
    // 0.125 = 0.1875, which puts the edge at x 0.6875, between the two cases beside it.
    const Case cases[] = {
        {"1.6 times as wide", face(0.5, 0.5, 0.2), false},
        {"just under 1.6 times as wide", face(0.5, 0.5, 0.1999), true},
        {"0.6 as wide", face(0.5, 0.5, 0.075), false},
        {"just over 0.6 as wide", face(0.5, 0.5, 0.0751), true},
        {"1.5 widths away", face(0.6874, 0.5, 0.125), true},
        {"beyond 1.5 widths", face(0.6876, 0.5, 0.125), false},
        {"a head in the same place", head(0.5, 0.5, 0.125), true},
    };
    for (const Case& c : cases) {
        Scene scene;
        scene.see({face(0.5, 0.5, 0.125)}, 10);
        scene.tracks.tracks[0].counted = true;
        scene.lose(11.5);
        scene.see({c.m}, 12);
        EXPECT_EQ(scene.tracks.tracks[0].known, c.revived) << c.what;
        // Revival uses the ghost up; one that does not fit the new face stays for a later match.
        EXPECT_EQ(scene.tracks.ghosts.empty(), c.revived) << c.what;
    }
    // A small ghost still reaches 0.05.
    Scene scene;
    // 1.5 widths would be just 0.03 here, short of the 0.0499 the face has moved, so the minimum
    // reach alone makes this match.
    scene.see({face(0.5, 0.5, 0.02)}, 10);
    scene.lose(11.5);
    scene.see({face(0.5499, 0.5, 0.02)}, 12);
    EXPECT_TRUE(scene.tracks.tracks[0].known);
}

TEST(WatchTracks, OnlyOrdinaryFacesBecomeGhosts)
{
    Scene scene;
    scene.see({face(0.2, 0.5, 0.1), face(0.5, 0.5, 0.1), head(0.8, 0.5, 0.1), face(0.8, 0.2, 0.1)}, 10);
    // Ids in sort order: faces 1, 2, 3, head 4.
    scene.lose(11, 1, 2);
    EXPECT_EQ(scene.tracks.tracks.size(), 4u) << "seen exactly a second ago: kept";
    scene.lose(11.01, 1, 2);
    EXPECT_TRUE(scene.tracks.tracks.empty());
    ASSERT_EQ(scene.tracks.ghosts.size(), 1u) << "not the user's, not the probation's, not the head's";
    EXPECT_EQ(scene.tracks.ghosts[0].id, 3);
}

TEST(WatchTracks, AWalkerWhoWasCountedIsCountedAsWalkedPastWhenTheGhostGoes)
{
    struct Case {
        const char* what;
        double seen, moving;
        bool counted;
        double gone;
        int walkedPast;
        bool stillAGhost;
    };
    // A ghost is a walker when at least half its seen time was spent moving, which 0 of 0 also
    // satisfies. Walkers are kept for 6 s, others for 120 s, the limit itself included. An
    // expiring walker seen for 10 s is reported if it had been counted; one seen for 40 s goes
    // unreported.
    const Case cases[] = {
        {"a walker seen 10 s, gone 6.1 s", 10, 9, true, 6.1, 1, false},
        {"a walker gone 6 s: still revivable", 10, 9, true, 6, 0, true},
        {"half the time walking is a walker", 10, 5, true, 6.1, 1, false},
        {"a walker seen 40 s", 40, 39, true, 6.1, 0, false},
        {"a walker never counted", 10, 9, false, 6.1, 0, false},
        {"no counted time: a walker, never counted", 0, 0, false, 6.1, 0, false},
        {"mostly still: kept for 2 minutes", 10, 2, true, 7, 0, true},
        {"mostly still, gone 2 minutes", 10, 2, true, 120, 0, true},
        {"mostly still, gone over 2 minutes", 10, 2, true, 120.5, 0, false},
    };
    for (const Case& c : cases) {
        Scene scene;
        scene.see({face(0.5, 0.5, 0.1)}, 100);
        WatchTrack& t = scene.tracks.tracks[0];
        t.seenTime = c.seen;
        t.movingTime = c.moving;
        t.counted = c.counted;
        scene.lose(101.5);
        ASSERT_EQ(scene.tracks.ghosts.size(), 1u) << c.what;
        // A ghost's age runs from the last sighting at 100, not from the loss at 101.5.
        scene.tracks.expireGhosts(100 + c.gone, scene.counter);
        EXPECT_EQ(scene.walkedPast, c.walkedPast) << c.what;
        EXPECT_EQ(scene.tracks.ghosts.size(), c.stillAGhost ? 1u : 0u) << c.what;
    }
}

TEST(WatchTracks, AnExpiredWalkerIsCountedRatherThanRevived)
{
    Scene scene;
    scene.see({face(0.5, 0.5, 0.1)}, 100);
    scene.tracks.tracks[0].counted = true;
    scene.tracks.tracks[0].seenTime = 5;
    scene.tracks.tracks[0].movingTime = 5;
    scene.lose(101.5);
    // This is 7 s after the last sighting, past a walker's 6 s. match expires ghosts before it
    // looks for one to revive; the other way round, the walker would come back as known and the
    // walk past would be missed.
    scene.see({face(0.5, 0.5, 0.1)}, 107);
    EXPECT_EQ(scene.walkedPast, 1);
    EXPECT_FALSE(scene.tracks.tracks[0].known);
    EXPECT_FALSE(scene.tracks.tracks[0].counted);
}

TEST(WatchTracks, ResetForgetsEveryoneButIdsGoOn)
{
    Scene scene;
    scene.see({face(0.2, 0.5, 0.1), face(0.6, 0.5, 0.1)}, 1);
    scene.lose(3);
    // Tracks 1 and 2 are ghosts by now. This face revives the left one as track 3 and leaves the
    // right ghost, so reset has both a track and a ghost to clear, and the next id is 4.
    scene.see({face(0.2, 0.5, 0.1)}, 4);
    scene.tracks.reset();
    EXPECT_TRUE(scene.tracks.tracks.empty());
    EXPECT_TRUE(scene.tracks.ghosts.empty());
    scene.see({face(0.2, 0.5, 0.1)}, 5);
    EXPECT_EQ(scene.idOf(0), 4);
    EXPECT_FALSE(scene.tracks.tracks[0].known);
}

TEST(WatchTracks, AnEmptyAnalysisMatchesNothing)
{
    Scene scene;
    scene.see({face(0.2, 0.5, 0.1)}, 1);
    scene.see({}, 1.1);
    // match empties the pair list of the call before, but leaves unmatched tracks alone: dropping
    // them is up to loseTracks.
    EXPECT_TRUE(scene.pairs.empty());
    EXPECT_EQ(scene.tracks.tracks.size(), 1u);
}

}  // namespace
