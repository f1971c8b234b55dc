/*
 * Puts the result of the palm test into words for the log. The wording follows the outcome,
 * because a hand that failed early has no measurements worth printing.
 */
#include "watcher/gestures/hands/PalmShape.h"

#include <algorithm>
#include <array>
#include <cstdio>

namespace {

const char* label(PalmShape::Thumb thumb)
{
    switch (thumb) {
    case PalmShape::Thumb::out:
        return "thumb out";
    case PalmShape::Thumb::in:
        return "thumb in";
    case PalmShape::Thumb::unknown:
        break;
    }
    return "thumb ?";
}

const char* verdict(PalmShape::Outcome outcome)
{
    switch (outcome) {
    case PalmShape::Outcome::tooSmall:
        return ": too small";
    case PalmShape::Outcome::notPointingUp:
        return ": not pointing up";
    case PalmShape::Outcome::notFlat:
        return ": not a flat hand";
    // An accepted palm gets no suffix here; checkHands may append its own refusal after the text.
    default:
        return "";
    }
}

}  // namespace

size_t PalmShape::why(std::span<char> text) const
{
    if (text.empty())
        return 0;
    int written = 0;
    switch (outcome) {
    case Outcome::noBase:
        written = std::snprintf(text.data(), text.size(), "no wrist or knuckles");
        break;
    case Outcome::thumbIn:
        written = std::snprintf(text.data(), text.size(), "%d out, thumb in", out);
        break;
    case Outcome::notOpen:
        written = std::snprintf(text.data(), text.size(), "%d out, %d curled, %s", out, curled, label(thumb));
        break;
    // These outcomes are set only after length, up and spread were measured, so the numbers are
    // real.
    default:
        written = std::snprintf(text.data(), text.size(), "%d out, %s, up %.2f, spread %.2f, size %.3f%s", out,
                               label(thumb), up, spread, length, verdict(outcome));
        break;
    }
    // Staying at least one below the buffer size matters to checkHands, which goes on writing at
    // this offset and needs room for the terminator.
    return std::min(size_t(std::max(written, 0)), text.size() - 1);
}

std::string PalmShape::why() const
{
    std::array<char, 128> text;
    return std::string(text.data(), why(text));
}
