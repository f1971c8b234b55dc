/*
 * Formats into a fixed buffer first and, if that is too small, once more into one of the exact
 * size.
 */
#include "watcher/roles/PrintfText.h"

#include <array>
#include <cstdarg>
#include <cstdio>
#include <vector>

QString printfText(const char* format, ...)
{
    std::array<char, 512> buffer;
    va_list args;
    va_start(args, format);
    va_list again;
    // The first vsnprintf uses up args, so a second run needs a copy made beforehand.
    va_copy(again, args);
    const int length = std::vsnprintf(buffer.data(), buffer.size(), format, args);
    va_end(args);
    if (length < 0) {
        va_end(again);
        return {};
    }
    // The length leaves out the terminator: 511 characters fit, 512 do not.
    if (size_t(length) < buffer.size()) {
        va_end(again);
        return QString::fromUtf8(buffer.data(), length);
    }
    std::vector<char> longer(size_t(length) + 1);
    std::vsnprintf(longer.data(), longer.size(), format, again);
    va_end(again);
    return QString::fromUtf8(longer.data(), length);
}
