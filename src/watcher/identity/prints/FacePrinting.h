#pragma once

#include <cstddef>
#include <vector>

class Identity;
struct WatchTrack;
struct YouAnalysis;
struct YouState;

// The printing step of each analysis: at most two faces get a new feature
// print, the least printed first, so that everyone in view is printed in turn.
// Each judgement moves the track's vote on being the user and its counters of
// contrary evidence; while the user sits at the desk, the faces of others
// teach the profile what other people look like.
class FacePrinting {
public:
    static constexpr int budget = 2;
    // Seconds between prints of one face, and of the recognised user.
    static constexpr double faceGap = 0.6;
    static constexpr double youGap = 1.0;

    // `seatRadius`: the face width from which a face sits at the desk, worked
    // out once for the analysis. Reads `you.youSeated` as the last analysis left it.
    void run(const YouAnalysis& analysis, double seatRadius, YouState& you, Identity& identity);

    // A judged print's vote: +1 for the user, -1 for someone else; the first
    // print of a track counts 0.6 of it, later ones 0.4 on top of 0.6 of the
    // votes so far.
    static void vote(WatchTrack& track, bool isYou);

private:
    // Pair indices, reused from analysis to analysis.
    std::vector<size_t> candidates_;
};
