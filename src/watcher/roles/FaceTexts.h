#pragma once

#include "watcher/state/WatchFace.h"

#include <QString>

#include <cstdint>

struct WatchMeasure;
struct WatchMotion;
struct WatchTrack;
struct WatchVerdict;

// The texts that describe one face: the label on its box and the card in the
// camera-test window's list (both in the face record), and the detail line of
// the diagnostic log. Built only while someone reads them.
struct FaceTexts {
    // A person's look as far as the texts need it.
    struct Person {
        const WatchMeasure& m;
        const WatchTrack& track;
        const WatchVerdict& verdict;
        const WatchMotion& motion;
        bool caught = false;
        // The face detector's yaw sign; 0 while not yet learned.
        int yawSign = 0;
    };

    // "id -", or the last print's distances to the user's and to others' prints.
    static QString judge(const WatchTrack& track);

    // The user, `distance` metres away, at the desk or away from it.
    static QString youLabel(bool seated, double distance);
    static QString youCard(const WatchTrack& track, bool seated, double distance);
    static QString youDetail(const WatchMeasure& m, int64_t id, bool seated, double distance);

    // A newcomer who may be the user coming back.
    static QString maybeYouLabel();
    static QString maybeYouCard(int64_t id);
    static QString maybeYouDetail(int64_t id);

    // A face on a spot: a learned picture or a spot the user chose; `justLearned`
    // for the pass that learned the picture.
    static QString spotLabel(bool learned);
    static QString spotCard(int64_t id, bool learned);
    static QString spotDetail(int64_t id, bool learned, bool justLearned);

    // A person: caught looking, building or losing evidence, or not looking.
    static WatchFace::Role personRole(const Person& person);
    static QString personLabel(const Person& person);
    static QString personCard(const Person& person);
    static QString personDetail(const Person& person);
};
