#pragma once

#include "platform/desktop/Media.h"

#include <vector>

// A scripted player. Answers to anyPlaying wait until the test calls answer().
class FakeMedia final : public Media {
public:
    bool available() const override { return isAvailable; }
    void anyPlaying(std::function<void(bool)> reply) override { pending_.push_back(std::move(reply)); }
    bool pause() override;
    bool play() override;

    // Delivers every waiting answer with what plays now.
    void answer();
    size_t waiting() const { return pending_.size(); }

    bool isAvailable = true;
    bool playing = false;
    bool acceptPause = true;
    int pauses = 0;
    int plays = 0;

private:
    std::vector<std::function<void(bool)>> pending_;
};
