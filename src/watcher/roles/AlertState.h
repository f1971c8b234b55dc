#pragma once

// The look alert and the time counted for the activity report. ".watch" queue.
struct AlertState {
    bool alerting = false;
    double lookSince = 0;
    double lastTick = 0;
    double lastTimeFlush = 0;
    double timeWatched = 0;
    double timeAtDesk = 0;
    double lastLogLine = 0;
    double lastSummary = 0;
};
