#pragma once

class Defaults;
struct WatchMeasure;

// Whether the face detector's yaw turns the same way as the nose does (+1) or
// the other way (-1), learned from faces turned clearly enough to tell, and
// kept across runs under "watchYawSign". Until it is known (0) the looking
// verdict tries both signs.
struct WatchYawSign {
    // Agreeing faces minus disagreeing ones, within -40...40.
    static constexpr int maxVotes = 40;
    // Votes that settle a sign not yet known, and that turn a known one.
    static constexpr int settleAt = 10;
    static constexpr int flipAt = 20;

    int sign = 0;
    int votes = 0;

    // Counts one face's vote when its yaw and turn are both at least 12
    // degrees; a body-pose head does not vote. True when the sign changed, so
    // that the caller stores it.
    bool vote(const WatchMeasure& m);

    // The stored sign: +1, -1, or 0 when absent or not a number.
    static int load(const Defaults& defaults);
    void save(Defaults& defaults) const;
};
