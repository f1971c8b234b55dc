#pragma once

class Identity;
struct YouAnalysis;
struct YouState;

// Right after the printing step: whether the user's track is still the user.
// It is dropped once unseen for 0.8 s (the user left when no face is left in
// view), when the user marked it "This Is Not Me", or when its prints looked
// like someone else twice; a newcomer on probation as the returning user is
// confirmed or let go.
class YouKeeping {
public:
    // Seconds unseen after which a track no longer stands for the user.
    static constexpr double unseen = 0.8;
    // Seconds a probation lasts at most.
    static constexpr double probation = 5;

    static void run(const YouAnalysis& analysis, YouState& you, const Identity& identity);
};
