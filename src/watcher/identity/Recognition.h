#pragma once

#include "watcher/identity/prints/FacePrinting.h"
#include "watcher/identity/you/YouState.h"

#include <QPointF>

#include <functional>
#include <span>

class Defaults;
class Identity;
struct WatchTrack;
struct YouAnalysis;

// Who the user is in the picture: the watcher's recognition steps of each
// analysis, the user's marks from the camera-test window and forgetting the
// user's face. Everything here belongs to the watcher's ".watch" queue: the
// analyses run there and the marks are queued there from the main thread, so
// nothing is locked. The desk seat goes straight to the user defaults from
// that queue; the count of stored views goes out through `publishViews`, which
// hands it to the main queue.
class Recognition {
public:
    using PublishViews = std::function<void(int)>;

    // `identity`, `defaults` and `you` (the watch state's record of the user)
    // must outlive the recognition.
    Recognition(Identity& identity, Defaults& defaults, YouState& you, PublishViews publishViews);

    YouState& state() { return you_; }
    const YouState& state() const { return you_; }

    // The face width from which a face sits at the desk, for this analysis.
    double seatRadius() const { return you_.seat.radius(); }

    // The recognition steps of one analysis, in the decision pass's order:
    // feature prints and votes; the user's track kept or lost; the user's body
    // and who the user is, their memory, the desk seat and the learning of
    // their face. The tracks' recognition fields change in place.
    void decide(const YouAnalysis& analysis);

    // "This Is Me" on the first track whose box (grown by 0.01) holds the
    // point (video coordinates): the track is the user from now on, its last
    // print joins the profile and its looking evidence starts over. False when
    // no track is there.
    bool markYou(QPointF point, std::span<WatchTrack> tracks, double now);
    // "This Is Not Me": the track is never the user; its last print teaches
    // the profile what someone else looks like.
    bool markNotYou(QPointF point, std::span<WatchTrack> tracks, double now);
    // "Forget My Face": an empty profile and a new desk seat ("watchSeat" is
    // removed). Tracks, marks and the user's track stay.
    void forgetFace();

    // The seat stored at start-up, once read on the main thread.
    void restoreSeat(const DeskSeat& seat) { you_.seat = seat; }
    // Hands the profile's size to `publishViews`.
    void publishViews();

private:
    Identity& identity_;
    Defaults& defaults_;
    PublishViews publishViews_;
    YouState& you_;
    FacePrinting printing_;
};
