#pragma once

#include "watcher/identity/PairView.h"

#include <QPointF>
#include <QRectF>

#include <cstdint>
#include <functional>
#include <span>
#include <string_view>

class VideoFrame;
struct WatchTrack;

// One scene analysis as the recognition of the user sees it: everything the
// watcher's decision pass hands it, on the ".watch" queue. Read only, but for
// the tracks' recognition fields.
struct YouAnalysis {
    using SitsThere = std::function<bool(QPointF)>;
    using LogLine = std::function<void(std::string_view)>;

    // The analysis's pairs, in pair order.
    std::span<const PairView> pairs;
    // The watcher's tracks, which the pairs index.
    std::span<WatchTrack> tracks;
    // The analysed frame, for feature prints.
    const VideoFrame& frame;
    // The frame's time, seconds of the media clock.
    double now = 0;
    // The upper bodies found in the frame (video coordinates); may be empty.
    std::span<const QRectF> people;
    // The camera's focal length in picture widths; 0 while unknown.
    double focal = 0;
    // Someone usually stays at this place (the presence heat map); empty: nowhere.
    SitsThere sitsThere;
    // Writes one line to the watch log; empty while the log is closed, and then
    // no line is even made.
    LogLine log;

    WatchTrack* trackOf(const PairView& pair) const;
    WatchTrack* trackWithID(int64_t id) const;
    // The first pair whose track has this id.
    const PairView* pairOf(int64_t id) const;
    // Pairs that are faces, not heads found by body pose.
    int faceCount() const;
};
