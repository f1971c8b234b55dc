#pragma once

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <string_view>

// Where the gesture checks write their diagnostic lines; the watcher hands
// them its log, and tests a recorder. A check given none writes nothing and
// formats nothing, so with the log off no line costs a thing.
class GestureLog {
public:
    virtual ~GestureLog() = default;
    // One line, without the time (the log adds it).
    virtual void write(std::string_view line) = 0;

    // A printf-style line, formatted on the stack; a longer one is cut.
    [[gnu::format(printf, 2, 3)]] void print(const char* format, ...)
    {
        char line[512];
        va_list arguments;
        va_start(arguments, format);
        const int length = std::vsnprintf(line, sizeof line, format, arguments);
        va_end(arguments);
        if (length >= 0)
            write(std::string_view(line, std::min(size_t(length), sizeof line - 1)));
    }
};
