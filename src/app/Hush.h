#pragma once

// Pauses media and mutes sound while screens are blurred by hand.
class Hush {
public:
    static Hush& shared();

    // Registers the observers; called once at launch after the cover starts.
    void start();
    // Ends any hush: gives the sound back and resumes what was paused.
    void restore();
};
