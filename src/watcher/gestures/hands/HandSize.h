#pragma once

#include <QPointF>

#include <span>
#include <string>

// Whether a hand is the size of the user's hand and nearer the user than
// anyone else, and why not.
struct HandSize {
    enum class Reason {
        // Nothing to compare with (no recent face or body of the user, or
        // too few sure joints): the hand passes.
        unknown,
        fits,
        tooSmall,
        nearerOther,
        byOther,
    };

    bool ok = true;
    Reason reason = Reason::unknown;
    // The hand's size over the user's face width.
    double scale = 0;
    // The other face that claims the hand (its middle), and the hand's size
    // over that face's width.
    QPointF other;
    double otherScale = 0;

    // As the log shows it, such as "scale 0.85" or "scale 0.30: too small for
    // your hand"; empty for `unknown`. Written into `text` (cut to fit, always
    // terminated); returns the length written.
    size_t text(std::span<char> text) const;
    std::string text() const;
};
