#pragma once

// GStreamer set up once per process, on first use, from any thread.
class GStreamer {
public:
    // False when GStreamer cannot start (its error is printed once).
    static bool init();
};
