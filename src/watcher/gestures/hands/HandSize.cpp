/*
 * Turns the verdict on a hand's size into a short log text, with one wording per reason, written
 * into the caller's buffer or returned as a string.
 */
#include "watcher/gestures/hands/HandSize.h"

#include <algorithm>
#include <array>
#include <cstdio>

size_t HandSize::text(std::span<char> out) const
{
    if (out.empty())
        return 0;
    int written = 0;
    switch (reason) {
    case Reason::unknown:
        written = 0;
        out[0] = '\0';
        break;
    case Reason::fits:
        written = std::snprintf(out.data(), out.size(), "scale %.2f", scale);
        break;
    case Reason::tooSmall:
        written = std::snprintf(out.data(), out.size(), "scale %.2f: too small for your hand", scale);
        break;
    case Reason::nearerOther:
        written = std::snprintf(out.data(), out.size(), "scale %.2f: nearer a face at %.2f,%.2f than yours", scale,
                                other.x(), other.y());
        break;
    case Reason::byOther:
        written = std::snprintf(out.data(), out.size(), "scale %.2f: by a face at %.2f,%.2f, at its scale (%.2f)",
                                scale, other.x(), other.y(), otherScale);
        break;
    }
    // snprintf returns the length the full text would have had, or a negative number on failure.
    // For a 35-character text and a 16-byte buffer this gives 15, the characters really stored.
    return std::min(size_t(std::max(written, 0)), out.size() - 1);
}

std::string HandSize::text() const
{
    std::array<char, 128> out;
    return std::string(out.data(), text(out));
}
