#pragma once

#include <QRectF>

#include <cstdint>
#include <optional>

class Identity;
struct PairView;
struct WatchTrack;
struct YouAnalysis;
struct YouState;

// Once per analysis, after the printing step and the keeping of the user's
// track: which track is the user. A face as large as the user's face at the
// desk is the user unless there is evidence against it (once the profile is
// ready, unless its prints voted for the user); a face recognised by its prints
// is the user; while the face is hidden the user's upper body keeps their
// place; a face where the user's body is, or close to where the user's face
// just was and at the same distance, is the user coming back; and when the
// user left an empty picture, the next single newcomer is put on probation.
// Then the user's memory, the desk seat and the profile learn from the user's
// face.
class YouChoice {
public:
    struct Outcome {
        // The desk seat is due to be written ("watchSeat").
        bool seatDue = false;
        // The profile's size changed since it was last published.
        bool countChanged = false;
    };

    // Seconds a body stays the user's between matches, and the age of the
    // body that marks a zone for a returning face.
    static constexpr double bodyKept = 1.5;
    static constexpr double bodyZoneAge = 0.6;
    // Seconds after the user's face was last seen in which a face may be them
    // coming back, and after they left an empty picture in which a newcomer
    // may be them.
    static constexpr double returnWindow = 4;
    static constexpr double goneWindow = 180;
    // Seconds of yaws the trail keeps.
    static constexpr double yawSpan = 0.35;
    // Votes that make a track the user.
    static constexpr double votedYou = 0.45;

    // `seatRadius` as worked out before the printing step of this analysis.
    static Outcome run(const YouAnalysis& analysis, double seatRadius, YouState& you, Identity& identity);

    // Where the head of an upper body of this box is expected.
    static QRectF headOf(const QRectF& body);
};
