/*
 * Counts pause and play requests, and holds playing queries until answer() replies with the
 * current state.
 */
#include "platform/fake/desktop/FakeMedia.h"

bool FakeMedia::pause()
{
    ++pauses;
    if (acceptPause)
        playing = false;
    return acceptPause;
}

bool FakeMedia::play()
{
    ++plays;
    playing = true;
    return true;
}

void FakeMedia::answer()
{
    // Emptied before any reply runs, so a reply that asks again waits for the next answer().
    auto replies = std::move(pending_);
    pending_.clear();
    for (auto& reply : replies)
        reply(playing);
}
