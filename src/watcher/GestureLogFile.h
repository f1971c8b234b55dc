#pragma once

#include "watcher/gestures/GestureLog.h"
#include "watcher/setup/LogFile.h"

// The gesture checks' lines, into the watch log.
class GestureLogFile final : public GestureLog {
public:
    explicit GestureLogFile(LogFile& file) : file_(file) {}
    void write(std::string_view line) override { file_.write(line); }

private:
    LogFile& file_;
};
