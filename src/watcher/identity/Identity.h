#pragma once

#include "platform/vision/FeaturePrint.h"
#include "watcher/identity/DistanceWindow.h"
#include "watcher/identity/prints/ProfileFile.h"

#include <QRectF>

#include <optional>
#include <span>
#include <string>
#include <vector>

class FacePrinter;
class VideoFrame;

// The user's face profile: feature prints of the user (kept in the profile
// file between runs) and of other people (memory only), and the statistics
// that set how close a print must be to count as the user. It never holds a
// picture; what reaches the disk is the user's prints alone.
//
// Owned by the watcher and used on its ".watch" queue only (the saves at quit
// run there too), so it has no lock. Times are seconds of the media clock.
class Identity {
public:
    struct Entry {
        FeaturePrint print;
        // When it was added; loaded prints count as long ago.
        double time = 0;
    };
    struct Judgement {
        // Distances to the nearest print of the user and of someone else;
        // infinite when there is none to compare with.
        float you = 0;
        float other = 0;
        bool isYou = false;
    };

    static constexpr double loadedTime = -1000;
    // Prints of the user the profile needs before it judges anyone.
    static constexpr int readyAt = 6;
    static constexpr size_t maxYou = 160;
    // The first prints of the user, never dropped.
    static constexpr size_t keptForEver = 12;
    static constexpr size_t maxOthers = 200;

    // Loads the stored prints of the printer's revision. The printer must
    // outlive the profile.
    Identity(FacePrinter& printer, ProfileFile file);

    int count() const { return int(you_.size()); }
    int othersCount() const { return int(others_.size()); }
    bool ready() const { return count() >= readyAt; }
    int revision() const { return revision_; }
    bool dirty() const { return dirty_; }

    // A print of the face in `box` (video coordinates) of this frame; `far`
    // makes it as from across a room. Absent when the face is too small or the
    // printer fails.
    std::optional<FeaturePrint> print(const QRectF& box, const VideoFrame& frame, bool far);

    // Is this print the user? Not while the profile holds fewer than 6 prints.
    Judgement judge(const FeaturePrint& print) const;

    // How close a print must be to count as the user, within the range
    // PrintDistances gives: from how far the user's own degraded prints drift,
    // and how near other people come.
    float limit() const { return limitFrom(selfFar_, otherNear_); }
    static float limitFrom(const DistanceWindow& selfFar, const DistanceWindow& otherNear);

    // Offers the seated user's face: a new print at most once a second (0.3 s
    // while the profile fills) and a far print every 3 s. True: a print was
    // judged to be the user and kept; false: it was judged to be someone else
    // and left out; none: nothing was judged (too soon, no print, or the
    // profile not ready yet, in which case the print was kept unjudged).
    // Saves at most every 30 s while the profile changes. A face taken for the
    // user that neither a mark nor its own prints have `confirmed` (one taken
    // for its size at the desk, or coming back where the user just left) is
    // learned only from a print within the limit, and makes no far print until
    // then: otherwise a stranger who sat down would teach the profile their
    // face. Such a face's print beyond the limit is judged against it (false)
    // only beyond PrintDistances::ruledOutBeyond limits, so the user in other
    // light is not given up.
    std::optional<bool> learnYou(const QRectF& box, const VideoFrame& frame, double now, bool confirmed = true);

    // A print of the user, unless it nearly repeats one of the last 12; the
    // oldest print beyond the first 12 goes once there are 160. True when kept.
    bool addYou(FeaturePrint print, double now);
    // A print of someone else; the oldest goes beyond 200. Never saved.
    void addOther(FeaturePrint print, double now);

    // Writes the user's prints now. The profile counts as saved only once the
    // file was written, so a failed save is tried again by the next one.
    void save(double now);
    // The saves at a camera stop, at quit and on termination.
    void saveIfDirty(double now);

    // Forgets the user: their prints, both statistics and the file (with any
    // copy of it kept aside). Other people's prints stay.
    void forget();

    // One line of statistics for the watch log.
    std::string summary() const;

    // Read by tests and the log.
    const std::vector<Entry>& you() const { return you_; }
    const std::vector<Entry>& others() const { return others_; }
    const DistanceWindow& selfFar() const { return selfFar_; }
    const DistanceWindow& otherNear() const { return otherNear_; }
    const ProfileFile& file() const { return file_; }

    // The smallest distance from a print to some entries; infinite for none
    // (distances that cannot be computed are skipped).
    static float nearest(const FeaturePrint& print, std::span<const Entry> entries);

private:
    FacePrinter& printer_;
    ProfileFile file_;
    int revision_ = 1;

    std::vector<Entry> you_;
    std::vector<Entry> others_;
    // Distances from a far print of the user to the user's older prints.
    DistanceWindow selfFar_;
    // Distances from other people's prints to the nearest print of the user.
    DistanceWindow otherNear_;
    double lastLearn_ = 0;
    double lastFar_ = 0;
    bool dirty_ = false;
    double lastSave_ = 0;
    // Reused by every save.
    std::vector<const FeaturePrint*> saving_;
};
