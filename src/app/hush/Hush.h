#pragma once

#include "platform/desktop/SoundOutput.h"

#include <QObject>
#include <QString>

#include <cstdint>
#include <functional>
#include <map>
#include <set>
#include <vector>

class Cover;
class Media;
class Prefs;
class Queue;

// Pauses media and mutes sound while screens are blurred by hand, and gives
// both back when no such screen is left. A blur the watcher made for a look
// counts for nothing. Main thread only.
class Hush final : public QObject {
    Q_OBJECT
public:
    // The settings key that remembers what a hush muted until it is given back,
    // so a crash while hushed does not leave the sound muted.
    static constexpr const char* silencedKey = "hushSilenced";

    using AutoBlurred = std::function<std::set<uint32_t>()>;
    struct Services {
        Prefs& prefs;
        Cover& cover;
        // The screens the watcher blurred for a look.
        AutoBlurred autoBlurred;
        Queue& mainQueue;
        SoundOutput& sound;
        Media& media;
    };

    static Hush& shared();

    explicit Hush(Services services);

    // Gives back what an earlier run left muted and registers the observers;
    // called once at launch after the cover starts.
    void start();
    // Ends any hush: gives the sound back and resumes what was paused.
    void restore();

    bool hushed() const { return hushed_; }

private:
    // One change that muting made to one element of a device.
    struct Saved {
        SoundOutput::Control control;
        uint32_t element;
        // The volume before, for a volume change.
        float previous = 0;
    };
    using Silenced = std::map<QString, std::vector<Saved>>;

    void update();
    void pause();
    void mute();
    void unmute();
    std::vector<Saved> silence(const QString& device);
    // Gives back one change; false when it could not be done and is worth trying again.
    bool giveBack(const QString& device, const Saved& saved);
    void giveBackLeftovers();
    void remember();
    void playIfPaused();

    Services s_;
    bool started_ = false;
    bool hushed_ = false;
    bool resume_ = false;
    Silenced silenced_;
    // What an earlier run muted and could not give back yet.
    Silenced leftovers_;
};
