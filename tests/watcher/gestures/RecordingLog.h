/*
 * Copies the lines written through GestureLog, in order, so that tests can look for a whole line,
 * count lines by their opening text, or read `lines` directly.
 */
#pragma once

#include "watcher/gestures/GestureLog.h"

#include <algorithm>
#include <string>
#include <vector>

// Keeps every line the checks write.
class RecordingLog final : public GestureLog {
public:
    void write(std::string_view line) override { lines.emplace_back(line); }

    // Matches the whole line; a part of one is not enough.
    bool has(std::string_view line) const { return std::find(lines.begin(), lines.end(), line) != lines.end(); }
    int countStartingWith(std::string_view start) const
    {
        return int(std::count_if(lines.begin(), lines.end(), [&](const std::string& l) { return l.starts_with(start); }));
    }

    std::vector<std::string> lines;
};
