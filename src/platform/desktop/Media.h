#pragma once

#include <functional>

// Whatever plays media on the machine. The commands act on the players that
// were playing at the last answer to anyPlaying; play resumes the ones that the
// last pause reached. Main thread only.
class Media {
public:
    virtual ~Media() = default;

    // Whether media can be controlled at all.
    virtual bool available() const = 0;
    // Asks whether anything is playing; the answer comes later, on the main queue.
    virtual void anyPlaying(std::function<void(bool playing)> reply) = 0;
    // Returns whether the command was accepted.
    virtual bool pause() = 0;
    virtual bool play() = 0;
};
