#pragma once

#include "watcher/EyeShare.h"

#include <mutex>

// The one `EyeShare` between the analysis and the frame side, under a lock of
// its own that either side holds only to copy into or out of it, so the frame
// side never waits for an analysis.
class EyeShareSlot {
public:
    // ".eyes" queue, once per frame. Copies into `into`, reusing its buffers.
    void copyTo(EyeShare& into) const;
    // ".watch" queue, at the end of an analysis: every field but `gestures`
    // and `log`, which stay as the settings left them.
    void writePass(const EyeShare& values);
    // ".watch" queue, when settings are installed.
    void writeSettings(bool gestures, std::shared_ptr<LogFile> log);

private:
    mutable std::mutex lock_;
    EyeShare shared_;
};
